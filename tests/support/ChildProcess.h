#pragma once
// Waits on a child process of a test with a limit, and ends one that has to
// go: SIGTERM, a bounded wait, then SIGKILL, which nothing can ignore. A
// server that ignores SIGTERM or a child stuck in a broken feature makes
// the test fail, never hang. A child acting as another user dies with the
// test, and a guard ends it on every way out of the test.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

constexpr std::chrono::milliseconds kEndGrace{5000};

// The child's wait status once it ended within `limit`; -1 when `pid` is no
// child of this process (already waited for); nothing while it still runs.
inline std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Ends the child: SIGTERM, up to `grace` to go, then SIGKILL. Its wait
// status (-1 when it could not be waited for).
inline int EndChild(pid_t pid, std::chrono::milliseconds grace = kEndGrace) {
    if (pid <= 0) {
        return -1;
    }
    kill(pid, SIGTERM);
    if (const std::optional<int> status = WaitForChild(pid, grace)) {
        return *status;
    }
    kill(pid, SIGKILL);
    return WaitForChild(pid, grace).value_or(-1);
}

// Waits up to `limit` for the child to end by itself; kills it when it does
// not. Its wait status, or nothing when it had to be killed.
inline std::optional<int> WaitOrKill(pid_t pid, std::chrono::milliseconds limit) {
    if (const std::optional<int> status = WaitForChild(pid, limit)) {
        return status;
    }
    kill(pid, SIGKILL);
    WaitForChild(pid, kEndGrace);
    return std::nullopt;
}

// The id of a process that is gone: a child that ended at once and was
// waited for. Below 1 when no child could be made.
inline pid_t GonePid() {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(0);
    }
    if (pid > 0) {
        waitpid(pid, nullptr, 0);
    }
    return pid;
}

// A child of the test, killed and waited for when the guard goes: on every
// way out of the test, an ASSERT's early return included, so that no child
// goes on working after the test (and holds up the run until its timeout).
class ChildGuard {
public:
    ChildGuard() = default;
    explicit ChildGuard(pid_t pid) : m_pid(pid) {}
    ~ChildGuard() { Kill(); }
    ChildGuard(ChildGuard&& other) noexcept : m_pid(other.Release()) {}
    ChildGuard& operator=(ChildGuard&& other) noexcept {
        if (this != &other) {
            Kill();
            m_pid = other.Release();
        }
        return *this;
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // Below 1 when no child could be made, or it was waited for.
    pid_t Pid() const { return m_pid; }
    // Waits up to `limit` for the child to end by itself, kills it when it
    // does not: its wait status, or nothing when it had to be killed.
    std::optional<int> WaitOrKill(std::chrono::milliseconds limit) {
        if (m_pid <= 0) {
            return -1;
        }
        return test_support::WaitOrKill(Release(), limit);
    }
    // Kills the child now (SIGKILL, which nothing can ignore): its wait
    // status, -1 when there was none to kill.
    int Kill() {
        if (m_pid <= 0) {
            return -1;
        }
        const pid_t pid = Release();
        kill(pid, SIGKILL);
        return WaitForChild(pid, kEndGrace).value_or(-1);
    }

private:
    pid_t Release() { return std::exchange(m_pid, -1); }

    pid_t m_pid = -1;
};

// In a child just forked from `parent`: becomes user `uid` of group `gid`
// with `groups` besides, when the test runs as root (as an ordinary user it
// stays who it is), and dies with its parent. The death signal is set after
// the change of user, which clears it, and the parent is looked at after
// that, as it may have ended before. False when the child could not become
// that user or its parent is gone. Calls nothing that allocates, as a child
// of a process with threads may not.
inline bool BecomeUserTiedTo(pid_t parent, uid_t uid, gid_t gid, std::initializer_list<gid_t> groups = {}) {
    if (geteuid() == 0 && (setgroups(groups.size(), std::data(groups)) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
        return false;
    }
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

// Starts `work` in a child as user `uid` of group `gid` (BecomeUserTiedTo):
// its exit code is what `work` returns, 2 when it could not become that
// user. The guard's child is below 1 when none could be made.
inline ChildGuard StartAsUser(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups,
                              const std::function<int()>& work) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(BecomeUserTiedTo(parent, uid, gid, groups) ? work() : 2);
    }
    return ChildGuard(pid);
}

// Runs `work` in a child as another user, `uid` in its own group with no
// others (the test runs as root): its exit code is what `work` returns, 2
// when the child could not become that user. The wait status, -1 when no
// child could be made, nothing when it had to be killed after `limit`.
inline std::optional<int> AsOtherUser(uid_t uid, const std::function<int()>& work, std::chrono::milliseconds limit) {
    return StartAsUser(uid, uid, {}, work).WaitOrKill(limit);
}

// Runs `work` in a child that is killed with SIGKILL once a file it writes
// reaches `bytes`; `child`, when given, is told its id. The wait status, -1
// when no child could be made, nothing when it did not end within two
// minutes and was killed here.
inline std::optional<int> KilledAtFileSize(rlim_t bytes, const std::function<void()>& work, pid_t* child = nullptr) {
    const pid_t pid = fork();
    if (child) {
        *child = pid;
    }
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        std::signal(SIGXFSZ, [](int) { kill(getpid(), SIGKILL); });
        const struct rlimit limit { bytes, bytes };
        setrlimit(RLIMIT_FSIZE, &limit);
        work();
        _exit(0);
    }
    return WaitOrKill(pid, std::chrono::seconds(120));
}

// Runs `act` in a copy of this process (a fork of the test), bounded by
// `limit`: an act that loops for ever, pumping or not, fails its test there,
// and the tests after it still run. Its files are the test's; what comes
// back is the text `act` returns, nothing when it did not end well in time.
// A failure of the test in the copy is printed there and fails it here.
inline std::optional<std::string> RunBounded(const std::function<std::string()>& act, std::chrono::milliseconds limit) {
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(said[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result->total_part_count();
        std::string text = act();
        bool failed = false;
        for (int i = before; i < result->total_part_count(); ++i) {
            failed = failed || result->GetTestPartResult(i).failed();
        }
        text.insert(0, 1, failed ? 'f' : 'k');
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = write(said[1], text.data() + at, text.size() - at);
            if (n <= 0) {
                _exit(1);
            }
            at += static_cast<std::size_t>(n);
        }
        _exit(0); // nothing of the test's own ending runs twice
    }
    close(said[1]);
    ChildGuard child(pid);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (bool open = pid > 0; open;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{said[0], POLLIN, 0};
        const int readable = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (readable < 0 && errno == EINTR) {
            continue; // a signal of the test's: the wait goes on to its bound, never into the read
        }
        if (readable <= 0) {
            close(said[0]);
            ADD_FAILURE() << "the act did not end within " << limit.count() << " ms";
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t n = read(said[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        open = n > 0 || (n < 0 && errno == EINTR);
    }
    close(said[0]);
    const std::optional<int> status = child.WaitOrKill(std::chrono::seconds(10));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || text.empty()) {
        ADD_FAILURE() << "the act ended badly: wait status " << status.value_or(-1);
        return std::nullopt;
    }
    if (text[0] != 'k') {
        ADD_FAILURE() << "the act failed (above)";
    }
    return text.substr(1);
}

} // namespace test_support
