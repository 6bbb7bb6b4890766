#include "base/LimitedChild.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RG_SANITIZER_RESERVES_SHADOW 1
#else
#define RG_SANITIZER_RESERVES_SHADOW 0
#endif

struct ChildStopper::State {
    std::mutex Mutex;
    bool Stopped = false;
    pid_t Pid = 0;  // the running child, not yet reaped
    int Pidfd = -1; // its pidfd, when the kernel gives one
    int Wake = -1;  // an eventfd the running loop polls
};

namespace {

// By its pidfd, which reaches it whatever group it is in; and its group,
// for what it started. Not reaped yet, so its number is still its own.
void KillChild(int pidfd, pid_t pid) {
    if (pidfd < 0 || syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) != 0) {
        kill(pid, SIGKILL);
    }
    kill(-pid, SIGKILL);
}

void ReportStop(int pid);

} // namespace

ChildStopper::ChildStopper() : m_state(std::make_unique<State>()) {
    m_state->Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ChildStopper::~ChildStopper() {
    if (m_state->Wake >= 0) {
        close(m_state->Wake);
    }
}

void ChildStopper::Stop() noexcept {
    pid_t killed = 0;
    {
        // Set before the kill: a run that sees its child end by it reads it
        // as stopped, whether or not the wake-up below reached it yet.
        std::lock_guard lock(m_state->Mutex);
        m_state->Stopped = true;
        if (m_state->Pid > 0) {
            killed = m_state->Pid;
            KillChild(m_state->Pidfd, m_state->Pid);
        }
    }
    ReportStop(killed);
    if (m_state->Wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_state->Wake, &one, sizeof one);
    }
}

bool ChildStopper::IsStopped() const noexcept {
    std::lock_guard lock(m_state->Mutex);
    return m_state->Stopped;
}

