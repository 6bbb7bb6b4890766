// A folder the user named by its whole path, opened once: the road taken
// part by part from the root, each link on it weighed before it is followed.
#include "base/FolderHandle.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More links than the kernel itself would follow on one road.
constexpr int kMaxLinks = 40;

void PushFront(std::deque<std::string>& parts, std::string_view road) {
    std::deque<std::string> front;
    std::size_t at = 0;
    while (at <= road.size()) {
        std::size_t end = road.find('/', at);
        if (end == std::string_view::npos)
            end = road.size();
        if (end > at)
            front.emplace_back(road.substr(at, end - at));
        at = end + 1;
    }
    parts.insert(parts.begin(), front.begin(), front.end());
}

// A link another user cannot have made: the user's own, or the system's.
bool MayFollow(const struct stat& link) {
    return link.st_uid == geteuid() || link.st_uid == 0;
}

} // namespace

FileResult FolderHandle::OpenNamed(const CWString& folder, CWString* refusedLink) {
    Close();
    if (refusedLink)
        refusedLink->Empty();
    const std::string native = PathToNative(folder.View());
    if (native.empty() || native[0] != '/' || native.find('\0') != std::string::npos)
        return {FileStatus::InvalidName, 0};
    int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::FromErrno(errno);
    // Where the road has come, as the user would name it: for the refusal's text.
    std::string reached = "/";
    std::deque<std::string> parts;
    PushFront(parts, native);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            // The parent of the folder reached, as the kernel takes "..".
            const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            close(fd);
            if (up < 0)
                return FileResult::FromErrno(error);
            fd = up;
            const std::size_t slash = reached.find_last_of('/', reached.size() > 1 ? reached.size() - 2 : 0);
            reached.resize(slash == std::string::npos ? 1 : slash + 1);
            continue;
        }
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = next < 0 ? errno : 0;
        if (next >= 0) {
            close(fd);
            fd = next;
            reached += part + "/";
            continue;
        }
        // The name held once, and the link that holds is the one both
        // weighed and read: looked up again, another user could swap it
        // between the two.
        const int held =
            error == ELOOP || error == ENOTDIR ? openat(fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
        struct stat link {};
        if (held >= 0 && fstat(held, &link) == 0 && S_ISLNK(link.st_mode)) {
            // Another user's link may lead anywhere, the user's own private
            // folders too: the user chose the name, not where it leads now.
            if (!MayFollow(link)) {
                close(held);
                close(fd);
                if (refusedLink) {
                    *refusedLink = NativeToPath(reached + part);
                }
                return {FileStatus::AccessDenied, EPERM};
            }
            if (++links > kMaxLinks) {
                close(held);
                close(fd);
                return FileResult::FromErrno(ELOOP);
            }
            // Room for any target a path can hold, whatever size the file
            // system gives the link (some give none).
            std::string target(std::max<std::size_t>(static_cast<std::size_t>(link.st_size), PATH_MAX) + 1, '\0');
            const ssize_t length = readlinkat(held, "", target.data(), target.size());
            error = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
            close(held);
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                close(fd);
                return FileResult::FromErrno(error);
            }
            target.resize(static_cast<std::size_t>(length));
            if (target[0] == '/') {
                const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                error = errno;
                close(fd);
                if (root < 0)
                    return FileResult::FromErrno(error);
                fd = root;
                reached = "/";
            }
            PushFront(parts, target);
            continue;
        }
        if (held >= 0)
            close(held);
        close(fd);
        return FileResult::FromErrno(error);
    }
    Adopt(fd, folder);
    return {};
}

bool FolderHandle::IsListedFolder(const FileIdentity& listed) const {
    return m_fd >= 0 && rg_fs_detail::IsListedFolder(m_fd, listed);
}
