#include "mainwindow/detail/DuplicateFiles.h"

#include "base/Digest.h"
#include "base/FileNameCodec.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reader_detail {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t Load64(const unsigned char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint32_t Load32(const unsigned char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One word into one lane: a bijection of the word for any lane value, so a
// changed word always changes its lane.
std::uint64_t Round(std::uint64_t lane, std::uint64_t word) noexcept {
    return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t MergeLane(std::uint64_t h, std::uint64_t lane) noexcept {
    return (h ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// A file opened for reading, -1 when it cannot be; with `size` 0 or more,
// only a regular file of that many bytes.
int OpenRegular(std::u16string_view path, std::int64_t size) {
    const std::string native = PathToNative(path);
    // Not blocking on a pipe or device that took a file's place; the access
    // time stays where the system lets us say so (the owner's files).
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    thread_local bool noAtimeRefused = false;
    int fd = -1;
    if (!noAtimeRefused) {
        fd = open(native.c_str(), kFlags | O_NOATIME);
        if (fd < 0 && errno == EPERM) {
            noAtimeRefused = true;
        }
    }
    if (fd < 0) {
        fd = open(native.c_str(), kFlags);
    }
    if (fd < 0 || size < 0) {
        return fd;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size) {
        close(fd);
        return -1;
    }
    return fd;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Exactly `size` bytes from the file's current position, or from `at`;
// false on a read error or an end that comes early.
bool ReadFully(int fd, char* into, std::size_t size, std::int64_t at = -1) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = at < 0 ? read(fd, into + got, size - got)
                                 : pread(fd, into + got, size - got, static_cast<off_t>(at + std::int64_t(got)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The rest of a regular file, `size` bytes, into a buffer of size + 1: the
// byte more asked for tells in the same read that the file did not grow.
bool ReadToEnd(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = read(fd, into + got, size + 1 - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0 || got > size) {
            return got == size;
        }
    }
}

// A buffer of the thread, grown to the largest size asked for so far: 0 and
// 1 for fingerprints and comparisons, 2 + lane for the lanes' files.
char* ThreadBuffer(int which, std::size_t size) {
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    thread_local Buffer buffers[2 + CMd5Lanes::kLanes];
    Buffer& b = buffers[which];
    if (b.size < size) {
        b.size = std::max<std::size_t>(std::bit_ceil(size), 128 * 1024);
        b.data = std::make_unique_for_overwrite<char[]>(b.size);
    }
    return b.data.get();
}

constexpr std::size_t kCompareChunk = 256 * 1024;

} // namespace

std::uint64_t QuickHash64(const void* data, std::size_t size, std::uint64_t seed) noexcept {
    const auto* p = static_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    std::uint64_t h;
    if (size >= 32) {
        // Four independent lanes keep the multipliers busy.
        std::uint64_t v1 = seed + kPrime1 + kPrime2;
        std::uint64_t v2 = seed + kPrime2;
        std::uint64_t v3 = seed;
        std::uint64_t v4 = seed - kPrime1;
        for (; p + 32 <= end; p += 32) {
            v1 = Round(v1, Load64(p));
            v2 = Round(v2, Load64(p + 8));
            v3 = Round(v3, Load64(p + 16));
            v4 = Round(v4, Load64(p + 24));
        }
        h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        h = MergeLane(MergeLane(MergeLane(MergeLane(h, v1), v2), v3), v4);
    } else {
        h = seed + kPrime5;
    }
    h += static_cast<std::uint64_t>(size);
    for (; p + 8 <= end; p += 8) {
        h = std::rotl(h ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime4;
    }
    if (p + 4 <= end) {
        h = std::rotl(h ^ (std::uint64_t{Load32(p)} * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p) {
        h = std::rotl(h ^ (*p * kPrime5), 11) * kPrime1;
    }
    // Every input bit reaches every output bit.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

bool FileFingerprint(std::u16string_view path, std::int64_t size, std::uint64_t& hash) {
    if (size <= 0) {
        return false;
    }
    // Not asked whether it is a regular file of that size: the reads below
    // fail on what is not (a pipe has no writer, a device more bytes), and
    // whatever still passes is refused by the comparison or the digest.
    const Descriptor file(OpenRegular(path, -1));
    if (file.Get() < 0) {
        return false;
    }
    const auto bytes = static_cast<std::size_t>(size);
    if (size <= kWholeFingerprintLimit) {
        char* buffer = ThreadBuffer(0, bytes + 1);
        if (!ReadToEnd(file.Get(), buffer, bytes)) {
            return false;
        }
        hash = QuickHash64(buffer, bytes, static_cast<std::uint64_t>(size));
        return true;
    }
    constexpr auto kBlock = static_cast<std::size_t>(kFingerprintBlock);
    char* buffer = ThreadBuffer(0, 2 * kBlock);
    if (!ReadFully(file.Get(), buffer, kBlock) ||
        !ReadFully(file.Get(), buffer + kBlock, kBlock, size - kFingerprintBlock)) {
        return false;
    }
    hash = QuickHash64(buffer, 2 * kBlock, static_cast<std::uint64_t>(size));
    return true;
}

SameBytes CompareFileBytes(std::u16string_view a, std::u16string_view b, std::int64_t size) {
    if (size <= 0) {
        return SameBytes::Unreadable;
    }
    const Descriptor first(OpenRegular(a, size));
    if (first.Get() < 0) {
        return SameBytes::Unreadable;
    }
    const Descriptor second(OpenRegular(b, size));
    if (second.Get() < 0) {
        return SameBytes::Different;
    }
    const std::size_t chunk = std::min(static_cast<std::size_t>(size), kCompareChunk);
    char* bufferA = ThreadBuffer(0, chunk + 1);
    char* bufferB = ThreadBuffer(1, chunk + 1);
    for (std::int64_t left = size; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk)));
        left -= static_cast<std::int64_t>(n);
        // The last piece is read with the check that nothing follows it (a
        // file that grew meanwhile is not the one that was listed).
        const bool last = left == 0;
        if (!(last ? ReadToEnd(first.Get(), bufferA, n) : ReadFully(first.Get(), bufferA, n))) {
            return SameBytes::Unreadable;
        }
        if (!(last ? ReadToEnd(second.Get(), bufferB, n) : ReadFully(second.Get(), bufferB, n)) ||
            std::memcmp(bufferA, bufferB, n) != 0) {
            return SameBytes::Different;
        }
    }
    return SameBytes::Equal;
}

void LaneDigester::Add(std::u16string_view path, std::int64_t size, CWString* hex) {
    *hex = CWString();
    if (size < 0) {
        return;
    }
    if (size > kLaneLimit) {
        DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, path, size);
        if (r.Ok()) {
            *hex = std::move(r.hex);
        }
        return;
    }
    if (m_lanes.FreeLane() < 0) {
        RunLanes();
    }
    const int lane = m_lanes.FreeLane();
    const auto bytes = static_cast<std::size_t>(size);
    char* buffer = ThreadBuffer(2 + lane, bytes + 1);
    const Descriptor file(OpenRegular(path, size));
    if (file.Get() < 0 || !ReadToEnd(file.Get(), buffer, bytes)) {
        return;
    }
    m_targets[lane] = hex;
    m_lanes.Start(lane, buffer, bytes);
}

void LaneDigester::Finish() {
    // The last one or two messages run faster alone than in a vector of idle lanes.
    while (m_lanes.Busy() > 2) {
        RunLanes();
    }
    m_lanes.RunEachAlone([this](int lane, const CMd5Lanes::Digest& digest) { Write(lane, digest); });
}

void LaneDigester::RunLanes() {
    m_lanes.Run([this](int lane, const CMd5Lanes::Digest& digest) { Write(lane, digest); });
}

void LaneDigester::Write(int lane, const CMd5Lanes::Digest& digest) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t* out = m_targets[lane]->SetLength(32);
    for (std::size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    m_targets[lane] = nullptr;
}

} // namespace reader_detail
