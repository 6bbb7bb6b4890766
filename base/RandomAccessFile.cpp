/*
 * Wraps a POSIX descriptor. OpenAlways opens or creates the file, Append writes at the current end
 * and returns the offset where the data began, and ReadAt reads bytes back from such an offset.
 * m_fd is -1 whenever no file is open, and each call checks it first.
 */
#include "base/RandomAccessFile.h"

#include "base/FileNameCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CRandomAccessFile::~CRandomAccessFile() {
    Close();
}

FileResult CRandomAccessFile::OpenAlways(const CWString& path) {
    Close();
    const std::string native = PathToNative(path);
    // O_NOFOLLOW refuses a symbolic link as the final component, and O_CLOEXEC keeps the
    // descriptor out of child processes. Mode 0644, less the umask, applies only when the file is
    // created.
    const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return FileResult::FromErrno(errno);
    m_fd = fd;
    return {};
}

void CRandomAccessFile::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

std::int64_t CRandomAccessFile::Append(const void* data, std::size_t size) {
    if (m_fd < 0)
        return -1;
    // The end is taken once, and each pwrite names its own offset. With an end of 4096, a first
    // pwrite that writes 100 of 300 bytes is followed by one at 4196.
    const off_t start = lseek(m_fd, 0, SEEK_END);
    if (start < 0)
        return -1;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(m_fd, bytes + done, size - done, start + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress ends the loop instead of repeating forever.
        if (n <= 0)
            return -1;
        done += static_cast<std::size_t>(n);
    }
    return start;
}

bool CRandomAccessFile::ReadAt(std::int64_t offset, void* data, std::size_t size) const {
    if (m_fd < 0 || offset < 0)
        return false;
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(m_fd, bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file came before size bytes were read.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
