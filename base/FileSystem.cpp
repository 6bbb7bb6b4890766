#include "base/FileSystem.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/OleDate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace rg_fs_detail;

namespace {

constexpr unsigned kStatxWanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME |
                                  STATX_BTIME | STATX_INO | kStatxMountWanted;

FileTimeStamp ToStamp(const statx_timestamp& t) {
    return {t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)};
}

FileTimeStamp CreationStamp(const struct statx& sx) {
    return (sx.stx_mask & STATX_BTIME) ? ToStamp(sx.stx_btime) : ToStamp(sx.stx_ctime);
}

std::uint32_t AttributesOf(const struct statx& sx, std::string_view name) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(sx.stx_mode))
        attributes |= kAttrFolder;
    else if (S_ISLNK(sx.stx_mode))
        attributes |= kAttrSymlink;
    if (!S_ISLNK(sx.stx_mode) && !(sx.stx_mode & S_IWUSR))
        attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.')
        attributes |= kAttrHidden;
    return attributes == 0 ? kAttrNormal : attributes;
}

// Adds kAttrLinkToFolder when the link at dirFd/name points at a folder.
std::uint32_t AddLinkTarget(std::uint32_t attributes, int dirFd, const char* name) {
    if (attributes & kAttrSymlink) {
        struct statx target {};
        if (StatxAt(dirFd, name, true, target) && S_ISDIR(target.stx_mode))
            attributes |= kAttrLinkToFolder;
    }
    return attributes;
}

char16_t LowerUnit(char16_t c) {
    return AsciiLower(c);
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, s = 0;
    size_t starP = std::u16string_view::npos, starS = 0;
    while (s < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starS = s;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == LowerUnit(name[s]))) {
            ++p;
            ++s;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

namespace rg_fs_detail {

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string_view NameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsValidNativeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool StatxAt(int dirFd, const char* name, bool follow, struct statx& sx) {
    const int flags = (follow ? 0 : AT_SYMLINK_NOFOLLOW) | AT_STATX_SYNC_AS_STAT;
    return statx(dirFd, name, flags, kStatxWanted, &sx) == 0;
}

int FindEntryName(int dirFd, const std::function<bool(std::string_view name)>& wanted) {
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    int found = 0;
    while (const dirent* de = readdir(dir)) {
        const std::string_view name(de->d_name);
        if (name != "." && name != ".." && wanted(name)) {
            found = 1;
            break;
        }
    }
    closedir(dir);
    return found;
}

namespace {

// This process's id, asked once a process: a move's removal names one
// temporary a file.
int OwnProcessId() {
    static std::atomic<int> known{0};
    [[maybe_unused]] static const int forgotInChild =
        pthread_atfork(nullptr, nullptr, [] { known.store(0, std::memory_order_relaxed); });
    int pid = known.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<int>(getpid());
        known.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

} // namespace

std::string UniqueTempName(const std::string& folder, std::string_view kind) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, "%s%.*s%d-%u-%08x.tmp", kTempPrefix, static_cast<int>(kind.size()),
                  kind.data(), OwnProcessId(), counter.fetch_add(1, std::memory_order_relaxed),
                  static_cast<unsigned>(random()));
    return (folder == "/" ? std::string() : folder) + "/" + suffix;
}

int CreateTempFileIn(const std::string& folder, std::string& tempPath, mode_t mode, std::string_view kind) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = UniqueTempName(folder, kind);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace rg_fs_detail

FileResult FileResult::FromErrno(int error) noexcept {
    FileStatus status = FileStatus::Failed;
    switch (error) {
    case 0:
        status = FileStatus::Ok;
        break;
    case kNotTheListedEntry: // another entry at the name now
        return {FileStatus::NameChanged, 0};
    case ENOENT:
        status = FileStatus::NotFound;
        break;
    case EEXIST:
    case ENOTEMPTY:
        status = FileStatus::AlreadyExists;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        status = FileStatus::AccessDenied;
        break;
    case EISDIR:
        status = FileStatus::IsAFolder;
        break;
    case ENOTDIR:
        status = FileStatus::NotAFolder;
        break;
    case ENXIO: // what opening a socket, or a device that is not there, gives
        status = FileStatus::NotAFile;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        status = FileStatus::NoSpace;
        break;
    case ENAMETOOLONG:
    case EILSEQ:
        status = FileStatus::InvalidName;
        break;
    default:
        break;
    }
    return {status, error};
}

double FileTimeStamp::ToOleDate() const {
    return UnixTimeToLocalOleDate(seconds, nanoseconds);
}

// --- Queries

namespace {

bool StatPath(const CWString& path, bool follow, struct statx& sx, std::string* native = nullptr) {
    std::string bytes = PathToNative(path.View());
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return false;
    const bool ok = StatxAt(AT_FDCWD, bytes.c_str(), follow, sx);
    if (native)
        *native = std::move(bytes);
    return ok;
}

} // namespace

bool PathExists(const CWString& path) {
    struct statx sx {};
    return StatPath(path, false, sx);
}

bool PathIsFolder(const CWString& path) {
    struct statx sx {};
    return StatPath(path, true, sx) && S_ISDIR(sx.stx_mode);
}

std::uint32_t GetPathAttributes(const CWString& path) {
    struct statx sx {};
    std::string native;
    if (!StatPath(path, false, sx, &native))
        return kInvalidAttributes;
    return AddLinkTarget(AttributesOf(sx, NameOf(native)), AT_FDCWD, native.c_str());
}

std::int64_t GetPathSize(const CWString& path) {
    struct statx sx {};
    return StatPath(path, true, sx) ? static_cast<std::int64_t>(sx.stx_size) : -1;
}

bool GetPathTimes(const CWString& path, FileTimes& times) {
    struct statx sx {};
    if (!StatPath(path, true, sx)) {
        times = {kMissingFileTime, kMissingFileTime, kMissingFileTime};
        return false;
    }
    times.creation = CreationStamp(sx).ToOleDate();
    times.write = ToStamp(sx.stx_mtime).ToOleDate();
    times.access = ToStamp(sx.stx_atime).ToOleDate();
    return true;
}

bool IsSameFile(const CWString& a, const CWString& b) {
    struct statx sa {
    }, sb{};
    return StatPath(a, true, sa) && StatPath(b, true, sb) && sa.stx_ino == sb.stx_ino &&
           sa.stx_dev_major == sb.stx_dev_major && sa.stx_dev_minor == sb.stx_dev_minor;
}

bool GetFileIdentity(const CWString& path, FileIdentity& identity) {
    struct statx sx {};
    std::string native;
    if (!StatPath(path, true, sx, &native))
        return false;
    const std::int64_t generation = GenerationOf(AT_FDCWD, native.c_str(), 0, sx);
    identity = rg_fs_detail::IdentityOf(sx);
    identity.generation = generation;
    return true;
}

bool GetEntryIdentity(const CWString& path, FileIdentity& identity) {
    struct statx sx {};
    std::string native;
    if (!StatPath(path, false, sx, &native))
        return false;
    const std::int64_t generation = GenerationOf(AT_FDCWD, native.c_str(), AT_SYMLINK_NOFOLLOW, sx);
    identity = rg_fs_detail::IdentityOf(sx);
    identity.generation = generation;
    return true;
}

// --- Patterns

NamePatternList::NamePatternList(std::u16string_view patterns) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = patterns.size();
        std::u16string_view piece = patterns.substr(start, end - start);
        while (!piece.empty() && IsPlatformBlank(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && IsPlatformBlank(piece.back()))
            piece.remove_suffix(1);
        if (!piece.empty()) {
            std::u16string pattern(piece);
            for (char16_t& c : pattern)
                c = AsciiLower(c);
            if (pattern.find_first_not_of(u'*') == std::u16string::npos || pattern == u"*.*")
                m_matchesEverything = true;
            m_patterns.push_back(std::move(pattern));
        }
        start = end + 1;
    }
}

