// A listening Unix socket at a path of any length. A socket address holds
// 108 bytes, which a deep temporary folder (a long TMPDIR) passes: the
// socket is bound through the folder held open, as /proc/self/fd/N/name,
// so the file still lands at its own name.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace test_support {

// A socket bound and listening at `path`, or -1 (errno set).
inline int ListenAt(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int held = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held < 0)
        return -1;
    const std::string address = "/proc/self/fd/" + std::to_string(held) + "/" + name;
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    int fd = -1;
    if (address.size() >= sizeof where.sun_path) {
        errno = ENAMETOOLONG;
    } else {
        address.copy(where.sun_path, address.size());
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && (bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || listen(fd, 4) != 0)) {
            const int error = errno;
            close(fd);
            fd = -1;
            errno = error;
        }
    }
    const int error = errno;
    close(held);
    errno = error;
    return fd;
}

} // namespace test_support
