// Moves, copies and atomic writes. A user's file is never replaced by a move:
// renameat2(RENAME_NOREPLACE) or an equivalent that claims the name first.

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FileSystemPrivate.h"
#include "base/FolderHandle.h"
#include "base/NameClaims.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace rg_fs_detail;

namespace {

bool HasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

std::atomic<int> g_refusal{static_cast<int>(NoReplaceRefusal::None)};

std::atomic<bool> g_hasClaimHook{false};
std::function<void(const CWString&)>& ClaimHook() {
    static std::function<void(const CWString&)> hook;
    return hook;
}

std::atomic<int> g_removedPartialCopies{0};

// A save's temporary carries this while it is written, and only then: it is
// taken off before the file gets its name. It belongs to the file, not to
// the name, so a file an exchange put at a temporary's name never carries it.
constexpr char kUnfinishedMark[] = "user.yimingfang.unfinished";

// Marks a save's new temporary; false where the file system keeps no user
// attributes (some tmpfs, FUSE and network mounts): that write still works,
// but no later sweep removes its temporary.
bool MarkUnfinished(int fd) {
    return fsetxattr(fd, kUnfinishedMark, "1", 1, XATTR_CREATE) == 0;
}

// A copy's temporary carries this from its making until its bytes are all
// there, just before it gets its real name; the value is the temporary's own
// name. Whatever a move makes inside its temporary tree carries the tree's
// name and "/" as long as the tree's top carries its own: never the value a
// name at the top asks for. Like the save's mark it belongs to the file, so
// a sweep that finds the value its name asks for knows the copy made what is
// there.
constexpr char kCopyMark[] = "user.yimingfang.copy";

// False where the file system keeps no user attributes: the copy works, but
// no later sweep removes what it leaves.
bool MarkCopy(int fd, std::string_view value) {
    return fsetxattr(fd, kCopyMark, value.data(), value.size(), XATTR_CREATE) == 0;
}

// 0 or the errno: a file whose mark stays must not get a real name.
int UnmarkCopy(int fd) {
    return fremovexattr(fd, kCopyMark) == 0 || errno == ENODATA ? 0 : errno;
}

bool CarriesCopyMark(int fd, std::string_view value) {
    char held[NAME_MAX + 2];
    const ssize_t n = fgetxattr(fd, kCopyMark, held, sizeof held);
    return n >= 0 && std::string_view(held, static_cast<std::size_t>(n)) == value;
}

// Takes the mark `inside` off the entry `name` of the open folder `dirFd`,
// a plain file or folder (as listed) of a move's tree: through what opened
// it, never following a link. A file its owner may read and write loses the
// mark at once; anything else only where it carries that very mark and is
// a plain file or folder of ours on `device`. One whose mode
// denies its owner reading or writing (a copy of a file only others may
// read, or of a read-only one) is widened for its owner while its mark
// goes, through a hold on it and the kernel's own road to what is held. A
// folder is returned open (for its entries in turn), `*restore` then the
// mode it goes back to once they are done (with S_IFDIR; 0: none); else -1.
// removexattrat(2) (Linux 6.13): the mark off a name of a held folder in
// one call, never through a link there. -1 with ENOSYS where the kernel or
// the architecture has none, or a sandbox refuses it (EPERM, while the
// road through the file succeeds: UnmarkEntry).
std::atomic<bool> g_noRemoveMarkAt{false};
int RemoveMarkAt(int dirFd, const char* name) {
#if defined(__x86_64__) || defined(__aarch64__)
    constexpr long kRemoveXattrAt = 466; // one number on every architecture since 6.13
    if (!g_noRemoveMarkAt.load(std::memory_order_relaxed)) {
        const long done = syscall(kRemoveXattrAt, dirFd, name, AT_SYMLINK_NOFOLLOW, kCopyMark);
        if (done == 0 || errno != ENOSYS)
            return static_cast<int>(done);
        g_noRemoveMarkAt.store(true, std::memory_order_relaxed);
    }
#endif
    errno = ENOSYS;
    return -1;
}

int UnmarkEntry(int dirFd, const char* name, bool isFolder, std::string_view inside, dev_t device, mode_t* restore) {
    *restore = 0;
    // A file of the tree, which only its owner reaches until it is whole:
    // whatever carries the mark there is the copy's. One call a file where
    // the kernel has it, three otherwise, where a move of many small files
    // makes ten or so.
    const int byName = isFolder || RemoveMarkAt(dirFd, name) == 0 ? 0 : errno;
    if (!isFolder && byName != ENOSYS && byName != EACCES && byName != EPERM)
        return -1;
    const int flags = isFolder ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC
                               : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(dirFd, name, flags);
    if (!isFolder && fd >= 0) {
        const bool removed = fremovexattr(fd, kCopyMark) == 0;
        const bool done = removed || errno != EACCES;
        // Refused by name, done through the file: a sandbox's filter.
        if (removed && byName == EPERM)
            g_noRemoveMarkAt.store(true, std::memory_order_relaxed);
        close(fd);
        if (done)
            return -1;
        fd = openat(dirFd, name, flags); // read-only: widened below
    }
    const bool held = fd < 0 && errno == EACCES;
    if (held)
        fd = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != device || st.st_uid != geteuid() ||
        !(isFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    const mode_t mode = st.st_mode & 07777;
    const mode_t owner = isFolder ? S_IRWXU : S_IRUSR | S_IWUSR;
    bool widened = false;
    if (held) {
        const std::string road = "/proc/self/fd/" + std::to_string(fd);
        widened = chmod(road.c_str(), mode | owner) == 0;
        const int opened = !widened   ? -1
                           : isFolder ? openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : open(road.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (opened < 0 && widened)
            chmod(road.c_str(), mode);
        close(fd);
        fd = opened;
        if (fd < 0)
            return -1;
    }
    if (CarriesCopyMark(fd, inside) && fremovexattr(fd, kCopyMark) != 0 && errno == EACCES && !widened) {
        widened = fchmod(fd, mode | owner) == 0;
        if (widened)
            fremovexattr(fd, kCopyMark);
    }
    if (isFolder) {
        *restore = widened ? S_IFDIR | mode : 0;
        return fd;
    }
    if (widened)
        fchmod(fd, mode);
    close(fd);
    return -1;
}

// Takes the mark `inside` (TreeMark) off all below the open folder `dirFd`,
// a move's tree now whole: its top no longer carries its own mark, so no
// sweep goes by those inside, and a finished move leaves no mark on the
// user's files. Called while the tree is still the owner's alone, before it
// gets its mode: nothing in it changes meanwhile. What is left by a kill
// here is in a whole copy, which the sweep of its note removes.
void UnmarkInside(int dirFd, std::string_view inside, dev_t device) {
    // Listed without a new access time: the copy keeps its source's.
    int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
    if (listFd < 0 && errno == EPERM)
        listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return;
    }
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        unsigned char type = de->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            type = fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_UNKNOWN
                   : S_ISDIR(st.st_mode)                            ? DT_DIR
                   : S_ISREG(st.st_mode)                            ? DT_REG
                                                                    : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG)
            continue; // links and the rest carry no mark of ours
        mode_t restore = 0;
        const int inner = UnmarkEntry(dirFd, n, type == DT_DIR, inside, device, &restore);
        if (inner >= 0) {
            UnmarkInside(inner, inside, device);
            if (restore)
                fchmod(inner, restore & 07777);
            close(inner);
        }
    }
    closedir(dir);
}

// The umask as /proc shows it, or -1. umask() itself would change it for
// every thread while it is read.
int UmaskFromProc() {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char status[4096];
    const ssize_t n = read(fd, status, sizeof status - 1);
    close(fd);
    if (n <= 0)
        return -1;
    status[n] = 0;
    const char* line = std::strstr(status, "\nUmask:");
    return line ? static_cast<int>(std::strtol(line + 8, nullptr, 8) & 0777) : -1;
}

// Read before main, while one thread runs: what is left where /proc is not mounted.
const mode_t g_umaskAtStart = [] {
    const int shown = UmaskFromProc();
    if (shown >= 0)
        return static_cast<mode_t>(shown);
    const mode_t mask = umask(077);
    umask(mask);
    return mask;
}();

// The mode an ordinary new file gets now: 0666 less the umask.
mode_t NewFileMode() {
    const int shown = UmaskFromProc();
    return 0666 & ~(shown >= 0 ? static_cast<mode_t>(shown) : g_umaskAtStart);
}

std::atomic<bool> g_hasSwapHook{false};
std::function<void(const CWString&)>& SwapHook() {
    static std::function<void(const CWString&)> hook;
    return hook;
}

std::atomic<bool> g_hasOldNameHook{false};
std::function<void(const CWString&)>& OldNameHook() {
    static std::function<void(const CWString&)> hook;
    return hook;
}

// Calls the test's hook, if any, with the path of fromDir/from.
void BeforeOldNameGoes(int fromDir, const char* from) {
    // Only a name of the user's: a put-back from a hidden name of ours goes the same way.
    if (!g_hasOldNameHook.load(std::memory_order_relaxed) ||
        std::string_view(from).starts_with(rg_fs_detail::kTempPrefix))
        return;
    std::string path = from;
    if (from[0] != '/') {
        char folder[PATH_MAX];
        const std::string link =
            fromDir == AT_FDCWD ? std::string("/proc/self/cwd") : "/proc/self/fd/" + std::to_string(fromDir);
        const ssize_t n = readlink(link.c_str(), folder, sizeof folder);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof folder))
            return;
        path = std::string(folder, static_cast<std::size_t>(n)) + "/" + from;
    }
    OldNameHook()(NativeToPath(path));
}

std::atomic<bool> g_hasWriteAnswer{false};
std::function<FileResult(const CWString&)>& WriteAnswer() {
    static std::function<FileResult(const CWString&)> answer;
    return answer;
}

} // namespace

