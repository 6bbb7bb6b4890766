/*
 * Reads and writes the combo item list text. ParseItemLines cuts the text at CRLF; a first-line
 * directive replaces the caller's fieldSeparator, and every other line goes through ReadItemLine,
 * which uses CutFields to fill an rg_QiaolunXiangMu. The separator is passed by reference, so a
 * directive also holds for the caller's later use of that separator. JoinLinePairs and
 * RunningNumberText are separate helpers that build line text and row numbers.
 */
#include "controls/ComboItemList.h"

#include "base/NumberText.h"
#include "base/TextSplit.h"
#include "controls/rg_QiaolunXiangMu.h"
#include "text/NumberTexts.h"

#include <array>

namespace combo_items {

namespace {

constexpr std::size_t kFieldCount = 5;
constexpr std::u16string_view kLineBreak = u"\r\n";

// Cuts up to five fields; the rest of the line after the fifth is dropped.
std::array<std::u16string_view, kFieldCount> CutFields(std::u16string_view line, std::u16string_view separator) {
    std::array<std::u16string_view, kFieldCount> fields{};
    // An empty separator would match at every position and produce empty fields, so the whole line
    // becomes the text instead.
    if (separator.empty()) {
        fields[0] = line;
        return fields;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const std::size_t at = line.find(separator, start);
        if (at == std::u16string_view::npos) {
            fields[i] = line.substr(start);
            break;
        }
        fields[i] = line.substr(start, at - start);
        start = at + separator.size();
    }
    return fields;
}

} // namespace

void ReadItemLine(std::u16string_view line, std::u16string_view separator, bool defaultIconZero,
                  rg_QiaolunXiangMu& item) {
    const auto fields = CutFields(line, separator);
    item.Text = CWString(fields[0]);
    // The replacement runs after the fields are cut, so an escaped bar never splits a line.
    if (item.Text.Contains(u"{124}")) {
        item.Text.Replace(u"{124}", u"|");
    }
    item.Value = TextToInt(fields[1]);
    // A missing icon index becomes 0 or -1 depending on defaultIconZero; a missing spare number
    // becomes -1.
    item.IconIndex = fields[2].empty() ? (defaultIconZero ? 0 : -1) : TextToInt(fields[2]);
    item.Extra = fields[3].empty() ? -1 : TextToInt(fields[3]);
    item.HeadingColour = TextToInt(fields[4]);
}

void ParseItemLines(const CWString& text, CWString& fieldSeparator, bool defaultIconZero, CObjectArray& items) {
    const std::u16string_view all = text.View();
    if (all.empty()) {
        return;
    }
    // The lines are counted first so the array is reserved once. A trailing CRLF counts one more
    // (empty) line, and that line still becomes an item.
    std::size_t lines = 1;
    for (std::size_t at = all.find(kLineBreak); at != std::u16string_view::npos; at = all.find(kLineBreak, at + 2)) {
        ++lines;
    }
    items.Reserve(items.GetCount() + static_cast<int>(lines));
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t at = all.find(kLineBreak, start);
        const std::u16string_view line =
            all.substr(start, at == std::u16string_view::npos ? all.size() - start : at - start);
        // The directive is honoured only on the first line. Replace removes it and keeps the rest
        // as the new separator; a later line with the directive becomes an ordinary item.
        if (first && line.substr(0, kSeparatorDirective.size()) == kSeparatorDirective) {
            CWString separator(line);
            separator.Replace(kSeparatorDirective, u"");
            fieldSeparator = separator;
        } else {
            auto* item = new rg_QiaolunXiangMu();
            ReadItemLine(line, fieldSeparator.View(), defaultIconZero, *item);
            items.Add(item);
        }
        first = false;
        if (at == std::u16string_view::npos) {
            break;
        }
        start = at + kLineBreak.size();
    }
}

CWString JoinLinePairs(const CWString& text, std::u16string_view fieldSeparator) {
    CMStringArray pieces;
    const int count = SplitText(text.View(), u"\r\n", pieces);
    CWString joined;
    // Pieces are taken two at a time while a partner exists, so five pieces give two pairs and the
    // fifth piece is dropped.
    for (int i = 0; i + 1 < count; i += 2) {
        if (i > 0) {
            joined += kLineBreak;
        }
        joined += pieces.GetAt(i);
        joined += fieldSeparator;
        joined += pieces.GetAt(i + 1);
    }
    return joined;
}

CWString RunningNumberText(int number, int count, bool zeroPad) {
    if (number < 1) {
        return CWString();
    }
    // digits counts the digits of count: 120 gives 3, so number 7 with zeroPad gives "007.".
    int digits = 1;
    for (int rest = count; rest >= 10; rest /= 10) {
        ++digits;
    }
    CWString text = zeroPad ? ZeroPadNumber(number, digits) : IntToText(number);
    text += u".";
    return text;
}

} // namespace combo_items
