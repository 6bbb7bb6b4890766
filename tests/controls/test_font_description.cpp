/*
 * Checks how the font description record reads and writes its comma-separated text of face, size,
 * bold, italic, underline, strikeout and angle. A table of texts is run through FromText, and then
 * the default text, a round trip, and the differences from the native font parser are checked. The
 * last test covers cloning, equality, saving to and loading from a stream, and class information.
 * Extra is set by hand in these tests and must come through every FromText untouched.
 */
#include "base/CMemBlock.h"
#include "base/ObjectStream.h"
#include "base/ui/NativeFont.h"
#include "controls/rg_QiaolunZiTiLei1.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

using rg_test_print::PrintTo;

// One row of the table: the text given to FromText and the seven values it must leave in the
// record.
struct FontCase {
    const char* name;
    const char16_t* text;
    const char16_t* face;
    int size, bold, italic, underline, strikeout, angle;
};

// Pieces are trimmed of blanks, tabs and ideographic spaces. "TRUE", "true" and 真 count as 1,
// while 假, "false" and "yes" count as 0. Numbers are read from their leading digits, so "14pt"
// gives 14 and "+30x" gives 30. An empty piece, as in "A,, 1", leaves its field at 0 and moves on,
// so "1" sets Bold. Pieces after the seventh are ignored.
const FontCase kFontCases[] = {
    {"default_text", u"微软雅黑, 11, 0, 0, 0, 0, 0", u"微软雅黑", 11, 0, 0, 0, 0, 0},
    {"face_only", u"宋体", u"宋体", 0, 0, 0, 0, 0, 0},
    {"blanks_and_ideographic_space", u"\u3000 Arial\t,  12 ,TRUE, 0 , 1,\u30000, -900 ", u"Arial", 12, 1, 0, 1, 0,
     -900},
    {"truth_words", u"A, 9, 真, true, tRuE, 1, 5", u"A", 9, 1, 1, 1, 1, 5},
    {"false_words", u"A, 9, 假, false, yes, 2, 5", u"A", 9, 0, 0, 0, 0, 5},
    {"eighth_piece_ignored", u"A, 9, 0, 0, 0, 0, 7, 1, 1", u"A", 9, 0, 0, 0, 0, 7},
    {"two_commas_in_a_row", u"A,, 1", u"A", 0, 1, 0, 0, 0, 0},
    {"empty_text", u"", u"", 0, 0, 0, 0, 0, 0},
    {"final_comma", u"A, 10,", u"A", 10, 0, 0, 0, 0, 0},
    {"size_with_tail", u"A, 14pt, 0, 0, 0, 0, +30x", u"A", 14, 0, 0, 0, 0, 30},
    {"size_without_digits", u"A, pt", u"A", 0, 0, 0, 0, 0, 0},
};

class FontTextRead : public testing::TestWithParam<FontCase> {};

TEST_P(FontTextRead, SetsTheSevenFields) {
    const FontCase& c = GetParam();
    rg_QiaolunZiTiLei1 font;
    // A value other than the default, so the check below shows that FromText never writes Extra.
    font.Extra = 42;
    font.FromText(CWString(c.text));
    EXPECT_EQ(font.FaceName, CWString(c.face));
    EXPECT_EQ(font.Size, c.size);
    EXPECT_EQ(font.Bold, c.bold);
    EXPECT_EQ(font.Italic, c.italic);
    EXPECT_EQ(font.Underline, c.underline);
    EXPECT_EQ(font.Strikeout, c.strikeout);
    EXPECT_EQ(font.Angle, c.angle);
    EXPECT_EQ(font.Extra, 42) << "no text carries Extra";
}

// Each row's name becomes its test name, so a failing case is reported on its own.
INSTANTIATE_TEST_SUITE_P(Cases, FontTextRead, testing::ValuesIn(kFontCases),
                         [](const testing::TestParamInfo<FontCase>& row) { return std::string(row.param.name); });

