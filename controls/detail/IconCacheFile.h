#pragma once
// Private: the records of the icon cache file, found by walking the file by
// record lengths rather than by searching its raw bytes.
//
// A record: DataLength, SourceHash, Width, Height, Format, then Background
// only when it is not 0, then DataLength bytes of picture (all integers
// 32-bit little-endian). Since nothing marks whether Background is there,
// a record of picture bytes is told apart by the picture's own signature
// (PNG or BMP, as its format says), and the walk accepts a file only when
// its records cover it exactly.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace icon_cache {

struct IconKey {
    std::int32_t SourceHash = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Format = 0;
    std::uint32_t Background = 0; // 0: the record has no background field

    friend bool operator==(const IconKey&, const IconKey&) = default;
};

struct IconKeyHash {
    std::size_t operator()(const IconKey& key) const noexcept;
};

// Where a record's picture bytes lie in the cache block.
struct IconRecordPlace {
    std::size_t DataOffset = 0;
    std::size_t DataLength = 0;
};

// The records of a cache block, by key; the first record of a key counts.
class IconRecordIndex {
public:
    // Walks the bytes; false (and an empty index) when they are not a whole
    // sequence of well-formed records.
    bool Build(const std::uint8_t* data, std::size_t size);
    // Notes a record appended at recordOffset (where its DataLength field starts).
    void Add(const IconKey& key, std::size_t recordOffset, std::size_t dataLength);
    const IconRecordPlace* Find(const IconKey& key) const;
    std::size_t GetCount() const noexcept { return m_places.size(); }
    // f(const IconKey&, const IconRecordPlace&) for every record in the index.
    template <typename F> void ForEach(F&& f) const {
        for (const auto& [key, place] : m_places) {
            f(key, place);
        }
    }
    void Clear() noexcept { m_places.clear(); }

private:
    std::unordered_map<IconKey, IconRecordPlace, IconKeyHash> m_places;
};

// The bytes of one record: length, key (with Background when it is not 0), data.
std::vector<std::uint8_t> EncodeRecord(const IconKey& key, const std::uint8_t* data, std::size_t size);
// Bytes of the record head (the fields before the picture).
std::size_t RecordHeadSize(const IconKey& key) noexcept;

} // namespace icon_cache
