/*
 * Checks two regular expression wrappers and two text helpers. WildcardToPattern turns * and ?
 * into [\s\S] pieces, optionally captured and lazy, and escapes regex metacharacters;
 * NormaliseLineBreaks rewrites lone CR and LF. rg_QiaolunZhengZeBiaoDaShiDeelxLei takes the
 * pattern with each call, stores each MatchAll match as a record in Results and reports the last
 * outcome through GetLastStatus. rg_QiaolunZhengZeBiaoDaShiLei needs SetPattern before Execute,
 * ignores case and anchors ^ and $ at lines. Its copies share the compiled pattern, while each
 * Execute builds that object's own match list.
 */
#include "text/DeelxRegex.h"
#include "text/ScriptRegex.h"

#include "base/CMemBlock.h"
#include "base/ObjectStream.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rg_test_print::PrintTo;

// Group 0 of the result is the first capture group, not the whole match, which MatchText holds.
std::vector<CWString> Groups(const rg_DeelxPiPeiJieGuoLei& record) {
    return std::vector<CWString>(record.GroupTexts.begin(), record.GroupTexts.end());
}

// A missing record logs a failure and returns a static empty record, so later checks fail on
// values instead of dereferencing null.
const rg_DeelxPiPeiJieGuoLei& Record(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& re, int index) {
    const auto* record = re.Results.GetAs<rg_DeelxPiPeiJieGuoLei>(index);
    if (!record) {
        ADD_FAILURE() << "no record " << index;
        static const rg_DeelxPiPeiJieGuoLei none;
        return none;
    }
    return *record;
}

// A pattern that backtracks exponentially on a long run of "a" before "!".
const CWString kRunaway = CWString::Repeat(u'a', 30) + u"!";

// capture wraps each * and ? in a group, and greedy picks * over *? for stars. ? becomes [\s\S]?
// whatever greedy is.
struct WildcardCase {
    const char* name;
    const char16_t* wildcard;
    bool capture;
    bool greedy;
    const char16_t* pattern;
};

const WildcardCase kWildcardCases[] = {
    {"StarsCapturedGreedy", u"* - *", true, true, u"([\\s\\S]*) \\- ([\\s\\S]*)"},
    {"StarLazyNoCapture", u"*.txt", false, false, u"[\\s\\S]*?\\.txt"},
    {"QuestionGreedy", u"a?c", false, true, u"a[\\s\\S]?c"},
    {"QuestionCaptured", u"a?c", true, false, u"a([\\s\\S]?)c"},
    {"StarCapturedLazy", u"x*", true, false, u"x([\\s\\S]*?)"},
    {"BarStaysAlternation", u"a|b", false, false, u"a|b"},
    {"EverySpecialEscapedOnce", u"\\^$+.{}[]=()-", false, false, u"\\\\\\^\\$\\+\\.\\{\\}\\[\\]\\=\\(\\)\\-"},
    {"OtherCharactersKept", u"名字#1/", false, false, u"名字#1/"},
    {"Empty", u"", true, true, u""},
};

class WildcardToPatternTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardToPatternTest, Converts) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(WildcardToPattern(CWString(c.wildcard), c.capture, c.greedy), CWString(c.pattern));
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardToPatternTest, testing::ValuesIn(kWildcardCases),
                         [](const testing::TestParamInfo<WildcardCase>& row) { return std::string(row.param.name); });

TEST(WildcardToPattern, PatternsMatchWhatTheWildcardMeans) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    const CWString optional = WildcardToPattern(CWString(u"a?c"), false, true);
    EXPECT_TRUE(re.IsMatch(CWString(u"ac"), optional));
    EXPECT_TRUE(re.IsMatch(CWString(u"abc"), optional));
    // Escaped characters are literal: "." does not stand for any character.
    EXPECT_FALSE(re.IsMatch(CWString(u"axtxt"), WildcardToPattern(CWString(u"a.txt"), false, false)));
    EXPECT_TRUE(re.IsMatch(CWString(u"(1)[2]{3}+$^=-"), WildcardToPattern(CWString(u"(1)[2]{3}+$^=-"), false, false)));

    ASSERT_EQ(re.MatchAll(CWString(u"Song - Artist"), WildcardToPattern(CWString(u"* - *"), true, true)), 1);
    EXPECT_EQ(Groups(Record(re, 0)), (std::vector<CWString>{u"Song", u"Artist"}));
    // Stars match across line breaks.
    EXPECT_TRUE(re.IsMatch(CWString(u"a\r\nb.txt"), WildcardToPattern(CWString(u"a*.txt"), false, false)));
}

