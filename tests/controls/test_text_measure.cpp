/*
 * Tests the text measuring helpers: the per-font extent cache behind MeasureTextWidth and
 * MeasureTextHeight, block measuring of multi-line text, dot truncation, middle elision that keeps
 * a file extension, the estimate for long texts and DPI scaling. The TextMeasure fixture clears
 * the shared extent cache and sets the small font before each test, then restores the DisplayScale
 * and DpiFactor globals afterwards. Pixel checks compare against the same painter's MeasureText
 * rather than fixed numbers, so they hold for whatever the font renders to. Pure helpers such as
 * the hash, PackLowWords and ElideMiddle with a code-unit width function run without the fixture.
 */
#include "base/ui/CDrawSurface.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/NativeFont.h"
#include "controls/TextMeasure.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

const CWString kSmall(u"Noto Sans, 10, 0, 0, 0, 0, 0");
const CWString kLarge(u"Noto Sans, 30, 0, 0, 0, 0, 0");

class TextMeasure : public testing::Test {
protected:
    void SetUp() override {
        // The cache outlives a test; without this reset an earlier test's extent for the same text
        // and key would be returned and the font-change checks below would prove nothing.
        ResetTextExtentCacheForTests();
        painter.SetFontText(kSmall);
    }
    void TearDown() override {
        DisplayScale = 1.0;
        DpiFactor = 0.0;
    }
    CDrawSurface painter;
};

TEST(TextHash, KnownValues) {
    // An empty text hashes to zero, and the ab/ba pair shows the hash depends on character order,
    // not just on the set of characters.
    EXPECT_EQ(TextHash64(CWString()), 0u);
    EXPECT_EQ(TextHash64(CWString(u"abc")), 0x3EDD9CE12u);
    EXPECT_NE(TextHash64(CWString(u"ab")), TextHash64(CWString(u"ba")));
}

TEST(TextHash, PackLowWords) {
    // Only the low 16 bits of each argument are kept: 0x12345 gives 0x2345 in the low word and -1
    // gives 0xFFFF in the high word.
    EXPECT_EQ(PackLowWords(0x12345, -1), static_cast<std::int32_t>(0xFFFF2345u));
    EXPECT_EQ(PackLowWords(3, 4), 0x00040003);
}

// The cache is keyed by the text and the FontText key, not by the font the painter currently
// holds.
TEST_F(TextMeasure, RepeatedTextInOneFontTextComesFromTheCache) {
    CWString key = kSmall;
    const int small = MeasureTextWidth(painter, CWString(u"Hello, world"), key);
    ASSERT_GT(small, 0);
    // The painter's font changes behind the key's back: the cached extent stands.
    painter.SetFontText(kLarge);
    // The painter now draws the larger font, so a fresh measure would be wider; equality shows the
    // stored extent was returned.
    EXPECT_EQ(MeasureTextWidth(painter, CWString(u"Hello, world"), key), small);
    EXPECT_GT(MeasureTextHeight(painter, CWString(u"Hello, world"), key), 0);
    // Another FontText is another slot, even for the same text: measured anew.
    CWString otherKey = kLarge;
    // The larger font's key misses the cache, so this width really comes from the 30-size font.
    EXPECT_GT(MeasureTextWidth(painter, CWString(u"Hello, world"), otherKey), small);
}

// Measuring the height first also stores the width; after the font change both still match, so one
// cache entry holds both values.
TEST_F(TextMeasure, WidthAndHeightAreStoredTogether) {
    CWString key = kSmall;
    const int height = MeasureTextHeight(painter, CWString(u"巧"), key);
    const int width = MeasureTextWidth(painter, CWString(u"巧"), key);
    painter.SetFontText(kLarge);
    EXPECT_EQ(MeasureTextWidth(painter, CWString(u"巧"), key), width);
    EXPECT_EQ(MeasureTextHeight(painter, CWString(u"巧"), key), height);
}

