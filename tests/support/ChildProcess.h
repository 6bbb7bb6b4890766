#pragma once
// Waits on a child process of a test with a limit, and ends one that has to
// go: SIGTERM, a bounded wait, then SIGKILL, which nothing can ignore. A
// server that ignores SIGTERM or a child stuck in a broken feature makes
// the test fail, never hang.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <optional>

#include <grp.h>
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

// Runs `work` in a child as another user, `uid` in its own group with no
// others (the test runs as root): its exit code is what `work` returns, 2
// when the child could not become that user. The wait status, -1 when no
// child could be made, nothing when it had to be killed after `limit`.
inline std::optional<int> AsOtherUser(uid_t uid, const std::function<int()>& work, std::chrono::milliseconds limit) {
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) {
            _exit(2);
        }
        _exit(work());
    }
    return WaitOrKill(pid, limit);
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

} // namespace test_support
