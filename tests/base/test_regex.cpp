/*
 * Checks CRegexEngine, which compiles a UTF-16 pattern and reports every outcome as a RegexStatus;
 * a successful Compile also returns Matched. A Match fills the groups that the group accessors
 * read, NextMatch continues from the last match, and Replace rewrites a subject with $-references.
 * The tests also cover options, empty matches, compile errors, match limits, lone surrogates and
 * moving an engine.
 */
#include "base/RegexEngine.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using rg_test_print::PrintTo;

// Every match as (position, text), walking with NextMatch.
std::vector<std::pair<int, std::u16string>> AllMatches(CRegexEngine& re, std::u16string_view subject) {
    std::vector<std::pair<int, std::u16string>> out;
    // Any status other than Matched, errors included, ends the walk.
    for (RegexStatus s = re.Match(subject); s == RegexStatus::Matched; s = re.NextMatch()) {
        out.emplace_back(re.GetGroupPosition(0), std::u16string(re.GetGroupView(0)));
        // The cap of 101 entries turns a walk that never advances into a failed comparison instead
        // of an endless loop.
        if (out.size() > 100) {
            break; // a loop that does not advance
        }
    }
    return out;
}

struct OptionCase {
    const char* label;
    std::u16string_view pattern;
    unsigned options;
    std::u16string_view subject;
    std::u16string_view match; // empty: no match expected
};

// An empty match field means NoMatch is expected, so no row can expect an empty match. In the
// lookarounds row \d+ first takes "12", but x follows, so it backtracks to "1".
const OptionCase kOptionCases[] = {
    {"case_sensitive", u"abc", RegexNone, u"xABC", u""},
    {"ignore_case", u"abc", RegexIgnoreCase, u"xABC", u"ABC"},
    {"ignore_case_beyond_ascii", u"ä", RegexIgnoreCase, u"Ä", u"Ä"},
    {"single_line_caret", u"^b", RegexNone, u"a\nb", u""},
    {"multi_line_caret", u"^b", RegexMultiLine, u"a\nb", u"b"},
    {"multi_line_dollar", u"a$", RegexMultiLine, u"a\nb", u"a"},
    {"dot_stops_at_newline", u"a.b", RegexNone, u"a\nb", u""},
    {"dot_all", u"a.b", RegexDotAll, u"a\nb", u"a\nb"},
    {"literal_blanks", u"a b # c", RegexNone, u"ab", u""},
    {"extended", u"a b # c", RegexExtended, u"ab", u"ab"},
    {"lookarounds", u"(?<!\\d)\\d+(?!x)", RegexNone, u"a12x 34", u"1"},
    {"chinese_class", u"[零一二两三四五六七八九十百千万亿点]+", RegexNone, u"第十二章", u"十二"},
};

class RegexOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RegexOptions, MatchAsTheOptionsSay) {
    const OptionCase& c = GetParam();
    CRegexEngine re;
    ASSERT_EQ(re.Compile(c.pattern, c.options), RegexStatus::Matched) << re.GetErrorMessage().ToUtf8();
    const RegexStatus s = re.Match(c.subject);
    if (c.match.empty()) {
        EXPECT_EQ(s, RegexStatus::NoMatch);
        EXPECT_FALSE(re.HasMatch());
    } else {
        ASSERT_EQ(s, RegexStatus::Matched);
        EXPECT_EQ(re.GetGroupText(0), c.match);
    }
}

