#pragma once
// The link between processes of one user: a local socket server (user-only
// access) that turns every message a sender writes into a window message
// posted to one window of this process, and the sender's side. On the wire a
// message is one ASCII line: "message wParam lParam\n" in decimal.

#include "base/CWString.h"

#include <cstdint>
#include <memory>

class InstanceLinkServer {
public:
    InstanceLinkServer();
    ~InstanceLinkServer();
    InstanceLinkServer(const InstanceLinkServer&) = delete;
    InstanceLinkServer& operator=(const InstanceLinkServer&) = delete;

    // Listens at the socket path for messages numbered `message` (others are
    // dropped) and posts them to `targetWindow`. A socket left behind by a
    // process that ended is replaced; one a running server answers on is
    // not. False when it cannot listen (GUI thread only).
    bool Listen(const CWString& socketPath, int targetWindow, unsigned message);
    // Stops listening and removes the socket.
    void Close();
    bool IsListening() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Connects to the server at the socket path and writes one message; true
// once it was written within the time allowed.
bool SendInstanceLinkMessage(const CWString& socketPath, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                             int timeoutMilliseconds = 2000);