// MeasureTextWidth writes the default font text back into an empty key, while MeasureTextHeight
// leaves its key empty.
TEST_F(TextMeasure, EmptyFontTextBecomesTheDefaultInTheCallersVariable) {
    CWString key;
    MeasureTextWidth(painter, CWString(u"x"), key);
    EXPECT_EQ(key, CWString(rg_ui::kDefaultFontText));

    CWString heightKey;
    EXPECT_GT(MeasureTextHeight(painter, CWString(u"x"), heightKey), 0);
    EXPECT_TRUE(heightKey.IsEmpty()) << "the height keeps an empty key as it is";
}

TEST_F(TextMeasure, BlockWithAnEmptyMiddleLine) {
    CWString key = kSmall;
    rg_WenBenShuZuLei lines;
    rg_ZhengShuShuZuLei widths;
    rg_ZhengShuShuZuLei heights;
    // The -1 sentinel stays at index 0, so the widths of the three lines sit at indexes 1 to 3.
    widths.Add(-1); // appended to, never cleared
    // The result replaces total instead of adding to it, so the -5 start must vanish.
    int total = -5;
    const int widest =
        MeasureTextBlock(painter, key, lines, widths, heights, total, 3, CWString(u"short\r\n\r\nmuch longer line"));
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.GetAt(1), CWString());
    ASSERT_EQ(widths.GetCount(), 4);
    ASSERT_EQ(heights.GetCount(), 3);
    // Every line of one font is taken to share this height, the empty middle line included.
    const int lineHeight = painter.MeasureText(CWString(u"short")).cy;
    // The 3 passed above is a gap added between lines only: three lines give two gaps, so total =
    // h0 + h1 + h2 + 6.
    EXPECT_EQ(total, heights.GetAt(0) + heights.GetAt(1) + heights.GetAt(2) + 2 * 3);
    EXPECT_EQ(total, 3 * lineHeight + 6);
    // The empty middle line is measured as EmptyLineSample, so it keeps a real width and height
    // instead of zero.
    EXPECT_EQ(widths.GetAt(2), painter.MeasureText(CWString(EmptyLineSample)).cx);
    EXPECT_EQ(widest, painter.MeasureText(CWString(u"much longer line")).cx);
    EXPECT_EQ(widest, widths.GetAt(3));
}

TEST_F(TextMeasure, BlockFinalLineBreakAndGivenLines) {
    CWString key = kSmall;
    rg_WenBenShuZuLei lines;
    rg_ZhengShuShuZuLei widths;
    rg_ZhengShuShuZuLei heights;
    int total = 0;
    // A trailing line break yields a final empty line rather than being dropped.
    MeasureTextBlock(painter, key, lines, widths, heights, total, 0, CWString(u"a\r\n"));
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines.GetAt(1), CWString());

    // An empty text measures the lines already given.
    rg_WenBenShuZuLei given;
    given.Add(CWString(u"one"));
    rg_ZhengShuShuZuLei w2;
    rg_ZhengShuShuZuLei h2;
    // With one given line there are no gaps, so the gap of 4 never enters total.
    const int widest = MeasureTextBlock(painter, key, given, w2, h2, total, 4, CWString());
    EXPECT_EQ(given.GetCount(), 1);
    EXPECT_EQ(widest, painter.MeasureText(CWString(u"one")).cx);
    EXPECT_EQ(total, h2.GetAt(0));
}

// The longest prefix that fits, found by trying every length.
CWString LongestFittingPrefix(const CDrawSurface& painter, const CWString& text, int room) {
    // If no prefix fits, best stays 0 and the empty string is returned.
    int best = 0;
    for (int n = 1; n <= text.GetLength(); ++n) {
        if (painter.MeasureText(text.Left(n)).cx <= room) {
            best = n;
        }
    }
    return text.Left(best);
}

struct TruncateCase {
    const char* name;
    const char16_t* text;
    double widthShare; // maxWidth as a share of the text's width
};

