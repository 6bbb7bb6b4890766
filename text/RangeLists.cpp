/*
 * Brings parallel lists of range starts, lengths and optional tags into order and merged form, and
 * orders texts by integer keys. Each public range function copies the lists into a vector of Range
 * records with Gather, marks the entries to drop by setting their start to -1, and writes the
 * survivors back with Scatter, so the lists always end up the same length. NormaliseRanges runs
 * its steps in a fixed order: sort by start, keep one range per start, then merge overlaps;
 * MarkMerged needs the first of these. SortTextsByLength sorts an index list through the same
 * Shell's sort, using CompareSortKeys.
 */
#include "text/RangeLists.h"

#include "base/TextSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A start of -1 marks a range that Scatter leaves out, so a range that arrives with start -1 is
// dropped as well.
struct Range {
    std::int32_t start;
    std::int32_t length;
    std::int32_t tag;
};

bool IsGiven(const CBaseObject* list) {
    return list && !list->IsNullObject();
}

// The parallel lists as one vector of ranges (only as many as every list holds).
std::vector<Range> Gather(const rg_ZhengShuShuZuLei& starts, const rg_ZhengShuShuZuLei& lengths,
                          const rg_ZhengShuShuZuLei* tags) {
    // Entries beyond the shortest list are not gathered, and since Scatter replaces whole lists
    // they are lost: 5 starts and 3 lengths leave 3 ranges. Without tags every tag is 0 and none
    // is written back.
    int n = std::min(starts.GetCount(), lengths.GetCount());
    if (tags) {
        n = std::min(n, tags->GetCount());
    }
    std::vector<Range> ranges(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ranges[static_cast<size_t>(i)] = {starts.GetAt(i), lengths.GetAt(i), tags ? tags->GetAt(i) : 0};
    }
    return ranges;
}

// Writes the ranges back, leaving out those marked with start -1.
void Scatter(const std::vector<Range>& ranges, rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths,
             rg_ZhengShuShuZuLei* tags) {
    std::vector<std::int32_t> newStarts, newLengths, newTags;
    newStarts.reserve(ranges.size());
    newLengths.reserve(ranges.size());
    if (tags) {
        newTags.reserve(ranges.size());
    }
    for (const Range& range : ranges) {
        if (range.start == -1) {
            continue;
        }
        newStarts.push_back(range.start);
        newLengths.push_back(range.length);
        if (tags) {
            newTags.push_back(range.tag);
        }
    }
    starts.Items().swap(newStarts);
    lengths.Items().swap(newLengths);
    if (tags) {
        tags->Items().swap(newTags);
    }
}

// Shell's sort with the gaps n/2, n/4 ... 1. Entries move only past strictly
// greater ones; callers that show the order of equal keys depend on exactly
// this procedure.
template <typename T, typename Greater> void ShellSort(std::vector<T>& items, Greater greater) {
    const size_t n = items.size();
    for (size_t gap = n / 2; gap > 0; gap /= 2) {
        for (size_t p = gap; p < n; ++p) {
            T taken = std::move(items[p]);
            size_t q = p;
            while (q >= gap && greater(items[q - gap], taken)) {
                items[q] = std::move(items[q - gap]);
                q -= gap;
            }
            items[q] = std::move(taken);
        }
    }
}

void ShellSortByStart(std::vector<Range>& ranges) {
    ShellSort(ranges, [](const Range& a, const Range& b) { return a.start > b.start; });
}

// The Shell order, reached in O(n log n) where the outcome cannot differ:
// after sorting only one range per start survives (the longest, of equally
// long ones the last), so the order among equal starts matters only when
// the longest ranges of one start carry different tags.
void SortForNormalising(std::vector<Range>& ranges, bool hasTags) {
    if (std::is_sorted(ranges.begin(), ranges.end(),
                       [](const Range& a, const Range& b) { return a.start < b.start; })) {
        return; // Shell's sort moves nothing in a sorted list
    }
    std::vector<Range> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    // Example: (4,6,tag 1) and (4,6,tag 2) make the surviving tag depend on which comes last, so
    // Shell's order is taken; (4,3,tag 1) with (4,6,tag 2) does not matter, as only the longer
    // survives.
    if (hasTags) {
        for (size_t i = 0; i < sorted.size();) {
            size_t end = i;
            std::int32_t longest = sorted[i].length;
            while (end < sorted.size() && sorted[end].start == sorted[i].start) {
                longest = std::max(longest, sorted[end].length);
                ++end;
            }
            bool haveTag = false;
            std::int32_t tag = 0;
            for (size_t k = i; k < end; ++k) {
                if (sorted[k].length != longest) {
                    continue;
                }
                if (haveTag && sorted[k].tag != tag) {
                    ShellSortByStart(ranges);
                    return;
                }
                haveTag = true;
                tag = sorted[k].tag;
            }
            i = end;
        }
    }
    ranges.swap(sorted);
}