namespace {

// Never destroyed: a reaper thread may still report after main returned.
struct Seams {
    std::mutex Mutex;
    std::condition_variable Idle;
    int Calling = 0; // observer calls in progress
    std::string HelperFolder;
    std::function<void(const ChildEnd&)> EndObserver;
    std::function<void(int)> StartObserver;
    std::function<void(int)> StopObserver;
};

Seams& TheSeams() {
    static auto* seams = new Seams;
    return *seams;
}

// Calls the observer `which` picks with `value`, outside the lock; a change
// of the observers waits for the calls in progress.
template <typename Value, typename Pick>
void Notify(Pick which, const Value& value) {
    Seams& seams = TheSeams();
    std::function<void(const Value&)> observer;
    {
        std::lock_guard lock(seams.Mutex);
        const auto& chosen = which(seams);
        if (!chosen) {
            return;
        }
        observer = chosen;
        ++seams.Calling;
    }
    observer(value);
    std::lock_guard lock(seams.Mutex);
    if (--seams.Calling == 0) {
        seams.Idle.notify_all();
    }
}

void ReportEnd(const ChildEnd& end) {
    Notify<ChildEnd>([](Seams& seams) -> const auto& { return seams.EndObserver; }, end);
}

void ReportStart(int pid) {
    Notify<int>([](Seams& seams) -> const auto& { return seams.StartObserver; }, pid);
}

void ReportStop(int pid) {
    Notify<int>([](Seams& seams) -> const auto& { return seams.StopObserver; }, pid);
}

std::atomic<bool> g_pidfdOff{false};

// Whether the child has ended, leaving it to be reaped.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    int result;
    do {
        result = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result == 0 && info.si_pid == pid;
}

// The child's ends of its pipes become its descriptors 0 and 1; an end that
// is already one of those (ours were closed) would stay close-on-exec.
bool KeepAboveStandard(int& fd) {
    if (fd > STDERR_FILENO) {
        return true;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = moved;
    return moved >= 0;
}

ChildEnd EndOf(pid_t pid, ChildEnding ending, int status, const rusage& usage) {
    ChildEnd end;
    end.Pid = pid;
    end.Ending = ending;
    if (WIFEXITED(status)) {
        end.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.Signal = WTERMSIG(status);
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    end.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return end;
}

// Reaps the child now when it has ended, else on a thread of its own, so
// nobody waits for a killed child to be torn down.
void Reap(pid_t pid, ChildEnding ending, ChildRun* run) {
    int status = 0;
    rusage usage{};
    pid_t reaped;
    do {
        reaped = wait4(pid, &status, WNOHANG, &usage);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid) {
        if (run && ending == ChildEnding::Exited && !WIFEXITED(status)) {
            run->Ending = ChildEnding::Signalled;
        }
        if (run && WIFEXITED(status)) {
            run->ExitCode = WEXITSTATUS(status);
        }
        ReportEnd(EndOf(pid, run ? run->Ending : ending, status, usage));
        return;
    }
    const auto reapLater = [pid, ending] {
        int laterStatus = 0;
        rusage laterUsage{};
        while (wait4(pid, &laterStatus, 0, &laterUsage) < 0 && errno == EINTR) {
        }
        ReportEnd(EndOf(pid, ending, laterStatus, laterUsage));
    };
    try {
        std::thread(reapLater).detach();
    } catch (...) {
        reapLater(); // no thread to spare: it was killed, so this ends soon
    }
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Between fork and exec: only calls that are safe after a fork in a process
// with threads.
[[noreturn]] void StartChild(const char* program, char* const* argv, char* const* envp, int input, int output,
                             int messages, pid_t parent, const ChildLimits& limits) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A session and group of its own: no controlling terminal, and a kill
    // reaches whatever it starts too.
    if (setsid() < 0) {
        _exit(127);
    }
    if (getppid() != parent) {
        _exit(127); // the parent went before the line above took hold
    }
    // Nothing of ours: its own pipes, and all else closed.
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(messages, STDERR_FILENO) < 0) {
        _exit(127);
    }
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        for (int fd = 3; fd < 1024; ++fd) {
            close(fd);
        }
    }
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaults, nullptr);
    // The CPU limit ends it by this signal's default action (an ignore would
    // be inherited across exec).
    sigaction(SIGXCPU, &defaults, nullptr);
    // A write past the file size limit fails instead of ending the child.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    const auto cap = [](int resource, rlim_t value, rlim_t hard) {
        const rlimit limit{value, hard};
        if (setrlimit(resource, &limit) != 0) {
            _exit(127);
        }
    };
    // SIGXCPU at the limit tells its end from any other kill (the kernel
    // counts CPU by clock ticks, so the count the child is reaped with may
    // read a little under or over the limit); SIGKILL a second later should
    // the child have caught or ignored it.
    cap(RLIMIT_CPU, static_cast<rlim_t>(limits.CpuSeconds), static_cast<rlim_t>(limits.CpuSeconds) + 1);
    cap(RLIMIT_FSIZE, 0, 0);
    cap(RLIMIT_CORE, 0, 0);
    // Enough to load its libraries and fonts one at a time; never a pile of them.
    cap(RLIMIT_NOFILE, 32, 32);
    if (!RG_SANITIZER_RESERVES_SHADOW) {
        cap(RLIMIT_AS, static_cast<rlim_t>(limits.AddressSpaceBytes), static_cast<rlim_t>(limits.AddressSpaceBytes));
    }
    execve(program, argv, envp);
    _exit(127);
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// SIGPIPE from a write to a child that already ended goes to this thread,
// which keeps it blocked meanwhile and takes it back afterwards.
class QuietBrokenPipe {
public:
    QuietBrokenPipe() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &m_previous);
    }
    ~QuietBrokenPipe() {
        if (!m_wasPending) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipeOnly, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }

private:
    sigset_t m_previous{};
    bool m_wasPending = false;
};

} // namespace

