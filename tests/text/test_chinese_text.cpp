/*
 * Checks the Chinese numeral reader and the simplified/traditional conversion against tables of
 * named cases, then checks the two lookup tables the conversion draws on. Each name is streamed
 * into the failure message, so a failing row names itself. A value of 0 stands both for a real
 * zero and for text the reader rejects.
 */
#include "text/ChineseText.h"

#include "resources/text/chinese_script.inc"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct NumeralCase {
    const char* name;
    std::u16string_view text;
    double value;
};

TEST(ChineseText, ChineseNumeralToNumber) {
    // Some rows pin quirks of the reader: in 一二百 the later digit replaces the earlier one before
    // the unit, giving 200, and a unit with no digit before it adds nothing, so 百五 is 5 and 万
    // alone is 0.
    const NumeralCase cases[] = {
        {"hundreds", u"一百二十三", 123},
        {"zero inside", u"一千零五", 1005},
        {"bare ten", u"十", 10},
        {"tens", u"二十", 20},
        {"liang", u"两万", 20000},
        {"wan and thousands", u"三万五千", 35000},
        {"ten wan", u"十万", 100000},
        {"fifty wan", u"五十万", 500000},
        {"yi and wan", u"一亿三千万", 130000000},
        {"yi then wan section", u"三亿五千万", 350000000},
        {"ten after unit", u"一百十", 110},
        {"ten-five", u"十五", 15},
        {"last digit wins", u"一二百", 200},
        {"unit without digit", u"百五", 5},
        {"bare wan", u"万", 0},
        {"positional", u"二零二四", 2024},
        {"positional leading zeros", u"零零七", 7},
        {"positional liang", u"两两", 22},
        {"fraction", u"三点一四", 3.14},
        {"fraction only", u"点五", 0.5},
        {"ten point five", u"十点五", 10.5},
        {"zero", u"零", 0},
        // 万 and 亿 compound the way a reader takes them.
        {"wan yi", u"一万亿", 1e12},
        {"yi yi", u"一亿亿", 1e16},
        {"wan yi yi", u"一万亿亿", 1e20},
        {"larger unit scales the whole", u"三万五千亿", 3.5e12},
        {"wan yi then wan", u"两万亿三千万", 2000030000000},
        {"yi zero wan", u"一亿零五万", 100050000},
        // Not numerals.
        {"second point", u"三点一四点", 0},
        {"unit in fraction", u"三点十", 0},
        {"currency", u"一百元", 0},
        {"sign", u"负五", 0},
        {"empty", u"", 0},
        {"year", u"二零二四年", 0},
        {"arabic digit", u"1百", 0},
        {"ling circle", u"〇", 0},
    };
    for (const NumeralCase& c : cases) {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so 三点一四 need only come within
        // rounding of 3.14.
        EXPECT_DOUBLE_EQ(ChineseNumeralToNumber(c.text), c.value) << c.name;
    }
}

// No text leaves the range of a real or wraps around: huge numerals give 0
// (not a representable numeral), large ones stay exact in order of magnitude.
TEST(ChineseText, NumeralsNeverOverflow) {
    // Each 亿 multiplies by 1e8, so 一 followed by 38 of them is 1e304, just inside a double; 200
    // more would overflow and must give 0.
    std::u16string manyYi = u"一";
    for (int i = 0; i < 38; ++i) {
        manyYi += u'亿';
    }
    EXPECT_NEAR(ChineseNumeralToNumber(manyYi) / 1e304, 1.0, 1e-12);
    for (int i = 0; i < 200; ++i) {
        manyYi += u'亿';
    }
    EXPECT_EQ(ChineseNumeralToNumber(manyYi), 0);

    // 400 nines read positionally exceed any double and give 0, while 20 nines are 1e20 less one,
    // within 1e-12 of 1e20 as a ratio.
    const std::u16string digits(400, u'九');
    EXPECT_EQ(ChineseNumeralToNumber(digits), 0);
    EXPECT_NEAR(ChineseNumeralToNumber(std::u16string(20, u'九')) / 1e20, 1.0, 1e-12);

    // 5000 nines after the point approach 1 from below, so 一点 followed by them reads as 2 within
    // 1e-12, however long the fraction runs.
    std::u16string longFraction = u"一点";
    longFraction += std::u16string(5000, u'九');
    EXPECT_NEAR(ChineseNumeralToNumber(longFraction), 2.0, 1e-12);

    // Above 2^63: a 64-bit walk would have wrapped.
    EXPECT_DOUBLE_EQ(ChineseNumeralToNumber(u"九万亿亿"), 9e20);
}

struct ScriptCase {
    const char* name;
    std::u16string_view text;
    bool toTraditional;
    std::u16string_view expected;
};

TEST(ChineseText, ConvertChineseScript) {
    const ScriptCase cases[] = {
        {"to traditional", u"简体字", true, u"簡體字"},
        {"ti", u"体", true, u"體"},
        {"shi", u"时", true, u"時"},
        {"to simplified", u"繁體", false, u"繁体"},
        {"back", u"簡體字", false, u"简体字"},
        {"traditional stays traditional", u"簡體", true, u"簡體"},
        {"simplified stays simplified", u"简体", false, u"简体"},
        {"others pass", u"Abc 123_-.txt 〇", true, u"Abc 123_-.txt 〇"},
        {"mixed", u"2024年电影.mkv", true, u"2024年電影.mkv"},
        {"pair unchanged", u"𠀀时😀", true, u"𠀀時😀"},
        {"goes on past NUL", std::u16string_view(u"书\0车", 3), true, std::u16string_view(u"書\0車", 3)},
        {"empty", u"", true, u""},
    };
    // The length is checked as well as the text, so a conversion that dropped or added units, for
    // instance at the embedded NUL, fails even where the visible part matches.
    for (const ScriptCase& c : cases) {
        CWString text(c.text);
        ConvertChineseScript(text, c.toTraditional);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(text.GetLength(), int(c.expected.size())) << c.name;
    }
}

// The lookup is a binary search: each table must be strictly ascending and
// pair up with its counterpart list.
TEST(ChineseText, ScriptTablesAreSortedPairs) {
    // Both directions are checked: equal lengths pair each entry with its counterpart, strict
    // ascent also rules out duplicates, no entry may map to itself, and the 2000 floor catches a
    // table that came out short or empty.
    const struct {
        std::u16string_view from;
        std::u16string_view to;
    } tables[] = {
        {chinese_script::kToTraditionalFrom, chinese_script::kToTraditionalTo},
        {chinese_script::kToSimplifiedFrom, chinese_script::kToSimplifiedTo},
    };
    for (const auto& table : tables) {
        ASSERT_EQ(table.from.size(), table.to.size());
        ASSERT_GT(table.from.size(), 2000u);
        for (std::size_t i = 0; i < table.from.size(); ++i) {
            if (i > 0) {
                ASSERT_LT(table.from[i - 1], table.from[i]) << i;
            }
            ASSERT_NE(table.from[i], table.to[i]) << i;
        }
    }
}

} // namespace