struct LineBreakCase {
    const char* name;
    const char16_t* text;
    const char16_t* lineBreak;
    const char16_t* result;
};

// A CR directly followed by LF is kept as a pair. Every other CR or LF, including LF followed by
// CR, becomes lineBreak. The replacement is literal, so $0 and backslash are not expanded, and an
// empty lineBreak deletes lone breaks.
const LineBreakCase kLineBreakCases[] = {
    {"AllBecomeCrLf", u"a\rb\nc\r\nd", u"\r\n", u"a\r\nb\r\nc\r\nd"},
    {"EmptyBreakRemovesLoneOnes", u"a\rb\nc\r\nd", u"", u"abc\r\nd"},
    {"LfCrIsTwoLoneBreaks", u"a\n\rb", u"\r\n", u"a\r\n\r\nb"},
    {"PairsNeverDoubled", u"\r\n\r\n", u"\r\n", u"\r\n\r\n"},
    {"BreakAtBothEnds", u"\nx\r", u"|", u"|x|"},
    {"ReplacementIsLiteral", u"a\nb", u"$0\\", u"a$0\\b"},
    {"NoBreaks", u"plain", u"\r\n", u"plain"},
};

class NormaliseLineBreaksTest : public testing::TestWithParam<LineBreakCase> {};

TEST_P(NormaliseLineBreaksTest, Normalises) {
    const LineBreakCase& c = GetParam();
    CWString text(c.text);
    NormaliseLineBreaks(text, CWString(c.lineBreak));
    EXPECT_EQ(text, CWString(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, NormaliseLineBreaksTest, testing::ValuesIn(kLineBreakCases),
                         [](const testing::TestParamInfo<LineBreakCase>& row) { return std::string(row.param.name); });

// MatchAll returns the record count. MatchPosition, MatchLength and MatchEnd read -1, 0 and -1
// even for the match at offset 0, so positions cannot be taken from them. FirstMatchGroup counts
// from the first group: -1 and 3 are outside the three groups and give empty.
TEST(DeelxRegex, MatchAllCollectsEveryMatchWithItsGroups) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    ASSERT_EQ(re.MatchAll(CWString(u"1+2 3+4"), CWString(u"(\\d)(\\+)(\\d)")), 2);
    EXPECT_EQ(Record(re, 0).MatchText, u"1+2");
    EXPECT_EQ(Groups(Record(re, 0)), (std::vector<CWString>{u"1", u"+", u"2"}));
    EXPECT_EQ(Record(re, 1).MatchText, u"3+4");
    EXPECT_EQ(Groups(Record(re, 1)), (std::vector<CWString>{u"3", u"+", u"4"}));
    EXPECT_EQ(Record(re, 0).MatchPosition, -1);
    EXPECT_EQ(Record(re, 0).MatchLength, 0);
    EXPECT_EQ(Record(re, 0).MatchEnd, -1);

    // Starts at 5 so the call is seen to overwrite it with -1.
    rg_ZhengShuLei position(5);
    EXPECT_EQ(re.FirstMatchText(&position), u"1+2");
    EXPECT_EQ(position.Value, -1);
    EXPECT_EQ(re.FirstMatchGroup(0), u"1");
    EXPECT_EQ(re.FirstMatchGroup(2), u"2");
    EXPECT_EQ(re.FirstMatchGroup(-1), u"");
    EXPECT_EQ(re.FirstMatchGroup(3), u"");
    EXPECT_EQ(re.GetLastStatus(), RegexStatus::Matched);
}

// A group that took no part yields an empty string in its slot, so indices still line up with the
// pattern's parentheses.
TEST(DeelxRegex, UnsetGroupsKeepTheirPlace) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    ASSERT_EQ(re.MatchAll(CWString(u"b"), CWString(u"(a)?(b)")), 1);
    EXPECT_EQ(Groups(Record(re, 0)), (std::vector<CWString>{u"", u"b"}));
}

// Without inline options, matching is case sensitive, ^ anchors only at the text start, and . does
// not match LF. The last pattern matches through its \r\n alternative.
TEST(DeelxRegex, DefaultOptionsAreCaseSensitiveAndSingleLine) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    EXPECT_FALSE(re.IsMatch(CWString(u"ABC"), CWString(u"abc")));
    EXPECT_FALSE(re.IsMatch(CWString(u"a\nb"), CWString(u"^b")));
    EXPECT_FALSE(re.IsMatch(CWString(u"a\nb"), CWString(u"a.b")));
    EXPECT_TRUE(re.IsMatch(CWString(u"x1\r\ny"), CWString(u"(?<!\\d)\\r(?!\\n)|\\r\\n")));
}

