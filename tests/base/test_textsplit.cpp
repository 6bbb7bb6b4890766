/*
 * Checks SplitText against a table of inputs, one row per case, covering separator sets, empty
 * input, trimming and dropping empty items. Each row names its case, gives the text, the set of
 * separator units and the two flags, and lists the items it expects. The single test runs every
 * row into an array that already holds an entry, so it also checks that the call's count and the
 * array's final contents agree.
 */
#include "base/TextSplit.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One case: the name goes into every failure message, and `expected` lists the items in order. An
// empty list means no items at all.
struct SplitRow {
    const char* name;
    const char16_t* text;
    const char16_t* separators;
    bool trim;
    bool dropEmpty;
    std::vector<const char16_t*> expected;
};

// Each unit of `separators` is its own one-unit cut, not a substring. That is why "\r\n" yields an
// empty item between "a" and "b". Trimming strips spaces, tabs, CR/LF and U+3000 but not U+00A0.
// An empty separator set never splits.
const SplitRow kSplits[] = {
    {"one separator", u"a|b|c", u"|", false, false, {u"a", u"b", u"c"}},
    {"every unit of the separator cuts", u"a\r\nb", u"\r\n", false, false, {u"a", u"", u"b"}},
    {"units in any order", u"a;b,c;;d", u",;", false, false, {u"a", u"b", u"c", u"", u"d"}},
    {"separator at both ends", u"|a|", u"|", false, false, {u"", u"a", u""}},
    {"drop empty", u"|a||b|", u"|", false, true, {u"a", u"b"}},
    {"no separator in the text", u"abc", u"|", false, false, {u"abc"}},
    {"empty separator keeps the text whole", u"a|b", u"", false, false, {u"a|b"}},
    {"empty text gives no items", u"", u"|", false, false, {}},
    {"trim blanks and U+3000", u" a \t|\u3000b\u3000|\r\nc", u"|", true, false, {u"a", u"b", u"c"}},
    {"U+00A0 is not a blank here", u"\u00A0a\u00A0| b", u"|", true, false, {u"\u00A0a\u00A0", u"b"}},
    {"trimmed to empty is kept", u"a|  |b", u"|", true, false, {u"a", u"", u"b"}},
    {"trimmed to empty is dropped", u"a|  |b| ", u"|", true, true, {u"a", u"b"}},
    {"blank text, trimmed", u"   ", u"|", true, false, {u""}},
    {"untrimmed keeps blanks", u" a | b ", u"|", false, false, {u" a ", u" b "}},
    {"long separator set",
     u"a1b2c3d4e5f6g7h8i9j",
     u"123456789",
     false,
     false,
     {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"}},
};

} // namespace

TEST(TextSplit, Table) {
    for (const auto& row : kSplits) {
        CMStringArray items;
        // The entry placed in the array beforehand must not survive. Matching GetCount to the
        // returned count proves SplitText replaces the array's contents instead of appending.
        items.Add(u"left over");
        const int count = SplitText(row.text, row.separators, items, row.trim, row.dropEmpty);
        ASSERT_EQ(count, static_cast<int>(row.expected.size())) << row.name;
        ASSERT_EQ(items.GetCount(), count) << row.name;
        for (int i = 0; i < count; ++i) {
            // Items are compared with the expected UTF-16 literals, and the row name and index
            // label any mismatch.
            EXPECT_EQ(items.GetAt(i), row.expected[static_cast<std::size_t>(i)]) << row.name << " item " << i;
        }
    }
}