// Needs ranges sorted by start. current indexes the survivor of the present start; a later range
// with that start that is at least as long replaces it. Example: (3,4),(3,6),(3,6) leaves only the
// third; the first two get start -1.
void MarkDuplicateStarts(std::vector<Range>& ranges) {
    size_t current = 0;
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].start != ranges[current].start) {
            current = i;
        } else if (ranges[i].length < ranges[current].length) {
            ranges[i].start = -1;
        } else {
            ranges[current].start = -1;
            current = i;
        }
    }
}

// Walks the ranges in start order, with current the last kept range and end its end, computed in
// 64 bits so start + length cannot overflow. A range ending within current is dropped in every
// mode. Otherwise union extends current, and the other modes keep the longer of the two whole and
// drop the other; on equal lengths the mode decides, and any value other than 2 and 3 keeps both.
void MarkMerged(std::vector<Range>& ranges, bool strictOverlap, std::int32_t mergeMode) {
    std::int64_t end = -1;
    Range* current = nullptr;
    for (Range& range : ranges) {
        if (range.start == -1) {
            continue;
        }
        const std::int64_t rangeEnd = std::int64_t(range.start) + range.length;
        // Example: (0,5) then (5,2) is no overlap when strict, so both stay; otherwise it overlaps
        // and union gives (0,7).
        const bool overlaps = current && (strictOverlap ? range.start < end : range.start <= end);
        if (!overlaps) {
            current = &range;
            end = rangeEnd;
        } else if (rangeEnd <= end) {
            range.start = -1;
        } else if (mergeMode == RangeMergeUnion) {
            // Example: (0,5) then (3,4) gives end 7 and current becomes (0,7).
            current->length = static_cast<std::int32_t>(rangeEnd - current->start);
            end = rangeEnd;
            range.start = -1;
        } else if (range.length > current->length) {
            current->start = -1;
            current = &range;
            end = rangeEnd;
        } else if (range.length < current->length) {
            range.start = -1;
        } else if (mergeMode == RangeMergeLongerLaterStays) {
            current->start = -1;
            current = &range;
            end = rangeEnd;
        } else if (mergeMode == RangeMergeLongerEarlierStays) {
            range.start = -1;
        } else {
            current = &range;
            end = rangeEnd;
        }
    }
}

} // namespace

void NormaliseRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, bool strictOverlap,
                     std::int32_t mergeMode, rg_ZhengShuShuZuLei* tags, const CWString& /*unused*/) {
    if (!IsGiven(tags)) {
        tags = nullptr;
    }
    std::vector<Range> ranges = Gather(starts, lengths, tags);
    SortForNormalising(ranges, tags != nullptr);
    MarkDuplicateStarts(ranges);
    if (mergeMode != RangeMergeNone) {
        MarkMerged(ranges, strictOverlap, mergeMode);
    }
    Scatter(ranges, starts, lengths, tags);
}

// Nothing is sorted or deduplicated here; MarkMerged compares each range only with the current
// one, so ranges out of start order are not merged correctly.
void MergeRanges(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, bool strictOverlap, std::int32_t mergeMode,
                 rg_ZhengShuShuZuLei* tags) {
    if (mergeMode == RangeMergeNone) {
        return;
    }
    if (!IsGiven(tags)) {
        tags = nullptr;
    }
    std::vector<Range> ranges = Gather(starts, lengths, tags);
    MarkMerged(ranges, strictOverlap, mergeMode);
    Scatter(ranges, starts, lengths, tags);
}

