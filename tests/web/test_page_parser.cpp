// The element search of the web-page parser: one tag path at a time.
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "base/MessagePump.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"
#include "text/KeywordList.h"
#include "web/HtmlTag.h"
#include "web/detail/TagPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using rg_test_print::PrintTo;

struct SearchCase {
    const char* name;
    const char16_t* page;
    const char16_t* path;
    int mode;
    bool matchAll;
    int index;
    const char16_t* expected;
};

const SearchCase kSearchCases[] = {
    {"NestedSameNameOuter", u"<div><div>a</div></div>", u"div", 0, false, 0, u"<div><div>a</div></div>"},
    {"NestedSameNameInner", u"<div><div>a</div></div>", u"div", 0, false, 1, u"<div>a</div>"},
    {"NestedSameNameBeyond", u"<div><div>a</div></div>", u"div", 0, false, 2, u""},
    {"NestedInsideOtherName", u"x<div><span><div>a</div></span>b</div>y", u"div", 0, false, 0,
     u"<div><span><div>a</div></span>b</div>"},
    {"SiblingsAfterNested", u"<div><div>a</div></div><div>b</div>", u"div", 0, false, 2, u"<div>b</div>"},
    {"NoEndTag", u"<div>abc", u"div", 0, false, 0, u"<div>"},
    {"SelfClosing", u"<br/>x</br>", u"br", 0, false, 0, u"<br/>"},
    {"NestedSelfClosingCountsAsOpening", u"<p><p/></p></p>", u"p", 0, false, 0, u"<p><p/></p></p>"},
    {"EndTagWithBlankNotRecognised", u"<div>a</div >", u"div", 0, false, 0, u"<div>"},
    {"LongerNameIsNotTheTag", u"<divx>a</divx><div2>b<div>c</div>", u"div", 0, false, 0, u"<div>c</div>"},
    {"HyphenEndsTheName", u"<div-a>z", u"div", 0, false, 0, u"<div-a>"},
    {"UpperCasePageShortForm", u"<DIV CLASS='Nav'>x</DIV>", u"div,class=nav", 0, false, 0, u"<DIV CLASS='Nav'>x</DIV>"},
    {"UpperCasePageStartTagForm", u"<DIV CLASS='Nav'>x</DIV>", u"<div class='NAV'>", 0, false, 0,
     u"<DIV CLASS='Nav'>x</DIV>"},
    {"GreaterInQuotesEndsStartTag", u"<div title=\"a>b\" class=x>t</div>", u"div,class=x", 0, false, 0, u""},
    {"GreaterInQuotesPlainPath", u"<div title=\"a>b\" class=x>t</div>", u"div", 0, false, 0,
     u"<div title=\"a>b\" class=x>t</div>"},
    {"ContainsModeMatchesLongerValue", u"<div class='navbar top'>x</div>", u"div,class=nav", 1, false, 0,
     u"<div class='navbar top'>x</div>"},
    {"EqualModeNeedsWholeWord", u"<div class='navbar top'>x</div>", u"div,class=nav", 0, false, 0, u""},
    {"NameContainedMode2", u"<a data-id=7>x</a>", u"a,id=7", 2, false, 0, u"<a data-id=7>x</a>"},
    {"ValueContainedMode3NeedsEqualName", u"<a data-id=77>x</a>", u"a,id=7", 3, false, 0, u""},
    {"ShortFormAnyName", u"<h1 class=title>a</h1><p class=\"Title\">b</p>", u",class=title", 0, false, 1,
     u"<p class=\"Title\">b</p>"},
    {"ShortFormSkipsEndTags", u"<b>x</b class=title><i class=title>y</i>", u",class=title", 0, false, 0,
     u"<i class=title>y</i>"},
    {"OneConditionSuffices", u"<div>0</div><div id=a>1</div><div id=c class=d>3</div>", u"div,id,class", 0, false, 0,
     u"<div id=a>1</div>"},
    {"MatchAllNeedsEvery", u"<div>0</div><div id=a>1</div><div id=c class=d>3</div>", u"div,id,class", 0, true, 0,
     u"<div id=c class=d>3</div>"},
    {"AttributeWithoutEqualsIsAbsent", u"<div disabled>x</div>", u"div,disabled", 0, false, 0, u""},
    {"StyleWithEqualsAsksPresence", u"<div>a</div><div style=\"\">b</div>", u"div,style=", 0, false, 0,
     u"<div style=\"\">b</div>"},
    {"TwoWordsOfOneValue", u"<div class='a'>1</div><div class='b a'>2</div>", u"div,class=a b", 0, true, 0,
     u"<div class='b a'>2</div>"},
    {"KeywordModeAny", u"<div class=nav>x</div>", u"div|NAV|zzz", 4, false, 0, u"<div class=nav>x</div>"},
    {"KeywordModeAll", u"<div class=nav>x</div>", u"div|nav|zzz", 4, true, 0, u""},
    {"KeywordModeWithoutKeywords", u"<div class=nav>x</div>", u"div", 4, false, 0, u""},
    {"NoGreaterThanAfterStart", u"<div", u"div", 0, false, 0, u""},
    {"EmptyPage", u"", u"div", 0, false, 0, u""},
    {"CjkContentKeptWhole", u"<p>\u5de7\u7eb6</p>", u"p", 0, false, 0, u"<p>\u5de7\u7eb6</p>"},
};

