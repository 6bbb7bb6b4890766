#include "base/FolderHandle.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/NameClaims.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kMsdosMagic = 0x4d44;
constexpr unsigned long kExfatMagic = 0x2011BAB0;

std::atomic<bool> g_hasAfterRenameHook{false};

std::function<void(const CWString&)>& AfterRenameHook() {
    static std::function<void(const CWString&)> hook;
    return hook;
}

// openat2 refused by the kernel or a sandbox's filter: every later road goes
// part by part.
std::atomic<bool> g_noOpenat2{false};

// The whole road in one call, where the kernel can take it so: beneath dirFd
// and through no link at all. -1 with `error` otherwise (ELOOP: a link on the
// way; ENOSYS: no openat2 here).
int OpenBeneathWithoutLinks(int dirFd, const std::string& relative, int& error) {
    if (g_noOpenat2.load(std::memory_order_relaxed)) {
        error = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int fd = static_cast<int>(syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how));
    error = fd < 0 ? errno : 0;
    // EPERM: a seccomp filter that knows no openat2; E2BIG: a kernel that
    // knows another open_how.
    if (fd < 0 && (error == ENOSYS || error == EPERM || error == E2BIG)) {
        g_noOpenat2.store(true, std::memory_order_relaxed);
        error = ENOSYS;
    }
    return fd;
}

} // namespace

void SetAfterRenameForTests(std::function<void(const CWString& path)> hook) {
    g_hasAfterRenameHook.store(static_cast<bool>(hook));
    AfterRenameHook() = std::move(hook);
}

void rg_fs_detail::TakeWholeRoadsInOneCall(bool allowed) {
    g_noOpenat2.store(!allowed, std::memory_order_relaxed);
}

int rg_fs_detail::OpenFolderBelow(int dirFd, std::string_view relative, LinksBelow links, bool make,
                                  const std::string& shown, int& error) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; !relative.empty() && at <= relative.size();) {
        std::size_t end = relative.find('/', at);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) {
            error = EINVAL;
            return -1;
        }
        parts.emplace_back(part);
    }
    if (parts.empty()) {
        const int fd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
        error = fd < 0 ? errno : 0;
        return fd;
    }
    // Most roads hold no link: one call. A link or a missing part met there
    // takes the road again part by part, which decides on each.
    const int whole = OpenBeneathWithoutLinks(dirFd, std::string(relative), error);
    if (whole >= 0 || !(error == ENOSYS || error == EAGAIN || error == EXDEV ||
                        (error == ELOOP && links == LinksBelow::UsersOwn) || (error == ENOENT && make)))
        return whole;

    std::string path = shown;
    int fd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    for (const std::string& part : parts) {
        if (make && mkdirat(fd, part.c_str(), 0777) == 0)
            SubfoldersChanged(path);
        path += path == "/" ? part : "/" + part;
        int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        error = next < 0 ? errno : 0;
        // A link put where a folder was meant is followed only when it is
        // the user's own (as the kernel's protected links rule has it):
        // another's link there may lead anywhere.
        struct stat link {};
        if (next < 0 && links == LinksBelow::UsersOwn && (error == ELOOP || error == ENOTDIR) &&
            fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode) &&
            link.st_uid == geteuid()) {
            next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            error = next < 0 ? errno : 0;
        }
        close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

FolderHandle::~FolderHandle() {
    Close();
}

void FolderHandle::Close() noexcept {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_path.Empty();
    m_renames = 0;
    m_names.reset();
}

void FolderHandle::Adopt(int fd, const CWString& path) {
    m_fd = fd;
    m_path = path;
    m_stableInodes = rg_fs_detail::HasStableInodes(m_fd);
}

FileResult FolderHandle::Open(const CWString& folder) {
    Close();
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::FromErrno(errno);
    Adopt(fd, folder);
    return {};
}

namespace {

// The file system type /proc/self/mountinfo gives the mount of `device`
// ("fuse.fusefat", "fuseblk"); "" when it is not found there.
std::string MountType(dev_t device) {
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return {};
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string type;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (type.empty() && getline(&line, &capacity, table) > 0) {
        // "id parent major:minor root point options [tags] - type source ..."
        const std::string_view text(line);
        const std::size_t third = text.find(' ', text.find(' ') + 1);
        const std::size_t dash = text.find(" - ");
        if (third == std::string_view::npos || dash == std::string_view::npos ||
            text.substr(third + 1, wanted.size() + 1) != wanted + " ")
            continue;
        const std::string_view rest = text.substr(dash + 3);
        type = std::string(rest.substr(0, rest.find(' ')));
    }
    std::free(line);
    std::fclose(table);
    return type;
}

// FUSE mounts told apart by whether they keep inode numbers, by device.
// Anything mounted or unmounted empties it: a device number freed by an
// unmount is given to the next FUSE mount, which may be of another kind.
struct FuseInodeKinds {
    std::mutex lock;
    int changes = -1; // /proc/self/mountinfo, polled for a change of the mount table
    // The process that opened it: a poll takes the change it reports, so a
    // forked child sharing the open file would take its parent's.
    pid_t opener = 0;
    std::unordered_map<dev_t, bool> stable;
};

// Only fusefat is known to number an entry anew when it is looked up again
// (its numbers are the ones FUSE hands out, a new one each time the kernel
// has forgotten the entry); ntfs-3g, bindfs and sshfs keep theirs. An
// unknown kind compares inode numbers: at worst an entry renumbered is
// refused, never another one taken for it.
bool FuseKeepsInodes(dev_t device) {
    static FuseInodeKinds kinds;
    const std::lock_guard<std::mutex> hold(kinds.lock);
    if (kinds.opener != getpid()) {
        if (kinds.changes >= 0)
            close(kinds.changes);
        kinds.opener = getpid();
        kinds.changes = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        kinds.stable.clear();
    }
    pollfd changed{kinds.changes, POLLPRI, 0};
    if (kinds.changes < 0 || poll(&changed, 1, 0) != 0)
        kinds.stable.clear();
    if (const auto known = kinds.stable.find(device); known != kinds.stable.end())
        return known->second;
    const std::string type = MountType(device);
    const bool keeps = type != "fuse.fusefat" && type != "fuseblk.fusefat";
    if (kinds.changes >= 0)
        kinds.stable.emplace(device, keeps);
    return keeps;
}

} // namespace

