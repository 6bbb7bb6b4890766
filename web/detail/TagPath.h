#pragma once
// One tag path as the parser reads it: a tag name with attribute conditions,
// or (match mode 4) a tag name with a keyword list.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstdint>
#include <vector>

namespace web_detail {

struct AttributeCondition {
    CWString Name;  // lower case; empty accepts any attribute name
    CWString Value; // lower case; empty accepts any value
};

struct TagPath {
    CWString Name; // lower case; empty matches any element
    std::vector<AttributeCondition> Conditions;
    bool KeywordForm = false;
    CWString Keywords; // "|"-separated, keyword form only
};

// The path is expected trimmed. A path with "<" is a start tag as written in a
// page; otherwise "name,attr=value,attr,...".
TagPath ReadTagPath(const CWString& path, std::int32_t matchMode);

// Whether one attribute pair (rg_QiaolunJianZhiLei) satisfies the condition.
bool PairFits(const AttributeCondition& condition, const CBaseObject* pair, std::int32_t matchMode);

// The attribute pairs of a start tag (rg_QiaolunJianZhiLei) against the
// conditions, compared as the match mode says. No pairs match nothing.
bool AttributesMatch(const std::vector<AttributeCondition>& conditions, const CObjectArray& pairs,
                     std::int32_t matchMode, bool matchAll);

} // namespace web_detail
