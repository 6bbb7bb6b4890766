#pragma once
// Keyword lists: "|"-separated keywords matched as substrings (or as the
// whole text), ASCII letters compared without regard to case.

#include "base/BoxedValues.h"
#include "base/CWString.h"

#include <cstdint>

enum KeywordMatchMode : std::int32_t {
    KeywordMatchAny = 0,   // some keyword occurs; the first one found is reported
    KeywordMatchAll = 1,   // every keyword occurs; the last one is reported
    KeywordMatchWhole = 2, // the text is one of the keywords
};

// The keyword text is cut at each of the separator characters, empty pieces
// dropped. A non-empty suffix list ("|"-separated, empty suffixes kept)
// replaces every keyword by the keyword followed by each suffix. The
// position of the last substring search goes to `position` (not in the
// whole-text mode), the keyword found to `keyword`; either may be omitted
// (nullptr or a null object).
bool MatchKeywordList(const CWString& text, const CWString& keywords, std::int32_t mode, const CWString& suffixes,
                      const CWString& separators, rg_ZhengShuLei* position = nullptr, CWString* keyword = nullptr);
