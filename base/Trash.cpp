// The freedesktop trash, done here rather than through QFile::moveToTrash:
// Qt 6.4 moves the file to "./files/" under the working folder when it
// cannot set up the trash folder, and still reports success.

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/KnownFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using rg_fs_detail::IsValidNativeName;

namespace {

bool IsPlainFolder(const std::string& path, struct stat* out = nullptr) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    if (out) {
        *out = st;
    }
    return true;
}

// Makes `path` a folder of its own (mode 0700) unless it is one; false when
// something else (a file, a link) stands there.
bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPlainFolder(path);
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

// The top folder of the mount that holds `path` (same device, climbing).
std::string TopFolderOf(const std::string& path, dev_t device) {
    std::string top = ParentOf(path);
    while (top != "/") {
        const std::string up = ParentOf(top);
        struct stat st {};
        if (stat(up.c_str(), &st) != 0 || st.st_dev != device) {
            break;
        }
        top = up;
    }
    return top;
}

// The trash folder for an entry on `device`; empty when there is none to use.
std::string TrashFolderFor(const std::string& path, dev_t device) {
    const std::string home = HomeTrash();
    if (!home.empty()) {
        // The home trash serves its own file system, also before it exists;
        // a trash that is itself a mount (or holds one) serves that mount only.
        std::string existing = home + "/files";
        struct stat st {};
        while (stat(existing.c_str(), &st) != 0 && existing != "/") {
            existing = ParentOf(existing);
        }
        if (st.st_dev == device) {
            const std::string dataHome = ParentOf(home);
            if (!IsPlainFolder(home)) {
                CreateFolderWithParents(NativeToPath(dataHome));
                if (!EnsurePrivateFolder(home)) {
                    return {};
                }
            }
            return home;
        }
    }
    const std::string top = TopFolderOf(path, device);
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(getuid());
    struct stat shared {};
    // An administrator's shared $topdir/.Trash must be sticky and no link.
    if (IsPlainFolder(base + "/.Trash", &shared) && (shared.st_mode & S_ISVTX) != 0) {
        const std::string own = base + "/.Trash/" + uid;
        if (EnsurePrivateFolder(own)) {
            return own;
        }
    }
    const std::string own = base + "/.Trash-" + uid;
    struct stat st {};
    if (EnsurePrivateFolder(own) && lstat(own.c_str(), &st) == 0 && st.st_uid == getuid()) {
        return own;
    }
    return {};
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

// `folder` is `path` or one of its parents, links resolved.
bool HoldsPath(const std::string& folder, const std::string& path) {
    char* realFolder = realpath(folder.c_str(), nullptr);
    char* realPath = realpath(path.c_str(), nullptr);
    bool holds = false;
    if (realFolder && realPath) {
        const std::string f = realFolder;
        const std::string p = realPath;
        holds = p == f || f == "/" || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
    }
    std::free(realFolder);
    std::free(realPath);
    return holds;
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

FileResult rg_fs_detail::MoveToTrashAt(int dirFd, const std::string& folder, const std::string& name) {
    if (!IsValidNativeName(name)) {
        return {FileStatus::InvalidName, 0};
    }
    struct stat source {};
    if (fstatat(dirFd, name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileResult::FromErrno(errno);
    }
    // Where the entry was, for the info file and for finding its trash.
    const std::string native = (folder == "/" ? std::string() : folder) + "/" + name;
    const bool isFolder = S_ISDIR(source.st_mode);
    const std::string trash = TrashFolderFor(native, source.st_dev);
    if (trash.empty()) {
        return {FileStatus::NoTrash, ENOTSUP};
    }
    if (isFolder && HoldsPath(native, trash)) {
        return {FileStatus::NoTrash, ENOTSUP}; // the trash cannot go into itself
    }
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!EnsurePrivateFolder(files) || !EnsurePrivateFolder(info)) {
        return {FileStatus::NoTrash, ENOTSUP};
    }
    const int filesFd = open(files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (filesFd < 0) {
        return {FileStatus::NoTrash, ENOTSUP};
    }
    const std::string record =
        "[Trash Info]\nPath=" + EscapeForTrashInfo(native) + "\nDeletionDate=" + DeletionDate() + "\n";
    FileResult moved{FileStatus::AlreadyExists, EEXIST};
    for (int k = 1; k < 100000; ++k) {
        const std::string entry = TrashEntryName(name, k);
        // The info file is created first and exclusively: it reserves the name.
        const std::string infoFile = info + "/" + entry + ".trashinfo";
        const int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
            unlink(infoFile.c_str()); // a stray file without its info: leave it alone
            continue;
        }
        moved = wrote ? FileResult{} : FileResult{FileStatus::NoSpace, ENOSPC};
        if (moved.Ok()) {
            // A rename only, from the folder held open: the trash never copies
            // across file systems.
            moved = FileResult::FromErrno(
                rg_fs_detail::RenameWithoutReplacingAt(dirFd, name.c_str(), filesFd, entry.c_str(), isFolder));
        }
        if (moved.status == FileStatus::AlreadyExists) {
            unlink(infoFile.c_str());
            continue;
        }
        if (!moved.Ok()) {
            unlink(infoFile.c_str());
        } else if (isFolder) {
            rg_fs_detail::SubfoldersChanged(folder);
            rg_fs_detail::SubfoldersChanged(files);
        }
        break;
    }
    close(filesFd);
    return moved;
}
