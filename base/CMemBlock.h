#pragma once
// The byte block: a growable buffer (data, capacity, size in bytes) for file
// contents, encoded text and packed records. Capacity grows in steps of 64
// bytes unless another step is set; a step is a minimum, so that large blocks
// still grow geometrically and long runs of appends stay linear.
//
// Sizes are 32-bit like the rest of the program; an operation that would pass
// INT32_MAX bytes, or whose allocation fails, changes nothing and returns false.

#include "base/CBaseObject.h"
#include "base/ObjectStream.h"

#include <cstdint>
#include <string_view>

class CMemBlock : public CBaseObject {
    RG_OBJECT(CMemBlock, CBaseObject, u"rg_runtime::CMemBlock")

public:
    static constexpr int DefaultGrowStep = 64;

    CMemBlock() noexcept = default;
    explicit CMemBlock(int growStep) noexcept { SetGrowStep(growStep); }
    CMemBlock(const void* data, int size);
    CMemBlock(const CMemBlock& other);
    CMemBlock(CMemBlock&& other) noexcept;
    CMemBlock& operator=(const CMemBlock& other);
    CMemBlock& operator=(CMemBlock&& other) noexcept;
    ~CMemBlock() override;

    // The code units of a text as UTF-16LE bytes, without terminator.
    static CMemBlock FromText(std::u16string_view text);

    std::uint8_t* GetData() noexcept { return m_data; }
    const std::uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    int GetCapacity() const noexcept { return m_capacity; }
    bool IsEmpty() const noexcept { return m_size == 0; }
    std::string_view View() const noexcept {
        return {reinterpret_cast<const char*>(m_data), static_cast<std::size_t>(m_size)};
    }
    // The bytes read as UTF-16LE code units; an odd last byte is left out.
    std::u16string_view TextView() const noexcept;
    CWString ToText() const { return CWString(TextView()); }

    int GetGrowStep() const noexcept { return m_growStep; }
    // Steps below 1 fall back to 64.
    void SetGrowStep(int bytes) noexcept { m_growStep = bytes > 0 ? bytes : DefaultGrowStep; }

    bool Reserve(int capacity);
    // New bytes are zero.
    bool Resize(int size);
    // New bytes are left as they are, for a caller that overwrites them at
    // once (a file read): large blocks then never touch a page twice.
    bool ResizeForOverwrite(int size);
    // Size 0; the storage stays for reuse.
    void Clear() noexcept { m_size = 0; }
    // Size 0 and the storage released.
    void Free() noexcept;

    bool Append(const void* data, int size);
    bool Append(const CMemBlock& other) { return Append(other.m_data, other.m_size); }
    bool Append(std::string_view bytes);
    bool AppendByte(std::uint8_t value) { return Append(&value, 1); }
    bool AppendInt32(std::int32_t value);      // little-endian
    bool AppendInt64(std::int64_t value);      // little-endian
    bool AppendText(std::u16string_view text); // UTF-16LE code units
    // Inserts at `position` (clamped to 0..size).
    bool Insert(int position, const void* data, int size);
    // Removes up to `count` bytes from `position`; returns how many were removed.
    int Remove(int position, int count) noexcept;
    // Replaces the whole content.
    bool Assign(const void* data, int size);

    // Byte offset of the first occurrence at or after `start`, or -1.
    // An empty pattern is found at `start` when start is inside 0..size.
    int Find(const void* pattern, int size, int start = 0) const noexcept;
    int Find(const CMemBlock& pattern, int start = 0) const noexcept {
        return Find(pattern.m_data, pattern.m_size, start);
    }
    int Find(std::string_view pattern, int start = 0) const noexcept {
        return Find(pattern.data(), static_cast<int>(pattern.size()), start);
    }
    // Last occurrence that starts at or before `start` (-1: anywhere), or -1.
    int ReverseFind(const void* pattern, int size, int start = -1) const noexcept;

    // Byte-wise, then by size: <0, 0 or >0.
    int Compare(const CMemBlock& other) const noexcept;
    friend bool operator==(const CMemBlock& a, const CMemBlock& b) noexcept {
        return a.m_size == b.m_size && a.Compare(b) == 0;
    }

    // The member copy: header, bytes and growth step.
    void CopyFrom(const CMemBlock& other);
    // Same class and the same bytes.
    bool Equals(const CBaseObject* other) const override;
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
    CWString DumpToText() const override;

    void Swap(CMemBlock& other) noexcept;

private:
    // Makes room for `extra` more bytes; false when that cannot be done.
    bool Grow(int extra);
    bool SetCapacity(int capacity);

    std::uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    int m_growStep = DefaultGrowStep;
};

inline void StreamWrite(ObjectStream& s, const CMemBlock& v) {
    s.WriteBytes(v.GetData(), v.GetSize());
}
inline bool StreamRead(ObjectStream& s, CMemBlock& v) {
    return s.ReadBytes(v);
}
