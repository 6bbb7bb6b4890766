/*
 * Checks the line helpers on CWString text. GetTextLine reads one cleaned line by number, and
 * FirstTextLine finds the first line with visible text. FilterTextLines trims lines, drops blank
 * ones and wraps lines that match keywords. GetTextLineAnyBreak is compared with GetTextLine run
 * on a copy whose breaks NormaliseLineBreaks has turned into CR LF, and the same rows check
 * LongestLineUnits and CountLineBreaks.
 */
#include "text/LineHelpers.h"

#include "text/DeelxRegex.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using rg_test_print::PrintTo;

// lineNumber counts from 1 at the top and from -1 at the bottom; 0 and numbers past either end
// give an empty line.
struct GetLineCase {
    const char* name;
    const char16_t* text;
    int lineNumber;
    bool skipEmpty;
    const char16_t* line;
};

// Counting forward, the separator is detected from the text, so a lone LF or CR splits lines;
// counting from the end only CR LF does, so a\nb is one last line. Cleaning removes tags, decodes
// references and trims spaces, including U+3000 and U+00A0. skipEmpty passes over lines that are
// empty after cleaning, such as <br>. A trailing CR LF leaves an empty last line, and even
// INT32_MIN gives an empty result.
const GetLineCase kGetLineCases[] = {
    // The documented examples first.
    {"SecondLineCleaned", u"a\r\n<b>b</b>\r\nc", 2, false, u"b"},
    {"LastLine", u"a\r\n<b>b</b>\r\nc", -1, false, u"c"},
    {"LineZero", u"a\r\n<b>b</b>\r\nc", 0, false, u""},
    {"PastTheEnd", u"a\r\n<b>b</b>\r\nc", 4, false, u""},
    {"EmptyLineCounts", u"a\r\n\r\nc", 2, false, u""},
    {"EmptyLineSkipped", u"a\r\n\r\nc", 2, true, u"c"},
    {"ReferencesDecoded", u"x&amp;y", 1, false, u"x&y"},
    {"SeparatorDetected", u"a\nb", 2, false, u"b"},
    {"FromTheEndOnlyCrLfSeparates", u"a\nb", -1, false, u"a\nb"},
    {"TrailingBreakGivesEmptyLast", u"a\r\nb\r\n", -1, false, u""},
    {"TrailingBreakSkipped", u"a\r\nb\r\n", -1, true, u"b"},
    // Further cases.
    {"LinesEmptyOnlyAfterCleaningAreSkipped", u"<br>\r\n &nbsp; \r\nreal", 1, true, u"real"},
    {"FromTheEndSkipsLinesEmptyAfterCleaning", u"x\r\ny\r\n<p></p>\r\n  ", -1, true, u"y"},
    {"SecondFromTheEnd", u"a\r\nb\r\nc", -2, false, u"b"},
    {"TooFarFromTheEnd", u"a\r\nb", -3, false, u""},
    {"FirstFromTheEnd", u"a\r\nb", -2, false, u"a"},
    {"LineTrimmed", u"  \u3000a\u00a0 ", 1, false, u"a"},
    {"CrSeparator", u"a\rb\rc", 3, false, u"c"},
    {"EmptyText", u"", 1, false, u""},
    {"EmptyTextFromTheEnd", u"", -1, false, u""},
    {"LowestLineNumber", u"a", INT32_MIN, false, u""},
};

class GetTextLineTest : public testing::TestWithParam<GetLineCase> {};

TEST_P(GetTextLineTest, Reads) {
    const GetLineCase& c = GetParam();
    EXPECT_EQ(GetTextLine(CWString(c.text), c.lineNumber, c.skipEmpty), CWString(c.line));
}

INSTANTIATE_TEST_SUITE_P(Cases, GetTextLineTest, testing::ValuesIn(kGetLineCases),
                         [](const testing::TestParamInfo<GetLineCase>& row) { return std::string(row.param.name); });

// Without copying the text, GetTextLineAnyBreak reads every line GetTextLine
// reads once all line breaks are made CR LF, from either end, skipping or
// not; the longest line and the break count agree with it too.
TEST(GetTextLineAnyBreakTest, ReadsAsTheTextWithEveryBreakMadeCrLf) {
    // longest is the raw line length in UTF-16 units, tags included, and breaks counts a CR LF as
    // one break and each lone CR or LF as one.
    struct Row {
        const char* name;
        const char16_t* text;
        std::size_t longest;
        std::int64_t breaks;
    };
    // In mixed, the breaks are CR LF, LF, CR, LF then CR as two, then CR and CR LF, 7 in all;
    // breaks_only has LF, CR, CR LF and LF, so 4. In crlf the longest line is <b>b</b> at 8 units,
    // since measuring does not clean the line.
    const Row rows[] = {
        {"crlf", u"a\r\n<b>b</b>\r\nc", 8, 2},
        {"lone_lf", u"a\nbb\nc", 2, 2},
        {"lone_cr", u"a\rb\rccc", 3, 2},
        {"mixed", u"a\r\nb\nc\rd\n\re\r\r\nf", 1, 7},
        {"trailing_lone_cr", u"x\r", 1, 1},
        {"trailing_lf", u"x\r\ny\n", 1, 2},
        {"blank_lines", u"<br>\n &nbsp; \rreal\n\n<p></p>\r\n  ", 8, 5},
        {"one_line", u"only &amp; one", 14, 0},
        {"breaks_only", u"\n\r\r\n\n", 0, 4},
        {"empty", u"", 0, 0},
    };
    for (const Row& row : rows) {
        CWString normalised(row.text);
        NormaliseLineBreaks(normalised, CWString(u"\r\n"));
        for (const bool skipEmpty : {false, true}) {
            // Lines -8 to 8, with both skipEmpty values, cover 0, every line from both ends, and
            // numbers past either end.
            for (std::int32_t line = -8; line <= 8; ++line) {
                EXPECT_EQ(GetTextLineAnyBreak(row.text, line, skipEmpty), GetTextLine(normalised, line, skipEmpty))
                    << row.name << " line " << line << (skipEmpty ? " skipping empty lines" : "");
            }
        }
        EXPECT_EQ(LongestLineUnits(row.text), row.longest) << row.name;
        EXPECT_EQ(CountLineBreaks(row.text), row.breaks) << row.name;
    }
}

