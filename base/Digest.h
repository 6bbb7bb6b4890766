#pragma once
// MD5, SHA-1 and SHA-256 digests as lower-case hexadecimal text: of bytes in
// memory, fed piece by piece, or of a file read in 1 MiB chunks.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

enum class DigestAlgorithm { Md5, Sha1, Sha256 };

// Digest length in bytes (16, 20, 32).
int DigestLength(DigestAlgorithm algorithm) noexcept;

// The digest of `bytes`; empty text only when the digest cannot be made.
CWString DigestHex(DigestAlgorithm algorithm, std::string_view bytes);
inline CWString Md5Hex(std::string_view bytes) {
    return DigestHex(DigestAlgorithm::Md5, bytes);
}
inline CWString Sha1Hex(std::string_view bytes) {
    return DigestHex(DigestAlgorithm::Sha1, bytes);
}
inline CWString Sha256Hex(std::string_view bytes) {
    return DigestHex(DigestAlgorithm::Sha256, bytes);
}

// Streaming digest: Update any number of times, then Final. Final resets the
// object, so it can start a new digest right away.
class CDigest {
public:
    explicit CDigest(DigestAlgorithm algorithm);
    ~CDigest();
    CDigest(const CDigest&) = delete;
    CDigest& operator=(const CDigest&) = delete;

    DigestAlgorithm GetAlgorithm() const noexcept { return m_algorithm; }
    // False once anything failed; Final then gives empty text.
    bool Update(const void* data, size_t size);
    bool Update(std::string_view bytes) { return Update(bytes.data(), bytes.size()); }
    CWString Final();

private:
    void Start();

    struct Context;
    DigestAlgorithm m_algorithm;
    std::unique_ptr<Context> m_context;
    bool m_failed = false;
};

enum class DigestFileStatus { Ok, OpenFailed, ReadFailed, DigestFailed, SizeChanged };

struct DigestFileResult {
    CWString hex; // empty unless status is Ok
    DigestFileStatus status = DigestFileStatus::DigestFailed;
    int error = 0; // errno of a failed open or read
    bool Ok() const noexcept { return status == DigestFileStatus::Ok; }
};

// The digest of a file's content, read in chunks (never the whole file at once).
// With an expected size of 0 or more, a file whose byte count differs from it
// (it changed while it was read) gives SizeChanged and no digest.
DigestFileResult DigestFileHex(DigestAlgorithm algorithm, std::u16string_view path, std::int64_t expectedSize = -1);
