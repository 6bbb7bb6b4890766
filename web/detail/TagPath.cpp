/*
 * Reads a tag path into a TagPath in one of three forms and tests a start tag's attribute pairs
 * against the path's conditions. Match mode 4 gives the keyword form, split at the first "|". A
 * path holding "<" is parsed as a written start tag. Any other path is a comma list with the name
 * first and "attr=value" items. AttributesMatch uses NameFits and ValueFits through PairFits, and
 * the match mode decides, for names and values separately, between a substring test and an exact
 * compare.
 */
#include "web/detail/TagPath.h"

#include "base/TextSplit.h"
#include "web/HtmlTag.h"

namespace web_detail {

namespace {

void AppendConditions(const CObjectArray& pairs, std::vector<AttributeCondition>& conditions) {
    for (const CBaseObject* object : pairs) {
        if (const auto* pair = dynamic_cast<const rg_QiaolunJianZhiLei*>(object)) {
            conditions.push_back({pair->Key, pair->Value});
        }
    }
}

// Modes 1 and 2 test names by substring, every other mode exactly: want "cl" fits "class" in mode
// 2 but not in mode 3.
bool NameFits(const CWString& have, const CWString& want, std::int32_t mode) {
    if (want.IsEmpty()) {
        return true;
    }
    return (mode == 1 || mode == 2) ? have.Contains(want.View()) : have == want;
}

// Values are tested by substring in modes 1 and 3, exactly otherwise, so mode 2 is substring on
// names but exact on values.
bool ValueFits(const CWString& have, const CWString& want, std::int32_t mode) {
    if (want.IsEmpty()) {
        return true;
    }
    return (mode == 1 || mode == 3) ? have.Contains(want.View()) : have == want;
}

} // namespace

TagPath ReadTagPath(const CWString& path, std::int32_t matchMode) {
    TagPath result;
    // For "div|news|hot" this gives Name "div" and Keywords "news|hot"; without a "|" the whole
    // path is the name and Keywords stays empty.
    if (matchMode == 4) {
        result.KeywordForm = true;
        const int bar = path.Find(u'|');
        result.Name = (bar < 0 ? path : path.Left(bar)).ToLower();
        if (bar >= 0) {
            result.Keywords = path.Mid(bar + 1);
        }
        return result;
    }
    CObjectArray pairs;
    if (path.Find(u'<') >= 0) {
        result.Name = CopyHtmlTagName(path).ToLower();
        ParseHtmlTag(path, pairs);
        AppendConditions(pairs, result.Conditions);
        return result;
    }
    CMStringArray items;
    // The whole path is lower-cased before splitting, so item 0, the element name, and every
    // condition come out lower case.
    SplitText(path.ToLower().View(), u",", items, true, false);
    result.Name = items.GetAt(0);
    for (int i = 1; i < items.GetCount(); ++i) {
        const CWString& item = items.GetAt(i);
        if (item.IsEmpty()) {
            continue;
        }
        CMStringArray parts;
        SplitText(item.View(), u"=", parts, true, false);
        // The pair array is reused for each item and must be cleared, or earlier items' pairs
        // would be appended to the conditions again.
        pairs.RemoveAll();
        AddAttributePairs(parts.GetAt(0), parts.GetAt(1), pairs);
        AppendConditions(pairs, result.Conditions);
    }
    return result;
}

bool PairFits(const AttributeCondition& condition, const CBaseObject* object, std::int32_t matchMode) {
    // The cast is unchecked: every object in the caller's pairs must be an rg_QiaolunJianZhiLei.
    const auto* pair = static_cast<const rg_QiaolunJianZhiLei*>(object);
    return NameFits(pair->Key, condition.Name, matchMode) && ValueFits(pair->Value, condition.Value, matchMode);
}

bool AttributesMatch(const std::vector<AttributeCondition>& conditions, const CObjectArray& pairs,
                     std::int32_t matchMode, bool matchAll) {
    if (pairs.IsEmpty()) {
        return false;
    }
    for (const AttributeCondition& condition : conditions) {
        bool satisfied = false;
        for (const CBaseObject* object : pairs) {
            if (PairFits(condition, object, matchMode)) {
                satisfied = true;
                break;
            }
        }
        // With matchAll false the first satisfied condition decides true; with matchAll true the
        // first unsatisfied one decides false.
        if (satisfied && !matchAll) {
            return true;
        }
        if (!satisfied && matchAll) {
            return false;
        }
    }
    // Reached only without an early exit, so every condition held (all mode, true) or none did
    // (any mode, false); an empty condition list gives matchAll itself.
    return matchAll;
}

} // namespace web_detail