bool rg_fs_detail::IsOnFuse(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kFuseMagic;
}

bool rg_fs_detail::HasStableInodes(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0 || static_cast<unsigned long>(fs.f_type) != kFuseMagic)
        return true;
    struct stat st {};
    return fstat(fd, &st) != 0 || FuseKeepsInodes(st.st_dev);
}

namespace {

// The device of the folder at the absolute `path` where the road to it
// holds no link; 0 where it does, or where there is no folder. Only search
// permission is needed on the way, as for a look at it.
dev_t DeviceOfFolderThroughNoLink(const std::string& path) {
    int fd = -1;
    if (!g_noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        fd = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
        if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG))
            g_noOpenat2.store(true, std::memory_order_relaxed);
    }
    if (fd < 0 && g_noOpenat2.load(std::memory_order_relaxed)) {
        // Part by part: O_PATH with O_NOFOLLOW holds a link itself, which is no folder.
        fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t at = 1; fd >= 0 && at < path.size();) {
            std::size_t end = path.find('/', at);
            if (end == std::string::npos)
                end = path.size();
            const std::string part = path.substr(at, end - at);
            at = end + 1;
            if (part.empty())
                continue;
            const int next = openat(fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            close(fd);
            fd = next;
            struct stat st {};
            if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) {
                close(fd);
                fd = -1;
            }
        }
    }
    struct stat st {};
    const bool seen = fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (fd >= 0)
        close(fd);
    return seen ? st.st_dev : 0;
}

// The owner a FUSE mount's options in the mount table name ("user_id=1000"),
// -1 when they name none.
long long FuseMountOwner(std::string_view options) {
    for (std::size_t at = 0; at < options.size();) {
        std::size_t end = options.find(',', at);
        if (end == std::string_view::npos)
            end = options.size();
        const std::string_view option = options.substr(at, end - at);
        at = end + 1;
        if (!option.starts_with("user_id="))
            continue;
        const std::string digits(option.substr(8));
        char* last = nullptr;
        errno = 0;
        const unsigned long long owner = std::strtoull(digits.c_str(), &last, 10);
        return !digits.empty() && *last == 0 && errno == 0 && owner <= 0xffffffffULL ? static_cast<long long>(owner)
                                                                                     : -1;
    }
    return -1;
}

// The device of the folder that the FUSE mount of `device` shows, as bindfs
// shows one: FUSE's type in the mount table and a folder as its source
// (ntfs-3g's is a disk or an image). Zero for any other mount, and for one
// nobody vouches for: only the user's own mounts and root's are taken at
// their word, and their source only where it is reached through no link
// (another user may have put one there since the mount, to any folder).
dev_t ViewedDevice(dev_t device) {
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return 0;
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device)) + " ";
    std::string source;
    long long owner = -1;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (source.empty() && getline(&line, &capacity, table) > 0) {
        // "id parent major:minor root point options [tags] - type source super-options"
        std::string_view text(line);
        const std::size_t third = text.find(' ', text.find(' ') + 1);
        const std::size_t dash = text.find(" - ");
        if (third == std::string_view::npos || dash == std::string_view::npos ||
            text.substr(third + 1, wanted.size()) != wanted)
            continue;
        text = text.substr(dash + 3);
        const std::size_t space = text.find(' ');
        if (space == std::string_view::npos || !text.starts_with("fuse"))
            break;
        text = text.substr(space + 1);
        const std::size_t end = text.find_first_of(" \n");
        source = rg_fs_detail::UnescapeMountField(text.substr(0, end));
        if (end != std::string_view::npos && text[end] == ' ') {
            const std::string_view options = text.substr(end + 1);
            owner = FuseMountOwner(options.substr(0, options.find_first_of(" \n")));
        }
    }
    std::free(line);
    std::fclose(table);
    if (!source.starts_with('/') || (owner != 0 && owner != static_cast<long long>(geteuid())))
        return 0;
    return DeviceOfFolderThroughNoLink(source);
}

// The FUSE mount of `view` shows a folder of `below`, itself or through
// other views.
bool ShowsDevice(dev_t view, dev_t below) {
    for (int depth = 0; depth < 8 && view != 0; ++depth) {
        view = ViewedDevice(view);
        if (view == below)
            return true;
    }
    return false;
}

} // namespace

bool rg_fs_detail::IsSameEntryByAnyRoad(const struct stat& a, const struct stat& b) {
    if (a.st_dev == b.st_dev)
        return a.st_ino == b.st_ino;
    if (a.st_ino != b.st_ino || (a.st_mode & S_IFMT) != (b.st_mode & S_IFMT))
        return false;
    // A view gives the entries of the file system below their own numbers:
    // one of them is the entry of that number there. Nothing else tells two
    // devices' entries for one: two sticks, a cloned image or another
    // user's disk may hold a file alike in number, size and times.
    return ShowsDevice(a.st_dev, b.st_dev) || ShowsDevice(b.st_dev, a.st_dev);
}

