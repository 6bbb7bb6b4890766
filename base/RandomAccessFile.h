#pragma once
// A file kept open for reading and writing at chosen offsets: the program's
// scratch files (the duplicate sample cache) that grow at their end and are
// read back piece by piece. Not for a user's files. Not thread-safe: the
// owner serialises its calls.

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstddef>
#include <cstdint>

class CRandomAccessFile {
public:
    CRandomAccessFile() = default;
    ~CRandomAccessFile();
    CRandomAccessFile(const CRandomAccessFile&) = delete;
    CRandomAccessFile& operator=(const CRandomAccessFile&) = delete;

    // Opens the file for reading and writing, creating it when missing
    // (open-always); an open file is closed first.
    FileResult OpenAlways(const CWString& path);
    void Close();
    bool IsOpen() const noexcept { return m_fd >= 0; }

    // Writes all bytes at the end; the offset they start at, or -1.
    std::int64_t Append(const void* data, std::size_t size);
    // Reads exactly `size` bytes from `offset`; false when fewer were there.
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) const;

private:
    int m_fd = -1;
};
