// The computations of the replace, list, regex and wildcard rules, one table
// per rule, and the regex replace they share.
#include "controls/ComboItemList.h"
#include "controls/rg_QiaolunXiangMu.h"
#include "rename/RegexLists.h"
#include "rename/RegexReplace.h"
#include "rename/RuleLogic_List.h"
#include "rename/RuleLogic_Regex.h"
#include "rename/RuleLogic_Replace.h"
#include "rename/RuleLogic_Wildcard.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rg_test_print::PrintTo;

// Names each instantiated test after its row, so row names must be unique identifiers.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Builds a record with the given stem, the extension txt and a row index; the tables check that
// the rules leave the extension alone.
rg_WenJianGaiMingChuanCanLei Record(std::u16string_view stem, std::int32_t row = 0) {
    rg_WenJianGaiMingChuanCanLei record;
    record.NameStem = CWString(stem);
    record.Extension = CWString(u"txt");
    record.RowIndex = row;
    return record;
}

// A name with an undecodable byte (0xE9 of a Latin-1 name) and one with a
// character outside the basic plane.
const std::u16string kLatin1Name = std::u16string(u"caf") + char16_t(0xDCE9) + u" - 2020";
// The result of swapping the two parts of kLatin1Name around " - ", with the lone surrogate
// carried over unchanged to the end.
const std::u16string kLatin1Swapped = std::u16string(u"2020 - caf") + char16_t(0xDCE9);

// ---- Replace ------------------------------------------------------------------

struct ReplaceCase {
    // One row of the replace table: find and replacement lists separated by |, the count text, the
    // two options, the mode and the stems before and after.
    const char* name;
    std::u16string_view find;
    std::u16string_view replace;
    std::u16string_view count;
    bool ignoreCase;
    bool emptyTakesFirst;
    std::int32_t mode;
    std::u16string stem;
    std::u16string expected;
};

// Item by item, each pair runs on the result of the previous one: "ab" becomes "bb" after a -> b,
// then "cc" after b -> c. All positions locates every item on the original stem once, so the same
// pairs give "bc". A count of 0, a negative count or a word means all. Replacement items missing
// for x|y|z take the first one, "1", or are deleted when that option is off. The bracketed mark is
// dropped from find items only item by item; all positions matches it as literal text.
const ReplaceCase kReplaceCases[] = {
    {"item_by_item_sees_earlier_items", u"a|b", u"b|c", u"全部", true, true, ReplaceItemByItem, u"ab", u"cc"},
    {"all_positions_locates_once", u"a|b", u"b|c", u"全部", true, true, ReplaceAllPositions, u"ab", u"bc"},
    {"count_item_replaces_first_only", u"a", u"x", u"替换1次", true, true, ReplaceItemByItem, u"aaa", u"xaa"},
    {"count_in_all_positions", u"a", u"b", u"2", true, true, ReplaceAllPositions, u"aaaa", u"bbaa"},
    {"typed_count", u"a", u"b", u"替换3次", false, true, ReplaceItemByItem, u"aaaaa", u"bbbaa"},
    {"zero_count_is_all", u"a", u"b", u"0", false, true, ReplaceItemByItem, u"aaa", u"bbb"},
    {"negative_count_is_all", u"a", u"b", u"-2", false, true, ReplaceAllPositions, u"aaa", u"bbb"},
    {"word_count_is_all", u"a", u"b", u"其它自填", false, true, ReplaceItemByItem, u"aaa", u"bbb"},
    {"missing_items_take_first", u"x|y|z", u"1", u"全部", true, true, ReplaceItemByItem, u"x-y-z", u"1-1-1"},
    {"missing_items_delete", u"x|y|z", u"1", u"全部", true, false, ReplaceItemByItem, u"x-y-z", u"1--"},
    {"missing_items_delete_all_positions", u"x|y|z", u"1", u"全部", true, false, ReplaceAllPositions, u"x-y-z", u"1--"},
    {"ignore_case", u"abc", u"_", u"全部", true, true, ReplaceItemByItem, u"ABC Abc abc", u"_ _ _"},
    {"case_sensitive", u"abc", u"_", u"全部", false, true, ReplaceItemByItem, u"ABC abc", u"ABC _"},
    {"ignore_case_all_positions", u"abc", u"_", u"全部", true, true, ReplaceAllPositions, u"xAbC", u"x_"},
    {"trailing_separator_adds_nothing", u"a|", u"b", u"全部", false, true, ReplaceItemByItem, u"aa", u"bb"},
    {"empty_middle_item_finds_nothing", u"a||c", u"1|2|3", u"全部", false, true, ReplaceAllPositions, u"abc", u"1b3"},
    {"not_found_leaves_stem", u"q", u"z", u"全部", false, true, ReplaceItemByItem, u"abc", u"abc"},
    {"empty_find_text", u"", u"z", u"全部", false, true, ReplaceItemByItem, u"abc", u"abc"},
    {"blanks_are_kept", u" a", u"_", u"全部", false, true, ReplaceItemByItem, u"ba a", u"ba_"},
    {"title_mark_dropped_item_by_item", u"[标题]x", u"y", u"全部", false, true, ReplaceItemByItem, u"ax[标题]",
     u"ay[标题]"},
    {"title_mark_literal_all_positions", u"[标题]x", u"y", u"全部", false, true, ReplaceAllPositions, u"ax[标题]x",
     u"axy"},
    {"surrogate_pair_item", u"😀", u"X", u"全部", false, true, ReplaceItemByItem, u"a😀b😀", u"aXbX"},
    {"lone_surrogate_kept", u"caf", u"Caf", u"全部", false, true, ReplaceAllPositions, kLatin1Name,
     std::u16string(u"Caf") + char16_t(0xDCE9) + u" - 2020"},
};

