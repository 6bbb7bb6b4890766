/*
 * Checks the text helpers against tables of cases: each parameterized suite feeds rows of one case
 * struct through a single helper and compares the result, while the plain tests cover list
 * extraction, trimming beside the platform Trim, byte slicing and list membership. The rows carry
 * each helper's edge rules (a negative start counts as zero, -2 means no piece, empty marks, case
 * folding), so a row is where one rule is read or changed. The message pump hook is set and
 * cleared inside the one test that counts pumps.
 */
#include "text/BuiltinTexts.h"
#include "text/TextServices.h"

#include "base/MessagePump.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rg_test_print::PrintTo;

using namespace std::literals;

// Copies the list into a std::vector so EXPECT_EQ can compare it with a literal and print both
// sides on failure.
std::vector<int> ToVector(const rg_ZhengShuShuZuLei& list) {
    return std::vector<int>(list.begin(), list.end());
}

std::vector<CWString> ToVector(const rg_WenBenShuZuLei& list) {
    return std::vector<CWString>(list.begin(), list.end());
}

// One ExtractBetween call: position is where the search begins, positionAfter is what the call
// leaves in it (the index just past the end mark, or -2 when no piece is found), and piece is the
// text between the marks.
struct ExtractCase {
    const char* name;
    const char16_t* text;
    const char16_t* startMark;
    const char16_t* endMark;
    int position;
    bool endFirst;
    bool ignoreCase;
    const char16_t* piece;
    int positionAfter;
    // The start listed is the index of the start mark itself, not of the piece: in FirstBracket
    // "[" sits at 1 while "1" begins at 2.
    int start; // appended to the start list; -1: nothing appended
};

// With endFirst the end mark is found first and the nearest start mark before it is taken, so
// "</b>" at 8 pairs with "<b>" at 4. That start must not lie before position and must leave at
// least one unit before the end mark, else -2. An empty start mark begins at zero whatever the
// position. An empty end mark runs to the text's length. ignoreCase folds ASCII only, so É and é
// stay different.
const ExtractCase kExtractCases[] = {
    {"FirstBracket", u"a[1]b[2]", u"[", u"]", 0, false, false, u"1", 4, 1},
    {"SecondBracket", u"a[1]b[2]", u"[", u"]", 4, false, false, u"2", 8, 5},
    {"NoMoreBrackets", u"a[1]b[2]", u"[", u"]", 8, false, false, u"", -2, -1},
    {"EmptyStartMarkStartsAtZero", u"abc", u"", u"c", 2, false, false, u"ab", 3, 0},
    {"EmptyEndMarkRunsToTheEnd", u"k=v", u"=", u"", 0, false, false, u"v", 3, 1},
    {"MarksNextToEachOther", u"x[]y", u"[", u"]", 0, false, false, u"", 3, 1},
    {"NegativePositionCountsAsZero", u"[a]", u"[", u"]", -7, false, false, u"a", 3, 0},
    {"EndMarkMissing", u"[a", u"[", u"]", 0, false, false, u"", -2, -1},
    {"EndFirstTakesNearestStart", u"x<a><b>y</b>", u"<b>", u"</b>", 0, true, false, u"y", 12, 4},
    {"EndFirstNeedsAUnitBetween", u"<b></b>", u"<b>", u"</b>", 0, true, false, u"", -2, -1},
    {"EndFirstStartBeforePosition", u"<b>y</b>", u"<b>", u"</b>", 1, true, false, u"", -2, -1},
    {"EndFirstEndAtZero", u"]x", u"[", u"]", 0, true, false, u"", -2, -1},
    {"EndFirstIgnoreCase", u"<B>y</b>", u"<b>", u"</B>", 0, true, true, u"y", 8, 0},
    {"EndFirstEmptyStartMark", u"ab]", u"", u"]", 0, true, false, u"ab", 3, 0},
    {"IgnoreCaseFoldsAscii", u"x[A]y", u"[a]", u"y", 0, false, true, u"", 5, 1},
    {"IgnoreCaseLeavesAccents", u"xÉy", u"é", u"y", 0, false, true, u"", -2, -1},
    {"CaseSensitiveByDefault", u"x[A]y", u"[a]", u"y", 0, false, false, u"", -2, -1},
};

