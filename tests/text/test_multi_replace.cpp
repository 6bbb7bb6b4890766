/*
 * Checks ReplaceTextItems in its two modes. Item by item applies each find item in turn to the
 * text the previous one left. All positions works from the unchanged text and rebuilds it once,
 * through BuildReplacedText, which is also tested directly. The kModeCases rows run through one
 * parameterised test that calls both modes on a fresh copy of the subject. Further tests cover the
 * title placeholder, a separate result text, lists given by the caller with exclusions,
 * null-object lists, and how often the message pump runs.
 */
#include "text/MultiReplace.h"

#include "base/MessagePump.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rg_test_print::PrintTo;

// One scenario per row. finds and replacements are "|"-separated lists paired by position, and the
// last two fields are the expected subject after each mode.
struct ModeCase {
    const char* name;
    const char16_t* subject;
    const char16_t* finds;
    const char16_t* replacements;
    // Rows with 0 replace every match, and CountOne with 1 replaces only the first.
    int count;
    // When true, an empty replacement item takes the first replacement instead of deleting its
    // match: EmptyTakesFirst gives XX where EmptyReplacementDeletes gives X.
    bool emptyTakesFirst;
    // Folding covers ASCII only, so the fullwidth letters in IgnoreCaseAscii stay unmatched.
    bool ignoreCase;
    const char16_t* itemByItem;
    const char16_t* allPositions;
};

// Worked rows. In ChainedPairs, item by item turns ab into x and then x into y, while all
// positions sees only the original ab and gives x. In LongerMatchAtSameStartWins, all positions
// keeps the longer abc match at 0 and gives 2d, while item by item replaces ab first, so abc is
// never found. In CountTwoOverlapping, all positions gives baa, which fits the count of two being
// spent on the overlapping matches at 0 and 1, with the second dropped on rebuild.
const ModeCase kModeCases[] = {
    {"ChainedPairs", u"ab", u"ab|x", u"x|y", 0, false, false, u"y", u"x"},
    {"LongerMatchAtSameStartWins", u"abcd", u"ab|abc", u"1|2", 0, false, false, u"1cd", u"2d"},
    {"LaterStartInsideLonger", u"abcd", u"bc|abc", u"1|2", 0, false, false, u"a1d", u"2d"},
    {"OverlappingMatchesOfOneItem", u"aaaa", u"aa", u"b", 0, false, false, u"bb", u"bb"},
    {"CountOne", u"aaa", u"a", u"b", 1, false, false, u"baa", u"baa"},
    {"FirstMatchOnly", u"aaa", u"x|a", u"1|2", -2, false, false, u"222", u"2aa"},
    {"EmptyTakesFirst", u"ab", u"a|b", u"X|", 0, true, false, u"XX", u"XX"},
    {"EmptyReplacementDeletes", u"ab", u"a|b", u"X|", 0, false, false, u"X", u"X"},
    {"IgnoreCaseAscii", u"abc-AbC-ＡＢＣ", u"ABC", u"z", 0, false, true, u"z-z-ＡＢＣ", u"z-z-ＡＢＣ"},
    {"CaseSensitive", u"abc-ABC", u"ABC", u"z", 0, false, false, u"abc-z", u"abc-z"},
    {"EmptyFindItemChangesNothing", u"abc", u"|b", u"x|y", 0, false, false, u"ayc", u"ayc"},
    {"NoMatch", u"abc", u"q", u"x", 0, false, false, u"abc", u"abc"},
    {"MissingReplacementsReadEmpty", u"a-b-c", u"a|b|c", u"1", 0, false, false, u"1--", u"1--"},
    {"CountTwoOverlapping", u"aaaa", u"aa", u"b", 2, false, false, u"bb", u"baa"},
};

class ReplaceTextItemsTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ReplaceTextItemsTest, BothModes) {
    const ModeCase& c = GetParam();
    for (const bool allPositions : {false, true}) {
        // Each mode gets a fresh subject, because the call rewrites it in place.
        CWString subject(c.subject);
        // With null result, lists and title, the subject itself is rewritten, and finds and
        // replacements are split from the texts by the "|" separator.
        ReplaceTextItems(subject, CWString(c.finds), CWString(c.replacements), c.ignoreCase, c.count, CWString(u"|"),
                         c.emptyTakesFirst, nullptr, nullptr, nullptr, nullptr, allPositions, CWString());
        EXPECT_EQ(subject, CWString(allPositions ? c.allPositions : c.itemByItem))
            << (allPositions ? "all positions" : "item by item");
    }
}

// The name generator uses the row name, so a failure reports its scenario.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTextItemsTest, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

TEST(ReplaceTextItems, TitlePlaceholder) {
    const CWString title(u"T");
    for (const bool allPositions : {false, true}) {
        CWString subject(u"a-b");
        ReplaceTextItems(subject, CWString(u"a"), CWString(u"[标题]"), false, 0, CWString(u"|"), false, nullptr,
                         nullptr, nullptr, nullptr, allPositions);
        // Without a title: item by item deletes, all positions inserts the placeholder itself.
        EXPECT_EQ(subject, CWString(allPositions ? u"[标题]-b" : u"-b"));

        subject = CWString(u"a-b");
        // With a title passed, both modes put T where the placeholder stands inside the
        // replacement.
        ReplaceTextItems(subject, CWString(u"a"), CWString(u"<[标题]>"), false, 0, CWString(u"|"), false, nullptr,
                         nullptr, nullptr, &title, allPositions);
        EXPECT_EQ(subject, CWString(u"<T>-b"));
    }
    // Only the item-by-item mode puts the title into the find item.
    CWString subject(u"T.txt");
    ReplaceTextItems(subject, CWString(u"[标题]"), CWString(u"x"), false, 0, CWString(u"|"), false, nullptr, nullptr,
                     nullptr, &title, false);
    EXPECT_EQ(subject, CWString(u"x.txt"));
}

