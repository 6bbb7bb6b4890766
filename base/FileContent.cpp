#include "base/FileContent.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/LargeMemory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rg_fs_detail;

namespace {

bool UsableNativePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

// Fills `bytes` (sized from fstat) from the file's start and takes whatever
// the file gained since; `shrank` tells a file that ended before that size.
// 0 or an errno.
int ReadAll(int fd, CMemBlock& bytes, bool& shrank) {
    const int expected = bytes.GetSize();
    int done = 0;
    char more[64 * 1024];
    for (;;) {
        const bool inBlock = done < bytes.GetSize();
        char* into = inBlock ? reinterpret_cast<char*>(bytes.GetData()) + done : more;
        const size_t room = inBlock ? static_cast<size_t>(bytes.GetSize() - done) : sizeof more;
        const ssize_t n = pread(fd, into, room, done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        if (!inBlock) {
            // The file grew since fstat, or reports no size (as /proc does).
            if (static_cast<long long>(done) + n > INT_MAX - 1 || !bytes.Append(more, static_cast<int>(n))) {
                return EFBIG;
            }
        }
        done += static_cast<int>(n);
    }
    shrank = done < expected;
    bytes.Resize(done);
    return 0;
}

} // namespace

namespace {

std::atomic<bool> g_hasOpenHook{false};
std::function<void(const CWString&)>& OpenHook() {
    static std::function<void(const CWString&)> hook;
    return hook;
}

std::atomic<bool> g_hasReadHook{false};
std::function<void()>& ReadHook() {
    static std::function<void()> hook;
    return hook;
}

// Opens a regular file for reading: the descriptor (-1 on failure) and its size.
int OpenRegularFile(const CWString& path, FileResult& result, off_t& size, EntryStat* opened = nullptr) {
    const std::string native = PathToNative(path.View());
    if (!UsableNativePath(native)) {
        result = {FileStatus::InvalidName, 0};
        return -1;
    }
    if (g_hasOpenHook.load(std::memory_order_relaxed)) {
        OpenHook()(path);
    }
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // a pipe must not block us
    if (fd < 0) {
        result = FileResult::FromErrno(errno);
        return -1;
    }
    EntryStat st{};
    if (LookAtFd(fd, &st) != 0) {
        result = FileResult::FromErrno(errno);
    } else if (S_ISDIR(st.st_mode)) {
        result = {FileStatus::IsAFolder, EISDIR};
    } else if (!S_ISREG(st.st_mode)) {
        result = {FileStatus::NotAFile, EINVAL};
    } else if (st.st_size > INT_MAX - 1) {
        result = {FileStatus::NoSpace, EFBIG};
    } else {
        result = {};
        size = st.st_size;
        if (opened) {
            *opened = st;
        }
        return fd;
    }
    close(fd);
    return -1;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The content is copied out of the file, never mapped: a mapped file that is
// truncated meanwhile (another user, a log rotation, an editor rewriting it in
// place) faults on the first touch past its new end and ends the program. A
// read the file changed under (it ended early, or its size or times moved)
// holds a mix of old and new bytes: the file is read again, as it now is, and
// one that changes under every read fails. `seen` (optional) gets the status
// the bytes read match.
FileResult ReadOpenFile(int fd, CMemBlock& bytes, struct stat* seen = nullptr) {
    constexpr int kReads = 3;
    FileResult result{FileStatus::ChangedWhileRead, 0};
    for (int reads = 0; reads < kReads; ++reads) {
        struct stat before {};
        struct stat after {};
        if (fstat(fd, &before) != 0) {
            result = FileResult::FromErrno(errno);
            break;
        }
        if (before.st_size > INT_MAX - 1) {
            result = {FileStatus::NoSpace, EFBIG};
            break;
        }
        if (g_hasReadHook.load(std::memory_order_relaxed)) {
            ReadHook()();
        }
        if (!bytes.ResizeForOverwrite(static_cast<int>(before.st_size))) {
            result = {FileStatus::NoSpace, ENOMEM};
            break;
        }
        AdviseLargeBuffer(bytes.GetData(), static_cast<size_t>(bytes.GetSize()));
        bool shrank = false;
        if (const int error = ReadAll(fd, bytes, shrank)) {
            result = FileResult::FromErrno(error);
            break;
        }
        if (fstat(fd, &after) != 0) {
            result = FileResult::FromErrno(errno);
            break;
        }
        // A file that reports no size (as /proc does) reads past it unchanged.
        if (!shrank && after.st_size == before.st_size && SameTime(after.st_mtim, before.st_mtim) &&
            SameTime(after.st_ctim, before.st_ctim)) {
            result = {};
            if (seen) {
                *seen = after;
            }
            break;
        }
    }
    if (!result.Ok()) {
        bytes.Free();
    }
    return result;
}

} // namespace

FileResult ReadFileBytes(const CWString& path, CMemBlock& bytes) {
    bytes.Clear();
    FileResult result;
    off_t size = 0;
    const int fd = OpenRegularFile(path, result, size);
    if (fd < 0) {
        return result;
    }
    result = ReadOpenFile(fd, bytes);
    close(fd);
    return result;
}

void SetBeforeOpenForTests(std::function<void(const CWString& path)> hook) {
    g_hasOpenHook.store(static_cast<bool>(hook));
    OpenHook() = std::move(hook);
}

void SetBeforeReadForTests(std::function<void()> hook) {
    g_hasReadHook.store(static_cast<bool>(hook));
    ReadHook() = std::move(hook);
}

WholeFileBytes::~WholeFileBytes() {
    Close();
}

void WholeFileBytes::Close() {
    m_read.Free();
}

FileResult WholeFileBytes::Open(const CWString& path) {
    Close();
    FileResult result;
    off_t size = 0;
    const int fd = OpenRegularFile(path, result, size);
    if (fd < 0) {
        return result;
    }
    return Take(fd);
}

FileResult WholeFileBytes::OpenNamed(const CWString& path, NamedFile& read, bool& nameHeld) {
    Close();
    const NamedFile before = LookUpName(path);
    // Nothing read: tied to nothing, whatever the look before the open saw.
    read = NamedFile();
    nameHeld = false;
    FileResult result;
    off_t size = 0;
    EntryStat st{};
    const int fd = OpenRegularFile(path, result, size, &st);
    if (fd < 0) {
        return result;
    }
    const FileIdentity identity = IdentityOf(st);
    // A link swapped for the read and back afterwards is seen by the look
    // before the open or by the one after it.
    const NamedFile after = LookUpName(path);
    const auto comesToIt = [&identity](const NamedFile& named) { return named.file && named.identity == identity; };
    nameHeld = comesToIt(after) && (!(before.link || after.link) || comesToIt(before));
    read.exists = true;
    read.link = after.exists ? after.link : before.link;
    read.file = true;
    read.resolved = comesToIt(after) ? after.resolved : CWString();
    // The size and time remembered are those of the bytes read: a file read
    // again after it changed under the first read is not "changed since".
    result = Take(fd, &st);
    if (!result.Ok()) {
        read = NamedFile();
        nameHeld = false;
        return result;
    }
    DescribeFile(read, st);
    return result;
}

FileResult WholeFileBytes::Take(int fd, struct stat* seen) {
    const FileResult result = ReadOpenFile(fd, m_read, seen);
    close(fd);
    return result;
}

std::string_view WholeFileBytes::View() const {
    return m_read.View();
}

FileResult CopySymbolicLink(const CWString& from, const CWString& to, bool replace) {
    const std::string src = PathToNative(from.View());
    const std::string dst = PathToNative(to.View());
    if (!UsableNativePath(src) || !UsableNativePath(dst) || !IsValidNativeName(NameOf(dst))) {
        return {FileStatus::InvalidName, 0};
    }
    struct stat st {};
    if (lstat(src.c_str(), &st) != 0) {
        return FileResult::FromErrno(errno);
    }
    if (!S_ISLNK(st.st_mode)) {
        return {FileStatus::Failed, EINVAL};
    }
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(src.c_str(), target.data(), target.size() - 1);
    if (n < 0) {
        return FileResult::FromErrno(errno);
    }
    target[static_cast<size_t>(n)] = 0;

    struct stat existing {};
    if (lstat(dst.c_str(), &existing) != 0) {
        return symlink(target.data(), dst.c_str()) == 0 ? FileResult{} : FileResult::FromErrno(errno);
    }
    if (!replace) {
        return {FileStatus::AlreadyExists, EEXIST};
    }
    if (S_ISDIR(existing.st_mode)) {
        return {FileStatus::IsAFolder, EISDIR};
    }
    // Made under a temporary name and renamed over the old entry: the name is never missing.
    const std::string temp = UniqueTempName(ParentOf(dst));
    if (symlink(target.data(), temp.c_str()) != 0) {
        return FileResult::FromErrno(errno);
    }
    if (rename(temp.c_str(), dst.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return FileResult::FromErrno(error);
    }
    return {};
}

FileStretches::~FileStretches() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

FileResult FileStretches::Open(const CWString& path) {
    if (m_fd >= 0) {
        close(m_fd);
    }
    FileResult result;
    off_t size = 0;
    m_fd = OpenRegularFile(path, result, size);
    m_size = m_fd >= 0 ? static_cast<std::size_t>(size) : 0;
    m_done = 0;
    return result;
}

std::ptrdiff_t FileStretches::Read(char* into, std::size_t room) {
    if (m_fd < 0) {
        return -1;
    }
    room = std::min(room, m_size - m_done);
    std::size_t got = 0;
    while (got < room) {
        const ssize_t n = read(m_fd, into + got, room - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break; // shrunk since it was opened
        }
        got += static_cast<std::size_t>(n);
    }
    m_done += got;
    return static_cast<std::ptrdiff_t>(got);
}