TEST(FontDescription, DefaultWritesTheDefaultFontTextAndReadsItBack) {
    rg_QiaolunZiTiLei1 font;
    EXPECT_EQ(font.ToText(), CWString(rg_ui::kDefaultFontText));
    rg_QiaolunZiTiLei1 back;
    // back starts with a size and a bold flag other than the default's, so Equals proves that
    // FromText overwrote both.
    back.Size = 3;
    back.Bold = 1;
    back.FromText(font.ToText());
    EXPECT_TRUE(back.Equals(&font));
}

TEST(FontDescription, RoundTripKeepsEveryFieldAndWritesFlagsAsDigits) {
    rg_QiaolunZiTiLei1 font;
    font.FaceName = u"Noto Sans";
    font.Size = -12;
    font.Bold = 5;
    font.Italic = 0;
    font.Underline = -1;
    font.Strikeout = 1;
    font.Angle = 2700;
    // Every non-zero flag is written as 1: Bold 5 and Underline -1 both become 1. Size and angle
    // keep their sign and value.
    EXPECT_EQ(font.ToText(), CWString(u"Noto Sans, -12, 1, 0, 1, 1, 2700"));
    rg_QiaolunZiTiLei1 back;
    back.FromText(font.ToText());
    EXPECT_EQ(back.ToText(), font.ToText());
}

TEST(FontDescription, TruthWordFlagIsSetHereButNotByTheNativeConversion) {
    const CWString text(u"宋体, 12, 真, TRUE, 1, 0, 0");
    rg_QiaolunZiTiLei1 font;
    font.FromText(text);
    EXPECT_EQ(font.Bold, 1);
    EXPECT_EQ(font.Italic, 1);
    EXPECT_EQ(font.Underline, 1);
    const rg_ui::NativeFontDesc native = rg_ui::ParseNativeFontText(text);
    EXPECT_FALSE(native.bold) << "the native conversion sets a flag only for exactly \"1\"";
    EXPECT_FALSE(native.italic);
    EXPECT_TRUE(native.underline);
    // What the program writes, both readers agree on.
    const rg_ui::NativeFontDesc written = rg_ui::ParseNativeFontText(font.ToText());
    EXPECT_TRUE(written.bold);
    EXPECT_TRUE(written.italic);
    EXPECT_TRUE(written.underline);
    // Both readers saturate alike, down to the most negative number.
    font.FromText(CWString(u"Arial, -99999999999, 0, 0, 0, 0, -99999999999"));
    EXPECT_EQ(font.Size, -2147483647 - 1);
    EXPECT_EQ(font.Angle, rg_ui::ParseNativeFontText(CWString(u"Arial, 12, 0, 0, 0, 0, -99999999999")).angle);
}

TEST(FontDescription, CopyEqualsStreamAndClassRecord) {
    rg_QiaolunZiTiLei1 font;
    font.FromText(CWString(u"Arial, 20, 1, 0, 0, 1, 450"));
    font.Extra = 7;
    // The loaded record is given the same spare word before the comparison below.
    font.SetSpareWord(3);

    std::unique_ptr<rg_QiaolunZiTiLei1> copy(font.Clone());
    EXPECT_TRUE(copy->Equals(&font));
    EXPECT_EQ(copy->Extra, 7);
    copy->Extra = 8;
    // Changing only Extra on the copy must make Equals fail.
    EXPECT_FALSE(copy->Equals(&font)) << "Extra is compared";

    CMemBlock bytes;
    {
        // The writer lives in its own block, so it is gone before a reader is opened on the same
        // bytes.
        ObjectStream out = ObjectStream::Writer(bytes);
        font.SaveToStream(out);
    }
    rg_QiaolunZiTiLei1 loaded;
    ObjectStream in = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(in);
    loaded.SetSpareWord(3);
    EXPECT_TRUE(loaded.Equals(&font));

    EXPECT_EQ(font.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunZiTiLei1"));
    EXPECT_TRUE(font.IsKindOf<CBaseObject>());
    CMemBlock other;
    // A plain memory block is no font record, and assigning from it returns 0.
    EXPECT_EQ(loaded.AssignFrom(&other), 0);
}

} // namespace
