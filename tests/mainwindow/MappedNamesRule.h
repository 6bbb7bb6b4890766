#pragma once
// A rename rule for tests: each name mapped gets its new name whole, the
// rest keep theirs.

#include "base/CWString.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <map>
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
