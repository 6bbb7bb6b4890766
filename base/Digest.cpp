/*
 * Computes MD5, SHA-1 and SHA-256 digests as lower-case hex, binding libcrypto's EVP functions
 * through dlopen on the first digest that needs them, with a built-in SHA-1 for texts under 1 MiB
 * that never loads the library. DigestHex takes either the built-in path or a single EVP_Digest
 * call. CDigest wraps an EVP context: Start initialises it, Update feeds it, and Final finishes it
 * and initialises it again. DigestFileHex checks that the path names a regular file, feeds it to a
 * CDigest from a per-thread buffer and compares the byte count with the expected size. Every EVP
 * call goes through the process-wide table from Crypto, so a missing library or symbol ends in
 * empty text, not a crash.
 */
#include "base/Digest.h"

#include "base/FileNameCodec.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace {

// The read size in DigestFileHex and the size of each thread's buffer; only files larger than one
// chunk get the sequential read-ahead hint.
constexpr size_t kFileChunk = 1024 * 1024;

// libcrypto (3.5 MB of pages and its configuration read at load) is opened
// at the first digest that needs it, not at every start: the start hashes
// only the settings text, which the SHA-1 below does.
struct CryptoApi {
    decltype(&::EVP_MD_fetch) md_fetch = nullptr;
    decltype(&::EVP_MD_CTX_new) ctx_new = nullptr;
    decltype(&::EVP_MD_CTX_free) ctx_free = nullptr;
    decltype(&::EVP_DigestInit_ex) init = nullptr;
    decltype(&::EVP_DigestUpdate) update = nullptr;
    decltype(&::EVP_DigestFinal_ex) final = nullptr;
    decltype(&::EVP_Digest) digest = nullptr;
};

const CryptoApi* LoadCrypto() {
    // RTLD_LOCAL keeps libcrypto's symbols out of the global namespace; each function is looked up
    // by name into the static table below.
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return nullptr;
    }
    // Static so the returned pointer stays valid for the whole process; Crypto runs this at most
    // once.
    static CryptoApi api;
    bool complete = true;
    const auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
        // Any missing symbol clears complete, so the caller gets nullptr and never a partly filled
        // table.
        complete = complete && slot != nullptr;
    };
    bind(api.md_fetch, "EVP_MD_fetch");
    bind(api.ctx_new, "EVP_MD_CTX_new");
    bind(api.ctx_free, "EVP_MD_CTX_free");
    bind(api.init, "EVP_DigestInit_ex");
    bind(api.update, "EVP_DigestUpdate");
    bind(api.final, "EVP_DigestFinal_ex");
    bind(api.digest, "EVP_Digest");
    return complete ? &api : nullptr;
}

// nullptr when the library cannot be opened: digests then fail as they would
// without a provider.
const CryptoApi* Crypto() {
    // Initialised on the first call under C++'s thread-safe static initialisation; a failed load
    // is kept as nullptr and never retried.
    static const CryptoApi* const api = LoadCrypto();
    return api;
}

// SHA-1 (FIPS 180-4) of a text in memory, for digests below kOwnSha1Limit.
constexpr size_t kOwnSha1Limit = 1024 * 1024;

