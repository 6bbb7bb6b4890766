/*
 * Expands the keyword list, cut at the separators and each keyword crossed with every suffix, then
 * tests the text one keyword at a time. It stops at the first hit in the any and whole modes and
 * at the first miss in the all mode, and skips empty keywords.
 */
#include "text/KeywordList.h"

#include "base/TextSplit.h"

bool MatchKeywordList(const CWString& text, const CWString& keywords, std::int32_t mode, const CWString& suffixes,
                      const CWString& separators, rg_ZhengShuLei* position, CWString* keyword) {
    if (position && position->IsNullObject()) {
        position = nullptr;
    }
    CMStringArray list;
    SplitText(keywords.View(), separators.View(), list, false, true);
    if (!suffixes.IsEmpty()) {
        CMStringArray suffixList;
        SplitText(suffixes.View(), u"|", suffixList);
        CMStringArray combined;
        combined.Reserve(list.GetCount() * suffixList.GetCount());
        for (const CWString& word : list) {
            for (const CWString& suffix : suffixList) {
                combined.Add(word + suffix);
            }
        }
        list.Swap(combined);
    }
    // Reaching the end means, in the all mode, that every non-empty keyword was found, and in the
    // other modes that none was; an empty list gives false.
    bool lastFound = false;
    for (const CWString& word : list) {
        if (word.IsEmpty()) {
            continue;
        }
        if (mode == KeywordMatchWhole) {
            lastFound = text.EqualsNoCase(word.View());
        } else {
            const int at = text.FindNoCase(word.View(), 0);
            if (position) {
                position->Value = at;
            }
            lastFound = at != -1;
        }
        if (lastFound) {
            if (keyword) {
                *keyword = word;
            }
            if (mode != KeywordMatchAll) {
                return true;
            }
        } else if (mode == KeywordMatchAll) {
            return false;
        }
    }
    return lastFound;
}
