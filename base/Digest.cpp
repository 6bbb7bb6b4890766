#include "base/Digest.h"

#include "base/FileNameCodec.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kFileChunk = 1024 * 1024;

// Fetched once: an implicit fetch on every init costs a provider lookup per digest.
const EVP_MD* DigestType(DigestAlgorithm algorithm) {
    static const EVP_MD* const kMd5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    static const EVP_MD* const kSha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    static const EVP_MD* const kSha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    switch (algorithm) {
    case DigestAlgorithm::Md5:
        return kMd5;
    case DigestAlgorithm::Sha1:
        return kSha1;
    case DigestAlgorithm::Sha256:
        return kSha256;
    }
    return nullptr;
}

CWString ToHex(const unsigned char* bytes, unsigned length) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    CWString hex;
    char16_t* out = hex.SetLength(static_cast<int>(length * 2));
    for (unsigned i = 0; i < length; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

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
    return 0;
}

struct CDigest::Context {
    Context() : ctx(EVP_MD_CTX_new()) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { EVP_MD_CTX_free(ctx); }
    EVP_MD_CTX* ctx;
};

CDigest::CDigest(DigestAlgorithm algorithm) : m_algorithm(algorithm), m_context(std::make_unique<Context>()) {
    Start();
}

CDigest::~CDigest() = default;

void CDigest::Start() {
    const EVP_MD* type = DigestType(m_algorithm);
    m_failed = m_context->ctx == nullptr || type == nullptr || EVP_DigestInit_ex(m_context->ctx, type, nullptr) != 1;
}

bool CDigest::Update(const void* data, size_t size) {
    if (!m_failed && size > 0) {
        m_failed = EVP_DigestUpdate(m_context->ctx, data, size) != 1;
    }
    return !m_failed;
}

CWString CDigest::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    const bool ok = !m_failed && EVP_DigestFinal_ex(m_context->ctx, digest, &length) == 1;
    Start();
    return ok ? ToHex(digest, length) : CWString();
}

CWString DigestHex(DigestAlgorithm algorithm, std::string_view bytes) {
    const EVP_MD* type = DigestType(algorithm);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (type == nullptr || EVP_Digest(bytes.data(), bytes.size(), digest, &length, type, nullptr) != 1) {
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
    if (!buffer) {
        buffer = std::make_unique_for_overwrite<char[]>(kFileChunk);
    }
    CDigest digest(algorithm);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = read(file.Get(), buffer.get(), kFileChunk);
        if (n == 0) {
            break;
        }
        if (n < 0) {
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
        if (expectedSize >= 0 && total > expectedSize) {
            result.status = DigestFileStatus::SizeChanged;
            return result;
        }
        // A regular file reads short only at its end: no further call to hear it.
        if (static_cast<size_t>(n) < kFileChunk && total == expectedSize) {
            break;
        }
    }
    if (expectedSize >= 0 && total != expectedSize) {
        result.status = DigestFileStatus::SizeChanged;
        return result;
    }
    result.hex = digest.Final();
    result.status = result.hex.IsEmpty() ? DigestFileStatus::DigestFailed : DigestFileStatus::Ok;
    return result;
}
