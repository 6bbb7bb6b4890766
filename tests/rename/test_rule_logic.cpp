// The computations of the delete, insert, clear and extract rules, one table
// per rule, and the count fields they share.
#include "rename/RuleLogic_Clear.h"
#include "rename/RuleLogic_Delete.h"
#include "rename/RuleLogic_Extract.h"
#include "rename/RuleLogic_Insert.h"
#include "rename/RuleTexts.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using rg_test_print::PrintTo;

// Returns the row's own name so each instantiated test is labelled after its row; gtest accepts
// only non-empty, unique names made of letters, digits and underscores, which every table below
// keeps.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The auto parameters make this a function template, so any rule function fits with its own
// settings type. The record gets the given stem and the extension "txt", and the rule must return
// 0. EXPECT rather than ASSERT is used, so a failed check still returns the stem and the row's own
// comparison is still reported.
CWString Apply(auto rule, const auto& settings, std::u16string_view stem) {
    rg_WenJianGaiMingChuanCanLei record;
    record.NameStem = CWString(stem);
    record.Extension = CWString(u"txt");
    EXPECT_EQ(rule(settings, record), 0);
    EXPECT_EQ(record.Extension, CWString(u"txt")) << "a rule never touches the extension";
    return record.NameStem;
}

// PrepareLocating derives the target from the text for the given mode, and then mode, direction
// and case flag are set on the result. IgnoreCase defaults to true, which case_folded_target
// relies on: "ab" matches "AB".
TargetLocation Locate(std::u16string_view text, std::int32_t mode, std::int32_t direction, bool ignoreCase = true) {
    TargetLocation location;
    PrepareLocating(location, CWString(text), mode);
    location.Mode = mode;
    location.Direction = direction;
    location.IgnoreCase = ignoreCase;
    return location;
}

// ---- Count fields -----------------------------------------------------------

struct CountCase {
    const char* name;
    std::u16string_view text;
    // This verb is stripped from the front before the digits are read. Another rule's verb stays
    // in place and leaves the text unreadable.
    std::u16string_view verb;
    // -1 stands for "no count", meaning all. The "all" item, the own-value item, zero and
    // negatives all give -1.
    std::int32_t expected;
};

// Worked rows: "  12" skips the blanks and gives 12. The delete verb followed by 3 gives 3 under
// its own verb but -1 under the extract verb. Eleven nines exceed int32 and clamp to INT_MAX
// rather than wrapping.
const CountCase kCountCases[] = {
    {"all_item", u"全部", u"删除", -1},
    {"own_value_item", u"其它自填", u"删除", -1},
    {"zero", u"0", u"删除", -1},
    {"negative", u"-3", u"提取", -1},
    {"characters_item", u"5字", u"删除", 5},
    {"verb_removed_first", u"删除3", u"删除", 3},
    {"verb_of_other_rule_stays", u"删除3", u"提取", -1},
    {"extract_item", u"3个字", u"提取", 3},
    {"leading_blanks", u"  12", u"删除", 12},
    {"clamped", u"99999999999", u"删除", INT_MAX},
};

class CountTable : public testing::TestWithParam<CountCase> {};
TEST_P(CountTable, ReadsTheCount) {
    const CountCase& c = GetParam();
    EXPECT_EQ(ReadRuleCount(CWString(c.text), c.verb), c.expected);
}
// Yields one test per table row, each named by CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, CountTable, testing::ValuesIn(kCountCases), CaseName<CountCase>);

// ---- Delete -------------------------------------------------------------------

struct DeleteCase {
    const char* name;
    std::u16string_view stem;
    TargetLocation location;
    // -1 means no side was chosen, and no_side_selected_is_right shows it acts like
    // DeleteRightOfTarget.
    std::int32_t side;
    // -1 means all, which AllDeletesAtMostAThousandCharacters caps at 1000 units.
    std::int32_t count;
    // Put where the removed part was. It is still added when the target sits at the front with
    // nothing left of it, or at the last character with nothing right of it.
    std::u16string_view replacement;
    std::u16string_view expected;
};