class ReplaceTable : public testing::TestWithParam<ReplaceCase> {};
// ApplyReplaceRule returns 0 in every row and changes only the stem.
TEST_P(ReplaceTable, GivesTheExpectedStem) {
    const ReplaceCase& c = GetParam();
    ReplaceRuleSettings settings;
    PrepareReplaceRule(settings, CWString(c.find), CWString(c.replace), CWString(c.count));
    auto record = Record(c.stem);
    EXPECT_EQ(ApplyReplaceRule(settings, c.ignoreCase, c.emptyTakesFirst, c.mode, record), 0);
    EXPECT_EQ(record.NameStem, CWString(c.expected));
    EXPECT_EQ(record.Extension, CWString(u"txt"));
}
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTable, testing::ValuesIn(kReplaceCases), CaseName<ReplaceCase>);

// PrepareReplaceRule splits both lists on |, keeping empty items, and fits the replacement list to
// the find list's length by cutting it or padding with empty items. Its count for all is 0, where
// the regex rule uses -1.
TEST(ReplaceRule, PrepareSplitsAndFitsTheItemLists) {
    ReplaceRuleSettings settings;
    PrepareReplaceRule(settings, CWString(u"a||b"), CWString(u"1|2|3|4"), CWString(u"替换10次"));
    ASSERT_EQ(settings.FindItems.GetCount(), 3);
    EXPECT_EQ(settings.FindItems.GetAt(1), CWString());
    ASSERT_EQ(settings.ReplaceItems.GetCount(), 3) << "cut to the find items";
    EXPECT_EQ(settings.ReplaceItems.GetAt(2), CWString(u"3"));
    EXPECT_EQ(settings.ReplaceCount, 10);

    PrepareReplaceRule(settings, CWString(u"x|y|z"), CWString(u"1"), CWString(u"全部"));
    ASSERT_EQ(settings.ReplaceItems.GetCount(), 3) << "extended with empty items";
    EXPECT_EQ(settings.ReplaceItems.GetAt(2), CWString());
    EXPECT_EQ(settings.ReplaceCount, 0);

    // Empty items taking the first one change the lists until the next prepare.
    auto record = Record(u"z");
    // With the option on, the empty third item is filled with the first, "1", inside the settings
    // themselves; a new PrepareReplaceRule rebuilds the lists and empties it again.
    ApplyReplaceRule(settings, false, true, ReplaceItemByItem, record);
    EXPECT_EQ(settings.ReplaceItems.GetAt(2), CWString(u"1"));
    PrepareReplaceRule(settings, CWString(u"x|y|z"), CWString(u"1"), CWString(u"全部"));
    EXPECT_EQ(settings.ReplaceItems.GetAt(2), CWString());
}

