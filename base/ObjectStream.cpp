/*
 * Implements the stream's reads and writes over a Sink or Source. Each typed write goes through
 * WriteRaw and each typed read through ReadRaw, and both do nothing once m_status leaves StatusOk,
 * so a caller can chain many operations and check GetStatus once. Texts and byte blocks are
 * written as a 4-byte count followed by the bytes, and their reads pull that payload in chunks
 * through ReadCounted. Writer and Reader point the stream at endpoints stored inside itself, which
 * is why the move constructor repoints them.
 */
#include "base/ObjectStream.h"

#include "base/CMemBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

// Values are copied straight from memory, so the little-endian format holds only on a
// little-endian host; this assert stops a build anywhere else.
static_assert(std::endian::native == std::endian::little, "the stream writes the host's byte order as little-endian");

bool ObjectStream::BlockSink::Write(const std::uint8_t* data, std::size_t size) {
    // CMemBlock::Append takes an int size, so a larger run is refused here rather than cut short
    // by the cast, and WriteRaw then fails the stream.
    if (size > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    return block->Append(data, static_cast<int>(size));
}

std::size_t ObjectStream::MemorySource::Read(std::uint8_t* out, std::size_t count) {
    // Because n never exceeds size - position, position never passes size. For example, with size
    // 10, position 8 and count 4, n is 2, which ReadRaw treats as a short read.
    const std::size_t n = std::min(count, size - position);
    if (n > 0) {
        std::memcpy(out, data + position, n);
        position += n;
    }
    return n;
}

ObjectStream ObjectStream::Writer(CMemBlock& target) noexcept {
    ObjectStream s;
    // m_sink points at a member of this local. When the return moves the stream, the move
    // constructor repoints it at the new copy.
    s.m_blockSink.block = &target;
    s.m_sink = &s.m_blockSink;
    return s;
}

ObjectStream ObjectStream::Reader(const CMemBlock& source) noexcept {
    return Reader(source.GetData(), static_cast<std::size_t>(source.GetSize()));
}

ObjectStream ObjectStream::Reader(const void* data, std::size_t size) noexcept {
    ObjectStream s;
    s.m_memorySource.data = static_cast<const std::uint8_t*>(data);
    // A null pointer gives an empty source, so the first read fails with StatusReadFailed and
    // never touches the memory.
    s.m_memorySource.size = data ? size : 0;
    s.m_source = &s.m_memorySource;
    return s;
}

ObjectStream::ObjectStream(ObjectStream&& other) noexcept
    : m_sink(other.m_sink), m_source(other.m_source), m_blockSink(other.m_blockSink),
      m_memorySource(other.m_memorySource), m_status(other.m_status) {
    // The in-memory endpoints live inside the stream: point at our own copies.
    if (other.m_sink == &other.m_blockSink) {
        m_sink = &m_blockSink;
    }
    if (other.m_source == &other.m_memorySource) {
        m_source = &m_memorySource;
    }
    // The moved-from stream keeps its status but has no endpoints, so its next write or read fails
    // it.
    other.m_sink = nullptr;
    other.m_source = nullptr;
}

void ObjectStream::WriteRaw(const void* data, std::size_t size) {
    if (!IsGood()) {
        return;
    }
    // A reader has no sink, so its first write fails it. A zero-size write never calls the sink.
    if (!m_sink || (size > 0 && !m_sink->Write(static_cast<const std::uint8_t*>(data), size))) {
        Fail(StatusWriteFailed);
    }
}

bool ObjectStream::ReadRaw(void* data, std::size_t size) {
    if (!IsGood()) {
        return false;
    }
    // A short read fails the stream. The buffer may then hold part of the bytes, which is why the
    // typed reads fill a local first and assign only on success.
    if (!m_source || (size > 0 && m_source->Read(static_cast<std::uint8_t*>(data), size) != size)) {
        Fail(StatusReadFailed);
        return false;
    }
    return true;
}

void ObjectStream::WriteInt32(std::int32_t value) {
    WriteRaw(&value, sizeof value);
}
void ObjectStream::WriteInt64(std::int64_t value) {
    WriteRaw(&value, sizeof value);
}
void ObjectStream::WriteReal(double value) {
    WriteRaw(&value, sizeof value);
}
void ObjectStream::WriteReal32(float value) {
    WriteRaw(&value, sizeof value);
}

void ObjectStream::WriteText(std::u16string_view text) {
    // The count is stored in bytes, two per code unit, so the limit keeps size * 2 inside int32.
    // For example, "ab" writes a count of 4 and then 4 bytes.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 2)) {
        Fail(StatusWriteFailed);
        return;
    }
    WriteInt32(static_cast<std::int32_t>(text.size() * 2));
    WriteRaw(text.data(), text.size() * 2);
}