// A failed MatchAll also clears the record left by the earlier successful call.
TEST(DeelxRegex, NoMatchEmptiesTheResults) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    ASSERT_EQ(re.MatchAll(CWString(u"a1"), CWString(u"\\d")), 1);
    EXPECT_EQ(re.MatchAll(CWString(u"abc"), CWString(u"\\d")), 0);
    EXPECT_EQ(re.Results.GetCount(), 0);
    EXPECT_EQ(re.GetLastStatus(), RegexStatus::NoMatch);
}

// IsMatch only answers yes or no; Results and FirstMatchText still reflect the earlier MatchAll.
TEST(DeelxRegex, IsMatchLeavesTheResults) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    ASSERT_EQ(re.MatchAll(CWString(u"a1b2"), CWString(u"\\d")), 2);
    EXPECT_TRUE(re.IsMatch(CWString(u"xyz"), CWString(u"y")));
    EXPECT_FALSE(re.IsMatch(CWString(u"xyz"), CWString(u"\\d")));
    EXPECT_EQ(re.Results.GetCount(), 2);
    EXPECT_EQ(re.FirstMatchText(), u"1");
}

TEST(DeelxRegex, WithoutStoredMatchTheFirstMatchReadsEmpty) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    // With no MatchAll run yet, a supplied position is set to -1.
    rg_ZhengShuLei position(7);
    EXPECT_EQ(re.FirstMatchText(&position), u"");
    EXPECT_EQ(position.Value, -1);
    EXPECT_EQ(re.FirstMatchGroup(0), u"");

    // An omitted position (a null object) is neither read nor written.
    rg_ZhengShuLei& omitted = NullObjectOf<rg_ZhengShuLei>();
    // 42 is a marker that must survive the call unchanged.
    omitted.Value = 42;
    EXPECT_EQ(re.FirstMatchText(&omitted), u"");
    EXPECT_EQ(omitted.Value, 42);
}

TEST(DeelxRegex, EmptyMatchesEndTheLoop) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    // After an empty match the search moves one unit on, so x* over abc matches empty at offsets 0
    // to 3. For a* over baa it finds empty before b, then aa, then empty at the end. An empty
    // subject with an empty pattern gives one match.
    EXPECT_EQ(re.MatchAll(CWString(u"abc"), CWString(u"x*")), 4);
    ASSERT_EQ(re.MatchAll(CWString(u"baa"), CWString(u"a*")), 3);
    EXPECT_EQ(Record(re, 0).MatchText, u"");
    EXPECT_EQ(Record(re, 1).MatchText, u"aa");
    EXPECT_EQ(Record(re, 2).MatchText, u"");
    EXPECT_EQ(re.MatchAll(CWString(), CWString(u"")), 1);
}

TEST(DeelxRegex, InvalidPatternMatchesNothing) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    // This first call fills Results, so the clearing by each bad pattern is visible. The bad
    // patterns are an unclosed group, an unclosed class, reversed bounds, a trailing backslash and
    // a doubled quantifier. Each makes MatchAll return 0 with CompileError, and makes IsMatch
    // false.
    ASSERT_EQ(re.MatchAll(CWString(u"a(b"), CWString(u"a")), 1);
    for (const char16_t* pattern : {u"(", u"[a-", u"a{2,1}", u"\\", u"a**"}) {
        SCOPED_TRACE(CWString(pattern).ToUtf8());
        EXPECT_EQ(re.MatchAll(CWString(u"a(b"), CWString(pattern)), 0);
        EXPECT_EQ(re.Results.GetCount(), 0);
        EXPECT_EQ(re.GetLastStatus(), RegexStatus::CompileError);
        EXPECT_FALSE(re.IsMatch(CWString(u"a(b"), CWString(pattern)));
    }
    // The engine recovers with the next good pattern.
    EXPECT_EQ(re.MatchAll(CWString(u"a(b"), CWString(u"\\(")), 1);
}

// The subject starts with an easy x1 match, yet MatchAll returns 0 and keeps nothing: reaching the
// limit discards matches already found. IsMatch sets the same status.
TEST(DeelxRegex, RunawayPatternStopsAtTheLimitWithoutPartialResults) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    const CWString subject = u"x1 " + kRunaway;
    EXPECT_EQ(re.MatchAll(subject, CWString(u"x1|(a+)+$")), 0);
    EXPECT_EQ(re.Results.GetCount(), 0);
    EXPECT_EQ(re.GetLastStatus(), RegexStatus::LimitExceeded);
    EXPECT_FALSE(re.IsMatch(kRunaway, CWString(u"(a+)+$")));
    EXPECT_EQ(re.GetLastStatus(), RegexStatus::LimitExceeded);
}