TEST(ReplaceTextItems, ResultTextLeavesTheSubject) {
    CWString subject(u"abc");
    CWString result(u"old:");
    // With a result text given, the subject keeps its content in both modes.
    ReplaceTextItems(subject, CWString(u"b"), CWString(u"X"), false, 0, CWString(u"|"), false, &result);
    EXPECT_EQ(subject, CWString(u"abc"));
    EXPECT_EQ(result, CWString(u"aXc")); // item by item starts from a copy

    result = CWString(u"old:");
    ReplaceTextItems(subject, CWString(u"b"), CWString(u"X"), false, 0, CWString(u"|"), false, &result, nullptr,
                     nullptr, nullptr, true);
    EXPECT_EQ(subject, CWString(u"abc"));
    EXPECT_EQ(result, CWString(u"old:aXc")); // the rebuild appends
}

// Lists passed by pointer take the place of the find and replacement texts, as the "ignored"
// arguments show. Exclusion items appear trimmed, since " b " excludes b.
TEST(ReplaceTextItems, GivenListsAndExclusions) {
    rg_WenBenShuZuLei finds{CWString(u"a"), CWString(u"b"), CWString(u"c")};
    rg_WenBenShuZuLei replacements{CWString(u"1"), CWString()};
    for (const bool allPositions : {false, true}) {
        CWString subject(u"abc");
        ReplaceTextItems(subject, CWString(u"ignored"), CWString(u"ignored"), false, 0, CWString(u"|"), true, nullptr,
                         &finds, &replacements, nullptr, allPositions, CWString(u" b |q"));
        // b is excluded; c has no replacement item and takes the first one.
        EXPECT_EQ(subject, CWString(u"1b1"));
    }
    // The call pads the caller's replacement list in place up to the number of find items, using
    // its first item. The second pass therefore already sees three items.
    EXPECT_EQ(replacements.GetCount(), 3);
    EXPECT_EQ(replacements.GetAt(2), CWString(u"1"));
}

TEST(ReplaceTextItems, NullObjectListsCountAsOmitted) {
    // Passed as a list, the shared null object counts as omitted, so the ";"-separated texts are
    // used instead.
    rg_WenBenShuZuLei& omitted = NullObjectOf<rg_WenBenShuZuLei>();
    CWString subject(u"ab");
    ReplaceTextItems(subject, CWString(u"a;b"), CWString(u"1;2"), false, 0, CWString(u";"), false, nullptr, &omitted,
                     &omitted, nullptr, true);
    EXPECT_EQ(subject, CWString(u"12"));
    // The null object is not filled with the split items.
    EXPECT_TRUE(omitted.IsEmpty());
}

TEST(ReplaceTextItems, PumpsBeforeEachFindItem) {
    int pumps = 0;
    // The hook only counts calls. Three find items in each of two modes give 6.
    SetMessagePumpForTests([&pumps] { ++pumps; });
    for (const bool allPositions : {false, true}) {
        CWString subject(u"abc");
        ReplaceTextItems(subject, CWString(u"a|b|c"), CWString(u"1|2|3"), false, 0, CWString(u"|"), false, nullptr,
                         nullptr, nullptr, nullptr, allPositions);
    }
    // The hook is cleared while pumps is still alive, because the lambda holds a reference to it.
    SetMessagePumpForTests({});
    EXPECT_EQ(pumps, 6);
}

TEST(BuildReplacedText, RebuildsFromRanges) {
    CWString subject(u"0123456789");
    const rg_WenBenShuZuLei replacements{CWString(u"A"), CWString(u"B")};
    rg_ZhengShuShuZuLei starts{6, 1, 2, 40};
    rg_ZhengShuShuZuLei lengths{2, 3, 1, 5};
    rg_ZhengShuShuZuLei items{1, 0, 1, 0};
    // The ranges arrive unsorted: (6,2) takes B, (1,3) takes A, (2,1) lies inside (1,3), and
    // (40,5) lies past the end. In start order the rebuild writes 0, then A for 123, then 45, then
    // B for 67, then 89, and finally A for the range past the end.
    BuildReplacedText(subject, nullptr, replacements, starts, lengths, items, nullptr, true);
    // (2,1) lies inside (1,3); a range past the end only appends its item.
    EXPECT_EQ(subject, CWString(u"0A45B89A"));
    // With the last argument true, the three range lists come back emptied.
    EXPECT_TRUE(starts.IsEmpty());
    EXPECT_TRUE(lengths.IsEmpty());
    EXPECT_TRUE(items.IsEmpty());
}

TEST(BuildReplacedText, EmptyReplacementListDeletesMatches) {
    CWString subject(u"a-b");
    rg_ZhengShuShuZuLei starts{0, 2};
    rg_ZhengShuShuZuLei lengths{1, 1};
    rg_ZhengShuShuZuLei items{0, 5};
    // An empty replacement list reads every item as empty, so even item 5 deletes its match.
    BuildReplacedText(subject, nullptr, rg_WenBenShuZuLei(), starts, lengths, items, nullptr, false);
    EXPECT_EQ(subject, CWString(u"-"));
    // With the last argument false, the range lists keep their items.
    EXPECT_EQ(starts.GetCount(), 2);
}

} // namespace
