/*
 * Scans a start tag's attributes one code unit at a time. StepHtmlTag waits for a name segment,
 * which opens at a blank or ">". After "=" it holds the name as pending, then reads a quoted or
 * unquoted value and reports each finished name/value pair as index ranges. FinishHtmlTag closes a
 * value still open at the tag's end, and HtmlTagPiece copies a range out with CR and LF as blanks.
 */
#include "web/detail/HtmlTagScan.h"

namespace web_detail {

namespace {

// Of the blank-separated words in [begin, end), the last one names the
// attribute: trimmed, then the part after the last blank, trimmed again (a
// tab before it is trimmed like the other blanks).
void AttributeName(std::u16string_view text, int begin, int end, int& nameBegin, int& nameEnd) {
    const auto trim = [&](int& b, int& e) {
        while (b < e && IsPlatformBlank(HtmlTagUnit(text, b))) {
            ++b;
        }
        while (e > b && IsPlatformBlank(HtmlTagUnit(text, e - 1))) {
            --e;
        }
    };
    trim(begin, end);
    // Only a space (CR and LF read as one) splits words here, so a segment " data x " yields the
    // name "x".
    for (int k = end - 1; k >= begin; --k) {
        if (HtmlTagUnit(text, k) == u' ') {
            begin = k + 1;
            trim(begin, end);
            break;
        }
    }
    nameBegin = begin;
    nameEnd = end;
}

} // namespace

CWString HtmlTagPiece(std::u16string_view text, int begin, int end) {
    CWString piece(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
    for (int i = 0; i < piece.GetLength(); ++i) {
        if (piece[i] == u'\r' || piece[i] == u'\n') {
            piece.SetAt(i, u' ');
        }
    }
    return piece;
}

bool StepHtmlTag(HtmlTagScanState& state, std::u16string_view text, int i, HtmlTagAttribute& found) {
    const char16_t c = HtmlTagUnit(text, i);
    if (!state.Pending()) {
        if (state.Mark == -1) {
            if (c == u' ' || c == u'>') {
                state.Mark = i;
            }
        } else if (c == u'<' || c == u'>') {
            state.Mark = -1;
        } else if (c == u'=') {
            state.NameStart = state.Mark + 1;
            AttributeName(text, state.Mark + 1, i, state.NameBegin, state.NameEnd);
            // An "=" with nothing but blanks before it gives an empty name; zeroed, no value is
            // pending and the scan waits for the next blank or ">".
            if (!state.Pending()) {
                state.NameBegin = state.NameEnd = 0;
            }
            state.Mark = -1;
        }
        return false;
    }
    const auto finish = [&](int valueBegin, int valueEnd, int end) {
        found = {state.NameBegin, state.NameEnd, valueBegin, valueEnd > valueBegin ? valueEnd : valueBegin, end,
                 state.NameStart};
        state.NameBegin = state.NameEnd = 0;
    };
    if (state.Mark == -1 && (c == u'"' || c == u'\'')) {
        state.Quote = c;
        state.Quoted = true;
        state.Mark = i;
    } else if (!state.Quoted) {
        if (state.Mark == -1) {
            // Blanks after "=" are allowed; anything else starts the value.
            if (c != u' ' && c != u'>') {
                // Mark sits one unit before the value so that Mark + 1 is its first unit, just as
                // after an opening quote.
                state.Mark = i - 1;
            }
        } else if (c == u' ' || c == u'>' || c == u'<') {
            // "/>" does not end up in the value.
            const int valueEnd = (c == u'>' && HtmlTagUnit(text, i - 1) == u'/') ? i - 1 : i;
            finish(state.Mark + 1, valueEnd, i - 1);
            // The ending blank becomes the Mark of the next name segment: in "<a b=y c=z>" the
            // blank after "y" makes "c" the next name.
            state.Mark = i;
            return true;
        }
    } else if (c == state.Quote) {
        // A quoted value's End is the closing quote itself, while an unquoted one's is the last
        // unit of the value.
        finish(state.Mark + 1, i, i);
        state.Mark = -1;
        state.Quoted = false;
        return true;
    }
    return false;
}

bool FinishHtmlTag(const HtmlTagScanState& state, int end, HtmlTagAttribute& found) {
    // A name whose "=" was never followed by any value unit gives nothing.
    if (state.Mark == -1 || !state.Pending()) {
        return false;
    }
    found = {state.NameBegin, state.NameEnd, state.Mark + 1, end, end - 1, state.NameStart};
    return true;
}

} // namespace web_detail
