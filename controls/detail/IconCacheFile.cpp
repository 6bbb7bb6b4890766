/*
 * Parses and writes the records of the icon cache file. ReadRecord tries one head layout, of 20 or
 * 24 bytes, at a position. Build first marks, from the end backwards, every position from which a
 * chain of valid records reaches the file's end exactly. It then walks forward from 0, choosing at
 * each step a layout that lands on a marked position, and indexes each record's data by key.
 * EncodeRecord and Add serve appending, and both use RecordHeadSize so the head they write and the
 * offset they note agree.
 */
#include "controls/detail/IconCacheFile.h"

#include <cstring>

namespace icon_cache {
namespace {

constexpr std::size_t kHeadWithoutBackground = 20;
constexpr std::size_t kHeadWithBackground = 24;
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBmpSignature[] = {'B', 'M'};

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The picture bytes begin as the format says they must.
bool HasSignature(std::int32_t format, const std::uint8_t* data, std::size_t length) {
    // An empty picture passes for either format.
    if (length == 0) {
        return true;
    }
    // Format 0 is checked as PNG; any other value, and ReadRecord lets only 1 through, is checked
    // as BMP.
    const std::uint8_t* signature = format == 0 ? kPngSignature : kBmpSignature;
    const std::size_t size = format == 0 ? sizeof kPngSignature : sizeof kBmpSignature;
    return length >= size && std::memcmp(data, signature, size) == 0;
}

// One way of reading the record at `pos`: its key and where it ends.
struct Reading {
    bool Ok = false;
    IconKey Key;
    std::size_t DataOffset = 0;
    std::size_t End = 0;
};

Reading ReadRecord(const std::uint8_t* data, std::size_t size, std::size_t pos, bool withBackground) {
    Reading r;
    const std::size_t head = withBackground ? kHeadWithBackground : kHeadWithoutBackground;
    if (size - pos < head) {
        return r;
    }
    const std::uint8_t* p = data + pos;
    const std::uint32_t length = ReadU32(p);
    r.Key.SourceHash = static_cast<std::int32_t>(ReadU32(p + 4));
    r.Key.Width = static_cast<std::int32_t>(ReadU32(p + 8));
    r.Key.Height = static_cast<std::int32_t>(ReadU32(p + 12));
    r.Key.Format = static_cast<std::int32_t>(ReadU32(p + 16));
    r.Key.Background = withBackground ? ReadU32(p + 20) : 0;
    // Rejects a negative hash, a format other than 0 or 1, and a 24-byte head whose Background is
    // 0, because 0 means the field is absent. It also rejects a length longer than the bytes left,
    // which is checked by subtraction so it cannot overflow.
    if (r.Key.SourceHash < 0 || (r.Key.Format != 0 && r.Key.Format != 1) || (withBackground && r.Key.Background == 0) ||
        length > size - pos - head) {
        return r;
    }
    r.DataOffset = pos + head;
    r.End = r.DataOffset + length;
    r.Ok = HasSignature(r.Key.Format, data + r.DataOffset, length);
    return r;
}

} // namespace

std::size_t IconKeyHash::operator()(const IconKey& key) const noexcept {
    std::uint64_t h = static_cast<std::uint32_t>(key.SourceHash);
    for (std::uint32_t part : {static_cast<std::uint32_t>(key.Width), static_cast<std::uint32_t>(key.Height),
                               static_cast<std::uint32_t>(key.Format), key.Background}) {
        // Each field is XORed in and then multiplied; the final shift folds high bits into the low
        // bits that a 32-bit size_t keeps.
        h = (h ^ part) * 0x100000001B3ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool IconRecordIndex::Build(const std::uint8_t* data, std::size_t size) {
    // Cleared first, so that a build that fails leaves the index empty.
    m_places.clear();
    if (size == 0) {
        return true;
    }
    if (!data) {
        return false;
    }
    // A record does not say whether it carries a background, so read the
    // file backwards: a position is sound when one reading of a record there
    // ends exactly where a sound position (or the file's end) begins.
    std::vector<std::uint8_t> sound(size + 1, 0);
    sound[size] = 1;
    // Runs from size - 1 down to 0. A record always ends after its own start, so every position it
    // depends on has already been marked.
    for (std::size_t pos = size; pos-- > 0;) {
        for (bool withBackground : {false, true}) {
            const Reading r = ReadRecord(data, size, pos, withBackground);
            // When both layouts lead to marked positions, the one without a background wins, both
            // here and in the forward walk.
            if (r.Ok && sound[r.End]) {
                sound[pos] = 1;
                break;
            }
        }
    }
    if (!sound[0]) {
        return false;
    }
    // Starting from 0, every position reached is marked and has a reading that ends at another
    // marked position, so the walk stops exactly at size.
    for (std::size_t pos = 0; pos < size;) {
        Reading chosen;
        for (bool withBackground : {false, true}) {
            const Reading r = ReadRecord(data, size, pos, withBackground);
            if (r.Ok && sound[r.End]) {
                chosen = r;
                break;
            }
        }
        // try_emplace keeps the first record of a key that appears more than once.
        m_places.try_emplace(chosen.Key, IconRecordPlace{chosen.DataOffset, chosen.End - chosen.DataOffset});
        pos = chosen.End;
    }
    return true;
}

void IconRecordIndex::Add(const IconKey& key, std::size_t recordOffset, std::size_t dataLength) {
    // The data starts after a head of 20 or 24 bytes, depending on whether Background is non-zero.
    m_places.try_emplace(key, IconRecordPlace{recordOffset + RecordHeadSize(key), dataLength});
}

const IconRecordPlace* IconRecordIndex::Find(const IconKey& key) const {
    const auto found = m_places.find(key);
    return found == m_places.end() ? nullptr : &found->second;
}

std::size_t RecordHeadSize(const IconKey& key) noexcept {
    return key.Background != 0 ? kHeadWithBackground : kHeadWithoutBackground;
}

std::vector<std::uint8_t> EncodeRecord(const IconKey& key, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(RecordHeadSize(key) + size);
    // The length is written in 32 bits, followed by the key fields in the order ReadRecord
    // expects.
    WriteU32(out, static_cast<std::uint32_t>(size));
    WriteU32(out, static_cast<std::uint32_t>(key.SourceHash));
    WriteU32(out, static_cast<std::uint32_t>(key.Width));
    WriteU32(out, static_cast<std::uint32_t>(key.Height));
    WriteU32(out, static_cast<std::uint32_t>(key.Format));
    if (key.Background != 0) {
        WriteU32(out, key.Background);
    }
    // A zero size writes only the head and never reads data.
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    return out;
}

} // namespace icon_cache