class FindElementsTest : public testing::TestWithParam<SearchCase> {};

TEST_P(FindElementsTest, Indexed) {
    const SearchCase& c = GetParam();
    rg_QiaolunWangYeJieXiLei parser;
    EXPECT_EQ(parser.FindElements(c.page, c.path, c.mode, c.matchAll, c.index, false), CWString(c.expected));
    EXPECT_EQ(parser.LowerTextSize, 0);
    EXPECT_TRUE(parser.LowerText.IsEmpty());
}

// Collecting records the same elements, in the same order, as the indexed
// search finds one by one.
TEST_P(FindElementsTest, CollectingAgreesWithIndexed) {
    const SearchCase& c = GetParam();
    rg_QiaolunWangYeJieXiLei collector;
    const int count = std::stoi(collector.FindElements(c.page, c.path, c.mode, c.matchAll, -1, false).ToUtf8());
    ASSERT_EQ(count, collector.Elements.GetCount());
    rg_QiaolunWangYeJieXiLei single;
    for (int k = 0; k <= count; ++k) {
        EXPECT_EQ(collector.GetElementText(k), single.FindElements(c.page, c.path, c.mode, c.matchAll, k, false))
            << "element " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindElementsTest, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& row) { return std::string(row.param.name); });

TEST(FindElements, CollectingRecordsByteOffsetsAndNesting) {
    rg_QiaolunWangYeJieXiLei parser;
    EXPECT_EQ(parser.FindElements(u"<div><div>a</div></div>", u"div", 0, false, -1, false), CWString(u"2"));
    ASSERT_EQ(parser.Elements.GetCount(), 2);
    const auto* outer = parser.Elements.GetAs<rg_QiaolunWeiZhiLei>(0);
    const auto* inner = parser.Elements.GetAs<rg_QiaolunWeiZhiLei>(1);
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->Start, 0);
    EXPECT_EQ(outer->End, 46);
    EXPECT_EQ(outer->NestedCount, 1);
    EXPECT_EQ(inner->Start, 10);
    EXPECT_EQ(inner->End, 34);
    EXPECT_EQ(inner->NestedCount, 0);
    EXPECT_EQ(parser.GetElementText(-1), CWString());
    EXPECT_EQ(parser.GetElementText(2), CWString());

    // Append adds, an indexed search leaves the collected page in place.
    EXPECT_EQ(parser.FindElements(u"<div>b</div>", u"div", 0, false, -1, true), CWString(u"3"));
    EXPECT_EQ(parser.FindElements(u"<p>other</p>", u"p", 0, false, 0, false), CWString(u"<p>other</p>"));
    EXPECT_EQ(parser.LastElementText, CWString(u"<p>other</p>"));
    EXPECT_EQ(parser.GetElementText(2), CWString(u"<div>b</div>"));
    EXPECT_EQ(parser.FindElements(u"<p>x</p>", u"q", 0, false, 0, false), CWString());
    EXPECT_EQ(parser.GetElementText(2), CWString(u"<div>b</div>"));
    EXPECT_EQ(parser.LastElementText, CWString(u"<p>other</p>"));
}