namespace rg_fs_detail {

int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
    if (g_refusal.load(std::memory_order_relaxed) != static_cast<int>(NoReplaceRefusal::None))
        return EINVAL;
    return renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int TakeAsideAt(int dirFd, const char* name, const char* hidden, bool isFolder, bool& plainly) {
    plainly = false;
    const int error = RenameNoReplaceAt(dirFd, name, dirFd, hidden);
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // Where inode numbers tell no file from another (fusefat) a look at the
    // hidden name would tell nothing either.
    if (isFolder || !HasStableInodes(dirFd))
        return RenameWithoutReplacingAt(dirFd, name, dirFd, hidden, isFolder);
    // The hidden name is fresh and ours: a plain rename replaces nothing
    // there but what another who may write the folder put in that instant.
    plainly = true;
    BeforeOldNameGoes(dirFd, name);
    return renameat(dirFd, name, dirFd, hidden) == 0 ? 0 : errno;
}

int UnlinkAsideAt(int dirFd, const char* hidden, const std::string& name, const AsideCheck& ours, std::string& placed,
                  int& backError) {
    placed.clear();
    backError = 0;
    EntryStat now{};
    if (LookAt(dirFd, hidden, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0) {
        const int why = errno;
        // Not even looked at (a disk gone away): what is there still goes back, if anything can.
        if (why != ENOENT)
            backError = PutBackAt(dirFd, hidden, name, false, placed);
        return why;
    }
    int why = S_ISDIR(now.st_mode) ? kNotTheListedEntry : ours(now);
    if (why == 0) {
        if (unlinkat(dirFd, hidden, 0) == 0)
            return 0;
        why = errno;
    }
    // Never left under the hidden name, where the user would not look for it.
    backError = PutBackAt(dirFd, hidden, name, S_ISDIR(now.st_mode), placed);
    return why;
}

} // namespace rg_fs_detail

void SetNoReplaceRefusalForTests(NoReplaceRefusal refusal) {
    g_refusal.store(static_cast<int>(refusal), std::memory_order_relaxed);
}

void SetBeforeClaimForTests(std::function<void(const CWString& path)> hook) {
    g_hasClaimHook.store(static_cast<bool>(hook));
    ClaimHook() = std::move(hook);
}

void SetBetweenSwapsForTests(std::function<void(const CWString& path)> hook) {
    g_hasSwapHook.store(static_cast<bool>(hook));
    SwapHook() = std::move(hook);
}

void SetBeforeOldNameGoesForTests(std::function<void(const CWString& path)> hook) {
    g_hasOldNameHook.store(static_cast<bool>(hook));
    OldNameHook() = std::move(hook);
}

void SetCheckedWriteAnswerForTests(std::function<FileResult(const CWString& path)> answer) {
    g_hasWriteAnswer.store(static_cast<bool>(answer));
    WriteAnswer() = std::move(answer);
}

void rg_fs_detail::BeforeClaim(const std::string& nativePath) {
    if (!g_hasClaimHook.load(std::memory_order_relaxed))
        return;
    // Taken out while it runs: a hook that claims names itself is not called again.
    std::function<void(const CWString&)> hook = std::move(ClaimHook());
    ClaimHook() = nullptr;
    hook(NativeToPath(nativePath));
    if (!ClaimHook())
        ClaimHook() = std::move(hook);
}

namespace {
thread_local FolderMoveSteps* t_folderMoveSteps = nullptr;
thread_local int t_goingBack = 0;   // nested puttings back: no stop then
thread_local int t_unstoppable = 0; // a copy's temporary given its name: no stop either
} // namespace

FolderMoveSteps::FolderMoveSteps(Step step) : m_step(std::move(step)), m_outer(t_folderMoveSteps) {
    t_folderMoveSteps = this;
}

FolderMoveSteps::~FolderMoveSteps() {
    t_folderMoveSteps = m_outer;
}

bool FolderMoveSteps::Taken(bool goingBack) {
    FolderMoveSteps* steps = t_folderMoveSteps;
    if (steps == nullptr || !steps->m_step)
        return true;
    goingBack = goingBack || t_goingBack > 0;
    steps->m_entries += goingBack ? (steps->m_entries > 0 ? -1 : 0) : 1;
    const bool goOn = steps->m_step(steps->m_entries, goingBack);
    return goingBack || goOn || t_unstoppable > 0;
}

int TakeRemovedPartialCopies() {
    return g_removedPartialCopies.exchange(0);
}

namespace {

int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
    if (g_refusal.load(std::memory_order_relaxed) == static_cast<int>(NoReplaceRefusal::FlagAndLinks))
        return EPERM;
    return linkat(fromDir, from, toDir, to, 0) == 0 ? 0 : errno;
}

int MakeFolderAndOpen(int dir, const char* name);

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry `name` of the open folder `dirFd` is the folder held open as `fd`.
bool HeldAt(int dirFd, const char* name, int fd) {
    struct stat at {
    }, held{};
    return fstatat(dirFd, name, &at, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 && SameInode(at, held);
}

// Removes the folder dirFd/name that we made and hold as `fd`, while it is
// that folder and empty: what could not leave it stays, and so does another
// entry put at its name.
void RemoveOwnFolder(int dirFd, const char* name, int fd) {
    if (HeldAt(dirFd, name, fd))
        unlinkat(dirFd, name, AT_REMOVEDIR);
}

// The names in the open folder `dirFd` but "." and ".."; false with errno set.
bool NamesIn(int dirFd, std::vector<std::string>& names) {
    names.clear();
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            close(fd);
        errno = error;
        return false;
    }
    errno = 0;
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.emplace_back(n);
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    errno = error;
    return error == 0;
}

bool SameTimes(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_atim.tv_sec == b.st_atim.tv_sec && a.st_atim.tv_nsec == b.st_atim.tv_nsec;
}

// Gives the entry `name` of the folder `fd` (with no name: the entry held as
// `fd`) the access and write times `shown` shows, as stat will show them.
// fusefat away from UTC shows every time it is given shifted by the zone's
// offset, so a time read there and given back would move by hours each time:
// such a shift (whole quarter hours, give or take FAT's two-second steps) is
// made good once. `asGiven`: the entry's file system is known to show times
// as given (ShowsTimesAsGiven), so no look after is needed.
void GiveShownTimes(int fd, const char* name, const struct stat& shown, bool asGiven = false) {
    struct timespec times[2] = {shown.st_atim, shown.st_mtim};
    const auto give = [&] {
        return (name ? utimensat(fd, name, times, AT_SYMLINK_NOFOLLOW) : futimens(fd, times)) == 0;
    };
    struct stat now {};
    if (!give() || asGiven || (name ? fstatat(fd, name, &now, AT_SYMLINK_NOFOLLOW) : fstat(fd, &now)) != 0)
        return;
    const time_t off = now.st_mtim.tv_sec - shown.st_mtim.tv_sec;
    const time_t zone = (off >= 0 ? off + 450 : off - 450) / 900 * 900;
    if (zone == 0 || off - zone > 2 || zone - off > 2)
        return;
    times[0].tv_sec -= zone;
    times[1].tv_sec -= zone;
    give();
}

int RenameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to, bool isFolder);
int MoveFolderByEntries(int fromDir, const char* from, int into);

// Moves the entry fromDir/name to the free name toDir/toName: a folder as a
// new folder made there that its entries move into (MoveFolderByEntries),
// anything else by a rename. 0 or an errno; on failure nothing is left at
// the new name but what could not go back.
int MoveEntryByEntries(int fromDir, const char* name, int toDir, const char* toName, bool isFolder) {
    if (!isFolder)
        return RenameWithoutReplacing(fromDir, name, toDir, toName, false);
    const int into = MakeFolderAndOpen(toDir, toName);
    if (into < 0)
        return -into;
    const int error = MoveFolderByEntries(fromDir, name, into);
    if (error)
        RemoveOwnFolder(toDir, toName, into);
    close(into);
    return error;
}

// Moves what the folder fromDir/from holds into `into`, an empty folder we
// just made and hold, and removes it: its folders made anew the same way,
// everything else renamed, so no folder that holds anything is ever renamed.
// `into` takes its owner, mode and times. 0, or the errno of the first
// failure once what moved went back (what cannot go back stays in `into`).
int MoveFolderByEntries(int fromDir, const char* from, int into) {
    const int in = openat(fromDir, from, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {
    }, made{};
    int error = fstat(in, &st) == 0 && fstat(into, &made) == 0 ? 0 : errno;
    if (!error && FolderHolds(st, into))
        error = EINVAL; // into itself, as a rename says
    // Another's folder does not become ours on the way.
    if (!error && (st.st_uid != made.st_uid || st.st_gid != made.st_gid) && fchown(into, st.st_uid, st.st_gid) != 0)
        error = errno;
    std::vector<std::pair<std::string, bool>> moved;
    std::vector<std::string> names;
    // A copy's temporary folder given its name here goes whole: stopped,
    // it would stay under its temporary name, and no sweep tells that from
    // another's where files keep no marks (FAT). The copy took longer anyway.
    const bool placingCopy = std::string_view(from).starts_with(std::string(kTempPrefix) + std::string(kCopyTempKind));
    t_unstoppable += placingCopy ? 1 : 0;
    // What is put in the folder meanwhile moves too; a folder that keeps
    // filling up is left whole.
    for (int pass = 0; !error; ++pass) {
        if (!NamesIn(in, names)) {
            error = errno;
            break;
        }
        if (names.empty()) {
            // The folder emptied, while it is still at its name.
            error = !HeldAt(fromDir, from, in) ? ENOENT : unlinkat(fromDir, from, AT_REMOVEDIR) == 0 ? 0 : errno;
            if (error != ENOTEMPTY || pass >= 3)
                break;
            error = 0;
            continue;
        }
        if (pass >= 3) {
            error = ENOTEMPTY;
            break;
        }
        for (const std::string& name : names) {
            struct stat entry {};
            if (fstatat(in, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
                break;
            }
            const bool isFolder = S_ISDIR(entry.st_mode);
            // A mount inside stays where it is, so its folder cannot go.
            error = isFolder && entry.st_dev != st.st_dev
                        ? EBUSY
                        : MoveEntryByEntries(in, name.c_str(), into, name.c_str(), isFolder);
            if (error)
                break;
            moved.emplace_back(name, isFolder);
            // About a tenth of a second an entry through fusefat: the user
            // sees it go and may stop it.
            if (!FolderMoveSteps::Taken(false)) {
                error = ECANCELED;
                break;
            }
        }
    }
    if (error) {
        ++t_goingBack;
        int stuck = 0;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const int back = MoveEntryByEntries(into, it->first.c_str(), in, it->first.c_str(), it->second);
            if (back == 0)
                FolderMoveSteps::Taken(true);
            else if (!stuck)
                stuck = back;
        }
        --t_goingBack;
        // What could not go back is the failure then: a stop no longer says
        // that all went back. Never as a taken name or a source gone, which
        // the caller would take for its own (another name, a folder made again).
        if (stuck)
            error = stuck == EEXIST || stuck == ENOTEMPTY || stuck == ENOENT ? EIO : stuck;
    } else {
        fchmod(into, st.st_mode & 07777);
        GiveShownTimes(into, nullptr, st);
    }
    t_unstoppable -= placingCopy ? 1 : 0;
    close(in);
    // A bind mount inside: never a reason for the caller to copy the folder.
    return error == EXDEV ? EBUSY : error;
}

// Gives the entry the rename put at toDir/to the access and write times it
// had before (`before`), while it is still that entry: fusefat's rename stamps
// the time of the move on a file moved to another folder, where a move keeps
// them everywhere else.
void KeepTimesOverRename(int toDir, const char* to, const struct stat& before) {
    struct stat now {};
    if (fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameInode(now, before) ||
        ((now.st_mode ^ before.st_mode) & S_IFMT) != 0 || SameTimes(now, before))
        return;
    GiveShownTimes(toDir, to, before);
}

// Removes the file (or link) `name` of the open folder `dirFd` (a path below
// it too) where the file system refuses the no-replace flag: it goes aside
// by a plain rename to a fresh hidden name beside it and only that name is
// unlinked, while `ours` accepts what it took (UnlinkAsideAt); anything else
// goes back. `hook`: the test's hook runs first (BeforeOldNameGoes). 0,
// ENOENT when the name held nothing, the check's answer or an errno.
int UnlinkByHiddenName(int dirFd, const char* name, const AsideCheck& ours, bool hook) {
    int folder = dirFd;
    std::string leaf = name;
    if (leaf.find('/') != std::string::npos) {
        folder = openat(dirFd, ParentOf(leaf).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return errno;
        leaf = NameOf(leaf);
    }
    const std::string hidden(NameOf(UniqueTempName(".", kRemoveTempKind)));
    if (hook)
        BeforeOldNameGoes(folder, leaf.c_str());
    int gone = renameat(folder, leaf.c_str(), folder, hidden.c_str()) == 0 ? 0 : errno;
    if (gone == 0) {
        std::string placed;
        int back = 0;
        gone = UnlinkAsideAt(folder, hidden.c_str(), leaf, ours, placed, back);
    }
    if (folder != dirFd)
        close(folder);
    return gone;
}

// The old name of the file just linked at toDir/to goes (UnlinkByHiddenName):
// only while it still holds that file, never anything put there meanwhile,
// and once it went the new link is never undone (a FUSE daemon keeps an open
// file's link count, so a count after the unlink proves nothing). A file that
// lost its old name by another hand first and keeps another name was not
// the one moved: its new link goes again the same way, while it keeps that
// other name (kNotTheListedEntry); as its only name it stays, the move done.
int OldNameGoes(int fromDir, const char* from, int toDir, const char* to) {
    EntryStat linked{};
    if (LookAt(toDir, to, &linked, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0)
        return errno;
    const auto isLinked = [&](const EntryStat& now) { return SameInode(now, linked) ? 0 : kNotTheListedEntry; };
    int error = UnlinkByHiddenName(fromDir, from, isLinked, true);
    if (error == 0)
        return 0;
    // Any other failure may leave the file at the hidden name or beside its
    // old one: the new link stays, so it keeps a name the user sees.
    if (error != ENOENT && error != kNotTheListedEntry)
        return error;
    const int why = kNotTheListedEntry;
    EntryStat now{};
    if (LookAt(toDir, to, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0 || !SameInode(now, linked))
        return why;
    if (now.st_nlink <= 1)
        return 0;
    const auto keepsAnother = [&](const EntryStat& seen) {
        return SameInode(seen, linked) && seen.st_nlink > 1 ? 0 : kNotTheListedEntry;
    };
    UnlinkByHiddenName(toDir, to, keepsAnother, false);
    return why;
}

// A rename that never replaces the target, where the file system refuses the
// flag too. Returns 0 or an errno; EXDEV is left to the caller.
int RenameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to, bool isFolder) {
    int error = RenameNoReplaceAt(fromDir, from, toDir, to);
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    if (!isFolder) {
        error = LinkAt(fromDir, from, toDir, to);
        if (error == 0)
            return OldNameGoes(fromDir, from, toDir, to);
        if (error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)
            return error;
        // No hard links either (FAT, some network mounts): claim the name
        // with an empty file of our own, then rename over that file only.
        // The claim is noted while it stands, so that a run killed in
        // between leaves no empty file under the name for good: the next
        // run removes it (NameClaims.h).
        struct stat before {};
        if (fstatat(fromDir, from, &before, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        NameClaimNote note(fromDir, from, before, toDir, to);
        const int claimed = openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (claimed < 0)
            return errno;
        struct stat made {};
        const bool known = fstat(claimed, &made) == 0;
        error = known ? 0 : errno;
        if (known)
            note.Made(made);
        // The claim goes again while it is still the empty file made; what
        // cannot be shown so stays noted, and the next start decides.
        const auto removeClaim = [&] {
            struct stat now {};
            if (known && fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(now, made) &&
                S_ISREG(now.st_mode) && now.st_size == 0 && unlinkat(toDir, to, 0) == 0)
                return;
            note.Keep();
        };
        // A program may open the claimed name and write meanwhile: what it
        // wrote stays there, and so does the entry, where it was. Looked at
        // while the claim is held (see ClaimAsMade), renamed over once let go:
        // a daemon hides an open file renamed over.
        if (known)
            error = ClaimAsMade(toDir, to, made);
        if (error && error != EEXIST)
            removeClaim(); // the look failed: the claim may stand
        close(claimed);
        if (error)
            return error;
        if (renameat(fromDir, from, toDir, to) == 0) {
            note.RenamedOver();
            KeepTimesOverRename(toDir, to, before);
            return 0;
        }
        error = errno;
        removeClaim();
        return error;
    }
    // A folder claims the name with an empty folder of our own, renamed over.
    const int claimed = MakeFolderAndOpen(toDir, to);
    if (claimed < 0)
        return -claimed;
    CopyTakesItsNameIn(from, toDir, to); // a move's copy: its note learns the folder made
    if (renameat(fromDir, from, toDir, to) == 0) {
        close(claimed);
        return 0;
    }
    error = errno;
    // Refused (FAT through fusefat): this file system renames no folder over
    // another. A plain rename is no way out there: it empties a folder that
    // holds anything, its entries lost. So the folder we made becomes the
    // folder, and the entries move into it one by one. Asked anew each time:
    // the refusal costs two calls, and a device number may come to another
    // file system after an unmount.
    // What runs killed during such a move left of their claims goes first.
    if (error == EPERM) {
        SweepNameClaimsOfEndedRuns();
        error = MoveFolderByEntries(fromDir, from, claimed);
    }
    if (error)
        RemoveOwnFolder(toDir, to, claimed);
    close(claimed);
    return error;
}

int RenameWithoutReplacing(const char* from, const char* to, bool isFolder) {
    return RenameWithoutReplacing(AT_FDCWD, from, AT_FDCWD, to, isFolder);
}

// How CopyRange reaches the bytes: the kernel's copy and sendfile each
// until the file systems refuse it the first time (for a move's tree: the
// first time for any of its files; the ways left always reach them).
struct CopyWays {
    bool copyRange = true;
    bool sendfile = true;
    bool copiedAny = false;
    off_t outAt = 0; // where the output's own offset stands (a new file's: its start)
};

// Copies the bytes of `in` from `at` up to `to` (or its end, when sooner) to
// the same place in `out`; `at` ends where the copy ended. 0 or an errno.
int CopyRange(int in, int out, off_t& at, off_t to, CopyWays& ways) {
    while (at < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - at, off_t{1} << 30));
        if (ways.copyRange) {
            off_t outAt = at;
            const ssize_t n = copy_file_range(in, &at, out, &outAt, want, 0);
            if (n > 0) {
                ways.copiedAny = true;
                continue;
            }
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (ways.copiedAny ||
                (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF))
                return errno;
            ways.copyRange = false;
        }
        if (ways.outAt != at) {
            if (lseek(out, at, SEEK_SET) < 0)
                return errno;
            ways.outAt = at;
        }
        if (ways.sendfile) {
            const ssize_t n = sendfile(out, in, &at, want);
            if (n > 0) {
                ways.copiedAny = true;
                ways.outAt += n;
                continue;
            }
            if (n == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (ways.copiedAny || (errno != EINVAL && errno != ENOSYS))
                return errno;
            ways.sendfile = false;
        }
        char buffer[65536];
        const ssize_t n = pread(in, buffer, std::min(want, sizeof buffer), at);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
            ways.outAt += w;
        }
        at += n;
    }
    return 0;
}

// Copies the bytes of `in` from `at` up to `to` (or its end, when sooner) to
// the same place in `out`, leaving out every block of `block` bytes that
// holds only zeros: a hole there, as `cp` makes one, for a sparse file read
// where holes cannot be told (ntfs-3g, bindfs). `at` ends where the copy ended.
int CopyRangeKeepingZerosOut(int in, int out, off_t& at, off_t to, std::size_t block) {
    std::vector<char> buffer(std::max<std::size_t>(block, 128 << 10) / block * block);
    while (at < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - at, off_t(buffer.size())));
        const ssize_t n = pread(in, buffer.data(), want, at);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const std::size_t part = std::min<std::size_t>(block, static_cast<std::size_t>(n - done));
            const char* bytes = buffer.data() + done;
            const bool zeros = bytes[0] == 0 && std::memcmp(bytes, bytes + 1, part - 1) == 0;
            for (std::size_t put = 0; !zeros && put < part;) {
                const ssize_t w = pwrite(out, bytes + put, part - put, at + done + static_cast<off_t>(put));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return w < 0 ? errno : EIO;
                put += static_cast<std::size_t>(w);
            }
            done += static_cast<ssize_t>(part);
        }
        at += n;
    }
    return 0;
}

