/*
 * Builds a new rule panel for a rename function index and tells a numbering panel apart from the
 * others. MakeRulePanel scans a fixed table in which each row pairs one function index with the
 * Make instantiation for one panel class. The table is the only place that ties a panel class to
 * its function, so a function with no row gets nullptr. NumberingTemplateMask decides by the
 * panel's dynamic type and reads the numbering panel's Working state.
 */
#include "rename/RulePanelFactory.h"

#include "rename/RenameRules.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_WenJianGaiMingChaRuLei.h"
#include "rename/rg_WenJianGaiMingDiQuLei.h"
#include "rename/rg_WenJianGaiMingDiQuNeiRongLei.h"
#include "rename/rg_WenJianGaiMingLieBiaoLei.h"
#include "rename/rg_WenJianGaiMingQingChuLei.h"
#include "rename/rg_WenJianGaiMingShanChuLei.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "rename/rg_WenJianGaiMingTiHuanLei.h"
#include "rename/rg_WenJianGaiMingTongPeiFuLei.h"
#include "rename/rg_WenJianGaiMingZhengZeLei.h"
#include "rename/rg_WenJianGaiMingZhuaiHuanLei.h"

namespace {

// Each panel class gets its own instantiation, which gives a plain function pointer that the
// constexpr table can hold. The panel is default-constructed and has no window yet.
template <typename Panel> std::unique_ptr<rg_QiaolunJieMianDouXieLei> Make() {
    return std::make_unique<Panel>();
}

using PanelMaker = std::unique_ptr<rg_QiaolunJieMianDouXieLei> (*)();

// One row per panel class; a function without a row has no panel yet.
struct PanelRow {
    std::int32_t Function;
    PanelMaker Maker;
};
// MakeRulePanel reads the rows front to back, so if a Function value appears twice, the first row
// wins.
constexpr PanelRow kPanels[] = {
    {RenameNumbering, &Make<rg_WenJianGaiMingBianHaoLei>},    {RenameReplace, &Make<rg_WenJianGaiMingTiHuanLei>},
    {RenameRegex, &Make<rg_WenJianGaiMingZhengZeLei>},        {RenameWildcard, &Make<rg_WenJianGaiMingTongPeiFuLei>},
    {RenameDelete, &Make<rg_WenJianGaiMingShanChuLei>},       {RenameInsert, &Make<rg_WenJianGaiMingChaRuLei>},
    {RenameClear, &Make<rg_WenJianGaiMingQingChuLei>},        {RenameExtract, &Make<rg_WenJianGaiMingDiQuLei>},
    {RenameList, &Make<rg_WenJianGaiMingLieBiaoLei>},         {RenameTime, &Make<rg_WenJianGaiMingShiJianLei>},
    {RenameConversion, &Make<rg_WenJianGaiMingZhuaiHuanLei>}, {RenameContent, &Make<rg_WenJianGaiMingDiQuNeiRongLei>},
};

} // namespace

std::unique_ptr<rg_QiaolunJieMianDouXieLei> MakeRulePanel(std::int32_t function) {
    for (const PanelRow& row : kPanels) {
        if (row.Function == function) {
            // Each call builds a separate panel, and the returned unique_ptr gives the caller
            // ownership of it.
            return row.Maker();
        }
    }
    return nullptr;
}

std::int32_t NumberingTemplateMask(const rg_QiaolunJieMianDouXieLei& panel) {
    const auto* numbering = dynamic_cast<const rg_WenJianGaiMingBianHaoLei*>(&panel);
    // The cast also succeeds for a class derived from the numbering panel; every other panel gives
    // -1.
    return numbering ? numbering->Working.TemplateVariableMask : -1;
}
