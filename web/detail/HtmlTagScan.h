#pragma once
// The attribute scanner of one start tag, fed one code unit at a time, so
// that ParseHtmlTag and the parser's pass over many start tags that share one
// ">" read attributes by the very same steps. Positions are indexes into the
// text the caller feeds from; CR and LF read as blanks.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

namespace web_detail {

struct HtmlTagScanState {
    int Mark = -1;
    // The pending attribute name, [NameBegin, NameEnd) of the text; empty
    // when no value is pending.
    int NameBegin = 0;
    int NameEnd = 0;
    bool Quoted = false;
    char16_t Quote = 0;
    int NameStart = 0; // where the name segment began, for ParseHtmlTag's position

    bool Pending() const noexcept { return NameEnd > NameBegin; }
    // Two scans in equal states read the rest of a text alike.
    bool SameFuture(const HtmlTagScanState& o) const noexcept {
        return Mark == o.Mark && NameBegin == o.NameBegin && NameEnd == o.NameEnd && Quoted == o.Quoted &&
               Quote == o.Quote;
    }
};

// One attribute read: its name [NameBegin, NameEnd) and value
// [ValueBegin, ValueEnd) in the text (CR and LF in them stand for blanks),
// End the position ParseHtmlTag reports for it.
struct HtmlTagAttribute {
    int NameBegin = 0;
    int NameEnd = 0;
    int ValueBegin = 0;
    int ValueEnd = 0;
    int End = 0;
    int NameStart = 0;
};

inline char16_t HtmlTagUnit(std::u16string_view text, int i) noexcept {
    const char16_t c = text[static_cast<size_t>(i)];
    return c == u'\r' || c == u'\n' ? u' ' : c;
}

// [begin, end) of the text with CR and LF read as blanks.
CWString HtmlTagPiece(std::u16string_view text, int begin, int end);

// Reads unit `i` of `text`; true when that finished an attribute (`found`).
bool StepHtmlTag(HtmlTagScanState& state, std::u16string_view text, int i, HtmlTagAttribute& found);
// After the last unit, before `end`: an unquoted value running to the end,
// or a quote never closed, finishes there.
bool FinishHtmlTag(const HtmlTagScanState& state, int end, HtmlTagAttribute& found);

} // namespace web_detail