// Trace: in "abc-def" the target "-" is at index 3, so DeleteTargetAndLeft with count 2 removes
// "-" plus "bc", giving "adef". A target that is not found, or a position before the start or past
// the end, leaves the stem as it was and drops the replacement. An empty text forward sits before
// the first unit, but backward it sits past the end, so nothing changes. Counts are UTF-16 units:
// count 2 left of "-" in "😀-x" removes both halves of the pair. Lone low surrogates pass through
// untouched, and INT_MAX does not overflow.
const DeleteCase kDeleteCases[] = {
    {"right_of_target_all", u"abc-def", Locate(u"-", LocateByText, LocateForward), DeleteRightOfTarget, -1, u"R",
     u"abc-R"},
    {"target_and_left_two", u"abc-def", Locate(u"-", LocateByText, LocateForward), DeleteTargetAndLeft, 2, u"",
     u"adef"},
    {"target_and_right_one", u"abc-def", Locate(u"-", LocateByText, LocateForward), DeleteTargetAndRight, 1, u"",
     u"abcef"},
    {"left_of_target_at_front_inserts", u"abc", Locate(u"a", LocateByText, LocateForward), DeleteLeftOfTarget, -1, u"X",
     u"Xabc"},
    {"left_of_target_at_front_no_replacement", u"abc", Locate(u"a", LocateByText, LocateForward), DeleteLeftOfTarget,
     -1, u"", u"abc"},
    {"left_of_target_fewer_than_count", u"abc-def", Locate(u"-", LocateByText, LocateForward), DeleteLeftOfTarget, 10,
     u"", u"-def"},
    {"backward_last_char_right_is_empty", u"banana", Locate(u"a", LocateByText, LocateBackward), DeleteRightOfTarget, 1,
     u"", u"banana"},
    {"backward_last_char_right_appends", u"banana", Locate(u"a", LocateByText, LocateBackward), DeleteRightOfTarget, 1,
     u"!", u"banana!"},
    {"position_past_end_unchanged", u"abcde", Locate(u"10", LocateByPosition, LocateForward), DeleteRightOfTarget, -1,
     u"X", u"abcde"},
    {"position_negative_unchanged", u"abcde", Locate(u"9", LocateByPosition, LocateBackward), DeleteLeftOfTarget, -1,
     u"X", u"abcde"},
    {"not_found_unchanged", u"abcde", Locate(u"z", LocateByText, LocateForward), DeleteRightOfTarget, -1, u"X",
     u"abcde"},
    {"no_side_selected_is_right", u"abc-def", Locate(u"-", LocateByText, LocateForward), -1, 1, u"", u"abc-ef"},
    {"multi_unit_target", u"ab--cd", Locate(u"--", LocateByText, LocateForward), DeleteTargetAndRight, 1, u"_",
     u"ab_d"},
    {"case_folded_target", u"xABy", Locate(u"ab", LocateByText, LocateForward), DeleteTargetAndLeft, 1, u"", u"y"},
    {"empty_text_forward_left_of_start", u"abc", Locate(u"", LocateByText, LocateForward), DeleteLeftOfTarget, -1, u"[",
     u"[abc"},
    {"empty_text_backward_is_past_end", u"abc", Locate(u"", LocateByText, LocateBackward), DeleteLeftOfTarget, -1, u"[",
     u"abc"},
    {"empty_stem_stays_empty", u"", Locate(u"0", LocateByPosition, LocateForward), DeleteRightOfTarget, -1, u"X", u""},
    {"huge_count_does_not_wrap", u"abc-def", Locate(u"-", LocateByText, LocateForward), DeleteTargetAndRight, INT_MAX,
     u"", u"abc"},
    {"whole_surrogate_pair_as_target", u"a😀b", Locate(u"😀", LocateByText, LocateForward), DeleteTargetAndRight, -1, u"",
     u"a"},
    {"surrogate_pair_left_of_target", u"😀-x", Locate(u"-", LocateByText, LocateForward), DeleteLeftOfTarget, 2, u"",
     u"-x"},
    {"escaped_bytes_kept", u"\xDCFF-\xDC80", Locate(u"-", LocateByText, LocateForward), DeleteRightOfTarget, -1, u"",
     u"\xDCFF-"},
};