// gtest names each instance by its label, so labels must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Options, RegexOptions, ::testing::ValuesIn(kOptionCases),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(RegexEngine, GroupsAndPositions) {
    CRegexEngine re;
    ASSERT_EQ(re.Compile(u"(\\d+)-(x)?(\\d+)"), RegexStatus::Matched);
    // The count includes group 0, the whole match, along with the three captures.
    EXPECT_EQ(re.GetGroupCount(), 4);
    ASSERT_EQ(re.Match(u"ab12-345"), RegexStatus::Matched);
    EXPECT_EQ(re.GetGroupText(0), u"12-345");
    EXPECT_EQ(re.GetGroupPosition(0), 2);
    EXPECT_EQ(re.GetGroupEnd(0), 8);
    EXPECT_EQ(re.GetGroupText(1), u"12");
    EXPECT_EQ(re.GetGroupPosition(1), 2);
    EXPECT_EQ(re.GetGroupText(2), u""); // unset
    // An unset group reads like an index out of range: empty text, position -1, length 0.
    EXPECT_EQ(re.GetGroupPosition(2), -1);
    EXPECT_EQ(re.GetGroupLength(2), 0);
    EXPECT_EQ(re.GetGroupText(3), u"345");
    EXPECT_EQ(re.GetGroupPosition(3), 5);
    EXPECT_EQ(re.GetGroupLength(3), 3);
    EXPECT_EQ(re.GetGroupPosition(4), -1);
    EXPECT_EQ(re.GetGroupPosition(-1), -1);
    EXPECT_EQ(re.GetGroupText(4), u"");

    // Compiled once, matched again from a position.
    ASSERT_EQ(re.Match(u"1-2 3-4", 2), RegexStatus::Matched);
    // The search starts at 2, past "1-2", and finds "3-4" at 4.
    EXPECT_EQ(re.GetGroupPosition(0), 4);
    // A start beyond the subject's length of 3 is refused and clears the previous match.
    EXPECT_EQ(re.Match(u"1-2", 4), RegexStatus::BadPosition);
    EXPECT_EQ(re.GetGroupPosition(0), -1);
}

TEST(RegexEngine, NextMatchWalksAllMatches) {
    CRegexEngine re;
    ASSERT_EQ(re.Compile(u"[\\d.]+"), RegexStatus::Matched);
    using M = std::vector<std::pair<int, std::u16string>>;
    EXPECT_EQ(AllMatches(re, u"a12b3.5"), (M{{1, u"12"}, {4, u"3.5"}}));
}

struct EmptyMatchCase {
    const char* label;
    std::u16string_view pattern;
    std::u16string_view subject;
    std::vector<std::pair<int, std::u16string>> matches;
};

TEST(RegexEngine, EmptyMatchesAdvanceAndEnd) {
    // After an empty match the search moves on one character, and an empty match at the end closes
    // the walk. In "baa", a* gives an empty match at 0, "aa" at 1, then an empty match at 3. The
    // emoji takes two units at 1 and 2, so no match lands between them.
    const EmptyMatchCase cases[] = {
        {"empty_pattern", u"", u"abc", {{0, u""}, {1, u""}, {2, u""}, {3, u""}}},
        {"star_never_matching", u"x*", u"abc", {{0, u""}, {1, u""}, {2, u""}, {3, u""}}},
        {"empty_then_longer", u"a*", u"baa", {{0, u""}, {1, u"aa"}, {3, u""}}},
        {"steps_over_pair", u"", u"a\U0001F600", {{0, u""}, {1, u""}, {3, u""}}},
        {"empty_subject", u"x*", u"", {{0, u""}}},
    };
    for (const EmptyMatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        CRegexEngine re;
        ASSERT_EQ(re.Compile(c.pattern), RegexStatus::Matched);
        EXPECT_EQ(AllMatches(re, c.subject), c.matches);
    }
}

struct ReplaceCase {
    const char* label;
    std::u16string_view pattern;
    std::u16string_view subject;
    std::u16string_view replacement;
    int start;
    int count;
    std::u16string_view result;
    int replaced;
};