bool rg_fs_detail::HoldsHoles(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return true;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kMsdosMagic || type == kExfatMagic)
        return false;
    struct stat st {};
    if (type != kFuseMagic || fstat(fd, &st) != 0)
        return true;
    // "fuse.fusefat", "fuseblk.fusefat", "fuse.exfat"
    return MountType(st.st_dev).find("fat") == std::string::npos;
}

mode_t rg_fs_detail::ModeNewFilesGet(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return 0;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
        break;
    default:
        return 0; // a FUSE daemon or a server may apply a mask of its own
    }
    // A default ACL gives new entries its mask, not the umask.
    if (fgetxattr(fd, "system.posix_acl_default", nullptr, 0) >= 0 || (errno != ENODATA && errno != EOPNOTSUPP))
        return 0;
    // Read, not set: umask() would change it for every thread meanwhile.
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0)
        return 0;
    char text[4096];
    const ssize_t n = read(status, text, sizeof text - 1);
    close(status);
    if (n <= 0)
        return 0;
    text[n] = 0;
    const char* line = strstr(text, "\nUmask:");
    char* end = nullptr;
    const unsigned long mask = line ? std::strtoul(line + 8, &end, 8) : 0;
    if (!line || end == line + 8 || mask > 0777)
        return 0;
    return static_cast<mode_t>(~mask & 0777);
}

bool rg_fs_detail::ShowsTimesAsGiven(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) != kFuseMagic;
}

bool rg_fs_detail::IsListedFolder(int dirFd, const FileIdentity& listed) {
    EntryStat st{};
    return LookAtFd(dirFd, &st) == 0 && IsListedEntry(st, dirFd, listed);
}

bool rg_fs_detail::IsListedEntry(const EntryStat& st, int dirFd, const FileIdentity& listed) {
    const FileIdentity now = IdentityOf(st);
    if (now.device != listed.device)
        return false;
    // The number of an entry gone may be given to the next one made: its
    // birth time or generation, where both looks saw one, tells them apart.
    if (now.inode == listed.inode)
        return (listed.kind == 0 || listed.kind == now.kind) && FileIdentity::SameMaking(now, listed);
    // Only a file system that numbers its entries anew lets another inode
    // pass; it is asked about only then. There the entry must still be as
    // it was seen: its kind, and a file's size and time (a folder's change
    // with what it holds, and fusefat makes a folder anew when it renames
    // one: its kind alone is left to tell).
    return !HasStableInodes(dirFd) && (listed.kind == 0 || listed.kind == now.kind) &&
           (listed.size == FileIdentity::kNotSeen || listed.size == now.size) &&
           (listed.modifiedNs == FileIdentity::kNotSeen || listed.modifiedNs == now.modifiedNs);
}

namespace {

// ListedOrBackAt with `to` looked at already: `seen` is what it held, null
// for nothing.
FileResult ListedOrBackSeen(int fromDir, const char* from, int toDir, const char* to, const FileIdentity& listed,
                            bool throughTemporary, const rg_fs_detail::EntryStat* seen) {
    // Gone from its new name at once: nothing there to vouch for, nor to take back.
    if (!seen)
        return {FileStatus::NameChanged, 0};
    // The rename may have set its time (fusefat does).
    if (rg_fs_detail::IsListedEntry(*seen, toDir, rg_fs_detail::WithoutTime(listed)))
        return {};
    const bool isFolder = S_ISDIR(seen->st_mode);
    const int back = throughTemporary ? rg_fs_detail::RenameThroughTemporaryAt(toDir, to, from, isFolder).errorNumber
                                      : rg_fs_detail::RenameWithoutReplacingAt(toDir, to, fromDir, from, isFolder);
    return {FileStatus::NameChanged, back};
}

} // namespace