bool NamePatternList::Matches(std::u16string_view name) const {
    if (m_matchesEverything)
        return true;
    for (const std::u16string& pattern : m_patterns) {
        if (WildcardMatch(pattern, name))
            return true;
        // The Windows search lets a final ".*" match no extension at all.
        const std::u16string_view view(pattern);
        if (view.size() >= 2 && view.substr(view.size() - 2) == u".*" &&
            WildcardMatch(view.substr(0, view.size() - 2), name))
            return true;
    }
    return false;
}

// --- Listing

FileResult ListFolderEntries(const CWString& folder, std::u16string_view patterns, std::vector<FolderEntry>& entries,
                             const ListOptions& options) {
    return ListFolderEntries(folder, NamePatternList(patterns), entries, options);
}

FileResult ListFolderEntries(const CWString& folder, const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                             const ListOptions& options) {
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    const int dirFd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return FileResult::FromErrno(errno);
    return rg_fs_detail::ListOpenFolder(dirFd, patterns, entries, options);
}

FileResult rg_fs_detail::ListOpenFolder(int dirFd, const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                                        const ListOptions& options) {
    if (options.identity) {
        EntryStat st{};
        *options.identity = LookAtFd(dirFd, &st) == 0 ? IdentityOf(st) : FileIdentity{};
    }
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        const int error = errno;
        close(dirFd);
        return FileResult::FromErrno(error);
    }
    if (patterns.IsEmpty()) {
        closedir(dir);
        return {};
    }

    const size_t firstNew = entries.size();
    int sinceProgress = 0;
    rg_fs_detail::GenerationsByName generations;
    errno = 0;
    while (const dirent* de = readdir(dir)) {
        const char* rawName = de->d_name;
        if (rawName[0] == '.' && (rawName[1] == 0 || (rawName[1] == '.' && rawName[2] == 0)))
            continue;
        unsigned char type = de->d_type;
        if (type != DT_UNKNOWN) {
            if (options.kind == ListKind::FoldersOnly && type != DT_DIR)
                continue;
            if (options.kind == ListKind::FilesOnly && type == DT_DIR)
                continue;
        }
        const std::string_view nameBytes(rawName);
        CWString name = NativeToPath(nameBytes);
        if (!patterns.Matches(name.View()))
            continue;

        FolderEntry entry;
        struct statx sx {};
        bool haveStat = false;
        const bool identified = options.details || options.identities;
        if (identified || type == DT_UNKNOWN) {
            if (identified)
                generations.Before(dirFd, rawName);
            haveStat = StatxAt(dirFd, rawName, false, sx);
            if (!haveStat && errno == ENOENT)
                continue; // gone since it was read
        }
        std::int64_t generation = FileIdentity::kNotSeen;
        if (haveStat && identified)
            generation = generations.After(dirFd, rawName, sx);
        if (haveStat) {
            if (S_ISDIR(sx.stx_mode))
                type = DT_DIR;
            else if (options.kind == ListKind::FoldersOnly)
                continue;
            if (options.kind == ListKind::FilesOnly && type == DT_DIR)
                continue;
            entry.attributes = AttributesOf(sx, nameBytes);
            entry.identity = rg_fs_detail::IdentityOf(sx);
            entry.identity.generation = generation;
            if (options.details) {
                entry.attributes = AddLinkTarget(entry.attributes, dirFd, rawName);
                entry.size = static_cast<std::int64_t>(sx.stx_size);
                entry.creationTime = CreationStamp(sx);
                entry.writeTime = ToStamp(sx.stx_mtime);
                entry.accessTime = ToStamp(sx.stx_atime);
            }
        } else {
            // Names only, or a folder we may read but not search: the name and kind still count.
            if (type == DT_UNKNOWN && options.kind == ListKind::FoldersOnly)
                continue;
            std::uint32_t attributes = type == DT_DIR ? kAttrFolder : type == DT_LNK ? kAttrSymlink : 0;
            if (rawName[0] == '.')
                attributes |= kAttrHidden;
            entry.attributes = attributes == 0 ? kAttrNormal : attributes;
        }
        entry.name = std::move(name);
        entries.push_back(std::move(entry));
        if (options.progress && ++sinceProgress >= options.progressEvery) {
            sinceProgress = 0;
            options.progress();
        }
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) {
        entries.resize(firstNew);
        return FileResult::FromErrno(error);
    }
    PutInListingOrder(entries, firstNew);
    return {};
}

