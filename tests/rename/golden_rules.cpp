/*
 * Looks up a rule panel by its settings section title and builds a new one. Each row of
 * kGoldenRules pairs a rename function with a factory for its panel type. MakeGoldenRulePanel asks
 * FindRenameRule for each function's rule in table order and compares that rule's Title with the
 * given title. The first row that matches builds the panel, so if two functions ever shared a
 * title, the earlier row would win. A title no row matches gives nullptr.
 */
#include "tests/rename/golden_rules.h"

#include "rename/RenameRules.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_WenJianGaiMingChaRuLei.h"
#include "rename/rg_WenJianGaiMingDiQuLei.h"
#include "rename/rg_WenJianGaiMingLieBiaoLei.h"
#include "rename/rg_WenJianGaiMingQingChuLei.h"
#include "rename/rg_WenJianGaiMingShanChuLei.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "rename/rg_WenJianGaiMingTiHuanLei.h"
#include "rename/rg_WenJianGaiMingTongPeiFuLei.h"
#include "rename/rg_WenJianGaiMingZhengZeLei.h"
#include "rename/rg_WenJianGaiMingZhuaiHuanLei.h"

namespace {

// Each instantiation is a plain function with no captures, so its address fits the Factory pointer
// field in a table row.
template <typename Panel> std::unique_ptr<rg_QiaolunJieMianDouXieLei> Make() {
    return std::make_unique<Panel>();
}

struct GoldenRule {
    RenameFunction Function;
    std::unique_ptr<rg_QiaolunJieMianDouXieLei> (*Factory)();
};

const GoldenRule kGoldenRules[] = {
    {RenameNumbering, &Make<rg_WenJianGaiMingBianHaoLei>},  {RenameDelete, &Make<rg_WenJianGaiMingShanChuLei>},
    {RenameInsert, &Make<rg_WenJianGaiMingChaRuLei>},       {RenameClear, &Make<rg_WenJianGaiMingQingChuLei>},
    {RenameExtract, &Make<rg_WenJianGaiMingDiQuLei>},       {RenameRegex, &Make<rg_WenJianGaiMingZhengZeLei>},
    {RenameWildcard, &Make<rg_WenJianGaiMingTongPeiFuLei>}, {RenameReplace, &Make<rg_WenJianGaiMingTiHuanLei>},
    {RenameList, &Make<rg_WenJianGaiMingLieBiaoLei>},       {RenameConversion, &Make<rg_WenJianGaiMingZhuaiHuanLei>},
    {RenameTime, &Make<rg_WenJianGaiMingShiJianLei>},
};

} // namespace

std::unique_ptr<rg_QiaolunJieMianDouXieLei> MakeGoldenRulePanel(std::u16string_view title) {
    for (const GoldenRule& rule : kGoldenRules) {
        // The result of FindRenameRule is dereferenced with no check, so every Function listed in
        // the table must have a registered rule.
        if (FindRenameRule(rule.Function)->Title == title) {
            return rule.Factory();
        }
    }
    return nullptr;
}
