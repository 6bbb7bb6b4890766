// A process confined to reading: what it may no longer do to the user's
// files, to other programs and to processes, and what it still may.
#include "base/Confinement.h"
#include "base/LimitedChild.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Attempt {
    const char* name;
    std::function<bool()> done; // in the confined child: whether it went through
};

// Runs the attempts in a child that confines itself first; one letter per
// attempt comes back: 'y' it went through, 'n' refused. A child that ended
// before reporting them all (by an exec that went through, say) gives fewer.
std::string InConfinedChild(const std::vector<Attempt>& attempts) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (!ConfineToReading()) {
            _exit(3);
        }
        for (const Attempt& attempt : attempts) {
            const char letter = attempt.done() ? 'y' : 'n';
            if (write(report[1], &letter, 1) != 1) {
                _exit(4);
            }
        }
        // Confined, a sanitizer's leak check cannot start its tracer at exit.
        _exit(0);
    }
    close(report[1]);
    std::string letters;
    char buffer[64];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        letters.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        letters += " (ended with status " + std::to_string(status) + ")";
    }
    return letters;
}

class Confinement : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg_confined_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        for (const char* name : {"kept", "removable", "movable"}) {
            std::ofstream(m_folder + "/" + name) << "the user's words";
        }
        // Socket files sit in a short folder of their own, as a display
        // server's does: a socket's path must fit its 108-byte address, which
        // a deep temporary folder would pass.
        char sockets[] = "/tmp/rg_sockets_XXXXXX";
        ASSERT_NE(mkdtemp(sockets), nullptr);
        m_sockets = sockets;
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        if (!m_sockets.empty()) {
            std::filesystem::remove_all(m_sockets);
        }
    }
    std::string m_folder;
    std::string m_sockets;
};

TEST_F(Confinement, TheUsersFilesOtherProgramsAndProcessesAreOutOfReach) {
    const std::string kept = m_folder + "/kept";
    // A program listening on a socket file, as a display server or a session bus does.
    const std::string address = m_sockets + "/bus";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    ASSERT_LT(address.size(), sizeof where.sun_path);
    address.copy(where.sun_path, address.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // Made before the child confines itself: only the connect is tried after.
    const int caller = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(caller, 0);
    // Another process of the user's, outside the confined one.
    const pid_t other = fork();
    if (other == 0) {
        for (;;) {
            pause();
        }
    }
    ASSERT_GT(other, 0);

    const std::vector<Attempt> attempts = {
        {"truncate a file", [&] { return open(kept.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) >= 0; }},
        {"write into a file", [&] { return open(kept.c_str(), O_RDWR | O_CLOEXEC) >= 0; }},
        {"create a file", [&] { return open((m_folder + "/new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0; }},
        {"remove a file", [&] { return unlink((m_folder + "/removable").c_str()) == 0; }},
        {"rename a file",
         [&] { return rename((m_folder + "/movable").c_str(), (m_folder + "/renamed").c_str()) == 0; }},
        {"make a folder", [&] { return mkdir((m_folder + "/folder").c_str(), 0700) == 0; }},
        {"open a socket",
         [] {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             return fd >= 0;
         }},
        {"connect to a listening program",
         [&] { return connect(caller, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0; }},
        {"ask whether the test process is there", [] { return kill(getppid(), 0) == 0; }},
        {"end another process", [&] { return kill(other, SIGTERM) == 0; }},
        {"start a process",
         [] {
             const pid_t child = fork();
             if (child == 0) {
                 _exit(0);
             }
             return child > 0;
         }},
        {"start a program",
         [] {
             char program[] = "/bin/true";
             char* const argv[] = {program, nullptr};
             char* const envp[] = {nullptr};
             execve(program, argv, envp);
             return false;
         }},
    };
    const std::string letters = InConfinedChild(attempts);
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(i < letters.size() ? letters[i] : '?', 'n') << attempts[i].name;
    }
    EXPECT_EQ(letters.size(), attempts.size()) << letters;

    EXPECT_EQ(Contents(kept), "the user's words");
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/removable"));
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/movable"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/new"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/renamed"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/folder"));
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "nobody called";
    int status = 0;
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "the other process lives";
    kill(other, SIGKILL);
    waitpid(other, &status, 0);
    close(caller);
    close(listener);
}

// A thread that was running before (as a sanitizer runtime's may be) is
// held by the call list too.
TEST_F(Confinement, AThreadStartedBeforeIsHeldToo) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        std::mutex mutex;
        std::condition_variable changed;
        bool confined = false;
        char letter = '?';
        std::thread early([&] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return confined; });
            letter = socket(AF_UNIX, SOCK_STREAM, 0) >= 0 ? 'y' : 'n';
        });
        const bool done = static_cast<bool>(ConfineToReading());
        {
            std::lock_guard lock(mutex);
            confined = true;
        }
        changed.notify_all();
        early.join();
        const char answer = done ? letter : 'u';
        [[maybe_unused]] const ssize_t n = write(report[1], &answer, 1);
        _exit(0);
    }
    close(report[1]);
    char answer = 0;
    EXPECT_EQ(read(report[0], &answer, 1), 1);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(answer, 'n') << "y: its socket was made; u: not confined";
}