// Copies the bytes of one open file, looked at through it as `st`, to
// another, a new empty one, with its holes: only the parts that hold data are copied, so a sparse disk image
// takes no more room in its copy than where it lies. A sparse file (fewer
// blocks than its length needs, cp's rule) also leaves out the runs of zeros
// its file system shows as data. Onto a file system that holds no holes
// (FAT: fusefat refuses a write past a file's end) a file is copied whole
// from its first hole on. An ordinary file is never scanned for zeros, and
// its target's file system is asked about holes only once one is met. The
// copy ends at the length the look saw once its data reaches there.
// `ways`: how the bytes may go, as the files copied before found it.
int CopyBytes(int in, int out, const struct stat& st, CopyWays& ways) {
    struct stat written {};
    int holesKept = -1; // not asked yet
    const auto keepsHoles = [&] {
        if (holesKept < 0)
            holesKept = HoldsHoles(out) ? 1 : 0;
        return holesKept == 1;
    };
    std::size_t block = 0;
    if (S_ISREG(st.st_mode) && st.st_blocks * 512 < st.st_size && keepsHoles() && fstat(out, &written) == 0)
        block = static_cast<std::size_t>(std::clamp<blksize_t>(written.st_blksize, 512, 1 << 20));
    ways.copiedAny = false;
    ways.outAt = 0;
    off_t at = 0;
    // No longer than a block, and that block there: data all along, no hole to look for.
    const bool oneBlock = st.st_size <= st.st_blksize && st.st_blocks * 512 >= st.st_size;
    if (oneBlock) {
        if (const int error = CopyRange(in, out, at, st.st_size, ways))
            return error;
        if (at == st.st_size)
            return 0;
    }
    while (!oneBlock) {
        off_t data = lseek(in, at, SEEK_DATA);
        off_t hole = -1;
        if (data < 0 && errno == ENXIO && (at >= st.st_size || keepsHoles()))
            break; // the end, or nothing but a hole from here
        if (data >= 0) {
            hole = lseek(in, data, SEEK_HOLE);
            if (hole < 0 && errno == ENXIO)
                break; // shorter now
        }
        if (data < 0 || hole < 0 || (data > at && !keepsHoles())) {
            // Holes cannot be told here, or not kept there: everything from `at` is data.
            data = at;
            hole = std::numeric_limits<off_t>::max();
        }
        at = data;
        if (const int error =
                block ? CopyRangeKeepingZerosOut(in, out, at, hole, block) : CopyRange(in, out, at, hole, ways))
            return error;
        if (at < hole)
            break; // the end
        if (at == st.st_size && !block)
            return 0; // written whole up to the length looked at: no hole at its end
    }
    // A hole at the end is the file's length, never data.
    struct stat now {};
    if (fstat(in, &now) != 0 || fstat(out, &written) != 0)
        return errno;
    if (now.st_size > written.st_size && ftruncate(out, now.st_size) != 0)
        return errno;
    return 0;
}

int CopyBytes(int in, int out, const struct stat& st) {
    CopyWays ways;
    return CopyBytes(in, out, st, ways);
}

// Gives `out` the mode and times of `st` (`asGiven`: see GiveShownTimes).
void KeepModeAndTimes(int out, const struct stat& st, bool asGiven = false, bool madeWithMode = false) {
    if (!madeWithMode)
        fchmod(out, st.st_mode & 0777);
    GiveShownTimes(out, nullptr, st, asGiven);
}

// The folders a sweep of leftovers has already listed in this run.
class SweptFolders {
public:
    // True the first time `folder` is asked for.
    bool FirstTime(const std::string& folder) {
        const std::lock_guard lock(m_mutex);
        return m_folders.insert(folder).second;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<std::string> m_folders;
};

// The writer's process id in a temporary's name, `prefix` + pid + "-" ... +
// ".tmp"; 0 for another name or a temporary of this process.
long OtherWriterOf(std::string_view name, const std::string& prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
        return 0;
    const char* digits = name.data() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return end == digits || *end != '-' || pid <= 0 || pid == getpid() ? 0 : pid;
}

// The open folder `fd` lists nothing but "." and "..".
bool IsEmptyFolder(int fd) {
    alignas(dirent64) char buffer[1024];
    bool empty = true;
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) {
            empty = empty && n == 0;
            break;
        }
        for (ssize_t at = 0; at < n && empty;) {
            const auto* de = reinterpret_cast<const dirent64*>(buffer + at);
            const char* name = de->d_name;
            empty = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
            at += de->d_reclen;
        }
        if (!empty)
            break;
    }
    lseek(fd, 0, SEEK_SET);
    return empty;
}

// Makes the folder `name` in `dir` (failing when the name is taken: a folder
// made meanwhile is never merged into) and opens it; -errno on failure. It
// is opened by its name after it is made, so what opens is taken only as
// what a making gives, an empty folder: a folder put at the name in between,
// the user's own private one above all, is never copied into nor taken for
// the one made (EEXIST). An empty one there loses nothing.
int MakeFolderAndOpen(int dir, const char* name) {
    if (mkdirat(dir, name, 0700) != 0)
        return -errno;
    const int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        unlinkat(dir, name, AT_REMOVEDIR); // the folder made goes again, while it is empty
        return -error;
    }
    if (!IsEmptyFolder(fd)) {
        close(fd);
        return -EEXIST;
    }
    return fd;
}

// Creates a new empty file with a unique temporary name of `kind` (a copy's,
// a save's) in the open folder `dirFd`; its descriptor and `name`, or -1
// with errno set.
int CreateTemporaryAt(int dirFd, std::string_view kind, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(NameOf(UniqueTempName(".", kind)));
        const int out = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (out >= 0 || errno != EEXIST)
            return out;
    }
    errno = EEXIST;
    return -1;
}

// A move's watch on its source where a write in place changes neither a
// file's size nor its times (fusefat, the file system that numbers its
// entries anew): there the looks the copy takes cannot tell a write, and
// the kernel's inotify does, for every write through this machine. Each
// folder of the source (a file moved alone: the file) is watched from
// before its copy begins, so a file written from the start of its copy on
// is known by its path below the top ("" for the top). Where no watch can
// be had, every file counts as written: the source stays whole.
class SourceWatch final : public SourceWrites {
public:
    SourceWatch() = default;
    SourceWatch(const SourceWatch&) = delete;
    SourceWatch& operator=(const SourceWatch&) = delete;
    ~SourceWatch() override {
        if (m_fd >= 0)
            close(m_fd);
    }

