#pragma once
// Numbers as the texts the user sees, and numbers read out of texts.
// Locale-independent; no state, any thread.

#include "base/CWString.h"

#include <cstdint>

// Fixed-point with 15 decimals, trailing zeros and a bare point removed.
CWString DoubleToText(double value);
// Digits of a positive value; 1 for zero and negative values.
std::int32_t DecimalDigitCount(std::int64_t value);
// Keeps only "0"-"9", ",", "-" and ".".
void KeepNumberCharacters(CWString& text);
// Reads "3-10" style ranges; first <= second afterwards. The fifth argument
// is kept for the callers' sake and ignored.
void ParseNumberRange(const CWString& text, std::int32_t& first, std::int32_t& second, const CWString& separator,
                      std::int32_t unused = 0);
// The index-th (1-based) number of the text; the sum of all of them when
// the index is out of range.
double NumberFromText(const CWString& text, std::int32_t index);
CWString FormatByteSize(std::int64_t bytes);
CWString FormatDuration(double milliseconds);
CWString FormatLargeCount(std::int64_t count);
// "x" for negative values (unset date fields), at least two digits otherwise.
CWString TwoDigitText(std::int32_t value);
// Zeros in front up to the width; a negative value gets them before its sign.
CWString ZeroPadNumber(std::int32_t value, std::int32_t width);