struct FirstLineCase {
    const char* name;
    const char16_t* text;
    const char16_t* line;
};

// FirstTextLine removes tags and trims, but leaves references as written. A lone CR and a lone LF
// both end a line, and lines holding only tags or spaces are skipped; when no line is left, the
// result is empty.
const FirstLineCase kFirstLineCases[] = {
    {"SkipsBlankAndTagOnlyLines", u"  \r\n<br>\r\n Hello ", u"Hello"},
    {"LoneCrIsALineBreak", u"<p></p>\rx", u"x"},
    {"LoneLfAmongCrLf", u"<i></i>\ny\r\nz", u"y"},
    {"ReferencesStay", u"a&amp;b", u"a&amp;b"},
    {"TagsInsideTheLineRemoved", u"<b>caption</b> text", u"caption text"},
    {"NothingVisible", u"<p>\r\n \r\n</p>", u""},
    {"Empty", u"", u""},
};

class FirstTextLineTest : public testing::TestWithParam<FirstLineCase> {};

TEST_P(FirstTextLineTest, Finds) {
    const FirstLineCase& c = GetParam();
    EXPECT_EQ(FirstTextLine(CWString(c.text)), CWString(c.line));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstTextLineTest, testing::ValuesIn(kFirstLineCases),
                         [](const testing::TestParamInfo<FirstLineCase>& row) { return std::string(row.param.name); });

// trimMode 1 trims the start, 2 the end, 3 both ends, and 0 or any other value trims nothing.
struct FilterCase {
    const char* name;
    const char16_t* text;
    int trimMode;
    const char16_t* prefix;
    const char16_t* suffix;
    const char16_t* include;
    const char16_t* exclude;
    const char16_t* result;
};

// Lines made only of spaces, tabs, U+00A0 or U+3000 are always dropped, and the rest are joined by
// CR LF with no trailing break. Keywords are split at |, and empty pieces are ignored. With
// include keywords, only lines holding one are wrapped in prefix and suffix; with none, every line
// is. A line holding an exclude keyword, matched without ASCII case, is kept but never wrapped.
const FilterCase kFilterCases[] = {
    // The documented examples first.
    {"BlankLinesDropped", u"a\r\n \r\nb", 0, u"", u"", u"", u"", u"a\r\nb"},
    {"TrimBoth", u" a ", 3, u"", u"", u"", u"", u"a"},
    {"TrimStart", u" a ", 1, u"", u"", u"", u"", u"a "},
    {"TrimEnd", u" a ", 2, u"", u"", u"", u"", u" a"},
    {"IncludeWraps", u"foo\r\nbar", 0, u"[", u"]", u"o", u"", u"[foo]\r\nbar"},
    {"ExcludeIgnoresAsciiCase", u"foo\r\nbar", 0, u"[", u"]", u"o", u"O", u"foo\r\nbar"},
    // Further cases.
    {"NoTrimKeepsBlanks", u" a \n\n\tb", 0, u"", u"", u"", u"", u" a \r\n\tb"},
    {"OtherModeTrimsNothing", u" a ", 7, u"", u"", u"", u"", u" a "},
    {"EveryLineWrappedWithoutKeywords", u"x\ry", 0, u"<", u">", u"", u"", u"<x>\r\n<y>"},
    {"ExcludeOnly", u"keep\r\ndrop me\r\nkeep too", 3, u"- ", u"", u"", u"drop", u"- keep\r\ndrop me\r\n- keep too"},
    {"AnyOfSeveralKeywords", u"a1\r\nb2\r\nc3", 0, u"", u"!", u"x|2|3", u"", u"a1\r\nb2!\r\nc3!"},
    {"SeparatorsOnlyMatchNoLine", u"a\r\nb", 0, u"*", u"", u"|", u"", u"a\r\nb"},
    {"SeparatorsOnlyExcludeNothing", u"a\r\nb", 0, u"*", u"", u"", u"||", u"*a\r\n*b"},
    {"NbspAndIdeographicSpaceAreBlank", u"\u00a0\u3000\r\nz\r\n", 0, u"", u"", u"", u"", u"z"},
    {"AllBlank", u" \r\n\t\r\n", 3, u"", u"", u"", u"", u""},
    {"Empty", u"", 3, u"[", u"]", u"", u"", u""},
};

class FilterTextLinesTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTextLinesTest, Filters) {
    const FilterCase& c = GetParam();
    CWString text(c.text);
    // Filters text in place, with the arguments in the row's order.
    FilterTextLines(text, c.trimMode, CWString(c.prefix), CWString(c.suffix), CWString(c.include), CWString(c.exclude));
    EXPECT_EQ(text, CWString(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterTextLinesTest, testing::ValuesIn(kFilterCases),
                         [](const testing::TestParamInfo<FilterCase>& row) { return std::string(row.param.name); });

} // namespace
