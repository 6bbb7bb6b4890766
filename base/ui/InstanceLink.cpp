#include "base/ui/InstanceLink.h"

#include "base/FileNameCodec.h"
#include "base/ui/CWinControl.h"

#include <QSocketNotifier>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Plain Unix-domain sockets watched by the event loop: the network module's
// local server would load it and the twenty-odd libraries behind it at every
// start for a link that most runs never use.

namespace {

constexpr std::size_t kMaxLine = 80;

// The socket address for a path; false when the path does not fit.
bool AddressOf(const CWString& path, sockaddr_un& address) {
    const std::string native = PathToNative(path.View());
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (native.empty() || native.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, native.data(), native.size());
    return true;
}

int NewSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the socket may be written (a connect under way has finished).
bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) {
            return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// A connected socket to the server at the path, or -1 (nobody answers there
// within the time allowed).
int ConnectTo(const CWString& path, int timeoutMilliseconds) {
    sockaddr_un address;
    if (!AddressOf(path, address)) {
        return -1;
    }
    const int fd = NewSocket();
    if (fd < 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        if (errno == EINTR) {
            continue;
        }
        // A full backlog refuses for now: try again until the deadline.
        if (errno == EAGAIN && MillisecondsLeft(deadline) > 0) {
            ::poll(nullptr, 0, 10);
            continue;
        }
        if (errno == EINPROGRESS && WaitWritable(fd, deadline)) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                return fd;
            }
        }
        ::close(fd);
        return -1;
    }
}

// "message wParam lParam"; false for anything else.
bool ParseLine(std::string_view line, unsigned& message, std::uintptr_t& wParam, std::intptr_t& lParam) {
    const char* at = line.data();
    const char* end = at + line.size();
    const auto next = [&](auto& value) {
        while (at < end && *at == ' ') {
            ++at;
        }
        const auto [ptr, error] = std::from_chars(at, end, value);
        if (error != std::errc() || ptr == at) {
            return false;
        }
        at = ptr;
        return true;
    };
    if (!next(message) || !next(wParam) || !next(lParam)) {
        return false;
    }
    while (at < end && (*at == ' ' || *at == '\r')) {
        ++at;
    }
    return at == end;
}

} // namespace

struct InstanceLinkServer::Impl {
    struct Client {
        QSocketNotifier* notifier = nullptr; // deleted later: it may be the one signalling
        std::string pending;
    };

    int listener = -1;
    std::string socketPath; // native bytes, removed at Close
    QSocketNotifier* accepting = nullptr;
    std::map<int, Client> clients;
    int target = 0;
    unsigned message = 0;

    void Accept() {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return; // EAGAIN: no one else waiting
            }
            auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            clients[fd].notifier = notifier;
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd] { Read(fd); });
            Read(fd); // a sender may have written before the accept
        }
    }

    void Read(int fd) {
        const auto found = clients.find(fd);
        if (found == clients.end()) {
            return;
        }
        std::string& pending = found->second.pending;
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
                Deliver(pending);
                // A sender that writes a long line without an end is cut off.
                if (pending.size() > kMaxLine) {
                    Drop(fd);
                    return;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno == EAGAIN) {
                return;
            }
            Drop(fd); // the sender is done (or the socket failed)
            return;
        }
    }

    void Deliver(std::string& pending) {
        std::size_t start = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
            std::string_view line(pending.data() + start, end - start);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                line.remove_prefix(1);
            }
            unsigned number = 0;
            std::uintptr_t wParam = 0;
            std::intptr_t lParam = 0;
            if (line.size() <= kMaxLine && ParseLine(line, number, wParam, lParam) && number == message) {
                PostWindowMessage(target, number, wParam, lParam);
            }
            start = end + 1;
        }
        pending.erase(0, start);
    }

    // From the client's own notifier (`now` false) its deletion waits for the
    // event loop.
    void Drop(int fd, bool now = false) {
        const auto found = clients.find(fd);
        if (found == clients.end()) {
            return;
        }
        QSocketNotifier* notifier = found->second.notifier;
        notifier->setEnabled(false);
        if (now) {
            delete notifier;
        } else {
            notifier->deleteLater();
        }
        clients.erase(found);
        ::close(fd);
    }

    void Close() {
        while (!clients.empty()) {
            Drop(clients.begin()->first, true);
        }
        delete accepting;
        accepting = nullptr;
        if (listener >= 0) {
            ::close(listener);
            listener = -1;
            ::unlink(socketPath.c_str());
        }
    }
};

InstanceLinkServer::InstanceLinkServer() : m_impl(std::make_unique<Impl>()) {}

InstanceLinkServer::~InstanceLinkServer() {
    Close();
}

bool InstanceLinkServer::Listen(const CWString& socketPath, int targetWindow, unsigned message) {
    Close();
    m_impl->target = targetWindow;
    m_impl->message = message;
    sockaddr_un address;
    if (!AddressOf(socketPath, address)) {
        return false;
    }
    // Someone answers there: leave that server alone.
    if (const int other = ConnectTo(socketPath, 200); other >= 0) {
        ::close(other);
        return false;
    }
    const int fd = NewSocket();
    if (fd < 0) {
        return false;
    }
    // A socket left by a process that ended is replaced. Its access is cut
    // to this user before it listens: until then nobody can connect.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    m_impl->listener = fd;
    m_impl->socketPath = address.sun_path;
    m_impl->accepting = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(m_impl->accepting, &QSocketNotifier::activated, m_impl->accepting,
                     [impl = m_impl.get()] { impl->Accept(); });
    return true;
}

void InstanceLinkServer::Close() {
    m_impl->Close();
}

bool InstanceLinkServer::IsListening() const {
    return m_impl->listener >= 0;
}

bool SendInstanceLinkMessage(const CWString& socketPath, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                             int timeoutMilliseconds) {
    const int fd = ConnectTo(socketPath, timeoutMilliseconds);
    if (fd < 0) {
        return false;
    }
    const std::string line =
        std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t sent = ::send(fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN && WaitWritable(fd, deadline)) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return written == line.size();
}
