#pragma once
// Selection helpers over the design's list of selected rows (SelectedRows,
// kept in the order of adding). Range selections are written in one pass and
// the painter asks only about the visible rows.

#include <cstdint>
#include <span>
#include <vector>

namespace grid_selection {

// The list becomes every row of a list of `count` rows from the smaller to
// the larger of a and b, ascending. Only rows the list holds: a span reaching
// outside 0 .. count - 1 is cut there, one wholly outside selects nothing.
void AssignSpan(std::vector<std::int32_t>& list, int a, int b, int count);
// The entries of the list that name one of `count` rows, in the list's order
// (owners write the list directly, so it may name rows that are gone).
std::vector<std::int32_t> ExistingRows(std::span<const std::int32_t> list, int count);
// One flag per row first .. first + count - 1: listed or not. One pass over
// the list, no allocation beyond the flags (owners may edit the list, so
// nothing cached about it can be trusted).
std::vector<char> VisibleFlags(std::span<const std::int32_t> list, int first, int count);
// Removes the first entry equal to row; false when there is none.
bool RemoveFirst(std::vector<std::int32_t>& list, int row);
bool Contains(std::span<const std::int32_t> list, int row);

} // namespace grid_selection