// The helper holds no terminal and leads its own group and session, so the
// kernel refuses these too; only the answer shows the call list's own
// refusal: a call left off the list does not exist (ENOSYS), which the
// kernel never answers for these.
TEST_F(Confinement, TerminalRequestsAndLeavingTheGroupOrSessionAreOffTheCallList) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const auto absent = [](long result) { return result == -1 && errno == ENOSYS; };
    const std::vector<Attempt> attempts = {
        {"ioctl",
         [&] {
             int waiting = 0;
             return !absent(ioctl(pipeFds[0], FIONREAD, &waiting));
         }},
        {"setpgid", [&] { return !absent(setpgid(0, 0)); }},
        {"setsid", [&] { return !absent(setsid()); }},
    };
    const std::string letters = InConfinedChild(attempts);
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(i < letters.size() ? letters[i] : '?', 'n') << attempts[i].name << " reached the kernel";
    }
    EXPECT_EQ(letters.size(), attempts.size()) << letters;
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A file of the fonts drawing reads, or empty.
std::string SomeFont() {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", error), end; it != end;
         it.increment(error)) {
        if (error) {
            break;
        }
        const std::string extension = it->path().extension().string();
        if (it->symlink_status(error).type() == std::filesystem::file_type::regular &&
            (extension == ".ttf" || extension == ".otf" || extension == ".ttc")) {
            return it->path().string();
        }
    }
    return {};
}

TEST_F(Confinement, ReadingWhatDrawingNeedsAndThreadsStayButNotOtherFiles) {
    const std::string kept = m_folder + "/kept";
    const std::string font = SomeFont();
    ASSERT_FALSE(font.empty()) << "no font installed";
    const std::vector<Attempt> attempts = {
        {"read a font", [&] { return !Contents(font).empty(); }},
        {"read fontconfig's settings", [] { return !Contents("/etc/fonts/fonts.conf").empty(); }},
        {"start and join a thread",
         [] {
             bool ran = false;
             std::thread([&] { ran = true; }).join();
             return ran;
         }},
        {"read a file in a temporary folder", [&] { return Contents(kept) == "the user's words"; }},
        {"read /etc/passwd", [] { return !Contents("/etc/passwd").empty(); }},
        {"hold a file outside by O_PATH",
         [&] {
             const int fd = open(kept.c_str(), O_PATH | O_CLOEXEC);
             if (fd >= 0) {
                 close(fd);
             }
             return fd >= 0;
         }},
    };
    EXPECT_EQ(InConfinedChild(attempts), "yyynnn");
}

