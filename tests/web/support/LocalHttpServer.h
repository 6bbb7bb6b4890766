#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the request tests: one thread per
// connection, one request per connection ("Connection: close"), every
// request recorded before the handler answers it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct ReceivedRequest {
    std::string requestLine; // "GET /x HTTP/1.1"
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // chunked bodies already joined

    // The first header of that name (ASCII case ignored); empty when none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct ServerReply {
    std::string bytes;        // written as they are, then the connection closes
    bool neverAnswer = false; // keep the connection open and silent until the client gives up
};

class LocalHttpServer {
public:
    using Handler = std::function<ServerReply(const ReceivedRequest&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const noexcept { return m_port; }
    // "http://127.0.0.1:<port>" + path
    std::string Url(std::string_view path) const;
    std::vector<ReceivedRequest> Requests() const;
    int RequestCount() const;

    // A complete response with Content-Length and "Connection: close".
    static std::string Reply(int status, std::string_view reason, const std::vector<std::string>& headerLines,
                             std::string_view body);
    // A 200 response whose body travels as one HTTP chunk per item.
    static std::string ChunkedReply(const std::vector<std::string>& chunks);

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    std::set<int> m_openFds;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// Sets an environment variable for one scope and restores the old state.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};
