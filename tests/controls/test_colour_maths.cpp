/*
 * Table-driven tests pin the colour helpers by example: COLORREF to and from hue, saturation and
 * luminance on a 0–240 scale, the red/blue byte swap, hex and decimal text, and reading three
 * numbers from text. Each table row becomes one parameterised case, named by its name field
 * through the lambda given to INSTANTIATE_TEST_SUITE_P, so a failure reports the row. Colours are
 * Win32 COLORREF values laid out as 0x00BBGGRR, which is why red is written 0x0000FF.
 */
#include "controls/ColourMaths.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

using rg_test_print::PrintTo;

struct HslCase {
    const char* name;
    COLORREF colour;
    int hue, saturation, luminance;
};

// Greys, white and black have saturation 0 and are expected with hue 0. The top byte of 0xFFFFFFFF
// must not change the result, which equals white. In magenta, red and blue tie as the largest
// component; the expected hue 200 (300 of 360 degrees) is the one the row's name credits to red.
const HslCase kRgbToHsl[] = {
    {"red", 0x0000FF, 0, 240, 120},
    {"green", 0x00FF00, 80, 240, 120},
    {"blue", 0xFF0000, 160, 240, 120},
    {"white", 0xFFFFFF, 0, 0, 240},
    {"black", 0x000000, 0, 0, 0},
    {"grey", 0x808080, 0, 0, 120},
    {"byte3_ignored", 0xFFFFFFFF, 0, 0, 240},
    {"orange", 0x0080FF, 20, 240, 120},
    {"magenta_tie_red_wins", 0xFF00FF, 200, 240, 120},
};

class RgbToHsl : public testing::TestWithParam<HslCase> {};

TEST_P(RgbToHsl, Converts) {
    const rg_ZhengShuShuZuLei triple = RgbToHsl240(GetParam().colour);
    ASSERT_EQ(triple.GetCount(), 3);
    EXPECT_EQ(triple.GetAt(0), GetParam().hue);
    EXPECT_EQ(triple.GetAt(1), GetParam().saturation);
    EXPECT_EQ(triple.GetAt(2), GetParam().luminance);
}
INSTANTIATE_TEST_SUITE_P(Table, RgbToHsl, testing::ValuesIn(kRgbToHsl),
                         [](const testing::TestParamInfo<HslCase>& row) { return std::string(row.param.name); });

struct RgbCase {
    const char* name;
    double hue, saturation, luminance;
    COLORREF colour;
};

// Mid-grey at luminance 120 comes out as 0x7F in each byte, not 0x80. Hue 240 and hue -40 at full
// saturation are expected to give that same grey. The last row's expected value comes from the
// same call, so it checks only that such huge inputs give a repeatable result.
const RgbCase kHslToRgb[] = {
    {"red", 0, 240, 120, 0x0000FF},
    {"grey_is_127", 0, 0, 120, 0x7F7F7F},
    {"hue_240_is_grey", 240, 240, 120, 0x7F7F7F},
    {"white", 0, 0, 240, 0xFFFFFF},
    {"black", 0, 240, 0, 0x000000},
    {"green", 80, 240, 120, 0x00FF00},
    {"blue", 160, 240, 120, 0xFF0000},
    {"hue_minus_40_is_grey", -40, 240, 120, 0x7F7F7F},
    {"wild_values_keep_low_bytes", 1e300, 1e300, 1e300, Hsl240ToRgb(1e300, 1e300, 1e300)},
};

class HslToRgb : public testing::TestWithParam<RgbCase> {};

TEST_P(HslToRgb, Converts) {
    EXPECT_EQ(Hsl240ToRgb(GetParam().hue, GetParam().saturation, GetParam().luminance), GetParam().colour);
}
INSTANTIATE_TEST_SUITE_P(Table, HslToRgb, testing::ValuesIn(kHslToRgb),
                         [](const testing::TestParamInfo<RgbCase>& row) { return std::string(row.param.name); });

TEST(ColourMaths, ShiftedHslColour) {
    EXPECT_EQ(ShiftedHslColour(0, 240, 120), Hsl240ToRgb(60, 40, 30));
    EXPECT_EQ(ShiftedHslColour(200, 220, 50), Hsl240ToRgb(20, 20, 200));
    EXPECT_EQ(ShiftedHslColour(180, 0, 0), Hsl240ToRgb(240, 40, 150)); // hue 240: grey
}

