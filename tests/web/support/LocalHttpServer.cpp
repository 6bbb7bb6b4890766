/*
 * Runs a small HTTP/1.1 server on the loopback address for tests. The constructor binds a free
 * port and starts an acceptor thread, which starts one thread per accepted connection to run
 * Serve. Serve reads the head up to the blank line, splits out the request line and headers, and
 * reads a chunked or Content-Length body. It records the request under the mutex and then either
 * writes the handler's bytes or stays silent. The mutex guards the recorded requests, the open
 * descriptors and the connection threads, so the destructor can shut every open socket and join
 * each thread. ScopedEnv sets or clears one environment variable and restores it when destroyed.
 */
#include "tests/web/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Only ASCII A–Z are folded, by adding 32, so "Content-Length" equals "content-length", while
// bytes above 127 must match exactly; different lengths fail at once.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) {
            return false;
        }
    }
    return true;
}

// Loops because send may write only part of the bytes; MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE, and on an error the rest is dropped without telling the caller.
void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Reads more bytes into `buffer`; false at the end of the stream or on an error.
bool ReadMore(int fd, std::string& buffer) {
    char chunk[4096];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Searches again from `from` after every read, so a mark split across two reads is still found;
// `at` gets the index where the mark starts.
bool ReadUntil(int fd, std::string& buffer, std::string_view mark, std::size_t from, std::size_t& at) {
    while ((at = buffer.find(mark, from)) == std::string::npos) {
        if (!ReadMore(fd, buffer)) {
            return false;
        }
    }
    return true;
}

// `size` is the total buffer length wanted, not a count of new bytes; a read may overshoot, and
// the extra bytes stay in the buffer.
bool ReadExactly(int fd, std::string& buffer, std::size_t size) {
    while (buffer.size() < size) {
        if (!ReadMore(fd, buffer)) {
            return false;
        }
    }
    return true;
}

// The chunked body that starts at buffer[pos]; false when it is cut short.
bool ReadChunkedBody(int fd, std::string& buffer, std::size_t pos, std::string& body) {
    for (;;) {
        std::size_t lineEnd = 0;
        // Each round reads a hex size line; "1a\r\n" gives 26, so the data and its closing CRLF
        // need pos + 26 + 2 buffered bytes.
        if (!ReadUntil(fd, buffer, "\r\n", pos, lineEnd)) {
            return false;
        }
        // strtoul stops at the first non-hex character, so an extension such as ";x" after the
        // size is ignored, and a line with no hex digits reads as 0, the last chunk.
        const std::size_t size = std::strtoul(buffer.substr(pos, lineEnd - pos).c_str(), nullptr, 16);
        pos = lineEnd + 2;
        if (size == 0) {
            std::size_t end = 0;
            return ReadUntil(fd, buffer, "\r\n", pos, end);
        }
        if (!ReadExactly(fd, buffer, pos + size + 2)) {
            return false;
        }
        body.append(buffer, pos, size);
        // Skips the data and the two bytes after it without checking that they are CRLF.
        pos += size + 2;
    }
}

} // namespace

// Returns an empty string both when the header is missing and when its value is empty; HasHeader
// tells these apart.
std::string ReceivedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool ReceivedRequest::HasHeader(std::string_view name) const {
    for (const auto& header : headers) {
        if (EqualsNoCase(header.first, name)) {
            return true;
        }
    }
    return false;
}

// Port 0 lets the kernel choose a free port, which getsockname then reads back into m_port.
LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        throw std::runtime_error("socket");
    }
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, after m_port is set, because the thread uses this object at once.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Set before the listening socket is shut down, so a failing accept4 ends the loop instead of
    // retrying.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Joined before m_connections is walked, so no new thread is added while the list is read
    // without the lock.
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        // Shutting open sockets down wakes Serve threads blocked in recv, as in the neverAnswer
        // case; each Serve still closes its own descriptor.
        for (const int fd : m_openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (std::thread& connection : m_connections) {
        connection.join();
    }
    ::close(m_listenFd);
}

