/*
 * Checks conversions between numbers and UTF-16 text: formatting reals and integers, reading
 * integers, reading reals with the count of code units read, and rounding halves away from zero.
 * CheckNumberTexts runs every table, and the second test runs it again under a locale whose
 * decimal point is a comma, so no result may depend on the process locale.
 */
#include "base/NumberText.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RealTextRow {
    const char* name;
    double value;
    const char16_t* text;
};

// Reals keep at most fifteen significant digits, so the eighteen-digit value prints as
// 1.23456789012346E+17. Exponents carry a sign and at least two digits, and 1e-5 already takes
// exponent form while 0.000123 does not.
const RealTextRow kRealTexts[] = {
    {"tenth", 0.1, u"0.1"},
    {"one and a half", 1.5, u"1.5"},
    {"whole", 3.0, u"3"},
    {"negative", -2.5, u"-2.5"},
    {"large exponent", 1e20, u"1E+20"},
    {"fifteen digits kept", 123456789012345.0, u"123456789012345"},
    {"eighteen digits cut", 123456789012345678.0, u"1.23456789012346E+17"},
    {"small", 0.000123, u"0.000123"},
    {"small exponent", 1e-5, u"1E-05"},
    {"one millionth", 1e-6, u"1E-06"},
    {"near zero", -0.0000001, u"0"},
    {"zero", 0.0, u"0"},
    {"negative zero", -0.0, u"0"},
    {"infinity", kInf, u"INF"},
    {"negative infinity", -kInf, u"-INF"},
    {"not a number", kNaN, u"NAN"},
};

struct IntReadRow {
    const char* name;
    const char16_t* text;
    int value;
};

// Leading blanks are skipped, one sign is read, then ASCII digits until any other unit. No digits
// gives 0, and values beyond the int range clamp to INT_MAX or INT_MIN.
const IntReadRow kIntReadings[] = {
    {"plain", u"42", 42},
    {"blanks and tail", u" \t\n42abc", 42},
    {"minus", u"-17", -17},
    {"plus", u"+5", 5},
    {"stops at blank", u"12 34", 12},
    {"no digits", u"abc", 0},
    {"empty", u"", 0},
    {"sign alone", u"- 5", 0},
    {"no hex", u"0x1A", 0},
    {"maximum", u"2147483647", INT_MAX},
    {"minimum", u"-2147483648", INT_MIN},
    {"just above maximum", u"2147483648", INT_MAX},
    {"far above", u"99999999999999999999", INT_MAX},
    {"far below", u"-99999999999999999999", INT_MIN},
    {"full-width digits", u"\uFF11\uFF12", 0},
};

struct RealReadRow {
    const char* name;
    const char16_t* text;
    double value;
    int used;
};

// used counts every unit read, leading blanks included: "  -1.5e3x" is 2 blanks plus 6 units, so
// 8. A comma ends the number, so "1,5" reads 1 from one unit.
const RealReadRow kRealReadings[] = {
    {"plain", u"3.25", 3.25, 4},
    {"blanks, exponent and tail", u"  -1.5e3x", -1500.0, 8},
    {"decimal comma is not a point", u"1,5", 1.0, 1},
    {"leading point", u".5", 0.5, 2},
    {"trailing point", u"5.", 5.0, 2},
    {"no digits", u"abc", 0.0, 0},
    {"exponent alone", u"e5", 0.0, 0},
    {"hexadecimal", u"0x10", 16.0, 4},
    {"infinity", u"inf", kInf, 3},
    {"overflow", u"1e400", kInf, 5},
    {"non-ASCII stops", u"2\u00B75", 2.0, 1},
};

struct RoundRow {
    const char* name;
    double x;
    int decimals;
    double expected;
};

// Halves go away from zero on both sides, 0.4999995 still rounds up to 1 while 0.49999 rounds down
// to 0, and negative decimals round to tens, so 1234 at -1 gives 1230.
const RoundRow kRounds[] = {
    {"half up", 2.5, 0, 3.0},
    {"half away below zero", -2.5, 0, -3.0},
    {"binary fraction just below half", 1.005, 2, 1.01},
    {"negative binary fraction", -1.005, 2, -1.01},
    {"down", 1.004, 2, 1.0},
    {"two places", 1234.5678, 2, 1234.57},
    {"near zero unchanged", 0.0000001, 2, 0.0000001},
    {"nudge by one millionth", 0.4999995, 0, 1.0},
    {"below the nudge", 0.49999, 0, 0.0},
    {"tens", 1234.0, -1, 1230.0},
};

void CheckNumberTexts() {
    for (const auto& row : kRealTexts) {
        EXPECT_EQ(RealToText(row.value), row.text) << row.name;
    }
    EXPECT_EQ(RealToText(-kNaN), u"-NAN");

    EXPECT_EQ(IntToText(0), u"0");
    EXPECT_EQ(IntToText(-1), u"-1");
    EXPECT_EQ(IntToText(INT_MAX), u"2147483647");
    EXPECT_EQ(IntToText(INT_MIN), u"-2147483648");
    EXPECT_EQ(Int64ToText(INT64_MIN), u"-9223372036854775808");

    for (const auto& row : kIntReadings) {
        EXPECT_EQ(TextToInt(row.text), row.value) << row.name;
    }
    EXPECT_EQ(TextToInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(TextToInt64(u"9223372036854775808"), INT64_MAX);
    EXPECT_EQ(TextToInt64(u" 5000000000 "), 5000000000LL);

    for (const auto& row : kRealReadings) {
        // Preset to -1 so a reading that never writes used fails the check.
        int used = -1;
        EXPECT_EQ(TextToReal(row.text, &used), row.value) << row.name;
        EXPECT_EQ(used, row.used) << row.name;
    }
    EXPECT_TRUE(std::isnan(TextToReal(u"NAN")));

    for (const auto& row : kRounds) {
        EXPECT_DOUBLE_EQ(RoundHalfAway(row.x, row.decimals), row.expected) << row.name;
    }
}

// Restores the process locale when the test ends, pass or fail.
class LocaleScope {
public:
    // The name setlocale returns may be overwritten by the next call, so it is copied into a
    // string before any change.
    LocaleScope() : m_saved(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleScope() { std::setlocale(LC_ALL, m_saved.c_str()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    std::string m_saved;
};

} // namespace

TEST(NumberText, FormsReadingsAndRounding) {
    CheckNumberTexts();
}

TEST(NumberText, SameUnderLocaleWithDecimalComma) {
    LocaleScope restore;
    // A missing locale fails the test instead of skipping it, so the decimal-comma run is never
    // silently left out.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        FAIL() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    // Confirms the decimal point really changed; otherwise the second run would only repeat the
    // first.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    CheckNumberTexts();
}
