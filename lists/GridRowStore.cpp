#include "lists/GridRowStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Large enough that the chunk list stays short, small enough that the last
// chunk's unused room is little.
constexpr std::size_t kChunkBytes = 256 * 1024;

// A sort takes at most a handful at once.
constexpr std::size_t kPooledLists = 6;

std::vector<std::vector<std::int32_t>>& IndexListPool() {
    thread_local std::vector<std::vector<std::int32_t>> pool;
    return pool;
}

} // namespace

std::vector<std::int32_t> TakeRowIndexList() {
    std::vector<std::vector<std::int32_t>>& pool = IndexListPool();
    if (pool.empty()) {
        return {};
    }
    std::vector<std::int32_t> list = std::move(pool.back());
    pool.pop_back();
    list.clear();
    return list;
}

void GiveBackRowIndexList(std::vector<std::int32_t>&& list) {
    std::vector<std::vector<std::int32_t>>& pool = IndexListPool();
    if (pool.size() < kPooledLists && list.capacity() > 0) {
        pool.push_back(std::move(list));
    }
}

CMemBlock GridRowStore::CopyOf(int row) const {
    CMemBlock copy;
    if (const auto bytes = GetAt(row)) {
        GridRowRecord::AppendFull(*bytes, copy);
    }
    return copy;
}

namespace {

// The storage order's working lists, kept per thread from one sort to the
// next (see TakeRowIndexList); Tag tells apart two lists of one type.
template <typename Item, int Tag = 0> std::vector<Item>& StorageOrderList() {
    thread_local std::vector<Item> list;
    return list;
}

} // namespace

const std::vector<GridRowStore::PlacedRow>& GridRowStore::StorageOrder(int first) const {
    first = std::clamp(first, 0, GetCount());
    // A counting sort by chunk, then within each chunk by offset to the KiB:
    // the records are then read nearly in the order they lie, and their
    // places come from the list, not from a lookup per row in m_places (a
    // miss on nearly every row of a long sorted list).
    std::vector<std::uint32_t>& starts = StorageOrderList<std::uint32_t>();
    starts.assign(m_chunks.size() + 1, 0);
    for (std::size_t row = std::size_t(first); row < m_places.size(); ++row) {
        ++starts[m_places[row].chunk + 1];
    }
    for (std::size_t c = 1; c < starts.size(); ++c) {
        starts[c] += starts[c - 1];
    }
    std::vector<PlacedRow>& order = StorageOrderList<PlacedRow>();
    order.resize(m_places.size() - std::size_t(first)); // kept from the last call: no clearing
    for (std::size_t row = std::size_t(first); row < m_places.size(); ++row) {
        const Place& place = m_places[row];
        order[starts[place.chunk]++] = PlacedRow{static_cast<std::int32_t>(row), place};
    }
    // starts[c] now ends chunk c's rows.
    std::vector<PlacedRow>& spare = StorageOrderList<PlacedRow, 1>();
    std::array<std::uint32_t, 257> counts{};
    const auto slot = [](const PlacedRow& placed) { return std::min<std::uint32_t>(placed.place.offset >> 10, 255); };
    std::uint32_t begin = 0;
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        const std::uint32_t end = starts[c];
        if (end - begin > 1) {
            counts.fill(0);
            for (std::uint32_t i = begin; i < end; ++i) {
                ++counts[slot(order[i]) + 1];
            }
            for (std::size_t k = 1; k < counts.size(); ++k) {
                counts[k] += counts[k - 1];
            }
            spare.resize(std::max<std::size_t>(spare.size(), end - begin));
            for (std::uint32_t i = begin; i < end; ++i) {
                spare[counts[slot(order[i])]++] = order[i];
            }
            std::copy(spare.begin(), spare.begin() + (end - begin), order.begin() + begin);
        }
        begin = end;
    }
    return order;
}

GridRowStore::Chunk& GridRowStore::ChunkWithRoom(std::size_t size) {
    if (m_chunks.empty() || m_chunks.back().capacity() - m_chunks.back().size() < size + 1) {
        m_chunks.emplace_back().reserve(std::max(kChunkBytes, size + 1));
    }
    Chunk& chunk = m_chunks.back();
    // Even starts: cell texts are read in place as UTF-16 code units.
    if (chunk.size() % 2 != 0) {
        chunk.push_back(0);
    }
    return chunk;
}