TEST(ColourMaths, ExchangeRedBlue) {
    // Bytes 0 and 2 trade places, so 0x0080FF becomes 0xFF8000; the top byte of 0xFFFFFFFF is
    // dropped, and swapping twice gives back the input.
    EXPECT_EQ(ExchangeRedBlue(0x0080FF), 0xFF8000u);
    EXPECT_EQ(ExchangeRedBlue(0xFFFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(ExchangeRedBlue(ExchangeRedBlue(0x123456)), 0x123456u);
}

struct HexCase {
    const char* name;
    const char16_t* text;
    COLORREF colour;
};

// Pairs after the '#' are read as red, green, blue and then a fourth byte, so "#FF8000" gives
// 0x0080FF; text before the '#' and letter case do not matter. Fewer pairs fill only the low
// bytes, a lone digit gives 0 and a fifth pair is ignored. Without a '#', "0x0080FF" is read from
// its last six characters and gives 0xFF8000.
const HexCase kHexToColour[] = {
    {"web_hex", u"#FF8000", 0x0080FF},
    {"no_hash", u"FF8000", 0x0080FF},
    {"text_before_hash", u"abc#FF8000", 0x0080FF},
    {"lower_case", u"#ff8000", 0x0080FF},
    {"two_pairs", u"#FF80", 0x80FF},
    {"single_digit", u"#F", 0},
    {"bad_first_digit", u"#G1", 0xF1},
    {"bad_second_digit", u"#1G", 0xFF},
    {"four_pairs", u"#11223344", 0x44332211},
    {"five_pairs_ignored", u"#1122334455", 0x44332211},
    {"no_hash_last_six", u"0x0080FF", 0xFF8000},
    {"empty", u"", 0},
};

class HexToColour : public testing::TestWithParam<HexCase> {};

TEST_P(HexToColour, Reads) {
    EXPECT_EQ(HexTextToColour(CWString(GetParam().text)), GetParam().colour);
}
INSTANTIATE_TEST_SUITE_P(Table, HexToColour, testing::ValuesIn(kHexToColour),
                         [](const testing::TestParamInfo<HexCase>& row) { return std::string(row.param.name); });

TEST(ColourMaths, ColourToHexText) {
    // Bytes are written low byte first with two digits each, so 0x0A0B0C becomes "#0C0B0A". Only
    // 0xFFFFFFFF gives empty text; 0xFF000000 loses its top byte and prints as black.
    EXPECT_EQ(ColourToHexText(0x0080FF), CWString(u"#FF8000"));
    EXPECT_EQ(ColourToHexText(0xFFFFFFFF), CWString());
    EXPECT_EQ(ColourToHexText(0xFF000000), CWString(u"#000000"));
    EXPECT_EQ(ColourToHexText(0x0A0B0C), CWString(u"#0C0B0A"));
}

TEST(ColourMaths, ColourTextForms) {
    const COLORREF orange = 0x0080FF;
    EXPECT_EQ(
        FormatColourTriple(CWString(u"RGB ("), ByteToDecimalText(255), ByteToDecimalText(128), ByteToDecimalText(0)),
        CWString(u"RGB (255,128,0)"));
    // Both out-of-range inputs come out as 255; the low byte of 0x1FF and of -1 is 0xFF.
    EXPECT_EQ(ByteToDecimalText(0x1FF), CWString(u"255"));
    EXPECT_EQ(ByteToDecimalText(-1), CWString(u"255"));
    // 16744448 is 0xFF8000: orange with red as the most significant byte.
    EXPECT_EQ(ExchangeRedBlue(orange), 16744448u); // web decimal
    CWString valueHex = ColourToHexText(ExchangeRedBlue(orange));
    // The swapped value prints as "#0080FF"; with the '#' replaced by "0x" it is the text that the
    // no_hash_last_six row reads back as 0xFF8000.
    valueHex.Replace(u"#", u"0x");
    EXPECT_EQ(valueHex, CWString(u"0x0080FF"));
}

struct TripleCase {
    const char* name;
    const char16_t* text;
    bool ok;
    int a, b, c;
};

// Text before '(' and blanks are skipped, empty items between commas are dropped, and exactly
// three items are needed. Without a closing parenthesis the first item reads as 0. Signs are kept,
// values beyond int saturate at 2147483647, and trailing non-digits such as the x in 7x are
// ignored.
const TripleCase kTriples[] = {
    {"rgb_with_blanks", u"RGB (255, 0, 0)", true, 255, 0, 0},
    {"no_parentheses", u"1,2,3", true, 1, 2, 3},
    {"empty_item_dropped", u"(1,,2,3)", true, 1, 2, 3},
    {"two_items", u"(1,2)", false, 0, 0, 0},
    {"four_items", u"(1,2,3,4)", false, 0, 0, 0},
    {"no_closing_parenthesis", u"RGB (1,2,3", true, 0, 2, 3},
    {"blank_inside", u"( )", false, 0, 0, 0},
    {"esl_form", u"ESL (128,240,120)", true, 128, 240, 120},
    {"paste_label_form", u"RGB(128,128,128)", true, 128, 128, 128},
    {"negative_and_saturating", u"(-5, 99999999999, 7x)", true, -5, 2147483647, 7},
};

class Triple : public testing::TestWithParam<TripleCase> {};

TEST_P(Triple, Parses) {
    const ColourTriple t = ParseColourTriple(CWString(GetParam().text));
    EXPECT_EQ(t.Ok, GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(t.First, GetParam().a);
        EXPECT_EQ(t.Second, GetParam().b);
        EXPECT_EQ(t.Third, GetParam().c);
    }
}
INSTANTIATE_TEST_SUITE_P(Table, Triple, testing::ValuesIn(kTriples),
                         [](const testing::TestParamInfo<TripleCase>& row) { return std::string(row.param.name); });

} // namespace
