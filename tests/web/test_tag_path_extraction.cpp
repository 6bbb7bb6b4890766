// ExtractByTagPaths over several paths, with the options of the content
// rename rule and the others.
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

using rg_test_print::PrintTo;

// One extraction row. The paths hold "|"-separated tag paths in any of the short, start-tag or
// attribute forms. The exclude and protect lists are "|"-separated keywords too. The expected
// value is the whole text left after the call, not a return value.
struct ExtractCase {
    const char* name;
    const char16_t* page;
    const char16_t* paths;
    int mode;
    bool matchAll;
    bool deleteMode;
    bool allElements;
    int index;
    const char16_t* exclude;
    const char16_t* protect;
    const char16_t* expected;
};

// Two h1 elements, only the first with a class, so index 1 reaches the bare one. The div's class
// 'navbar top' lets "nav" match only in contains mode and "top" match as a whole word.
const char16_t kPage[] = u"<html><head><title>T</title></head><body><h1 class='big'>H</h1>"
                         u"<div id=main class='navbar top'>N</div><h1>H2</h1></body></html>";

// Each path's result is joined with "\r\n". An empty result at the front adds nothing. After a
// found element, an empty path still leaves its separator, as the MiddlePathFindsNothing and
// LastPathFindsNothing cases show. A negative index counts from the end: with two a elements and
// one b, index -2 gives the first a and nothing for b. In delete mode, each path deletes from the
// text the previous path left. Index 1 of b picks the inner <b>z</b>, yet the first equal text in
// the page is what vanishes.
const ExtractCase kCases[] = {
    // What the content rename rule passes: mode 0/1, match-all, index 0, no delete, no filters.
    {"RuleDefaultsTwoPaths", kPage, u"title|h1", 0, false, false, false, 0, u"", u"",
     u"<title>T</title>\r\n<h1 class='big'>H</h1>"},
    {"RuleTrimsAndDropsEmptyPaths", kPage, u" title | | h1 ", 0, false, false, false, 0, u"", u"",
     u"<title>T</title>\r\n<h1 class='big'>H</h1>"},
    {"RuleContainsMatch", kPage, u"div,class=nav", 1, false, false, false, 0, u"", u"",
     u"<div id=main class='navbar top'>N</div>"},
    {"RuleEqualMatchFindsNothing", kPage, u"div,class=nav", 0, false, false, false, 0, u"", u"", u""},
    {"RuleMatchAllBothHold", kPage, u"div,id=main,class=top", 0, true, false, false, 0, u"", u"",
     u"<div id=main class='navbar top'>N</div>"},
    {"RuleMatchAllOneFails", kPage, u"div,id=main,class=nav", 0, true, false, false, 0, u"", u"", u""},
    {"RuleMatchAnyOneHolds", kPage, u"div,id=main,class=nav", 0, false, false, false, 0, u"", u"",
     u"<div id=main class='navbar top'>N</div>"},
    {"RuleStartTagForm", kPage, u"<h1 class=\"BIG\">", 0, false, false, false, 0, u"", u"", u"<h1 class='big'>H</h1>"},
    {"RuleNextIndex", kPage, u"h1", 0, false, false, false, 1, u"", u"", u"<h1>H2</h1>"},
    {"MixedForms", kPage, u"title|<div id=\"main\">|h1,class=big", 0, false, false, false, 0, u"", u"",
     u"<title>T</title>\r\n<div id=main class='navbar top'>N</div>\r\n<h1 class='big'>H</h1>"},
    {"MiddlePathFindsNothing", u"<a>1</a><c>3</c>", u"a|b|c", 0, false, false, false, 0, u"", u"",
     u"<a>1</a>\r\n\r\n<c>3</c>"},
    {"FirstPathFindsNothing", u"<b>2</b><c>3</c>", u"a|b|c", 0, false, false, false, 0, u"", u"",
     u"<b>2</b>\r\n<c>3</c>"},
    {"LastPathFindsNothing", u"<a>1</a><b>2</b>", u"a|b|c", 0, false, false, false, 0, u"", u"",
     u"<a>1</a>\r\n<b>2</b>\r\n"},
    {"SameElementTwice", u"<a>1</a>", u"a|a", 0, false, false, false, 0, u"", u"", u"<a>1</a>\r\n<a>1</a>"},
    {"NoPaths", kPage, u" | ", 0, false, false, false, 0, u"", u"", u""},
    {"LastOfEachPath", u"<a>1</a><b>x</b><a>2</a><b>y</b>", u"a|b", 0, false, false, false, -1, u"", u"",
     u"<a>2</a>\r\n<b>y</b>"},
    {"NegativeIndexBeyondStart", u"<a>1</a><a>2</a><b>y</b>", u"a|b", 0, false, false, false, -2, u"", u"",
     u"<a>1</a>\r\n"},
    {"NegativeIndexTooFar", u"<a>1</a><a>2</a>", u"a", 0, false, false, false, -3, u"", u"", u""},
    {"AllElementsInOrder", u"<p>1</p><div><p>2</p></div><p>3</p>", u"p", 0, false, false, true, 0, u"", u"",
     u"<p>1</p>\r\n<p>2</p>\r\n<p>3</p>"},
    {"DeleteAllOuterTakesInner", u"a<div>1<div>2</div></div>b<div>3</div>c", u"div", 0, false, true, true, 0, u"", u"",
     u"abc"},
    {"DeleteRemovesFirstOccurrence", u"<b>z</b><div><b>z</b></div>", u"b", 0, false, true, false, 1, u"", u"",
     u"<div><b>z</b></div>"},
    {"DeleteNothingFoundKeepsText", u"<a>1</a>", u"q", 0, false, true, false, 0, u"", u"", u"<a>1</a>"},
    {"DeleteNextPathSeesChangedText", u"<i><b>x</b></i><b>y</b>", u"i|b", 0, false, true, false, 0, u"", u"", u""},
    {"ExcludeKeywordInStartTag", u"<div class=\"Hidden\">a</div><div>hidden text</div>", u"div", 0, false, false, true,
     0, u"hidden", u"", u"<div>hidden text</div>"},
    {"ExcludeOneOfSeveral", u"<p id=ad>1</p><p class=x>2</p><p>3</p>", u"p", 0, false, false, true, 0, u"zz|AD", u"",
     u"<p class=x>2</p>\r\n<p>3</p>"},
    {"ProtectSkipsContainerAndRemembered", u"<div><p><div>q</div></p></div><div>y</div>", u"div", 0, false, false, true,
     0, u"", u"p", u"<div>y</div>"},
    {"ProtectWithoutInnerElement", u"<div>a</div><div><p>b</p></div>", u"div", 0, false, false, true, 0, u"", u"span|p",
     u"<div>a</div>"},
};