    // The source's top, opened: watched only where a write may go untold.
    void Begin(int top) {
        m_on = !HasStableInodes(top);
        if (m_on && (m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) < 0)
            m_blind = true;
    }
    bool On() const { return m_on; }
    // The top, a file moved alone, opened.
    void WatchFile(int fd) { Add(fd, IN_MODIFY, ""); }
    // The open folder `fd`, the entry `name` of the folder entered last (the
    // top itself when none is), from now until the move is done.
    void EnterFolder(int fd, const char* name) {
        m_folders.push_back(m_folders.empty() ? std::string() : PathOf(name));
        Add(fd, IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_ONLYDIR, m_folders.back());
        // Made before its copy lists it, it is no change (WrittenIn).
        Begins(m_folders.back());
    }
    void LeaveFolder() { m_folders.pop_back(); }
    // The path below the top of the entry `name` of the folder entered last.
    std::string PathOf(const char* name) const {
        return m_folders.empty() || m_folders.back().empty() ? std::string(name) : m_folders.back() + "/" + name;
    }
    // The file at `path` begins to be copied: what was written before is in the copy.
    void Begins(const std::string& path) {
        Drain();
        m_written.erase(path);
    }
    // The file at `path` was written since its copy began.
    bool Written(const std::string& path) override {
        Drain();
        return m_blind || m_written.contains(path);
    }
    bool WrittenIn(const std::string& path) override {
        Drain();
        if (m_blind || (path.empty() && !m_written.empty()))
            return true;
        const std::string inside = path + "/";
        return std::any_of(m_written.begin(), m_written.end(),
                           [&](const std::string& written) { return written == path || written.starts_with(inside); });
    }
    // Takes out of `taken` every file written since its copy began, so its
    // removal leaves it; true when that is the top, a file moved alone.
    bool LeaveOutWritten(CopiedEntry& taken) {
        if (!m_on)
            return false;
        Drain();
        if (m_blind)
            return LeaveOutFiles(taken);
        bool top = false;
        for (const std::string& path : m_written)
            top = LeaveOut(taken, path) || top;
        return top;
    }

private:
    void Add(int fd, uint32_t mask, const std::string& path) {
        if (!m_on || m_blind)
            return;
        const int wd = inotify_add_watch(m_fd, ("/proc/self/fd/" + std::to_string(fd)).c_str(), mask);
        if (wd < 0)
            m_blind = true;
        else
            m_paths[wd] = path;
    }
    void Drain() {
        if (!m_on || m_blind)
            return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // EAGAIN: nothing more for now
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW)
                    m_blind = true;
                const auto folder = m_paths.find(event->wd);
                if (folder == m_paths.end() || (event->mask & IN_IGNORED))
                    continue;
                const std::string name = event->len ? std::string(event->name) : std::string();
                m_written.insert(folder->second.empty() ? name
                                 : name.empty()         ? folder->second
                                                        : folder->second + "/" + name);
            }
        }
    }
    // Takes the entry at `path` out of `entry`; true for the top itself.
    static bool LeaveOut(CopiedEntry& entry, std::string_view path) {
        if (path.empty())
            return true;
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        CopiedEntry* at = entry.Find(name);
        if (!at)
            return false;
        if (slash == std::string_view::npos)
            at->leftOut = true;
        else
            LeaveOut(*at, path.substr(slash + 1));
        return false;
    }
    static bool LeaveOutFiles(CopiedEntry& entry) {
        if (!S_ISDIR(entry.mode))
            return true;
        for (CopiedEntry& inside : entry.inside)
            inside.leftOut = inside.leftOut || LeaveOutFiles(inside);
        return false;
    }

    bool m_on = false;
    bool m_blind = false;
    int m_fd = -1;
    std::unordered_map<int, std::string> m_paths; // a watch's folder, by its descriptor
    std::vector<std::string> m_folders;           // the folders entered, the last innermost
    std::unordered_set<std::string> m_written;    // paths written, as watched
};

// How a move's temporary tree marks what it makes (kCopyMark): its top
// carries the tree's name until it is whole, all inside `inside` as long.
// `watch`: the move's watch on its source. `timesAsGiven`: the target's
// file system shows times as given (ShowsTimesAsGiven), asked once a move.
struct TreeMark {
    std::string top;
    std::string inside; // top + "/"
    SourceWatch* watch = nullptr;
    bool timesAsGiven = false;
    mutable CopyWays ways;  // as the tree's files before found them
    mode_t newFileBits = 0; // ModeNewFilesGet of the target folder
    // A move's source goes once copied: read without a new access time, which
    // would write each file's inode for nothing, until that is refused (a
    // file of another owner).
    mutable bool noAccessTime = true;
};

// fusefat frees another file's clusters when it removes a name whose
// directory entries cross from one of its folder's clusters into the next,
// and a rename removes the old name: a stick there takes no temporary that
// is renamed. A copy claims its name with a new file of its own (noted, so
// that a run killed while it writes leaves nothing behind, NameClaims.h),
// writes the bytes straight into it and reads them back past the cache: a
// copy that does not read back as its source fails, and goes. `made`, when
// given, learns what was made.
int CopyIntoClaimAt(int in, const struct stat& st, int dirFd, const char* name, EntryStat* made = nullptr) {
    NameClaimNote note(in, st, dirFd, name);
    const int out = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
        return errno;
    struct stat claim {};
    if (fstat(out, &claim) == 0)
        note.Made(claim);
    int error = CopyBytes(in, out, st);
    if (!error)
        KeepModeAndTimes(out, st);
    if (!error && made && LookAtFd(out, made) != 0) {
        error = errno;
        *made = {};
    }
    if (close(out) != 0 && !error)
        error = errno;
    if (!error) {
        // Read anew once closed (fusefat reads zeros through the handle that
        // wrote), past this machine's cache: what the daemon keeps.
        const int check = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat now {};
        long long budget = std::numeric_limits<long long>::max();
        if (check >= 0)
            posix_fadvise(check, 0, 0, POSIX_FADV_DONTNEED);
        if (check < 0 || fstat(check, &now) != 0 || !S_ISREG(now.st_mode) || now.st_size != st.st_size ||
            !SameBytesOf(check, in, st.st_size, budget))
            error = EIO;
        if (check >= 0)
            close(check);
    }
    if (error)
        unlinkat(dirFd, name, 0);
    else
        note.RenamedOver();
    return error;
}

// Copies the regular file `in` to the new entry dirFd/name (which must not
// exist). With `throughTemporary` the bytes go to a temporary name that gets
// `name` only when they are all there, so a truncated file never shows under
// a real name even when the process dies part way. Without it the file is
// part of a move's temporary `tree` (its `top` when it is the tree itself).
// On failure the file we made, and only that, is removed. `made`, when
// given, learns what was made, from the descriptor it was written through.
// `st` is the look at `in` through it, as its copy begins.
int CopyRegularInto(int in, const struct stat& st, int dirFd, const char* name, bool throughTemporary,
                    const TreeMark* tree = nullptr, bool top = false, EntryStat* made = nullptr) {
    std::string temp;
    // 0600 until the bytes are all there: no one else opens it meanwhile.
    // Inside a move's tree, which only its owner may enter until it is whole,
    // a file is made with its mode where that is kept as given; it must stay
    // the owner's to mark.
    if (throughTemporary && !HasStableInodes(dirFd))
        return CopyIntoClaimAt(in, st, dirFd, name, made);
    const mode_t mode = st.st_mode & 0777;
    const bool madeWithMode = tree && !top && (mode & 0600) == 0600 && (mode & tree->newFileBits) == mode;
    const int out = throughTemporary ? CreateTemporaryAt(dirFd, kCopyTempKind, 0600, temp)
                                     : openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                              madeWithMode ? mode : 0600);
    if (out < 0)
        return errno;
    const char* written = throughTemporary ? temp.c_str() : name;
    const bool unmarkWhenWhole = throughTemporary || top;
    const bool marked = throughTemporary ? MarkCopy(out, temp)
                        : tree           ? MarkCopy(out, top ? tree->top : tree->inside)
                                         : false;
    int error = tree ? CopyBytes(in, out, st, tree->ways) : CopyBytes(in, out, st);
    if (!error && marked && unmarkWhenWhole)
        error = UnmarkCopy(out);
    if (!error)
        KeepModeAndTimes(out, st, tree && tree->timesAsGiven, madeWithMode);
    if (!error && made && LookAtFd(out, made) != 0) {
        error = errno;
        *made = {};
    }
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && throughTemporary)
        error = RenameWithoutReplacing(dirFd, written, dirFd, name, false);
    if (error)
        unlinkat(dirFd, written, 0);
    return error;
}

struct OwnTop;
int CopyTreeAt(int srcDir, const char* srcName, int dstDir, const char* dstName, bool underRealNames,
               const OwnTop* skip, const TreeMark* tree = nullptr, bool top = false, EntryStat* made = nullptr,
               CopiedEntry* taken = nullptr, unsigned char listedType = DT_UNKNOWN);

// What CopyTreeAt gives for a move's file that changed while it was copied.
constexpr int kChangedWhileCopied = -2;
static_assert(kChangedWhileCopied != kNotTheListedEntry);
// What CopyTreeAt gives for a move that met its own copy in its source.
constexpr int kMetItsOwnCopy = -3;
static_assert(kMetItsOwnCopy != kNotTheListedEntry && kMetItsOwnCopy != kChangedWhileCopied);

// The folder a folder's copy makes first: all else it makes lies inside.
// Where two roads to one disk cannot be told apart (a view whose mount
// table names no folder), the copy's source may show it, and then all it
// made, by the other road.
struct OwnTop {
    struct stat made {};
    int fd = -1;                       // held; the copy's own, 0700 while it is made
    const char* name = nullptr;        // its name where it was made
    const std::string* mark = nullptr; // a move's tree: what its entries carry
    bool refuse = false;               // a move: met in its source, it is into itself
};

