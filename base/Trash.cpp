// The freedesktop trash, done here rather than through QFile::moveToTrash:
// Qt 6.4 moves the file to "./files/" under the working folder when it
// cannot set up the trash folder, and still reports success.

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/KnownFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

using rg_fs_detail::IsValidNativeName;

namespace {

// An open descriptor, closed when it goes.
class HeldFd {
public:
    HeldFd() = default;
    explicit HeldFd(int fd) : m_fd(fd) {}
    HeldFd(HeldFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    HeldFd& operator=(HeldFd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
    ~HeldFd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The mount a file lies on. A bind mount of the same file system has the
// same device but is another mount, and no rename crosses it: the mount's id
// tells them apart where the kernel gives it.
struct MountOfFile {
    dev_t device = 0;
    std::uint64_t id = 0;
    bool knowsId = false;

    bool operator==(const MountOfFile& other) const {
        return device == other.device && (!knowsId || !other.knowsId || id == other.id);
    }
};

bool MountAt(int dirFd, const char* name, int flags, MountOfFile& mount) {
    struct statx sx {};
    if (statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &sx) != 0)
        return false;
    mount.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    mount.knowsId = (sx.stx_mask & STATX_MNT_ID) != 0;
    mount.id = sx.stx_mnt_id;
    return true;
}

bool MountOfFolder(int fd, MountOfFile& mount) {
    return MountAt(fd, "", AT_EMPTY_PATH, mount);
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string HomeTrash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        return std::string(data) + "/Trash";
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        return {};
    }
    return std::string(home) + "/.local/share/Trash";
}

// The folder `name` of the held folder `parent`, made (0700) when missing,
// held when it is a real folder of the user's own: never through a link,
// never one another user made. (The home trash: the user's own setting.)
HeldFd OwnFolderAt(int parent, const char* name) {
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return {};
    HeldFd folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || fstat(folder.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return {};
    return folder;
}

// Whether a file system keeps the modes of what is made on it. A FAT stick
// (through the kernel or FUSE) shows every entry with the mount's fixed mode
// and refuses a chmod: there a folder that shows 0755 is as private as the
// stick is. Asked once per file system and trash lookup: a file made 0600 in
// a folder of the user's that shows more than that.
class ModesKept {
public:
    bool In(int dirFd, dev_t device) {
        if (m_known && m_device == device)
            return m_kept;
        m_known = true;
        m_device = device;
        m_kept = true;
        static std::atomic<unsigned> s_probes{0};
        const std::string probe =
            ".yimingfang-modes-" + std::to_string(getpid()) + "-" + std::to_string(s_probes.fetch_add(1));
        const int fd = openat(dirFd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return m_kept; // cannot tell: the folder's mode is taken as it shows
        struct stat st {};
        const bool stated = fstat(fd, &st) == 0;
        close(fd); // closed first: FUSE keeps an open file that loses its name as a hidden one
        unlinkat(dirFd, probe.c_str(), 0);
        m_kept = !stated || (st.st_mode & 077) == 0;
        return m_kept;
    }

private:
    bool m_known = false;
    bool m_kept = true;
    dev_t m_device = 0;
};

// The folders one trash lookup made, so a refusal takes them back: a trash
// it cannot use leaves nothing of its own behind.
class FoldersMade {
public:
    FoldersMade() = default;
    FoldersMade(const FoldersMade&) = delete;
    FoldersMade& operator=(const FoldersMade&) = delete;
    ~FoldersMade() { RemoveAll(); }

    void Add(int parent, const char* name, const struct stat& made) {
        m_made.push_back({HeldFd(fcntl(parent, F_DUPFD_CLOEXEC, 0)), name, made.st_dev, made.st_ino});
    }
    // Keeps them: the trash they belong to is taken.
    void Keep() { m_made.clear(); }
    // Removes them, the last made first, each only while its name still
    // holds that (empty) folder.
    void RemoveAll() {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            struct stat now {};
            if (it->parent && fstatat(it->parent.Get(), it->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(now.st_mode) && now.st_dev == it->device && now.st_ino == it->inode)
                unlinkat(it->parent.Get(), it->name.c_str(), AT_REMOVEDIR);
        }
        m_made.clear();
    }

private:
    struct Made {
        HeldFd parent;
        std::string name;
        dev_t device;
        ino_t inode;
    };
    std::vector<Made> m_made;
};

// The folder `name` of the held folder `parent` for a trash on a mount that
// others may share: made 0700 from the start when missing, else taken only
// when it is already the user's alone (the user's own, a real folder, no
// access for group or others where the file system keeps modes). A folder
// found open is refused as it is, never narrowed: another user may already
// be inside it. Checked on the descriptor held, so a folder renamed or
// swapped in between is what gets checked.
HeldFd PrivateFolderAt(int parent, const char* name, ModesKept& modes, FoldersMade& made) {
    const bool makes = mkdirat(parent, name, 0700) == 0;
    if (!makes && errno != EEXIST)
        return {};
    HeldFd folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || fstat(folder.Get(), &st) != 0)
        return {};
    if (makes)
        made.Add(parent, name, st);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && modes.In(folder.Get(), st.st_dev))
        return {};
    return folder;
}

// A trash held open: its files and info folders, both the user's own and on
// the mount of the file that goes there.
struct HeldTrash {
    HeldFd files;
    HeldFd info;
    std::string filesPath; // for the listeners only
};

bool HoldFilesAndInfo(HeldFd files, HeldFd info, const std::string& path, const MountOfFile& mount, HeldTrash& held) {
    MountOfFile filesMount;
    MountOfFile infoMount;
    if (!files || !info || !MountOfFolder(files.Get(), filesMount) || !MountOfFolder(info.Get(), infoMount) ||
        !(filesMount == mount) || !(infoMount == mount))
        return false;
    held.files = std::move(files);
    held.info = std::move(info);
    held.filesPath = path + "/files";
    return true;
}

// The trash folder `name` of the held folder `parent` ($topdir or its shared
// .Trash) with its files and info, each the user's alone; what this made is
// taken back when the trash cannot be used.
bool HoldPrivateTrash(int parent, const std::string& name, const std::string& path, const MountOfFile& mount,
                      ModesKept& modes, HeldTrash& held) {
    FoldersMade made;
    const HeldFd trash = PrivateFolderAt(parent, name.c_str(), modes, made);
    if (!trash)
        return false;
    HeldFd files = PrivateFolderAt(trash.Get(), "files", modes, made);
    HeldFd info = files ? PrivateFolderAt(trash.Get(), "info", modes, made) : HeldFd();
    if (!HoldFilesAndInfo(std::move(files), std::move(info), path, mount, held))
        return false;
    made.Keep();
    return true;
}

// `path`, or the nearest of its parents that exists, lies on `mount`.
bool LiesOn(std::string path, const MountOfFile& mount) {
    MountOfFile found;
    while (!MountAt(AT_FDCWD, path.c_str(), 0, found)) {
        if (path == "/")
            return false;
        path = ParentOf(path);
    }
    return found == mount;
}

} // namespace

std::string rg_fs_detail::UnescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

namespace {

// The mount points /proc/self/mountinfo gives for `mount`: the one of its id,
// or, where the kernel tells no ids, those of every mount of its device.
std::vector<std::string> MountPointsOf(const MountOfFile& mount) {
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id, parent id, major:minor, root, mount point, ...
        std::vector<std::string_view> fields;
        std::string_view rest = line;
        while (fields.size() < 5 && !rest.empty()) {
            const size_t space = rest.find(' ');
            fields.push_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        if (fields.size() < 5)
            continue;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long id = 0;
        if (std::sscanf(std::string(fields[0]).c_str(), "%llu", &id) != 1 ||
            std::sscanf(std::string(fields[2]).c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        if (makedev(major, minor) != mount.device || (mount.knowsId && id != mount.id))
            continue;
        points.push_back(rg_fs_detail::UnescapeMountField(fields[4]));
    }
    return points;
}

// The held folder `fd` on `mount` is that mount's own top folder.
bool IsTopOfMount(int fd, const MountOfFile& mount) {
    HeldFd up(openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    MountOfFile above;
    struct stat here {};
    struct stat parent {};
    if (!up || !MountOfFolder(up.Get(), above) || fstat(fd, &here) != 0 || fstat(up.Get(), &parent) != 0)
        return false;
    return !(above == mount) || (parent.st_dev == here.st_dev && parent.st_ino == here.st_ino);
}

// The top folder ($topdir) of `mount`, held: found from the mount itself,
// never by climbing a path (a link in it may lead onto another file system),
// and taken only when what opens at its mount point is that mount's top.
HeldFd TopFolderOf(const MountOfFile& mount, std::string& path) {
    for (const std::string& point : MountPointsOf(mount)) {
        HeldFd top(open(point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        MountOfFile found;
        if (top && MountOfFolder(top.Get(), found) && found == mount && IsTopOfMount(top.Get(), mount)) {
            path = point;
            return top;
        }
    }
    return {};
}

// Holds the trash for the entry `source` of the open folder `dirFd`: the
// home trash when it lies on the same mount, else the mount's own
// ($topdir/.Trash/$uid under an administrator's sticky .Trash, else
// $topdir/.Trash-$uid). Each folder of it is checked on its descriptor and
// the move goes through those, so nothing can be swapped in between.
FileResult HoldTrashFor(int dirFd, const struct stat& source, HeldTrash& held) {
    const FileResult kNoTrash{FileStatus::NoTrash, ENOTSUP};
    MountOfFile mount;
    if (!MountOfFolder(dirFd, mount))
        return FileResult::FromErrno(errno);
    const std::string home = HomeTrash();
    // The home trash serves its own mount, also before it exists; a trash
    // that is itself a mount (or holds one) serves that mount only.
    if (!home.empty() && LiesOn(home + "/files", mount)) {
        // The home trash is the user's own setting, links and all.
        int made = mkdir(home.c_str(), 0700) == 0 ? 0 : errno;
        if (made == ENOENT) {
            CreateFolderWithParents(NativeToPath(ParentOf(home)));
            made = mkdir(home.c_str(), 0700) == 0 ? 0 : errno;
        }
        if (made != 0 && made != EEXIST)
            return kNoTrash;
        const HeldFd trash(open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!trash || fstat(trash.Get(), &st) != 0 || st.st_uid != geteuid())
            return kNoTrash;
        if (S_ISDIR(source.st_mode) && rg_fs_detail::FolderHolds(source, trash.Get()))
            return kNoTrash; // the trash cannot go into itself
        return HoldFilesAndInfo(OwnFolderAt(trash.Get(), "files"), OwnFolderAt(trash.Get(), "info"), home, mount, held)
                   ? FileResult{}
                   : kNoTrash;
    }
    std::string top;
    const HeldFd topFolder = TopFolderOf(mount, top);
    if (!topFolder)
        return kNoTrash;
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(geteuid());
    // An administrator's shared .Trash must be sticky and no link; the
    // user's folder in it, and its files and info, the user's alone.
    ModesKept modes;
    const HeldFd shared(openat(topFolder.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (shared && fstat(shared.Get(), &st) == 0 && (st.st_mode & S_ISVTX) != 0 &&
        HoldPrivateTrash(shared.Get(), uid, base + "/.Trash/" + uid, mount, modes, held))
        return {};
    if (HoldPrivateTrash(topFolder.Get(), ".Trash-" + uid, base + "/.Trash-" + uid, mount, modes, held))
        return {};
    return kNoTrash;
}

// Path= of a .trashinfo file: the bytes with everything but unreserved
// characters and "/" percent-encoded.
std::string EscapeForTrashInfo(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The k-th name in the trash for `name`: " (k)" from the second on, and cut
// (keeping a short extension, at a character boundary) so that its
// ".trashinfo" name fits in 255 bytes. The original name lives in the info file.
std::string TrashEntryName(const std::string& name, int k) {
    const std::string number = k == 1 ? std::string() : " (" + std::to_string(k) + ")";
    constexpr size_t kLongest = 255 - (sizeof ".trashinfo" - 1);
    if (name.size() + number.size() <= kLongest) {
        return name + number;
    }
    std::string extension;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
        extension = name.substr(dot);
    }
    size_t keep = std::min(name.size() - extension.size(), kLongest - number.size() - extension.size());
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return name.substr(0, keep) + number + extension;
}

} // namespace

FileResult MoveToTrash(const CWString& path) {
    std::string native = PathToNative(path.View());
    if (native.empty() || native.find('\0') != std::string::npos) {
        return {FileStatus::InvalidName, 0};
    }
    if (native[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            return FileResult::FromErrno(errno);
        }
        native = std::string(cwd) + "/" + native;
    }
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    const size_t slash = native.find_last_of('/');
    const std::string name = native.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return {FileStatus::InvalidName, 0};
    }
    const std::string folder = slash == 0 ? std::string("/") : native.substr(0, slash);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return FileResult::FromErrno(errno);
    }
    const FileResult moved = rg_fs_detail::MoveToTrashAt(dirFd, folder, name);
    close(dirFd);
    return moved;
}

namespace {

// The rename into the trash took the entry `keptName` of `keptDir` by
// another road: the name holds nothing now, or the entry the trash holds
// as `entry`. Looked at anew through a FUSE view, whose cache would still
// show the entry that went.
bool TookKeptEntry(int filesFd, const std::string& entry, int keptDir, const char* keptName) {
    struct statx fresh {};
    if (statx(keptDir, keptName, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh) != 0)
        return errno == ENOENT;
    struct stat kept {};
    struct stat taken {};
    return fstatat(keptDir, keptName, &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstatat(filesFd, entry.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 &&
           rg_fs_detail::IsSameEntryByAnyRoad(kept, taken);
}

} // namespace

FileResult rg_fs_detail::MoveToTrashAt(int dirFd, const std::string& folder, const std::string& name,
                                       const FileIdentity* listed, int keptDir, const char* keptName) {
    if (!IsValidNativeName(name)) {
        return {FileStatus::InvalidName, 0};
    }
    EntryStat source{};
    if (LookAt(dirFd, name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileResult::FromErrno(errno);
    }
    if (listed && !IsListedEntry(source, dirFd, *listed)) {
        return {FileStatus::NameChanged, 0};
    }
    // Where the entry was, for the info file.
    const std::string native = (folder == "/" ? std::string() : folder) + "/" + name;
    const bool isFolder = S_ISDIR(source.st_mode);
    HeldTrash trash;
    if (const FileResult held = HoldTrashFor(dirFd, source, trash); !held.Ok())
        return held;
    const int filesFd = trash.files.Get();
    const int infoFd = trash.info.Get();
    const std::string record =
        "[Trash Info]\nPath=" + EscapeForTrashInfo(native) + "\nDeletionDate=" + DeletionDate() + "\n";
    FileResult moved{FileStatus::AlreadyExists, EEXIST};
    for (int k = 1; k < 100000; ++k) {
        const std::string entry = TrashEntryName(name, k);
        // The info file is created first and exclusively: it reserves the name.
        const std::string infoFile = entry + ".trashinfo";
        const int fd = openat(infoFd, infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            moved = FileResult::FromErrno(errno);
            break;
        }
        const bool wrote = WriteAll(fd, record);
        close(fd);
        struct stat taken {};
        if (wrote && fstatat(filesFd, entry.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            unlinkat(infoFd, infoFile.c_str(), 0); // a stray file without its info: leave it alone
            continue;
        }
        moved = wrote ? FileResult{} : FileResult{FileStatus::NoSpace, ENOSPC};
        if (moved.Ok()) {
            // A rename only, between the folders held: the trash never copies
            // across file systems.
            moved = FileResult::FromErrno(
                rg_fs_detail::RenameWithoutReplacingAt(dirFd, name.c_str(), filesFd, entry.c_str(), isFolder));
            // The rename took whatever the name held by then: anything but the
            // listed entry goes back, and its info file with it. What cannot
            // go back keeps its info file, so the trash can restore it.
            if (moved.Ok() && listed) {
                moved = ListedOrBackAt(dirFd, name.c_str(), filesFd, entry.c_str(), *listed);
                if (!moved.Ok()) {
                    if (moved.errorNumber == 0) {
                        unlinkat(infoFd, infoFile.c_str(), 0);
                    }
                    break;
                }
            }
            // The entry the act keeps, reached by another road: back it goes.
            if (moved.Ok() && keptName && TookKeptEntry(filesFd, entry, keptDir, keptName)) {
                const int back =
                    rg_fs_detail::RenameWithoutReplacingAt(filesFd, entry.c_str(), dirFd, name.c_str(), isFolder);
                if (back == 0) {
                    unlinkat(infoFd, infoFile.c_str(), 0);
                }
                moved = {FileStatus::SameFile, back};
                break;
            }
        }
        if (moved.status == FileStatus::AlreadyExists) {
            unlinkat(infoFd, infoFile.c_str(), 0);
            continue;
        }
        if (!moved.Ok()) {
            unlinkat(infoFd, infoFile.c_str(), 0);
        } else if (isFolder) {
            rg_fs_detail::SubfoldersChanged(folder);
            rg_fs_detail::SubfoldersChanged(trash.filesPath);
        }
        break;
    }
    return moved;
}