ChildRun RunLimitedChild(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, std::span<const std::uint8_t> input,
                         const ChildLimits& limits, ChildStopper* stopper) {
    ChildRun run;
    if (program.empty() || program[0] != '/' || (stopper && stopper->IsStopped())) {
        return run;
    }
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = environment;
    const std::vector<char*> argv = Pointers(argTexts);
    const std::vector<char*> envp = Pointers(envTexts);

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    int messagePipe[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int* fd : {&toChild[0], &toChild[1], &fromChild[0], &fromChild[1], &messagePipe[0], &messagePipe[1]}) {
            CloseIfOpen(*fd);
        }
    };
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0 || pipe2(messagePipe, O_CLOEXEC) != 0 ||
        !KeepAboveStandard(toChild[0]) || !KeepAboveStandard(fromChild[1]) || !KeepAboveStandard(messagePipe[1])) {
        closeAll();
        return run;
    }
    const QuietBrokenPipe quiet;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        StartChild(program.c_str(), argv.data(), envp.data(), toChild[0], fromChild[1], messagePipe[1], parent, limits);
    }
    CloseIfOpen(toChild[0]);
    CloseIfOpen(fromChild[1]);
    CloseIfOpen(messagePipe[1]);
    if (pid < 0) {
        closeAll();
        return run;
    }
    int writeEnd = toChild[1];
    int readEnd = fromChild[0];
    int messageEnd = messagePipe[0];
    // The handle it is killed by, whatever group it moves to; none on a
    // kernel without pidfds, where its number stays its own until reaped.
    const int pidfd = g_pidfdOff.load() ? -1 : static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    fcntl(writeEnd, F_SETFL, O_NONBLOCK);
    fcntl(readEnd, F_SETFL, O_NONBLOCK);
    fcntl(messageEnd, F_SETFL, O_NONBLOCK);
    int wake = -1;
    if (stopper) {
        std::lock_guard lock(stopper->m_state->Mutex);
        stopper->m_state->Pid = pid;
        stopper->m_state->Pidfd = pidfd;
        wake = stopper->m_state->Wake;
        if (stopper->m_state->Stopped) {
            KillChild(pidfd, pid);
        }
    }
    ReportStart(pid);

    // Its messages up to their cap; past it they are read and dropped, so
    // that a chatty child (a sanitizer's reports) neither blocks nor fails.
    const auto readMessages = [&] {
        char buffer[65536];
        const ssize_t n = read(messageEnd, buffer, sizeof buffer);
        if (n > 0 && run.Messages.size() < limits.MaxMessageBytes) {
            run.Messages.append(
                buffer, static_cast<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                       limits.MaxMessageBytes - run.Messages.size())));
        }
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseIfOpen(messageEnd);
        }
        return n > 0;
    };

    // Its output up to its cap; a read that would pass it is not kept.
    enum class Read { Some, None, PastTheCap };
    const auto readOutput = [&] {
        std::uint8_t buffer[65536];
        const ssize_t n = read(readEnd, buffer, sizeof buffer);
        if (n > 0) {
            if (run.Output.size() + static_cast<std::size_t>(n) > limits.MaxOutputBytes) {
                return Read::PastTheCap;
            }
            run.Output.insert(run.Output.end(), buffer, buffer + n);
            return Read::Some;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            CloseIfOpen(readEnd);
        }
        return Read::None;
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.WallMilliseconds);
    std::size_t written = 0;
    if (input.empty()) {
        CloseIfOpen(writeEnd);
    }
    ChildEnding ending = ChildEnding::NotStarted;
    bool gone = false; // seen to have ended: by its pidfd or by waitid, never by its output's end
    bool exited = false;
    while (ending == ChildEnding::NotStarted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ending = ChildEnding::WallClock;
            break;
        }
        pollfd fds[5];
        nfds_t count = 0;
        const auto watch = [&](int fd, short events) {
            fds[count].fd = fd;
            fds[count].events = events;
            fds[count].revents = 0;
            return fd >= 0 ? static_cast<int>(count++) : -1;
        };
        watch(wake, POLLIN);
        const int readAt = watch(readEnd, POLLIN);
        const int writeAt = watch(writeEnd, POLLOUT);
        const int messageAt = watch(messageEnd, POLLIN);
        const int endedAt = watch(gone ? -1 : pidfd, POLLIN);
        // Without a pidfd, once its output closed, its end is looked for every 10 ms.
        const int timeout = pidfd >= 0 || readEnd >= 0 ? static_cast<int>(left.count()) : 10;
        if (poll(fds, count, timeout) < 0 && errno != EINTR) {
            ending = ChildEnding::WallClock;
            break;
        }
        if (writeAt >= 0 && fds[writeAt].revents != 0) {
            const ssize_t n = write(writeEnd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                CloseIfOpen(writeEnd);
            }
        }
        if (messageAt >= 0 && fds[messageAt].revents != 0) {
            readMessages();
        }
        if (readAt >= 0 && fds[readAt].revents != 0 && readOutput() == Read::PastTheCap) {
            ending = ChildEnding::TooMuchOutput;
            break;
        }
        if (!gone) {
            // A child may close its output and go on running.
            gone = endedAt >= 0 ? fds[endedAt].revents != 0 : readEnd < 0 && HasEnded(pid);
        }
        // After what was ready is read, and by the stopper's own state: a
        // child its kill ended may be seen gone before its wake-up is.
        if (stopper && stopper->IsStopped()) {
            ending = ChildEnding::Stopped;
            break;
        }
        // Ended: what it wrote is all in the pipe; the loop reads it to its end.
        if (gone && readEnd < 0) {
            exited = true;
            ending = ChildEnding::Exited;
        }
    }
    // What a stopped child wrote before its kill is kept, up to its cap.
    const bool stopped = ending == ChildEnding::Stopped;
    while (stopped && readEnd >= 0 && readOutput() == Read::Some) {
    }
    // What an ended child said is in its pipe, no more than the pipe holds
    // (what it started may hold the pipe open and go on: nothing waits for that).
    for (int chunk = 0; (exited || stopped) && chunk < 16 && messageEnd >= 0 && readMessages(); ++chunk) {
    }
    CloseIfOpen(writeEnd);
    CloseIfOpen(readEnd);
    CloseIfOpen(messageEnd);
    if (stopper) {
        std::lock_guard lock(stopper->m_state->Mutex);
        if (!exited) {
            KillChild(pidfd, pid);
        }
        stopper->m_state->Pid = 0;
        stopper->m_state->Pidfd = -1;
    } else if (!exited) {
        KillChild(pidfd, pid);
    }
    if (pidfd >= 0) {
        close(pidfd);
    }
    run.Ending = ending;
    Reap(pid, ending, &run);
    return run;
}

