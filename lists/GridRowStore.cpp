#include "lists/GridRowStore.h"

#include <utility>

void GridRowStore::Reserve(int count) {
    if (count > 0) {
        m_rows.reserve(static_cast<std::size_t>(count));
    }
}

int GridRowStore::Insert(int index, CMemBlock&& record) {
    if (index < 0 || index >= GetCount()) {
        m_rows.push_back(std::move(record));
        return GetCount() - 1;
    }
    m_rows.insert(m_rows.begin() + index, std::move(record));
    return index;
}

bool GridRowStore::Remove(int row) {
    if (!IsValid(row)) {
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    return true;
}

int GridRowStore::RemoveMany(std::span<const std::int32_t> rows) {
    std::vector<char> doomed(m_rows.size(), 0);
    for (const std::int32_t row : rows) {
        if (IsValid(row)) {
            doomed[std::size_t(row)] = 1;
        }
    }
    return RemoveFlagged(doomed);
}

int GridRowStore::RemoveFlagged(const std::vector<char>& doomed) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i >= doomed.size() || !doomed[i]) {
            if (kept != i) {
                m_rows[kept] = std::move(m_rows[i]);
            }
            ++kept;
        }
    }
    const int removed = static_cast<int>(m_rows.size() - kept);
    m_rows.resize(kept);
    return removed;
}

void GridRowStore::Reorder(std::span<const std::int32_t> order) {
    if (order.size() != m_rows.size()) {
        return;
    }
    std::vector<CMemBlock> sorted;
    sorted.reserve(m_rows.size());
    for (const std::int32_t from : order) {
        sorted.push_back(std::move(m_rows[std::size_t(from)]));
    }
    m_rows.swap(sorted);
}
