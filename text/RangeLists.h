#pragma once
// Range lists (parallel starts, lengths and optional tags) brought into
// ascending, duplicate-free and merged or thinned form, and the sort keys of
// the grid. No state; any thread.
//
// An omitted tags list is nullptr or an object with the null-object bit set.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstdint>

// What happens to overlapping ranges.
enum RangeMergeMode : std::int32_t {
    RangeMergeNone = -1,          // overlaps stay
    RangeMergeUnion = 0,          // the ranges are joined
    RangeMergeLongerBothStay = 1, // equal lengths: both stay
    RangeMergeLongerLaterStays = 2,
    RangeMergeLongerEarlierStays = 3,
};

// Which key array CompareSortKeys reads.
enum SortKeyType : std::int32_t {
    SortKeyInt32 = 0,
    SortKeyReal = 1,
    SortKeyInt64 = 2,
};

// Sorts by start, keeps the longest of ranges with one start, then merges.
// The text argument is kept for the callers' sake and ignored.
void NormaliseRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, bool strictOverlap,
                     std::int32_t mergeMode, rg_ZhengShuShuZuLei* tags, const CWString& unused = CWString());
// Merges a list sorted by start without duplicate starts. Strict: a range
// that begins exactly where the current one ends is no overlap.
void MergeRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, bool strictOverlap, std::int32_t mergeMode,
                 rg_ZhengShuShuZuLei* tags);
// Drops the entries whose start is -1; the counts only size the new lists.
void CompactRanges(std::int32_t count, std::int32_t marked, rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths,
                   rg_ZhengShuShuZuLei* tags);
// Shell sort (gap n/2, halved) of the parallel lists by start.
void SortRangesByStart(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, rg_ZhengShuShuZuLei* tags);

// Sum of c_k / B^(k+1), B = 256 for c_k < 256, else 65536.
double TextSortKey(const CWString& text);
// 1 when key i is less than key j in the array the type names; 0 otherwise
// (also for an index outside the array).
std::int32_t CompareSortKeys(std::int32_t i, std::int32_t j, std::int32_t keyType, const rg_ZhengShuShuZuLei& intKeys,
                             const rg_XiaoShuShuZuLei& realKeys, const rg_ChangZhengShuShuZuLei& int64Keys);
// Longest first; with a separator the key is the length of the first
// non-empty trimmed item.
void SortTextsByLength(rg_WenBenShuZuLei& texts, const CWString& separator);
