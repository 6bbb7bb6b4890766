/*
 * Picks single lines out of a text, counting from its start or its end, and cleans them of markup
 * and character references; it also measures lines, counts breaks and rebuilds a text from its
 * non-blank lines. Lines from the start come from the line reader with its detected separator,
 * except in the any-break variant, which walks the units itself with NextBreak. Lines from the end
 * are found by LastBreakBefore, stepping backward one break at a time. Only the lines looked at
 * are copied and cleaned.
 */
#include "text/LineHelpers.h"

#include "text/DeelxRegex.h"
#include "text/HtmlText.h"
#include "text/KeywordList.h"
#include "text/LineReader.h"
#include "text/TextServices.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Tags are removed before references are decoded, so a decoded "&lt;b&gt;" stays as the text "<b>"
// instead of being taken for a tag; the empty lists make RemoveHtmlTags remove every tag and put
// nothing in its place.
void CleanLine(CWString& line) {
    const CWString none;
    RemoveHtmlTags(line, none, none, none, none);
    DecodeCharEscapes(line, CharEscapesHtml);
    TrimBlanks(line, TrimBothEnds);
}

bool IsBlankLine(const CWString& line) {
    for (const char16_t c : line.View()) {
        if (!IsTextBlank(c)) {
            return false;
        }
    }
    return true;
}

CWString LineFromStart(const CWString& text, std::int32_t lineNumber, bool skipEmpty) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = text;
    reader.SetSeparator(CWString());
    std::int32_t counted = 0;
    CWString line;
    // LastIndex is the last unit, so a text that ends with its separator yields no empty line
    // after it, and an empty text (LastIndex -1) yields no line at all.
    while (reader.Position <= reader.LastIndex) {
        reader.ReadLine(line);
        // Without skipEmpty every line counts, so only the wanted one needs cleaning.
        if (!skipEmpty) {
            if (++counted == lineNumber) {
                CleanLine(line);
                return line;
            }
            continue;
        }
        CleanLine(line);
        if (!line.IsEmpty() && ++counted == lineNumber) {
            return line;
        }
    }
    return CWString();
}

constexpr size_t kNone = std::u16string_view::npos;

// The line break that ends the last line before `end`: where it begins and
// its length; kNone when there is none. With anyBreak a lone CR and a lone
// LF end lines too, else CR LF alone does.
std::pair<size_t, size_t> LastBreakBefore(std::u16string_view units, size_t end, bool anyBreak) {
    if (!anyBreak) {
        static constexpr std::u16string_view kBreak = u"\r\n";
        // Searching back from end - 2 only finds a CR LF that lies wholly before `end`; with fewer
        // than two units there is none.
        return {end >= kBreak.size() ? units.rfind(kBreak, end - kBreak.size()) : kNone, kBreak.size()};
    }
    const size_t at = end == 0 ? kNone : units.find_last_of(u"\r\n", end - 1);
    // A LF right after a CR is one break: for "a\r\nb" and end 4, the LF at 2 gives {1, 2}, so the
    // piece is "b" and the next search stops at 1, leaving "a".
    if (at != kNone && units[at] == u'\n' && at > 0 && units[at - 1] == u'\r') {
        return {at - 1, 2};
    }
    return {at, 1};
}

// The line break at or after `from`: where it begins (kNone for none) and its length.
std::pair<size_t, size_t> NextBreak(std::u16string_view units, size_t from) {
    const size_t at = units.find_first_of(u"\r\n", from);
    // The length is 1 also when no break is found; every caller checks the position first.
    const bool pair = at != kNone && units[at] == u'\r' && at + 1 < units.size() && units[at + 1] == u'\n';
    return {at, pair ? 2 : 1};
}

CWString LineFromStartAnyBreak(std::u16string_view units, std::int32_t lineNumber, bool skipEmpty) {
    std::int32_t counted = 0;
    // The loop stops once it is past the last unit, so, as with the reader, a final break adds no
    // empty line.
    for (size_t begin = 0; begin < units.size();) {
        const auto [breakAt, length] = NextBreak(units, begin);
        const size_t end = breakAt == kNone ? units.size() : breakAt;
        if (!skipEmpty) {
            if (++counted == lineNumber) {
                CWString line(units.substr(begin, end - begin));
                CleanLine(line);
                return line;
            }
        } else {
            CWString line(units.substr(begin, end - begin));
            CleanLine(line);
            if (!line.IsEmpty() && ++counted == lineNumber) {
                return line;
            }
        }
        begin = breakAt == kNone ? units.size() : breakAt + length;
    }
    return CWString();
}