// Random tag soups: the one-sweep collection must find the very ends that the
// step-by-step count of an indexed search finds, nesting counts included.
TEST(FindElements, CollectingAgreesWithIndexedOnTagSoup) {
    const char16_t* pieces[] = {u"<div>", u"</div>", u"<div/>", u"<DIV class=a>", u"</div >", u"<divx>",
                                u"x",     u"<p>",    u"</p>",   u"<p/>",          u"</>",     u"< >",
                                u"<",     u">",      u"<a/b>",  u"</ab>",         u"\u4e2d"};
    const char16_t* paths[] = {u"div", u"p", u"", u"div,class=a", u",class", u"ab"};
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        CWString page;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            page += pieces[random() % std::size(pieces)];
        }
        for (const char16_t* path : paths) {
            rg_QiaolunWangYeJieXiLei collector;
            collector.FindElements(page, path, 0, false, -1, false);
            for (int k = 0; k < collector.Elements.GetCount(); ++k) {
                rg_QiaolunWangYeJieXiLei single;
                ASSERT_EQ(single.FindElements(page, path, 0, false, k, false), collector.GetElementText(k))
                    << page.ToUtf8() << " path " << CWString(path).ToUtf8() << " element " << k;
            }
        }
    }
}

// Start tags that share one ">" (each one's text runs to it), element names
// holding "<", quotes and "=" everywhere: the elements collected are those
// whose own start tag text, read alone by ParseHtmlTag or MatchKeywordList,
// matches the path, and the nesting agrees with the indexed search.
TEST(FindElements, OverlappingStartTagsMatchAsEachAlone) {
    const char16_t* pieces[] = {u"<div", u"<div ", u" ",    u"a=", u"class=x", u"class=", u"x",      u"\"",  u"'", u"=",
                                u"<",    u">",     u"\r\n", u"/",  u"</div>",  u"<a<b",   u"</a<b>", u"y z", u"\t"};
    struct PathRow {
        const char16_t* path;
        int mode;
        bool matchAll;
    };
    const PathRow paths[] = {{u"div,class=x", 0, false}, {u"div,class=x,a", 0, true}, {u",class=x", 0, false},
                             {u",class", 1, false},      {u"div|x|a=", 4, false},     {u"div|x|a=", 4, true},
                             {u"<div a='y z'>", 0, true}};
    std::mt19937 random(29);
    for (int round = 0; round < 400; ++round) {
        CWString page;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            page += pieces[random() % std::size(pieces)];
        }
        const CWString lower = page.ToLower();
        for (const PathRow& row : paths) {
            const web_detail::TagPath tagPath = web_detail::ReadTagPath(row.path, row.mode);
            // The start tags one by one, as the search steps define them.
            std::string expected;
            const CWString pattern = u"<" + tagPath.Name;
            for (int at = lower.Find(pattern.View()); at >= 0; at = lower.Find(pattern.View(), at + 1)) {
                const int next = at + pattern.GetLength();
                const char16_t after = lower.At(next);
                if (pattern.GetLength() > 1 && ((after >= u'0' && after <= u'9') || (after >= u'a' && after <= u'z'))) {
                    continue;
                }
                const int close = lower.Find(u">", at + 1);
                if (close < 0) {
                    break;
                }
                const CWString tag = page.Mid(at, close - at + 1);
                if (tagPath.Name.IsEmpty() && tag.StartsWith(u"</")) {
                    continue;
                }
                bool matched = true;
                if (tagPath.KeywordForm) {
                    matched = MatchKeywordList(tag, tagPath.Keywords, row.matchAll ? KeywordMatchAll : KeywordMatchAny,
                                               CWString(), CWString::Const(u"|"));
                } else if (!tagPath.Conditions.empty()) {
                    CObjectArray pairs;
                    ParseHtmlTag(tag, pairs);
                    matched = web_detail::AttributesMatch(tagPath.Conditions, pairs, row.mode, row.matchAll);
                }
                if (matched) {
                    expected += std::to_string(at) + " ";
                }
            }
            rg_QiaolunWangYeJieXiLei collector;
            collector.FindElements(page, row.path, row.mode, row.matchAll, -1, false);
            std::string starts;
            for (int k = 0; k < collector.Elements.GetCount(); ++k) {
                starts += std::to_string(collector.Elements.GetAs<rg_QiaolunWeiZhiLei>(k)->Start / 2) + " ";
            }
            ASSERT_EQ(starts, expected) << page.ToUtf8() << " path " << CWString(row.path).ToUtf8();
            for (int k = 0; k <= collector.Elements.GetCount(); ++k) {
                rg_QiaolunWangYeJieXiLei single;
                ASSERT_EQ(single.FindElements(page, row.path, row.mode, row.matchAll, k, false),
                          collector.GetElementText(k))
                    << page.ToUtf8() << " path " << CWString(row.path).ToUtf8() << " element " << k;
            }
        }
    }
}