// The open folder `in`, srcName in its folder (`st`, as looked at), is
// `top`. On one device its number tells. On another, a view may show it by
// the number it has below or by one of its own: a folder of its name or
// number is asked whether a name just made in `top` shows in it. What
// cannot be asked is not it: the copy, which makes names there, fails too.
bool IsOwnTop(int in, const char* srcName, const struct stat& st, const OwnTop& top) {
    if (st.st_dev == top.made.st_dev)
        return st.st_ino == top.made.st_ino;
    if (st.st_ino != top.made.st_ino && std::strcmp(srcName, top.name) != 0)
        return false;
    // Only a view (FUSE) shows another disk's folder. A stick's daemon shows
    // its own image only, and a name made and removed there to ask could
    // cost another file its clusters (see CopyIntoClaimAt).
    if (!HasStableInodes(top.fd) && !IsOnFuse(in))
        return false;
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Short: fewer directory entries for a stick's daemon to remove
        // (see CopyIntoClaimAt). Drawn anew each time, never one a source holds already, as a name
        // left by a killed run would be. Only the copy writes in `top`; a
        // name it copied there is passed by.
        char probe[16];
        std::snprintf(probe, sizeof probe, ".~yf%08x", static_cast<unsigned>(random()));
        if (mkdirat(top.fd, probe, 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (top.mark) { // a killed move's sweep takes it with the tree
            const int fd = openat(top.fd, probe, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                MarkCopy(fd, *top.mark);
                close(fd);
            }
        }
        struct stat seen {};
        const bool shows = fstatat(in, probe, &seen, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(seen.st_mode);
        unlinkat(top.fd, probe, AT_REMOVEDIR);
        return shows;
    }
    return false;
}

// What the open file `in` is as its copy begins, once the clock has moved
// past its last change: a write from then on gives it another change time,
// even where change times are kept to the clock's tick. False with errno.
bool SeenAsCopyBegins(int in, EntryStat& seen) {
    for (int waited = 0;; ++waited) {
        if (LookAtFd(in, &seen) != 0)
            return false;
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const bool past = now.tv_sec > seen.st_ctim.tv_sec ||
                          (now.tv_sec == seen.st_ctim.tv_sec && now.tv_nsec > seen.st_ctim.tv_nsec);
        // A time ahead of the clock (another machine's) is never waited out.
        if (past || waited >= 20)
            return true;
        const struct timespec tick { 0, 1'000'000 };
        nanosleep(&tick, nullptr);
    }
}

// The open file was not written to, truncated or changed otherwise between
// the two looks.
bool SameFileContent(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
           before.st_ctim.tv_nsec == after.st_ctim.tv_nsec && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// Copies every entry of the open folder `in` (taken over and closed) into the
// open, new folder `out`. `underRealNames`: the copy is made under the names
// it keeps (a copy, not a move's temporary tree), so it goes on past entries
// that fail, keeping only whole files, and the first failure is the result;
// otherwise it stops at the first failure. `skip` is the copy's own top,
// never copied: its source may hold it, by another road. `tree`, `taken`:
// see CopyTreeAt.
int CopyFolderContents(int in, int out, bool underRealNames, const OwnTop* skip, const TreeMark* tree = nullptr,
                       CopiedEntry* taken = nullptr) {
    DIR* dir = fdopendir(in);
    if (!dir) {
        const int error = errno;
        close(in);
        return error;
    }
    int first = 0;
    errno = 0;
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        CopiedEntry entry;
        const int error =
            CopyTreeAt(in, n, out, n, underRealNames, skip, tree, false, nullptr, taken ? &entry : nullptr, de->d_type);
        if (!error && taken && entry.mode != 0) {
            entry.name = n;
            taken->inside.push_back(std::move(entry));
        }
        // An entry that went while it was copied is what the failure names.
        if (error == ENOENT && taken && !first)
            taken->missing = entry.missing.empty() ? std::string(n) : n + ("/" + entry.missing);
        if (error && !first)
            first = error;
        if (error && !underRealNames)
            break;
        errno = 0;
    }
    if (!first && errno)
        first = errno;
    closedir(dir);
    if (taken)
        taken->Index();
    return first;
}

// Copies srcDir/srcName to dstDir/dstName, which must not exist: folders
// entry by entry, links as links, never following one; every entry is made
// exclusively, so nothing there is ever replaced, and a file that fails is
// removed (see CopyFolderContents for `underRealNames`, `skip`). A move's
// temporary `tree` marks the files and folders it makes, its `top` until it
// is whole; met in its source, the move gives kMetItsOwnCopy.
// `made`, when given, learns what was made at dstDir/dstName, from the
// descriptor the copy made it through (a link, made by a name, from a look
// right after: only a link is taken for it, never a folder). `taken`, when
// given (a move's copy), learns what was copied as the copy saw it as it
// began to read it; a file that changed while it was copied is no copy of
// it: inside the tree its copy goes again and it is left out of `taken`,
// at the top the copy fails with kChangedWhileCopied. `listedType`: the
// type its folder's listing gave the entry; one listed as a file is opened
// as one without a look by its name first, the look through what opened
// deciding (anything else there by then is looked at by its name).
int CopyTreeAt(int srcDir, const char* srcName, int dstDir, const char* dstName, bool underRealNames,
               const OwnTop* skip, const TreeMark* tree, bool top, EntryStat* made, CopiedEntry* taken,
               unsigned char listedType) {
    EntryStat st{};
    if (listedType != DT_REG && LookAt(srcDir, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlinkat(srcDir, srcName, target.data(), target.size());
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= target.size())
            return EAGAIN; // the link grew since it was looked at: never a cut-off target
        target[static_cast<size_t>(n)] = 0;
        if (symlinkat(target.data(), dstDir, dstName) != 0)
            return errno;
        if (made && (LookAt(dstDir, dstName, made, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(made->st_mode))) {
            *made = {}; // not known: nothing is taken for it
            return EEXIST;
        }
        if (taken)
            taken->Note(st);
        return 0;
    }
    if (listedType == DT_REG || S_ISREG(st.st_mode)) {
        const auto lookAgain = [&] {
            return CopyTreeAt(srcDir, srcName, dstDir, dstName, underRealNames, skip, tree, top, made, taken);
        };
        constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        const bool noAccessTime = taken && tree && tree->noAccessTime;
        int in = openat(srcDir, srcName, noAccessTime ? kFlags | O_NOATIME : kFlags);
        if (in < 0 && noAccessTime && errno == EPERM) {
            tree->noAccessTime = false;
            in = openat(srcDir, srcName, kFlags);
        }
        if (in < 0)
            return listedType == DT_REG && errno == ELOOP ? lookAgain() : errno;
        EntryStat seen{};
        struct stat after {};
        if (taken ? !SeenAsCopyBegins(in, seen) : LookAtFd(in, &seen) != 0) {
            const int error = errno;
            close(in);
            return error;
        }
        if (!S_ISREG(seen.st_mode)) {
            close(in);
            return listedType == DT_REG ? lookAgain() : EAGAIN; // another entry since the look
        }
        SourceWatch* watch = taken && tree ? tree->watch : nullptr;
        if (watch && top) {
            watch->Begin(in);
            watch->WatchFile(in);
        }
        const std::string path = watch && watch->On() && !top ? watch->PathOf(srcName) : std::string();
        if (watch)
            watch->Begins(path);
        const int error = CopyRegularInto(in, seen, dstDir, dstName, underRealNames, tree, top, made);
        const bool changed =
            taken && !error &&
            (fstat(in, &after) != 0 || !SameFileContent(seen, after) || (watch && watch->Written(path)));
        close(in);
        if (error || !taken)
            return error;
        if (!changed) {
            taken->Note(seen);
            return 0;
        }
        if (top)
            return kChangedWhileCopied; // the caller removes it, known by what it made
        unlinkat(dstDir, dstName, 0);   // in the move's own folder, which no one else may write
        return 0;
    }
    if (!S_ISDIR(st.st_mode))
        return EOPNOTSUPP; // devices, pipes and sockets are not copied

    const int in = openat(srcDir, srcName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    if (taken && LookAtFd(in, &st) != 0) {
        const int error = errno;
        close(in);
        return error;
    }
    // What the act made is never copied: a copy takes its source as it was.
    if (skip && IsOwnTop(in, srcName, st, *skip)) {
        close(in);
        return skip->refuse ? kMetItsOwnCopy : 0;
    }
    const int out = MakeFolderAndOpen(dstDir, dstName);
    if (out < 0) {
        close(in);
        return -out;
    }
    OwnTop own;
    if (top) {
        own = {{}, out, dstName, tree ? &tree->inside : nullptr, true};
        if (fstat(out, &own.made) != 0) {
            const int error = errno;
            close(in);
            close(out);
            return error;
        }
        skip = &own;
    }
    if (made && LookAtFd(out, made) != 0) {
        const int error = errno;
        *made = {};
        close(in);
        close(out);
        return error;
    }
    const bool marked = tree && MarkCopy(out, top ? tree->top : tree->inside);
    if (taken)
        taken->Note(st);
    SourceWatch* watch = taken && tree ? tree->watch : nullptr;
    if (watch && top)
        watch->Begin(in);
    if (watch)
        watch->EnterFolder(in, srcName);
    int error = CopyFolderContents(in, out, underRealNames, skip, tree, taken);
    if (watch)
        watch->LeaveFolder();
    if (!error && marked && top)
        error = UnmarkCopy(out);
    struct stat whole {};
    if (!error && marked && top && fstat(out, &whole) == 0)
        UnmarkInside(out, tree->inside, whole.st_dev);
    if (!error || underRealNames)
        KeepModeAndTimes(out, st, tree && tree->timesAsGiven);
    close(out);
    return error;
}

// 0 when the entry `name` of the open folder `dirFd` (`source`, as looked
// at) may leave its folder, else why not. A move that could not remove its
// source is refused before anything is copied.
int MayLeaveItsFolder(int dirFd, const std::string& name, const struct stat& source) {
    const std::string folder = ParentOf(name);
    if (faccessat(dirFd, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno; // EROFS for a read-only mount
    struct stat st {};
    if (fstatat(dirFd, folder.c_str(), &st, 0) != 0)
        return errno;
    // A sticky folder (/tmp) lets only an entry's owner, or the folder's, take it out.
    if ((st.st_mode & S_ISVTX) && geteuid() != 0 && source.st_uid != geteuid() && st.st_uid != geteuid())
        return EPERM;
    return 0;
}

} // namespace

int rg_fs_detail::PutBackInto(int dirFd, const char* hidden, int into, int depth) {
    const int in = openat(dirFd, hidden, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st {};
    std::vector<std::string> names;
    int error = fstat(in, &st) == 0 && NamesIn(in, names) ? 0 : errno;
    if (error)
        names.clear();
    // What cannot go stays, and the rest still goes back to its own name.
    for (const std::string& name : names) {
        struct stat entry {};
        struct stat there {};
        int failed = 0;
        if (fstatat(in, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            failed = errno;
        } else if (S_ISDIR(entry.st_mode) && entry.st_dev != st.st_dev) {
            failed = EBUSY; // a mount inside stays where it is
        } else if (const int inner = S_ISDIR(entry.st_mode)
                                         ? openat(into, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                         : -1;
                   inner >= 0 && fstat(inner, &there) == 0 && there.st_dev == st.st_dev) {
            // That folder was itself going aside entry by entry: its two pieces,
            // the one at the name known by what was opened.
            failed = depth >= 256 ? ELOOP : PutBackInto(in, name.c_str(), inner, depth + 1);
            close(inner);
        } else {
            if (inner >= 0)
                close(inner);
            failed = MoveEntryByEntries(in, name.c_str(), into, name.c_str(), S_ISDIR(entry.st_mode));
        }
        error = error ? error : failed;
    }
    if (!error)
        error = !HeldAt(dirFd, hidden, in) ? ENOENT : unlinkat(dirFd, hidden, AT_REMOVEDIR) == 0 ? 0 : errno;
    close(in);
    return error;
}

namespace rg_fs_detail {

FileResult MoveAcrossFileSystemsAt(int srcDir, const std::string& fromName, int dstDir, const std::string& toName,
                                   const std::string& shownTarget, const FileIdentity* listed, FileIdentity* moved) {
    // Held while the move runs: whether the source still has a name, once
    // another entry took its own, is asked of the hold.
    struct Hold {
        int fd;
        ~Hold() {
            if (fd >= 0)
                close(fd);
        }
    } const held{openat(srcDir, fromName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    EntryStat source{};
    if (held.fd < 0 || LookAtFd(held.fd, &source) != 0)
        return FileResult::FromErrno(errno);
    if (listed && !IsListedEntry(source, srcDir, *listed))
        return {FileStatus::NameChanged, 0};
    const bool isFolder = S_ISDIR(source.st_mode);
    if (isFolder && FolderHolds(source, dstDir))
        return {FileStatus::IntoItself, 0}; // onto a mount inside itself: it would copy its own copy forever
    if (const int error = MayLeaveItsFolder(srcDir, fromName, source))
        return FileResult::FromErrno(error);
    // A stick that loses entries as it renames (CopyIntoClaimAt) gets the
    // copy at its name from the start: a folder made there, each file
    // written into its claim. Killed meanwhile, the run leaves there only
    // whole files (a partial one goes at the next start); the source stays whole.
    const bool underRealName = !HasStableInodes(dstDir);
    const std::string temp(underRealName ? toName : std::string(NameOf(UniqueTempName(".", kCopyTempKind))));
    SourceWatch watch;
    TreeMark tree{temp, temp + "/", &watch, ShowsTimesAsGiven(dstDir), {}, ModeNewFilesGet(dstDir)};
    // The copy is known by what it was made as: another user who may write
    // the target folder may put anything at its hidden name meanwhile.
    // What it took is known as it saw it: only that goes from the source.
    EntryStat made{};
    CopiedEntry taken;
    // Where files keep no marks only this note tells a killed run's copy.
    // A file written at its name has a claim's note of its own.
    std::optional<PartialCopyNote> copyNote;
    if (underRealName)
        BeforeClaim(shownTarget);
    if (!underRealName || isFolder)
        copyNote.emplace(srcDir, fromName.c_str(), source, dstDir, temp.c_str(), underRealName);
    int error =
        CopyTreeAt(srcDir, fromName.c_str(), dstDir, temp.c_str(), underRealName, nullptr, &tree, true, &made, &taken);
    // Whole at its name, the copy is the user's: a later removal of the
    // source is no reason for a sweep to take it.
    if (!error && copyNote && underRealName)
        copyNote.reset();
    else if (!error && copyNote)
        copyNote->Copied(taken);
    const FileIdentity copy = IdentityOf(made);
    const bool madeKnown = made.st_ino != 0;
    if (moved)
        *moved = copy; // what the target name holds once the move is done
    bool claimed = false;
    if (!error && !underRealName) {
        BeforeClaim(shownTarget);
        error = RenameWithoutReplacing(dstDir, temp.c_str(), dstDir, toName.c_str(), isFolder);
        claimed = error == 0;
    }
    FileResult failed = error == kChangedWhileCopied ? FileResult{FileStatus::ChangedWhileRead, 0}
                        : error == kMetItsOwnCopy    ? FileResult{FileStatus::IntoItself, 0}
                                                     : FileResult::FromErrno(error);
    if (claimed) {
        // The rename took whatever the hidden name held by then: anything but
        // the copy goes back to that name, and stays there.
        failed = ListedOrBackAt(dstDir, temp.c_str(), dstDir, toName.c_str(), copy);
    }
    if (!failed.Ok()) {
        // Only the copy goes; what cannot be removed stays under its marked
        // temporary name, for a later sweep. At its real name the folder is
        // in the user's sight, and another program may save into it
        // meanwhile: it goes only while it holds nothing but whole copies of
        // the source's entries, read back. Else it stays, said so.
        if (madeKnown && underRealName && isFolder && !HoldsOnlyCopiesOf(dstDir, temp.c_str(), held.fd))
            return {FileStatus::PartlyCopied, error > 0 ? error : EIO};
        if (madeKnown) {
            const RemovingOwnCopy own(held.fd);
            RemoveListedAt(dstDir, temp, WithoutTime(copy));
        }
        if (failed.status == FileStatus::NameChanged)
            return failed;
        // Another entry put at the name meanwhile (a link the copy would not follow) is the reason.
        EntryStat now{};
        if (LookAt(srcDir, fromName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !IsListedEntry(now, srcDir, IdentityOf(source)))
            return {FileStatus::NameChanged, 0};
        // An entry inside that went while the copy read it (deleted or
        // renamed by the user's program): named, not the folder, which is there.
        const std::string missing = fromName + "/" + taken.missing;
        if (error == ENOENT && !taken.missing.empty() &&
            fstatat(srcDir, missing.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            failed.path = NativeToPath(missing);
        return failed;
    }
    // The copy was read by name: only the entry looked at above goes, and
    // only while it is at the name (see RemoveListedAt). Anything else put
    // there meanwhile stays, and the copy, of whatever it was, goes. Of
    // that entry only what the copy took, as it took it, goes: a file
    // written since, or put in a folder after the copy listed it, stays.
    // Where only the watch tells a write, it is read again right before
    // each removal.
    if (watch.On())
        taken.writes = &watch;
    bool begun = false;
    // A file of the folder taken aside and killed there is known at the next
    // start by its copy, whole at the new name.
    std::optional<MovedTreeNote> movedNote;
    if (isFolder && madeKnown)
        movedNote.emplace(srcDir, fromName.c_str(), source, dstDir, toName.c_str(), made);
    const FileResult removed = watch.LeaveOutWritten(taken) && !isFolder
                                   ? FileResult{FileStatus::ChangedWhileRead, 0}
                                   : RemoveListedAt(srcDir, fromName, IdentityOf(source), nullptr, &begun, &taken);
    if (removed.Ok())
        return removed; // done, or done but for a file another program still holds open (said)
    if (!begun && (removed.status == FileStatus::NameChanged || !isFolder)) {
        // Keep one, the untouched source: the copy goes only where a look
        // through any cache finds the source at its name, by its inode where
        // inode numbers are kept, or the source still has a name elsewhere,
        // or the copy is of another entry put at the name before the copy
        // read it. Anywhere else the copy may be all there is of the source,
        // and stays; put back beside its name, the message says where.
        FileIdentity stays = IdentityOf(source);
        stays.size = FileIdentity::kNotSeen; // written since, it stays as written
        stays.modifiedNs = FileIdentity::kNotSeen;
        const bool ofTheSource = taken.device == source.st_dev && (taken.mode & S_IFMT) == (source.st_mode & S_IFMT) &&
                                 (taken.inode == source.st_ino || !HasStableInodes(srcDir));
        // Renamed away by another hand, it keeps a name of its own, where a
        // link count tells that: not through FUSE, whose daemon keeps an
        // unlinked open file under a hidden name until it is closed.
        struct stat kept {};
        const bool awayFromItsName =
            removed.status == FileStatus::NameChanged || (removed.errorNumber == ENOENT && removed.path.IsEmpty());
        const bool named = awayFromItsName && !IsOnFuse(held.fd) && fstat(held.fd, &kept) == 0 && kept.st_nlink > 0;
        EntryStat now{};
        const bool there = LookAt(srcDir, fromName.c_str(), &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) == 0;
        if (!ofTheSource || named || (there && IsListedEntry(now, srcDir, stays))) {
            const RemovingOwnCopy own(held.fd);
            RemoveListedAt(dstDir, toName, WithoutTime(copy));
            // Gone from its name but kept under another: renamed away, not removed.
            return named && !there && removed.errorNumber == ENOENT ? FileResult{FileStatus::NameChanged, 0} : removed;
        }
        if (!there && errno == ENOENT && !isFolder && removed.path.IsEmpty())
            return {}; // removed by the user meanwhile: the copy is all there is, as inside a folder
    }
    // The target is complete; what is left of the source stays. No error
    // number: the source changed during the move.
    const bool changed = removed.status == FileStatus::NameChanged || removed.status == FileStatus::ChangedWhileRead;
    FileResult kept{FileStatus::SourceKept, changed ? 0 : removed.errorNumber};
    kept.path = removed.path; // beside its own name, taken meanwhile
    return kept;
}

} // namespace rg_fs_detail

namespace {

// Move across file systems: copy beside the target, claim the target name,
// then remove the source.
FileResult MoveAcrossFileSystems(const std::string& from, const std::string& to, bool isFolder) {
    if (isFolder) {
        // A folder moved below itself (onto a mount inside it) would copy its own copy forever.
        char* source = realpath(from.c_str(), nullptr);
        char* targetFolder = realpath(ParentOf(to).c_str(), nullptr);
        const bool inside = source && targetFolder &&
                            (std::string_view(targetFolder) == source ||
                             std::string_view(targetFolder).starts_with(std::string(source) + "/"));
        std::free(source);
        std::free(targetFolder);
        if (inside)
            return {FileStatus::Failed, EINVAL};
    }
    const std::string folder = ParentOf(to);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return FileResult::FromErrno(errno);
    RemoveStalePartialCopies(dirFd, folder);
    const FileResult result = MoveAcrossFileSystemsAt(AT_FDCWD, from, dirFd, std::string(NameOf(to)), to);
    close(dirFd);
    return result;
}

FileResult MoveNative(const std::string& from, const std::string& to, bool isFolder, bool mayCopy) {
    BeforeClaim(to);
    const int error = RenameWithoutReplacing(from.c_str(), to.c_str(), isFolder);
    if (error == EXDEV && mayCopy)
        return MoveAcrossFileSystems(from, to, isFolder);
    return FileResult::FromErrno(error);
}

bool NamesEqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && AsciiLower(x) != AsciiLower(y))
            return false;
    }
    return true;
}

// The entry `name` (`st`) of the open folder is a save's temporary as its
// writer made it: it carries the mark. A checked write killed between its
// two exchanges leaves another's file at its temporary's name, without it.
bool IsUnfinishedSave(int dirFd, const char* name, const struct stat& st) {
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool marked = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                        fgetxattr(fd, kUnfinishedMark, nullptr, 0) >= 0;
    close(fd);
    return marked;
}

// Removes what saves killed part way left in `folder`: temporaries of
// processes that no longer run, or older than ten minutes (a reused process
// id), and of those only the ones that still carry the mark of an unfinished
// write: where the file system keeps no mark, nothing is removed. A file
// found at such a name without it stays where it is: an exchange put it
// there, and whether it is the old file of a save that went through or
// another's file that came between two exchanges cannot be told apart.
// A live writer's temporary, ours above all, is never touched. Once per
// folder and run: the leftovers are of earlier runs, and listing a folder of
// 100,000 files at every save would cost more than the save.
void RemoveStaleSaveTemporaries(const std::string& folder) {
    static SweptFolders swept;
    if (!swept.FirstTime(folder))
        return;
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    const std::string prefix = std::string(kTempPrefix) + std::string(kSaveTempKind);
    const time_t now = time(nullptr);
    while (const dirent* de = readdir(dir)) {
        const long pid = OtherWriterOf(de->d_name, prefix);
        if (pid == 0)
            continue;
        struct stat st {};
        if (fstatat(dirFd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool gone = kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if ((gone || now - st.st_mtim.tv_sec > 600) && IsUnfinishedSave(dirFd, de->d_name, st))
            unlinkat(dirFd, de->d_name, 0);
    }
    closedir(dir);
}

// The folder lists an entry spelled exactly `name` (byte for byte).
bool FolderListsName(const std::string& folder, std::string_view name) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Unknown: count the name as taken.
    const int found = fd < 0 ? -1 : FindEntryName(fd, [&](std::string_view listed) { return listed == name; });
    if (fd >= 0)
        close(fd);
    return found != 0;
}

} // namespace

namespace rg_fs_detail {

namespace {

FileResult MoveNoReplaceUntold(const CWString& from, const CWString& to, bool mayCopy);

} // namespace

FileResult MoveNoReplace(const CWString& from, const CWString& to, bool mayCopy) {
    const FileResult moved = MoveNoReplaceUntold(from, to, mayCopy);
    if (moved.Ok()) {
        const std::string dst = PathToNative(to.View());
        struct stat st {};
        if (lstat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string src = PathToNative(from.View());
            while (src.size() > 1 && src.back() == '/')
                src.pop_back();
            SubfoldersChanged(ParentOf(dst));
            SubfoldersChanged(ParentOf(src));
        }
    }
    return moved;
}

namespace {

FileResult MoveNoReplaceUntold(const CWString& from, const CWString& to, bool mayCopy) {
    std::string src = PathToNative(from.View());
    std::string dst = PathToNative(to.View());
    if (src.empty() || HasNul(src) || HasNul(dst) || !IsValidNativeName(NameOf(dst)))
        return {FileStatus::InvalidName, 0};
    while (src.size() > 1 && src.back() == '/')
        src.pop_back();

    // The common case costs one call; everything else is sorted out after a refusal.
    if (src != dst && RenameNoReplaceAt(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str()) == 0)
        return {};

    struct stat source {};
    if (lstat(src.c_str(), &source) != 0)
        return FileResult::FromErrno(errno);
    const bool isFolder = S_ISDIR(source.st_mode);
    if (src == dst)
        return {FileStatus::SameFile, 0};

    struct stat target {};
    if (lstat(dst.c_str(), &target) == 0) {
        const std::string_view srcName = NameOf(src), dstName = NameOf(dst);
        if (target.st_dev != source.st_dev || target.st_ino != source.st_ino) {
            // Some case-insensitive mounts (FUSE FAT) number each spelling of
            // a name apart: the new spelling is the old entry when the folder
            // lists no entry spelled that way.
            if (srcName != dstName && NamesEqualIgnoringAsciiCase(srcName, dstName) && ParentOf(src) == ParentOf(dst) &&
                !FolderListsName(ParentOf(dst), dstName))
                return RenameThroughTemporaryAt(AT_FDCWD, src, dst, isFolder);
            return {FileStatus::AlreadyExists, EEXIST};
        }
        if (srcName == dstName)
            return {FileStatus::SameFile, 0}; // the same entry reached another way
        // A case-insensitive mount shows the old entry under the new spelling; a
        // hard link of the same file under another name is a real conflict.
        if (isFolder || source.st_nlink == 1 || NamesEqualIgnoringAsciiCase(srcName, dstName))
            return RenameThroughTemporaryAt(AT_FDCWD, src, dst, isFolder);
        return {FileStatus::AlreadyExists, EEXIST};
    }
    return MoveNative(src, dst, isFolder, mayCopy);
}

} // namespace

} // namespace rg_fs_detail

FileResult MoveFileNoReplace(const CWString& from, const CWString& to) {
    return MoveNoReplace(from, to, true);
}

FileResult RenameNoReplace(const CWString& path, std::u16string_view newName) {
    if (!IsValidNewName(newName))
        return {FileStatus::InvalidName, 0};
    std::string src = PathToNative(path.View());
    while (src.size() > 1 && src.back() == '/')
        src.pop_back();
    std::string parent = ParentOf(src);
    if (parent != "/")
        parent += '/';
    return MoveFileNoReplace(path, NativeToPath(parent + PathToNative(newName)));
}

bool rg_fs_detail::FolderHolds(const struct stat& folder, int dirFd) {
    int current = dup(dirFd);
    bool holds = false;
    for (int depth = 0; current >= 0 && depth < 4096; ++depth) {
        struct stat st {};
        if (fstat(current, &st) != 0)
            break;
        if (IsSameEntryByAnyRoad(st, folder)) {
            holds = true;
            break;
        }
        const int up = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat above {};
        if (up < 0 || fstat(up, &above) != 0 || (above.st_dev == st.st_dev && above.st_ino == st.st_ino)) {
            if (up >= 0)
                close(up);
            break; // the root
        }
        close(current);
        current = up;
    }
    if (current >= 0)
        close(current);
    return holds;
}

namespace {

// The entry `name` of the open folder `dirFd` is, at a look, what a copy
// made at that name: a plain file or a folder of ours carrying the name as
// its mark (kCopyMark).
bool IsCopyMade(int dirFd, const char* name) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool made = fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                      CarriesCopyMark(fd, name);
    close(fd);
    return made;
}

// Removes the entry `name` of the open folder `dirFd`, which no one else may
// change, when a copy made it: a plain file or folder of ours on `device`
// carrying `mark`, a folder only once all in it went the same way by
// `inside` (TreeMark). Links, devices, mounts, others' entries and all a
// copy did not make stay, and with them the folders that hold them; nothing
// is followed. True when it is gone.
bool RemoveCopyMadeAt(int dirFd, const char* name, std::string_view mark, std::string_view inside, dev_t device) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid() || st.st_dev != device ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    const bool isFolder = S_ISDIR(st.st_mode);
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0);
    int fd = openat(dirFd, name, flags);
    // A copy gives what it made its source's mode once it is whole; one of
    // ours, where no one else may change it, we may read for its mark.
    bool widened = false;
    if (fd < 0 && errno == EACCES) {
        widened = fchmodat(dirFd, name, (st.st_mode & 07777) | S_IRUSR | (isFolder ? S_IXUSR : 0), 0) == 0;
        fd = openat(dirFd, name, flags);
    }
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        !CarriesCopyMark(fd, mark) || (isFolder && fchmod(fd, 0700) != 0)) {
        if (widened)
            fchmodat(dirFd, name, st.st_mode & 07777, 0);
        if (fd >= 0)
            close(fd);
        return false;
    }
    if (!isFolder) {
        close(fd);
        return unlinkat(dirFd, name, 0) == 0;
    }
    // Ours and 0700 now: what is in it changes no more while it is emptied.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.emplace_back(n);
    }
    bool emptied = true;
    for (const std::string& n : names)
        emptied = RemoveCopyMadeAt(dirfd(dir), n.c_str(), inside, inside, device) && emptied;
    closedir(dir);
    return emptied && unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

namespace rg_fs_detail {

void RemoveStalePartialCopies(int dirFd, const std::string& folder) {
    static SweptFolders swept;
    if (swept.FirstTime(folder))
        RemoveDeadCopiesIn(dirFd);
}

void RemoveDeadCopiesIn(int dirFd) {
    const int listFd = dup(dirFd);
    if (listFd < 0)
        return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    const std::string prefix = std::string(kTempPrefix) + std::string(kCopyTempKind);
    std::vector<std::string> stale;
    while (const dirent* de = readdir(dir)) {
        const std::string_view name = de->d_name;
        const long pid = OtherWriterOf(de->d_name, prefix);
        if (pid == 0)
            continue;
        // Only a writer that is gone: a live one, of this run or another, is still copying.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH && IsCopyMade(dirFd, de->d_name))
            stale.emplace_back(name);
    }
    closedir(dir);
    if (stale.empty())
        return;
    // Each is looked at again and removed in a folder that only we may
    // change: in a shared folder another may put something else at the name
    // between a look and a removal. Marked itself, a run killed meanwhile
    // leaves it to be swept like a copy's.
    const std::string hold(NameOf(UniqueTempName(".", kCopyTempKind)));
    const int holdFd = MakeFolderAndOpen(dirFd, hold.c_str());
    if (holdFd < 0)
        return;
    // Another's empty folder put at its name is no such folder: nothing is swept.
    struct stat held {};
    if (fstat(holdFd, &held) != 0 || held.st_uid != geteuid() || (held.st_mode & 077) != 0) {
        close(holdFd);
        unlinkat(dirFd, hold.c_str(), AT_REMOVEDIR); // an empty folder only
        return;
    }
    MarkCopy(holdFd, hold);
    for (const std::string& name : stale) {
        struct stat st {};
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (RenameWithoutReplacing(dirFd, name.c_str(), holdFd, name.c_str(), isFolder) != 0)
            continue;
        if (RemoveCopyMadeAt(holdFd, name.c_str(), name, name + "/", st.st_dev))
            g_removedPartialCopies.fetch_add(1);
        else // what is left goes back where it was found
            RenameWithoutReplacing(holdFd, name.c_str(), dirFd, name.c_str(), isFolder);
    }
    close(holdFd);
    unlinkat(dirFd, hold.c_str(), AT_REMOVEDIR);
}

int CopyNoReplaceAt(const std::string& from, int dstDir, const char* dstName, const std::string& shownTarget,
                    bool* partlyCopied) {
    return CopyNoReplaceAt(AT_FDCWD, from.c_str(), dstDir, dstName, shownTarget, partlyCopied);
}

int RenameWithoutReplacingAt(int fromDir, const char* from, int toDir, const char* to, bool isFolder) {
    return RenameWithoutReplacing(fromDir, from, toDir, to, isFolder);
}

FileResult RenameThroughTemporaryAt(int dirFd, const std::string& from, const std::string& to, bool isFolder) {
    const std::string temp = UniqueTempName(ParentOf(from));
    int error = RenameWithoutReplacing(dirFd, from.c_str(), dirFd, temp.c_str(), isFolder);
    if (error)
        return FileResult::FromErrno(error);
    error = RenameWithoutReplacing(dirFd, temp.c_str(), dirFd, to.c_str(), isFolder);
    if (error) {
        RenameWithoutReplacing(dirFd, temp.c_str(), dirFd, from.c_str(), isFolder);
        return FileResult::FromErrno(error);
    }
    return {};
}

int CopyNoReplaceAt(int srcDir, const char* srcName, int dstDir, const char* dstName, const std::string& shownTarget,
                    bool* partlyCopied, const FileIdentity* listed) {
    if (partlyCopied)
        *partlyCopied = false;
    // The entry itself, never what a link there names: a listed link is
    // copied as a link, and the identity is checked on the descriptor the
    // copy reads, so nothing can be put at the name between check and copy.
    int in = openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0 && errno == ELOOP)
        in = openat(srcDir, srcName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    EntryStat st{};
    if (LookAtFd(in, &st) != 0) {
        const int error = errno;
        close(in);
        return error;
    }
    if (listed && !IsListedEntry(st, srcDir, *listed)) {
        close(in);
        return kNotTheListedEntry;
    }
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlinkat(in, "", target.data(), target.size());
        const int error = n < 0 ? errno : 0;
        close(in);
        if (n < 0)
            return error;
        if (static_cast<size_t>(n) >= target.size())
            return EAGAIN; // never a cut-off target
        target[static_cast<size_t>(n)] = 0;
        BeforeClaim(shownTarget);
        return symlinkat(target.data(), dstDir, dstName) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        if (FolderHolds(st, dstDir)) {
            close(in);
            return ELOOP; // into itself
        }
        // The folder is claimed by making it: one made by anyone else
        // meanwhile is never merged into.
        BeforeClaim(shownTarget);
        const int out = MakeFolderAndOpen(dstDir, dstName);
        if (out < 0) {
            close(in);
            return -out;
        }
        OwnTop own{{}, out, dstName, nullptr, false};
        fstat(out, &own.made);
        // Where a kill leaves the hidden file it was writing, the next start looks.
        const CopyTreeNote note(dstDir, dstName, own.made);
        const int error = CopyFolderContents(in, out, true, &own);
        KeepModeAndTimes(out, st);
        close(out);
        if (error && partlyCopied)
            *partlyCopied = true; // the folder stays, holding whole files only
        // The name is ours now: a failure inside must not read as a taken name.
        return error == EEXIST || error == ENOTEMPTY ? EIO : error;
    }
    if (!S_ISREG(st.st_mode)) {
        close(in);
        return EINVAL;
    }
    if (!HasStableInodes(dstDir)) {
        BeforeClaim(shownTarget);
        const int error = CopyIntoClaimAt(in, st, dstDir, dstName);
        close(in);
        return error;
    }
    // A file is written under a temporary name, so a half copy never shows
    // under the target name, and then given that name without replacing.
    std::string temp;
    const int out = CreateTemporaryAt(dstDir, kCopyTempKind, 0600, temp);
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    const bool marked = MarkCopy(out, temp);
    int error = CopyBytes(in, out, st);
    close(in);
    if (!error && marked)
        error = UnmarkCopy(out);
    if (!error)
        KeepModeAndTimes(out, st);
    if (close(out) != 0 && !error)
        error = errno;
    if (!error) {
        BeforeClaim(shownTarget);
        error = RenameWithoutReplacing(dstDir, temp.c_str(), dstDir, dstName, false);
    }
    if (error)
        unlinkat(dstDir, temp.c_str(), 0);
    return error;
}

} // namespace rg_fs_detail

FileResult TransferNoReplace(const CWString& from, const CWString& to, bool move) {
    if (move)
        return MoveFileNoReplace(from, to);
    const std::string dst = PathToNative(to.View());
    if (HasNul(dst) || !IsValidNativeName(NameOf(dst)))
        return {FileStatus::InvalidName, 0};
    FolderHandle folder;
    if (const FileResult opened = folder.Open(NativeToPath(ParentOf(dst))); !opened.Ok())
        return opened;
    return folder.CopyIn(from, NativeToPath(std::string(NameOf(dst))).View());
}

FileResult CopyFileTo(const CWString& from, const CWString& to, bool failIfExists) {
    const std::string src = PathToNative(from.View());
    const std::string dst = PathToNative(to.View());
    if (src.empty() || HasNul(src) || HasNul(dst) || !IsValidNativeName(NameOf(dst)))
        return {FileStatus::InvalidName, 0};

    const int in = open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // a pipe must not block us
    if (in < 0)
        return FileResult::FromErrno(errno);
    struct stat source {};
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        const bool folder = S_ISDIR(source.st_mode);
        close(in);
        return folder ? FileResult{FileStatus::IsAFolder, EISDIR} : FileResult{FileStatus::NotAFile, EINVAL};
    }

    struct stat target {};
    if (stat(dst.c_str(), &target) == 0) {
        const bool sameFile = target.st_dev == source.st_dev && target.st_ino == source.st_ino;
        if (sameFile || failIfExists || S_ISDIR(target.st_mode)) {
            close(in);
            if (sameFile) // onto itself: nothing to do unless the name had to be free
                return failIfExists ? FileResult{FileStatus::AlreadyExists, EEXIST} : FileResult{};
            if (S_ISDIR(target.st_mode))
                return {FileStatus::IsAFolder, EISDIR};
            return {FileStatus::AlreadyExists, EEXIST};
        }
    } else if (failIfExists && lstat(dst.c_str(), &target) == 0) {
        close(in); // a dangling link holds the name
        return {FileStatus::AlreadyExists, EEXIST};
    }

    std::string temp;
    const int out = CreateTempFileIn(ParentOf(dst), temp, 0600, kCopyTempKind);
    if (out < 0) {
        const int error = errno;
        close(in);
        return FileResult::FromErrno(error);
    }
    const bool marked = MarkCopy(out, NameOf(temp));
    int error = CopyBytes(in, out, source);
    close(in);
    if (!error && marked)
        error = UnmarkCopy(out);
    if (!error)
        KeepModeAndTimes(out, source);
    if (close(out) != 0 && !error)
        error = errno;
    if (!error) {
        if (failIfExists)
            error = RenameWithoutReplacing(temp.c_str(), dst.c_str(), false);
        else if (rename(temp.c_str(), dst.c_str()) != 0) // replacing was asked for
            error = errno;
    }
    if (error) {
        unlink(temp.c_str());
        return FileResult::FromErrno(error);
    }
    return {};
}

namespace {

// Fills a save's new temporary `out` (made 0600, so no one else opens it
// while it is written) with `bytes` and makes them durable; only then it
// takes the mode and owner of the file it will replace (`existing`, when
// there is one), else the mode a new file gets. A `marked` temporary loses
// its mark once its bytes are written and before it gets its name: a file
// under a user's name never carries it. 0 or the error.
int FillSaveTemporary(int out, const struct stat* existing, bool marked, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t w = write(out, bytes + done, size - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(w);
    }
    // Taken off before the bytes are durable: a crash before the final sync
    // then leaves an unmarked temporary, which no sweep removes (a hidden
    // leftover, never a lost file), and a save pays one sync, not two.
    if (marked && fremovexattr(out, kUnfinishedMark) != 0 && errno != ENODATA)
        return errno;
    fchmod(out, existing ? existing->st_mode & 07777 : NewFileMode()); // some mounts keep no modes
    if (existing) {
        if ((existing->st_uid != geteuid() || existing->st_gid != getegid()) &&
            fchown(out, existing->st_uid, existing->st_gid) != 0) {
            // only root may give a file away; the copy then belongs to us
        }
    }
    return fsync(out) != 0 ? errno : 0;
}

// The atomic write of both public forms: `replace` false never replaces
// anything at the name, so the name is claimed by the final rename itself.
FileResult WriteAtomically(const CWString& path, const void* data, std::size_t size, bool replace) {
    std::string target = PathToNative(path.View());
    if (target.empty() || HasNul(target))
        return {FileStatus::InvalidName, 0};
    if (!IsValidNativeName(NameOf(target)))
        return {FileStatus::InvalidName, NameOf(target).size() > NAME_MAX ? ENAMETOOLONG : EINVAL};
    struct stat st {};
    if (!replace && lstat(target.c_str(), &st) == 0)
        return {FileStatus::AlreadyExists, EEXIST};
    if (replace && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Write through a link (a settings file kept elsewhere) instead of replacing it.
        if (char* resolved = realpath(target.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const bool existed = replace && stat(target.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode))
        return {FileStatus::IsAFolder, EISDIR};
    // The rename below would replace a file an ordinary write may not change.
    if (existed && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return FileResult::FromErrno(errno);

    const std::string folder = ParentOf(target);
    RemoveStaleSaveTemporaries(folder);
    std::string temp;
    const int out = CreateTempFileIn(folder, temp, 0600, kSaveTempKind);
    if (out < 0)
        return FileResult::FromErrno(errno);
    const bool marked = MarkUnfinished(out);
    int error = FillSaveTemporary(out, existed ? &st : nullptr, marked, static_cast<const char*>(data), size);
    if (close(out) != 0 && !error)
        error = errno;
    if (!error && !replace)
        BeforeClaim(target);
    if (!error) {
        if (!replace)
            error = RenameWithoutReplacing(temp.c_str(), target.c_str(), false);
        else if (rename(temp.c_str(), target.c_str()) != 0)
            error = errno;
    }
    if (error) {
        unlink(temp.c_str());
        return FileResult::FromErrno(error);
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd); // make the rename itself durable
        close(dirFd);
    }
    return {};
}

} // namespace

FileResult WriteFileAtomically(const CWString& path, const void* data, std::size_t size) {
    return WriteAtomically(path, data, size, true);
}

FileResult WriteNewFileAtomically(const CWString& path, const void* data, std::size_t size) {
    return WriteAtomically(path, data, size, false);
}

namespace {

// A file time in nanoseconds since the epoch, held at the ends of what
// int64 counts (past 2262, before 1677) and never FileIdentity::kNotSeen.
std::int64_t NanosecondsOf(std::int64_t seconds, std::int64_t nanoseconds) {
    std::int64_t ns = 0;
    if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &ns) ||
        __builtin_add_overflow(ns, nanoseconds, &ns))
        return seconds < 0 ? FileIdentity::kNotSeen + 1 : INT64_MAX;
    return ns == FileIdentity::kNotSeen ? ns + 1 : ns;
}

// The birth time statx gave, kNotSeen for none; a zero one is none too
// (fusefat answers so for its files).
std::int64_t BornNsOf(const struct statx& sx) {
    if (!(sx.stx_mask & STATX_BTIME) || (sx.stx_btime.tv_sec == 0 && sx.stx_btime.tv_nsec == 0))
        return FileIdentity::kNotSeen;
    return NanosecondsOf(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
}

} // namespace

int rg_fs_detail::LookAt(int dirFd, const char* name, EntryStat* st, int flags) {
    struct statx sx {};
    if (statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME | kStatxMountWanted, &sx) !=
        0)
        return -1;
    st->generation = GenerationOf(dirFd, name, flags, sx);
    static_cast<struct stat&>(*st) = {};
    st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = sx.stx_ino;
    st->st_mode = sx.stx_mode;
    st->st_nlink = sx.stx_nlink;
    st->st_uid = sx.stx_uid;
    st->st_gid = sx.stx_gid;
    st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st->st_size = static_cast<off_t>(sx.stx_size);
    st->st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    st->st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st->st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    st->st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st->st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    st->bornNs = BornNsOf(sx);
    return 0;
}

int rg_fs_detail::LookAtFd(int fd, EntryStat* st) {
    return LookAt(fd, "", st, AT_EMPTY_PATH);
}

FileIdentity rg_fs_detail::IdentityOf(const EntryStat& st) {
    FileIdentity identity{(static_cast<std::uint64_t>(major(st.st_dev)) << 32) | minor(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
    identity.kind = st.st_mode & S_IFMT;
    if (!S_ISDIR(st.st_mode)) {
        identity.size = static_cast<std::int64_t>(st.st_size);
        identity.modifiedNs = NanosecondsOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    identity.bornNs = st.bornNs;
    identity.generation = st.generation;
    return identity;
}

FileIdentity rg_fs_detail::IdentityOf(const struct statx& sx) {
    FileIdentity identity{(static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor, sx.stx_ino};
    if (sx.stx_mask & STATX_TYPE)
        identity.kind = sx.stx_mode & S_IFMT;
    if (!S_ISDIR(sx.stx_mode)) {
        if (sx.stx_mask & STATX_SIZE)
            identity.size = static_cast<std::int64_t>(sx.stx_size);
        if (sx.stx_mask & STATX_MTIME)
            identity.modifiedNs = NanosecondsOf(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    }
    identity.bornNs = BornNsOf(sx);
    return identity;
}

void rg_fs_detail::DescribeFile(NamedFile& named, const EntryStat& st) {
    named.identity = IdentityOf(st);
    named.size = static_cast<std::int64_t>(st.st_size);
    named.modifiedNs = NanosecondsOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

namespace {

// The entry `name` of the open folder is what `expected` says the name came
// to: a regular file of that identity, or, for a link that came to nothing,
// a link that still comes to nothing.
bool EntryIsAsExpected(int dirFd, const char* name, const NamedFile& expected) {
    EntryStat st{};
    if (LookAt(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (expected.file)
        return S_ISREG(st.st_mode) && IdentityOf(st) == expected.identity;
    struct stat followed {};
    return expected.link && S_ISLNK(st.st_mode) && fstatat(dirFd, name, &followed, 0) != 0;
}

// What the swaps left at the temporary name `temp` of the open folder: the
// write's own file (`made`) is removed; another's file gets a name a user
// sees, `leaf` when free, else the first free " (k)" name (PutBackAt), so no later
// sweep of temporaries removes it. The native path it has now, or "" when
// nothing of another's is there.
std::string SetAsideAt(int dirFd, const std::string& folder, const std::string& temp, const std::string& leaf,
                       const EntryStat& made) {
    EntryStat st{};
    if (LookAt(dirFd, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (IdentityOf(st) == IdentityOf(made)) {
        unlinkat(dirFd, temp.c_str(), 0);
        return {};
    }
    std::string placed;
    if (PutBackAt(dirFd, temp.c_str(), leaf, S_ISDIR(st.st_mode), placed) == 0)
        return (folder == "/" ? folder : folder + "/") + placed;
    return (folder == "/" ? folder : folder + "/") + temp; // said where it is, at least
}

} // namespace

NamedFile LookUpName(const CWString& path) {
    NamedFile found;
    const std::string native = PathToNative(path.View());
    EntryStat st{};
    if (native.empty() || HasNul(native) || LookAt(AT_FDCWD, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return found;
    found.exists = true;
    found.link = S_ISLNK(st.st_mode);
    if (found.link && LookAt(AT_FDCWD, native.c_str(), &st, 0) != 0)
        return found; // a link to nothing
    found.file = S_ISREG(st.st_mode);
    DescribeFile(found, st);
    if (char* resolved = realpath(native.c_str(), nullptr)) {
        found.resolved = NativeToPath(resolved);
        std::free(resolved);
    }
    return found;
}

namespace {

// The file `name` of the open folder `dirFd`, read anew past the cache,
// holds exactly `bytes`.
bool ReadsBackAs(int dirFd, const char* name, std::string_view bytes) {
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    struct stat st {};
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == bytes.size();
    std::vector<char> read(1 << 16);
    for (std::size_t at = 0; same && at < bytes.size();) {
        const ssize_t got = pread(fd, read.data(), std::min(read.size(), bytes.size() - at), static_cast<off_t>(at));
        same = got > 0 && std::memcmp(read.data(), bytes.data() + at, static_cast<std::size_t>(got)) == 0;
        at += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    close(fd);
    return same;
}

} // namespace

FileResult WriteFileAtomicallyIfStill(const CWString& path, std::string_view bytes, const NamedFile& expected,
                                      NamedFile* written, CWString* setAside, const FileIdentity* folderIdentity) {
    if (setAside)
        setAside->Empty();
    if (g_hasWriteAnswer.load(std::memory_order_relaxed))
        return WriteAnswer()(path);
    const FileResult changed{FileStatus::NameChanged, 0};
    std::string target = PathToNative(path.View());
    if (target.empty() || HasNul(target))
        return {FileStatus::InvalidName, 0};
    if (!IsValidNativeName(NameOf(target)))
        return {FileStatus::InvalidName, NameOf(target).size() > NAME_MAX ? ENAMETOOLONG : EINVAL};
    struct stat own {};
    const bool exists = lstat(target.c_str(), &own) == 0;
    if (exists != expected.exists || (exists && S_ISLNK(own.st_mode) != expected.link))
        return changed;
    if (expected.exists && !expected.file && (!expected.link || !expected.resolved.IsEmpty())) {
        // A folder, a pipe or a device: no write replaces it.
        struct stat followed {};
        const bool folder = stat(target.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode);
        return folder ? FileResult{FileStatus::IsAFolder, EISDIR} : FileResult{FileStatus::NotAFile, EINVAL};
    }
    if (expected.link && expected.file) {
        // Written through the link, into the file it came to: the check
        // below looks at that file's own entry.
        char* resolved = realpath(target.c_str(), nullptr);
        if (!resolved)
            return changed;
        target = resolved;
        std::free(resolved);
    }
    const std::string folder = ParentOf(target);
    const std::string leaf(NameOf(target));
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return FileResult::FromErrno(errno);
    if (folderIdentity && !IsListedFolder(dirFd, *folderIdentity)) {
        close(dirFd);
        return {FileStatus::FolderChanged, 0};
    }
    struct stat st {};
    const bool replace = expected.exists;
    if (replace ? !EntryIsAsExpected(dirFd, leaf.c_str(), expected)
                : fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        close(dirFd);
        return changed;
    }
    const bool existed = replace && expected.file && fstatat(dirFd, leaf.c_str(), &st, 0) == 0;
    // The rename below would replace a file an ordinary write may not change.
    if (existed && faccessat(dirFd, leaf.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        close(dirFd);
        return FileResult::FromErrno(error);
    }
    RemoveStaleSaveTemporaries(folder);
    std::string temp;
    const int out = CreateTemporaryAt(dirFd, kSaveTempKind, 0600, temp);
    if (out < 0) {
        const int error = errno;
        close(dirFd);
        return FileResult::FromErrno(error);
    }
    const bool marked = MarkUnfinished(out);
    int error = FillSaveTemporary(out, existed ? &st : nullptr, marked, bytes.data(), bytes.size());
    EntryStat made{};
    if (!error && LookAtFd(out, &made) != 0)
        error = errno;
    if (close(out) != 0 && !error)
        error = errno;
    bool tempGone = false;
    if (!error && replace) {
        BeforeClaim(target);
        // Swapped with the old file, which is then looked at where it can no
        // longer change: not the one expected, it is swapped back.
        // A file system without renameat2's flags (the tests' refusal too)
        // has no exchange either.
        const bool exchanged = g_refusal.load(std::memory_order_relaxed) == static_cast<int>(NoReplaceRefusal::None)
                                   ? renameat2(dirFd, temp.c_str(), dirFd, leaf.c_str(), RENAME_EXCHANGE) == 0
                                   : (errno = EINVAL, false);
        if (exchanged) {
            if (!EntryIsAsExpected(dirFd, temp.c_str(), expected)) {
                if (g_hasSwapHook.load(std::memory_order_relaxed))
                    SwapHook()(NativeToPath(target));
                const bool swappedBack = renameat2(dirFd, temp.c_str(), dirFd, leaf.c_str(), RENAME_EXCHANGE) == 0;
                const int swapError = errno;
                // Back at its name, the temporary is ours again, unless a
                // third file came between the two swaps; not swapped back, it
                // holds the file that came to the name. Another's file is
                // never removed, nor left where a sweep would remove it.
                const std::string aside = SetAsideAt(dirFd, folder, temp, leaf, made);
                if (!swappedBack || !aside.empty()) {
                    close(dirFd);
                    if (setAside && !aside.empty())
                        *setAside = NativeToPath(aside);
                    return {FileStatus::Failed, swappedBack ? EBUSY : swapError};
                }
                tempGone = true;
                error = EEXIST;
            }
        } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // No exchange on this file system: the check once more right
            // before the replace, which leaves the shortest window it can.
            if (!EntryIsAsExpected(dirFd, leaf.c_str(), expected))
                error = EEXIST;
            else if (renameat(dirFd, temp.c_str(), dirFd, leaf.c_str()) != 0)
                error = errno;
            tempGone = !error;
        } else {
            error = errno == ENOENT ? EEXIST : errno; // gone meanwhile: changed too
        }
    } else if (!error) {
        BeforeClaim(target);
        error = RenameWithoutReplacing(dirFd, temp.c_str(), dirFd, leaf.c_str(), false);
        tempGone = !error;
    }
    // After an exchange the temporary name holds the old file, else the new
    // bytes (tempGone: nothing of ours is left there).
    if (!tempGone)
        unlinkat(dirFd, temp.c_str(), 0);
    if (error) {
        close(dirFd);
        return error == EEXIST ? changed : FileResult::FromErrno(error);
    }
    fsync(dirFd); // make the rename itself durable
    // Where a daemon may keep other bytes than were written (fusefat, whose
    // freed clusters another write takes), the save is done only once the
    // name reads back as the text, past this machine's cache.
    const bool keeps = HasStableInodes(dirFd) || ReadsBackAs(dirFd, leaf.c_str(), bytes);
    close(dirFd);
    if (!keeps) {
        FileResult notKept{FileStatus::NotKept, EIO};
        notKept.path = path; // the old file is gone: the name holds what the disk kept
        return notKept;
    }
    if (written) {
        written->exists = true;
        written->link = expected.link && expected.file;
        written->file = true;
        DescribeFile(*written, made);
        written->resolved = NativeToPath(target);
    }
    return {};
}