CWString LineFromEnd(std::u16string_view units, std::int32_t lineNumber, bool skipEmpty, bool anyBreak) {
    // Pieces from the last to the first; `end` is where the current piece stops.
    size_t end = units.size();
    std::int64_t counted = 0;
    // Negated in 64 bits so that the lowest int32 line number does not overflow.
    const std::int64_t wanted = -static_cast<std::int64_t>(lineNumber);
    while (true) {
        const auto [breakAt, breakLength] = LastBreakBefore(units, end, anyBreak);
        const size_t begin = breakAt == kNone ? 0 : breakAt + breakLength;
        if (!skipEmpty) {
            if (++counted == wanted) {
                CWString piece(units.substr(begin, end - begin));
                CleanLine(piece);
                return piece;
            }
        } else {
            // The platform split trims the pieces and drops the empty ones.
            CWString piece(units.substr(begin, end - begin));
            piece.Trim();
            if (!piece.IsEmpty()) {
                CleanLine(piece);
                if (!piece.IsEmpty() && ++counted == wanted) {
                    return piece;
                }
            }
        }
        if (breakAt == std::u16string_view::npos) {
            return CWString();
        }
        end = breakAt;
    }
}

} // namespace

CWString GetTextLine(const CWString& text, std::int32_t lineNumber, bool skipEmpty) {
    if (lineNumber > 0) {
        return LineFromStart(text, lineNumber, skipEmpty);
    }
    if (lineNumber < 0) {
        return LineFromEnd(text.View(), lineNumber, skipEmpty, false);
    }
    return CWString();
}

CWString GetTextLineAnyBreak(std::u16string_view text, std::int32_t lineNumber, bool skipEmpty) {
    if (lineNumber > 0) {
        return LineFromStartAnyBreak(text, lineNumber, skipEmpty);
    }
    if (lineNumber < 0) {
        return LineFromEnd(text, lineNumber, skipEmpty, true);
    }
    return CWString();
}

std::size_t LongestLineUnits(std::u16string_view text) {
    size_t longest = 0;
    for (size_t begin = 0;;) {
        const auto [breakAt, length] = NextBreak(text, begin);
        // For "ab\r\ncde\n" the pieces are 2, 3 and the empty one after the last LF, giving 3; an
        // empty text gives 0.
        longest = std::max(longest, (breakAt == kNone ? text.size() : breakAt) - begin);
        if (breakAt == kNone) {
            return longest;
        }
        begin = breakAt + length;
    }
}

std::int64_t CountLineBreaks(std::u16string_view text) {
    std::int64_t breaks = 0;
    // CR LF counts once: "a\r\n\rb\n" has breaks at 1 (length 2), 3 and 5, so the count is 3.
    for (size_t from = 0;; ++breaks) {
        const auto [at, length] = NextBreak(text, from);
        if (at == kNone) {
            return breaks;
        }
        from = at + length;
    }
}

CWString FirstTextLine(const CWString& text) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = text;
    // The breaks of the reader's text are normalised with CR LF before the separator is detected
    // from it.
    NormaliseLineBreaks(reader.Text, CWString::Const(u"\r\n"));
    reader.SetSeparator(CWString());
    const CWString none;
    CWString line;
    while (reader.Position <= reader.LastIndex) {
        reader.ReadLine(line);
        TrimBlanks(line, TrimBothEnds);
        // Empty lines are skipped before the costlier tag removal; a line that held only tags is
        // trimmed again and skipped as well.
        if (line.IsEmpty()) {
            continue;
        }
        RemoveHtmlTags(line, none, none, none, none);
        TrimBlanks(line, TrimBothEnds);
        if (!line.IsEmpty()) {
            return line;
        }
    }
    return CWString();
}

void FilterTextLines(CWString& text, std::int32_t trimMode, const CWString& prefix, const CWString& suffix,
                     const CWString& includeKeywords, const CWString& excludeKeywords) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = text;
    reader.SetSeparator(CWString());
    text.Empty();
    text.Reserve(reader.Text.GetLength());
    const CWString none;
    const CWString separators = CWString::Const(u"|");
    CWString line;
    while (reader.Position <= reader.LastIndex) {
        reader.ReadLine(line);
        // Blank lines are dropped before any trimming, and the keywords are then matched against
        // the trimmed line.
        if (IsBlankLine(line)) {
            continue;
        }
        // A CR LF is added only when the result already holds something, so the result never
        // begins with a break.
        if (!text.IsEmpty()) {
            text += u"\r\n";
        }
        switch (trimMode) {
        case 1:
            TrimBlanks(line, TrimStart);
            break;
        case 2:
            TrimBlanks(line, TrimEnd);
            break;
        case 3:
            TrimBlanks(line, TrimBothEnds);
            break;
        default:
            break;
        }
        // With both keyword lists empty every line is chosen; the keywords are cut at "|" and
        // looked for as substrings.
        const bool chosen =
            (includeKeywords.IsEmpty() || MatchKeywordList(line, includeKeywords, KeywordMatchAny, none, separators)) &&
            (excludeKeywords.IsEmpty() || !MatchKeywordList(line, excludeKeywords, KeywordMatchAny, none, separators));
        if (chosen) {
            text += prefix;
        }
        text += line;
        if (chosen) {
            text += suffix;
        }
    }
}