class ExtractBetweenTest : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractBetweenTest, Extracts) {
    const ExtractCase& c = GetParam();
    rg_ZhengShuLei position(c.position);
    // The list starts as {99} so the check shows one index is appended rather than the list
    // replaced, and nothing is appended on failure.
    rg_ZhengShuShuZuLei starts{99};
    const CWString piece = ExtractBetween(CWString(c.text), CWString(c.startMark), CWString(c.endMark), position,
                                          c.endFirst, c.ignoreCase, &starts);
    EXPECT_EQ(piece, CWString(c.piece));
    EXPECT_EQ(position.Value, c.positionAfter);
    if (c.start < 0) {
        EXPECT_EQ(ToVector(starts), std::vector<int>{99});
    } else {
        EXPECT_EQ(ToVector(starts), (std::vector<int>{99, c.start}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractBetweenTest, testing::ValuesIn(kExtractCases),
                         [](const testing::TestParamInfo<ExtractCase>& row) { return std::string(row.param.name); });

// pieces and starts are cleared before filling, so "old" and both 7s are gone. The empty "[]"
// still lists its start 3 but adds no piece, and position ends at -2 once the search runs off the
// end.
TEST(ExtractAllBetween, ListsNonEmptyPiecesAndEveryStart) {
    rg_WenBenShuZuLei pieces{CWString(u"old")};
    rg_ZhengShuShuZuLei starts{7, 7};
    rg_ZhengShuLei position(0);
    ExtractAllBetween(pieces, CWString(u"[a][][B]"), CWString(u"["), CWString(u"]"), &position, &starts);
    EXPECT_EQ(ToVector(pieces), (std::vector<CWString>{u"a", u"B"}));
    EXPECT_EQ(ToVector(starts), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(position.Value, -2);
}

// With no case flag "<B>" still matches "<b>", so this call folds case by default, unlike
// ExtractBetween.
TEST(ExtractAllBetween, IsCaseInsensitiveAndWorksWithoutPosition) {
    rg_WenBenShuZuLei pieces;
    ExtractAllBetween(pieces, CWString(u"<B>1</b><b>2</B>"), CWString(u"<b>"), CWString(u"</b>"));
    EXPECT_EQ(ToVector(pieces), (std::vector<CWString>{u"1", u"2"}));
}

// A null position is made present on the way out and ends at -2, as after any full run.
TEST(ExtractAllBetween, NullPositionIsMadePresent) {
    rg_ZhengShuLei position(-2);
    position.SetNullObject(true);
    rg_WenBenShuZuLei pieces;
    ExtractAllBetween(pieces, CWString(u"(x)"), CWString(u"("), CWString(u")"), &position);
    EXPECT_EQ(ToVector(pieces), std::vector<CWString>{u"x"});
    EXPECT_FALSE(position.IsNullObject());
    EXPECT_EQ(position.Value, -2);
}

// A negative position returns before any search, yet pieces is still cleared and position keeps
// its value.
TEST(ExtractAllBetween, NegativePositionReturnsAtOnce) {
    rg_WenBenShuZuLei pieces{CWString(u"old")};
    rg_ZhengShuLei position(-1);
    ExtractAllBetween(pieces, CWString(u"(x)"), CWString(u"("), CWString(u")"), &position);
    EXPECT_TRUE(pieces.IsEmpty());
    EXPECT_EQ(position.Value, -1);
}

// With no start mark every search begins at zero, so only "ab" is taken and the second "]" is
// never reached. The second call shows pieces is cleared even when nothing matches.
TEST(ExtractAllBetween, EmptyStartMarkGivesAtMostOnePiece) {
    rg_WenBenShuZuLei pieces;
    rg_ZhengShuShuZuLei starts;
    rg_ZhengShuLei position(0);
    ExtractAllBetween(pieces, CWString(u"ab]cd]"), CWString(), CWString(u"]"), &position, &starts);
    EXPECT_EQ(ToVector(pieces), std::vector<CWString>{u"ab"});
    EXPECT_EQ(ToVector(starts), std::vector<int>{0});
    EXPECT_EQ(position.Value, -2);

    ExtractAllBetween(pieces, CWString(u"abc"), CWString(), CWString(u"]"), &position, &starts);
    EXPECT_TRUE(pieces.IsEmpty());
}

// The hook captures a local counter, so it is cleared before the check and no later pump touches a
// dead variable.
TEST(ExtractAllBetween, PumpsMessagesBetweenMatches) {
    int pumps = 0;
    SetMessagePumpForTests([&pumps] { ++pumps; });
    rg_WenBenShuZuLei pieces;
    ExtractAllBetween(pieces, CWString(u"[a][b][c]"), CWString(u"["), CWString(u"]"));
    SetMessagePumpForTests({});
    // One pass per match and one that finds nothing.
    EXPECT_EQ(pumps, 4);
}

struct ReplaceCase {
    const char* name;
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    int start;
    int count;
    const char16_t* expected;
};

// Matches are taken left to right without overlap, each scan resuming after the last match in the
// input: "aaaa" with "aa" gives "bb", from index 1 gives "aba", and an inserted "bb" is never
// scanned again.
const ReplaceCase kReplaceCases[] = {
    {"All", u"aaaa", u"aa", u"b", 0, -1, u"bb"},
    {"FirstOnly", u"aaaa", u"aa", u"b", 0, 1, u"baa"},
    {"FromOne", u"aaaa", u"aa", u"b", 1, -1, u"aba"},
    {"StartAtLength", u"aaaa", u"aa", u"b", 4, -1, u"aaaa"},
    {"InsertedTextNotRescanned", u"abc", u"b", u"bb", 0, -1, u"abbc"},
    {"CountZeroChangesNothing", u"abc", u"b", u"x", 0, 0, u"abc"},
    {"EmptyFindChangesNothing", u"abc", u"", u"x", 0, -1, u"abc"},
    {"TextShorterThanFind", u"ab", u"abc", u"x", 0, -1, u"ab"},
    {"NegativeStartCountsAsZero", u"abab", u"ab", u"", -5, -1, u""},
    {"CaseSensitive", u"aAa", u"a", u"x", 0, -1, u"xAx"},
    {"TwoOfThree", u"a-a-a", u"a", u"b", 0, 2, u"b-b-a"},
};

class ReplaceTextTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextTest, Replaces) {
    const ReplaceCase& c = GetParam();
    const CWString text(c.text);
    EXPECT_EQ(ReplaceText(text, CWString(c.find), CWString(c.replacement), c.start, c.count), CWString(c.expected));
    // ReplaceText returns a new string, and its input must come back unchanged.
    EXPECT_EQ(text, CWString(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTextTest, testing::ValuesIn(kReplaceCases),
                         [](const testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.name); });

struct TrimCase {
    const char* name;
    // A string_view rather than a char16_t pointer lets NulIsABlank hold NULs that a pointer would
    // stop at.
    std::u16string_view text;
    int mode;
    std::u16string_view expected;
};

// Mode 0 trims both ends, 1 the start, 2 the end, and 3 removes every blank; any other mode leaves
// the text alone. Blanks are control characters including NUL, the space, U+00A0 and U+3000.
const TrimCase kTrimCases[] = {
    {"EverywhereWithIdeographicAndNoBreakSpace", u"a\u3000b c\u00A0", 3, u"abc"},
    {"BothEndsControlAndSpace", u"\t x \r\n", 0, u"x"},
    {"UnknownModeUnchanged", u" x ", 7, u" x "},
    {"StartOnly", u"\u00A0 x \u3000", 1, u"x \u3000"},
    {"EndOnly", u"\u00A0 x \u3000", 2, u"\u00A0 x"},
    {"BlanksOnly", u" \u00A0\u3000\t", 0, u""},
    {"NulIsABlank", u"\0x\0"sv, 0, u"x"},
    {"InnerBlanksStayAtEnds", u" a b ", 0, u"a b"},
};

class TrimBlanksTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimBlanksTest, Trims) {
    const TrimCase& c = GetParam();
    CWString text(c.text);
    TrimBlanks(text, c.mode);
    EXPECT_EQ(text, CWString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimBlanksTest, testing::ValuesIn(kTrimCases),
                         [](const testing::TestParamInfo<TrimCase>& row) { return std::string(row.param.name); });

// The platform Trim keeps U+00A0, so the two trims cannot stand in for each other.
TEST(TrimBlanks, DiffersFromThePlatformTrimOnNoBreakSpace) {
    CWString ours(u"\u00A0x\u00A0");
    CWString platform = ours;
    TrimBlanks(ours, 0);
    platform.Trim();
    EXPECT_EQ(ours, CWString(u"x"));
    EXPECT_EQ(platform, CWString(u"\u00A0x\u00A0"));
}

// The pair is removed only when the text starts with it. An empty pair drops the first two units,
// turning "abc" into "c" and "x" into empty text, while a text shorter than the pair stays as it
// is.
TEST(TextServices, StripLeadingPair) {
    const struct {
        const char16_t* text;
        const char16_t* pair;
        const char16_t* expected;
    } cases[] = {
        {u"**news", u"**", u"news"}, {u"ab", u"**", u"ab"}, {u"x", u"", u""},
        {u"abc", u"", u"c"},         {u"*", u"**", u"*"},   {u"**", u"**", u""},
    };
    for (const auto& c : cases) {
        CWString text(c.text);
        StripLeadingPair(text, CWString(c.pair));
        EXPECT_EQ(text, CWString(c.expected)) << CWString(c.text).ToUtf8();
    }
}

TEST(TextServices, SmallHelpers) {
    EXPECT_EQ(FirstCharOrSpace(CWString()), u' ');
    EXPECT_EQ(FirstCharOrSpace(CWString(u"巧x")), u'巧');
    EXPECT_EQ(BoolToDigitText(true), CWString(u"1"));
    EXPECT_EQ(BoolToDigitText(false), CWString(u"0"));
    EXPECT_EQ(LineBreakMarkText(), CWString(u"\u001E"));
    EXPECT_EQ(LineHeightSampleText, CWString(u"巧aA纶"));
    EXPECT_EQ(LineHeightSampleText.GetLength(), 4);
    EXPECT_TRUE(DefaultUserAgentText.StartsWith(u"Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
    EXPECT_TRUE(DefaultUserAgentText.EndsWith(u"Safari/537.36 Edg/139.0.0.0"));
}

// A length past the end is clipped, so {2,10} gives the last two bytes. A start at or past the
// size, a negative start or length, or a zero length each give an empty block.
TEST(TextServices, MidBytes) {
    const unsigned char raw[] = {1, 2, 3, 4};
    const CMemBlock block(raw, 4);
    const struct {
        int start;
        int length;
        std::vector<unsigned char> expected;
    } cases[] = {
        {4, 1, {}}, {2, 10, {3, 4}}, {0, 2, {1, 2}}, {-1, 2, {}}, {1, -1, {}}, {3, 0, {}},
    };
    for (const auto& c : cases) {
        const CMemBlock piece = MidBytes(block, c.start, c.length);
        EXPECT_EQ(std::vector<unsigned char>(piece.GetData(), piece.GetData() + piece.GetSize()), c.expected)
            << c.start << "," << c.length;
    }
}

// Each item is trimmed of blanks, the tab and U+3000 among them, and then compared exactly and
// with case.
TEST(TextServices, TextInList) {
    const CWString list(u" UTF-8 ,\u3000GBK\t,, ");
    EXPECT_TRUE(TextInList(CWString(u"GBK"), list, CWString(u",")));
    EXPECT_TRUE(TextInList(CWString(u"UTF-8"), list, CWString(u",")));
    EXPECT_FALSE(TextInList(CWString(u"gbk"), list, CWString(u",")));
    // Empty items are dropped, and the text itself is not trimmed.
    EXPECT_FALSE(TextInList(CWString(), list, CWString(u",")));
    EXPECT_FALSE(TextInList(CWString(u" GBK"), list, CWString(u",")));
    // Every separator character cuts on its own.
    EXPECT_TRUE(TextInList(CWString(u"b"), CWString(u"a;b,c"), CWString(u",;")));
}

} // namespace
