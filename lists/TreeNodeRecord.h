#pragma once
// TreeNodeRecord: one node of a tree box, kept with all others in one byte
// block in display order: the UTF-16 text, the RecordMarker, then the header.
// Records always have an even length, so every record, and so every real
// marker, starts at an even offset.

#include <bit>
#include <cstdint>
#include <cstring>

namespace TreeNodeRecord {

inline constexpr std::uint8_t RecordMarker[4] = {1, 2, 3, 4};
inline constexpr int MarkerLength = 4;
inline constexpr int FullHeaderSize = 26;
inline constexpr int ShortHeaderSize = 18;

// Header offsets, counted from the first byte after the marker.
inline constexpr int LevelOffset = 0;
inline constexpr int IconOffset = 4;
inline constexpr int AlternateIconOffset = 8;
inline constexpr int UserValueOffset = 12;
inline constexpr int StateOffset = 16;
inline constexpr int CheckOffset = 17;
inline constexpr int TextColourOffset = 18;
inline constexpr int TextBackColourOffset = 22;

// StateByte: bit 1 expanded, bit 0 bold. Painting and the row walks treat
// every value from 2 up as expanded, so the same test is used everywhere.
inline constexpr bool IsExpandedState(int state) noexcept {
    return state >= 2;
}

inline std::int32_t ReadInt32(const std::uint8_t* p) noexcept {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    return static_cast<std::int32_t>(v);
}

inline void WriteInt32(std::uint8_t* p, std::int32_t value) noexcept {
    auto v = static_cast<std::uint32_t>(value);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, 4);
}

inline bool IsMarkerAt(const std::uint8_t* p) noexcept {
    return p[0] == 1 && p[1] == 2 && p[2] == 3 && p[3] == 4;
}

// First marker starting at an even offset >= start whose four bytes lie
// inside the data; -1 when none.
int FindMarker(const std::uint8_t* data, int size, int start) noexcept;
// Last marker at an even offset that ends at or before byte `last`; -1 when none.
int FindLastMarker(const std::uint8_t* data, int size, int last) noexcept;

} // namespace TreeNodeRecord
