#include "tests/support/XvfbServer.h"

#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kStartDeadlineMs = 15000;

// Makes `fd` the program's descriptor `target` across exec. dup2 onto itself
// does nothing, close-on-exec included, so that case clears the flag.
void HandOver(int fd, int target) {
    if (fd == target) {
        fcntl(target, F_SETFD, 0);
    } else {
        dup2(fd, target);
    }
}
} // namespace

XvfbServer::XvfbServer(int width, int height) {
    char pattern[] = "/tmp/rg_xvfb_home_XXXXXX";
    if (!mkdtemp(pattern)) {
        m_error = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_home = pattern;
    for (const char* sub : {"/config", "/data", "/cache", "/runtime"}) {
        mkdir((m_home + sub).c_str(), 0700);
    }
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_home + "/runtime").c_str(), 1);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = fork();
    if (m_pid == 0) {
        // Child: the write end goes to 3 for -displayfd. The pipe's own
        // descriptors close at exec, whichever numbers pipe2 gave them (3
        // among them when the process had few open).
        HandOver(fds[1], 3);
        // The server starts as a fresh process would: a signal the test
        // blocks or ignores would keep it alive past its end.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devnull >= 0) {
            HandOver(devnull, 1);
            HandOver(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (m_pid < 0) {
        m_error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        return;
    }
    // Xvfb writes the display number and a newline once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartDeadlineMs);
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            m_error = "Xvfb did not report a display in time";
            break;
        }
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            m_error = "Xvfb exited before it reported a display (is it installed?)";
            break;
        }
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!m_error.empty()) {
        return;
    }
    number.erase(number.find('\n'));
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
}

XvfbServer::~XvfbServer() {
    // A server that does not go on SIGTERM is killed: the test ends either way.
    test_support::EndChild(m_pid);
    if (!m_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
}
