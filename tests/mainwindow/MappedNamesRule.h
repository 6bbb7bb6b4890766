#pragma once
// A rename rule for tests: each name mapped gets its new name whole, the
// rest keep theirs; and a rename page that runs it over a list.

#include "base/CWString.h"
#include "base/ui/CWinForm.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class MappedNamesRule : public rg_QiaolunJieMianDouXieLei {
public:
    std::int32_t PrepareRule(std::int32_t) override { return 0; }
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override {
        if (const auto to = names.find(record.OriginalName.ToU16()); to != names.end()) {
            record.NameStem = CWString(to->second);
            record.Extension.Empty();
        }
        return 0;
    }
    std::map<std::u16string, std::u16string> names;
};

// A rename page over `list` whose rule gives its first row `newName` and its
// second row the first's name: row by row as listed, the first row's name is
// freed before the second takes it.
struct ChainRenamePage {
    CWinForm form;
    rg_WenJianGaiMingJieMianLei page;
    bool Create(rg_QiaolunChaoLieKuang1& list, const std::u16string& newName) {
        if (list.GetRowCount() < 2 || !form.Create(nullptr, 0, 0, 1000, 400)) {
            return false;
        }
        page.FileList = &list;
        auto rule = std::make_unique<MappedNamesRule>();
        rule->names = {{list.GetCellText(0, 0).ToU16(), newName},
                       {list.GetCellText(1, 0).ToU16(), list.GetCellText(0, 0).ToU16()}};
        page.Panels[RenameNumbering] = std::move(rule);
        return page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535);
    }
};
