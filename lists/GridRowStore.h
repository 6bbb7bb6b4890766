#pragma once
// The grid's rows: one GridRowRecord per row, each in a block of its own, so
// adding a row allocates once and a change rewrites one row only. Row indices
// are positions (0-based, no gaps). Not locked: the grid locks around it.

#include "base/CMemBlock.h"

#include <cstdint>
#include <span>
#include <vector>

class GridRowStore {
public:
    int GetCount() const noexcept { return static_cast<int>(m_rows.size()); }
    int GetSize() const noexcept { return GetCount(); }
    bool IsEmpty() const noexcept { return m_rows.empty(); }
    bool IsValid(int row) const noexcept { return row >= 0 && row < GetCount(); }

    // The row's record, or nullptr for a row outside the store.
    const CMemBlock* GetAt(int row) const noexcept { return IsValid(row) ? &m_rows[std::size_t(row)] : nullptr; }
    CMemBlock* GetMutable(int row) noexcept { return IsValid(row) ? &m_rows[std::size_t(row)] : nullptr; }

    void Reserve(int count);
    // An index outside 0..count appends; returns the row's index.
    int Insert(int index, CMemBlock&& record);
    // False for a row outside the store.
    bool Remove(int row);
    // Removes every listed row (any order, duplicates and bad rows ignored)
    // in one pass; returns how many went.
    int RemoveMany(std::span<const std::int32_t> rows);
    // Removes the rows whose flag is set (one flag per row) in one pass.
    int RemoveFlagged(const std::vector<char>& doomed);
    void Clear() noexcept { m_rows.clear(); }
    // Puts the rows in the order given: position i takes the row that stood
    // at order[i]. `order` must be a permutation of 0..count-1.
    void Reorder(std::span<const std::int32_t> order);

    auto begin() const noexcept { return m_rows.begin(); }
    auto end() const noexcept { return m_rows.end(); }
    void Swap(GridRowStore& other) noexcept { m_rows.swap(other.m_rows); }
    friend bool operator==(const GridRowStore& a, const GridRowStore& b) { return a.m_rows == b.m_rows; }

private:
    std::vector<CMemBlock> m_rows;
};