// The copy carries SpareText1 and the existing record, then runs MatchAll on its own without
// touching the source's record. Equals is false between the copy and the source after that, and
// true for the source with itself. Clone gives a CBaseObject of the same class with the same first
// match.
TEST(DeelxRegex, CopyKeepsResultsAndRunsItsOwnEngine) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    re.SpareText1 = u"one";
    ASSERT_EQ(re.MatchAll(CWString(u"k=v"), CWString(u"(\\w)=(\\w)")), 1);
    rg_QiaolunZhengZeBiaoDaShiDeelxLei copy(re);
    EXPECT_EQ(copy.SpareText1, u"one");
    EXPECT_EQ(copy.FirstMatchGroup(1), u"v");
    EXPECT_EQ(copy.MatchAll(CWString(u"12"), CWString(u"\\d")), 2);
    EXPECT_EQ(re.FirstMatchText(), u"k=v");
    EXPECT_FALSE(copy.Equals(&re));
    EXPECT_TRUE(re.Equals(&re));

    std::unique_ptr<CBaseObject> clone(re.Clone());
    auto* cloned = dynamic_cast<rg_QiaolunZhengZeBiaoDaShiDeelxLei*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->FirstMatchText(), u"k=v");
}

TEST(DeelxRegex, StreamsRoundTrip) {
    rg_QiaolunZhengZeBiaoDaShiDeelxLei re;
    re.SpareText1 = u"s1";
    re.SpareText2 = u"s2";
    ASSERT_EQ(re.MatchAll(CWString(u"a1 b2"), CWString(u"(\\w)(\\d)")), 2);
    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        re.SaveToStream(out);
        ASSERT_TRUE(out.IsGood());
    }
    rg_QiaolunZhengZeBiaoDaShiDeelxLei loaded;
    ObjectStream in = ObjectStream::Reader(bytes);
    // LoadFromStream restores both spare texts and every record, groups included, into a fresh
    // object.
    loaded.LoadFromStream(in);
    ASSERT_TRUE(in.IsGood());
    EXPECT_EQ(loaded.SpareText1, u"s1");
    EXPECT_EQ(loaded.SpareText2, u"s2");
    ASSERT_EQ(loaded.Results.GetCount(), 2);
    EXPECT_EQ(Record(loaded, 1).MatchText, u"b2");
    EXPECT_EQ(Groups(Record(loaded, 1)), (std::vector<CWString>{u"b", u"2"}));

    // A truncated stream fails and leaves the results alone.
    ObjectStream shortIn = ObjectStream::Reader(bytes.GetData(), 12);
    loaded.LoadFromStream(shortIn);
    EXPECT_EQ(shortIn.GetStatus(), ObjectStream::StatusReadFailed);
    EXPECT_EQ(loaded.Results.GetCount(), 2);
}

// Each position is primed to -5, so a position GetMatch never wrote would show as -5.
std::vector<std::pair<int, CWString>> AllMatches(const rg_QiaolunZhengZeBiaoDaShiLei& re, int count) {
    std::vector<std::pair<int, CWString>> matches;
    for (int i = 0; i < count; ++i) {
        rg_ZhengShuLei position(-5);
        CWString text = re.GetMatch(i, &position);
        matches.emplace_back(position.Value, text);
    }
    return matches;
}

using Matches = std::vector<std::pair<int, CWString>>;

// matches lists (position, text) pairs in order, with positions counted in characters of subject.
struct ScriptCase {
    const char* name;
    const char16_t* pattern;
    const char16_t* subject;
    Matches matches;
};