std::string LocalHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LocalHttpServer::RequestCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

std::string LocalHttpServer::Reply(int status, std::string_view reason, const std::vector<std::string>& headerLines,
                                   std::string_view body) {
    // Caller lines are given without CRLF; Reply(404, "Not Found", {}, "no") ends with
    // "Content-Length: 2\r\nConnection: close\r\n\r\nno".
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const std::string& line : headerLines) {
        out += line + "\r\n";
    }
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

std::string LocalHttpServer::ChunkedReply(const std::vector<std::string>& chunks) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (const std::string& chunk : chunks) {
        std::string size;
        // Builds the hex size by putting each digit in front, so a 26-byte chunk gets "1a".
        for (std::size_t n = chunk.size(); n > 0; n /= 16) {
            size.insert(size.begin(), kHex[n % 16]);
        }
        out += size + "\r\n" + chunk + "\r\n";
    }
    // The zero-size chunk and a blank line end the body.
    out += "0\r\n\r\n";
    return out;
}

void LocalHttpServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping) {
                return;
            }
            continue;
        }
        // Holding the lock while checking m_stopping and registering the descriptor lets the
        // destructor see it, and shut it down, before that thread starts.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_openFds.insert(fd);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void LocalHttpServer::Serve(int fd) {
    std::string buffer;
    std::size_t headEnd = 0;
    ReceivedRequest request;
    bool complete = ReadUntil(fd, buffer, "\r\n\r\n", 0, headEnd);
    if (complete) {
        const std::string head = buffer.substr(0, headEnd);
        // The method is the text before the first blank and the target the text between the first
        // and second blank.
        std::size_t lineEnd = head.find("\r\n");
        request.requestLine = head.substr(0, lineEnd);
        const std::size_t firstBlank = request.requestLine.find(' ');
        const std::size_t secondBlank = request.requestLine.find(' ', firstBlank + 1);
        request.method = request.requestLine.substr(0, firstBlank);
        request.target = request.requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                // Only leading spaces are removed; a value of spaces alone becomes empty, and
                // header names keep their case.
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
            }
        }
        // The interim reply lets a client that waits for it go on and send the body.
        if (EqualsNoCase(request.Header("Expect"), "100-continue")) {
            SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        const std::size_t bodyStart = headEnd + 4;
        // A chunked body wins over Content-Length; with neither header no body is read.
        if (EqualsNoCase(request.Header("Transfer-Encoding"), "chunked")) {
            complete = ReadChunkedBody(fd, buffer, bodyStart, request.body);
        } else if (request.HasHeader("Content-Length")) {
            const std::size_t size = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
            complete = ReadExactly(fd, buffer, bodyStart + size);
            request.body = buffer.substr(bodyStart, size);
        }
    }
    // A request whose head or body ends early is neither recorded nor answered, only closed.
    if (complete) {
        {
            // Recorded before the handler runs, so tests see the request even when the handler
            // blocks or never answers.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        const ServerReply reply = m_handler(request);
        if (reply.neverAnswer) {
            // Silent until the client hangs up or the server stops.
            std::string ignored;
            while (ReadMore(fd, ignored)) {
                ignored.clear();
            }
        } else {
            SendAll(fd, reply.bytes);
            ::shutdown(fd, SHUT_WR);
            std::string ignored;
            while (ReadMore(fd, ignored)) {
                ignored.clear();
            }
        }
    }
    // The descriptor leaves the set under the lock, together with close, so the destructor never
    // shuts down a number already closed here.
    std::lock_guard lock(m_mutex);
    m_openFds.erase(fd);
    ::close(fd);
}

// m_hadOld tells an unset variable from one set to an empty string; a null value unsets the
// variable.
ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_old = old;
        m_hadOld = true;
    }
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_hadOld) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}