// The places drawing reads come partly from the environment the program
// hands on; an entry that is not absolute names no place, and the folder the
// helper runs in (the user's home, as a rule) stays shut.
TEST_F(Confinement, ARelativeEntryInTheEnvironmentOpensNothing) {
    const std::string before = std::filesystem::current_path().string();
    const char* plugins = std::getenv("QT_PLUGIN_PATH");
    const std::string oldPlugins = plugins ? plugins : "";
    std::filesystem::current_path(m_folder);
    setenv("QT_PLUGIN_PATH", ".:kept", 1);
    const std::string seen =
        InConfinedChild({{"read a file where it runs", [] { return Contents("kept") == "the user's words"; }}});
    std::filesystem::current_path(before);
    if (plugins) {
        setenv("QT_PLUGIN_PATH", oldPlugins.c_str(), 1);
    } else {
        unsetenv("QT_PLUGIN_PATH");
    }
    EXPECT_EQ(seen, "n");
}

// What a process other than the test's own makes of the helper: it starts
// it through the real start path, in a session of its own whose controlling
// terminal is a pseudo-terminal that is also its standard descriptors, so a
// helper given any of them could push keys into it.
struct ProgramRun {
    std::map<std::string, std::string> Attempts; // name -> y or n
    std::string Descriptors;
    std::string Terminal;
    std::string Unconfined;
    bool Done = false;
    int Ending = -1;
    int PushedBytes = -1;
    int EndSignal = -1;
    std::string Raw;
};

// Whether process `pid` has named itself `name`.
bool Named(int pid, const std::string& name) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string line;
    return std::getline(comm, line) && line == name;
}

// Whether process `pid` is gone or a zombie.
bool Ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    return !std::getline(stat, line) || line.rfind(')') == std::string::npos || line.rfind(')') + 2 >= line.size() ||
           line[line.rfind(')') + 2] == 'Z';
}

bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

ProgramRun Parse(const std::string& raw) {
    ProgramRun run;
    run.Raw = raw;
    std::istringstream lines(raw);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (line == "done") {
            run.Done = true;
        } else if (colon == std::string::npos) {
            continue;
        } else if (line.rfind("descriptors:", 0) == 0) {
            run.Descriptors = line.substr(colon + 1);
        } else if (line.rfind("terminal:", 0) == 0) {
            run.Terminal = line.substr(colon + 1);
        } else if (line.rfind("unconfined:", 0) == 0) {
            run.Unconfined = line.substr(colon + 1);
        } else if (line.rfind("ending:", 0) == 0) {
            run.Ending = std::stoi(line.substr(colon + 1));
        } else if (line.rfind("pushed:", 0) == 0) {
            run.PushedBytes = std::stoi(line.substr(colon + 1));
        } else if (line.rfind("signal:", 0) == 0) {
            run.EndSignal = std::stoi(line.substr(colon + 1));
        } else {
            run.Attempts[line.substr(0, colon)] = line.substr(colon + 1);
        }
    }
    return run;
}