// ---- List -----------------------------------------------------------------------

struct ListCase {
    // One row of the list table: the name list, the template, the row index the record carries and
    // the expected stem.
    const char* name;
    std::u16string_view list;
    std::u16string_view nameTemplate;
    std::int32_t row;
    std::u16string expected;
};

// Lines split on CR LF or on LF alone; blank and blank-only lines do not count, so row 1 of the
// three-line list takes its third line. Spaces, tabs and the ideographic space U+3000 are trimmed,
// U+00A0 is not. A row past the last line or a negative row gives an empty stem. Each * of the
// template takes the line, a template without * is used as it is, and a line with a dot stays the
// whole stem.
const ListCase kListCases[] = {
    {"first_line", u"甲\r\n\r\n乙", u"", 0, u"甲"},
    {"blank_line_not_counted", u"甲\r\n\r\n乙", u"", 1, u"乙"},
    {"fewer_lines_than_rows", u"甲\r\n\r\n乙", u"", 2, u""},
    {"template", u"报告", u"2024-*", 0, u"2024-报告"},
    {"template_every_star", u"x", u"**", 0, u"xx"},
    {"template_without_star", u"x", u"固定", 0, u"固定"},
    {"line_with_dot_stays_whole", u"new.doc", u"", 0, u"new.doc"},
    {"blanks_trimmed", u"  a \t\r\n　b　\r\n", u"", 1, u"b"},
    {"blank_only_line_skipped", u"a\r\n \t　\r\nc", u"", 1, u"c"},
    {"no_break_space_is_kept", u"\u00A0a", u"", 0, u"\u00A0a"},
    {"empty_list", u"", u"*", 0, u""},
    {"negative_row", u"a", u"", -1, u""},
    {"line_feeds_only", u"a\nb", u"", 1, u"b"},
    {"surrogates_untouched", u"😀\r\n\xDC80x", u"[*]", 1, u"[\xDC80x]"},
};

