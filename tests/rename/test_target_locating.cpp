// Locating the target of the delete, insert and extract rules: by text from
// either end, by position from either end, case folding and the raw results
// each rule interprets.
#include "rename/TargetLocating.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using rg_test_print::PrintTo;

// One row of the LocateTarget table: the stem searched, the mode and direction as raw integers so
// that values outside the named constants can be tried, and the expected zero-based index in
// UTF-16 code units, with -1 for no match.
struct LocateCase {
    const char* name;
    std::u16string_view stem;
    std::int32_t mode;
    std::int32_t direction;
    std::u16string_view text;
    std::int32_t position;
    bool ignoreCase;
    std::int32_t expected;
};

// Backward by text gives the start of the last whole occurrence, so "aa" in "aaa" gives 1, not 2.
// Backward by position gives length - 1 - position: "abcde" with 2 gives 5 - 1 - 2 = 2, and "abcd"
// with 9 gives -6, unclamped; with INT_MIN the sum would overflow and saturates to INT_MAX
// instead. Forward by position returns the position as it is. Empty text gives 0 forward and the
// stem length backward, and any direction other than forward acts as backward.
const LocateCase kLocateCases[] = {
    {"text_forward_first", u"banana", LocateByText, LocateForward, u"a", 0, true, 1},
    {"text_backward_last", u"banana", LocateByText, LocateBackward, u"a", 0, true, 5},
    {"text_backward_whole_occurrence", u"aaa", LocateByText, LocateBackward, u"aa", 0, true, 1},
    {"text_not_found", u"abc", LocateByText, LocateForward, u"z", 0, true, -1},
    {"text_longer_than_stem", u"ab", LocateByText, LocateBackward, u"abc", 0, true, -1},
    {"text_in_empty_stem", u"", LocateByText, LocateForward, u"a", 0, true, -1},
    {"empty_text_forward", u"abc", LocateByText, LocateForward, u"", 7, true, 0},
    {"empty_text_backward", u"abc", LocateByText, LocateBackward, u"", 7, true, 3},
    {"empty_text_backward_empty_stem", u"", LocateByText, LocateBackward, u"", 0, true, 0},
    {"case_folded_ascii", u"xxab", LocateByText, LocateForward, u"AB", 0, true, 2},
    {"case_kept_when_not_ignored", u"xxab", LocateByText, LocateForward, u"AB", 0, false, -1},
    {"accented_letters_never_folded", u"ä", LocateByText, LocateForward, u"Ä", 0, true, -1},
    {"direction_none_searches_backward", u"banana", LocateByText, -1, u"an", 0, true, 3},
    {"surrogate_pair_as_two_units", u"a😀b😀", LocateByText, LocateBackward, u"😀", 0, true, 4},
    {"position_forward_first", u"abcde", LocateByPosition, LocateForward, u"", 0, true, 0},
    {"position_backward_last", u"abcde", LocateByPosition, LocateBackward, u"", 0, true, 4},
    {"position_backward_two", u"abcde", LocateByPosition, LocateBackward, u"", 2, true, 2},
    {"position_backward_past_start", u"abcd", LocateByPosition, LocateBackward, u"", 9, true, -6},
    {"position_forward_past_end", u"abcd", LocateByPosition, LocateForward, u"", 9, true, 9},
    {"mode_none_counts_as_position", u"abcd", -1, LocateForward, u"zz", 1, true, 1},
    {"direction_none_counts_from_right", u"abcd", LocateByPosition, -1, u"", 0, true, 3},
    {"position_counts_code_units", u"😀ab", LocateByPosition, LocateBackward, u"", 2, true, 1},
    {"extreme_negative_position_does_not_wrap", u"abcd", LocateByPosition, LocateBackward, u"", INT_MIN, true, INT_MAX},
};

class LocateTargetTable : public testing::TestWithParam<LocateCase> {};

// This overload takes the fields as separate arguments; in text mode the position is not used, as
// the empty-text rows with 7 show.
TEST_P(LocateTargetTable, GivesTheIndex) {
    const LocateCase& c = GetParam();
    EXPECT_EQ(LocateTarget(c.stem, c.mode, c.direction, c.text, c.position, c.ignoreCase), c.expected);
}

// Each row's name becomes the test name, so names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LocateTargetTable, testing::ValuesIn(kLocateCases),
                         [](const testing::TestParamInfo<LocateCase>& row) { return std::string(row.param.name); });

// One row for PrepareLocating: the locate text, which must come back unchanged, the mode, and the
// position and target length it should derive.
struct PrepareCase {
    const char* name;
    std::u16string_view text;
    std::int32_t mode;
    std::int32_t position;
    std::int32_t targetLength;
};

// The number is read from the text in every mode: " 12x" skips the leading blank and stops at x,
// giving 12, and "99999999999" clamps to INT_MAX. The target length is the text's code-unit count
// in text mode (2 for one emoji) and 1 in any other mode, the unnamed -1 included.
const PrepareCase kPrepareCases[] = {
    {"text_mode_length_of_text", u"ab-", LocateByText, 0, 3},
    {"text_mode_empty_text", u"", LocateByText, 0, 0},
    {"text_mode_still_reads_number", u" 12x", LocateByText, 12, 4},
    {"position_leading_digits", u"3x", LocateByPosition, 3, 1},
    {"position_no_digits", u"abc", LocateByPosition, 0, 1},
    {"position_negative", u"-2", LocateByPosition, -2, 1},
    {"position_clamped", u"99999999999", LocateByPosition, INT_MAX, 1},
    {"mode_none_target_of_one", u"abc", -1, 0, 1},
    {"surrogate_pair_counts_two", u"😀", LocateByText, 0, 2},
};

class PrepareLocatingTable : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareLocatingTable, ReadsTheLocateText) {
    const PrepareCase& c = GetParam();
    TargetLocation location;
    PrepareLocating(location, CWString(c.text), c.mode);
    EXPECT_EQ(location.LocateText, CWString(c.text));
    EXPECT_EQ(location.LocatePosition, c.position);
    EXPECT_EQ(location.TargetLength, c.targetLength);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepareLocatingTable, testing::ValuesIn(kPrepareCases),
                         [](const testing::TestParamInfo<PrepareCase>& row) { return std::string(row.param.name); });

// LocateTarget on a TargetLocation reads Mode, Direction and IgnoreCase at each call, so they can
// change between rows after PrepareLocating without preparing again.
TEST(TargetLocation, UsesItsPerRowStates) {
    TargetLocation location;
    PrepareLocating(location, CWString(u"A"), LocateByText);
    location.Direction = LocateBackward;
    location.IgnoreCase = true;
    EXPECT_EQ(LocateTarget(u"banana", location), 5);
    location.IgnoreCase = false;
    EXPECT_EQ(LocateTarget(u"banana", location), -1);
    location.Mode = LocateByPosition; // the text "A" reads as position 0
    // Backward from the right end of the six-unit stem: 6 - 1 - 0 = 5.
    EXPECT_EQ(LocateTarget(u"banana", location), 5);
}

} // namespace
