/*
 * A growable byte buffer kept with malloc, realloc and free, where m_data holds m_capacity bytes
 * and the first m_size of them are content. Growth always goes through Grow, which picks a rounded
 * target capacity, and then SetCapacity, which reallocates; a failed reallocation leaves data,
 * size and capacity as they were and returns false. Append and Insert detect a source lying inside
 * the block itself, since growing may move it. Copies take the bytes and the growth step, moves
 * hand over the pointer, and the stream hooks pass the bytes through ObjectStream.
 */
#include "base/CMemBlock.h"

#include "base/LargeMemory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

// The block starts empty, so a null pointer or a negative size leaves it empty, because Append's
// false result is not reported.
CMemBlock::CMemBlock(const void* data, int size) {
    Append(data, size);
}

// The capacity is not copied: Grow picks a rounded one for the source's size.
CMemBlock::CMemBlock(const CMemBlock& other) : CBaseObject(other), m_growStep(other.m_growStep) {
    Append(other.m_data, other.m_size);
}

// The source is left with no storage but keeps its growth step.
CMemBlock::CMemBlock(CMemBlock&& other) noexcept
    : CBaseObject(other), m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_growStep(other.m_growStep) {}

CMemBlock& CMemBlock::operator=(const CMemBlock& other) {
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

// After the swap the source holds this block's old storage, which Free then releases, so the
// moved-from block ends up empty.
CMemBlock& CMemBlock::operator=(CMemBlock&& other) noexcept {
    if (this != &other) {
        CBaseObject::operator=(other);
        Swap(other);
        other.Free();
    }
    return *this;
}

CMemBlock::~CMemBlock() {
    std::free(m_data);
}

CMemBlock CMemBlock::FromText(std::u16string_view text) {
    CMemBlock block;
    block.AppendText(text);
    return block;
}

// Halving the size drops an odd last byte.
std::u16string_view CMemBlock::TextView() const noexcept {
    // malloc'd storage is aligned for char16_t.
    return {reinterpret_cast<const char16_t*>(m_data), static_cast<std::size_t>(m_size / 2)};
}

bool CMemBlock::SetCapacity(int capacity) {
    if (capacity == m_capacity) {
        return true;
    }
    if (capacity == 0) {
        Free();
        return true;
    }
    // On failure realloc keeps the old allocation, so m_data stays valid and nothing changes.
    void* p = std::realloc(m_data, static_cast<std::size_t>(capacity));
    if (!p) {
        return false;
    }
    m_data = static_cast<std::uint8_t*>(p);
    m_capacity = capacity;
    AdviseLargeBuffer(p, static_cast<std::size_t>(capacity));
    return true;
}

// Worked examples with step 64: an empty block asked for 10 bytes gets max(10, 0 + 64) = 64. A
// full 1000-byte block asked for 1 more gets max(1001, 1000 + 500) = 1500, which rounds up to
// 1536.
bool CMemBlock::Grow(int extra) {
    // This rejects a negative request and any size that would pass INT_MAX, before the addition
    // can overflow.
    if (extra < 0 || extra > INT_MAX - m_size) {
        return false;
    }
    const int needed = m_size + extra;
    if (needed <= m_capacity) {
        return true;
    }
    // The step is a minimum; beyond it grow by half the capacity, so that
    // appending in a loop costs amortised constant time per byte.
    long long target = std::max<long long>(needed, static_cast<long long>(m_capacity) +
                                                       std::max<long long>(m_growStep, m_capacity / 2));
    // Rounds up to a multiple of the step, computed in long long so the addition cannot overflow.
    target = (target + m_growStep - 1) / m_growStep * m_growStep;
    // The clamped value is not a step multiple but is still at least `needed`, because `needed`
    // never exceeds INT_MAX.
    if (target > INT_MAX) {
        target = INT_MAX;
    }
    return SetCapacity(static_cast<int>(target));
}

// Unlike Grow, this asks for the exact capacity, with no rounding, and it never shrinks.
bool CMemBlock::Reserve(int capacity) {
    if (capacity <= m_capacity) {
        return true;
    }
    return SetCapacity(capacity);
}

// Shrinking only lowers the size. The capacity and the bytes beyond the new size stay.
bool CMemBlock::Resize(int size) {
    if (size < 0) {
        return false;
    }
    if (size > m_size) {
        if (!Grow(size - m_size)) {
            return false;
        }
        std::memset(m_data + m_size, 0, static_cast<std::size_t>(size - m_size));
    }
    m_size = size;
    return true;
}

bool CMemBlock::ResizeForOverwrite(int size) {
    if (size < 0 || (size > m_size && !Grow(size - m_size))) {
        return false;
    }
    m_size = size;
    return true;
}

void CMemBlock::Free() noexcept {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

bool CMemBlock::Append(const void* data, int size) {
    // A size of 0 succeeds and changes nothing. A negative size fails.
    if (size <= 0) {
        return size == 0;
    }
    if (!data) {
        return false;
    }
    // The source may lie inside this block: remember its offset across the reallocation.
    const auto* src = static_cast<const std::uint8_t*>(data);
    // std::less and std::greater_equal give a total order even for pointers into unrelated
    // allocations, where a plain < comparison is unspecified.
    const bool inside = m_data && std::greater_equal<>()(src, m_data) && std::less<>()(src, m_data + m_capacity);
    const std::ptrdiff_t offset = inside ? src - m_data : 0;
    if (!Grow(size)) {
        return false;
    }
    if (inside) {
        src = m_data + offset;
    }
    // memmove tolerates a source that overlaps the destination inside this block.
    std::memmove(m_data + m_size, src, static_cast<std::size_t>(size));
    m_size += size;
    return true;
}

bool CMemBlock::Append(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    return Append(bytes.data(), static_cast<int>(bytes.size()));
}

// The order is fixed whatever the host: 0x01020304 becomes the bytes 04 03 02 01.
bool CMemBlock::AppendInt32(std::int32_t value) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
    return Append(b, 4);
}

bool CMemBlock::AppendInt64(std::int64_t value) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    return Append(b, 8);
}

