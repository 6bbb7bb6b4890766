#pragma once
// An HTTPS server on 127.0.0.1, one connection at a time. The plain one has a
// self-signed certificate made when it starts and answers every request whose
// handshake succeeds with "hello". The other one makes a test certificate
// authority, writes its certificate (PEM) to a file for the client to trust,
// serves a certificate for 127.0.0.1 signed by it and answers through a
// handler.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TlsReply {
    std::string bytes;        // the whole response, written as it is
    bool neverAnswer = false; // read on in silence until the client gives up
};

class LocalTlsServer {
public:
    using Handler = std::function<TlsReply(const std::string& target)>;

    LocalTlsServer();
    LocalTlsServer(const std::string& caPemPath, Handler handler);
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    std::string Url() const;
    int ConnectionCount() const noexcept { return m_connections.load(); }
    int ServedCount() const noexcept { return m_served.load(); }
    // Request targets ("/x") in arrival order.
    std::vector<std::string> Targets() const;

private:
    void Listen();
    void AcceptLoop();
    void Serve(void* ssl);

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;

    void* m_context = nullptr; // SSL_CTX*
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_served{0};
    std::thread m_acceptor;
};
