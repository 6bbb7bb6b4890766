/*
 * Provides text helpers for the input box. CountDisplayLines estimates the wrapped height of a
 * text, either by measuring with a painter or by multiplying system-code-page bytes by a character
 * width. The prompt helpers strip, split, convert and label prompt entries marked with a leading
 * 【…】 label.
 */
#include "controls/InputBoxTexts.h"

#include "base/CodePage.h"
#include "base/ui/CDrawSurface.h"
#include "web/HtmlTagRecords.h"

#include <cmath>

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";
constexpr char16_t kLabelOpen = u'【';
constexpr char16_t kLabelClose[] = u"】";

} // namespace

int CountDisplayLines(const CWString& text, int width, rg_QiaolunWeiZhiLei* record, const CDrawSurface* painter,
                      int maxHeight) {
    // A null-object record is treated as if no record had been given.
    if (record && record->IsNullObject()) {
        record = nullptr;
    }
    int charWidth = 6;
    int lineHeight = 12;
    // With a painter, the line height is measured from one glyph and written back to the record;
    // without one, the record supplies the width and height, and otherwise the defaults are 6 and
    // 12.
    if (painter) {
        lineHeight = painter->MeasureText(CWString::Const(u"巧")).cy;
        if (record) {
            record->Height = lineHeight;
            // Bottom is kept in step with the new height only when UpdateEdges is set.
            if (record->UpdateEdges != 0) {
                record->Bottom = record->Top + record->Height - 1;
            }
        }
    } else if (record) {
        charWidth = record->Width;
        lineHeight = record->Height;
    }
    if (width <= 0) {
        // Nothing fits a width of 0; count every line as one rather than divide by it.
        width = 1;
    }

    std::vector<CWString> pieces;
    if (!text.IsEmpty()) {
        int start = 0;
        for (int cut = text.Find(kLineBreak); cut >= 0; cut = text.Find(kLineBreak, start)) {
            pieces.push_back(text.Mid(start, cut - start));
            start = cut + 2;
        }
        pieces.push_back(text.Mid(start));
        // A text ending in CRLF gets both an empty last piece and a CRLF piece, so "ab\r\n" counts
        // three pieces.
        if (text.EndsWith(kLineBreak)) {
            pieces.push_back(CWString::Const(kLineBreak));
        }
    }

    long long lines = 0;
    for (const CWString& piece : pieces) {
        double w = 0;
        if (painter) {
            w = painter->MeasureText(piece).cx;
        } else {
            // Counting bytes makes a character that takes two bytes in a double-byte code page
            // count twice charWidth.
            const auto bytes = EncodeText(piece.View(), SystemCodePage()).bytes.size();
            w = static_cast<double>(bytes) * charWidth;
        }
        const double x = w / width;
        // An empty piece still takes one line; otherwise the line count rounds up, so a width of
        // 250 in a box of width 100 takes 3 lines.
        lines += x == 0 ? 1 : static_cast<long long>(std::ceil(x));
    }
    long long height = lines * lineHeight;
    // A maxHeight of 0 or less means no cap.
    if (maxHeight > 0 && height > maxHeight) {
        height = maxHeight;
    }
    return static_cast<int>(height);
}

// For example, "【x】abc" gives "abc". Only the first 】 ends the label; with customOnly, the label
// text must appear somewhere in the text.
CWString StripPromptPrefix(const CWString& text, bool customOnly) {
    if (text.At(0) != kLabelOpen) {
        return text;
    }
    const int close = text.Find(kLabelClose);
    if (close < 0) {
        return text;
    }
    if (customOnly && !text.Contains(kCustomPromptLabel)) {
        return text;
    }
    return text.Mid(close + 1);
}

std::vector<CWString> SplitPromptEntries(const CWString& text, const CWString& separator) {
    std::vector<CWString> entries;
    const auto keep = [&](CWString piece) {
        piece.Trim();
        if (!piece.IsEmpty()) {
            entries.push_back(std::move(piece));
        }
    };
    if (separator.IsEmpty()) {
        keep(text);
        return entries;
    }
    int start = 0;
    for (int cut = text.Find(separator.View()); cut >= 0; cut = text.Find(separator.View(), start)) {
        keep(text.Mid(start, cut - start));
        start = cut + separator.GetLength();
    }
    keep(text.Mid(start));
    return entries;
}

// The order matters: real line breaks become separators first, then literal "\n" becomes a real
// break. The reverse order would turn those new breaks into separators too.
CWString ConvertEarlierCustomPrompts(const CWString& text) {
    CWString converted = text;
    converted.Replace(kLineBreak, kCustomPromptSeparator);
    converted.Replace(u"\\n", kLineBreak);
    return converted;
}

CWString CustomPromptDisplayText(const CWString& entry) {
    // An entry that already starts with a label keeps it, so it is not labelled twice.
    if (entry.At(0) == kLabelOpen) {
        return entry;
    }
    return CWString::Const(kCustomPromptLabel) + entry;
}
