#pragma once
// A file's whole content in one byte block, and copying a symbolic link as a
// link: the two file operations the text files and the tree copies of the
// core library need beyond FileSystem.h.

#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstddef>
#include <functional>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

// Reads the whole content of a regular file (a link is followed) into
// `bytes`, replacing what it held. Folders, devices and pipes are refused, so
// is a file beyond the byte block's 2 GiB limit (NoSpace). A file that changes
// while it is read (cut short, written to) is read again as it now is; one
// that changes under every read fails (ChangedWhileRead). On failure `bytes`
// is empty, so callers can tell an unreadable file from an empty one only by
// the result.
FileResult ReadFileBytes(const CWString& path, CMemBlock& bytes);

// A regular file's whole content for reading once, read into memory: never
// mapped, since a mapping of a file that another program truncates faults
// when it is touched and ends the program. The same refusals and the same
// read of a changing file as ReadFileBytes; View is empty after a failure.
class WholeFileBytes {
public:
    WholeFileBytes() = default;
    ~WholeFileBytes();
    WholeFileBytes(const WholeFileBytes&) = delete;
    WholeFileBytes& operator=(const WholeFileBytes&) = delete;

    FileResult Open(const CWString& path);
    // Open with the file opened once, so the bytes and the file they are
    // tied to are one: `read` learns that file, its identity taken from the
    // open descriptor, for a later WriteFileAtomicallyIfStill. `nameHeld` is
    // false when the name no longer came to that file after the open, or,
    // for a name that is a link, did not come to it before the open either
    // (a link pointed elsewhere just for the read): the bytes are then
    // another file's than the one the name comes to. On failure nothing was
    // read and `read` is nothing at the name (a NotFound open: no file).
    FileResult OpenNamed(const CWString& path, NamedFile& read, bool& nameHeld);
    std::string_view View() const;

private:
    void Close();
    // Reads the open file `fd`, and closes it; `seen` (optional) gets the
    // status the bytes read match.
    FileResult Take(int fd, struct stat* seen = nullptr);

    CMemBlock m_read;
};

// Makes `to` a symbolic link with the same target text as the link `from`
// (the target is neither followed nor checked). An existing entry at `to` is
// AlreadyExists unless `replace` is set; then anything but a folder is
// replaced at once, never leaving the name missing.
FileResult CopySymbolicLink(const CWString& from, const CWString& to, bool replace);

// A regular file read stretch by stretch into the caller's buffer, which
// stays in the processor's cache while it is worked on: no mapping to walk
// page by page and no file-sized buffer the kernel must clear first. The same
// refusals as ReadFileBytes.
class FileStretches {
public:
    FileStretches() = default;
    ~FileStretches();
    FileStretches(const FileStretches&) = delete;
    FileStretches& operator=(const FileStretches&) = delete;

    FileResult Open(const CWString& path);
    // The size when opened; reads never go past it.
    std::size_t Size() const { return m_size; }
    // Fills `into` with up to `room` bytes; fewer only at the end. -1 on a read error.
    std::ptrdiff_t Read(char* into, std::size_t room);

private:
    int m_fd = -1;
    std::size_t m_size = 0;
    std::size_t m_done = 0;
};

// Test seam: called with the path just before a file is opened for reading
// (after WholeFileBytes::OpenNamed has looked the name up), so a test can change
// what the name comes to first. Empty: none.
void SetBeforeOpenForTests(std::function<void(const CWString& path)> hook);

// Test seam: called each time a file's content is about to be read, after its
// open and fstat (again before a changed file is read again), so a test can
// change the file at exactly that moment. Empty: none.
void SetBeforeReadForTests(std::function<void()> hook);