bool CMemBlock::AppendText(std::u16string_view text) {
    // The limit keeps size * 2 within int.
    if (text.size() > static_cast<std::size_t>(INT_MAX / 2)) {
        return false;
    }
    // UTF-16LE: the host is little-endian (checked in ObjectStream.cpp).
    return Append(text.data(), static_cast<int>(text.size() * 2));
}

bool CMemBlock::Insert(int position, const void* data, int size) {
    if (size <= 0) {
        return size == 0;
    }
    if (!data) {
        return false;
    }
    // Insert(-5, ...) goes to the front; a position past the end appends.
    position = std::clamp(position, 0, m_size);
    // Copy first when the source is inside this block, since the move below shifts it.
    const auto* src = static_cast<const std::uint8_t*>(data);
    const bool inside = m_data && std::greater_equal<>()(src, m_data) && std::less<>()(src, m_data + m_capacity);
    if (inside) {
        // The copy is a separate allocation, so the recursive call takes the ordinary path.
        CMemBlock copy(data, size);
        return Insert(position, copy.m_data, copy.m_size);
    }
    if (!Grow(size)) {
        return false;
    }
    // Shifts the tail right by `size` to open the gap; this runs after Grow, since Grow may move
    // m_data.
    std::memmove(m_data + position + size, m_data + position, static_cast<std::size_t>(m_size - position));
    std::memcpy(m_data + position, src, static_cast<std::size_t>(size));
    m_size += size;
    return true;
}

int CMemBlock::Remove(int position, int count) noexcept {
    if (position < 0 || position >= m_size || count <= 0) {
        return 0;
    }
    // Removal stops at the end: Remove(8, 10) on 10 bytes removes 2 and returns 2.
    count = std::min(count, m_size - position);
    std::memmove(m_data + position, m_data + position + count, static_cast<std::size_t>(m_size - position - count));
    m_size -= count;
    return count;
}

