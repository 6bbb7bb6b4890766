#pragma once
// An HTTPS server on 127.0.0.1 with a self-signed certificate made when it
// starts. It answers every request whose handshake succeeds with "hello".

#include <atomic>
#include <string>
#include <thread>

class LocalTlsServer {
public:
    LocalTlsServer();
    ~LocalTlsServer();
    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    std::string Url() const;
    int ConnectionCount() const noexcept { return m_connections.load(); }
    int ServedCount() const noexcept { return m_served.load(); }

private:
    void AcceptLoop();

    void* m_context = nullptr; // SSL_CTX*
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_served{0};
    std::thread m_acceptor;
};
