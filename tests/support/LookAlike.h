#pragma once
// Two entries on two tmpfs mounts made alike in all a look tells of them
// across disks: inode number, kind, size, and modification and change
// time; what two FAT sticks, a cloned disk or another user's disk can show.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// Makes the entry `path` anew, a folder or a file of `bytes`; false when it could not.
inline bool MakeEntryAnew(const std::string& path, bool folder, const std::string& bytes) {
    if (folder) {
        return (rmdir(path.c_str()) == 0 || errno == ENOENT) && mkdir(path.c_str(), 0755) == 0;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// Makes `mine` and `theirs` on two tmpfs mounts: folders (empty, to be
// filled by the caller before LookAlikeTimes) or files of `mineBytes` and
// `theirBytes` (of one size), of one inode number. tmpfs numbers the
// entries it makes one after another: the one behind is made anew until
// they meet.
inline bool MakeOfOneNumber(const std::string& mine, const std::string& theirs, bool folder,
                            const std::string& mineBytes = {}, const std::string& theirBytes = {}) {
    if (!MakeEntryAnew(mine, folder, mineBytes) || !MakeEntryAnew(theirs, folder, theirBytes)) {
        return false;
    }
    for (int tries = 0; tries < 100000; ++tries) {
        struct stat a {};
        struct stat b {};
        if (lstat(mine.c_str(), &a) != 0 || lstat(theirs.c_str(), &b) != 0) {
            return false;
        }
        if (a.st_ino == b.st_ino) {
            return true;
        }
        const bool mineBehind = a.st_ino < b.st_ino;
        if (!MakeEntryAnew(mineBehind ? mine : theirs, folder, mineBehind ? mineBytes : theirBytes)) {
            return false;
        }
    }
    return false;
}

// Gives `mine` and `theirs` one modification time, and one change time: a
// change not looked at since the one before takes the clock's coarse tick,
// so both are changed twice running until the second changes share a tick.
inline bool LookAlikeTimes(const std::string& mine, const std::string& theirs) {
    const struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    for (int tries = 0; tries < 10000; ++tries) {
        for (int round = 0; round < 2; ++round) {
            if (utimensat(AT_FDCWD, mine.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 ||
                utimensat(AT_FDCWD, theirs.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
                return false;
            }
        }
        struct stat a {};
        struct stat b {};
        if (lstat(mine.c_str(), &a) != 0 || lstat(theirs.c_str(), &b) != 0) {
            return false;
        }
        if (a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec) {
            return a.st_dev != b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
                   a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
                   a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
        }
    }
    return false;
}

// Files `mine` and `theirs` of one size alike in all five.
inline bool MakeLookAlikeFiles(const std::string& mine, const std::string& theirs, const std::string& mineBytes,
                               const std::string& theirBytes) {
    return mineBytes.size() == theirBytes.size() && MakeOfOneNumber(mine, theirs, false, mineBytes, theirBytes) &&
           LookAlikeTimes(mine, theirs);
}

} // namespace test_support
