#pragma once
// The AT-SPI bus a screen reader brings up, private to a test binary: a
// session bus of its own (DBUS_SESSION_BUS_ADDRESS points at it) and
// at-spi2-core's bus launcher on it, saying accessibility and a screen
// reader are on. Made before the QApplication, the program's accessibility
// comes on as on a user's desktop where a screen reader runs (wait for
// QAccessible::isActive()). Everything it started goes with the object.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

class AccessibilityBus {
public:
    static constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

    AccessibilityBus() {
        if (access(kLauncher, X_OK) != 0) {
            m_error = std::string(kLauncher) + " is missing (at-spi2-core in scripts/packages.txt)";
            return;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            m_error = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        m_bus = fork();
        if (m_bus == 0) {
            // A process group of its own, which the launcher and the buses
            // it starts join, so one signal ends them all.
            setpgid(0, 0);
            if (fds[1] == 3) {
                fcntl(3, F_SETFD, 0); // dup2 onto itself keeps close-on-exec
            } else {
                dup2(fds[1], 3);
            }
            Quiet();
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_bus < 0) {
            close(fds[0]);
            m_error = std::string("fork: ") + std::strerror(errno);
            return;
        }
        setpgid(m_bus, m_bus);
        std::string address;
        for (char c = 0; address.empty() || address.back() != '\n';) {
            pollfd wait{fds[0], POLLIN, 0};
            if (poll(&wait, 1, 10000) != 1 || read(fds[0], &c, 1) != 1) {
                break;
            }
            address += c;
        }
        close(fds[0]);
        if (address.empty() || address.back() != '\n') {
            m_error = "dbus-daemon gave no address";
            return;
        }
        address.pop_back();
        m_launcher = fork();
        if (m_launcher == 0) {
            setpgid(0, m_bus);
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            // Its bus is found through the session bus, not an X server's
            // root window a test may share.
            unsetenv("DISPLAY");
            Quiet();
            execl(kLauncher, kLauncher, "--a11y=1", "--screen-reader=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_launcher < 0) {
            m_error = std::string("fork: ") + std::strerror(errno);
            return;
        }
        setpgid(m_launcher, m_bus);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // A bus named outright would stand in for the session bus's.
        unsetenv("AT_SPI_BUS_ADDRESS");
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;
    ~AccessibilityBus() {
        if (m_bus > 0) {
            kill(-m_bus, SIGTERM);
            waitpid(m_bus, nullptr, 0);
        }
        if (m_launcher > 0) {
            waitpid(m_launcher, nullptr, 0);
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    bool IsRunning() const noexcept { return m_error.empty(); }
    const std::string& Error() const noexcept { return m_error; }

private:
    // Started as a fresh process is: no signal the test blocks or ignores
    // keeps it alive past its end; no output.
    static void Quiet() {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGTERM, SIG_DFL);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
    }

    pid_t m_bus = -1;
    pid_t m_launcher = -1;
    std::string m_error;
};

} // namespace test_support
