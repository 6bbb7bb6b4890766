#pragma once
// Chinese numerals as numbers, and simplified/traditional conversion.
// No state; any thread.

#include "base/CWString.h"

// The value of a numeral such as 一百二十三, 二零二四 or 三点一四; 0 for a
// text that is not a numeral (the same as 零). Digits alone read
// positionally; with units, 万 and 亿 compound as a reader takes them
// (一万亿 is 10^12). A value beyond the range of a real gives 0.
double ChineseNumeralToNumber(std::u16string_view text);

// Rewrites the whole text (0 code units too) one code unit for one: to
// traditional characters when toTraditional is set, else to simplified
// ones. A character without a one-unit counterpart stays unchanged.
void ConvertChineseScript(CWString& text, bool toTraditional);
