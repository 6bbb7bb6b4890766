#pragma once
// Free functions on texts used all over the program: extraction between two
// marks, replacement, blank trimming, list membership and small helpers.
// Positions are 0-based code-unit indices. Case-insensitive matching folds
// ASCII letters only. No state; any thread.
//
// An omitted optional object is nullptr or an object with the null-object
// bit set.

#include "base/Arrays.h"
#include "base/BoxedValues.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"

#include <cstdint>

// The blanks of TrimBlanks: code units 0-32, U+00A0 and U+3000.
constexpr bool IsTextBlank(char16_t c) noexcept {
    return c <= 32 || c == 0x00A0 || c == 0x3000;
}

// The text between the start and end marks. `position` is the search start
// on entry; afterwards it lies past the end mark, or is -2 when a mark was
// missing (the result is then empty). End-first looks for the end mark first
// and takes the start mark nearest before it. A successful match appends its
// start to `starts` when that is given.
CWString ExtractBetween(const CWString& text, const CWString& startMark, const CWString& endMark,
                        rg_ZhengShuLei& position, bool endFirst = false, bool ignoreCase = false,
                        rg_ZhengShuShuZuLei* starts = nullptr);
// Every non-empty piece between the marks, matched without regard to case
// and without overlap. `starts` receives the start of every match, empty
// pieces included. An empty start mark yields at most one piece.
void ExtractAllBetween(rg_WenBenShuZuLei& pieces, const CWString& text, const CWString& startMark,
                       const CWString& endMark, rg_ZhengShuLei* position = nullptr,
                       rg_ZhengShuShuZuLei* starts = nullptr);
// A copy with occurrences of `find` replaced from `start` on, left to right;
// inserted text is never searched again. A negative count replaces all.
CWString ReplaceText(const CWString& text, const CWString& find, const CWString& replacement, std::int32_t start,
                     std::int32_t count);

enum TrimMode : std::int32_t {
    TrimBothEnds = 0,
    TrimStart = 1,
    TrimEnd = 2,
    TrimEverywhere = 3,
};
// Removes blanks (see IsTextBlank) as the mode says; other modes change nothing.
void TrimBlanks(CWString& text, std::int32_t mode);
// Drops the first two code units when they equal `pair`, or always when the
// pair is empty.
void StripLeadingPair(CWString& text, const CWString& pair);
char16_t FirstCharOrSpace(const CWString& text);
// Up to `length` bytes from `start`; empty for bad bounds.
CMemBlock MidBytes(const CMemBlock& bytes, std::int32_t start, std::int32_t length);
// True when a trimmed, non-empty item of `list` (cut at each of the separator
// characters) equals `text` exactly.
bool TextInList(const CWString& text, const CWString& list, const CWString& separators);
CWString BoolToDigitText(bool value);
// U+001E, the mark that stands for a line break inside a stored value.
CWString LineBreakMarkText();

namespace text_detail {
// Occurrences of `find` from `start` on replaced, without overlap and without
// rescanning inserted text; a negative count replaces all. Linear in the text.
CWString ReplaceOccurrences(const CWString& text, std::u16string_view find, std::u16string_view replacement,
                            std::int32_t start, std::int32_t count, bool ignoreCase);
} // namespace text_detail