// Pages that made the pass read the page once per start tag or once per
// element name cost a small multiple of their size: start tags sharing one
// far ">" (plain, waiting for a value, alternating quotes, names holding
// "<"), tens of thousands of distinct names, and the keyword form.
TEST(FindElements, HostilePagesCostASmallMultipleOfTheirSize) {
    const auto repeat = [](std::u16string_view piece, int times, std::u16string_view tail) {
        std::u16string page;
        for (int i = 0; i < times; ++i) {
            page += piece;
        }
        page += tail;
        return CWString(page);
    };
    const auto distinctNames = [](int count) {
        std::u16string page;
        for (int i = 0; i < count; ++i) {
            const std::u16string name(CWString::FromUtf8("n" + std::to_string(i)).View());
            page += u"<" + name + u" class=x>t</" + name + u">";
        }
        return CWString(page);
    };
    struct Row {
        const char* name;
        CWString page;
        const char16_t* path;
        int mode;
        int expectedCount;
    };
    constexpr int kTimes = 20000;
    const Row rows[] = {
        {"shared_close", repeat(u"<div ", kTimes, u">"), u"div,class=x", 0, 0},
        {"shared_close_matching", repeat(u"<div ", kTimes, u"class=x>"), u"div,class=x", 0, kTimes},
        {"waiting_values", repeat(u"<div a=", kTimes, u">"), u"div,a=x", 0, 0},
        {"alternating_quotes", repeat(u"<div a=\"", kTimes, u">"), u"div,a=x", 0, 0},
        {"names_holding_open", repeat(u"<a", kTimes, u" class=x>"), u",class=x", 0, kTimes},
        {"distinct_names", distinctNames(kTimes), u",class=x", 0, kTimes},
        {"keywords", repeat(u"<div ", kTimes, u">"), u"div|class|x", 4, 0},
    };
    for (const Row& row : rows) {
        rg_QiaolunWangYeJieXiLei parser;
        const CWString count = parser.FindElements(row.page, row.path, row.mode, false, -1, false);
        EXPECT_EQ(count, CWString::FromUtf8(std::to_string(row.expectedCount))) << row.name;
        EXPECT_LE(parser.UnitsRead, 16 * static_cast<std::int64_t>(row.page.GetLength()))
            << row.name << ": " << row.page.GetLength() << " units";
    }
}

// A stop asked for at any point of the pass ends it within a bounded number
// of units read, whatever is left of the page.
TEST(FindElements, AStopEndsThePassPromptly) {
    std::u16string page;
    for (int i = 0; i < 40000; ++i) {
        page += u"<div ";
    }
    page += u">";
    for (int i = 0; i < 20000; ++i) {
        const std::u16string name(CWString::FromUtf8("n" + std::to_string(i)).View());
        page += u"<" + name + u" class=x></" + name + u">";
    }
    const CWString text(page);
    for (const int askedBeforeStop : {1, 2, 100, 39999, 40003, 40010, 60000}) {
        rg_QiaolunWangYeJieXiLei parser;
        int asked = 0;
        std::int64_t unitsAtStop = -1;
        parser.Stopped = [&] {
            if (++asked < askedBeforeStop) {
                return false;
            }
            if (unitsAtStop < 0) {
                unitsAtStop = parser.UnitsRead;
            }
            return true;
        };
        parser.FindElements(text, u",class=x", 0, false, -1, false);
        if (unitsAtStop < 0) {
            ADD_FAILURE() << "never asked " << askedBeforeStop << " times (" << asked << ")";
            continue;
        }
        EXPECT_EQ(parser.LastEnd, rg_QiaolunWangYeJieXiLei::SearchEnd::Stopped) << askedBeforeStop;
        EXPECT_LE(parser.UnitsRead - unitsAtStop, std::int64_t{1} << 17) << askedBeforeStop;
    }
}