// The fixture runs each row of kCases through ExtractByTagPaths.
class ExtractByTagPathsTest : public testing::TestWithParam<ExtractCase> {};

// ExtractByTagPaths rewrites the given text in place, so the check compares text itself
// afterwards. The fifth and tenth arguments are fixed at 0 and 100 here.
TEST_P(ExtractByTagPathsTest, Extracts) {
    const ExtractCase& c = GetParam();
    rg_QiaolunWangYeJieXiLei parser;
    CWString text(c.page);
    parser.ExtractByTagPaths(text, c.paths, c.mode, c.matchAll, 0, c.deleteMode, c.allElements, c.index, c.exclude, 100,
                             c.protect);
    EXPECT_EQ(text, CWString(c.expected));
}

// Each instance is named after its row, so a failure reports the case name rather than an index.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractByTagPathsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExtractCase>& row) { return std::string(row.param.name); });

// Changing the fifth argument from 0 to -7 and the tenth from 100 to 3 must leave the extracted
// text identical. Both calls share one parser, so nothing kept from the first call may alter the
// second.
TEST(ExtractByTagPaths, PlaceholderArgumentsHaveNoEffect) {
    CWString a(kPage);
    CWString b(kPage);
    rg_QiaolunWangYeJieXiLei parser;
    parser.ExtractByTagPaths(a, u"h1|title", 0, false, 0, false, false, 0, u"", 100, u"");
    parser.ExtractByTagPaths(b, u"h1|title", 0, false, -7, false, false, 0, u"", 3, u"");
    EXPECT_EQ(a, b);
}

// Elements from every path go into one list ordered by start position, so the div lands between
// the two p elements.
TEST(CollectElements, AllPathsOrderedByStart) {
    rg_QiaolunWangYeJieXiLei parser;
    parser.CollectElements(u"<p>1</p><div>2</div><p>3</p>", u"p|div", 0, false);
    ASSERT_EQ(parser.Elements.GetCount(), 3);
    EXPECT_EQ(parser.GetElementText(0), CWString(u"<p>1</p>"));
    EXPECT_EQ(parser.GetElementText(1), CWString(u"<div>2</div>"));
    EXPECT_EQ(parser.GetElementText(2), CWString(u"<p>3</p>"));
    // No path at all collects every element.
    parser.CollectElements(u"<a>1</a><b/>", u"", 0, false);
    EXPECT_EQ(parser.Elements.GetCount(), 2);
}

// The paths are tried in the order written, and the first path that finds anything wins. Here q
// finds nothing and b is returned even though i comes earlier in the page. If no path finds
// anything, the result is empty.
TEST(FindFirstOfPaths, FirstPathThatFinds) {
    rg_QiaolunWangYeJieXiLei parser;
    EXPECT_EQ(parser.FindFirstOfPaths(u"<i>1</i><b>2</b>", u"q|b|i"), CWString(u"<b>2</b>"));
    EXPECT_EQ(parser.FindFirstOfPaths(u"<i>1</i>", u"q|s"), CWString());
}

} // namespace