TEST(RegexEngine, Replace) {
    // A count of -1 replaces every match and 0 replaces none, and start skips text but keeps it in
    // the output. $ followed by digits takes the longest number that names a group, so "$10" with
    // one group is group 1 then "0", and "$11" with eleven groups is group 11. $$ gives $, and a
    // reference to no group is copied as written. Lone \r and lone \n become \r\n while the pair
    // already there is left alone, so two are replaced.
    const ReplaceCase cases[] = {
        {"all", u"(\\d+)", u"a1b22c333", u"<$1>", 0, -1, u"a<1>b<22>c<333>", 3},
        {"first_two", u"(\\d+)", u"a1b22c333", u"<$1>", 0, 2, u"a<1>b<22>c333", 2},
        {"none", u"(\\d+)", u"a1b22", u"<$1>", 0, 0, u"a1b22", 0},
        {"from_position", u"(\\d+)", u"a1b22c333", u"<$1>", 2, -1, u"a1b<22>c<333>", 2},
        {"braces_and_dollar", u"(\\d)", u"a1", u"${1}0$$", 0, -1, u"a10$", 1},
        {"longest_group_number", u"(\\d)", u"a1", u"$10", 0, -1, u"a10", 1},
        {"two_digit_group", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"abcdefghijk", u"$11$1", 0, -1, u"ka", 1},
        {"missing_group_is_literal", u"(\\d)", u"a1", u"$9${7}$x$", 0, -1, u"a$9${7}$x$", 1},
        {"whole_match", u"\\d", u"a1", u"[$0]", 0, -1, u"a[1]", 1},
        {"unset_group_is_empty", u"(a)|(b)", u"ab", u"[$1|$2]", 0, -1, u"[a|][|b]", 2},
        {"empty_matches", u"x*", u"abc", u"-", 0, -1, u"-a-b-c-", 4},
        {"no_match", u"z", u"abc", u"-", 0, -1, u"abc", 0},
        {"line_breaks", u"\\r(?!\\n)|(?<!\\r)\\n", u"a\rb\nc\r\nd", u"\r\n", 0, -1, u"a\r\nb\r\nc\r\nd", 2},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        CRegexEngine re;
        ASSERT_EQ(re.Compile(c.pattern), RegexStatus::Matched);
        CWString out;
        int replaced = -1;
        const RegexStatus s = re.Replace(c.subject, c.replacement, out, c.start, c.count, &replaced);
        // Matched only when at least one replacement was made.
        EXPECT_EQ(s, c.replaced > 0 ? RegexStatus::Matched : RegexStatus::NoMatch);
        EXPECT_EQ(out, c.result);
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST(RegexEngine, ReplaceIntoItsOwnSubject) {
    CRegexEngine re;
    ASSERT_EQ(re.Compile(u"b"), RegexStatus::Matched);
    CWString text(u"abcb");
    // Passing the subject as out must still give the result computed from the original text.
    EXPECT_EQ(re.Replace(text, u"XYZ", text), RegexStatus::Matched);
    EXPECT_EQ(text, u"aXYZcXYZ");
}

TEST(RegexEngine, InvalidPatternFailsWithMessage) {
    CRegexEngine re;
    EXPECT_EQ(re.Compile(u"a(b"), RegexStatus::CompileError);
    EXPECT_FALSE(re.IsCompiled());
    // The offset is 3, the end of "a(b", where the missing parenthesis is found.
    EXPECT_NE(re.GetErrorMessage().Find(u"missing closing parenthesis"), -1) << re.GetErrorMessage().ToUtf8();
    EXPECT_EQ(re.GetErrorOffset(), 3);
    EXPECT_EQ(re.Match(u"ab"), RegexStatus::NotCompiled);
    CWString out(u"x");
    EXPECT_EQ(re.Replace(u"ab", u"c", out), RegexStatus::NotCompiled);
    // Even with nothing compiled, Replace copies the subject into out, replacing the old "x".
    EXPECT_EQ(out, u"ab");

    // A good pattern afterwards clears the error.
    EXPECT_EQ(re.Compile(u"a"), RegexStatus::Matched);
    EXPECT_TRUE(re.GetErrorMessage().IsEmpty());
    EXPECT_EQ(re.GetErrorOffset(), -1);
}

TEST(RegexEngine, CatastrophicPatternHitsTheLimit) {
    CRegexEngine re;
    // Nested quantifiers against a run of a's ending in "!" backtrack through every split of the
    // run, so the default limits stop the match with LimitExceeded instead of NoMatch.
    ASSERT_EQ(re.Compile(u"(a+)+$"), RegexStatus::Matched);
    const CWString subject(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    EXPECT_EQ(re.Match(subject), RegexStatus::LimitExceeded);
    EXPECT_FALSE(re.HasMatch());
    EXPECT_FALSE(re.GetErrorMessage().IsEmpty());

    CWString out;
    EXPECT_EQ(re.Replace(subject, u"x", out), RegexStatus::LimitExceeded);
    // out holds the unchanged subject after the limit is hit.
    EXPECT_EQ(out, subject);

    // The engine stays usable.
    EXPECT_EQ(re.Match(u"aaa"), RegexStatus::Matched);
    EXPECT_EQ(re.GetGroupText(0), u"aaa");
}

TEST(RegexEngine, LimitsCanBeTightened) {
    CRegexEngine re;
    ASSERT_EQ(re.Compile(u"(a+)+$"), RegexStatus::Matched);
    const CWString subject = CWString::Repeat(u'a', 16) + u"!";
    // Sixteen a's finish within the default limits and fail normally, while limits of 100 stop the
    // same match.
    EXPECT_EQ(re.Match(subject), RegexStatus::NoMatch);
    re.SetLimits(100, 100);
    EXPECT_EQ(re.Match(subject), RegexStatus::LimitExceeded);
    re.SetLimits(CRegexEngine::kDefaultMatchLimit, CRegexEngine::kDefaultDepthLimit);
    EXPECT_EQ(re.Match(subject), RegexStatus::NoMatch);
}

TEST(RegexEngine, LoneSurrogatesInSubjectNeverCrash) {
    // Lone surrogates sit at units 2 and 5 of six, and [^x]+ matches "ab" and "cd" but not across
    // them.
    const std::u16string subject = u"ab\xDC80"
                                   "cd\xD800";
    CRegexEngine re;
    ASSERT_EQ(re.Compile(u"[^x]+"), RegexStatus::Matched);
    using M = std::vector<std::pair<int, std::u16string>>;
    EXPECT_EQ(AllMatches(re, subject), (M{{0, u"ab"}, {3, u"cd"}}));
    ASSERT_EQ(re.Match(subject, 2), RegexStatus::Matched); // starting on the bad unit
    EXPECT_EQ(re.GetGroupPosition(0), 3);

    ASSERT_EQ(re.Compile(u""), RegexStatus::Matched);
    // Empty matches walk on and end; whether one sits on a bad unit is PCRE2's business.
    const M empties = AllMatches(re, subject);
    // Positions 2 and 5, the lone surrogates, may or may not get an empty match, so 5 to 7 matches
    // are allowed and only the other positions are required.
    ASSERT_GE(empties.size(), 5u);
    ASSERT_LE(empties.size(), 7u);
    for (size_t i = 1; i < empties.size(); ++i) {
        EXPECT_LT(empties[i - 1].first, empties[i].first);
    }
    std::vector<int> positions;
    for (const auto& m : empties) {
        positions.push_back(m.first);
    }
    for (int at : {0, 1, 3, 4, 6}) {
        EXPECT_NE(std::find(positions.begin(), positions.end(), at), positions.end()) << at;
    }

    CWString out;
    ASSERT_EQ(re.Compile(u"c"), RegexStatus::Matched);
    EXPECT_EQ(re.Replace(subject, u"C", out), RegexStatus::Matched);
    // The lone surrogates are copied to out unchanged around the replaced c.
    EXPECT_EQ(out, u"ab\xDC80"
                   "Cd\xD800");

    // A pattern that is not valid UTF-16 is a compile error, not a crash.
    EXPECT_EQ(re.Compile(u"a\xDC80"), RegexStatus::CompileError);
    EXPECT_FALSE(re.GetErrorMessage().IsEmpty());
}

TEST(RegexEngine, MovedEngineKeepsItsPattern) {
    CRegexEngine a;
    ASSERT_EQ(a.Compile(u"b+"), RegexStatus::Matched);
    // The compiled pattern moves with the engine, so b matches without compiling again.
    CRegexEngine b(std::move(a));
    ASSERT_EQ(b.Match(u"abbc"), RegexStatus::Matched);
    EXPECT_EQ(b.GetGroupText(0), u"bb");
}

} // namespace