// Element names holding "<": pages of such names in every shape the
// collection counts differently (distinct names, names sharing their front,
// names made of "<" alone whose start tags overlap in runs, "/" dropped from
// names, end tags holding "<" of names no start tag has) end each element
// where the indexed search's step-by-step count ends it.
TEST(FindElements, NamesHoldingOpenEndWhereTheIndexedSearchEndsThem) {
    const char16_t* pieces[] = {u"<a<b", u"</a<b>",   u"<<",    u"</<>",    u"</<<>",  u"<a<",      u"</a<>", u"<a",
                                u"</a>", u" class=x", u">",     u"t",       u"/",      u"<",        u"</",    u"<a/<b",
                                u"<A<B", u"</A<b>",   u"<a<b<", u"</a<b<>", u"<x<a<b", u"</x<a<b>", u" ",     u"\r\n"};
    const char16_t* paths[] = {u",class=x", u"", u",class", u"a<b", u"<a<b class=x>"};
    std::mt19937 random(41);
    for (int round = 0; round < 400; ++round) {
        CWString page;
        const int length = static_cast<int>(random() % 50);
        for (int i = 0; i < length; ++i) {
            page += pieces[random() % std::size(pieces)];
        }
        for (const char16_t* path : paths) {
            rg_QiaolunWangYeJieXiLei collector;
            collector.FindElements(page, path, 0, false, -1, false);
            for (int k = 0; k <= collector.Elements.GetCount(); ++k) {
                rg_QiaolunWangYeJieXiLei single;
                ASSERT_EQ(single.FindElements(page, path, 0, false, k, false), collector.GetElementText(k))
                    << page.ToUtf8() << " path " << CWString(path).ToUtf8() << " element " << k;
            }
        }
    }
}

// Pages of many element names holding "<" that made the collection read the
// page once per name cost, by units read, a small multiple of a plain page
// of distinct names of the same size.
TEST(FindElements, NamesHoldingOpenCostASmallMultipleOfAPlainPage) {
    constexpr int kNames = 3000;
    const auto pageOf = [](int count, const std::function<std::u16string(const std::u16string&)>& element) {
        std::u16string page;
        for (int i = 0; i < count; ++i) {
            page += element(std::u16string(CWString::FromUtf8(std::to_string(i)).View()));
        }
        return page;
    };
    // Names made of "<" alone, one end tag each, then runs of "<" in which
    // every start tag of every such name overlaps all the others.
    const auto openRuns = [](int longest, int runs) {
        std::u16string page;
        for (int k = 1; k <= longest; ++k) {
            page += u"</" + std::u16string(static_cast<size_t>(k), u'<') + u">";
        }
        for (int r = 0; r < runs; ++r) {
            page += std::u16string(static_cast<size_t>(longest) + 1, u'<') + u" class=x>t";
        }
        return page;
    };
    struct Row {
        const char* name;
        std::u16string page;
    };
    const Row rows[] = {
        {"distinct", pageOf(kNames, [](const std::u16string& i) { return u"<a<" + i + u" class=x>t</a<" + i + u">"; })},
        {"shared_front",
         pageOf(kNames, [](const std::u16string& i) { return u"<ab<cd<" + i + u"<e class=x>t</ab<cd<" + i + u"<e>"; })},
        {"slash_dropped",
         pageOf(kNames, [](const std::u16string& i) { return u"<a/<" + i + u" class=x>t</a<" + i + u">"; })},
        {"open_runs", openRuns(300, 300)},
    };
    for (const Row& row : rows) {
        const CWString page(row.page);
        std::u16string plain;
        for (int i = 0; plain.size() < row.page.size(); ++i) {
            const std::u16string name(CWString::FromUtf8("n" + std::to_string(i)).View());
            plain += u"<" + name + u" class=x>t</" + name + u">";
        }
        rg_QiaolunWangYeJieXiLei plainParser;
        plainParser.FindElements(CWString(plain), u",class=x", 0, false, -1, false);
        rg_QiaolunWangYeJieXiLei parser;
        parser.FindElements(page, u",class=x", 0, false, -1, false);
        EXPECT_EQ(parser.LastEnd, rg_QiaolunWangYeJieXiLei::SearchEnd::Complete) << row.name;
        EXPECT_GT(parser.Elements.GetCount(), 0) << row.name;
        EXPECT_LE(parser.UnitsRead, 20 * plainParser.UnitsRead)
            << row.name << ": " << page.GetLength() << " units, plain page " << plain.size();
    }
}

