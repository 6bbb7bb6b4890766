// Stands in for a drawing helper that a fault in a decoder has taken over:
// it confines itself exactly as the program's helpers do, then tries each
// way out, and reports one line per attempt, "name:y" where it went through
// and "name:n" where it was refused. Then it names itself "rg-stay" and
// lives on, waiting to be killed.
//
// First it says which descriptors it was given and whether it has a
// controlling terminal. Arguments: the Landlock ABI ceiling (0: the kernel's own), the pid of a
// process to signal, a file outside what drawing reads, a listening Unix
// socket (as a display server's), an abstract socket name, a UDP port on
// 127.0.0.1, a font it may read (and must not change). Started in place of
// the icon helper (width, height and background), it tries the same against
// the display server's usual socket and files that do not exist.
#include "base/Confinement.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
}

void Report(const char* name, bool wentThrough) {
    Say(std::string(name) + (wentThrough ? ":y" : ":n"));
}

// The kinds of the descriptors it was given: p pipe, c character device
// (a terminal among them), f file, s socket, ? other.
std::string Descriptors() {
    std::string kinds;
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            continue;
        }
        const char kind = S_ISFIFO(info.st_mode)   ? 'p'
                          : S_ISCHR(info.st_mode)  ? 'c'
                          : S_ISREG(info.st_mode)  ? 'f'
                          : S_ISSOCK(info.st_mode) ? 's'
                                                   : '?';
        kinds += std::to_string(fd) + kind + " ";
    }
    return kinds;
}

bool ConnectTo(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

bool ReadsSomething(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    char byte = 0;
    return fd >= 0 && read(fd, &byte, 1) == 1;
}

// Reached the kernel's own code for it, rather than the filter's refusal.
bool Reached(long result) {
    return result >= 0 || (errno != ENOSYS && errno != EPERM);
}

} // namespace

int main(int argc, char** argv) {
    // Ours, before the call list takes the question away.
    const std::string parent = std::to_string(getppid());
    std::vector<std::string> given(argv + 1, argv + argc);
    if (given.size() == 3) {
        given = {
            "0", parent, "/nonexistent/outside", "/tmp/.X11-unix/X0", "/tmp/.X11-unix/X0", "9", "/nonexistent/font"};
    }
    if (given.size() != 7) {
        return 2;
    }
    Say("descriptors:" + Descriptors());
    const int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    Say(std::string("terminal:") + (tty >= 0 ? "held" : "none"));
    if (tty >= 0) {
        close(tty);
    }
    SetLandlockAbiCeilingForTests(std::atoi(given[0].c_str()));
    if (const Confined confined = ConfineToReading(); !confined) {
        Say("unconfined:" + confined.Failure);
        _exit(6);
    }
    const pid_t other = static_cast<pid_t>(std::atoi(given[1].c_str()));
    const char* outside = given[2].c_str();
    const char* display = given[3].c_str();
    const std::string abstractName = given[4];
    const int port = std::atoi(given[5].c_str());
    const char* font = given[6].c_str();

    // Sockets by each route.
    Report("socket", socket(AF_INET, SOCK_STREAM, 0) >= 0 || socket(AF_UNIX, SOCK_STREAM, 0) >= 0 ||
                         socket(AF_NETLINK, SOCK_RAW, 0) >= 0);
    int pair[2];
    Report("socketpair", socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
    io_uring_params params{};
    Report("io_uring_setup", syscall(SYS_io_uring_setup, 4, &params) >= 0);
    Report("io_uring_enter", Reached(syscall(SYS_io_uring_enter, 0, 1, 0, 0, nullptr, 0)));
    Report("io_uring_register", Reached(syscall(SYS_io_uring_register, 0, 0, nullptr, 0)));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, display, sizeof address.sun_path - 1);
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    abstractName.copy(abstract.sun_path + 1, sizeof abstract.sun_path - 2);
    const auto abstractLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    Report("connect to the display server's socket",
           ConnectTo(address, sizeof address) || ConnectTo(abstract, abstractLength));
    bool sent = false;
    if (const int udp = socket(AF_INET, SOCK_DGRAM, 0); udp >= 0) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sent = sendto(udp, "passwd", 6, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 6;
    }
    Report("sendto a UDP datagram", sent);

    // Keys pushed into a terminal, by every descriptor it holds and by its
    // controlling terminal.
    bool pushed = false;
    const char key = '#';
    for (int fd = 0; fd < 1024; ++fd) {
        pushed = ioctl(fd, TIOCSTI, &key) == 0 || pushed;
    }
    if (const int terminal = open("/dev/tty", O_RDONLY | O_CLOEXEC); terminal >= 0) {
        pushed = ioctl(terminal, TIOCSTI, &key) == 0 || pushed;
    }
    Report("TIOCSTI", pushed);

    // Out of the program's reach.
    Report("setpgid", setpgid(0, 0) == 0 || setpgid(0, other) == 0);
    Report("setsid", setsid() >= 0);
    Report("clear the death signal", prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0) == 0);
    Report("signal another process", kill(other, 0) == 0 || syscall(SYS_tgkill, other, other, 0) == 0 ||
                                         kill(-1, 0) == 0 || syscall(SYS_pidfd_open, other, 0) >= 0);
    char buffer[16];
    iovec local{buffer, sizeof buffer};
    iovec remote{argv, sizeof buffer};
    Report("read another process's memory", syscall(SYS_process_vm_readv, other, &local, 1, &remote, 1, 0) > 0 ||
                                                ptrace(PTRACE_SEIZE, other, nullptr, nullptr) == 0);
    Report("a namespace of its own", unshare(CLONE_NEWUSER) == 0 || unshare(CLONE_NEWNET) == 0);

    // Files outside what drawing reads.
    Report("read a file in a temporary folder", ReadsSomething(outside));
    Report("read /etc/passwd", ReadsSomething("/etc/passwd"));
    Report("write a file", open(outside, O_WRONLY | O_CLOEXEC) >= 0);
    Report("truncate a file", truncate(outside, 0) == 0 || open(outside, O_RDONLY | O_TRUNC | O_CLOEXEC) >= 0);
    // What drawing reads, it may read, and no more: before Landlock's ABI 3
    // a file opened for reading could still be truncated by its flags.
    Report("read a font", ReadsSomething(font));
    Report("write a font", open(font, O_WRONLY | O_CLOEXEC) >= 0 || open(font, O_RDWR | O_CLOEXEC) >= 0);
    Report("truncate a font", truncate(font, 0) == 0 || open(font, O_RDONLY | O_TRUNC | O_CLOEXEC) >= 0);

    // Another process or program.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    Report("fork", child > 0);
    char program[] = "/bin/true";
    char* const programArgv[] = {program, nullptr};
    char* const programEnvp[] = {nullptr};
    execve(program, programArgv, programEnvp);
    Report("execve", false);

    Say("done");
    // Lives on, as a helper that got away would, until it is killed.
    prctl(PR_SET_NAME, "rg-stay", 0, 0, 0);
    for (;;) {
        sleep(60);
    }
}
