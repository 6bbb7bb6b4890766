/*
 * Pins the NumberTexts formatting and parsing helpers. These cover byte sizes, durations and large
 * counts with a scaled unit and at most two decimals, plain text for doubles, two-digit and zero
 * padding, digit counts, and number extraction from mixed text. Each test loops over a table of
 * inputs and expected texts and streams the input, so a failing row names itself. One test
 * switches the C locale to German to check that no decimal comma appears, then restores the
 * locale.
 */
#include "text/NumberTexts.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Shared by the byte-size and large-count tables; in the latter, bytes holds the plain count.
struct SizeCase {
    std::int64_t bytes;
    const char16_t* text;
};

TEST(NumberTexts, FormatByteSize) {
    // The quotient is rounded to two decimals with trailing zeros dropped. 1100 / 1024 = 1.074
    // gives 1.07 KB, 1000000000 / 1048576 = 953.674 gives 953.67 MB, and 1048575 / 1024 = 1023.999
    // becomes 1024 while staying in KB.
    const SizeCase cases[] = {
        {0, u"0 B"},
        {1023, u"1023 B"},
        {1024, u"1 KB"},
        {1100, u"1.07 KB"},
        {1536, u"1.5 KB"},
        {1048575, u"1024 KB"}, // the unit is chosen before rounding
        {1048576, u"1 MB"},
        {1000000000, u"953.67 MB"},
        {std::int64_t(1) << 40, u"1 TB"},
        {std::int64_t(1) << 50, u"1 PB"},
        {std::int64_t(1) << 60, u"1 EB"},
        {kMax64, u"8 EB"},
        {-5, u"-5 B"},
        {std::numeric_limits<std::int64_t>::min(), u"-9.22337203685478E+18 B"},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), CWString(c.text)) << c.bytes;
    }
}

// The unit thresholds in the rows are 1000, 60000, 3600000, 86400000, 2592000000 (30 × 86400000)
// and 31104000000 (12 × 2592000000) ms. 999.999 and 59999 round up to 1000 and 60 without moving
// to the next unit.
TEST(NumberTexts, FormatDuration) {
    const struct {
        double ms;
        const char16_t* text;
    } cases[] = {
        {0, u"0 毫秒"},          {12.345, u"12.35 毫秒"},  {999.999, u"1000 毫秒"}, {1500, u"1.5 秒"},
        {59999, u"60 秒"},       {90000, u"1.5 分"},       {3600000, u"1 小时"},    {86400000, u"1 天"},
        {2592000000.0, u"1 月"}, {31104000000.0, u"1 年"}, {-250, u"-250 毫秒"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.ms), CWString(c.text)) << c.ms;
    }
}

TEST(NumberTexts, FormatLargeCount) {
    const SizeCase cases[] = {
        {9999, u"9999"}, {12345, u"1.23 万"}, {99999999, u"10000 万"}, {123456789, u"1.23 亿"}, {-20000, u"-20000"},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(FormatLargeCount(c.bytes), CWString(c.text)) << c.bytes;
    }
}