// A stop asked for anywhere in the collection of a page of names holding
// "<" (while start tags are found, names are made, their start tags are
// counted or their ends resolved) ends it within a bounded number of units
// read. The stops come at shares of the work of a whole pass.
TEST(FindElements, AStopEndsThePassOverNamesHoldingOpenPromptly) {
    std::u16string page;
    for (int i = 0; i < 2000; ++i) {
        const std::u16string n(CWString::FromUtf8(std::to_string(i)).View());
        page += u"<a<" + n + u" class=x>t</a<" + n + u">";
    }
    for (int k = 1; k <= 100; ++k) {
        page += u"</" + std::u16string(static_cast<size_t>(k), u'<') + u">";
    }
    for (int r = 0; r < 100; ++r) {
        page += std::u16string(100, u'<') + u" class=x>t";
    }
    // Then text far longer than the allowance, broken by "<" that begins no
    // tag: the start tags are counted over it in many short steps, and a
    // count that ignored the stop would read it to its end.
    for (int k = 0; k < 32; ++k) {
        page += u"< " + std::u16string(16 * 1024, u'x');
    }
    const CWString text(page);
    std::int64_t whole = 0;
    {
        rg_QiaolunWangYeJieXiLei parser;
        parser.FindElements(text, u",class=x", 0, false, -1, false);
        ASSERT_EQ(parser.LastEnd, rg_QiaolunWangYeJieXiLei::SearchEnd::Complete);
        whole = parser.UnitsRead;
    }
    for (const int percent : {0, 10, 25, 40, 50, 60, 75, 90, 95, 99}) {
        const std::int64_t stopAt = whole * percent / 100;
        rg_QiaolunWangYeJieXiLei parser;
        int askedAfterStop = 0;
        std::int64_t unitsAtStop = -1;
        parser.Stopped = [&] {
            if (parser.UnitsRead < stopAt) {
                return false;
            }
            if (unitsAtStop < 0) {
                unitsAtStop = parser.UnitsRead;
            }
            ++askedAfterStop;
            return true;
        };
        parser.FindElements(text, u",class=x", 0, false, -1, false);
        if (unitsAtStop < 0) {
            // Not asked again before the end: the pass was that close to it.
            EXPECT_LE(whole - stopAt, std::int64_t{1} << 17) << "never asked after " << stopAt << " of " << whole;
            continue;
        }
        EXPECT_EQ(parser.LastEnd, rg_QiaolunWangYeJieXiLei::SearchEnd::Stopped) << percent;
        EXPECT_EQ(askedAfterStop, 1) << "nothing is asked once stopped";
        EXPECT_LE(parser.UnitsRead - unitsAtStop, std::int64_t{1} << 17)
            << "stopped at " << stopAt << " of " << whole << " units";
    }
}

TEST(FindElements, NestedCountOfLiteralStepping) {
    rg_QiaolunWangYeJieXiLei parser;
    // Three openings, two end tags: the outer p never balances.
    EXPECT_EQ(parser.FindElements(u"<p><p><p/></p></p>", u"p", 0, false, 0, false), CWString(u"<p>"));
    EXPECT_EQ(parser.TagCounts[0], 2);
    EXPECT_EQ(parser.TagCounts[1], 1);
}

TEST(FindElements, ProcessesMessagesWhileSearching) {
    int pumps = 0;
    SetMessagePumpForTests([&pumps] { ++pumps; });
    rg_QiaolunWangYeJieXiLei parser;
    parser.FindElements(u"<div>1</div><div>2</div><div>3</div>", u"div", 0, false, -1, false);
    SetMessagePumpForTests({});
    // At least one per start tag step and one for the step that ends the search.
    EXPECT_GE(pumps, 4);
}

// Each start tag is found once: one message step per start tag and one for
// the search that ends the pass, whatever the path's kind.
TEST(FindElements, ProcessesMessagesOncePerStartTag) {
    struct Row {
        const char16_t* page;
        const char16_t* path;
        int startTags; // as the path's pattern finds them
    };
    const Row rows[] = {
        {u"<div>1</div><div>2</div><div class=x>3</div>", u"div", 3},
        {u"<div>1</div><div>2</div><div class=x>3</div>", u"div,class=x", 3},
        {u"<div>1</div><p class=x>2</p><div class=x>3</div>", u",class=x", 6},
        {u"<div <div <div class=x>1</div>", u"div,class=x", 3},
        {u"<div class=nav><b>x</b></div>", u"div|nav", 1},
    };
    for (const Row& row : rows) {
        int pumps = 0;
        SetMessagePumpForTests([&pumps] { ++pumps; });
        rg_QiaolunWangYeJieXiLei parser;
        parser.FindElements(row.page, row.path, CWString(row.path).Find(u'|') >= 0 ? 4 : 0, false, -1, false);
        SetMessagePumpForTests({});
        EXPECT_EQ(pumps, row.startTags + 1) << CWString(row.page).ToUtf8() << " / " << CWString(row.path).ToUtf8();
    }
}