void ObjectStream::WriteBytes(const void* data, int size) {
    // A negative size fails the stream before anything is written, so no count goes out without
    // its bytes.
    if (size < 0) {
        Fail(StatusWriteFailed);
        return;
    }
    WriteInt32(size);
    WriteRaw(data, static_cast<std::size_t>(size));
}

bool ObjectStream::ReadInt32(std::int32_t& value) {
    std::int32_t v;
    return ReadRaw(&v, sizeof v) ? (value = v, true) : false;
}
bool ObjectStream::ReadInt64(std::int64_t& value) {
    std::int64_t v;
    return ReadRaw(&v, sizeof v) ? (value = v, true) : false;
}
bool ObjectStream::ReadReal(double& value) {
    double v;
    return ReadRaw(&v, sizeof v) ? (value = v, true) : false;
}
bool ObjectStream::ReadReal32(float& value) {
    float v;
    return ReadRaw(&v, sizeof v) ? (value = v, true) : false;
}

template <typename Append> bool ObjectStream::ReadCounted(std::int32_t count, Append&& append) {
    if (count < 0) {
        Fail(StatusReadFailed);
        return false;
    }
    // The result grows only as fast as bytes actually arrive. A count of 2^31-1 over a 10-byte
    // source fails on the first 16 KiB chunk, after allocating nothing beyond this stack buffer.
    constexpr std::int32_t Chunk = 16 * 1024;
    std::uint8_t buffer[Chunk];
    for (std::int32_t left = count; left > 0;) {
        const std::int32_t n = std::min(left, Chunk);
        if (!ReadRaw(buffer, static_cast<std::size_t>(n))) {
            return false;
        }
        append(buffer, n);
        left -= n;
    }
    return true;
}

bool ObjectStream::ReadText(CWString& text) {
    std::int32_t count = 0;
    if (!ReadInt32(count)) {
        return false;
    }
    std::string bytes;
    if (!ReadCounted(count, [&](const std::uint8_t* data, std::int32_t n) {
            bytes.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        })) {
        return false;
    }
    // An odd last byte belongs to no code unit.
    std::u16string units(bytes.size() / 2, u'\0');
    // With a count of 5, bytes holds 5 and units holds 2, so the fifth byte is dropped. memcpy
    // into the u16string sidesteps alignment.
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    text = CWString(std::u16string_view(units));
    return true;
}

bool ObjectStream::ReadBytes(CMemBlock& block) {
    std::int32_t count = 0;
    if (!ReadInt32(count)) {
        return false;
    }
    CMemBlock read;
    // Reading into a separate block leaves the caller's block untouched when the read fails. Only
    // a complete run is swapped in at the end, keeping the caller's grow step.
    read.SetGrowStep(block.GetGrowStep());
    bool stored = true;
    if (!ReadCounted(count,
                     [&](const std::uint8_t* data, std::int32_t n) { stored = read.Append(data, n) && stored; })) {
        return false;
    }
    if (!stored) {
        Fail(StatusReadFailed);
        return false;
    }
    block.Swap(read);
    return true;
}

bool ObjectStream::ReadCount(std::int32_t& count) {
    std::int32_t value = 0;
    if (!ReadInt32(value)) {
        return false;
    }
    // A negative element count fails the stream instead of reaching a caller's loop or allocation.
    if (value < 0) {
        Fail(StatusReadFailed);
        return false;
    }
    count = value;
    return true;
}