// The cases span small and large cuts in Latin, CJK and mixed text, where character widths differ
// a lot.
const TruncateCase kTruncateCases[] = {
    {"latin_half", u"The quick brown fox jumps over the lazy dog", 0.5},
    {"latin_most", u"The quick brown fox jumps over the lazy dog", 0.93},
    {"latin_little", u"The quick brown fox jumps over the lazy dog", 0.12},
    {"cjk_half", u"巧纶易名坊批量改名工具的文件列表标题", 0.5},
    {"cjk_little", u"巧纶易名坊批量改名工具的文件列表标题", 0.2},
    {"mixed", u"文件名 file name 修改时间 2024-01-01", 0.6},
};

class Truncate : public TextMeasure, public testing::WithParamInterface<TruncateCase> {};

TEST_P(Truncate, KeepsTheLongestPrefixThatFitsBeforeTheDots) {
    const CWString text(GetParam().text);
    const int full = painter.MeasureText(text).cx;
    const int dots = painter.MeasureText(CWString(u"..")).cx;
    const int maxWidth = static_cast<int>(full * GetParam().widthShare);
    // The share must leave room for the dots, or the function would empty the text instead.
    ASSERT_GT(maxWidth, dots);
    CWString shortened = text;
    // A dots width of 0 asks for ".." to be measured, as the given-width case in TruncateEdges
    // shows by contrast.
    EXPECT_EQ(TruncateTextToWidth(painter, shortened, maxWidth, 0, 10), 1);
    // The prefix must fit in maxWidth minus the dots width: for maxWidth 100 and dots 8, the
    // longest prefix within 92.
    EXPECT_EQ(shortened, LongestFittingPrefix(painter, text, maxWidth - dots) + u"..");
    // Measuring the joined string can come out a pixel wider than its parts' sum.
    EXPECT_LE(painter.MeasureText(shortened).cx, maxWidth + 1); // kerning at the joint aside
}

INSTANTIATE_TEST_SUITE_P(Cases, Truncate, testing::ValuesIn(kTruncateCases),
                         [](const testing::TestParamInfo<TruncateCase>& row) { return std::string(row.param.name); });

TEST_F(TextMeasure, TruncateEdges) {
    const CWString text(u"fits");
    CWString same = text;
    // Text exactly as wide as the limit is kept untouched and 0 is returned.
    EXPECT_EQ(TruncateTextToWidth(painter, same, painter.MeasureText(text).cx, 0, 10), 0);
    EXPECT_EQ(same, text);

    const int dots = painter.MeasureText(CWString(u"..")).cx;
    CWString tooNarrow(u"something long");
    // When even ".." does not fit, the text is emptied and 0 is still returned.
    EXPECT_EQ(TruncateTextToWidth(painter, tooNarrow, dots - 1, 0, 10), 0);
    EXPECT_TRUE(tooNarrow.IsEmpty());

    CWString wide(u"巧");
    const int wideWidth = painter.MeasureText(wide).cx;
    ASSERT_GT(wideWidth, dots);
    // Room for ".." but not for "巧" leaves only the dots, counted as a truncation.
    EXPECT_EQ(TruncateTextToWidth(painter, wide, dots + 1, 0, 10), 1);
    EXPECT_EQ(wide, CWString(u".."));

    // A given dots width replaces the measured one.
    CWString given(u"abcdefghijklmnopqrstuvwxyz");
    const int maxWidth = painter.MeasureText(given).cx / 2;
    EXPECT_EQ(TruncateTextToWidth(painter, given, maxWidth, 1, 10), 1);
    EXPECT_EQ(given, LongestFittingPrefix(painter, CWString(u"abcdefghijklmnopqrstuvwxyz"), maxWidth - 1) + u"..");
}

TEST_F(TextMeasure, TruncateNeverSplitsASurrogatePair) {
    CWString text(u"ab\U0001F600\U0001F600\U0001F600\U0001F600cd");
    // The room admits "ab" plus the first emoji's high surrogate alone, tempting a cut inside the
    // pair.
    const int maxWidth = painter.MeasureText(text.Left(3)).cx + painter.MeasureText(CWString(u"..")).cx;
    TruncateTextToWidth(painter, text, maxWidth, 0, 10);
    ASSERT_GE(text.GetLength(), 2);
    // The character just before the ".." must not be a lone high surrogate.
    EXPECT_FALSE(IsHighSurrogate(text[text.GetLength() - 3]));
}

