#pragma once
// Samples of a text for the duplicate comparison, and the 特征值 of a group.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

namespace detail {

// Samples are the successive runs of two or more CJK ideographs
// (U+4E00..U+9FA5) or, where none starts, of three or more of [A-Za-z0-9_-.年月日]:
// the runs "([\u4e00-\u9fa5]{2,}|[\w\-年月日\.]{3,})" finds, at most 1000.
constexpr std::int32_t kMaxDuplicateSamples = 1000;

struct DuplicateSamples {
    CWString Text;          // joined by ","; the trimmed text itself when no run was found
    std::int32_t Count = 0; // at least 1
};

// The samples of a text whose tags are already removed; with `dedup` a run
// equal to an earlier one is skipped.
DuplicateSamples CollectDuplicateSamples(const CWString& text, bool dedup);

// Calls `visit` with each sample of a samples text. One sample is the whole
// text (it may hold ","); more are split at ",".
template <typename Visit> void ForEachDuplicateSample(std::u16string_view samples, std::int32_t count, Visit&& visit) {
    if (count <= 1) {
        visit(samples);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = samples.find(u',', start);
        if (comma == std::u16string_view::npos) {
            visit(samples.substr(start));
            return;
        }
        if (!visit(samples.substr(start, comma - start)))
            return;
        start = comma + 1;
    }
}

// The 特征值: tags, code units up to 32 and U+3000 removed from `text` in
// place, then the sum of the low and high bytes of every code unit left.
std::int64_t ComputeFeatureValue(CWString& text);

} // namespace detail