// Case is ignored. ^ and $ act at each line, and \r\n counts as one break, putting e at 7. An
// empty-matching pattern matches at each offset, the end included. SetPattern returns true even
// for "(", which then yields no matches.
const ScriptCase kScriptCases[] = {
    {"DigitsAndDots", u"[\\d.]+", u"a12b3.5", {{1, u"12"}, {4, u"3.5"}}},
    {"IgnoresCase", u"abc", u"xABC", {{1, u"ABC"}}},
    {"IgnoreCasePositionsAfterWideText", u"b+", u"名aBbB名b", {{2, u"BbB"}, {6, u"b"}}},
    {"CaretAtLineStarts", u"^\\w", u"ab\ncd\r\nef", {{0, u"a"}, {3, u"c"}, {7, u"e"}}},
    {"DollarAtLineEnds", u"\\w$", u"ab\ncd", {{1, u"b"}, {4, u"d"}}},
    {"ChineseNumerals", u"[零一二两三四五六七八九十百千万亿点]+", u"第一百二十章3", {{1, u"一百二十"}}},
    {"NoMatch", u"\\d", u"abc", {}},
    {"EmptyMatchesTerminate", u"x*", u"ab", {{0, u""}, {1, u""}, {2, u""}}},
    {"InvalidPattern", u"(", u"(((", {}},
};

class ScriptRegexTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptRegexTest, FindsEveryMatchWithItsPosition) {
    const ScriptCase& c = GetParam();
    rg_QiaolunZhengZeBiaoDaShiLei re;
    EXPECT_TRUE(re.SetPattern(CWString(c.pattern)));
    const int count = re.Execute(CWString(c.subject));
    EXPECT_EQ(AllMatches(re, count), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptRegexTest, testing::ValuesIn(kScriptCases),
                         [](const testing::TestParamInfo<ScriptCase>& row) { return std::string(row.param.name); });

// Before SetPattern, Created is false and Execute returns 0. The indices -1, 1 and 1000 fall
// outside the one match, so each gives empty text and sets the position to -1. The null object's
// value stays 9.
TEST(ScriptRegex, GetMatchOutsideTheMatchesReadsEmpty) {
    rg_QiaolunZhengZeBiaoDaShiLei re;
    rg_ZhengShuLei position(3);
    EXPECT_EQ(re.Execute(CWString(u"abc")), 0); // no pattern yet
    EXPECT_EQ(re.GetMatch(0, &position), u"");
    EXPECT_EQ(position.Value, -1);
    EXPECT_FALSE(re.Created);

    ASSERT_TRUE(re.SetPattern(CWString(u"b")));
    EXPECT_TRUE(re.Created);
    ASSERT_EQ(re.Execute(CWString(u"abc")), 1);
    EXPECT_EQ(re.GetMatch(0), u"b");
    for (const int index : {-1, 1, 1000}) {
        position.Value = 3;
        EXPECT_EQ(re.GetMatch(index, &position), u"");
        EXPECT_EQ(position.Value, -1);
    }
    rg_ZhengShuLei& omitted = NullObjectOf<rg_ZhengShuLei>();
    omitted.Value = 9;
    EXPECT_EQ(re.GetMatch(0, &omitted), u"b");
    EXPECT_EQ(omitted.Value, 9);
}

// Both copies share CreateLock, so the pattern set later on first is what second's Execute uses:
// [a-z]+ finds ab in 12ab. Assignment carries first's latest matches from "x y z", so index 2 is
// z.
TEST(ScriptRegex, CopiesShareThePattern) {
    rg_QiaolunZhengZeBiaoDaShiLei first;
    ASSERT_TRUE(first.SetPattern(CWString(u"\\d+")));
    rg_QiaolunZhengZeBiaoDaShiLei second(first);
    EXPECT_TRUE(second.CreateLock.SharesLockWith(first.CreateLock));
    ASSERT_TRUE(first.SetPattern(CWString(u"[a-z]+")));
    ASSERT_EQ(second.Execute(CWString(u"12ab")), 1);
    EXPECT_EQ(second.GetMatch(0), u"ab");

    // Each Execute makes a new collection: the other copy keeps its own.
    ASSERT_EQ(first.Execute(CWString(u"x y z")), 3);
    EXPECT_EQ(second.GetMatch(0), u"ab");

    rg_QiaolunZhengZeBiaoDaShiLei assigned;
    assigned = first;
    EXPECT_EQ(assigned.GetMatch(2), u"z");
}

// Reaching the limit gives 0 matches even though x1 would match, and leaves nothing for GetMatch.
// A later Execute with the same expression runs normally.
TEST(ScriptRegex, RunawayPatternGivesNoMatches) {
    rg_QiaolunZhengZeBiaoDaShiLei re;
    ASSERT_TRUE(re.SetPattern(CWString(u"x1|(a+)+$")));
    EXPECT_EQ(re.Execute(u"x1 " + kRunaway), 0);
    EXPECT_EQ(re.GetMatch(0), u"");
    // The expression still works afterwards.
    EXPECT_EQ(re.Execute(CWString(u"x1 x1")), 2);
}

} // namespace