std::array<unsigned char, 20> OwnSha1(std::string_view bytes) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    // Called only with n of 1, 5 and 30, so neither shift ever reaches 32.
    const auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    // Mixes one 64-byte block into h; the words are read big-endian as SHA-1 requires.
    const auto block = [&](const unsigned char* p) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 |
                   std::uint32_t(p[4 * i + 2]) << 8 | std::uint32_t(p[4 * i + 3]);
        }
        for (int i = 16; i < 80; ++i) {
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length rounded down to whole 64-byte blocks: 130 bytes give whole 128, so two blocks are
    // processed here and rest is 2.
    const size_t whole = bytes.size() / 64 * 64;
    for (size_t at = 0; at < whole; at += 64) {
        block(data + at);
    }
    // The rest, the 0x80 mark, zeros and the length in bits (big-endian).
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - whole;
    if (rest > 0) {
        std::memcpy(tail, data + whole, rest);
    }
    tail[rest] = 0x80;
    // The 0x80 mark and the 8-byte length need 9 bytes after the data, so they fit one block only
    // when rest is at most 55; rest 60 gives 128 bytes, with the length in tail[120..127].
    const size_t tailLength = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        // The lowest byte of the bit count goes last: a 3-byte input gives bits 24, stored in
        // tail[63] with zeros before it.
        tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    for (size_t at = 0; at < tailLength; at += 64) {
        block(tail + at);
    }
    std::array<unsigned char, 20> out{};
    for (int i = 0; i < 20; ++i) {
        // Each state word is written big-endian: output byte i is byte i%4, counted from the top,
        // of h[i/4].
        out[i] = static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)));
    }
    return out;
}

// Fetched once: an implicit fetch on every init costs a provider lookup per digest.
const EVP_MD* DigestType(DigestAlgorithm algorithm) {
    const CryptoApi* crypto = Crypto();
    if (!crypto) {
        return nullptr;
    }
    // All three fetches run once, at the first call with a loaded library, whichever algorithm was
    // asked for; a failed fetch stays nullptr and makes that algorithm fail.
    static const EVP_MD* const kMd5 = crypto->md_fetch(nullptr, "MD5", nullptr);
    static const EVP_MD* const kSha1 = crypto->md_fetch(nullptr, "SHA1", nullptr);
    static const EVP_MD* const kSha256 = crypto->md_fetch(nullptr, "SHA256", nullptr);
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return kMd5;
    case DigestAlgorithm::Sha1:
        return kSha1;
    case DigestAlgorithm::Sha256:
        return kSha256;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

CWString ToHex(const unsigned char* bytes, unsigned length) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    CWString hex;
    // Two units per byte, high nibble first: the byte 0x3C becomes "3c".
    char16_t* out = hex.SetLength(static_cast<int>(length * 2));
    for (unsigned i = 0; i < length; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

// Closes the descriptor when it goes out of scope, so every early return in DigestFileHex releases
// it; a negative value from a failed open is left alone.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

} // namespace

int DigestLength(DigestAlgorithm algorithm) noexcept {
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return 16;
    case DigestAlgorithm::Sha1:
        return 20;
    case DigestAlgorithm::Sha256:
        return 32;
    }
    // Only a value outside the enumeration gets 0.
    return 0;
}

struct CDigest::Context {
    // ctx stays nullptr without the library; Start then marks the digest failed instead of calling
    // into libcrypto.
    Context() : ctx(Crypto() ? Crypto()->ctx_new() : nullptr) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        // ctx is non-null only if Crypto() was non-null when it was made, so the table is present
        // here.
        if (ctx) {
            Crypto()->ctx_free(ctx);
        }
    }
    EVP_MD_CTX* ctx;
};

CDigest::CDigest(DigestAlgorithm algorithm) : m_algorithm(algorithm), m_context(std::make_unique<Context>()) {
    // Initialises at once, so Update can be called straight after construction.
    Start();
}

CDigest::~CDigest() = default;

void CDigest::Start() {
    const EVP_MD* type = DigestType(m_algorithm);
    // m_failed is cleared only when the context, the digest type and the init call all succeed;
    // Final relies on this to reset the object.
    m_failed = m_context->ctx == nullptr || type == nullptr || Crypto()->init(m_context->ctx, type, nullptr) != 1;
}

bool CDigest::Update(const void* data, size_t size) {
    // Zero-byte updates make no call; after a failure, further data is ignored and false is
    // returned until Final restarts the digest.
    if (!m_failed && size > 0) {
        m_failed = Crypto()->update(m_context->ctx, data, size) != 1;
    }
    return !m_failed;
}

