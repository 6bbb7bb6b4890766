/*
 * Checks the range-list and sort-key helpers against fixed tables and against a plain Shell sort
 * written out here. Normalised copies (start, length) pairs into two parallel lists, runs
 * NormaliseRanges on them and reads the pairs back, so each table row states only input,
 * strictness, merge mode and expected result. The random tests feed the same data to the library
 * and to ReferenceShellSort and compare element by element. That pins down which of several equal
 * starts comes first and which tag survives. A tag list is optional: nullptr or the address of the
 * null object means no tags are kept.
 */
#include "text/RangeLists.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using rg_test_print::PrintTo;

using Ranges = std::vector<std::pair<int, int>>;

// Splits the pairs into two lists of equal count and passes no tag list. NormaliseRanges may
// shrink and reorder both lists, so the result is rebuilt from GetCount rather than from the input
// size.
Ranges Normalised(const Ranges& input, bool strict, int mode) {
    rg_ZhengShuShuZuLei starts, lengths;
    for (const auto& [start, length] : input) {
        starts.Add(start);
        lengths.Add(length);
    }
    NormaliseRanges(starts, lengths, strict, mode, nullptr);
    Ranges out;
    for (int i = 0; i < starts.GetCount(); ++i) {
        out.emplace_back(starts.GetAt(i), lengths.GetAt(i));
    }
    return out;
}

// One table row. name becomes the gtest instance name, so it must be unique and made only of
// letters and digits. strict and mode are passed to NormaliseRanges unchanged.
struct NormaliseCase {
    const char* name;
    Ranges input;
    bool strict;
    int mode;
    Ranges expected;
};

// Without strict, touching ranges such as {0,3} and {3,2} join into {0,5}; with strict they stay
// apart. For the strict overlap of {0,4} and {2,4}, mode 3 keeps the earlier range, mode 2 the
// later, and mode 1 or an unlisted mode such as 9 keeps both. A longer or enclosing range wins in
// modes 1 to 3, while mode 0 stretches to the union {0,7}. Mode -1 keeps overlaps, but equal
// starts still keep only their longest entry.
const NormaliseCase kNormaliseCases[] = {
    {"UnionTouching", {{10, 5}, {0, 3}, {3, 2}, {20, 1}}, false, 0, {{0, 5}, {10, 5}, {20, 1}}},
    {"StrictTouchingIsNoOverlap", {{10, 5}, {0, 3}, {3, 2}, {20, 1}}, true, 0, {{0, 3}, {3, 2}, {10, 5}, {20, 1}}},
    {"EqualLengthEarlierStays", {{0, 4}, {2, 4}}, true, 3, {{0, 4}}},
    {"EqualLengthLaterStays", {{0, 4}, {2, 4}}, true, 2, {{2, 4}}},
    {"EqualLengthBothStay", {{0, 4}, {2, 4}}, true, 1, {{0, 4}, {2, 4}}},
    {"LongerStaysMode1", {{0, 4}, {2, 5}}, true, 1, {{2, 5}}},
    {"LongerStaysMode2", {{0, 4}, {2, 5}}, true, 2, {{2, 5}}},
    {"LongerStaysMode3", {{0, 4}, {2, 5}}, true, 3, {{2, 5}}},
    {"UnionStretches", {{0, 4}, {2, 5}}, true, 0, {{0, 7}}},
    {"ShorterOverlapDropped", {{0, 5}, {3, 4}}, true, 3, {{0, 5}}},
    {"InsideDropped", {{0, 10}, {2, 3}, {4, 1}}, true, 1, {{0, 10}}},
    {"UnknownModeActsAsOne", {{0, 4}, {2, 4}}, true, 9, {{0, 4}, {2, 4}}},
    {"SameStartLongestStaysUnion", {{5, 2}, {5, 6}}, true, 0, {{5, 6}}},
    {"SameStartLongestStaysMode3", {{5, 6}, {5, 2}}, true, 3, {{5, 6}}},
    {"SameStartLongestStaysNoMerge", {{5, 2}, {5, 6}}, true, -1, {{5, 6}}},
    {"NoMergeKeepsOverlaps", {{4, 4}, {0, 6}, {4, 1}}, true, -1, {{0, 6}, {4, 4}}},
    {"Empty", {}, true, 0, {}},
    {"Single", {{7, 3}}, false, 0, {{7, 3}}},
};

class NormaliseRangesTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseRangesTest, Normalises) {
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(Normalised(c.input, c.strict, c.mode), c.expected);
}

// Names each instance after its row, so a failure reports, for example,
// Cases/NormaliseRangesTest.Normalises/UnionTouching.
INSTANTIATE_TEST_SUITE_P(Cases, NormaliseRangesTest, testing::ValuesIn(kNormaliseCases),
                         [](const testing::TestParamInfo<NormaliseCase>& row) { return std::string(row.param.name); });

// After sorting, {0,2} with tag 10 and {4,8} with tag 20 come before {9,1} with tag 30. The range
// 9 lies inside 4 to 12, so mode 3 drops it, and its tag is dropped with it.
TEST(RangeLists, TagsTravelWithTheirRanges) {
    rg_ZhengShuShuZuLei starts{9, 0, 4};
    rg_ZhengShuShuZuLei lengths{1, 2, 8};
    rg_ZhengShuShuZuLei tags{30, 10, 20};
    NormaliseRanges(starts, lengths, true, 3, &tags);
    EXPECT_EQ(std::vector<int>(starts.begin(), starts.end()), (std::vector<int>{0, 4}));
    EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.end()), (std::vector<int>{2, 8}));
    EXPECT_EQ(std::vector<int>(tags.begin(), tags.end()), (std::vector<int>{10, 20}));
}

// The null object from NullObjectOf must count as no tag list. RemoveAll empties it first, so
// IsEmpty afterwards proves nothing was added. The ranges {3,1} and {1,1} do not touch, so mode 0
// only sorts them.
TEST(RangeLists, NullTagsAreNeitherReadNorWritten) {
    rg_ZhengShuShuZuLei starts{3, 1};
    rg_ZhengShuShuZuLei lengths{1, 1};
    rg_ZhengShuShuZuLei& omitted = NullObjectOf<rg_ZhengShuShuZuLei>();
    omitted.RemoveAll();
    NormaliseRanges(starts, lengths, true, 0, &omitted);
    EXPECT_EQ(std::vector<int>(starts.begin(), starts.end()), (std::vector<int>{1, 3}));
    EXPECT_TRUE(omitted.IsEmpty());
}

// The procedure the design gives, written out plainly, as the reference for
// the order of equal starts.
void ReferenceShellSort(std::vector<int>& starts, std::vector<int>& lengths, std::vector<int>& tags) {
    // Halves the gap from n/2 down to 1 and runs an insertion sort at each gap, moving the three
    // vectors together. Only a strictly greater start is shifted, so at a single gap equal starts
    // keep their order, but the wider gaps can still swap them. For n of 0 or 1 the loop does not
    // run.
    const size_t n = starts.size();
    for (size_t gap = n / 2; gap > 0; gap /= 2) {
        for (size_t p = gap; p < n; ++p) {
            const int s = starts[p], l = lengths[p], t = tags[p];
            size_t q = p;
            // q >= gap is tested first, so q - gap never wraps below zero in the unsigned size_t.
            while (q >= gap && starts[q - gap] > s) {
                starts[q] = starts[q - gap];
                lengths[q] = lengths[q - gap];
                tags[q] = tags[q - gap];
                q -= gap;
            }
            starts[q] = s;
            lengths[q] = l;
            tags[q] = t;
        }
    }
}

