/*
 * Turns numbers into the numbering rule's texts: Chinese numerals are built digit by digit from
 * the lowest position and reversed at the end, letters are built the same way in bijective base
 * 26, and a field is read as a 64-bit integer after a guarded start. Only the constant digit and
 * unit tables are shared.
 */
#include "rename/NumberingTexts.h"

#include "base/NumberText.h"

#include <cmath>
#include <string_view>

namespace {

constexpr std::u16string_view kSimplifiedDigits = u"零一二三四五六七八九";
constexpr std::u16string_view kFinancialDigits = u"零壹贰叁肆伍陆柒捌玖";
// Units of the decimal positions 1 to 12.
constexpr std::u16string_view kSimplifiedUnits = u"十百千万十百千亿十百千万";
constexpr std::u16string_view kFinancialUnits = u"拾佰仟万拾佰仟亿拾佰仟万";

} // namespace

CWString NumberToChineseNumerals(double value, bool simplified) {
    const std::u16string_view digits = simplified ? kSimplifiedDigits : kFinancialDigits;
    const std::u16string_view units = simplified ? kSimplifiedUnits : kFinancialUnits;
    const double magnitude = std::fabs(value);
    // Values within a millionth of zero give the single zero digit with no sign. NaN lands here
    // too, because every comparison with it is false.
    if (!(magnitude > 0.000001)) {
        return CWString(digits.substr(0, 1));
    }
    if (magnitude > 9999999999999.0) {
        return CWString(u"溢出");
    }
    auto whole = static_cast<std::int64_t>(std::floor(magnitude));
    const double hundredths = (magnitude - static_cast<double>(whole)) * 100.0;
    auto cents = static_cast<std::int32_t>(std::floor(hundredths));
    // Rounds half up to whole hundredths, with a millionth of slack so that a fraction stored just
    // below .xx5 still rounds up.
    if (hundredths - cents + 0.000001 >= 0.5) {
        ++cents;
    }
    // A fraction that rounds to 100 hundredths carries into the whole part: 2.999 gives 三 with no
    // decimals.
    if (cents >= 100) {
        ++whole;
        cents = 0;
    }

    CWString text;
    if (whole == 0) {
        text.Append(digits[0]);
    } else {
        enum class Zero { None, AfterDigit, Written };
        // None until the first nonzero digit, so trailing zeros write nothing. AfterDigit lets one
        // 零 stand for a whole run of zeros below a digit: 1005 gives 一千零五.
        Zero zero = Zero::None;
        bool groupMarkWritten = false;
        std::u16string built; // reversed: pieces are put in front
        const auto putInFront = [&built](char16_t unit) { built.push_back(unit); };
        for (int p = 0; whole > 0; ++p, whole /= 10) {
            const auto d = static_cast<std::size_t>(whole % 10);
            if (p == 4 || p == 8) {
                groupMarkWritten = false;
            }
            if (d == 0) {
                if (zero == Zero::AfterDigit) {
                    putInFront(digits[0]);
                    zero = Zero::Written;
                }
                continue;
            }
            // The lowest nonzero digit of each four-position group brings the group's mark. At
            // positions 4 and 8 the unit itself is 万 or 亿, so only positions 5 to 7 add 万 (150000
            // gives 一十五万) and positions above 8 add 亿.
            if (p >= 4 && !groupMarkWritten) {
                if (p > 4 && p < 8) {
                    putInFront(u'万');
                } else if (p > 8) {
                    putInFront(u'亿');
                }
                groupMarkWritten = true;
            }
            if (p > 0) {
                putInFront(units[static_cast<std::size_t>(p - 1)]);
            }
            putInFront(digits[d]);
            zero = Zero::AfterDigit;
        }
        text.Append(std::u16string(built.rbegin(), built.rend()));
    }
    // The tenths digit is always written and the hundredths only when nonzero: 0.05 gives 零点零五 and
    // 1.5 gives 一点五.
    if (cents >= 1) {
        text.Append(u'点');
        text.Append(digits[static_cast<std::size_t>(cents / 10)]);
        if (cents % 10 != 0) {
            text.Append(digits[static_cast<std::size_t>(cents % 10)]);
        }
    }
    if (value < 0) {
        text.Insert(0, u"负");
    }
    return text;
}

CWString NumberToLetters(std::int64_t value, bool upperCase) {
    if (value <= 0) {
        return CWString();
    }
    const char16_t first = upperCase ? u'A' : u'a';
    std::u16string reversed;
    std::int64_t n = value;
    // A remainder of 0 stands for z and borrows one from the quotient: 52 gives az and 702 gives
    // zz.
    while (n > 26) {
        const std::int64_t r = n % 26;
        n /= 26;
        if (r == 0) {
            reversed.push_back(static_cast<char16_t>(first + 25));
            --n;
        } else {
            reversed.push_back(static_cast<char16_t>(first + r - 1));
        }
    }
    reversed.push_back(static_cast<char16_t>(first + n - 1));
    return CWString(std::u16string(reversed.rbegin(), reversed.rend()));
}

std::int64_t ReadInt64Field(const CWString& text) {
    std::u16string_view view = text.View();
    while (!view.empty() && view.front() <= 0x20) {
        view.remove_prefix(1);
    }
    // Only a sign or a digit may start the number: TextToInt64 would skip
    // nothing more, but keeps its own white-space rule out of the way.
    if (view.empty() ||
        !(view.front() == u'+' || view.front() == u'-' || (view.front() >= u'0' && view.front() <= u'9'))) {
        return 0;
    }
    return TextToInt64(view);
}
