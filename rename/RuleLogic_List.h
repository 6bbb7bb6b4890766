#pragma once
// The list rule's computation: row n of the run takes the n-th non-blank
// line of the name list, put into the combination template at every "*".

#include "base/Arrays.h"
#include "base/CWString.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>

struct ListRuleSettings {
    rg_WenBenShuZuLei NameList;
    CWString NameTemplate; // empty: no template
};

// The list's lines, each trimmed of code units up to 32 and U+3000, blank
// ones dropped; the template as it stands.
void PrepareListRule(ListRuleSettings& settings, const CWString& listText, const CWString& templateText);

// NameStem becomes the row's list name (through the template), or empty when
// the list has no name for the row's position. Returns 0.
std::int32_t ApplyListRule(const ListRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record);