// The rows fit rounding to at most 15 decimal places with trailing zeros dropped: 0.1 + 0.2 gives
// 0.3, 1e-16 gives 0, and 1e20 is written out in full with no exponent.
TEST(NumberTexts, DoubleToText) {
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {1.5, u"1.5"},
        {2, u"2"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {1e-16, u"0"},
        {1e20, u"100000000000000000000"},
        {-0.25, u"-0.25"},
        {100, u"100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToText(c.value), CWString(c.text)) << c.value;
    }
}

TEST(NumberTexts, IgnoreTheProcessLocale) {
    // A decimal comma must never leak in: Qt calls setlocale.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale may reuse its returned buffer on the next call, so the name is copied before the
    // locale changes.
    const std::string saved = previous ? previous : "C";
    // FAIL returns from the test, but at that point the locale was never changed, so nothing needs
    // restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        FAIL() << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    EXPECT_EQ(DoubleToText(1.5), CWString(u"1.5"));
    EXPECT_EQ(FormatByteSize(1536), CWString(u"1.5 KB"));
    EXPECT_EQ(NumberFromText(CWString(u"v1.5"), 1), 1.5);
    // EXPECT failures do not return early, so the saved locale is always put back for the tests
    // that run later in the process.
    std::setlocale(LC_ALL, saved.c_str());
}

// Values 0 to 9 get a leading zero, and wider values such as 2024 are kept whole.
TEST(NumberTexts, TwoDigitAndZeroPad) {
    EXPECT_EQ(TwoDigitText(-1), CWString(u"x"));
    EXPECT_EQ(TwoDigitText(0), CWString(u"00"));
    EXPECT_EQ(TwoDigitText(7), CWString(u"07"));
    EXPECT_EQ(TwoDigitText(10), CWString(u"10"));
    EXPECT_EQ(TwoDigitText(2024), CWString(u"2024"));

    const struct {
        int value;
        int width;
        const char16_t* text;
    } cases[] = {
        {5, 3, u"005"}, {0, 3, u"000"}, {123, 2, u"123"}, {7, 0, u"7"}, {-5, 3, u"00-5"}, {42, -3, u"42"},
    };
    // A width of 0 or below adds nothing, and a value wider than the width, such as 123 with 2, is
    // kept whole.
    for (const auto& c : cases) {
        EXPECT_EQ(ZeroPadNumber(c.value, c.width), CWString(c.text)) << c.value << "," << c.width;
    }
}

TEST(NumberTexts, DecimalDigitCount) {
    const struct {
        std::int64_t value;
        int digits;
    } cases[] = {{0, 1}, {-42, 1}, {9, 1}, {10, 2}, {999999, 6}, {kMax64, 19}};
    for (const auto& c : cases) {
        // kMax64 has 19 digits, the most any positive int64_t has.
        EXPECT_EQ(DecimalDigitCount(c.value), c.digits) << c.value;
    }
}

TEST(NumberTexts, KeepNumberCharacters) {
    CWString text(u"第1,5-2.5集 x");
    // Digits, commas, minus signs and dots survive; the characters around them and the space are
    // removed.
    KeepNumberCharacters(text);
    EXPECT_EQ(text, CWString(u"1,5-2.5"));
}

TEST(NumberTexts, ParseNumberRange) {
    const struct {
        const char16_t* text;
        const char16_t* separator;
        int first;
        int second;
    } cases[] = {
        {u"3-10", u"-", 3, 10},   {u"10-3", u"-", 3, 10}, {u"7", u"-", 7, 7}, {u"第3至8集", u"-", 38, 38},
        {u"1,5-2,5", u"-", 1, 2}, {u"abc", u"-", 0, 0},   {u"-", u"-", 0, 0}, {u"4-5-6", u"-", 4, 5},
        {u"3,9", u",", 3, 9},     {u"", u"-", 0, 0},
    };
    // first and second start at -99, so each row also proves that both are written. Reversed
    // bounds come back ordered (10-3 gives 3, 10), and a single number fills both. Only the first
    // two parts count (4-5-6 gives 4, 5). A comma that is not the separator ends a number (1,5-2,5
    // gives 1, 2). Text with no digits gives 0, 0.
    for (const auto& c : cases) {
        int first = -99;
        int second = -99;
        ParseNumberRange(CWString(c.text), first, second, CWString(c.separator), 0);
        EXPECT_EQ(first, c.first) << CWString(c.text).ToUtf8();
        EXPECT_EQ(second, c.second) << CWString(c.text).ToUtf8();
    }
}

TEST(NumberTexts, NumberFromText) {
    const struct {
        const char16_t* text;
        int index;
        double value;
    } cases[] = {
        {u"第12集(2019)", 1, 12},
        {u"第12集(2019)", 2, 2019},
        {u"第12集(2019)", 0, 2031},
        {u"第12集(2019)", 3, 2031},
        {u"第12集(2019)", -1, 2031},
        {u"a.b", 1, 0},
        {u"v1.5.2", 1, 1.5},
        {u"2.", 1, 2},
        {u"", 1, 0},
        {u"x", 0, 0},
    };
    // An index n picks the nth number in the text. Index 0, index -1 and an index past the count
    // (3 here) give the sum, 12 + 2019 = 2031. A second dot ends a number (v1.5.2 gives 1.5), a
    // trailing dot adds nothing, and text with no number gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFromText(CWString(c.text), c.index), c.value) << CWString(c.text).ToUtf8() << " " << c.index;
    }
}

} // namespace
