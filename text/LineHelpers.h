#pragma once
// Line-by-line helpers over the line reader: one line of a text cleaned of
// markup, the first line with visible content, and a text rebuilt from its
// non-blank lines. No state; any thread.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Line N of the text, cleaned (tags removed, character references decoded,
// blanks trimmed). N > 0 counts from the start with the line separator
// detected (CR LF, else CR, else LF); N < 0 counts from the end, where only
// CR LF separates lines (-1 is the last line). With skipEmpty, lines that
// are empty once cleaned are not counted. N = 0, or too few lines, gives "".
CWString GetTextLine(const CWString& text, std::int32_t lineNumber, bool skipEmpty);

// GetTextLine of the text with every line break (CR LF, a lone CR, a lone
// LF) made CR LF, without making that copy: only the lines looked at are
// copied, none longer than LongestLineUnits.
CWString GetTextLineAnyBreak(std::u16string_view text, std::int32_t lineNumber, bool skipEmpty);

// The units of the text's longest line, CR LF, a lone CR and a lone LF each
// ending a line.
std::size_t LongestLineUnits(std::u16string_view text);

// How many line breaks the text holds, CR LF, a lone CR and a lone LF
// counting one each.
std::int64_t CountLineBreaks(std::u16string_view text);

// The first line that is not empty once trimmed and stripped of tags; lone
// CR and LF count as line breaks. Character references are not decoded.
CWString FirstTextLine(const CWString& text);

// Rebuilds the text from its non-blank lines, joined by CR LF. Trim mode 1
// trims each line's start, 2 its end, 3 both ends, others nothing. A line
// that contains one of the "|"-separated include keywords (or any line when
// there are none) and none of the exclude keywords, ASCII letters compared
// without regard to case, is wrapped in the prefix and the suffix.
void FilterTextLines(CWString& text, std::int32_t trimMode, const CWString& prefix, const CWString& suffix,
                     const CWString& includeKeywords, const CWString& excludeKeywords);