class DeleteTable : public testing::TestWithParam<DeleteCase> {};
TEST_P(DeleteTable, GivesTheNewStem) {
    const DeleteCase& c = GetParam();
    DeleteRuleSettings settings;
    settings.Location = c.location;
    settings.DeleteSide = c.side;
    settings.DeleteCount = c.count;
    settings.DeletedPartReplacement = CWString(c.replacement);
    EXPECT_EQ(Apply(ApplyDeleteRule, settings, c.stem), CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, DeleteTable, testing::ValuesIn(kDeleteCases), CaseName<DeleteCase>);

// Position 0 forward is "|", and an "all" count to its right removes only 1000 of the 1200 "x"
// units. That leaves "|" plus 200 units, i.e. 201.
TEST(DeleteRule, AllDeletesAtMostAThousandCharacters) {
    DeleteRuleSettings settings;
    settings.Location = Locate(u"0", LocateByPosition, LocateForward);
    settings.DeleteSide = DeleteRightOfTarget;
    settings.DeleteCount = -1;
    const CWString stem = CWString(u"|") + CWString::Repeat(u'x', 1200);
    const CWString result = Apply(ApplyDeleteRule, settings, stem.View());
    EXPECT_EQ(result.GetLength(), 1 + 200);
}

// ---- Insert -------------------------------------------------------------------

struct InsertCase {
    const char* name;
    std::u16string_view stem;
    TargetLocation location;
    std::int32_t side;
    std::u16string_view text;
    // When the target is not found the text goes to the front, and when it is past the end it goes
    // to the end. With this false the stem stays unchanged.
    bool edge;
    // 0 means no length limit. A positive value cuts the stem after the insert.
    std::int32_t maxLength;
    // TruncateRight keeps the left part, TruncateLeft keeps the right part, and -1 behaves like
    // TruncateRight.
    std::int32_t truncation;
    std::u16string_view expected;
};

// truncate_after_insert: "XY" goes before "a", giving "XYabcd", and the limit 4 then keeps "XYab".
// So the cut follows the insert. backward_position_zero_right: backward position 0 is the last
// unit "c", so "X" goes after it. A surrogate-pair target keeps both halves together before the
// inserted text.
const InsertCase kInsertCases[] = {
    {"right_of_target", u"abc-def", Locate(u"-", LocateByText, LocateForward), InsertRightOfTarget, u"X", true, 0,
     TruncateRight, u"abc-Xdef"},
    {"left_of_target", u"abc-def", Locate(u"-", LocateByText, LocateForward), InsertLeftOfTarget, u"X", true, 0,
     TruncateRight, u"abcX-def"},
    {"not_found_goes_to_front", u"abc", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget, u"X", true, 0,
     TruncateRight, u"Xabc"},
    {"past_end_goes_to_end", u"abc", Locate(u"7", LocateByPosition, LocateForward), InsertLeftOfTarget, u"X", true, 0,
     TruncateRight, u"abcX"},
    {"not_found_without_edge", u"abc", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget, u"X", false, 0,
     TruncateRight, u"abc"},
    {"past_end_without_edge", u"abc", Locate(u"7", LocateByPosition, LocateForward), InsertLeftOfTarget, u"X", false, 0,
     TruncateRight, u"abc"},
    {"backward_position_zero_right", u"abc", Locate(u"0", LocateByPosition, LocateBackward), InsertRightOfTarget, u"X",
     true, 0, TruncateRight, u"abcX"},
    {"no_side_selected_is_right", u"abc", Locate(u"b", LocateByText, LocateForward), -1, u"X", true, 0, TruncateRight,
     u"abXc"},
    {"truncate_keeps_left_part", u"abcdefgh", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget, u"", false,
     5, TruncateRight, u"abcde"},
    {"truncate_cuts_left_part", u"abcdefgh", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget, u"", false,
     5, TruncateLeft, u"defgh"},
    {"truncate_none_selected_keeps_left", u"abcdefgh", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget,
     u"", false, 5, -1, u"abcde"},
    {"truncate_after_insert", u"abcd", Locate(u"0", LocateByPosition, LocateForward), InsertLeftOfTarget, u"XY", true,
     4, TruncateRight, u"XYab"},
    {"no_limit_at_zero", u"abcdefgh", Locate(u"z", LocateByText, LocateForward), InsertLeftOfTarget, u"", false, 0,
     TruncateRight, u"abcdefgh"},
    {"empty_stem_with_edge", u"", Locate(u"0", LocateByPosition, LocateForward), InsertLeftOfTarget, u"X", true, 0,
     TruncateRight, u"X"},
    {"multi_unit_target_right", u"ab--cd", Locate(u"--", LocateByText, LocateForward), InsertRightOfTarget, u"X", true,
     0, TruncateRight, u"ab--Xcd"},
    {"after_surrogate_pair_target", u"a😀b", Locate(u"😀", LocateByText, LocateForward), InsertRightOfTarget, u"X", true,
     0, TruncateRight, u"a😀Xb"},
};

class InsertTable : public testing::TestWithParam<InsertCase> {};
TEST_P(InsertTable, GivesTheNewStem) {
    const InsertCase& c = GetParam();
    InsertRuleSettings settings;
    settings.Location = c.location;
    settings.InsertSide = c.side;
    settings.InsertText = CWString(c.text);
    settings.InsertAtEdge = c.edge;
    settings.MaxLength = c.maxLength;
    settings.Truncation = c.truncation;
    EXPECT_EQ(Apply(ApplyInsertRule, settings, c.stem), CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, InsertTable, testing::ValuesIn(kInsertCases), CaseName<InsertCase>);

// ---- Clear --------------------------------------------------------------------

constexpr std::uint32_t Bit(CharacterClass c) {
    // One bit per class value, so Classes can hold several classes at once. It needs class values
    // below 32, since shifting a 32-bit value that far is undefined.
    return 1u << c;
}

struct ClearCase {
    const char* name;
    std::u16string_view stem;
    std::uint32_t classes;
    // With this set, the units that match are kept and all others are cleared.
    bool invert;
    // RangeMin and RangeMax form an inclusive code-unit range that is also cleared: 65..65 removes
    // only "A". A zero at either end disables the range, so 0,0 means no range.
    std::int32_t rangeMin;
    std::int32_t rangeMax;
    std::u16string_view expected;
};

// Inverting with nothing ticked clears every unit. Surrogate halves belong to no class, so they
// survive a Chinese clear but go when it is inverted. The plain space class leaves U+3000, which
// has its own class. The literal in control_characters is split after \x7F because a following "c"
// would otherwise be read as another hex digit of that escape. The control class takes both tab
// and DEL.
const ClearCase kClearCases[] = {
    {"digits", u"x1y2z3", Bit(ClassDigits), false, 0, 0, u"xyz"},
    {"digits_inverted", u"x1y2z3", Bit(ClassDigits), true, 0, 0, u"123"},
    {"curly_quotes_and_full_width_forms", u"“a”b！", Bit(ClassChinesePunctuation), false, 0, 0, u"ab"},
    {"range_upper_case", u"aBcD", 0, false, 65, 90, u"ac"},
    {"range_single_value", u"AAB", 0, false, 65, 65, u"B"},
    {"range_with_zero_end_takes_no_part", u"AB", 0, false, 0, 65, u"AB"},
    {"space_not_ideographic", u"a b\u3000c", Bit(ClassSpace), false, 0, 0, u"ab\u3000c"},
    {"ideographic_space", u"a b\u3000c", Bit(ClassIdeographicSpace), false, 0, 0, u"a bc"},
    {"inverted_nothing_ticked_empties", u"abc", 0, true, 0, 0, u""},
    {"nothing_ticked_keeps_all", u"abc", 0, false, 0, 0, u"abc"},
    {"punctuation_runs", u"a!b:c[d{e~f", Bit(ClassPunctuation), false, 0, 0, u"abcdef"},
    {"control_characters",
     u"a\tb\x7F"
     u"c",
     Bit(ClassControl), false, 0, 0, u"abc"},
    {"several_classes", u"Ab1中", Bit(ClassUpperCase) | Bit(ClassChinese), false, 0, 0, u"b1"},
    {"korean_and_japanese", u"가あア中", Bit(ClassKorean) | Bit(ClassJapanese), false, 0, 0, u"中"},
    {"surrogate_halves_in_no_class", u"😀中", Bit(ClassChinese), false, 0, 0, u"😀"},
    {"surrogate_halves_dropped_when_inverted", u"😀中", Bit(ClassChinese), true, 0, 0, u"中"},
    {"greek_cyrillic_latin", u"αбāƀé", Bit(ClassGreek) | Bit(ClassCyrillic) | Bit(ClassLatinExtendedA), false, 0, 0,
     u"ƀé"},
};

class ClearTable : public testing::TestWithParam<ClearCase> {};
TEST_P(ClearTable, GivesTheNewStem) {
    const ClearCase& c = GetParam();
    ClearRuleSettings settings;
    settings.Classes = c.classes;
    settings.Invert = c.invert;
    settings.RangeMin = c.rangeMin;
    settings.RangeMax = c.rangeMax;
    EXPECT_EQ(Apply(ApplyClearRule, settings, c.stem), CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, ClearTable, testing::ValuesIn(kClearCases), CaseName<ClearCase>);

// Reading GetCharacterClass by index in order ties each caption to its class value, so the
// captions and the Bit values stay in step.
TEST(ClearRule, ClassTableMatchesTheCaptions) {
    const std::u16string_view captions[kCharacterClassCount] = {
        u"韩文",     u"日文",          u"中文标点",      u"中文",      u"全角ASCII", u"西里尔字母",
        u"希腊字母", u"拉丁字母扩展B", u"拉丁字母扩展A", u"扩展ASCII", u"空格",      u"标点",
        u"控制字符", u"大写字母",      u"小写字母",      u"数字",      u"全角空格"};
    // Streaming i puts the failing index into the message.
    for (std::int32_t i = 0; i < kCharacterClassCount; ++i) {
        EXPECT_EQ(GetCharacterClass(i).Caption, captions[i]) << i;
    }
    // The full-width forms belong to both classes.
    ClearRuleSettings punctuation;
    punctuation.Classes = Bit(ClassChinesePunctuation);
    ClearRuleSettings fullWidth;
    fullWidth.Classes = Bit(ClassFullWidthAscii);
    EXPECT_TRUE(IsClearedUnit(punctuation, u'Ａ'));
    EXPECT_TRUE(IsClearedUnit(fullWidth, u'Ａ'));
    // U+FF00 lies just below U+FF01, where the full-width ASCII forms begin. So only the
    // punctuation class catches it.
    EXPECT_FALSE(IsClearedUnit(fullWidth, u'\uFF00'));
    EXPECT_TRUE(IsClearedUnit(punctuation, u'\uFF00'));
}

// ---- Extract ------------------------------------------------------------------

struct ExtractCase {
    const char* name;
    std::u16string_view stem;
    // 0 counts the position from the left, and 1 counts it from the right.
    std::int32_t direction;
    std::int32_t position;
    // -1 reads to the end in the chosen extent. Larger counts are clamped at the stem's ends.
    std::int32_t count;
    // ExtentAuto reads right when going forward and left when going backward. -1 reads left, as
    // no_extent_reads_left shows: position 3 is "x", and two units leftward give "wx".
    std::int32_t extent;
    std::u16string_view left;
    std::u16string_view right;
    std::u16string_view expected;
};

// backward_auto_reads_left: backward position 0 is "z", and three units leftward give "xyz".
// forward_all_left: from "w" leftward to the start, inclusive, gives "uvw". When the position is
// outside, the stem is kept whole, yet the left and right texts still wrap it. An empty stem still
// gets them, so "a" and "b" give "ab".
const ExtractCase kExtractCases[] = {
    {"forward_auto_reads_right", u"uvwxyz", 0, 0, 3, ExtentAuto, u"", u"", u"uvw"},
    {"backward_auto_reads_left", u"uvwxyz", 1, 0, 3, ExtentAuto, u"", u"", u"xyz"},
    {"forward_all_auto", u"uvwxyz", 0, 2, -1, ExtentAuto, u"", u"", u"wxyz"},
    {"forward_all_left", u"uvwxyz", 0, 2, -1, ExtentLeft, u"", u"", u"uvw"},
    {"backward_right", u"uvwxyz", 1, 1, 2, ExtentRight, u"", u"", u"yz"},
    {"count_beyond_end", u"uvwxyz", 0, 4, 10, ExtentAuto, u"", u"", u"yz"},
    {"count_beyond_start", u"uvwxyz", 0, 2, 10, ExtentLeft, u"", u"", u"uvw"},
    {"position_outside_keeps_stem", u"uvwxyz", 0, 9, 2, ExtentAuto, u"", u"", u"uvwxyz"},
    {"position_outside_with_texts", u"uvwxyz", 0, 9, 2, ExtentAuto, u"[", u"]", u"[uvwxyz]"},
    {"texts_around_run", u"uvwxyz", 0, 1, 2, ExtentAuto, u"<", u">", u"<vw>"},
    {"backward_position_outside", u"uvwxyz", 1, 6, 2, ExtentAuto, u"", u"", u"uvwxyz"},
    {"no_extent_reads_left", u"uvwxyz", 0, 3, 2, -1, u"", u"", u"wx"},
    {"empty_stem_gets_texts", u"", 0, 0, 2, ExtentAuto, u"a", u"b", u"ab"},
    {"negative_position", u"uvwxyz", 0, -1, 2, ExtentAuto, u"", u"", u"uvwxyz"},
    {"huge_count_does_not_wrap", u"uvwxyz", 0, 3, INT_MAX, ExtentRight, u"", u"", u"xyz"},
    {"surrogate_pair_counted_as_units", u"a😀b", 0, 1, 2, ExtentRight, u"", u"", u"😀"},
};

class ExtractTable : public testing::TestWithParam<ExtractCase> {};
TEST_P(ExtractTable, GivesTheNewStem) {
    const ExtractCase& c = GetParam();
    ExtractRuleSettings settings;
    settings.Direction = c.direction;
    settings.ExtractPosition = c.position;
    settings.ExtractCount = c.count;
    settings.Extent = c.extent;
    settings.LeftText = CWString(c.left);
    settings.RightText = CWString(c.right);
    EXPECT_EQ(Apply(ApplyExtractRule, settings, c.stem), CWString(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, ExtractTable, testing::ValuesIn(kExtractCases), CaseName<ExtractCase>);

} // namespace
