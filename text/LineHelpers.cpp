#include "text/LineHelpers.h"

#include "text/DeelxRegex.h"
#include "text/HtmlText.h"
#include "text/KeywordList.h"
#include "text/LineReader.h"
#include "text/TextServices.h"

#include <string_view>

namespace {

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

CWString LineFromEnd(const CWString& text, std::int32_t lineNumber, bool skipEmpty) {
    static constexpr std::u16string_view kBreak = u"\r\n";
    const std::u16string_view units = text.View();
    // Pieces from the last to the first; `end` is where the current piece stops.
    size_t end = units.size();
    std::int64_t counted = 0;
    const std::int64_t wanted = -static_cast<std::int64_t>(lineNumber);
    while (true) {
        const size_t breakAt =
            end >= kBreak.size() ? units.rfind(kBreak, end - kBreak.size()) : std::u16string_view::npos;
        const size_t begin = breakAt == std::u16string_view::npos ? 0 : breakAt + kBreak.size();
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
        return LineFromEnd(text, lineNumber, skipEmpty);
    }
    return CWString();
}

CWString FirstTextLine(const CWString& text) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = text;
    NormaliseLineBreaks(reader.Text, CWString::Const(u"\r\n"));
    reader.SetSeparator(CWString());
    const CWString none;
    CWString line;
    while (reader.Position <= reader.LastIndex) {
        reader.ReadLine(line);
        TrimBlanks(line, TrimBothEnds);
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
        if (IsBlankLine(line)) {
            continue;
        }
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
