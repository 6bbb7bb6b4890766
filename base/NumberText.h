#pragma once
// Number texts in the platform runtime's default forms. None of them looks at
// the process locale: Qt calls setlocale, and a decimal comma must never leak
// into names or settings.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

// "%d".
CWString IntToText(int value);
// "%lld".
CWString Int64ToText(std::int64_t value);
// "%.15G", except that a value within one millionth of zero is "0".
// NaN and infinities read "NAN", "-NAN", "INF", "-INF".
CWString RealToText(double value);

// Half away from zero at `decimals` places: a value within one millionth of
// zero comes back unchanged; otherwise |x| * 10^decimals + 1e-6 is split into
// integer and fraction, and the integer goes up by one when the fraction is at least 0.5.
double RoundHalfAway(double x, int decimals);

// Like wcstol in base 10: leading white space (space, tab, LF, VT, FF, CR),
// an optional sign, decimal digits up to the first other unit; 0 when there
// are no digits; clamped to the int range on overflow.
int TextToInt(std::u16string_view text);
// The same over the 64-bit range (wcstoll, _wtoi64).
std::int64_t TextToInt64(std::u16string_view text);
// Like wcstod in the C locale: leading white space, an optional sign, then a
// decimal number with "." as the decimal point and an optional exponent, a
// hexadecimal number ("0x1.8p3"), "INF", "INFINITY" or "NAN" (any case).
// Reading stops at the first unit that does not fit; 0 when nothing fits.
// Overflow gives +-HUGE_VAL. `used`, when given, receives the count of units read (0 when nothing fits).
double TextToReal(std::u16string_view text, int* used = nullptr);
