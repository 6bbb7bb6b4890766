#include "lists/GridSelection.h"

#include <algorithm>
#include <numeric>

namespace grid_selection {

void AssignSpan(std::vector<std::int32_t>& list, int a, int b) {
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    list.resize(static_cast<std::size_t>(high - low + 1));
    std::iota(list.begin(), list.end(), low);
}

std::vector<char> VisibleFlags(std::span<const std::int32_t> list, int first, int count) {
    std::vector<char> flags(static_cast<std::size_t>(std::max(0, count)), 0);
    if (flags.empty() || list.empty()) {
        return flags;
    }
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
    list.erase(it);
    return true;
}

bool Contains(std::span<const std::int32_t> list, int row) {
    return std::find(list.begin(), list.end(), row) != list.end();
}

} // namespace grid_selection
