// The inode generation that tells a reused number apart where the disk keeps
// no birth time (see GenerationOf).
#include "base/FileSystemPrivate.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr unsigned kLookWanted = STATX_BASIC_STATS | STATX_BTIME | rg_fs_detail::kStatxMountWanted;

// A mounted disk: its device and its mount (a loop device holds another
// file system once the first is unmounted).
struct Disk {
    std::uint64_t device = 0;
    std::uint64_t mount = 0;
    bool generations = false;
    bool operator==(const Disk& other) const { return device == other.device && mount == other.mount; }
};

Disk DiskOf(const struct statx& sx) {
    return {(static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor,
            (sx.stx_mask & rg_fs_detail::kStatxMountWanted) ? sx.stx_mnt_id : 0};
}

std::mutex g_disksLock;
std::vector<Disk> g_disks; // asked once each, by statfs

// 1: `disk` keeps generations, 0: it does not, -1: not asked yet.
int KnownGenerations(const Disk& disk) {
    const std::lock_guard lock(g_disksLock);
    for (const Disk& known : g_disks)
        if (known == disk)
            return known.generations ? 1 : 0;
    return -1;
}

bool KeepsGenerations(int fd, Disk disk) {
    struct statfs fs {};
    // ext2 and ext3 share ext4's magic number.
    disk.generations = fstatfs(fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC;
    const std::lock_guard lock(g_disksLock);
    g_disks.push_back(disk);
    return disk.generations;
}

// A folder or a regular file without a birth time, on a disk with a driver:
// FUSE mounts and tmpfs sit on devices of none (major 0), where ext never does.
bool MayHaveGeneration(const struct statx& sx) {
    return !(sx.stx_mask & STATX_BTIME) && sx.stx_dev_major != 0 && (S_ISREG(sx.stx_mode) || S_ISDIR(sx.stx_mode));
}

// FS_IOC_GETVERSION of the open `fd`; kNotSeen with errno set (EBADF: an
// O_PATH descriptor).
std::int64_t AskGeneration(int fd) {
    int generation = 0; // ext writes an int, whatever the request's size says
    if (ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return FileIdentity::kNotSeen;
    return static_cast<std::uint32_t>(generation);
}

// The generation in the file handle of what `fd` holds (O_PATH will do):
// ext's handle is the inode number and its generation, given without
// reading the entry, so one the user may not read is told apart too.
// kUnreadable where the handle has another form, or another number than
// `inode`.
std::int64_t HandleGeneration(int fd, std::uint64_t inode) {
    constexpr int kInodeAndGeneration = 1; // FILEID_INO32_GEN
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = new (buffer) file_handle{};
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    std::uint32_t words[2] = {}; // the number, the generation
    if (name_to_handle_at(fd, "", handle, &mount, AT_EMPTY_PATH) != 0 || handle->handle_type != kInodeAndGeneration ||
        handle->handle_bytes != sizeof words)
        return FileIdentity::kUnreadable;
    std::memcpy(words, handle->f_handle, sizeof words);
    return words[0] == inode ? words[1] : FileIdentity::kUnreadable;
}

// A folder we may not open for reading, on `disk`: its generation from its
// handle, held by O_PATH and `sx` looked at anew through the hold. Where
// that disk keeps generations and no handle tells one, kUnreadable (a
// number given again is then never taken for a read one); kNotSeen where
// it keeps none.
std::int64_t UnreadableOn(int dirFd, const char* name, int nofollow, const Disk& disk, int known, struct statx& sx) {
    const std::int64_t none = known == 1 ? FileIdentity::kUnreadable : FileIdentity::kNotSeen;
    const int path = openat(dirFd, name, O_PATH | O_DIRECTORY | nofollow | O_CLOEXEC);
    if (path < 0)
        return none;
    struct statx now {};
    std::int64_t generation = none;
    if (statx(path, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kLookWanted, &now) == 0 && MayHaveGeneration(now) &&
        DiskOf(now) == disk && (known == 1 || KeepsGenerations(path, disk))) {
        sx = now; // what the name holds now
        generation = HandleGeneration(path, now.stx_ino);
    }
    close(path);
    return generation;
}

} // namespace

std::int64_t rg_fs_detail::GenerationOf(int dirFd, const char* name, int flags, struct statx& sx) {
    if (!MayHaveGeneration(sx))
        return FileIdentity::kNotSeen;
    const Disk disk = DiskOf(sx);
    const int known = KnownGenerations(disk);
    if (known == 0)
        return FileIdentity::kNotSeen;
    int opened = -1;
    int fd = dirFd;
    if (!(flags & AT_EMPTY_PATH)) {
        // A folder is opened for reading at once; anything else by O_PATH
        // first, so a device or FIFO put at the name meanwhile is never opened.
        const int nofollow = (flags & AT_SYMLINK_NOFOLLOW) ? O_NOFOLLOW : 0;
        opened = openat(dirFd, name,
                        (S_ISDIR(sx.stx_mode) ? O_RDONLY | O_DIRECTORY | O_NONBLOCK : O_PATH) | nofollow | O_CLOEXEC);
        if (opened < 0 && (errno == EACCES || errno == EPERM) && S_ISDIR(sx.stx_mode))
            return UnreadableOn(dirFd, name, nofollow, disk, known, sx);
        struct statx now {};
        if (opened < 0 || statx(opened, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kLookWanted, &now) != 0) {
            if (opened >= 0)
                close(opened);
            return FileIdentity::kNotSeen;
        }
        sx = now; // what the name holds now
        if (!MayHaveGeneration(sx) || !(DiskOf(sx) == disk)) {
            close(opened);
            return FileIdentity::kNotSeen;
        }
        fd = opened;
    }
    std::int64_t generation = FileIdentity::kNotSeen;
    if (known == 1 || KeepsGenerations(fd, disk)) {
        generation = AskGeneration(fd);
        if (generation == FileIdentity::kNotSeen && errno == EBADF) {
            // An O_PATH descriptor, of a folder or a regular file (looked at
            // through it above): read through it.
            char path[32];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
            const int readable =
                open(path, (S_ISDIR(sx.stx_mode) ? O_DIRECTORY : 0) | O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (readable >= 0) {
                generation = AskGeneration(readable);
                close(readable);
            } else if (errno == EACCES || errno == EPERM) {
                generation = HandleGeneration(fd, sx.stx_ino);
            }
        }
    }
    if (opened >= 0)
        close(opened);
    return generation;
}
