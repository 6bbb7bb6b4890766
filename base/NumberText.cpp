/*
 * Converts numbers to and from UTF-16 text in the same way whatever the process locale. Output
 * goes through std::to_chars into a stack buffer, then is widened byte by byte by AsciiToText.
 * Input first skips C white space. Integers are then accumulated by hand and saturate at the
 * type's limits, while reals go to strtod_l in a C locale made once.
 */
#include "base/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

CWString AsciiToText(const char* begin, const char* end) {
    CWString text;
    char16_t* out = text.SetLength(static_cast<int>(end - begin));
    for (const char* p = begin; p != end; ++p) {
        *out++ = static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
    return text;
}

constexpr bool IsCSpace(char16_t c) noexcept {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
constexpr bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// White space, a sign, then decimal digits; 0 when no digit follows.
template <typename T> T ParseInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate as a negative number: its range reaches the minimum.
    constexpr T kMin = std::numeric_limits<T>::min();
    T value = 0;
    bool overflow = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const T digit = static_cast<T>(text[i] - u'0');
        // Checks that value*10 - digit stays at or above kMin, with truncating division. For int
        // and digit 8, (kMin+8)/10 is -214748364, which passes and gives kMin. For digit 9 the
        // limit is -214748363, so that value overflows. Digits after an overflow are read but
        // dropped.
        if (overflow || value < (kMin + digit) / 10) {
            overflow = true;
            continue;
        }
        value = static_cast<T>(value * 10 - digit);
    }
    if (overflow) {
        return negative ? kMin : std::numeric_limits<T>::max();
    }
    if (negative) {
        return value;
    }
    // "2147483648" reaches kMin without overflowing, but negating it would, so it saturates to
    // max.
    return value == kMin ? std::numeric_limits<T>::max() : static_cast<T>(-value);
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

constexpr bool MayBelongToNumber(char16_t c) noexcept {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'+' || c == u'-' ||
           c == u'(' || c == u')' || c == u'_';
}

} // namespace

CWString IntToText(int value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return AsciiToText(buffer.data(), result.ptr);
}

CWString Int64ToText(std::int64_t value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return AsciiToText(buffer.data(), result.ptr);
}

CWString RealToText(double value) {
    // Anything within 1e-6 of zero, including -0.0 and 1e-7, prints as "0".
    if (std::fabs(value) < 1e-6) {
        return CWString::Const(u"0");
    }
    if (std::isnan(value)) {
        return CWString::Const(std::signbit(value) ? u"-NAN" : u"NAN");
    }
    // to_chars with a precision prints exactly what printf("%.15g") prints in the C locale.
    std::array<char, 40> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 15);
    CWString text = AsciiToText(buffer.data(), result.ptr);
    // Upper-cases the exponent and infinity, so 1e20 gives "1E+20" and infinity gives "INF".
    text.MakeUpper();
    return text;
}

double RoundHalfAway(double x, int decimals) {
    if (std::fabs(x) < 1e-6) {
        return x;
    }
    const double scale = std::pow(10.0, decimals);
    double whole = 0;
    // The 1e-6 nudge carries near-halves past 0.5. For 2.675 with 2 decimals, 267.4999… becomes
    // 268, so the result is 2.68. The sign is reapplied after, so halves round away from zero.
    const double fraction = std::modf(std::fabs(x) * scale + 1e-6, &whole);
    if (fraction >= 0.5) {
        whole += 1;
    }
    const double rounded = whole / scale;
    return x < 0 ? -rounded : rounded;
}

int TextToInt(std::u16string_view text) {
    return ParseInteger<int>(text);
}

std::int64_t TextToInt64(std::u16string_view text) {
    return ParseInteger<std::int64_t>(text);
}

double TextToReal(std::u16string_view text, int* used) {
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start])) {
        ++start;
    }
    // Only ASCII can belong to a number; hand strtod that run, read in the C locale.
    std::string ascii;
    // Letters, dots, signs and parentheses pass, so exponents, hex, "inf" and "nan(…)" reach
    // strtod. The run ends at the first other character.
    for (std::size_t i = start; i < text.size() && MayBelongToNumber(text[i]); ++i) {
        ascii.push_back(static_cast<char>(text[i]));
    }
    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, CLocale());
    const auto read = static_cast<int>(end - ascii.c_str());
    if (used) {
        *used = read == 0 ? 0 : static_cast<int>(start) + read;
    }
    return value;
}