// Starts 0 to 5 over up to 40 entries give many equal starts. Each tag is the entry's original
// index, so comparing tags checks the exact permutation and not just the sorted starts. The fixed
// seed makes each run identical.
TEST(RangeLists, SortRangesByStartFollowsShellOrder) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<int> s(n), l(n), t(n);
        for (int i = 0; i < n; ++i) {
            s[i] = static_cast<int>(random() % 6);
            l[i] = static_cast<int>(random() % 3);
            t[i] = i;
        }
        rg_ZhengShuShuZuLei starts, lengths, tags;
        for (int i = 0; i < n; ++i) {
            starts.Add(s[i]);
            lengths.Add(l[i]);
            tags.Add(t[i]);
        }
        ReferenceShellSort(s, l, t);
        SortRangesByStart(starts, lengths, &tags);
        EXPECT_EQ(std::vector<int>(tags.begin(), tags.end()), t) << "round " << round;
        EXPECT_EQ(std::vector<int>(starts.begin(), starts.end()), s);
    }
}

// Whichever way NormaliseRanges sorts, the survivors must be those of the
// Shell order: equal starts and lengths with different tags decide which tag stays.
TEST(RangeLists, NormaliseKeepsTheShellOrderSurvivor) {
    // Lengths of 1 or 2 and tags of 0 to 2 make equal start and length pairs with different tags
    // common.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + static_cast<int>(random() % 30);
        std::vector<int> s(n), l(n), t(n);
        for (int i = 0; i < n; ++i) {
            s[i] = static_cast<int>(random() % 8);
            l[i] = 1 + static_cast<int>(random() % 2);
            t[i] = static_cast<int>(random() % 3);
        }
        rg_ZhengShuShuZuLei starts, lengths, tags;
        for (int i = 0; i < n; ++i) {
            starts.Add(s[i]);
            lengths.Add(l[i]);
            tags.Add(t[i]);
        }
        // Per the table, strict mode -1 only drops shorter entries of an equal start, so the
        // expected survivors below depend on the reference order alone.
        NormaliseRanges(starts, lengths, true, -1, &tags);

        ReferenceShellSort(s, l, t);
        std::vector<int> es, el, et;
        // current is the survivor of the present run of equal starts. A shorter entry is marked.
        // An equal or longer one marks current and replaces it, so among equally long entries the
        // last in Shell order stays. Sorted (2,1,t0), (2,2,t1), (2,2,t2) marks the first two and
        // keeps t2.
        size_t current = 0;
        std::vector<bool> marked(n, false);
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] != s[current]) {
                current = i;
            } else if (l[i] < l[current]) {
                marked[i] = true;
            } else {
                marked[current] = true;
                current = i;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (!marked[i]) {
                es.push_back(s[i]);
                el.push_back(l[i]);
                et.push_back(t[i]);
            }
        }
        EXPECT_EQ(std::vector<int>(starts.begin(), starts.end()), es) << "round " << round;
        EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.end()), el) << "round " << round;
        EXPECT_EQ(std::vector<int>(tags.begin(), tags.end()), et) << "round " << round;
    }
}

TEST(RangeLists, CompactRangesDropsMarkedEntries) {
    rg_ZhengShuShuZuLei starts{-1, 2, -1, 5};
    rg_ZhengShuShuZuLei lengths{1, 2, 3, 4};
    rg_ZhengShuShuZuLei tags{7, 8, 9, 10};
    // Entries whose start is -1 are removed; 4 and 2 match the entry count and the number of
    // unmarked entries. Survivors keep their order and their tags.
    CompactRanges(4, 2, starts, lengths, &tags);
    EXPECT_EQ(std::vector<int>(starts.begin(), starts.end()), (std::vector<int>{2, 5}));
    EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.end()), (std::vector<int>{2, 4}));
    EXPECT_EQ(std::vector<int>(tags.begin(), tags.end()), (std::vector<int>{8, 10}));
}

TEST(RangeLists, MergeModeNoneLeavesTheListsAlone) {
    rg_ZhengShuShuZuLei starts{0, 1};
    rg_ZhengShuShuZuLei lengths{5, 5};
    // Mode -1 leaves the overlapping {0,5} and {1,5} both in place.
    MergeRanges(starts, lengths, true, -1, nullptr);
    EXPECT_EQ(starts.GetCount(), 2);
}