std::string HelperProgramPath(const std::string& name) {
    {
        Seams& seams = TheSeams();
        std::lock_guard lock(seams.Mutex);
        if (!seams.HelperFolder.empty()) {
            return seams.HelperFolder + "/" + name;
        }
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    const std::string executable(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1) + name;
}

void SetHelperProgramFolderForTests(const std::string& folder) {
    Seams& seams = TheSeams();
    std::lock_guard lock(seams.Mutex);
    seams.HelperFolder = folder;
}

std::size_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            std::istringstream fields(line.substr(7));
            std::size_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

void KeepThreadsSmall() {
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t small;
    if (pthread_attr_init(&small) == 0) {
        pthread_attr_setstacksize(&small, std::size_t{1} << 20);
        pthread_setattr_default_np(&small);
        pthread_attr_destroy(&small);
    }
}

bool LimitOwnAddressSpace(std::size_t bytes) {
    const std::size_t held = RG_SANITIZER_RESERVES_SHADOW ? AddressSpaceInUse() : 0;
    rlimit present{};
    getrlimit(RLIMIT_AS, &present);
    const rlim_t wanted = static_cast<rlim_t>(held + bytes);
    if (present.rlim_cur != RLIM_INFINITY && present.rlim_cur <= wanted) {
        return true;
    }
    const rlimit limit{wanted, wanted};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

void SetChildEndObserverForTests(std::function<void(const ChildEnd&)> observer) {
    Seams& seams = TheSeams();
    std::unique_lock lock(seams.Mutex);
    seams.Idle.wait(lock, [&] { return seams.Calling == 0; });
    seams.EndObserver = std::move(observer);
}

void SetChildStartObserverForTests(std::function<void(int pid)> observer) {
    Seams& seams = TheSeams();
    std::unique_lock lock(seams.Mutex);
    seams.Idle.wait(lock, [&] { return seams.Calling == 0; });
    seams.StartObserver = std::move(observer);
}

void SetChildStopObserverForTests(std::function<void(int pid)> observer) {
    Seams& seams = TheSeams();
    std::unique_lock lock(seams.Mutex);
    seams.Idle.wait(lock, [&] { return seams.Calling == 0; });
    seams.StopObserver = std::move(observer);
}

void SetPidfdOffForTests(bool off) {
    g_pidfdOff.store(off);
}