FileResult rg_fs_detail::ListedOrBackAt(int fromDir, const char* from, int toDir, const char* to,
                                        const FileIdentity& listed, bool throughTemporary) {
    EntryStat st{};
    const bool there = LookAt(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0;
    return ListedOrBackSeen(fromDir, from, toDir, to, listed, throughTemporary, there ? &st : nullptr);
}

namespace rg_fs_detail {
namespace {

// RemoveListedAt's end for a file the plain rename took to the hidden name
// `temp` (TakeAsideAt): it goes while it is the entry listed, and of a
// move's source, as its copy took it, decided through any cache
// (UnlinkAsideAt); anything else goes back.
FileResult RemoveAside(int dirFd, const std::string& temp, const std::string& name, const FileIdentity& listed,
                       bool* begun, const CopiedEntry* copied) {
    const bool stableInodes = HasStableInodes(dirFd);
    const auto ours = [&](const EntryStat& now) {
        if (!IsListedEntry(now, dirFd, WithoutTime(listed)))
            return kNotTheListedEntry;
        return copied ? AsCopiedAside(now, *copied, stableInodes) : 0;
    };
    std::string placed;
    int back = 0;
    const int gone = UnlinkAsideAt(dirFd, temp.c_str(), name, ours, placed, back);
    if (gone == 0) {
        if (begun)
            *begun = true;
        return {};
    }
    // Gone from the hidden name at once: nothing there to take back.
    if (gone == ENOENT)
        return {FileStatus::NameChanged, 0};
    FileResult kept = gone == kNotTheListedEntry  ? FileResult{FileStatus::NameChanged, 0}
                      : gone == kWrittenSinceSeen ? FileResult{FileStatus::ChangedWhileRead, 0}
                                                  : FileResult::FromErrno(gone);
    if (back) {
        // It stays hidden: where, said.
        kept = gone == kNotTheListedEntry ? FileResult{FileStatus::NameChanged, back}
                                          : FileResult{FileStatus::KeptHidden, back};
        kept.path = NativeToPath(temp);
    } else if (!placed.empty() && placed != name) {
        // Beside its name, taken meanwhile: that is the reason then, with where it is.
        if (gone == kNotTheListedEntry)
            kept.errorNumber = EEXIST;
        else if (copied)
            kept = {FileStatus::AlreadyExists, EEXIST};
        kept.path = NativeToPath(placed);
    }
    return kept;
}

} // namespace
} // namespace rg_fs_detail

FileResult rg_fs_detail::RemoveListedAt(int dirFd, const std::string& name, const FileIdentity& listed, int* mountsLeft,
                                        bool* begun, const CopiedEntry* copied) {
    if (mountsLeft)
        *mountsLeft = 0;
    if (begun)
        *begun = false;
    if (dirFd == AT_FDCWD && name.find('/') != std::string::npos) {
        // A path: its folder held, so the new name is beside it and its file system known.
        const int folderFd = open(ParentOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return FileResult::FromErrno(errno);
        FileResult removed = RemoveListedAt(folderFd, std::string(NameOf(name)), listed, mountsLeft, begun, copied);
        close(folderFd);
        if (!removed.path.IsEmpty())
            removed.path = NativeToPath(ParentOf(name) + "/") + removed.path;
        return removed;
    }
    EntryStat st{};
    if (LookAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileResult::FromErrno(errno);
    if (!IsListedEntry(st, dirFd, listed))
        return {FileStatus::NameChanged, 0};
    // A move's source as its copy took it, looked at before its new name
    // changes its last change: a file written since stays whole.
    if (copied && !IsAsCopied(st, *copied, HasStableInodes(dirFd))) {
        const bool sameEntry = st.st_dev == copied->device && (st.st_ino == copied->inode || !HasStableInodes(dirFd)) &&
                               (st.st_mode & S_IFMT) == (copied->mode & S_IFMT);
        return {sameEntry ? FileStatus::ChangedWhileRead : FileStatus::NameChanged, 0};
    }
    if (copied && S_ISDIR(st.st_mode)) {
        // A move's source folder stays where the user's programs reach it,
        // as with any mover: emptied through the hold, so another folder put
        // at its name meanwhile is never touched, and its name goes last,
        // only while it holds the folder held (RemoveHeldAt).
        EntryStat heldSt{};
        const int held = HoldEntryAt(dirFd, name.c_str(), heldSt);
        if (held < 0)
            return FileResult::FromErrno(errno);
        FileResult removed{FileStatus::NameChanged, 0};
        if (IsAsCopied(heldSt, *copied, HasStableInodes(dirFd)))
            removed = RemoveHeldAt(dirFd, name.c_str(), held, heldSt, mountsLeft, begun, copied);
        close(held);
        if (!removed.path.IsEmpty())
            removed.path = NativeToPath(name + "/") + removed.path;
        return removed;
    }
    // Another may put something else at the name between any look and an
    // unlink: the entry is taken out of their reach first, under a fresh
    // name, held where it landed and checked on what is held; from then on
    // it is emptied and removed only through that hold. A folder that may
    // not take a new name may not lose one either.
    const std::string temp(NameOf(UniqueTempName(".", kRemoveTempKind)));
    // Noted first: a run killed meanwhile leaves nothing hidden for good.
    const RemovalNote note(dirFd, name, st, temp);
    bool plainly = false;
    if (const int error = TakeAsideAt(dirFd, name.c_str(), temp.c_str(), S_ISDIR(st.st_mode), plainly))
        return FileResult::FromErrno(error);
    if (plainly)
        return RemoveAside(dirFd, temp, name, listed, begun, copied);
    EntryStat heldSt{};
    const int held = HoldEntryAt(dirFd, temp.c_str(), heldSt);
    if (held < 0 || !IsListedEntry(heldSt, dirFd, WithoutTime(listed))) {
        const int error = held < 0 ? errno : 0;
        if (held >= 0)
            close(held);
        // Gone from the hidden name at once: nothing there to take back.
        // Else what is there goes back, never replacing (see ListedOrBackAt).
        struct stat now {};
        if (fstatat(dirFd, temp.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return {FileStatus::NameChanged, 0};
        // Beside its name where that was taken meanwhile: never left hidden.
        std::string placed;
        const int back = PutBackAt(dirFd, temp.c_str(), name, S_ISDIR(now.st_mode), placed);
        if (error != 0 && error != ENOENT) {
            // Why it could not be held, and where it is when not at its name.
            FileResult failed = back != 0 ? FileResult{FileStatus::KeptHidden, back} : FileResult::FromErrno(error);
            if (back != 0)
                failed.path = NativeToPath(temp);
            else if (placed != name)
                failed.path = NativeToPath(placed);
            return failed;
        }
        FileResult changed{FileStatus::NameChanged, back != 0 ? back : placed != name ? EEXIST : 0};
        if (back == 0 && placed != name)
            changed.path = NativeToPath(placed);
        else if (back != 0)
            changed.path = NativeToPath(temp); // where it stays, said
        return changed;
    }
    FileResult removed = RemoveHeldAt(dirFd, temp.c_str(), held, heldSt, mountsLeft, begun, copied);
    // What is left goes back to its name, while the hidden name holds it, or
    // beside it where another entry took the name meanwhile: that is the
    // reason then, with where it is. One that cannot leave the hidden name
    // says why (never AlreadyExists, which would read as a taken target).
    // So does a folder done but for a file another program holds open,
    // which stays till that is closed: the file is named where it is.
    const bool stillHeld = removed.StillOpenElsewhere();
    EntryStat left{};
    if ((stillHeld || (!removed.Ok() && removed.status != FileStatus::NameChanged)) &&
        LookAt(dirFd, temp.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 &&
        IsListedEntry(left, dirFd, IdentityOf(heldSt))) {
        std::string placed;
        if (const int back = PutBackAt(dirFd, temp.c_str(), name, S_ISDIR(left.st_mode), placed)) {
            removed = {FileStatus::KeptHidden, back};
            removed.path = NativeToPath(temp);
        } else if (placed != name) {
            if (copied)
                removed = {FileStatus::AlreadyExists, EEXIST};
            removed.path = stillHeld ? NativeToPath(placed + "/") + removed.path : NativeToPath(placed);
        } else if (!removed.path.IsEmpty()) {
            removed.path = NativeToPath(name + "/") + removed.path;
        }
    } else if (stillHeld) {
        removed.path = NativeToPath(name + "/") + removed.path;
    }
    close(held);
    return removed;
}

FileResult FolderHandle::OpenListed(const CWString& folder, const FileIdentity& listed) {
    if (const FileResult opened = Open(folder); !opened.Ok())
        return opened;
    if (rg_fs_detail::IsListedFolder(m_fd, listed))
        return {};
    Close();
    return {FileStatus::FolderChanged, 0};
}

FileResult FolderHandle::OpenEntry(const FolderHandle& parent, std::u16string_view name, const FileIdentity* listed) {
    // The parent may be this handle: its folder stays open until the entry is.
    CWString path = parent.m_path;
    if (!path.EndsWith(u"/"))
        path += u"/";
    path += name;
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native)) {
        Close();
        return {FileStatus::InvalidName, 0};
    }
    int error = EBADF;
    const int fd = parent.m_fd < 0
                       ? -1
                       : rg_fs_detail::OpenFolderBelow(parent.m_fd, native, rg_fs_detail::LinksBelow::Refused, false,
                                                       std::string(), error);
    Close();
    if (fd < 0) {
        // A link or a file where a folder was listed.
        if (listed && (error == ELOOP || error == ENOTDIR))
            return {FileStatus::FolderChanged, 0};
        return FileResult::FromErrno(error);
    }
    Adopt(fd, path);
    if (!listed || rg_fs_detail::IsListedFolder(m_fd, *listed))
        return {};
    Close();
    return {FileStatus::FolderChanged, 0};
}

bool FolderHandle::EntryHasVisibleSubfolder(std::u16string_view name, const FileIdentity& listed) const {
    if (m_fd < 0 || listed == FileIdentity{})
        return false;
    thread_local std::string native;
    PathToNative(name, native);
    if (!rg_fs_detail::IsValidNativeName(native))
        return false;
    // The road OpenEntry takes, without a handle of its own: no path to
    // build and no file system to ask about for each folder of a listing.
    int error = 0;
    const int fd =
        rg_fs_detail::OpenFolderBelow(m_fd, native, rg_fs_detail::LinksBelow::Refused, false, std::string(), error);
    if (fd < 0)
        return false;
    if (!rg_fs_detail::IsListedFolder(fd, listed)) {
        close(fd);
        return false;
    }
    return rg_fs_detail::HasVisibleSubfolderAt(fd);
}

FileResult FolderHandle::List(const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                              const ListOptions& options) const {
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    // A descriptor of its own: the held one's reading position stays untouched.
    const int fd = openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::FromErrno(errno);
    return rg_fs_detail::ListOpenFolder(fd, patterns, entries, options);
}

FileResult FolderHandle::OpenBelow(const FolderHandle& from, std::u16string_view relative, bool make) {
    if (&from == this)
        return {FileStatus::InvalidName, 0};
    Close();
    if (from.m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    std::string shown = PathToNative(from.m_path.View());
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    int error = 0;
    const int fd = rg_fs_detail::OpenFolderBelow(from.m_fd, PathToNative(relative), rg_fs_detail::LinksBelow::UsersOwn,
                                                 make, shown, error);
    if (fd < 0) {
        if (error == EINVAL)
            return {FileStatus::InvalidName, 0};
        return error == ELOOP || error == ENOTDIR ? FileResult{FileStatus::NotAFolder, ENOTDIR}
                                                  : FileResult::FromErrno(error);
    }
    AdoptBelow(fd, from, relative);
    return {};
}

FileResult FolderHandle::OpenListedBelow(const FolderHandle& from, std::u16string_view relative,
                                         const FileIdentity& listed) {
    if (&from == this)
        return {FileStatus::InvalidName, 0};
    Close();
    if (from.m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    int error = 0;
    const int fd = rg_fs_detail::OpenFolderBelow(from.m_fd, PathToNative(relative), rg_fs_detail::LinksBelow::Refused,
                                                 false, std::string(), error);
    if (fd < 0) {
        if (error == EINVAL)
            return {FileStatus::InvalidName, 0};
        // A link or a file where a listed folder was.
        return error == ELOOP || error == ENOTDIR ? FileResult{FileStatus::FolderChanged, 0}
                                                  : FileResult::FromErrno(error);
    }
    AdoptBelow(fd, from, relative);
    if (rg_fs_detail::IsListedFolder(m_fd, listed))
        return {};
    Close();
    return {FileStatus::FolderChanged, 0};
}

void FolderHandle::AdoptBelow(int fd, const FolderHandle& from, std::u16string_view relative) {
    m_fd = fd;
    m_path = from.m_path;
    if (!relative.empty()) {
        if (m_path.IsEmpty() || m_path.Last() != u'/')
            m_path += u'/';
        m_path += CWString(relative);
    }
    m_stableInodes = from.m_stableInodes;
}

CWString FolderHandle::EntryPath(std::u16string_view name) const {
    if (m_fd < 0)
        return {};
    return NativeToPath("/proc/self/fd/" + std::to_string(m_fd) + "/") + CWString(name);
}

FileIdentity FolderHandle::Identity() const noexcept {
    rg_fs_detail::EntryStat st{};
    if (m_fd < 0 || rg_fs_detail::LookAtFd(m_fd, &st) != 0)
        return {};
    return rg_fs_detail::IdentityOf(st);
}

namespace {

// The held folder's path as the file layer takes it: native, without a
// trailing "/" (but "/" itself).
std::string NativeFolder(const CWString& path) {
    std::string folder = PathToNative(path.View());
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string NativeEntry(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

FileStamp StampOf(const rg_fs_detail::EntryStat& st) {
    return {st.st_dev, st.st_ino,    st.st_size, st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec),
            st.bornNs, st.generation};
}

// The open folder `dirFd` lists an entry spelled exactly `name`; unknown counts as listed.
bool ListsName(int dirFd, const std::string& name) {
    return rg_fs_detail::FindEntryName(dirFd, [&](std::string_view listed) { return listed == name; }) != 0;
}

} // namespace

HeldEntry::~HeldEntry() {
    if (m_fd >= 0)
        close(m_fd);
}

FileResult FolderHandle::HoldForReading(std::u16string_view name, const FileIdentity* listed, HeldEntry& entry) const {
    if (entry.m_fd >= 0)
        close(entry.m_fd);
    entry.m_fd = -1;
    entry.m_path.Empty();
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    // O_PATH: held without being opened for reading, a link itself included.
    const int fd = openat(m_fd, native.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileResult::FromErrno(errno);
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAtFd(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return FileResult::FromErrno(error);
    }
    if (listed && !rg_fs_detail::IsListedEntry(st, m_fd, *listed)) {
        close(fd);
        return {FileStatus::NameChanged, 0};
    }
    if (S_ISREG(st.st_mode)) {
        entry.m_fd = fd;
        entry.m_path = NativeToPath("/proc/self/fd/" + std::to_string(fd));
        return {};
    }
    close(fd);
    if (S_ISLNK(st.st_mode) && st.st_uid != geteuid())
        return {FileStatus::AccessDenied, EPERM};
    entry.m_path = EntryPath(name);
    return {};
}

FileResult FolderHandle::IsListedEntry(std::u16string_view name, const FileIdentity& listed) const {
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAt(m_fd, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileResult::FromErrno(errno);
    if (!rg_fs_detail::IsListedEntry(st, m_fd, listed))
        return {FileStatus::NameChanged, 0};
    return {};
}

bool FolderHandle::NamesListedEntry(const std::string& native, const FileIdentity& listed) const {
    // A rename costs little more than the look at its name: a run of many
    // looks at the folder's names once instead.
    constexpr int kRenamesBeforeOneLook = 32;
    if (!m_stableInodes || ++m_renames < kRenamesBeforeOneLook)
        return false;
    if (!m_names) {
        m_names = std::make_unique<std::unordered_map<std::string, std::uint64_t>>();
        const int fd = openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
        if (!dir) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        rg_fs_detail::EntryStat self{};
        if (rg_fs_detail::LookAtFd(dirfd(dir), &self) == 0) {
            // The folder's device, under the one name no entry has.
            m_names->emplace(std::string(), rg_fs_detail::IdentityOf(self).device);
            while (const dirent* de = readdir(dir))
                m_names->emplace(de->d_name, de->d_ino);
        }
        closedir(dir);
    }
    // A mount point is listed here by the folder under it, so it is looked at anew.
    const auto device = m_names->find(std::string());
    const auto found = m_names->find(native);
    return device != m_names->end() && device->second == listed.device && found != m_names->end() &&
           found->second == listed.inode;
}

FileResult FolderHandle::Rename(std::u16string_view name, std::u16string_view newName, FileStamp* stamp,
                                const FileIdentity* listed) const {
    // Each name converted once, into buffers kept for the next call: a
    // rename run calls this for every row.
    thread_local std::string from;
    thread_local std::string to;
    PathToNative(name, from);
    PathToNative(newName, to);
    const bool fromValid = rg_fs_detail::IsValidNativeName(from);
    const bool toValid = rg_fs_detail::IsValidNativeName(to);
    // What the name holds now: NameChanged when it is not the listed entry,
    // else its stamp in `before`.
    FileStamp before;
    const auto lookAtName = [&]() -> FileResult {
        rg_fs_detail::EntryStat st{};
        if (rg_fs_detail::LookAt(m_fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return FileResult::FromErrno(errno);
        if (listed && !rg_fs_detail::IsListedEntry(st, m_fd, *listed))
            return {FileStatus::NameChanged, 0};
        before = StampOf(st);
        return {};
    };
    if (listed) {
        // A rename moves the entry itself, a link as a link, never what a
        // link names. Another entry at the name is refused before it is
        // touched; one put there after this look is seen at the new name
        // and goes back (one look there tells that and the stamp).
        if (m_fd < 0)
            return {FileStatus::NotFound, EBADF};
        if (!fromValid)
            return {FileStatus::InvalidName, 0};
        if (!NamesListedEntry(from, *listed)) {
            if (const FileResult looked = lookAtName(); !looked.Ok())
                return looked;
        }
    }
    if (!fromValid || !toValid)
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    // A stamp taken after the rename alone could be of another file put at
    // the new name at once: what the name held comes first.
    if (stamp && !listed)
        lookAtName();
    int error = from == to ? EEXIST : rg_fs_detail::RenameNoReplaceAt(m_fd, from.c_str(), m_fd, to.c_str());
    bool throughTemporary = false;
    if (error != 0) {
        // Case-only changes and file systems without the flag take the long
        // way, still inside the folder held: never by its path.
        rg_fs_detail::EntryStat source{};
        if (rg_fs_detail::LookAt(m_fd, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0)
            return FileResult::FromErrno(errno);
        if (listed && !rg_fs_detail::IsListedEntry(source, m_fd, *listed))
            return {FileStatus::NameChanged, 0};
        const bool isFolder = S_ISDIR(source.st_mode);
        if (from == to)
            return {FileStatus::SameFile, 0};
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
            error = rg_fs_detail::RenameWithoutReplacingAt(m_fd, from.c_str(), m_fd, to.c_str(), isFolder);
        struct stat target {};
        if (error == EEXIST && fstatat(m_fd, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
            const bool caseOnly =
                from.size() == to.size() && std::equal(from.begin(), from.end(), to.begin(), [](char a, char b) {
                    return AsciiLower(static_cast<unsigned char>(a)) == AsciiLower(static_cast<unsigned char>(b));
                });
            // The new spelling shows the old entry (some case-insensitive
            // mounts number each spelling apart, and list only the old one);
            // a hard link of the same file under another name is a real conflict.
            const bool sameEntry = target.st_dev == source.st_dev && target.st_ino == source.st_ino
                                       ? isFolder || source.st_nlink == 1 || caseOnly
                                       : caseOnly && !ListsName(m_fd, to);
            if (sameEntry) {
                error = rg_fs_detail::RenameThroughTemporaryAt(m_fd, from, to, isFolder).errorNumber;
                throughTemporary = true;
            }
        }
        if (error != 0)
            return FileResult::FromErrno(error);
    }
    if (stamp && g_hasAfterRenameHook.load(std::memory_order_relaxed))
        AfterRenameHook()(NativeToPath(NativeEntry(NativeFolder(m_path), to)));
    if (!listed && !stamp)
        return {};
    // One look at the new name tells both whether it holds the listed entry
    // and what to stamp.
    rg_fs_detail::EntryStat st{};
    const bool there = rg_fs_detail::LookAt(m_fd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (listed) {
        if (const FileResult kept = ListedOrBackSeen(m_fd, from.c_str(), m_fd, to.c_str(), *listed, throughTemporary,
                                                     there ? &st : nullptr);
            !kept.Ok())
            return kept;
    }
    if (stamp) {
        // Another file at the new name now, or none: no stamp, so an undo
        // refuses rather than moving whatever holds the name. The listed
        // entry, found there just now, is the file the old name held.
        const FileStamp after = there ? StampOf(st) : FileStamp{};
        const bool same =
            listed && m_stableInodes ? there : there && before != FileStamp{} && IsSameFile(before, after);
        *stamp = same ? after : FileStamp{};
    }
    return {};
}

FileResult FolderHandle::CopyIn(const CWString& source, std::u16string_view name) const {
    std::string from = PathToNative(source.View());
    while (from.size() > 1 && from.back() == '/')
        from.pop_back();
    const std::string to = PathToNative(name);
    if (from.empty() || from.find('\0') != std::string::npos || !rg_fs_detail::IsValidNativeName(to))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string folder = NativeFolder(m_path);
    rg_fs_detail::RemoveStalePartialCopies(m_fd, folder);
    const std::string target = NativeEntry(folder, to);
    bool partlyCopied = false;
    const int error = rg_fs_detail::CopyNoReplaceAt(from, m_fd, to.c_str(), target, &partlyCopied);
    if (partlyCopied)
        return {FileStatus::PartlyCopied, error};
    if (error == ELOOP)
        return {FileStatus::IntoItself, 0};
    struct stat made {};
    if (error == 0 && fstatat(m_fd, to.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(made.st_mode))
        rg_fs_detail::SubfoldersChanged(folder);
    return FileResult::FromErrno(error);
}

FileResult FolderHandle::Remove(std::u16string_view name, int* mountsLeft, const FileIdentity* listed) const {
    if (mountsLeft)
        *mountsLeft = 0;
    // Removing takes the entry itself (a link loses only its name, a folder
    // tree is walked without following links); a listed one is checked at
    // its name, then again under a name of its own before it goes.
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    FileResult removed = listed ? rg_fs_detail::RemoveListedAt(m_fd, native, *listed, mountsLeft)
                                : rg_fs_detail::RemoveTreeAt(m_fd, native.c_str(), mountsLeft);
    if (!removed.path.IsEmpty())
        removed.path = NativeToPath(NativeEntry(NativeFolder(m_path), PathToNative(removed.path.View())));
    return removed;
}

namespace {

// The identity of the folder `name` of `dirFd` as a making just gave it, or
// zeros (see FolderHandle::CreateFolder).
FileIdentity MadeFolderIdentity(int dirFd, const char* name) {
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAtFd(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return {};
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return {};
    }
    bool empty = true;
    while (const dirent* de = readdir(dir)) {
        const std::string_view entry = de->d_name;
        if (entry != "." && entry != "..") {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty ? rg_fs_detail::IdentityOf(st) : FileIdentity{};
}

} // namespace

FileResult FolderHandle::CreateFolder(std::u16string_view name, FileIdentity* made) const {
    if (made)
        *made = FileIdentity{};
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string folder = NativeFolder(m_path);
    rg_fs_detail::BeforeClaim(NativeEntry(folder, native));
    if (mkdirat(m_fd, native.c_str(), 0777) != 0)
        return FileResult::FromErrno(errno);
    if (made)
        *made = MadeFolderIdentity(m_fd, native.c_str());
    rg_fs_detail::SubfoldersChanged(folder);
    return {};
}

FileResult FolderHandle::Trash(std::u16string_view name, const FileIdentity* listed, const FolderHandle* kept,
                               std::u16string_view keptName) const {
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    // The trash takes the entry by a rename, and looks at what it took: see Rename.
    if (listed) {
        if (const FileResult checked = IsListedEntry(name, *listed); !checked.Ok())
            return checked;
    }
    const std::string keptNative = kept ? PathToNative(keptName) : std::string();
    if (kept && (kept->m_fd < 0 || !rg_fs_detail::IsValidNativeName(keptNative)))
        return {FileStatus::NotFound, EBADF};
    return rg_fs_detail::MoveToTrashAt(m_fd, NativeFolder(m_path), native, listed, kept ? kept->m_fd : -1,
                                       kept ? keptNative.c_str() : nullptr);
}

FileResult FolderHandle::OverlapWith(std::u16string_view name, const FolderHandle& source,
                                     std::u16string_view sourceName) const {
    const std::string to = PathToNative(name);
    const std::string from = PathToNative(sourceName);
    struct stat src {};
    if (m_fd < 0 || source.m_fd < 0 || !rg_fs_detail::IsValidNativeName(from) ||
        fstatat(source.m_fd, from.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    struct stat dst {};
    const bool there = rg_fs_detail::IsValidNativeName(to) && fstatat(m_fd, to.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && rg_fs_detail::IsSameEntryByAnyRoad(src, dst))
        return {FileStatus::SameFile, 0};
    if (S_ISDIR(src.st_mode) && rg_fs_detail::FolderHolds(src, m_fd))
        return {FileStatus::IntoItself, 0};
    if (there && S_ISDIR(dst.st_mode) && rg_fs_detail::FolderHolds(dst, source.m_fd))
        return {FileStatus::SourceInsideTarget, 0};
    return {};
}

FileResult FolderHandle::TransferIn(const FolderHandle& source, std::u16string_view name, std::u16string_view newName,
                                    bool move, const FileIdentity* listed, FileIdentity* moved) const {
    if (moved)
        *moved = FileIdentity{};
    const std::string from = PathToNative(name);
    const std::string to = PathToNative(newName);
    if (!rg_fs_detail::IsValidNativeName(from) || !rg_fs_detail::IsValidNativeName(to))
        return {FileStatus::InvalidName, 0};
    if (m_fd < 0 || source.m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string folder = NativeFolder(m_path);
    const std::string target = NativeEntry(folder, to);
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAt(source.m_fd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileResult::FromErrno(errno);
    // A move renames the entry itself and looks at what it took (see
    // Rename); across file systems its copy takes each entry as it is, a
    // link as a link, and only what was copied is removed. A copy checks the
    // entry on the descriptor it reads.
    if (move && listed && !rg_fs_detail::IsListedEntry(st, source.m_fd, *listed))
        return {FileStatus::NameChanged, 0};
    FileResult result;
    if (!move) {
        rg_fs_detail::RemoveStalePartialCopies(m_fd, folder);
        bool partlyCopied = false;
        const int error =
            rg_fs_detail::CopyNoReplaceAt(source.m_fd, from.c_str(), m_fd, to.c_str(), target, &partlyCopied, listed);
        if (error == rg_fs_detail::kNotTheListedEntry)
            return {FileStatus::NameChanged, 0};
        if (partlyCopied)
            return {FileStatus::PartlyCopied, error};
        if (error == ELOOP)
            return {FileStatus::IntoItself, 0};
        result = FileResult::FromErrno(error);
    } else {
        rg_fs_detail::BeforeClaim(target);
        const int error =
            rg_fs_detail::RenameWithoutReplacingAt(source.m_fd, from.c_str(), m_fd, to.c_str(), S_ISDIR(st.st_mode));
        if (error == EXDEV) {
            // A move across file systems is a copy here: it sweeps as a copy does.
            rg_fs_detail::RemoveStalePartialCopies(m_fd, folder);
            result = rg_fs_detail::MoveAcrossFileSystemsAt(source.m_fd, from, m_fd, to, target, listed, moved);
            if (!result.Ok() && moved)
                *moved = FileIdentity{};
            // Where the failure's path is, in the source's folder.
            if (!result.path.IsEmpty())
                result.path = NativeToPath(NativeEntry(NativeFolder(source.m_path), PathToNative(result.path.View())));
        } else {
            if (error == 0 && listed) {
                result = rg_fs_detail::ListedOrBackAt(source.m_fd, from.c_str(), m_fd, to.c_str(), *listed);
            } else {
                result = FileResult::FromErrno(error);
            }
            // A rename keeps the entry: the one looked at above, the listed
            // one where it was checked at the new name just now. Had it taken
            // another, that one never passes for it.
            if (result.Ok() && moved)
                *moved = rg_fs_detail::IdentityOf(st);
        }
    }
    struct stat made {};
    if (result.Ok() && fstatat(m_fd, to.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(made.st_mode)) {
        rg_fs_detail::SubfoldersChanged(folder);
        if (move)
            rg_fs_detail::SubfoldersChanged(NativeFolder(source.m_path));
    }
    return result;
}

FileResult FolderHandle::Stamp(std::u16string_view name, FileStamp& stamp, FileIdentity* identity) const {
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    thread_local std::string native;
    PathToNative(name, native);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAt(m_fd, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileResult::FromErrno(errno);
    stamp = StampOf(st);
    if (identity)
        *identity = rg_fs_detail::IdentityOf(st);
    return {};
}

FileResult FolderHandle::EntryIdentity(std::u16string_view name, FileIdentity& identity) const {
    if (m_fd < 0)
        return {FileStatus::NotFound, EBADF};
    const std::string native = PathToNative(name);
    if (!rg_fs_detail::IsValidNativeName(native))
        return {FileStatus::InvalidName, 0};
    rg_fs_detail::EntryStat st{};
    if (rg_fs_detail::LookAt(m_fd, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileResult::FromErrno(errno);
    identity = rg_fs_detail::IdentityOf(st);
    return {};
}

bool FolderHandle::IsSameFile(const FileStamp& a, const FileStamp& b) const noexcept {
    if (a.device != b.device || !FileIdentity::SameMaking(a, b))
        return false;
    if (m_stableInodes)
        return a.inode == b.inode;
    return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}
