/*
 * Checks three HTML text helpers against tables of rows. DecodeCharEscapes decodes HTML
 * references, or backslash and %u escapes, depending on a mode. RemoveHtmlTags strips tags and the
 * content of named tags, and GetHtmlTagName cuts a tag down to its name. Each helper edits its
 * CWString argument in place, and the test compares that string with the expected one. A further
 * test walks HtmlEntityTable line by line and checks that each named reference decodes to the same
 * single unit as the number written beside it.
 */
#include "text/HtmlText.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rg_test_print::PrintTo;

// mode picks the escape family. As the rows show, 1 decodes named and numeric references, 2
// decodes only numeric ones, and 0 decodes backslash and %u escapes; each mode leaves the other
// families as written.
struct EscapeCase {
    const char* name;
    const char16_t* text;
    int mode;
    std::u16string decoded;
};

const EscapeCase kEscapeCases[] = {
    // The documented examples first.
    {"NamedBasics", u"a&amp;b&lt;c", 1, u"a&b<c"},
    {"NbspIsAnOrdinarySpace", u"x&nbsp;y", 1, u"x y"},
    {"EmspIsIdeographicSpace", u"&emsp;", 1, u"\u3000"},
    {"DecimalHexAndText", u"&#65;&#x4e2d;B", 1, u"A\u4e2dB"},
    {"DecimalAtTheEnd", u"&#65", 1, u"A"},
    {"DecimalWithoutDigits", u"&#;", 1, u"&#;"},
    {"DecimalWithLetter", u"&#a;", 1, u"&#a;"},
    {"DecimalWithTrailingLetter", u"&#12a;", 1, u"&#12a;"},
    {"AtAndT", u"AT&T", 1, u"AT&T"},
    {"UnknownShortName", u"R&D;", 1, u"R&D;"},
    {"UnknownName", u"&foo;", 1, u"&foo;"},
    {"NamesAreCaseSensitive", u"&AMP;", 1, u"&AMP;"},
    {"LatinLetters", u"&Acirc;&Aring;&eth;", 1, u"\u00c2\u00c5\u00f0"},
    {"Crarr", u"&crarr;", 1, u"\u21b5"},
    {"Apos", u"it&apos;s", 1, u"it's"},
    {"BackslashEscapes", u"a\\tb\\u0041\\\\c", 0, u"a\tbA\\c"},
    {"BackslashCrLfIsOneBreak", u"x\\r\\ny", 0, u"x\r\ny"},
    {"BackslashCrAlone", u"x\\ry", 0, u"x\ry"},
    {"PercentU", u"100%u4e2d", 0, u"100\u4e2d"},
    {"PercentAtTheEnd", u"50%", 0, u"50%"},
    // Numeric references read their digits up to ";", never a fixed count.
    {"ShortHexKeepsTheNextCharacters", u"&#x41;BC", 1, u"ABC"},
    {"OneHexDigit", u"&#x9;x", 1, u"\tx"},
    {"HexAtTheEnd", u"&#x41", 1, u"A"},
    {"HexUpperDigits", u"&#x4E2D;", 1, u"\u4e2d"},
    {"HexAboveBmpIsSurrogatePair", u"&#x1F600;", 1, u"\U0001F600"},
    {"DecimalAboveBmpIsSurrogatePair", u"&#128512;", 1, u"\U0001F600"},
    {"HighestCodePoint", u"&#x10FFFF;", 1, u"\U0010FFFF"},
    {"HexBeyondUnicode", u"&#x110000;", 1, u"&#x110000;"},
    {"SevenHexDigits", u"&#x0000041;", 1, u"&#x0000041;"},
    {"EightDecimalDigits", u"&#00000065;", 1, u"&#00000065;"},
    {"HexWithoutDigits", u"&#x;", 1, u"&#x;"},
    {"HexWithBadDigit", u"&#x4g;", 1, u"&#x4g;"},
    {"HexNeedsLowerX", u"&#X41;", 1, u"&#X41;"},
    {"ZeroYieldsNothing", u"a&#0;b&#x0;c", 1, u"abc"},
    {"AmpersandBeforeReference", u"&&amp;", 1, u"&&"},
    {"NamedAtTheEnd", u"&amp", 1, u"&"},
    {"AmpersandAtTheEnd", u"a&", 1, u"a&"},
    {"HashAtTheEnd", u"&#", 1, u"&#"},
    {"NumericOnlyMode", u"&amp;&#65;&#x42;", 2, u"&amp;AB"},
    {"HtmlModeLeavesBackslashes", u"\\t%u0041", 1, u"\\t%u0041"},
    {"BackslashModeLeavesReferences", u"&amp;", 0, u"&amp;"},
    {"BackslashN", u"a\\nb", 0, u"a\r\nb"},
    {"BackslashOther", u"\\\"q\\\"", 0, u"\"q\""},
    {"BackslashAtTheEnd", u"a\\", 0, u"a\\"},
    {"ShortU", u"\\u12", 0, u"\\u12"},
    {"UWithBadDigits", u"\\uZZZZ!", 0, u"\\uZZZZ!"},
    {"PercentOther", u"%41%", 0, u"%41%"},
    {"EscapedZeroYieldsNothing", u"a\\u0000b", 0, u"ab"},
};

class DecodeCharEscapesTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(DecodeCharEscapesTest, Decodes) {
    const EscapeCase& c = GetParam();
    CWString text(c.text);
    // Decodes text in place with the row's mode.
    DecodeCharEscapes(text, c.mode);
    EXPECT_EQ(text, CWString(c.decoded));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeCharEscapesTest, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& row) { return std::string(row.param.name); });

TEST(HtmlEntityTable, HoldsEveryNameOnceWithItsValue) {
    // The table is one string of lines, each holding a name, a space and a numeric reference,
    // joined by CR LF. There is no break after the last line, so the count starts at 1, and 123
    // line feeds mean 124 lines.
    const std::u16string_view table = HtmlEntityTable.View();
    EXPECT_TRUE(table.starts_with(u"&emsp; &#12288;\r\n&quot; &#34;\r\n&amp; &#38;\r\n&lt; &#60;\r\n&gt; &#62;\r\n"
                                  u"&nbsp; &#32;\r\n"));
    EXPECT_TRUE(table.ends_with(u"&apos; &#39;"));
    int lines = 1;
    for (const char16_t c : table) {
        lines += c == u'\n';
    }
    EXPECT_EQ(lines, 124);
    // Every line decodes to the value it names.
    size_t at = 0;
    // Each pass takes one line, up to the next CR LF or to the end for the last line; at = end + 2
    // then steps over the break, and after the last line at passes the size and the loop ends.
    while (at < table.size()) {
        size_t end = table.find(u"\r\n", at);
        end = end == std::u16string_view::npos ? table.size() : end;
        const std::u16string_view line = table.substr(at, end - at);
        const size_t space = line.find(u' ');
        CWString named(line.substr(0, space));
        CWString numeric(line.substr(space + 1));
        // Both halves are decoded in mode 1. Each must give one UTF-16 unit, and the same one, so
        // every entry in the table lies below 0x10000.
        DecodeCharEscapes(named, 1);
        DecodeCharEscapes(numeric, 1);
        EXPECT_EQ(named.GetLength(), 1) << CWString(line).ToUtf8();
        EXPECT_EQ(named, numeric) << CWString(line).ToUtf8();
        at = end + 2;
    }
}

// One RemoveHtmlTags row: the text, the remove, keep and content lists, the replacement for
// removed tags, and the expected text.
struct TagCase {
    const char* name;
    const char16_t* text;
    const char16_t* removeList;
    const char16_t* keepList;
    const char16_t* contentList;
    const char16_t* replacement;
    const char16_t* result;
};

// An empty remove list strips every tag not on the keep list, a named remove list strips only
// those tags and ignores the keep list, and -1 strips no single tags. Content names are split at
// commas, trimmed, and matched without case as prefixes, so head also takes header. A run of
// touching tags gets one replacement: in <b>a</b><i>b</i>, </b><i> becomes one space. A < inside a
// quoted attribute stays within its tag, and a < with no > after it stays as text.
const TagCase kTagCases[] = {
    // The documented examples first.
    {"AllTags", u"<p>Hi <b>there</b></p>", u"", u"", u"", u"", u"Hi there"},
    {"ScriptContent", u"a<script>x<y</script>b", u"", u"", u"script", u"", u"ab"},
    {"HeadPrefixAlsoTakesHeader", u"<header>h</header><head>t</head>", u"", u"", u"head", u"", u""},
    {"KeepList", u"<p><b>x</b></p>", u"", u"b", u"", u"", u"<b>x</b>"},
    {"RemoveList", u"<p><b>x</b></p>", u"p", u"", u"", u"", u"<b>x</b>"},
    {"TouchingTagsGetOneReplacement", u"<b>a</b><i>b</i>", u"", u"", u"", u" ", u" a b "},
    {"LessThanWithoutGreaterThan", u"1 < 2", u"", u"", u"", u"", u"1 < 2"},
    {"NothingToDo", u"<b>x</b>", u"-1", u"", u"", u"", u"<b>x</b>"},
    // Further cases.
    {"ContentOnlyKeepsSingleTags", u"<b>a</b><style>x</style>", u"-1", u"", u"style", u"", u"<b>a</b>"},
    {"ContentThenSingleTags", u"<p>a<script>if (x<y) {}</script>b</p>", u"", u"", u"script", u"", u"ab"},
    {"SeveralContentNames", u"1<style>s</style>2<script>j</script>3", u"", u"", u" script , style ", u"", u"123"},
    {"ContentWithoutCloseStays", u"a<script>b", u"-1", u"", u"script", u"", u"a<script>b"},
    {"ContentCaseInsensitive", u"a<SCRIPT>x</Script>b", u"-1", u"", u"script", u"", u"ab"},
    {"ContentReplacement", u"a<style>x</style>b<style></style>", u"-1", u"", u"style", u"#", u"a#b#"},
    {"NestedBracketsStayInTheTag", u"<a title=\"<b>\">x</a>", u"", u"", u"", u"", u"x"},
    {"NestedOpenWithoutOuterClose", u"<a<b>x<a<b>y", u"", u"", u"", u"", u"xy"},
    {"TrailingLessThanStays", u"<b>x</b> a<b", u"", u"", u"", u"", u"x a<b"},
    {"CapitalClosingTagByName", u"<B>x</B><i>y</i>", u"b", u"", u"", u"", u"x<i>y</i>"},
    {"KeepListKeepsLetterCase", u"<B>x</B><I>y</I>", u"", u"b", u"", u"", u"<B>x</B>y"},
    {"RemoveListIgnoresKeepList", u"<b>x</b><i>y</i>", u"i", u"i", u"", u"", u"<b>x</b>y"},
    {"RemoveListOfSeparatorsRemovesNothing", u"<b>x</b>", u",", u"", u"", u"", u"<b>x</b>"},
    {"TagNameWithLineBreak", u"<br\n/>a<p\r\nclass=x>b", u"br", u"", u"", u"", u"a<p\r\nclass=x>b"},
    {"Comment", u"<!-- note -->text", u"", u"", u"", u"", u"text"},
    {"NoMarkup", u"plain & simple", u"", u"", u"", u"", u"plain & simple"},
    {"Empty", u"", u"", u"", u"script", u"", u""},
};

