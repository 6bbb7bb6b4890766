#pragma once
// A private X server for tests that show windows as a user sees them: starts
// Xvfb on a free display (it picks the number itself, -displayfd), points
// DISPLAY at it and selects Qt's xcb platform. Create it before the
// QApplication; the server stops with the object.

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    explicit XvfbServer(int width = 1280, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const noexcept { return m_pid > 0 && !m_display.empty(); }
    // ":N", or empty when the server did not start (the reason is in Error()).
    const std::string& Display() const noexcept { return m_display; }
    const std::string& Error() const noexcept { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

// The one server and QApplication of a test binary whose windows go to X:
// link XvfbTestEnvironment.cpp in place of the offscreen test environment.
const XvfbServer& TestXServer();
