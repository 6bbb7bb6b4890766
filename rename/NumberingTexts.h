#pragma once
// Number texts of the numbering rule: Chinese numerals (also used by the
// time and conversion rules), bijective base-26 letters, and the 64-bit
// reading of the start and step fields. No state; any thread.

#include "base/CWString.h"

#include <cstdint>

// Chinese numerals, simplified (零一二…十百千) or financial (零壹贰…拾佰仟);
// "负" before negatives, "溢出" beyond 9999999999999, at most two decimals
// ("点" and the digits). 10 gives 一十.
CWString NumberToChineseNumerals(double value, bool simplified);

// 1 a, 26 z, 27 aa, 703 aaa; empty for 0 and below. Upper-case turns a-z
// into A-Z.
CWString NumberToLetters(std::int64_t value, bool upperCase);

// Code units up to U+0020 skipped, one optional sign, digits up to the first
// other unit; 0 without digits, clamped to the 64-bit range.
std::int64_t ReadInt64Field(const CWString& text);
