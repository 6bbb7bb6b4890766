#pragma once
// The byte stream of LoadFromStream/SaveToStream: little-endian, 32-bit values
// in 4 bytes, 64-bit values and reals in 8, texts (UTF-16 code units) and
// byte blocks as a 4-byte byte count followed by the bytes. The first failure
// sticks (-3 short read or negative count, -4 failed write) and every later
// operation on a failed stream does nothing.
//
// Values narrower than 32 bits (16-bit, byte, logical, character) travel
// widened to 4 bytes; single-precision reals travel in 4 bytes.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>

class CMemBlock;

class ObjectStream {
public:
    enum Status : int {
        StatusOk = 0,
        StatusReadFailed = -3,
        StatusWriteFailed = -4,
    };

    // Where written bytes go; false fails the stream.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    };
    // Where read bytes come from; returns how many bytes it gave (fewer at the end).
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::size_t Read(std::uint8_t* data, std::size_t size) = 0;
    };

    explicit ObjectStream(Sink& sink) noexcept : m_sink(&sink) {}
    explicit ObjectStream(Source& source) noexcept : m_source(&source) {}
    // Appends to the block.
    static ObjectStream Writer(CMemBlock& target) noexcept;
    // Reads the block (or memory) from its start; it must outlive the stream.
    static ObjectStream Reader(const CMemBlock& source) noexcept;
    static ObjectStream Reader(const void* data, std::size_t size) noexcept;

    ObjectStream(const ObjectStream&) = delete;
    ObjectStream& operator=(const ObjectStream&) = delete;
    ObjectStream(ObjectStream&& other) noexcept;
    ObjectStream& operator=(ObjectStream&&) = delete;

    int GetStatus() const noexcept { return m_status; }
    bool IsGood() const noexcept { return m_status == StatusOk; }
    // Fails the stream with `code` unless it has failed already.
    void Fail(int code) noexcept {
        if (m_status == StatusOk) {
            m_status = code;
        }
    }

    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteReal(double value);
    void WriteReal32(float value);
    void WriteText(std::u16string_view text);
    void WriteBytes(const void* data, int size);

    // Reads leave the target unchanged and return false on a failed stream.
    bool ReadInt32(std::int32_t& value);
    // An element count: a negative one fails the stream with -3.
    bool ReadCount(std::int32_t& count);
    bool ReadInt64(std::int64_t& value);
    bool ReadReal(double& value);
    bool ReadReal32(float& value);
    bool ReadText(CWString& text);
    // A counted byte run into a block (replacing its content).
    bool ReadBytes(CMemBlock& block);

    // Raw bytes without a count (for the fixed-size fields above).
    void WriteRaw(const void* data, std::size_t size);
    bool ReadRaw(void* data, std::size_t size);

private:
    // In-memory endpoints of Writer/Reader.
    struct BlockSink final : Sink {
        CMemBlock* block = nullptr;
        bool Write(const std::uint8_t* data, std::size_t size) override;
    };
    struct MemorySource final : Source {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t position = 0;
        std::size_t Read(std::uint8_t* out, std::size_t count) override;
    };

    ObjectStream() noexcept = default;
    // Reads `count` counted bytes in bounded chunks, so a bogus count cannot
    // allocate more than the source really holds.
    template <typename Append> bool ReadCounted(std::int32_t count, Append&& append);

    Sink* m_sink = nullptr;
    Source* m_source = nullptr;
    BlockSink m_blockSink;
    MemorySource m_memorySource;
    int m_status = StatusOk;
};

// Overloads used by the generic containers for their elements.
inline void StreamWrite(ObjectStream& s, std::int32_t v) {
    s.WriteInt32(v);
}
inline void StreamWrite(ObjectStream& s, std::int64_t v) {
    s.WriteInt64(v);
}
inline void StreamWrite(ObjectStream& s, std::int16_t v) {
    s.WriteInt32(v);
}
inline void StreamWrite(ObjectStream& s, std::uint8_t v) {
    s.WriteInt32(v);
}
inline void StreamWrite(ObjectStream& s, bool v) {
    s.WriteInt32(v ? 1 : 0);
}
inline void StreamWrite(ObjectStream& s, char16_t v) {
    s.WriteInt32(v);
}
inline void StreamWrite(ObjectStream& s, double v) {
    s.WriteReal(v);
}
inline void StreamWrite(ObjectStream& s, float v) {
    s.WriteReal32(v);
}
inline void StreamWrite(ObjectStream& s, const CWString& v) {
    s.WriteText(v.View());
}

inline bool StreamRead(ObjectStream& s, std::int32_t& v) {
    return s.ReadInt32(v);
}
inline bool StreamRead(ObjectStream& s, std::int64_t& v) {
    return s.ReadInt64(v);
}
inline bool StreamRead(ObjectStream& s, double& v) {
    return s.ReadReal(v);
}
inline bool StreamRead(ObjectStream& s, float& v) {
    return s.ReadReal32(v);
}
inline bool StreamRead(ObjectStream& s, CWString& v) {
    return s.ReadText(v);
}
inline bool StreamRead(ObjectStream& s, std::int16_t& v) {
    std::int32_t w;
    return s.ReadInt32(w) ? (v = static_cast<std::int16_t>(w), true) : false;
}
inline bool StreamRead(ObjectStream& s, std::uint8_t& v) {
    std::int32_t w;
    return s.ReadInt32(w) ? (v = static_cast<std::uint8_t>(w), true) : false;
}
inline bool StreamRead(ObjectStream& s, bool& v) {
    std::int32_t w;
    return s.ReadInt32(w) ? (v = w != 0, true) : false;
}
inline bool StreamRead(ObjectStream& s, char16_t& v) {
    std::int32_t w;
    return s.ReadInt32(w) ? (v = static_cast<char16_t>(w), true) : false;
}
