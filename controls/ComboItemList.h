#pragma once
// The ComboItemList text every window fills its combo boxes with: "\r\n"
// lines of up to five fields (text, value, icon index, a spare number, heading
// colour), an optional first line that changes the field separator, "{124}"
// for "|" in texts and "[-]" for separator rows. Pure text work.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <string_view>

class rg_QiaolunXiangMu;

namespace combo_items {

// A first line starting with this replaces the field separator.
inline constexpr std::u16string_view kSeparatorDirective = u"{参数分隔符}";
inline constexpr std::u16string_view kDefaultFieldSeparator = u"|";

// One line as an item: fields cut at every `separator` (an empty separator
// gives one field), missing fields empty, fields after the fifth ignored.
void ReadItemLine(std::u16string_view line, std::u16string_view separator, bool defaultIconZero,
                  rg_QiaolunXiangMu& item);

// Appends one item per line of `text` (lines cut at "\r\n") to `items`. A
// directive on the first line sets `fieldSeparator` and makes no item.
void ParseItemLines(const CWString& text, CWString& fieldSeparator, bool defaultIconZero, CObjectArray& items);

// Rewrites lines cut at every CR or LF as pairs "first<separator>second"
// joined with "\r\n"; an unpaired last piece is dropped.
CWString JoinLinePairs(const CWString& text, std::u16string_view fieldSeparator);

// The running number in front of a list row: "n." (zero-padded to the digits
// of `count` when asked); empty for n below 1.
CWString RunningNumberText(int number, int count, bool zeroPad);

} // namespace combo_items