GridRowStore::Place GridRowStore::Append(std::size_t size, bool bare) {
    Chunk& chunk = ChunkWithRoom(size);
    const Place place{static_cast<std::uint32_t>(m_chunks.size() - 1), static_cast<std::uint32_t>(chunk.size()),
                      static_cast<std::uint32_t>(size), bare ? 1u : 0u};
    m_live += size;
    chunk.resize(chunk.size() + size); // within the reserved capacity: the chunk never moves
    return place;
}

GridRowStore::Place GridRowStore::Store(GridRowRecord::Bytes record) {
    const int bareSize = GridRowRecord::BareSize(record);
    if (bareSize >= 0 && !record.IsBare()) {
        const Place place = Append(static_cast<std::size_t>(bareSize), true);
        GridRowRecord::WriteBare(record, m_chunks[place.chunk].data() + place.offset);
        return place;
    }
    const auto size = static_cast<std::size_t>(std::max(record.GetSize(), 0));
    const Place place = Append(size, record.IsBare());
    if (size > 0) {
        std::memcpy(m_chunks[place.chunk].data() + place.offset, record.GetData(), size);
    }
    return place;
}

bool GridRowStore::HoldsMarker(std::u16string_view text) noexcept {
    // 01 02 03 04 read as two UTF-16LE code units.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i - 1] == u'\u0201' && text[i] == u'\u0403') {
            return true;
        }
    }
    return false;
}

bool GridRowStore::Holds(const void* data) const noexcept {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (const Chunk& chunk : m_chunks) {
        if (std::greater_equal<>()(p, chunk.data()) && std::less<>()(p, chunk.data() + chunk.capacity())) {
            return true;
        }
    }
    return false;
}

bool GridRowStore::ReplaceCellText(int row, int column, std::u16string_view text, const GridRowRecord::Format& format) {
    if (!IsValid(row) || column < 0) {
        return false;
    }
    const GridRowRecord::Bytes bytes = *GetAt(row);
    const GridRowRecord::CellSpan cell = GridRowRecord::FindCell(bytes, column, format);
    if (!cell.Exists() || cell.TextStart() > cell.end || (!text.empty() && Holds(text.data())) ||
        (bytes.IsBare() && (!GridRowRecord::IsDefaultFormat(format) || HoldsMarker(text)))) {
        // A cell the record lacks (or cut short) is padded on a copy; so is a
        // text read from this very store, and a bare record read under
        // another layout or given a marker (which splits the cell there, the
        // new cell taking the text's next bytes as its colours).
        return Edit(row, [&](CMemBlock& record) { return GridRowRecord::ReplaceCellText(record, column, text, format); });
    }
    Place& place = m_places[std::size_t(row)];
    const auto textStart = static_cast<std::size_t>(cell.TextStart());
    const auto oldEnd = static_cast<std::size_t>(cell.end);
    const std::size_t tail = place.size - oldEnd;
    const std::size_t newBytes = text.size() * 2;
    const std::size_t oldBytes = oldEnd - textStart;
    std::uint8_t* data = m_chunks[place.chunk].data() + place.offset;
    if (newBytes <= oldBytes) {
        if (newBytes > 0) {
            std::memcpy(data + textStart, text.data(), newBytes);
        }
        std::memmove(data + textStart + newBytes, data + oldEnd, tail);
        place.size -= static_cast<std::uint32_t>(oldBytes - newBytes);
        m_live -= oldBytes - newBytes;
        m_waste += oldBytes - newBytes;
        return true;
    }
    const std::size_t growth = newBytes - oldBytes;
    Chunk& chunk = m_chunks[place.chunk];
    if (place.offset + place.size == chunk.size() && chunk.capacity() - chunk.size() >= growth) {
        chunk.resize(chunk.size() + growth); // within the capacity: `data` stays
        std::memmove(data + textStart + newBytes, data + oldEnd, tail);
        std::memcpy(data + textStart, text.data(), newBytes);
        place.size += static_cast<std::uint32_t>(growth);
        m_live += growth;
        return true;
    }
    // Written anew at the end straight from the old bytes and the text; the
    // old chunk keeps its bytes (a chunk is never reallocated), so `data`
    // stays readable while the new place is filled.
    const Place old = place;
    const Place fresh = Append(old.size + growth, old.bare != 0);
    std::uint8_t* to = m_chunks[fresh.chunk].data() + fresh.offset;
    std::memcpy(to, data, textStart);
    std::memcpy(to + textStart, text.data(), newBytes);
    std::memcpy(to + textStart + newBytes, data + oldEnd, tail);
    m_places[std::size_t(row)] = fresh;
    m_waste += old.size;
    m_live -= old.size;
    Compact();
    return true;
}

