#pragma once
// File reads of the "MD5" duplicate kind that come before any digest: a quick
// 64-bit fingerprint of a file's bytes, and a byte-by-byte comparison of two
// files. A digest is costly; these sort out the files that cannot share one
// (singletons, near-copies) and the copies of a file whose digest is known.
//
// Every read refuses what is not a regular file of the expected size (a pipe
// or device that took a listed file's place never blocks a reader), reads into
// a buffer reused by the thread and never changes a file's access time where
// the system lets the owner say so.

#include "base/CWString.h"
#include "base/Md5Lanes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace reader_detail {

// A fast non-cryptographic hash of a byte block (equal bytes, equal hash).
std::uint64_t QuickHash64(const void* data, std::size_t size, std::uint64_t seed = 0) noexcept;

// Files up to this size are fingerprinted by all their bytes, larger ones by
// their first and their last kFingerprintBlock bytes (two small reads,
// however big): copies and near-copies that differ at either end are told
// apart without reading the rest, and files that differ only in the middle
// are told apart by the comparison that follows.
inline constexpr std::int64_t kWholeFingerprintLimit = 16 * 1024;
inline constexpr std::int64_t kFingerprintBlock = 4096;

// The quick hash of a regular file of `size` bytes (see above); false when the
// path is no such file or cannot be read.
bool FileFingerprint(std::u16string_view path, std::int64_t size, std::uint64_t& hash);

enum class SameBytes { Equal, Different, Unreadable };

// Whether the regular files `a` and `b`, both of `size` bytes, hold the same
// bytes; Unreadable when either is no such file or a read fails.
SameBytes CompareFileBytes(std::u16string_view a, std::u16string_view b, std::int64_t size);

// MD5 texts of many files, eight at a time in the vector lanes (Md5Lanes.h):
// Add reads a file whole and starts it in a free lane; a text is written to
// its target once its lane is done, at the latest in Finish. A file larger
// than kLaneLimit is digested at once by the library, streaming. A file that
// is not a regular file of the given size or cannot be read gets empty text.
// One digester per thread; the targets must stay put until Finish.
class LaneDigester {
public:
    static constexpr std::int64_t kLaneLimit = 1024 * 1024;

    LaneDigester() = default;
    LaneDigester(const LaneDigester&) = delete;
    LaneDigester& operator=(const LaneDigester&) = delete;
    ~LaneDigester() { Finish(); }

    void Add(std::u16string_view path, std::int64_t size, CWString* hex);
    void Finish();

private:
    void RunLanes();
    void Write(int lane, const CMd5Lanes::Digest& digest);

    CMd5Lanes m_lanes;
    CWString* m_targets[CMd5Lanes::kLanes] = {};
};

} // namespace reader_detail
