/*
 * Small helpers over a selected-rows list of row indices, each working by a single linear pass
 * over the list it is given. Range selection rebuilds the list outright, while the other helpers
 * filter it, flag a visible window, or search it.
 */
#include "lists/GridSelection.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace grid_selection {

void AssignSpan(std::vector<std::int32_t>& list, int a, int b, int count) {
    // Clamps the span to 0..count-1; for a=5, b=2, count=4 this gives low 2 and high 3, so the
    // list is {2, 3}.
    const int low = std::max(std::min(a, b), 0);
    const int high = std::min(std::max(a, b), count - 1);
    // A span wholly outside the rows makes high below low, for example low 7 and high 3, so the
    // size is clamped to 0.
    list.resize(static_cast<std::size_t>(std::max(high - low + 1, 0)));
    std::iota(list.begin(), list.end(), low);
}

std::vector<std::int32_t> ExistingRows(std::span<const std::int32_t> list, int count) {
    std::vector<std::int32_t> rows;
    rows.reserve(list.size());
    std::copy_if(list.begin(), list.end(), std::back_inserter(rows),
                 [count](std::int32_t row) { return row >= 0 && row < count; });
    return rows;
}

std::vector<char> VisibleFlags(std::span<const std::int32_t> list, int first, int count) {
    std::vector<char> flags(static_cast<std::size_t>(std::max(0, count)), 0);
    if (flags.empty() || list.empty()) {
        return flags;
    }
    // Rows outside the window are skipped, and a duplicate entry sets the same flag again.
    for (const std::int32_t row : list) {
        if (row >= first && row < first + count) {
            flags[std::size_t(row - first)] = 1;
        }
    }
    return flags;
}

bool RemoveFirst(std::vector<std::int32_t>& list, int row) {
    const auto it = std::find(list.begin(), list.end(), row);
    if (it == list.end()) {
        return false;
    }
    // Only the first match goes, so later duplicates stay in the list.
    list.erase(it);
    return true;
}

bool Contains(std::span<const std::int32_t> list, int row) {
    return std::find(list.begin(), list.end(), row) != list.end();
}

} // namespace grid_selection