// Gathering and scattering with no marking in between drops the entries whose start is -1 and cuts
// all lists to the length of the shortest.
void CompactRanges(std::int32_t /*count*/, std::int32_t /*marked*/, rg_ZhengShuShuZuLei& starts,
                   rg_ZhengShuShuZuLei& lengths, rg_ZhengShuShuZuLei* tags) {
    if (!IsGiven(tags)) {
        tags = nullptr;
    }
    Scatter(Gather(starts, lengths, tags), starts, lengths, tags);
}

void SortRangesByStart(rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, rg_ZhengShuShuZuLei* tags) {
    if (!IsGiven(tags)) {
        tags = nullptr;
    }
    std::vector<Range> ranges = Gather(starts, lengths, tags);
    ShellSortByStart(ranges);
    Scatter(ranges, starts, lengths, tags);
}

// Example: "AB" gives 65/2^8 + 66/2^16. A unit of 256 or more is scaled by 2^16, so "中"
// (20013/65536, about 0.305) gets a smaller key than "a" (97/256, about 0.379).
double TextSortKey(const CWString& text) {
    double key = 0.0;
    const std::u16string_view units = text.View();
    for (size_t k = 0; k < units.size(); ++k) {
        const char16_t c = units[k];
        // B^(k+1) is a power of two; past 2^1023 it is infinite in reals and
        // the term is 0 (for every later unit as well once 256^(k+1) is).
        const int exponent = (c < 256 ? 8 : 16) * static_cast<int>(std::min<size_t>(k + 1, 1024));
        // Example: at k = 63 a wide unit would need 2^-1024 and is skipped while a narrow one
        // (2^-512) still counts; from k = 127 on even narrow units would need 2^-1024, so the loop
        // stops.
        if (exponent > 1023) {
            if (8 * (k + 1) > 1023) {
                break;
            }
            continue;
        }
        key += std::ldexp(static_cast<double>(c), -exponent);
    }
    return key;
}

std::int32_t CompareSortKeys(std::int32_t i, std::int32_t j, std::int32_t keyType, const rg_ZhengShuShuZuLei& intKeys,
                             const rg_XiaoShuShuZuLei& realKeys, const rg_ChangZhengShuShuZuLei& int64Keys) {
    const auto inside = [i, j](int count) { return i >= 0 && j >= 0 && i < count && j < count; };
    switch (keyType) {
    case SortKeyInt32:
        return inside(intKeys.GetCount()) && intKeys.GetAt(i) < intKeys.GetAt(j) ? 1 : 0;
    case SortKeyReal:
        // Written as key j > key i, which is the same test; a NaN on either side gives 0.
        return inside(realKeys.GetCount()) && realKeys.GetAt(j) > realKeys.GetAt(i) ? 1 : 0;
    default:
        return inside(int64Keys.GetCount()) && int64Keys.GetAt(i) < int64Keys.GetAt(j) ? 1 : 0;
    }
}

// Shell's sort puts the indices in ascending key order and reversing gives longest first, so equal
// keys end up in the reverse of Shell's order. Example: keys 3, 5, 3 sort to indices 0, 2, 1 and
// reverse to 1, 2, 0, so the two texts of length 3 swap places.
void SortTextsByLength(rg_WenBenShuZuLei& texts, const CWString& separator) {
    const int n = texts.GetCount();
    rg_ZhengShuShuZuLei keys;
    keys.Reserve(n);
    for (const CWString& text : texts) {
        if (separator.IsEmpty()) {
            keys.Add(text.GetLength());
        } else {
            CMStringArray items;
            SplitText(text.View(), separator.View(), items, true, true);
            keys.Add(items.IsEmpty() ? 0 : items.GetAt(0).GetLength());
        }
    }
    std::vector<std::int32_t> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        order[static_cast<size_t>(k)] = k;
    }
    const rg_XiaoShuShuZuLei noRealKeys;
    const rg_ChangZhengShuShuZuLei noInt64Keys;
    ShellSort(order, [&](std::int32_t a, std::int32_t b) {
        // CompareSortKeys(b, a) is 1 when key b < key a, so the greater test holds when key a >
        // key b.
        return CompareSortKeys(b, a, SortKeyInt32, keys, noRealKeys, noInt64Keys) == 1;
    });
    std::reverse(order.begin(), order.end());
    CMStringArray sorted;
    sorted.Reserve(n);
    for (const std::int32_t index : order) {
        sorted.Add(texts.GetAt(index));
    }
    static_cast<CMStringArray&>(texts).Swap(sorted);
}