CWString CDigest::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    const bool ok = !m_failed && Crypto()->final(m_context->ctx, digest, &length) == 1;
    // Re-initialises even after a failed or skipped final step, so the object is ready for a new
    // digest either way.
    Start();
    return ok ? ToHex(digest, length) : CWString();
}

CWString DigestHex(DigestAlgorithm algorithm, std::string_view bytes) {
    // Short SHA-1 inputs never touch libcrypto, so they do not load it; longer texts and the other
    // algorithms go through EVP_Digest.
    if (algorithm == DigestAlgorithm::Sha1 && bytes.size() < kOwnSha1Limit) {
        const std::array<unsigned char, 20> sha1 = OwnSha1(bytes);
        return ToHex(sha1.data(), static_cast<unsigned>(sha1.size()));
    }
    const EVP_MD* type = DigestType(algorithm);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // A missing library, a failed fetch or a failed digest all give empty text.
    if (type == nullptr || Crypto()->digest(bytes.data(), bytes.size(), digest, &length, type, nullptr) != 1) {
        return {};
    }
    return ToHex(digest, length);
}

DigestFileResult DigestFileHex(DigestAlgorithm algorithm, std::u16string_view path, std::int64_t expectedSize) {
    DigestFileResult result;
    const std::string native = PathToNative(path);
    // O_NONBLOCK: a listed name swapped for a FIFO must not hold a worker for ever.
    FileDescriptor file(open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        result.status = DigestFileStatus::OpenFailed;
        result.error = errno;
        return result;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file that will be read, not a name that could
    // be swapped between a stat and the open.
    if (fstat(file.Get(), &st) != 0) {
        result.status = DigestFileStatus::OpenFailed;
        result.error = errno;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.status = DigestFileStatus::ReadFailed;
        result.error = EISDIR;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        // A pipe, socket or device has no content that could be a duplicate.
        result.status = DigestFileStatus::OpenFailed;
        result.error = EINVAL;
        return result;
    }
    if (st.st_size > static_cast<off_t>(kFileChunk)) {
        // Worth a call only where the read-ahead has more than one chunk to fetch.
        posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    // One chunk buffer per thread: digesting many small files must not map a fresh MiB each time.
    thread_local std::unique_ptr<char[]> buffer;
    // Allocated at a thread's first file and left uninitialised, since read overwrites what is
    // used.
    if (!buffer) {
        buffer = std::make_unique_for_overwrite<char[]>(kFileChunk);
    }
    CDigest digest(algorithm);
    std::int64_t total = 0;
    // With an expected size of 2 MiB + 10 bytes, the loop reads two full chunks and then 10 bytes;
    // that short read with total equal to the expected size ends the loop without a final
    // zero-byte read.
    for (;;) {
        const ssize_t n = read(file.Get(), buffer.get(), kFileChunk);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            // An interrupted read is retried; any other error ends with its errno.
            if (errno == EINTR) {
                continue;
            }
            result.status = DigestFileStatus::ReadFailed;
            result.error = errno;
            return result;
        }
        if (!digest.Update(buffer.get(), static_cast<size_t>(n))) {
            result.status = DigestFileStatus::DigestFailed;
            return result;
        }
        total += n;
        // Stops as soon as the file has grown past the expected size, without reading the rest.
        if (expectedSize >= 0 && total > expectedSize) {
            result.status = DigestFileStatus::SizeChanged;
            return result;
        }
        // A regular file reads short only at its end: no further call to hear it.
        if (static_cast<size_t>(n) < kFileChunk && total == expectedSize) {
            break;
        }
    }
    // Catches a file that shrank: with 100 expected and 60 present, the loop ends on the zero read
    // with total 60.
    if (expectedSize >= 0 && total != expectedSize) {
        result.status = DigestFileStatus::SizeChanged;
        return result;
    }
    result.hex = digest.Final();
    // Final returns empty text only when the digest failed, so empty text maps to DigestFailed.
    result.status = result.hex.IsEmpty() ? DigestFileStatus::DigestFailed : DigestFileStatus::Ok;
    return result;
}
