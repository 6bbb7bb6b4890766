// The inode generation that tells a reused number apart where the disk keeps
// no birth time (see GenerationOf).
#include "base/FileSystemPrivate.h"

#include <atomic>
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

// The file handle of `name` of `dirFd` (links not followed; "" with
// AT_EMPTY_PATH: what `dirFd` holds, O_PATH will do), asked without opening
// anything: ext's handle is the inode number and its generation, in `words`.
// 0, or the errno (EOPNOTSUPP: a handle of another form).
int HandleWords(int dirFd, const char* name, int flags, std::uint32_t (&words)[2]) {
    constexpr int kInodeAndGeneration = 1; // FILEID_INO32_GEN
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = new (buffer) file_handle{};
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (name_to_handle_at(dirFd, name, handle, &mount, flags) != 0)
        return errno;
    if (handle->handle_type != kInodeAndGeneration || handle->handle_bytes != sizeof words)
        return EOPNOTSUPP;
    std::memcpy(words, handle->f_handle, sizeof words);
    return 0;
}

// The generation in the file handle of what `fd` holds, so one the user
// may not read is told apart too. kNotSeen where no handle is given (a
// sandbox's filter of calls) or it has another form, or another number
// than `inode`.
std::int64_t HandleGeneration(int fd, std::uint64_t inode) {
    std::uint32_t words[2] = {}; // the number, the generation
    if (HandleWords(fd, "", AT_EMPTY_PATH, words) != 0)
        return FileIdentity::kNotSeen;
    return words[0] == inode ? words[1] : FileIdentity::kNotSeen;
}

// Where no handle tells it: FS_IOC_GETVERSION of `fd`, reopened for reading
// through /proc where it is an O_PATH hold of what `sx` describes.
// kUnreadable where the user may not read it (a number given again is then
// never taken for a read one).
std::int64_t ReadGeneration(int fd, const struct statx& sx) {
    std::int64_t generation = AskGeneration(fd);
    if (generation != FileIdentity::kNotSeen || errno != EBADF)
        return generation;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int readable =
        open(path, (S_ISDIR(sx.stx_mode) ? O_DIRECTORY : 0) | O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (readable < 0)
        return errno == EACCES || errno == EPERM ? FileIdentity::kUnreadable : FileIdentity::kNotSeen;
    generation = AskGeneration(readable);
    close(readable);
    return generation;
}

} // namespace

std::int64_t FileIdentity::UnknownGeneration() noexcept {
    static std::atomic<std::int64_t> given{0};
    return -given.fetch_add(1, std::memory_order_relaxed) - 1;
}

namespace {

// Whether `disk` keeps generations, where no hold of the entry could ask:
// asked of the open folder `dirFd` when it lies on that disk. -1: not known.
int FolderTellsGenerations(int dirFd, const Disk& disk) {
    struct statx folder {};
    if (dirFd == AT_FDCWD || statx(dirFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kLookWanted, &folder) != 0 ||
        !(DiskOf(folder) == disk))
        return -1;
    return KeepsGenerations(dirFd, disk) ? 1 : 0;
}

} // namespace

std::int64_t rg_fs_detail::GenerationOf(int dirFd, const char* name, int flags, struct statx& sx) {
    if (!MayHaveGeneration(sx))
        return FileIdentity::kNotSeen;
    Disk disk = DiskOf(sx);
    int known = KnownGenerations(disk);
    if (known == 0)
        return FileIdentity::kNotSeen;
    int held = -1;
    int fd = dirFd;
    if (!(flags & AT_EMPTY_PATH)) {
        // Held by O_PATH, which opens nothing: a device or FIFO put at the
        // name meanwhile is looked at, never opened.
        held = openat(dirFd, name, O_PATH | ((flags & AT_SYMLINK_NOFOLLOW) ? O_NOFOLLOW : 0) | O_CLOEXEC);
        struct statx now {};
        if (held < 0 || statx(held, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kLookWanted, &now) != 0) {
            if (held >= 0)
                close(held);
            // The look saw an entry the hold then missed (gone from the name
            // meanwhile, or no descriptor left): its generation is unknown,
            // never "any", unless the disk is known to keep none.
            if (known < 0)
                known = FolderTellsGenerations(dirFd, disk);
            return known == 0 ? FileIdentity::kNotSeen : FileIdentity::UnknownGeneration();
        }
        sx = now; // what the name holds now
        if (!MayHaveGeneration(sx)) {
            close(held);
            return FileIdentity::kNotSeen;
        }
        if (!(DiskOf(sx) == disk)) {
            // Another disk mounted at the name meanwhile: asked as that one.
            disk = DiskOf(sx);
            known = KnownGenerations(disk);
            if (known == 0) {
                close(held);
                return FileIdentity::kNotSeen;
            }
        }
        fd = held;
    }
    std::int64_t generation = FileIdentity::kNotSeen;
    if (known == 1 || KeepsGenerations(fd, disk)) {
        generation = HandleGeneration(fd, sx.stx_ino);
        if (generation == FileIdentity::kNotSeen)
            generation = ReadGeneration(fd, sx);
        // The disk keeps one, but it could not be read.
        if (generation == FileIdentity::kNotSeen)
            generation = FileIdentity::UnknownGeneration();
    }
    if (held >= 0)
        close(held);
    return generation;
}

void rg_fs_detail::GenerationsByName::Before(int dirFd, const char* name) {
    m_asked = false;
    if (m_road != Road::ByName)
        return;
    const int error = HandleWords(dirFd, name, 0, m_words);
    if (error == 0)
        m_asked = true;
    else if (error == EOPNOTSUPP || error == ENOSYS || error == EPERM)
        m_road = Road::Held; // no handle by name here (a sandbox's filter): held, as before
}

std::int64_t rg_fs_detail::GenerationsByName::After(int dirFd, const char* name, struct statx& sx) {
    if (m_asked && MayHaveGeneration(sx) && DiskOf(sx) == Disk{m_device, m_mount} && sx.stx_ino == m_words[0])
        return m_words[1];
    // The handle asked before the look names another inode, or none was
    // asked: the entry is held and looked at anew, and its handle asked then.
    const std::int64_t generation = GenerationOf(dirFd, name, AT_SYMLINK_NOFOLLOW, sx);
    if (m_road == Road::Unknown && generation >= 0) {
        const Disk disk = DiskOf(sx);
        m_device = disk.device;
        m_mount = disk.mount;
        m_road = Road::ByName;
    }
    return generation;
}