// Widths in code units, with a CJK character or a surrogate counted twice.
int UnitWidth(const CWString& text) {
    int width = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Both surrogate halves are above 0x2E80, so an emoji counts 4 while "…" counts 1;
        // "报告.exe" is 2+2+4 = 8, exactly the "fits" row's width.
        width += text[i] >= 0x2E80 ? 2 : 1;
    }
    return width;
}

// A long name is cut in its middle and keeps its extension, so names that
// differ only at their end (runs of "…" or of spaces before it) never look
// the same; what is kept never splits a surrogate pair.
TEST(ElideMiddle, KeepsTheStartAndTheExtension) {
    const CWString dots = CWString::Repeat(u'…', 20);
    const CWString spaces = CWString::Repeat(u' ', 20);
    struct Row {
        const char* name;
        CWString text;
        int maxWidth;
        CWString shown;
    };
    // Widths add up exactly: "报告" 4, four "…" 4 and ".exe" 4 give 12; "abc…hij" is 7; "报…xe" is 5
    // because the whole extension no longer fits within 6.
    const Row rows[] = {
        {"fits", CWString(u"报告.exe"), 8, CWString(u"报告.exe")},
        {"dots_exe", u"报告" + dots + u".exe", 12, u"报告" + CWString::Repeat(u'…', 4) + u".exe"},
        {"dots_txt", u"报告" + dots + u".txt", 12, u"报告" + CWString::Repeat(u'…', 4) + u".txt"},
        {"spaces_exe", u"报告" + spaces + u".exe", 12, CWString(u"报告   ….exe")},
        {"spaces_txt", u"报告" + spaces + u".txt", 12, CWString(u"报告   ….txt")},
        {"narrow", u"报告" + dots + u".exe", 6, CWString(u"报…xe")},
        {"no_extension_halves", CWString(u"abcdefghij"), 7, CWString(u"abc…hij")},
        {"long_extension_leaves_the_start", CWString(u"ab.cdefghijkl"), 10, CWString(u"ab.…ghijkl")},
        {"surrogate_pair_before", CWString(u"ab\U0001F600\U0001F600cd.png"), 10, CWString(u"ab….png")},
        {"surrogate_pair_after", CWString(u"abcdefgh\U0001F600"), 4, CWString(u"ab…")},
        {"nothing_fits", CWString(u"报告.exe"), 0, CWString(u"…")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CWString shown = ElideMiddle(row.text, row.maxWidth, UnitWidth, ExtensionLength(row.text));
        EXPECT_EQ(shown, row.shown);
        // At width 0 a lone "…" is still returned, so the width bound is skipped.
        if (row.maxWidth > 0) {
            EXPECT_LE(UnitWidth(shown), row.maxWidth);
        }
    }
}

TEST(ElideMiddle, ExtensionLength) {
    // The length includes the dot and only the last suffix counts, so "a.tar.gz" gives 3; a
    // leading dot or a dot in a directory part gives 0.
    const std::pair<const char16_t*, int> rows[] = {
        {u"报告.exe", 4}, {u"a.tar.gz", 3}, {u".bashrc", 0}, {u"README", 0}, {u"/x.d/file", 0}, {u"/x.d/f.txt", 4},
    };
    for (const auto& [name, length] : rows) {
        EXPECT_EQ(ExtensionLength(CWString(name)), length) << CWString(name).ToUtf8();
    }
}

// In a real font: the shortened name fits, starts as the name does and ends
// in its extension; a name that fits stays, and with no room for "…" the
// text is left empty.
TEST_F(TextMeasure, ElideTextToWidthKeepsTheExtensionOfLongNames) {
    CWString shownExe;
    for (const char16_t run : {u'…', u' '}) {
        for (const char16_t* extension : {u".exe", u".txt"}) {
            const CWString name = u"报告" + CWString::Repeat(run, 60) + extension;
            // A third of the full width forces a cut while leaving room for the start and the
            // extension.
            const int maxWidth = painter.MeasureText(name).cx / 3;
            CWString shown = name;
            EXPECT_EQ(ElideTextToWidth(painter, shown, maxWidth, 10), 1);
            EXPECT_LE(painter.MeasureText(shown).cx, maxWidth);
            EXPECT_EQ(shown.Left(2), CWString(u"报告"));
            EXPECT_EQ(shown.Right(4), CWString(extension));
            // The search starts at index 2, so the "…" must come after the kept start, not inside
            // it.
            EXPECT_NE(shown.Find(u'…', 2), -1);
            if (CWString(extension) == u".exe") {
                shownExe = shown;
            } else {
                // The two names differ only in extension, so their shortened forms must differ
                // too.
                EXPECT_NE(shown, shownExe);
            }
        }
    }
    CWString fits(u"报告.exe");
    EXPECT_EQ(ElideTextToWidth(painter, fits, painter.MeasureText(fits).cx, 10), 0);
    EXPECT_EQ(fits, CWString(u"报告.exe"));
    CWString tooNarrow(u"报告.exe");
    // Unlike TruncateTextToWidth, which returns 0 when it empties the text, this returns 1.
    EXPECT_EQ(ElideTextToWidth(painter, tooNarrow, painter.MeasureText(CWString(u"…")).cx - 1, 10), 1);
    EXPECT_TRUE(tooNarrow.IsEmpty());
}

TEST_F(TextMeasure, LongTextsAreEstimated) {
    const CWString longText = CWString::Repeat(u'a', 5001);
    // Above 5000 characters the painter is not asked; the estimate is used instead.
    EXPECT_EQ(MeasurePainterTextWidth(painter, longText, 13), EstimateTextWidth(longText, 13, 0.6));
    const CWString limit = CWString::Repeat(u'a', 5000);
    EXPECT_EQ(MeasurePainterTextWidth(painter, limit, 13), painter.MeasureText(limit).cx);
}

TEST_F(TextMeasure, EstimateCountsCodePageBytes) {
    DisplayScale = 1.0;
    DpiFactor = 0.0;
    // 39.6 is truncated, not rounded, to 39.
    EXPECT_EQ(EstimateTextWidth(CWString(u"ab巧"), 13, 0.6), 39); // 4 bytes in GBK: 31.2 + 8.4
    EXPECT_EQ(EstimateTextWidth(CWString(), 13, 0.6), 0);
}

struct ScaleCase {
    const char* name;
    double displayScale;
    int length;
    int expected;
};

// Results truncate toward zero: 5 × 1.5 = 7.5 gives 7, -7.5 gives -7, 101 × 1.5 = 151.5 gives 151;
// a scale below one acts as one.
const ScaleCase kScaleCases[] = {
    {"scale_1_0", 1.0, 5, 5},
    {"scale_1_5", 1.5, 5, 7},
    {"scale_1_25", 1.25, 5, 6},
    {"scale_1_5_neg", 1.5, -5, -7},
    {"below_one_counts_as_one", 0.5, 9, 9},
    {"scale_1_5_big", 1.5, 101, 151},
};

class Scale : public TextMeasure, public testing::WithParamInterface<ScaleCase> {};

TEST_P(Scale, TruncatesTowardZero) {
    DisplayScale = GetParam().displayScale;
    // Zeroing DpiFactor lets this case's DisplayScale be taken up on the next call.
    DpiFactor = 0.0;
    EXPECT_EQ(ScaleByDpi(GetParam().length), GetParam().expected);
    // Fixed at first use.
    DisplayScale = 3.0;
    EXPECT_EQ(ScaleByDpi(GetParam().length), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Scale, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& row) { return std::string(row.param.name); });

} // namespace
