#pragma once
// The grid's rows: the GridRowRecords end to end in large chunks, and per row
// where its record lies (12 bytes). A row costs its record and nothing more
// (a block per row cost 40 bytes of object and 16 of allocation besides);
// sorting moves the 12-byte places, never the records. A record whose cells
// all have colours -1 is kept bare (GridRowRecord.h): 8 bytes a cell less.
// A record that changes size is written anew at the end; the old bytes count
// as waste, and the chunks are rewritten in row order once the waste outgrows
// the records. Row indices are positions (0-based, no gaps). Not locked: the
// grid locks around it.

#include "base/CMemBlock.h"
#include "lists/GridRowRecord.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

// Index lists the size of the list (sort orders, storage orders) are taken
// from and given back to a pool of the calling thread: a sort of a million
// rows needs several, and touching fresh memory for them costs more in page
// faults than the sort itself. A taken list comes empty, its room kept.
std::vector<std::int32_t> TakeRowIndexList();
void GiveBackRowIndexList(std::vector<std::int32_t>&& list);

class GridRowStore {
public:
    int GetCount() const noexcept { return static_cast<int>(m_places.size()); }
    int GetSize() const noexcept { return GetCount(); }
    bool IsEmpty() const noexcept { return m_places.empty(); }
    bool IsValid(int row) const noexcept { return row >= 0 && row < GetCount(); }

    // The row's record bytes as kept (bare or in full), valid until the store
    // next changes; nothing for a row outside the store.
    std::optional<GridRowRecord::Bytes> GetAt(int row) const noexcept {
        if (!IsValid(row)) {
            return std::nullopt;
        }
        return BytesAt(m_places[std::size_t(row)]);
    }
    // The row's bytes for writing the row header's fields in place.
    std::optional<GridRowRecord::MutableBytes> GetMutable(int row) noexcept {
        if (!IsValid(row)) {
            return std::nullopt;
        }
        const Place& place = m_places[std::size_t(row)];
        return GridRowRecord::MutableBytes(m_chunks[place.chunk].data() + place.offset, static_cast<int>(place.size),
                                           place.bare != 0);
    }
    // A copy of the row's record in full; empty for a row outside the store.
    CMemBlock CopyOf(int row) const;
    // Changes the row's record through `edit` (a bool(CMemBlock&)) on a copy
    // and stores the result when it returns true. False for a row outside
    // the store or when `edit` fails.
    template <typename Change> bool Edit(int row, Change&& edit) {
        if (!IsValid(row)) {
            return false;
        }
        thread_local CMemBlock scratch;
        scratch.Clear();
        if (!GridRowRecord::AppendFull(*GetAt(row), scratch) || !edit(scratch)) {
            return false;
        }
        Replace(row, scratch);
        return true;
    }

    // Replaces the text of cell `column` of the row as
    // GridRowRecord::ReplaceCellText does, on the stored bytes: a text that is
    // not longer is written in place, and so is a longer one when the record
    // ends its chunk with room after it; else the record is written once at
    // the end. False for a row outside the store or a column below 0.
    bool ReplaceCellText(int row, int column, std::u16string_view text,
                         const GridRowRecord::Format& format = GridRowRecord::Format());

    // Calls visit(row, bytes) for rows first..count-1 in the order the
    // records lie in memory, chunk by chunk: after a sort the rows' order
    // is not the records' order, and a walk in row order would miss the
    // cache on nearly every record of a long list.
    template <typename Visit> void ForEachInStorageOrder(int first, Visit&& visit) const {
        const std::vector<PlacedRow>& order = StorageOrder(first);
        for (const PlacedRow& placed : order) {
            visit(placed.row, BytesAt(placed.place));
        }
    }

    // Bytes the rows' records take where they are kept (bare records less
    // their colour fields).
    std::uint64_t GetRecordBytes() const noexcept { return m_live; }

    void Reserve(int count);
    // An index outside 0..count appends; returns the row's index.
    int Insert(int index, const CMemBlock& record);
    // False for a row outside the store.
    bool Remove(int row);
    // Removes every listed row (any order, duplicates and bad rows ignored)
    // in one pass; returns how many went.
    int RemoveMany(std::span<const std::int32_t> rows);
    // Removes the rows whose flag is set (one flag per row) in one pass.
    int RemoveFlagged(const std::vector<char>& doomed);
    void Clear() noexcept;
    // Puts the rows in the order given: position i takes the row that stood
    // at order[i]. `order` must be a permutation of 0..count-1.
    void Reorder(std::span<const std::int32_t> order);

    void Swap(GridRowStore& other) noexcept;
    // Frees the working memory this thread keeps for sorting and reordering
    // (the pool above included): the list it was sized for went.
    static void ReleaseWorkingMemory();
    friend bool operator==(const GridRowStore& a, const GridRowStore& b);

private:
    struct Place {
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t size : 31;
        std::uint32_t bare : 1;
    };

    // Bytes that growing the chunk leaves as they are: every record's bytes
    // are written once, by the copy that stores it.
    template <typename T> struct UninitializedAllocator : std::allocator<T> {
        template <typename U> struct rebind {
            using other = UninitializedAllocator<U>;
        };
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Chunk = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

    struct PlacedRow {
        std::int32_t row;
        Place place;
    };

    static std::vector<Place>& SparePlaces();
    GridRowRecord::Bytes BytesAt(const Place& place) const noexcept {
        return GridRowRecord::Bytes(m_chunks[place.chunk].data() + place.offset, static_cast<int>(place.size),
                                    place.bare != 0);
    }
    // Rows first..count-1 with their places, in the order of the places
    // (chunks in order, and within a chunk by offset); a list of this
    // thread's, kept for the next call.
    const std::vector<PlacedRow>& StorageOrder(int first) const;
    // The last chunk, or a new one, with room for `size` bytes at an even start.
    Chunk& ChunkWithRoom(std::size_t size);
    // Keeps the record bare when it can be.
    Place Store(GridRowRecord::Bytes record);
    // Room for `size` bytes at the end (an even start); the bytes are the
    // caller's to write.
    Place Append(std::size_t size, bool bare);
    // True when the text holds the default marker.
    static bool HoldsMarker(std::u16string_view text) noexcept;
    // True when `data` points into one of the chunks.
    bool Holds(const void* data) const noexcept;
    void Replace(int row, const CMemBlock& record);
    // Rewrites the records in row order into fresh chunks.
    void Compact();

    std::vector<Place> m_places;
    std::vector<Chunk> m_chunks;
    // Bytes of records no row holds any more.
    std::uint64_t m_waste = 0;
    // Bytes of the records the rows hold.
    std::uint64_t m_live = 0;
};