// The fixed keys pin the exact output for short texts, and the empty text maps to 0.0. Texts that
// differ only in the eighth unit give the same key, while a difference in the third unit still
// orders them.
TEST(SortKeys, TextSortKey) {
    const struct {
        const char16_t* text;
        double key;
    } cases[] = {
        {u"", 0.0}, {u"a", 0.37890625}, {u"ab", 0.380401611328125}, {u"一", 0.3046875}, {u"N", 0.3046875},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextSortKey(CWString(c.text)), c.key) << CWString(c.text).ToUtf8();
    }
    EXPECT_EQ(TextSortKey(CWString(u"aaaaaaaa")), TextSortKey(CWString(u"aaaaaaaz")));
    EXPECT_LT(TextSortKey(CWString(u"abc")), TextSortKey(CWString(u"abd")));
    // Long texts neither overflow nor lose the leading units.
    EXPECT_EQ(TextSortKey(CWString::Repeat(u'\xFFFF', 5000)), TextSortKey(CWString::Repeat(u'\xFFFF', 40)));
}

// The result is 1 when the value at the first index is less than the value at the second, and 0
// otherwise. Ints 1 < 2 give 1; 2 against 2 gives 0; reals -1.0 < 0.5 give 1; longs 3 < 2^40 give
// 1. Any comparison with NaN gives 0. Type 7 answers as type 2 does here, and an index outside the
// named array, 5 or -1, gives 0.
TEST(SortKeys, CompareSortKeys) {
    const rg_ZhengShuShuZuLei ints{1, 2, 2};
    const rg_XiaoShuShuZuLei reals{0.5, std::numeric_limits<double>::quiet_NaN(), -1.0};
    const rg_ChangZhengShuShuZuLei longs{std::int64_t(1) << 40, 3};
    EXPECT_EQ(CompareSortKeys(0, 1, 0, ints, reals, longs), 1);
    EXPECT_EQ(CompareSortKeys(1, 2, 0, ints, reals, longs), 0);
    EXPECT_EQ(CompareSortKeys(2, 0, 1, ints, reals, longs), 1);
    EXPECT_EQ(CompareSortKeys(0, 1, 1, ints, reals, longs), 0); // NaN
    EXPECT_EQ(CompareSortKeys(1, 0, 1, ints, reals, longs), 0);
    EXPECT_EQ(CompareSortKeys(1, 0, 2, ints, reals, longs), 1);
    EXPECT_EQ(CompareSortKeys(1, 0, 7, ints, reals, longs), 1);
    // Past the end of the array named by the type.
    EXPECT_EQ(CompareSortKeys(0, 5, 0, ints, reals, longs), 0);
    EXPECT_EQ(CompareSortKeys(-1, 0, 2, ints, reals, longs), 0);
}

// With no separator the key is the whole length, longest first. With "|" the keys are 2 for " zz
// |", 1 for "x|yyyyy" and 0 for "|||".
TEST(SortKeys, SortTextsByLength) {
    rg_WenBenShuZuLei texts{CWString(u"ab"), CWString(u"abcd"), CWString(u"a")};
    SortTextsByLength(texts, CWString());
    EXPECT_EQ(std::vector<CWString>(texts.begin(), texts.end()), (std::vector<CWString>{u"abcd", u"ab", u"a"}));

    // With a separator the key is the first trimmed item: x|yyyyy counts 1.
    rg_WenBenShuZuLei items{CWString(u"x|yyyyy"), CWString(u" zz |"), CWString(u"|||")};
    SortTextsByLength(items, CWString(u"|"));
    EXPECT_EQ(std::vector<CWString>(items.begin(), items.end()), (std::vector<CWString>{u" zz |", u"x|yyyyy", u"|||"}));

    // Equal keys come out in the order of the Shell sort reversed.
    rg_WenBenShuZuLei equal{CWString(u"a"), CWString(u"b"), CWString(u"c")};
    SortTextsByLength(equal, CWString());
    EXPECT_EQ(std::vector<CWString>(equal.begin(), equal.end()), (std::vector<CWString>{u"c", u"b", u"a"}));
}

} // namespace