// --- Creating and removing

namespace {

struct SubfolderListeners {
    std::mutex lock;
    int lastId = 0;
    std::vector<std::pair<int, std::shared_ptr<const std::function<void(const CWString&)>>>> listeners;
};

SubfolderListeners& TheSubfolderListeners() {
    static SubfolderListeners listeners;
    return listeners;
}

} // namespace

int AddSubfoldersChangedListener(std::function<void(const CWString& folder)> listener) {
    SubfolderListeners& all = TheSubfolderListeners();
    const std::lock_guard<std::mutex> held(all.lock);
    const int id = ++all.lastId;
    all.listeners.emplace_back(id, std::make_shared<const std::function<void(const CWString&)>>(std::move(listener)));
    return id;
}

void RemoveSubfoldersChangedListener(int id) {
    SubfolderListeners& all = TheSubfolderListeners();
    const std::lock_guard<std::mutex> held(all.lock);
    std::erase_if(all.listeners, [id](const auto& entry) { return entry.first == id; });
}

void rg_fs_detail::SubfoldersChanged(const std::string& nativeFolder) {
    SubfolderListeners& all = TheSubfolderListeners();
    std::vector<std::shared_ptr<const std::function<void(const CWString&)>>> called;
    {
        const std::lock_guard<std::mutex> held(all.lock);
        for (const auto& entry : all.listeners)
            called.push_back(entry.second);
    }
    if (called.empty())
        return;
    std::string folder = nativeFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const CWString path = NativeToPath(folder);
    // Outside the lock: a listener may add or remove listeners.
    for (const auto& listener : called)
        (*listener)(path);
}