void GridRowStore::Replace(int row, const CMemBlock& record) {
    Place& place = m_places[std::size_t(row)];
    const int bareSize = GridRowRecord::BareSize(record);
    std::uint8_t* data = m_chunks[place.chunk].data() + place.offset;
    if (bareSize >= 0 && place.bare != 0 && static_cast<std::uint32_t>(bareSize) == place.size) {
        GridRowRecord::WriteBare(record, data);
        return;
    }
    if (bareSize < 0 && place.bare == 0 && static_cast<std::uint32_t>(record.GetSize()) == place.size) {
        if (place.size > 0) {
            std::memcpy(data, record.GetData(), place.size);
        }
        return;
    }
    m_waste += place.size;
    m_live -= place.size;
    place = Store(record);
    Compact();
}

void GridRowStore::Compact() {
    // Linear over many changes: a rewrite happens after the waste has grown
    // by as much as the records it keeps.
    if (m_waste < kChunkBytes || m_waste < m_live) {
        return;
    }
    GridRowStore fresh;
    fresh.m_places.reserve(m_places.size());
    for (int row = 0; row < GetCount(); ++row) {
        fresh.m_places.push_back(fresh.Store(*GetAt(row)));
    }
    Swap(fresh);
}

void GridRowStore::Reserve(int count) {
    if (count > 0) {
        m_places.reserve(static_cast<std::size_t>(count));
    }
}

int GridRowStore::Insert(int index, const CMemBlock& record) {
    const Place place = Store(record);
    if (index < 0 || index >= GetCount()) {
        m_places.push_back(place);
        return GetCount() - 1;
    }
    m_places.insert(m_places.begin() + index, place);
    return index;
}

bool GridRowStore::Remove(int row) {
    if (!IsValid(row)) {
        return false;
    }
    std::vector<char> doomed(m_places.size(), 0);
    doomed[std::size_t(row)] = 1;
    return RemoveFlagged(doomed) == 1;
}

int GridRowStore::RemoveMany(std::span<const std::int32_t> rows) {
    std::vector<char> doomed(m_places.size(), 0);
    for (const std::int32_t row : rows) {
        if (IsValid(row)) {
            doomed[std::size_t(row)] = 1;
        }
    }
    return RemoveFlagged(doomed);
}

int GridRowStore::RemoveFlagged(const std::vector<char>& doomed) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        if (i >= doomed.size() || !doomed[i]) {
            m_places[kept++] = m_places[i];
        } else {
            m_waste += m_places[i].size;
            m_live -= m_places[i].size;
        }
    }
    const int removed = static_cast<int>(m_places.size() - kept);
    m_places.resize(kept);
    if (m_places.empty()) {
        Clear();
    } else {
        Compact();
    }
    return removed;
}

void GridRowStore::Clear() noexcept {
    m_places.clear();
    m_chunks.clear();
    m_waste = 0;
    m_live = 0;
}

void GridRowStore::Reorder(std::span<const std::int32_t> order) {
    if (order.size() != m_places.size()) {
        return;
    }
    // The places swap with a list kept from the last reorder (see
    // TakeRowIndexList). Not in place: following the cycles chains a miss
    // on each place to the one before, where a gather overlaps them.
    std::vector<Place>& sorted = SparePlaces();
    sorted.resize(m_places.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = m_places[std::size_t(order[i])];
    }
    m_places.swap(sorted);
}

std::vector<GridRowStore::Place>& GridRowStore::SparePlaces() {
    thread_local std::vector<Place> spare;
    return spare;
}

void GridRowStore::ReleaseWorkingMemory() {
    std::vector<Place>().swap(SparePlaces());
    std::vector<std::uint32_t>().swap(StorageOrderList<std::uint32_t>());
    std::vector<PlacedRow>().swap(StorageOrderList<PlacedRow>());
    std::vector<PlacedRow>().swap(StorageOrderList<PlacedRow, 1>());
    std::vector<std::vector<std::int32_t>>().swap(IndexListPool());
}

void GridRowStore::Swap(GridRowStore& other) noexcept {
    m_places.swap(other.m_places);
    m_chunks.swap(other.m_chunks);
    std::swap(m_waste, other.m_waste);
    std::swap(m_live, other.m_live);
}

bool operator==(const GridRowStore& a, const GridRowStore& b) {
    if (a.GetCount() != b.GetCount()) {
        return false;
    }
    for (int row = 0; row < a.GetCount(); ++row) {
        if (!(*a.GetAt(row) == *b.GetAt(row))) {
            return false;
        }
    }
    return true;
}