TEST(FindStartTag, AcceptsOnlyWholeNames) {
    rg_QiaolunWangYeJieXiLei parser;
    parser.LowerText = CMemBlock::FromText(u"<divx><div2><div_a><div");
    parser.LowerTextSize = parser.LowerText.GetSize();
    const CMemBlock pattern = CMemBlock::FromText(u"<div");
    std::int32_t position = -1;
    parser.FindStartTag(pattern, pattern.GetSize(), position);
    EXPECT_EQ(position, 24); // "<div_a" at unit 12
    parser.FindStartTag(pattern, pattern.GetSize(), position);
    EXPECT_EQ(position, 38); // "<div" at the end of the text
    parser.FindStartTag(pattern, pattern.GetSize(), position);
    EXPECT_EQ(position, -1);
}

TEST(FindStartTag, CountNestedTagsBalancesOnTheSecondEndTag) {
    rg_QiaolunWangYeJieXiLei parser;
    parser.LowerText = CMemBlock::FromText(u"<div><div>a</div></div>");
    parser.LowerTextSize = parser.LowerText.GetSize();
    parser.NestStartPattern = CMemBlock::FromText(u"<div");
    parser.NestStartPatternSize = parser.NestStartPattern.GetSize();
    parser.EndPattern = CMemBlock::FromText(u"</div>");
    parser.EndPatternSize = parser.EndPattern.GetSize();
    std::int32_t position = 0;
    EXPECT_FALSE(parser.CountNestedTags(0, 22, position));
    EXPECT_EQ(position, 10);
    EXPECT_TRUE(parser.CountNestedTags(position, 34, position));
    EXPECT_EQ(parser.TagCounts[0], 1);
    EXPECT_EQ(parser.TagCounts[1], 1);
    EXPECT_EQ(position, 22);
}

CObjectArray Records(std::initializer_list<std::pair<int, int>> spans) {
    CObjectArray list;
    for (const auto& [start, end] : spans) {
        auto* record = new rg_QiaolunWeiZhiLei();
        record->Start = start;
        record->End = end;
        list.Add(record);
    }
    return list;
}

std::string Starts(const CObjectArray& list) {
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        text += std::to_string(list.GetAs<rg_QiaolunWeiZhiLei>(i)->Start) + " ";
    }
    return text;
}

TEST(SortElements, ByStartAndByLengthDescending) {
    CObjectArray list = Records({{40, 50}, {0, 100}, {10, 20}, {60, 61}, {30, 90}});
    SortElementsByStart(list);
    EXPECT_EQ(Starts(list), "0 10 30 40 60 ");
    SortElementsByLengthDescending(list);
    // Equal lengths keep the order the Shell sort leaves them in.
    EXPECT_EQ(Starts(list), "0 30 40 10 60 ");
    CObjectArray empty;
    SortElementsByStart(empty);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(PageParser, CopyAndStreamKeepEveryField) {
    rg_QiaolunWangYeJieXiLei parser;
    parser.FindElements(u"<div><div>a</div></div>", u"div", 0, false, -1, false);
    parser.FindElements(u"<b>x</b>", u"b", 0, false, 0, false);
    rg_QiaolunWangYeJieXiLei copy;
    copy.CopyFrom(parser);
    EXPECT_TRUE(copy.Equals(&parser));
    EXPECT_EQ(copy.GetElementText(1), CWString(u"<div>a</div>"));

    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        parser.SaveToStream(out);
    }
    rg_QiaolunWangYeJieXiLei loaded;
    ObjectStream in = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(in);
    ASSERT_TRUE(in.IsGood());
    EXPECT_TRUE(loaded.Equals(&parser));

    rg_QiaolunWangYeJieXiLei untouched;
    ObjectStream shortIn = ObjectStream::Reader(bytes.GetData(), bytes.GetSize() - 1);
    untouched.LoadFromStream(shortIn);
    EXPECT_FALSE(shortIn.IsGood());
    EXPECT_EQ(untouched.Elements.GetCount(), 0);
}

} // namespace