FileResult CreateFolderWithParents(const CWString& path) {
    std::string native = PathToNative(path.View());
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    BeforeClaim(native);
    // Walk up to the first folder that exists, then create downwards.
    std::vector<size_t> missing;
    std::string current = native;
    for (;;) {
        if (mkdir(current.c_str(), 0777) == 0) {
            SubfoldersChanged(std::string(ParentOf(current)));
            break;
        }
        const int error = errno;
        if (error == EEXIST) {
            struct stat st {};
            if (stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                break;
            return {FileStatus::NotAFolder, ENOTDIR};
        }
        if (error != ENOENT)
            return FileResult::FromErrno(error);
        const size_t slash = current.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return FileResult::FromErrno(error);
        missing.push_back(current.size());
        current.resize(slash);
    }
    while (!missing.empty()) {
        current = native.substr(0, missing.back());
        missing.pop_back();
        if (mkdir(current.c_str(), 0777) == 0)
            SubfoldersChanged(std::string(ParentOf(current)));
        else if (errno != EEXIST)
            return FileResult::FromErrno(errno);
    }
    return {};
}

FileResult CreateNewFolder(const CWString& path) {
    std::string native = PathToNative(path.View());
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    BeforeClaim(native);
    if (mkdir(native.c_str(), 0777) == 0) {
        SubfoldersChanged(std::string(ParentOf(native)));
        return {};
    }
    return FileResult::FromErrno(errno);
}

FileResult RemoveFile(const CWString& path) {
    const std::string native = PathToNative(path.View());
    if (native.empty() || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    if (unlink(native.c_str()) == 0)
        return {};
    return FileResult::FromErrno(errno);
}

namespace {

// A FUSE daemon's name for an open file it was asked to unlink (libfuse's
// ".fuse_hidden" and 16 hex digits).
bool IsDaemonsHiddenName(std::string_view name) {
    constexpr std::string_view kHidden = ".fuse_hidden";
    if (!name.starts_with(kHidden) || name.size() != kHidden.size() + 16)
        return false;
    return std::all_of(name.begin() + kHidden.size(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Where a tree removal started: what tells a mount met on the way, and
// whether inode numbers tell its entries apart.
struct TreeRemoval {
    dev_t device = 0;
    std::uint64_t mountId = 0;
    bool knowsMountId = false;
    bool stableInodes = true;
    int firstError = 0;
    int mountsLeft = 0;
    // A move's source: the entries left as its copy did not take them.
    int kept = 0;
    // Where only a watch tells a write in place: that watch (CopiedEntry::writes).
    SourceWrites* writes = nullptr;
    // Files of more than one name one of which this removal took: our unlink
    // changed the others (their last change, their link count), never their
    // size or last write. Known by inode alone, as FUSE disks (bindfs,
    // ntfs-3g) answer for an unlinked name with nothing to compare.
    std::vector<ino_t> relinked;
    // The folder being emptied, below the removal's top ("" or "a/b/"), and
    // where the first file that could not go back to its taken name was put
    // beside it instead (relative to the top).
    std::string below;
    std::string keptAt;
    // On a FUSE disk, what this removal unlinked, by inode: a daemon keeps a
    // file that another program still holds open, unlinked, under a hidden
    // name of its own (".fuse_hidden…") until it is closed, and that name is
    // the removal's own then. Also each folder left holding only such names
    // (see LeftOnlyHeld). `name`: the file held (of a folder, the first one
    // held in it), relative to the top.
    struct Unlinked {
        ino_t inode;
        bool folder;
        std::string name;
    };
    bool onFuse = false;
    std::vector<Unlinked> unlinked;
    int errors = 0; // noted since the top's attempt began

    void Note(int error) {
        ++errors;
        if (!firstError)
            firstError = error;
    }
    // The file `name` of the folder being emptied, of inode `inode`, was unlinked.
    void NoteUnlinked(const char* name, ino_t inode) {
        if (onFuse && !IsDaemonsHiddenName(name))
            unlinked.push_back({inode, false, below + name});
    }
    // What this removal unlinked, or left, of that inode and kind; null for none.
    const Unlinked* Own(ino_t inode, bool folder) const {
        for (const Unlinked& gone : unlinked) {
            if (gone.inode == inode && gone.folder == folder)
                return &gone;
        }
        return nullptr;
    }
    // The file `name` of the folder being emptied, or that folder itself
    // with what is in it, was written since the copy took it.
    bool Written(const char* name) const { return writes && writes->Written(below + name); }
    bool WrittenIn(const char* name) const { return writes && writes->WrittenIn(below + name); }

    // The entry `st` is what the copy took as `copied` (see IsAsCopied).
    bool AsCopied(const EntryStat& st, const CopiedEntry& copied) const {
        if (IsAsCopied(st, copied, stableInodes))
            return true;
        if (!stableInodes || std::find(relinked.begin(), relinked.end(), st.st_ino) == relinked.end())
            return false;
        EntryStat before = st;
        before.st_ctim = copied.changed;
        return IsAsCopied(before, copied, stableInodes);
    }
};

// The mount of what the open `fd` holds.
bool MountOf(int fd, dev_t& device, std::uint64_t& mountId, bool& knowsMountId, bool& isMountRoot) {
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
        return false;
    device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    knowsMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
    mountId = sx.stx_mnt_id;
    isMountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

// The folder held by `fd` lies on another mount than the removal's top:
// another file system, or a bind mount of this one (same device, another mount).
bool IsOtherMount(int fd, const TreeRemoval& removal) {
    dev_t device = 0;
    std::uint64_t mountId = 0;
    bool knowsMountId = false;
    bool isMountRoot = false;
    if (!MountOf(fd, device, mountId, knowsMountId, isMountRoot))
        return false;
    if (device != removal.device)
        return true;
    if (knowsMountId && removal.knowsMountId)
        return mountId != removal.mountId;
    return isMountRoot;
}

// `now`, looked up by a name, is the entry `held` describes: where inode
// numbers tell nothing, a file of the same size and time (see IsListedEntry).
// No birth time is needed: a number is not given again while it is held.
bool IsHeldEntry(const struct stat& now, const struct stat& held, bool stableInodes) {
    if (now.st_dev != held.st_dev || (now.st_mode & S_IFMT) != (held.st_mode & S_IFMT))
        return false;
    if (now.st_ino == held.st_ino)
        return true;
    return !stableInodes &&
           (S_ISDIR(held.st_mode) || (now.st_size == held.st_size && now.st_mtim.tv_sec == held.st_mtim.tv_sec &&
                                      now.st_mtim.tv_nsec == held.st_mtim.tv_nsec));
}

// What `held` holds has no name left anywhere: no link counted, or a file
// system that finds nothing for it any more (NFS answers stale; FUSE, which
// finds what it holds by its name, answers that nothing is there).
bool HeldEntryIsGone(int held, nlink_t linksBefore = 1) {
    struct stat st {};
    return fstat(held, &st) == 0 ? st.st_nlink < linksBefore : errno == ESTALE || errno == ENOENT;
}

// The held folder `held` lists an entry.
bool HoldsEntries(int held) {
    return FindEntryName(held, [](std::string_view) { return true; }) == 1;
}

// Removes the name `name` of the open folder `dirFd` only while it holds
// what `held` holds (`st`): 0, an errno or kNotTheListedEntry. Another who
// may write the folder can still put something at the name between the look
// and the removal, but an rmdir removes only an empty folder, which they
// could have removed themselves, and an unlink removes only what is not a
// folder, which they could unlink themselves too; the held entry's link
// count then tells whether it was ours that went. (fusefat, which numbers
// its files anew, may also answer for a removed folder as it was: there the
// rmdir is taken as ours.)
int RemoveNameOf(int dirFd, const char* name, int held, const struct stat& st, bool stableInodes) {
    EntryStat now{};
    // Past any cache: a FUSE disk may answer for what its name held before.
    if (LookAt(dirFd, name, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0)
        return errno;
    if (!IsHeldEntry(now, st, stableInodes))
        return kNotTheListedEntry;
    const bool folder = S_ISDIR(st.st_mode);
    if (unlinkat(dirFd, name, folder ? AT_REMOVEDIR : 0) != 0) {
        // fusefat refuses a folder that still holds entries with EPERM.
        const int error = errno;
        return folder && error == EPERM && HoldsEntries(held) ? ENOTEMPTY : error;
    }
    if (!stableInodes)
        return 0;
    if (folder)
        return HeldEntryIsGone(held) ? 0 : kNotTheListedEntry;
    // A file's held link count drops only when one of its own names went;
    // not through FUSE, where the daemon hides an open file it is asked to
    // unlink (".fuse_hidden…"), its count kept: there the unlink stands.
    return HeldEntryIsGone(held, now.st_nlink) || IsOnFuse(held) ? 0 : kNotTheListedEntry;
}

void RemoveHeldFolder(int dirFd, const char* name, int held, const struct stat& st, TreeRemoval& removal,
                      const CopiedEntry* copied);

static_assert(kWrittenSinceSeen != kNotTheListedEntry);

// Unlinks the name `name` of the open folder `dirFd` while it holds the file
// (or link) `held` holds (`st`), not written since a move's copy took it
// (`copied`: its size and last write, which no new name changes). The last
// look comes right before the unlink: only a write in between is lost with
// it, as with any mover. 0, an errno, kWrittenSinceSeen or
// kNotTheListedEntry (another entry at the name, or, told by the held
// file's link count as RemoveNameOf tells it, another file went in its place
// in the last instant). `after` learns the held file as the unlink left it
// (all zero when nothing answers for it any more); `unlinked`, that the
// unlink was made, so the file may be gone whatever comes back.
int UnlinkIfAsCopied(int dirFd, const char* name, int held, const struct stat& st, const CopiedEntry& copied,
                     bool stableInodes, struct stat& after, bool& unlinked) {
    unlinked = false;
    EntryStat now{};
    // Past any cache: a FUSE disk may answer for what its name held before.
    if (LookAt(dirFd, name, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0)
        return errno;
    if (!IsHeldEntry(now, st, stableInodes))
        return kNotTheListedEntry;
    EntryStat fresh{};
    if (LookAt(held, "", &fresh, AT_EMPTY_PATH | AT_STATX_FORCE_SYNC) != 0)
        return errno;
    after = fresh;
    if (after.st_size != copied.size || after.st_mtim.tv_sec != copied.written.tv_sec ||
        after.st_mtim.tv_nsec != copied.written.tv_nsec || (copied.writes && copied.writes->Written("")))
        return kWrittenSinceSeen;
    if (unlinkat(dirFd, name, 0) != 0)
        return errno;
    unlinked = true;
    if (fstat(held, &after) != 0) {
        // Nothing found for it any more (FUSE, which finds what it holds by
        // its name, bindfs and ntfs-3g among them; NFS): it has no name left,
        // as RemoveNameOf tells it (HeldEntryIsGone).
        const bool gone = errno == ESTALE || errno == ENOENT;
        after = {};
        return !stableInodes || gone ? 0 : kNotTheListedEntry;
    }
    return stableInodes && after.st_nlink >= now.st_nlink && !IsOnFuse(held) ? kNotTheListedEntry : 0;
}

// Removes the file (or link) `name` of the open folder `dirFd`, looked at
// as `st`, which a move's copy took as it is (`copied`). It takes a fresh
// hidden name first (TakeAsideAt), so a file saved anew over it by then is
// never what goes: what the hidden name holds goes only while it is that
// file, not written since (its size and last write, which no new name
// changes), the last look right before the unlink and through any cache,
// so only a write in between is lost with it, as with any mover. (Another
// who may write the folder can put something at the hidden name in that
// instant, but only what they could have removed themselves; the file taken
// stays in the copy.) What stays goes back to its name, or beside it where
// that was taken, counted as kept; what cannot leave the hidden name is a
// failure of its own, with why. One removed by the user meanwhile is no failure.
// `aside`: a hidden name of this folder our last unlink freed, or empty; it
// learns the one this removal freed. Taking the same name again finds it in
// the name cache, where each fresh one is searched for through the folder
// on disk, which in a folder of many files costs most of the rename.
void RemoveCopiedFile(int dirFd, const char* name, const EntryStat& st, const CopiedEntry& copied, TreeRemoval& removal,
                      std::string& aside) {
    // A write the file system does not show (fusefat) is told by the watch, read right before the unlink.
    const auto ours = [&](const EntryStat& now) {
        const int as = AsCopiedAside(now, copied, removal.stableInodes);
        return as == 0 && removal.Written(name) ? kWrittenSinceSeen : as;
    };
    int gone = 0;
    std::string placed;
    int back = 0;
    std::string hidden;
    if (removal.stableInodes) {
        const bool reused = !aside.empty();
        hidden = reused ? std::move(aside) : std::string(NameOf(UniqueTempName(".", kRemoveTempKind)));
        aside.clear();
        bool plainly = false;
        gone = TakeAsideAt(dirFd, name, hidden.c_str(), false, plainly);
        if (gone == EEXIST && reused) { // taken since by another's hand: a fresh one then
            hidden = NameOf(UniqueTempName(".", kRemoveTempKind));
            gone = TakeAsideAt(dirFd, name, hidden.c_str(), false, plainly);
        }
        if (gone == ENOENT)
            return; // gone by the user's own hand meanwhile: nothing left to remove
        if (gone) {
            removal.Note(gone);
            return;
        }
        gone = UnlinkAsideAt(dirFd, hidden.c_str(), name, ours, placed, back);
        // Only a name the no-replace rename took is taken again: where a
        // plain rename took it, one already there would be replaced.
        if (gone == 0 && !plainly)
            aside = hidden;
    } else {
        // Where inode numbers tell no file from another (a FAT stick through
        // fusefat) the hidden name would tell nothing either.
        EntryStat now{};
        gone = LookAt(dirFd, name, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0 ? errno : ours(now);
        if (gone == 0 && unlinkat(dirFd, name, 0) != 0)
            gone = errno;
    }
    if (gone == 0) {
        // Its other names changed with it.
        if (st.st_nlink > 1)
            removal.relinked.push_back(st.st_ino);
        removal.NoteUnlinked(name, st.st_ino);
        return;
    }
    if (gone == ENOENT || gone == kNotTheListedEntry || gone == kWrittenSinceSeen)
        ++removal.kept;
    else
        removal.Note(gone);
    // Back beside its name where that was taken: that is the reason then, not a change.
    if (back) {
        removal.Note(back);
        if (removal.keptAt.empty())
            removal.keptAt = removal.below + hidden; // said where it stays
    } else if (!placed.empty() && placed != name) {
        removal.Note(EEXIST);
        if (removal.keptAt.empty())
            removal.keptAt = removal.below + placed;
    }
}

// Removes everything inside the held folder `dir` lists, read from its start,
// never crossing into another mount: a mount point met inside is left whole
// and counted. With `copied` (a move's source) only the entries its copy
// took as they are now go, the rest counted as kept. 0, or why the folder
// could not be listed (EACCES: one held by O_PATH, which we may not search).
int EmptyFolder(DIR* dir, TreeRemoval& removal, const CopiedEntry* copied) {
    rewinddir(dir);
    const int dirFd = dirfd(dir);
    // Read the names first: removing while reading may skip entries.
    std::vector<std::pair<std::string, unsigned char>> names;
    errno = 0;
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.emplace_back(n, de->d_type);
    }
    const int listError = errno == EBADF ? EACCES : errno;
    std::string aside; // see RemoveCopiedFile
    for (const auto& [name, type] : names) {
        const CopiedEntry* was = copied ? copied->Find(name) : nullptr;
        if (copied && !was) {
            ++removal.kept; // put there after the copy listed the folder
            continue;
        }
        // Listed as no folder: an unlink removes no folder put at the name since.
        if (!copied && type != DT_DIR && type != DT_UNKNOWN) {
            // On FUSE, known by its number: the daemon may keep it under a hidden name.
            struct stat seen {};
            const bool known = removal.onFuse && fstatat(dirFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
            if (unlinkat(dirFd, name.c_str(), 0) != 0)
                removal.Note(errno);
            else if (known)
                removal.NoteUnlinked(name.c_str(), seen.st_ino);
            continue;
        }
        EntryStat st{};
        // A move's file listed as such is looked at, not held: its removal
        // goes by the name it takes aside (RemoveCopiedFile).
        if (was && (type == DT_REG || type == DT_LNK)) {
            if (LookAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) // gone by the user's own hand meanwhile: nothing left to remove
                    removal.Note(errno);
            } else if (S_ISDIR(st.st_mode) || !removal.AsCopied(st, *was))
                ++removal.kept; // written to, or another entry, since the copy took it
            else
                RemoveCopiedFile(dirFd, name.c_str(), st, *was, removal, aside);
            continue;
        }
        const int held = HoldEntryAt(dirFd, name.c_str(), st);
        if (held < 0) {
            removal.Note(errno);
        } else if (was && !removal.AsCopied(st, *was)) {
            close(held); // written to, or another entry, since the copy took it
            ++removal.kept;
        } else if (!S_ISDIR(st.st_mode)) {
            if (was)
                RemoveCopiedFile(dirFd, name.c_str(), st, *was, removal, aside);
            else if (unlinkat(dirFd, name.c_str(), 0) != 0)
                removal.Note(errno);
            else
                removal.NoteUnlinked(name.c_str(), st.st_ino);
            close(held);
        } else if (IsOtherMount(held, removal)) {
            close(held);
            ++removal.mountsLeft;
            removal.Note(EXDEV);
        } else {
            RemoveHeldFolder(dirFd, name.c_str(), held, st, removal, was);
        }
    }
    return listError;
}

// After the removal emptied the folder `dir` lists, on a FUSE disk, and
// its rmdir found it not empty: all that is left there is the removal's
// own: the daemon's hidden names for files it unlinked that another program
// still holds open, and folders left holding only such. Nothing is
// touched. `held` learns the first such file, relative to the top.
bool LeftOnlyHeld(DIR* dir, const TreeRemoval& removal, std::string& held) {
    if (!removal.onFuse || removal.unlinked.empty())
        return false;
    rewinddir(dir);
    const int dirFd = dirfd(dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* de = readdir(dir)) {
        const char* n = de->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.emplace_back(n);
    }
    if (errno != 0 || names.empty())
        return false;
    std::string first;
    for (const std::string& name : names) {
        // Past any cache: what the daemon holds at the name now.
        EntryStat st{};
        if (LookAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0)
            return false;
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && !IsDaemonsHiddenName(name))
            return false;
        const TreeRemoval::Unlinked* own = removal.Own(st.st_ino, folder);
        if (!own)
            return false;
        if (first.empty())
            first = own->name;
    }
    held = std::move(first);
    return true;
}

// Removes the folder `held` holds (`st`; taken over and closed), the entry
// `name` of the open folder `dirFd`: emptied through it (of what `copied`
// took, when given), then its name removed while it holds it. A copied
// folder that holds what stays, or is another by now, stays as kept.
void RemoveHeldFolder(int dirFd, const char* name, int held, const struct stat& st, TreeRemoval& removal,
                      const CopiedEntry* copied) {
    DIR* dir = fdopendir(held);
    if (!dir) {
        removal.Note(errno);
        close(held);
        return;
    }
    const std::size_t above = removal.below.size();
    removal.below.append(name).append("/");
    const int kept = removal.kept;
    const int errors = removal.errors;
    const std::size_t unlinked = removal.unlinked.size();
    const int listError = EmptyFolder(dir, removal, copied);
    removal.below.resize(above);
    // Holding what was written in it (kept, or gone in the instant before
    // its unlink), it stays, as one that is not empty does.
    const bool written = copied && removal.WrittenIn(name);
    int gone = written ? ENOTEMPTY : RemoveNameOf(dirFd, name, held, st, removal.stableInodes);
    // Holding only files of ours another program still has open, it stays
    // till they are closed, and is no failure.
    std::string stillHeld;
    const bool stays = (gone == ENOTEMPTY || gone == EEXIST) && !written && !listError && removal.kept == kept &&
                       removal.errors == errors && LeftOnlyHeld(dir, removal, stillHeld);
    // What is unlinked in it matters to this folder alone: its folder above
    // knows it by the folder itself, left holding only files held.
    removal.unlinked.erase(removal.unlinked.begin() + static_cast<std::ptrdiff_t>(unlinked), removal.unlinked.end());
    if (stays) {
        removal.unlinked.push_back({st.st_ino, true, std::move(stillHeld)});
        gone = 0;
    }
    closedir(dir);
    if (gone == 0)
        return;
    if (listError)
        removal.Note(listError);
    else if (copied && (gone == ENOTEMPTY || gone == EEXIST || gone == kNotTheListedEntry))
        ++removal.kept;
    else
        removal.Note(gone);
}

FileResult Said(int error) {
    return error == kNotTheListedEntry ? FileResult{FileStatus::NameChanged, 0} : FileResult::FromErrno(error);
}

} // namespace

namespace rg_fs_detail {

int HoldEntryAt(int dirFd, const char* name, struct stat& st) {
    EntryStat seen{};
    const int held = HoldEntryAt(dirFd, name, seen);
    st = seen;
    return held;
}

int HoldEntryAt(int dirFd, const char* name, EntryStat& st) {
    const int path = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0)
        return -1;
    if (LookAtFd(path, &st) != 0) {
        const int error = errno;
        close(path);
        errno = error;
        return -1;
    }
    if (!S_ISDIR(st.st_mode))
        return path;
    // Opened through what is held, never by its name again. One we may not
    // search stays held by O_PATH: it goes only when it is empty.
    const int folder = openat(path, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES)
        return path;
    const int error = errno;
    close(path);
    errno = error;
    return folder;
}

int RemoveHeldNameAt(int dirFd, const char* name, int held, const struct stat& st) {
    return RemoveNameOf(dirFd, name, held, st, HasStableInodes(dirFd));
}

bool IsAsCopied(const EntryStat& now, const CopiedEntry& copied, bool stableInodes) {
    if (now.st_dev != copied.device || (now.st_ino != copied.inode && stableInodes) ||
        (now.st_mode & S_IFMT) != (copied.mode & S_IFMT) || !FileIdentity::SameMaking(now, copied))
        return false;
    return S_ISDIR(now.st_mode) ||
           (now.st_size == copied.size && now.st_ctim.tv_sec == copied.changed.tv_sec &&
            now.st_ctim.tv_nsec == copied.changed.tv_nsec && now.st_mtim.tv_sec == copied.written.tv_sec &&
            now.st_mtim.tv_nsec == copied.written.tv_nsec);
}

int AsCopiedAside(const EntryStat& now, const CopiedEntry& copied, bool stableInodes) {
    if (now.st_dev != copied.device || (now.st_ino != copied.inode && stableInodes) ||
        (now.st_mode & S_IFMT) != (copied.mode & S_IFMT) || !FileIdentity::SameMaking(now, copied))
        return kNotTheListedEntry;
    return now.st_size == copied.size && now.st_mtim.tv_sec == copied.written.tv_sec &&
                   now.st_mtim.tv_nsec == copied.written.tv_nsec
               ? 0
               : kWrittenSinceSeen;
}

void CopiedEntry::Note(const EntryStat& st) {
    device = st.st_dev;
    inode = st.st_ino;
    mode = st.st_mode;
    size = st.st_size;
    changed = st.st_ctim;
    written = st.st_mtim;
    bornNs = st.bornNs;
    generation = st.generation;
}

void CopiedEntry::Index() {
    m_byName.clear();
    m_next = 0;
}

const CopiedEntry* CopiedEntry::Find(std::string_view name) const {
    std::size_t at = m_next;
    if (at >= inside.size() || inside[at].name != name) {
        // Sorted only when first asked out of order: a removal reads its
        // folder in the order the copy did, and never needs it.
        if (m_byName.size() != inside.size()) {
            m_byName.resize(inside.size());
            for (std::uint32_t i = 0; i < m_byName.size(); ++i)
                m_byName[i] = i;
            std::sort(m_byName.begin(), m_byName.end(),
                      [this](std::uint32_t a, std::uint32_t b) { return inside[a].name < inside[b].name; });
        }
        const auto found = std::lower_bound(m_byName.begin(), m_byName.end(), name,
                                            [this](std::uint32_t i, std::string_view n) { return inside[i].name < n; });
        if (found == m_byName.end() || inside[*found].name != name)
            return nullptr;
        at = *found;
    }
    m_next = at + 1;
    return inside[at].leftOut ? nullptr : &inside[at];
}

FileResult RemoveHeldAt(int dirFd, const char* name, int held, const struct stat& st, int* mountsLeft, bool* begun,
                        const CopiedEntry* copied) {
    if (mountsLeft)
        *mountsLeft = 0;
    if (begun)
        *begun = false;
    TreeRemoval removal;
    removal.stableInodes = HasStableInodes(held);
    removal.onFuse = IsOnFuse(held);
    removal.writes = copied ? copied->writes : nullptr;
    if (!S_ISDIR(st.st_mode) && copied) {
        struct stat after {};
        bool unlinked = false;
        const int gone = UnlinkIfAsCopied(dirFd, name, held, st, *copied, removal.stableInodes, after, unlinked);
        // Unlinked, it may be gone whatever the look after says: never
        // taken for a source left untouched (see MoveAcrossFileSystemsAt).
        if (begun)
            *begun = unlinked;
        return gone == kWrittenSinceSeen ? FileResult{FileStatus::ChangedWhileRead, 0} : Said(gone);
    }
    if (!S_ISDIR(st.st_mode))
        return Said(RemoveNameOf(dirFd, name, held, st, removal.stableInodes));
    bool isMountRoot = false;
    if (!MountOf(held, removal.device, removal.mountId, removal.knowsMountId, isMountRoot))
        return FileResult::FromErrno(errno);
    // A descriptor of its own to list through; `held` answers for the folder.
    const int listing = fcntl(held, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (!dir) {
        const int error = errno;
        if (listing >= 0)
            close(listing);
        return FileResult::FromErrno(error);
    }
    FileResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt only while the name holds the folder held: another
        // entry put there since is never emptied, nor removed.
        struct stat now {};
        int gone = fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 ? errno
                   : IsHeldEntry(now, st, removal.stableInodes)         ? 0
                                                                        : kNotTheListedEntry;
        const bool tried = gone == 0;
        if (!tried && gone != ENOENT) {
            result = Said(gone);
            break;
        }
        int listError = 0;
        if (tried) {
            if (begun)
                *begun = true;
            removal.firstError = 0;
            removal.errors = 0;
            removal.mountsLeft = 0;
            removal.kept = 0;
            removal.keptAt.clear();
            listError = EmptyFolder(dir, removal, copied);
            const bool written = removal.WrittenIn("");
            gone = written ? ENOTEMPTY : RemoveNameOf(dirFd, name, held, st, removal.stableInodes);
            // Done but for files of ours another program still has open: the
            // folder stays till they are closed, and the result says which.
            std::string stillHeld;
            if ((gone == ENOTEMPTY || gone == EEXIST) && !written && !listError && removal.kept == 0 &&
                removal.errors == 0 && LeftOnlyHeld(dir, removal, stillHeld)) {
                result = {FileStatus::Ok, EBUSY};
                result.path = NativeToPath(stillHeld);
                break;
            }
        }
        if (gone == 0) {
            result = {};
            break;
        }
        if (gone == ENOENT) {
            // Gone from its name. Renamed away by another it was not
            // removed; removed meanwhile it counts as removed, unless it was
            // gone before anything began or an attempt failed otherwise.
            if (!HeldEntryIsGone(held))
                result = {FileStatus::NameChanged, 0};
            else if (attempt == 0 && !tried)
                result = FileResult::FromErrno(ENOENT);
            else if (result.errorNumber == ENOENT)
                result = {};
            break;
        }
        if (gone == kNotTheListedEntry) {
            result = {FileStatus::NameChanged, 0};
            break;
        }
        if (copied && !removal.firstError && !listError && (gone == ENOTEMPTY || gone == EEXIST)) {
            result = {FileStatus::ChangedWhileRead, 0}; // it holds what the copy did not take as it is
            break;
        }
        result = Said(removal.firstError ? removal.firstError : listError ? listError : gone);
        if (copied)
            break; // what stays, stays
    }
    closedir(dir);
    if (mountsLeft)
        *mountsLeft = removal.mountsLeft;
    if (!result.Ok() && !removal.keptAt.empty())
        result.path = NativeToPath(removal.keptAt);
    return result;
}

std::string NumberedName(std::string_view name, int k) {
    // "a.txt" -> "a (1).txt"; ".profile" and "README" have no extension.
    constexpr std::size_t kLongest = 255;
    const std::string number = " (" + std::to_string(k) + ")";
    const std::size_t dot = name.rfind('.');
    const bool extension = dot != std::string_view::npos && dot > 0;
    std::string_view stem = name.substr(0, extension ? dot : name.size());
    std::string_view tail = extension ? name.substr(dot) : std::string_view();
    // A long name loses the end of its stem, so the number and the
    // extension still fit; an extension too long for that is cut as stem.
    if (stem.size() + number.size() + tail.size() > kLongest) {
        if (tail.size() + number.size() >= kLongest) {
            stem = name;
            tail = {};
        }
        std::size_t keep = std::min(stem.size(), kLongest - number.size() - tail.size());
        // Never half a UTF-8 sequence: back to the start of the one cut.
        while (keep > 0 && keep < stem.size() && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem = stem.substr(0, keep);
    }
    std::string numbered(stem);
    numbered += number;
    numbered += tail;
    return numbered;
}

int PutBackAt(int dirFd, const char* hidden, const std::string& name, bool isFolder, std::string& placed) {
    placed = name;
    int error = RenameWithoutReplacingAt(dirFd, hidden, dirFd, name.c_str(), isFolder);
    for (int k = 1; (error == EEXIST || error == ENOTEMPTY) && k <= 10000; ++k) {
        placed = NumberedName(name, k);
        if (!IsValidNativeName(placed))
            break; // nothing a user sees can be made of it: it stays where it is, and says where
        error = RenameWithoutReplacingAt(dirFd, hidden, dirFd, placed.c_str(), isFolder);
    }
    if (error)
        placed.clear();
    return error;
}

FileResult RemoveTreeAt(int dirFd, const char* name, int* mountsLeft) {
    if (mountsLeft)
        *mountsLeft = 0;
    struct stat st {};
    const int held = HoldEntryAt(dirFd, name, st);
    if (held < 0)
        return FileResult::FromErrno(errno);
    FileResult removed = RemoveHeldAt(dirFd, name, held, st, mountsLeft);
    close(held);
    if (!removed.path.IsEmpty())
        removed.path = NativeToPath(std::string(name) + "/") + removed.path;
    return removed;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    // A service or a sudo without HOME: the account's own home, if it is there.
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        struct stat st {};
        if (stat(found->pw_dir, &st) == 0 && S_ISDIR(st.st_mode))
            return found->pw_dir;
    }
    return {};
}

namespace {

// Ours alone: a real folder (not a link), owned by us, closed to others.
bool IsPrivateFolderOfOurs(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string FindPrivateFallbackFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
    const std::string fixed = base + "/yimingfang-" + std::to_string(geteuid());
    if (mkdir(fixed.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolderOfOurs(fixed))
            return fixed;
    }
    // Taken by someone else: a fresh folder that only we can have made.
    std::string fresh = fixed + "-XXXXXX";
    if (mkdtemp(fresh.data()) && IsPrivateFolderOfOurs(fresh))
        return fresh;
    return {};
}

} // namespace

std::string PrivateFallbackFolder() {
    static std::mutex lock;
    static std::string folder;
    std::lock_guard guard(lock);
    // Checked again each time: the folder may have been removed meanwhile.
    if (folder.empty() || !IsPrivateFolderOfOurs(folder))
        folder = FindPrivateFallbackFolder();
    return folder;
}

std::string XdgFolder(const char* variable, const char* homeFallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    if (home.empty())
        home = PrivateFallbackFolder();
    return home.empty() ? std::string() : home + homeFallback;
}

} // namespace rg_fs_detail

FileResult RemoveFolderTree(const CWString& path, int* mountsLeft) {
    if (mountsLeft)
        *mountsLeft = 0;
    std::string native = PathToNative(path.View());
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty() || native == "/" || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    const std::string name(NameOf(native));
    if (!IsValidNativeName(name))
        return {FileStatus::InvalidName, 0};
    // The folder it is in held, and the entry held there: all that follows
    // acts through those, whatever the path comes to meanwhile.
    const int dirFd = open(ParentOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return FileResult::FromErrno(errno);
    struct stat st {};
    const int held = HoldEntryAt(dirFd, name.c_str(), st);
    FileResult removed;
    if (held < 0)
        removed = FileResult::FromErrno(errno);
    else if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
        removed = {FileStatus::NotAFolder, ENOTDIR};
    else
        removed = RemoveHeldAt(dirFd, name.c_str(), held, st, mountsLeft);
    if (held >= 0)
        close(held);
    close(dirFd);
    if (!removed.path.IsEmpty())
        removed.path = NativeToPath(native + "/") + removed.path;
    return removed;
}

bool HoldsControlCharacter(std::u16string_view name) noexcept {
    for (const char16_t unit : name) {
        if (unit < 0x20 || unit == 0x7F)
            return true;
    }
    return false;
}

bool IsValidNewName(std::u16string_view name) {
    // A control character is refused here only: a name that already holds
    // one is moved, renamed and restored through the native checks.
    if (HoldsControlCharacter(name))
        return false;
    return IsValidNativeName(PathToNative(name));
}