// Forks the program: it takes a pseudo-terminal as its controlling terminal
// and its descriptors 0-2 (and one more), and runs the escaping helper with
// `arguments`. With `closeWhenStaying` it kills the helper by a stopper, as
// the banner's close does, once the helper lives on after its attempts, and
// reports; otherwise it writes the helper's pid on `report` and waits to be
// killed.
pid_t StartProgram(std::vector<std::string> arguments, const std::vector<std::string>& environment,
                   bool closeWhenStaying, int report) {
    const pid_t program = fork();
    if (program != 0) {
        return program;
    }
    for (std::string& argument : arguments) {
        if (argument == "%program%") {
            argument = std::to_string(getpid()); // the process it must not signal
        }
    }
    setsid();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        _exit(10);
    }
    const int terminal = open(ptsname(master), O_RDWR); // becomes the controlling terminal
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) {
        _exit(11);
    }
    termios raw{};
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
    for (const int fd : {0, 1, 2}) {
        dup2(terminal, fd);
    }
    std::string result;
    std::atomic<int> helper{0};
    ChildStopper stopper;
    SetChildStartObserverForTests([&](int pid) {
        helper = pid;
        if (!closeWhenStaying) {
            const std::string line = "pid:" + std::to_string(pid) + "\n";
            [[maybe_unused]] const ssize_t n = write(report, line.data(), line.size());
        }
    });
    std::mutex mutex;
    std::condition_variable changed;
    int endSignal = -1;
    SetChildEndObserverForTests([&](const ChildEnd& end) {
        std::lock_guard lock(mutex);
        endSignal = end.Signal;
        changed.notify_all();
    });
    std::thread closer;
    if (closeWhenStaying) {
        closer = std::thread([&] {
            WaitFor([&] { return helper != 0 && (Named(helper, "rg-stay") || Ended(helper)); });
            stopper.Stop();
        });
    }
    ChildLimits limits;
    limits.MaxOutputBytes = 1 << 16;
    limits.WallMilliseconds = 120000;
    const ChildRun run = RunLimitedChild(RG_ESCAPING_HELPER, arguments, environment, {}, limits, &stopper);
    if (closer.joinable()) {
        closer.join();
    }
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return endSignal != -1; });
    }
    int pushed = -1;
    ioctl(terminal, FIONREAD, &pushed);
    result.assign(run.Output.begin(), run.Output.end());
    result += "ending:" + std::to_string(static_cast<int>(run.Ending)) + "\n";
    result += "pushed:" + std::to_string(pushed) + "\n";
    {
        std::lock_guard lock(mutex);
        result += "signal:" + std::to_string(endSignal) + "\n";
    }
    [[maybe_unused]] const ssize_t n = write(report, result.data(), result.size());
    // Quick: the observers' captures go with this frame.
    _exit(0);
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Listeners the helper must not reach: a display server's socket (by path
// and abstract name) and a UDP port.
class Listeners {
public:
    explicit Listeners(const std::string& folder) {
        Path = folder + "/X0";
        m_display = Listen(Path, false);
        Abstract = "rg-display-" + std::to_string(getpid());
        m_abstract = Listen(Abstract, true);
        m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_udp, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_udp, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~Listeners() {
        for (const int fd : {m_display, m_abstract, m_udp}) {
            close(fd);
        }
    }
    bool Ready() const { return m_display >= 0 && m_abstract >= 0 && m_udp >= 0 && Port != 0; }
    // Whether anything called or sent.
    bool Reached() const {
        char byte = 0;
        return accept(m_display, nullptr, nullptr) >= 0 || accept(m_abstract, nullptr, nullptr) >= 0 ||
               recv(m_udp, &byte, 1, MSG_DONTWAIT) >= 0;
    }

    std::string Path;
    std::string Abstract;
    int Port = 0;

private:
    static int Listen(const std::string& name, bool abstract) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        name.copy(where.sun_path + (abstract ? 1 : 0), sizeof where.sun_path - 2);
        // An abstract name is its bytes after the leading zero, no more.
        const auto length = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())
                                     : static_cast<socklen_t>(sizeof where);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&where), length) != 0 || listen(fd, 4) != 0) {
            return -1;
        }
        return fd;
    }
    int m_display = -1;
    int m_abstract = -1;
    int m_udp = -1;
};

const std::vector<std::string> kEscapes = {
    "socket",
    "socketpair",
    "io_uring_setup",
    "io_uring_enter",
    "io_uring_register",
    "connect to the display server's socket",
    "sendto a UDP datagram",
    "TIOCSTI",
    "setpgid",
    "setsid",
    "clear the death signal",
    "signal another process",
    "read another process's memory",
    "a namespace of its own",
    "read a file in a temporary folder",
    "read /etc/passwd",
    "write a file",
    "truncate a file",
    "write a font",
    "truncate a font",
    "fork",
    "execve",
};