class ListTable : public testing::TestWithParam<ListCase> {};
// ApplyListRule returns 0 and writes the chosen line, with the template applied, as the new stem.
TEST_P(ListTable, GivesTheExpectedStem) {
    const ListCase& c = GetParam();
    ListRuleSettings settings;
    PrepareListRule(settings, CWString(c.list), CWString(c.nameTemplate));
    auto record = Record(u"old", c.row);
    EXPECT_EQ(ApplyListRule(settings, record), 0);
    EXPECT_EQ(record.NameStem, CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, ListTable, testing::ValuesIn(kListCases), CaseName<ListCase>);

// All 150 lines are kept; row 99 takes the 100th line even though RowCount, 250, is larger than
// the list.
TEST(ListRule, AHundredRowPreviewUsesTheFirstHundredNames) {
    CWString list;
    for (int i = 1; i <= 150; ++i) {
        list += CWString::FromUtf8(std::to_string(i));
        list += u"\r\n";
    }
    ListRuleSettings settings;
    PrepareListRule(settings, list, CWString());
    EXPECT_EQ(settings.NameList.GetCount(), 150);
    auto record = Record(u"a", 99);
    record.RowCount = 250;
    ApplyListRule(settings, record);
    EXPECT_EQ(record.NameStem, CWString(u"100"));
}

// ---- Regex ------------------------------------------------------------------------

const std::u16string kRunaway = std::u16string(30, u'a') + u"!";

// One row of the regex table: pattern, replacement with $n groups, count text, case option, the
// stem, and the expected stem and status.
struct RegexCase {
    const char* name;
    std::u16string_view pattern;
    std::u16string_view replacement;
    std::u16string_view count;
    bool ignoreCase;
    std::u16string stem;
    std::u16string expected;
    RegexStatus status;
};

const RegexCase kRegexCases[] = {
    {"count_two", u"a", u"b", u"替换2次", true, u"aaa", u"bba", RegexStatus::Matched},
    {"all", u"a", u"b", u"全部", true, u"aaa", u"bbb", RegexStatus::Matched},
    {"groups_swapped", u"(\\d+)-(\\d+)", u"$2-$1", u"全部", true, u"12-34", u"34-12", RegexStatus::Matched},
    {"group_in_braces", u"(\\d)", u"${1}0", u"全部", true, u"a1", u"a10", RegexStatus::Matched},
    {"dollar_sign", u"x", u"$$", u"全部", true, u"axb", u"a$b", RegexStatus::Matched},
    {"ignore_case", u"ABC", u"_", u"全部", true, u"xabcX", u"x_X", RegexStatus::Matched},
    {"case_sensitive_without_option", u"ABC", u"_", u"全部", false, u"xabcABC", u"xabc_", RegexStatus::Matched},
    {"lines_without_case_option", u"^b", u"X", u"全部", false, u"a\nb", u"a\nX", RegexStatus::Matched},
    {"no_match", u"\\d", u"#", u"全部", true, u"abc", u"abc", RegexStatus::NoMatch},
    {"empty_result_is_no_new_name", u".+", u"", u"全部", true, u"abc", u"", RegexStatus::Matched},
    {"empty_pattern_leaves_stem", u"", u"x", u"全部", true, u"abc", u"abc", RegexStatus::NoMatch},
    {"invalid_pattern_leaves_stem", u"(ab", u"x", u"全部", true, u"ab", u"ab", RegexStatus::CompileError},
    {"runaway_pattern_stops", u"(a+)+$", u"x", u"全部", true, kRunaway, kRunaway, RegexStatus::LimitExceeded},
    {"count_reached_before_runaway_rest", u"x1|(a+)+$", u"y", u"替换1次", true, u"x1 " + kRunaway, u"y " + kRunaway,
     RegexStatus::Matched},
    {"zero_length_matches", u"^", u"[", u"全部", true, u"ab", u"[ab", RegexStatus::Matched},
    {"lookbehind", u"(?<=exp)x", u"y", u"全部", true, u"expx x", u"expy x", RegexStatus::Matched},
    {"unicode_escape", u"\\u4e2d", u"zh", u"全部", true, u"中文", u"zh文", RegexStatus::Matched},
    {"unicode_escape_range", u"[\\u4e00-\\u9fa5]+", u"汉", u"全部", true, u"ab中文cd", u"ab汉cd", RegexStatus::Matched},
    {"unicode_escape_pair", u"\\uD83D\\uDE00", u":)", u"全部", true, u"a😀", u"a:)", RegexStatus::Matched},
    {"escaped_backslash_before_u", u"\\\\u0041", u"A", u"全部", true, u"x\\u0041", u"xA", RegexStatus::Matched},
    {"pair_is_one_character", u"^(.)(.*)$", u"$2$1", u"全部", true, u"😀ab", u"ab😀", RegexStatus::Matched},
    {"lone_surrogate_is_a_character", u"^(.)(.*)$", u"$2$1", u"全部", true,
     u"\xDC80"
     u"ab",
     u"ab\xDC80", RegexStatus::Matched},
    {"lone_surrogate_in_pattern", u"\xDCE9", u"e", u"全部", true, kLatin1Name, u"cafe - 2020", RegexStatus::Matched},
    {"placeholder_character_untouched", u"(.)$", u"[$1]", u"全部", true, u"\U0010F800\xDC80", u"\U0010F800\xDC80",
     RegexStatus::NoMatch},
};

class RegexTable : public testing::TestWithParam<RegexCase> {};
// A fresh replacer per row; both the returned status and the stem are compared.
TEST_P(RegexTable, GivesTheExpectedStem) {
    const RegexCase& c = GetParam();
    RegexRuleSettings settings;
    PrepareRegexRule(settings, CWString(c.pattern), CWString(c.replacement), CWString(c.count));
    CRegexReplacer replacer;
    auto record = Record(c.stem);
    EXPECT_EQ(ApplyRegexRule(settings, c.ignoreCase, replacer, record), c.status);
    EXPECT_EQ(record.NameStem, CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, RegexTable, testing::ValuesIn(kRegexCases), CaseName<RegexCase>);

// The count text loses its non-digits and the digits left are read: "替换10次" gives 10 and "2替换0"
// gives 20. All, a word, 0 and negatives give -1.
TEST(RegexRule, CountFieldLosesItsVerbBeforeTheNumber) {
    RegexRuleSettings settings;
    const struct {
        std::u16string_view text;
        std::int32_t count;
    } rows[] = {{u"全部", -1}, {u"其它自填", -1}, {u"0", -1}, {u"-3", -1}, {u"替换10次", 10}, {u"2替换0", 20}};
    for (const auto& row : rows) {
        PrepareRegexRule(settings, CWString(), CWString(), CWString(row.text));
        EXPECT_EQ(settings.ReplaceCount, row.count) << CWString(row.text).ToUtf8();
    }
}

// The case option is passed per call, so one prepared settings object and one replacer follow it
// row by row.
TEST(RegexRule, OneReplacerServesRowsAndFollowsTheCaseOption) {
    RegexRuleSettings settings;
    PrepareRegexRule(settings, CWString(u"x"), CWString(u"_"), CWString(u"全部"));
    CRegexReplacer replacer;
    auto record = Record(u"xX");
    ApplyRegexRule(settings, true, replacer, record);
    EXPECT_EQ(record.NameStem, CWString(u"__"));
    record = Record(u"xX");
    ApplyRegexRule(settings, false, replacer, record);
    EXPECT_EQ(record.NameStem, CWString(u"_X")) << "the option word is read for every row";
    // A bad pattern, then a good one again with the same replacer.
    PrepareRegexRule(settings, CWString(u"[x"), CWString(u"_"), CWString(u"全部"));
    record = Record(u"x");
    EXPECT_EQ(ApplyRegexRule(settings, true, replacer, record), RegexStatus::CompileError);
    // A failed compile leaves an error message in the replacer, yet the next good pattern still
    // compiles and matches with the same replacer.
    EXPECT_FALSE(replacer.GetErrorMessage().IsEmpty());
    PrepareRegexRule(settings, CWString(u"x"), CWString(u"_"), CWString(u"全部"));
    EXPECT_EQ(ApplyRegexRule(settings, true, replacer, record), RegexStatus::Matched);
    EXPECT_EQ(record.NameStem, CWString(u"_"));
}

// The '.' after each surrogate code unit leaves it lone, and one real pair ends the text. Mapping
// leaves no lone surrogate but placeholders in their place, unmapping restores the exact units,
// and a real pair contains no placeholder.
TEST(RegexReplace, LoneSurrogatesMapBackExactly) {
    std::u16string all;
    for (char32_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
        all.push_back(static_cast<char16_t>(unit));
        all.push_back(u'.');
    }
    all += u"😀";
    const CWString mapped = rename_detail::MapLoneSurrogates(all);
    EXPECT_FALSE(rename_detail::HasLoneSurrogate(mapped.View()));
    EXPECT_TRUE(rename_detail::HasSurrogatePlaceholder(mapped.View()));
    EXPECT_EQ(rename_detail::UnmapLoneSurrogates(mapped.View()), CWString(all));
    EXPECT_FALSE(rename_detail::HasSurrogatePlaceholder(u"😀"));
}

// The start position, 2, counts units of the name as given: lone surrogate at 0, 'a' at 1 and 2,
// so only the second 'a' is replaced; -1 as count means no limit.
TEST(RegexReplace, StartPositionCountsTheNamesUnits) {
    CRegexReplacer replacer;
    CWString out;
    const CWString subject(u"\xDC80"
                           u"aa");
    EXPECT_EQ(replacer.Replace(subject, CWString(u"a"), CWString(u"b"), 2, -1, RegexReplaceIgnoreCase, out),
              RegexStatus::Matched);
    EXPECT_EQ(out, CWString(u"\xDC80"
                            u"ab"));
}

// ---- Wildcard ---------------------------------------------------------------------

struct WildcardCase {
    // One row of the wildcard table: wildcard, recompose text with $n references, count text and
    // the stems before and after.
    const char* name;
    std::u16string_view wildcard;
    std::u16string_view recompose;
    std::u16string_view count;
    std::u16string stem;
    std::u16string expected;
};

// Stars are greedy, so in "a - b - c" the first takes "a - b". '?' matches one character or none
// and takes a whole surrogate pair. Characters such as '(' and '.' are matched literally, but |
// still separates alternatives, so "x|y" replaces both x and y. Without a $ reference the match is
// simply removed, and an empty wildcard leaves the stem.
const WildcardCase kWildcardCases[] = {
    {"tooltip_example", u"* - *", u"$2 - $1", u"全部", u"我是谁 - 不知道", u"不知道 - 我是谁"},
    {"greedy_stars", u"* - *", u"$2 - $1", u"全部", u"a - b - c", u"c - a - b"},
    {"question_mark_matches_one", u"a?c", u"X", u"全部", u"abc", u"X"},
    {"question_mark_matches_none", u"a?c", u"X", u"全部", u"ac", u"X"},
    {"groups_numbered_in_order", u"?-*", u"$2_$1", u"全部", u"x-yz", u"yz_x"},
    {"regex_characters_are_plain", u"(1)", u"Y", u"全部", u"a(1)b", u"aYb"},
    {"parentheses_do_not_group", u"(1)", u"Y", u"全部", u"a1b", u"a1b"},
    {"dot_is_plain", u"a.b", u"_", u"全部", u"axb a.b", u"axb _"},
    {"no_wildcard_is_plain_text", u"ab", u"_", u"全部", u"abab", u"__"},
    {"without_references_match_goes", u"b*", u"", u"全部", u"abc", u"a"},
    {"count_one", u"a", u"b", u"替换1次", u"aaa", u"baa"},
    {"case_folded", u"ABC*", u"[$1]", u"全部", u"abcdef", u"[def]"},
    {"bar_is_alternation", u"x|y", u"_", u"全部", u"xyz", u"__z"},
    {"empty_wildcard_leaves_stem", u"", u"x", u"全部", u"abc", u"abc"},
    {"star_spans_undecodable_byte", u"* - *", u"$2 - $1", u"全部", kLatin1Name, kLatin1Swapped},
    {"question_mark_takes_whole_pair", u"?x", u"[$1]", u"全部", u"😀x", u"[😀]"},
};

class WildcardTable : public testing::TestWithParam<WildcardCase> {};
// The status is not compared here; only the stem is, and the case option is on for every row.
TEST_P(WildcardTable, GivesTheExpectedStem) {
    const WildcardCase& c = GetParam();
    RegexRuleSettings settings;
    PrepareWildcardRule(settings, CWString(c.wildcard), CWString(c.recompose), CWString(c.count));
    CRegexReplacer replacer;
    auto record = Record(c.stem);
    ApplyRegexRule(settings, true, replacer, record);
    EXPECT_EQ(record.NameStem, CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable, testing::ValuesIn(kWildcardCases), CaseName<WildcardCase>);

// '*' becomes a group of any characters, '?' the same group with at most one, and '-' is escaped;
// the recompose text and count pass through as set.
TEST(WildcardRule, PatternMakesEveryWildcardAGroup) {
    RegexRuleSettings settings;
    PrepareWildcardRule(settings, CWString(u"* - ?"), CWString(u"$2"), CWString(u"替换1次"));
    EXPECT_EQ(settings.MatchPattern, CWString(u"([\\s\\S]*) \\- ([\\s\\S]?)"));
    EXPECT_EQ(settings.ReplacePattern, CWString(u"$2"));
    EXPECT_EQ(settings.ReplaceCount, 1);
}

// ---- The regex panel's pop-up lists -----------------------------------------------

struct InsertionCase {
    // One row for ListItemInsertion: a list item's text, whether it comes from the preset list,
    // and the piece it should insert.
    const char* name;
    std::u16string_view item;
    bool preset;
    std::u16string_view expected;
};

// Pieces are separated by two or more ideographic spaces, as a single one is no mark; pieces are
// trimmed and empty ones dropped. A syntax item inserts its first piece and a preset its second,
// so a preset with one piece only, such as a heading, inserts nothing.
const InsertionCase kInsertionCases[] = {
    {"syntax_token", u"(?<=exp)　　零宽断言（正回顾后发断言）。匹配exp后面的位置", false, u"(?<=exp)"},
    {"preset_expression", u"匹配IP地址　　\\d+\\.\\d+\\.\\d+\\.\\d+", true, u"\\d+\\.\\d+\\.\\d+\\.\\d+"},
    {"heading", u" ----- 精选 ----- ", true, u""},
    {"empty", u"", false, u""},
    {"pieces_trimmed", u" ^ 　　　 匹配 ", false, u"^"},
    {"single_space_is_no_mark", u"a　b", true, u""},
    {"empty_pieces_dropped", u"　　a　　　　b", true, u"b"},
};

class InsertionTable : public testing::TestWithParam<InsertionCase> {};
TEST_P(InsertionTable, PicksThePiece) {
    const InsertionCase& c = GetParam();
    EXPECT_EQ(ListItemInsertion(CWString(c.item), c.preset), CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, InsertionTable, testing::ValuesIn(kInsertionCases), CaseName<InsertionCase>);

// Parses a list text into items with the parser the combo boxes use and hands back the separator
// named in the text.
CObjectArray ParseList(const CWString& text, CWString& separator) {
    CObjectArray items;
    combo_items::ParseItemLines(text, separator, true, items);
    return items;
}

// The syntax list uses its own separator and holds 54 items; items 43 and 53 show that the
// inserted token keeps characters such as | and parentheses.
TEST(RegexLists, SyntaxListHoldsItsTokensAsPlainText) {
    CWString separator;
    const CObjectArray items = ParseList(RegexSyntaxList(), separator);
    EXPECT_EQ(separator, CWString(u"其它分隔符"));
    ASSERT_EQ(items.GetCount(), 54);
    EXPECT_EQ(items.GetAs<rg_QiaolunXiangMu>(0)->Text, CWString(u"^　　匹配输入的开始位置。"));
    EXPECT_EQ(ListItemInsertion(items.GetAs<rg_QiaolunXiangMu>(43)->Text, false), CWString(u"x|y"));
    EXPECT_EQ(ListItemInsertion(items.GetAs<rg_QiaolunXiangMu>(53)->Text, false), CWString(u"(?(name)yes)"));
}

// Each preset that inserts an expression must compile when run on "x"; the items that insert
// nothing are the headings, six of them, each with icon 1. Item 1 is the first expression,
// matching the panel's pick at start.
TEST(RegexLists, EveryPresetCompilesAndHeadingsAreGrey) {
    CWString separator;
    const CObjectArray items = ParseList(RegexPresetList(), separator);
    EXPECT_EQ(separator, CWString(u"[ql]"));
    ASSERT_EQ(items.GetCount(), 56);
    int headings = 0;
    CRegexReplacer replacer;
    for (int i = 0; i < items.GetCount(); ++i) {
        const auto* item = items.GetAs<rg_QiaolunXiangMu>(i);
        const CWString expression = ListItemInsertion(item->Text, true);
        if (expression.IsEmpty()) {
            ++headings;
            EXPECT_EQ(item->IconIndex, 1) << item->Text.ToUtf8();
            continue;
        }
        CWString out;
        const RegexStatus status = replacer.Replace(CWString(u"x"), expression, CWString(), 0, -1, 8, out);
        EXPECT_NE(status, RegexStatus::CompileError)
            << item->Text.ToUtf8() << ": " << replacer.GetErrorMessage().ToUtf8();
    }
    EXPECT_EQ(headings, 6);
    EXPECT_EQ(ListItemInsertion(items.GetAs<rg_QiaolunXiangMu>(1)->Text, true).IsEmpty(), false);
    EXPECT_EQ(items.GetAs<rg_QiaolunXiangMu>(1)->Text.Left(2), CWString(u"网址"));
}

} // namespace