bool CMemBlock::Assign(const void* data, int size) {
    if (size < 0 || (size > 0 && !data)) {
        return false;
    }
    // A larger content is built in a separate block with the same step and then swapped in, so a
    // failed allocation leaves the old content intact. The old storage is freed when `fresh` goes
    // out of scope.
    if (size > m_capacity) {
        CMemBlock fresh(m_growStep);
        if (!fresh.Append(data, size)) {
            return false;
        }
        Swap(fresh);
        return true;
    }
    if (size > 0) {
        // memmove keeps this correct when `data` points into this block.
        std::memmove(m_data, data, static_cast<std::size_t>(size));
    }
    m_size = size;
    return true;
}

int CMemBlock::Find(const void* pattern, int size, int start) const noexcept {
    if (start < 0 || start > m_size || size < 0) {
        return -1;
    }
    if (size == 0) {
        return start;
    }
    if (!pattern || size > m_size - start) {
        return -1;
    }
    const auto* p = static_cast<const std::uint8_t*>(pattern);
    // `end` is one past the last offset where the pattern still fits: for 10 bytes and a 3-byte
    // pattern it covers offsets 0 to 7.
    const std::uint8_t* end = m_data + m_size - size + 1;
    for (const std::uint8_t* at = m_data + start; at < end;) {
        // memchr jumps to the next byte equal to the pattern's first byte, and only there is the
        // whole pattern compared.
        at = static_cast<const std::uint8_t*>(std::memchr(at, p[0], static_cast<std::size_t>(end - at)));
        if (!at) {
            return -1;
        }
        if (std::memcmp(at, p, static_cast<std::size_t>(size)) == 0) {
            return static_cast<int>(at - m_data);
        }
        ++at;
    }
    return -1;
}

int CMemBlock::ReverseFind(const void* pattern, int size, int start) const noexcept {
    if (size < 0 || size > m_size || (size > 0 && !pattern)) {
        return -1;
    }
    // The search starts from the last offset where the pattern fits, or from `start` when that is
    // lower. For 10 bytes, a 3-byte pattern and start 4, it checks offsets 4 down to 0. An empty
    // pattern matches at that first offset.
    int at = m_size - size;
    if (start >= 0 && start < at) {
        at = start;
    }
    for (; at >= 0; --at) {
        if (size == 0 || std::memcmp(m_data + at, pattern, static_cast<std::size_t>(size)) == 0) {
            return at;
        }
    }
    return -1;
}

int CMemBlock::Compare(const CMemBlock& other) const noexcept {
    const int common = std::min(m_size, other.m_size);
    // memcmp is skipped for an empty side, whose m_data may be null.
    if (common > 0) {
        if (const int c = std::memcmp(m_data, other.m_data, static_cast<std::size_t>(common)); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return m_size < other.m_size ? -1 : (m_size > other.m_size ? 1 : 0);
}

void CMemBlock::CopyFrom(const CMemBlock& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    m_growStep = other.m_growStep;
    // Assign reuses this block's storage when it is large enough.
    Assign(other.m_data, other.m_size);
}

bool CMemBlock::Equals(const CBaseObject* other) const {
    const CMemBlock* o = SameClass(this, other);
    return o && *o == *this;
}

void CMemBlock::SaveToStream(ObjectStream& stream) const {
    // Only the bytes are written; the growth step and capacity are not.
    stream.WriteBytes(m_data, m_size);
}

void CMemBlock::LoadFromStream(ObjectStream& stream) {
    stream.ReadBytes(*this);
}

CWString CMemBlock::DumpToText() const {
    CWString text(u"rg_runtime::CMemBlock[");
    text.AppendInt(m_size);
    text += u"]";
    return text;
}

void CMemBlock::Swap(CMemBlock& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    // The step travels with the storage, so a block that Assign builds with this block's step
    // keeps it after the swap.
    std::swap(m_growStep, other.m_growStep);
}