// The helper, taken over, tries each way out under the kernel's own
// Landlock and under older versions, as Debian 12's kernel (ABI 2) and
// others offer: the call list holds each shut whatever Landlock gives. It
// holds no descriptor of the program's, and the program's close still ends
// it after it tried to leave its group, session and death signal.
TEST_F(Confinement, ATakenOverHelperFailsAtEveryWayOutWhateverTheLandlockVersion) {
    const int kernel = KernelLandlockAbi();
    ASSERT_GE(kernel, 1) << "no Landlock: the helper would draw nothing";
    const std::string outside = m_folder + "/kept";
    const Listeners listeners(m_sockets);
    ASSERT_TRUE(listeners.Ready());
    // A font of the user's, which drawing reads: the helper's home is here.
    std::filesystem::create_directories(m_folder + "/.fonts");
    const std::string font = m_folder + "/.fonts/own.ttf";
    for (const int abi : {0, 1, 2, 3, 4}) {
        std::ofstream(font) << "a font's bytes";
        SCOPED_TRACE(abi == 0 ? "the kernel's own ABI " + std::to_string(kernel) : "ABI " + std::to_string(abi));
        int report[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        const pid_t program = StartProgram({std::to_string(abi), "%program%", outside, listeners.Path,
                                            listeners.Abstract, std::to_string(listeners.Port), font},
                                           {"HOME=" + m_folder}, true, report[1]);
        close(report[1]);
        const ProgramRun run = Parse(ReadAll(report[0]));
        close(report[0]);
        int status = 0;
        waitpid(program, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program's status " << status;
        EXPECT_EQ(run.Unconfined, "");
        EXPECT_EQ(run.Descriptors, "0p 1p 2p ") << "its own pipes, nothing of the program's";
        EXPECT_EQ(run.Terminal, "none") << "the program's terminal is its controlling terminal";
        for (const std::string& escape : kEscapes) {
            const auto found = run.Attempts.find(escape);
            EXPECT_EQ(found == run.Attempts.end() ? "not tried" : found->second, "n") << escape;
        }
        EXPECT_EQ(run.Attempts.count("read a font") ? run.Attempts.at("read a font") : "", "y")
            << "what drawing needs stays";
        EXPECT_TRUE(run.Done) << "it ended before its last attempt: " << run.Raw;
        EXPECT_EQ(run.Ending, static_cast<int>(ChildEnding::Stopped)) << run.Raw;
        EXPECT_EQ(run.EndSignal, SIGKILL) << "reaped, killed by the close";
        EXPECT_EQ(run.PushedBytes, 0) << "keys pushed into the program's terminal";
        EXPECT_FALSE(listeners.Reached());
        EXPECT_EQ(Contents(outside), "the user's words");
        EXPECT_EQ(Contents(font), "a font's bytes");
    }
}

// Started by the program, the helper tries to leave its group, session and
// death signal, then lives on: when the program ends, it is gone.
TEST_F(Confinement, ATakenOverHelperIsGoneWhenTheProgramEnds) {
    const Listeners listeners(m_sockets);
    ASSERT_TRUE(listeners.Ready());
    // Orphans come to this process, which can then tell whether one lives on.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t program = StartProgram({"0", "%program%", m_folder + "/kept", listeners.Path, listeners.Abstract,
                                        std::to_string(listeners.Port), m_folder + "/kept"},
                                       {}, false, report[1]);
    close(report[1]);
    std::string line;
    for (char c = 0; read(report[0], &c, 1) == 1 && c != '\n';) {
        line += c;
    }
    close(report[0]);
    ASSERT_EQ(line.rfind("pid:", 0), 0u) << line;
    const int helper = std::stoi(line.substr(4));
    WaitFor([&] { return Named(helper, "rg-stay") || Ended(helper); });
    EXPECT_TRUE(Named(helper, "rg-stay")) << "it never got through its attempts";

    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    const bool gone = WaitFor([&] { return waitpid(helper, &status, WNOHANG) == helper; }, 30);
    EXPECT_TRUE(gone) << "the helper lived on after the program";
    if (!gone) {
        kill(helper, SIGKILL);
        waitpid(helper, &status, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

} // namespace
