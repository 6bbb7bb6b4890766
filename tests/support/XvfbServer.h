#pragma once
// A private X server for the tests that show windows as a user sees them:
// Xvfb on a display it picks itself (-displayfd), a temporary HOME and XDG
// folders, DISPLAY and QT_QPA_PLATFORM=xcb set for this process. Start it
// before the QApplication is made; the destructor stops the server and
// removes the folders.

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False (with the reason in `error`) when Xvfb could not be started
    // within ten seconds.
    bool Start(int width, int height, std::string& error);
    const std::string& Display() const { return m_display; }
    const std::string& HomeFolder() const { return m_home; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_home;
};