class RemoveHtmlTagsTest : public testing::TestWithParam<TagCase> {};

TEST_P(RemoveHtmlTagsTest, Removes) {
    const TagCase& c = GetParam();
    CWString text(c.text);
    // A remove list made only of commas names no tag and strips nothing, unlike an empty list,
    // which strips all.
    RemoveHtmlTags(text, CWString(c.removeList), CWString(c.keepList), CWString(c.contentList),
                   CWString(c.replacement));
    EXPECT_EQ(text, CWString(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveHtmlTagsTest, testing::ValuesIn(kTagCases),
                         [](const testing::TestParamInfo<TagCase>& row) { return std::string(row.param.name); });

TEST(RemoveHtmlTags, LongRunsOfUnclosedTagsKeepTheirText) {
    // Many tags that each hold a "<" and have no outer ">": every one ends at its first ">".
    CWString text;
    CWString expected;
    // Each of the 20000 repetitions of <a<b>x must keep its x, so the result is exactly 20000 x's.
    for (int i = 0; i < 20000; ++i) {
        text += u"<a<b>x";
        expected += u"x";
    }
    // With every list and the replacement empty, all tags go and nothing takes their place.
    RemoveHtmlTags(text, CWString(), CWString(), CWString(), CWString());
    EXPECT_EQ(text, expected);
}

// One GetHtmlTagName row: the text and the name it must be reduced to.
struct TagNameCase {
    const char* name;
    const char16_t* text;
    const char16_t* tagName;
};

// The name starts after the first <, or at the start of the text when there is none. It ends at a
// space, /, line break or >, or at the end of the text. Letter case is kept, and <> gives an empty
// name.
const TagNameCase kTagNameCases[] = {
    {"Attributes", u"<a href=x>", u"a"},
    {"ClosingTag", u"</b>", u"b"},
    {"SelfClosing", u"<br/>", u"br"},
    {"SelfClosingWithSpace", u"<img src=a.png />", u"img"},
    {"LineBreakEndsTheName", u"<p\r\nclass=x>", u"p"},
    {"CaseKept", u"<DIV id=1>", u"DIV"},
    {"NoGreaterThan", u"<span", u"span"},
    {"NoLessThanCutsFromTheStart", u"td class=x>", u"td"},
    {"NoLessThanNoSpace", u"li>", u"li"},
    {"TextBeforeTheTag", u"x<b>", u"b"},
    {"Empty", u"", u""},
    {"EmptyTag", u"<>", u""},
};

class GetHtmlTagNameTest : public testing::TestWithParam<TagNameCase> {};

TEST_P(GetHtmlTagNameTest, Reduces) {
    const TagNameCase& c = GetParam();
    CWString text(c.text);
    GetHtmlTagName(text);
    EXPECT_EQ(text, CWString(c.tagName));
}

INSTANTIATE_TEST_SUITE_P(Cases, GetHtmlTagNameTest, testing::ValuesIn(kTagNameCases),
                         [](const testing::TestParamInfo<TagNameCase>& row) { return std::string(row.param.name); });

} // namespace
