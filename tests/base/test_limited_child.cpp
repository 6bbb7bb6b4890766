// A helper program run under hard limits: what goes in and out, and each
// way it is ended.
#include "base/LimitedChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Text(const ChildRun& run) {
    return std::string(run.Output.begin(), run.Output.end());
}

ChildLimits Limits(std::size_t maxOutput = 4096, int wallMs = 60000) {
    ChildLimits limits;
    limits.MaxOutputBytes = maxOutput;
    limits.WallMilliseconds = wallMs;
    return limits;
}

// The test's own wall clock: a child that the limit under test did not end
// within it is stopped, and its run ends as Stopped, so that a missing limit
// fails the test within this bound instead of holding it.
constexpr auto kTestDeadline = std::chrono::seconds(30);

ChildRun RunWatched(const std::string& program, const std::vector<std::string>& arguments,
                    std::span<const std::uint8_t> input, const ChildLimits& limits) {
    ChildStopper stopper;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, kTestDeadline, [&] { return finished; })) {
            stopper.Stop();
        }
    });
    const ChildRun run = RunLimitedChild(program, arguments, {}, input, limits, &stopper);
    {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
    watch.join();
    return run;
}

// Each child's end as reported once it was reaped.
class Ends {
public:
    Ends() {
        SetChildEndObserverForTests([this](const ChildEnd& end) {
            std::lock_guard lock(m_mutex);
            m_ends.push_back(end);
            m_changed.notify_all();
        });
    }
    ~Ends() { SetChildEndObserverForTests({}); }
    // Bounded, so a child nobody reaps fails the test instead of hanging it.
    ChildEnd First() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return !m_ends.empty(); });
        return m_ends.empty() ? ChildEnd{} : m_ends.front();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ChildEnd> m_ends;
};

TEST(LimitedChild, TheInputGoesInAndTheOutputComesBackWithOnlyTheGivenEnvironment) {
    const std::string input(200000, 'x'); // more than a pipe holds
    const ChildRun cat = RunLimitedChild("/bin/cat", {}, {}, Bytes(input), Limits(input.size()));
    EXPECT_EQ(cat.Ending, ChildEnding::Exited);
    EXPECT_EQ(cat.ExitCode, 0);
    EXPECT_EQ(Text(cat), input);

    const ChildRun env = RunLimitedChild("/usr/bin/env", {}, {"ONLY=this"}, {}, Limits());
    EXPECT_EQ(Text(env), "ONLY=this\n");
}

TEST(LimitedChild, ItOpensNothingOfOursAndWritesNoFile) {
    char folder[] = "/tmp/rg_limited_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/written";
    const int inherited = open("/dev/null", O_RDONLY); // without close-on-exec
    ASSERT_GE(inherited, 3);
    const ChildRun run = RunLimitedChild(
        "/bin/sh",
        {"-c", "test -e /proc/self/fd/$0 && echo open || echo closed; printf x > \"$1\"; test -s \"$1\" || echo empty",
         std::to_string(inherited), file},
        {}, {}, Limits());
    close(inherited);
    EXPECT_EQ(Text(run), "closed\nempty\n");
    unlink(file.c_str());
    rmdir(folder);
}

// Its standard error is a pipe of its own, not ours: what it writes there
// comes back up to a cap, and the rest is dropped while it goes on.
TEST(LimitedChild, ItsMessagesComeBackBoundedOnAPipeOfItsOwn) {
    ChildLimits limits = Limits();
    limits.MaxMessageBytes = 10;
    const ChildRun run = RunWatched(
        "/bin/sh",
        {"-c", "test -p /dev/stderr && echo pipe; echo 0123456789abc >&2; head -c 1000000 /dev/zero >&2; echo after"},
        {}, limits);
    EXPECT_EQ(run.Ending, ChildEnding::Exited);
    EXPECT_EQ(Text(run), "pipe\nafter\n");
    EXPECT_EQ(run.Messages, "0123456789");
}

// Few descriptors: a child that opens file after file is refused early.
TEST(LimitedChild, ItHoldsFewDescriptors) {
    const ChildRun run = RunWatched(
        "/bin/bash",
        {"-c", "n=0; while [ $n -lt 200 ] && { exec {fd}</dev/null; } 2>/dev/null; do n=$((n+1)); done; echo $n"}, {},
        Limits());
    ASSERT_EQ(run.Ending, ChildEnding::Exited);
    const int opened = std::stoi(Text(run));
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 32) << "it could open " << opened << " files";
}

TEST(LimitedChild, EachLimitEndsTheChild) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        ChildLimits limits;
        ChildEnding ending;
        int signal;
    };
    const Row rows[] = {
        {"the CPU limit", {"-c", "while :; do :; done"}, "", Limits(), ChildEnding::Signalled, SIGXCPU},
        {"the CPU limit, its signal ignored",
         {"-c", "trap '' XCPU; while :; do :; done"},
         "",
         Limits(),
         ChildEnding::Signalled,
         SIGKILL},
        {"the wall clock", {"-c", "exec sleep 60"}, "", Limits(4096, 300), ChildEnding::WallClock, SIGKILL},
        {"too much output",
         {"-c", "cat; exec sleep 60"},
         std::string(100, 'y'),
         Limits(10),
         ChildEnding::TooMuchOutput,
         SIGKILL},
    };
    // An ignore of ours would be inherited across exec: the CPU limit's
    // signal still ends the child.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGXCPU, &ignore, &before);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ends ends;
        const ChildRun run = RunWatched("/bin/sh", row.arguments, Bytes(row.input), row.limits);
        EXPECT_EQ(run.Ending, row.ending) << "4: stopped by the test's own clock";
        const ChildEnd end = ends.First();
        EXPECT_EQ(end.Ending, row.ending);
        EXPECT_EQ(end.Signal, row.signal);
        EXPECT_NE(kill(end.Pid, 0), 0) << "reaped";
    }
    sigaction(SIGXCPU, &before, nullptr);
}

// The state letter of /proc/<pid>/stat, or 0 when there is no such process.
char ProcessState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos || line.rfind(')') + 2 >= line.size()) {
        return 0;
    }
    return line[line.rfind(')') + 2];
}

// A process whose parent is `parent`, or 0.
int ChildOf(int parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        int ppid = 0;
        if (fields >> state >> ppid && ppid == parent) {
            return std::stoi(name);
        }
    }
    return 0;
}

bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(LimitedChild, AKillReachesTheProcessesTheChildStarted) {
    int grandchild = 0;
    // Its wall clock starts once this returns: by then the process it started runs.
    SetChildStartObserverForTests([&](int pid) { WaitFor([&] { return (grandchild = ChildOf(pid)) != 0; }); });
    const ChildRun run = RunWatched("/bin/sh", {"-c", "sleep 60 & echo $!; exec sleep 60"}, {}, Limits(4096, 300));
    SetChildStartObserverForTests({});
    EXPECT_EQ(run.Ending, ChildEnding::WallClock);
    ASSERT_NE(grandchild, 0) << "it started nothing";
    const bool gone = WaitFor([&] {
        const char state = ProcessState(grandchild);
        return state == 0 || state == 'Z';
    });
    EXPECT_TRUE(gone) << "what it started outlived it";
    if (!gone) {
        kill(grandchild, SIGKILL);
    }
}

// Without a pidfd only waitid tells that the child ended; the end of its
// output does not.
TEST(LimitedChild, WithoutAPidfdTheChildEndsOnlyWhenItHasEnded) {
    SetPidfdOffForTests(true);
    std::set<int> codes;
    for (int i = 0; i < 200; ++i) {
        const ChildRun run = RunLimitedChild("/bin/true", {}, {}, {}, Limits());
        codes.insert(run.Ending == ChildEnding::Exited ? run.ExitCode : 1000);
    }
    EXPECT_EQ(codes, std::set<int>{0}) << "1000: not Exited";
    {
        Ends ends;
        const ChildRun run = RunWatched("/bin/sh", {"-c", "exec >&-; exec sleep 60"}, {}, Limits(4096, 300));
        EXPECT_EQ(run.Ending, ChildEnding::WallClock) << "its output closed, it still ran";
        const ChildEnd end = ends.First();
        EXPECT_EQ(end.Signal, SIGKILL);
        EXPECT_NE(kill(end.Pid, 0), 0) << "reaped";
    }
    SetPidfdOffForTests(false);
}

// A program started with some of its standard descriptors closed still
// gives its helpers their input and takes their output.
TEST(LimitedChild, TheChildGetsItsInputWhenOurStandardDescriptorsAreClosed) {
    const std::vector<std::vector<int>> closings = {{STDIN_FILENO}, {STDIN_FILENO, STDOUT_FILENO}, {STDOUT_FILENO}};
    for (const std::vector<int>& closed : closings) {
        SCOPED_TRACE(closed.size() == 2 ? "0 and 1 closed" : closed[0] == 0 ? "0 closed" : "1 closed");
        const pid_t pid = fork();
        if (pid == 0) {
            for (const int fd : closed) {
                close(fd);
            }
            const ChildRun run = RunLimitedChild("/bin/cat", {}, {}, Bytes("abc"), Limits());
            _exit(run.Ending == ChildEnding::Exited && run.ExitCode == 0 && Text(run) == "abc" ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(LimitedChild, AStopperKillsItFromAnotherThreadAndRefusesLaterRuns) {
    ChildStopper stopper;
    Ends ends;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    SetChildStartObserverForTests([&](int pid) {
        std::lock_guard lock(mutex);
        started = pid;
        changed.notify_all();
    });
    std::thread stopping([&] {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return started != 0; });
        stopper.Stop();
    });
    // Its wall clock is half a minute away: only the stopper ends it sooner.
    const ChildRun run = RunLimitedChild("/bin/sleep", {"60"}, {}, {}, Limits(4096, 30000), &stopper);
    stopping.join();
    SetChildStartObserverForTests({});
    EXPECT_EQ(run.Ending, ChildEnding::Stopped);
    EXPECT_EQ(ends.First().Ending, ChildEnding::Stopped);

    EXPECT_EQ(RunLimitedChild("/bin/true", {}, {}, {}, Limits(), &stopper).Ending, ChildEnding::NotStarted);
    EXPECT_EQ(RunLimitedChild("true", {}, {}, {}, Limits()).Ending, ChildEnding::NotStarted) << "never looked up";
}

// Whether process `pid` runs the program named `name`.
bool Runs(int pid, const std::string& name) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string line;
    return std::getline(comm, line) && line == name;
}

// What the child wrote before a stop is kept, and the run reads as stopped:
// when the stop comes before the run first looks at its pipes, and when the
// run sees the child ended by the stop's kill before the stop's wake-up;
// with a pidfd and without.
TEST(LimitedChild, AStopKeepsWhatTheChildAlreadyWroteAndReadsAsStopped) {
    for (const int row : {0, 1, 2, 3}) {
        const bool wakeUpLate = row % 2 == 1;
        const bool withoutPidfd = row >= 2;
        SCOPED_TRACE(
            std::string(wakeUpLate ? "its end seen before the wake-up" : "stopped before the run first looks") +
            (withoutPidfd ? ", without a pidfd" : ""));
        SetPidfdOffForTests(withoutPidfd);
        ChildStopper stopper;
        Ends ends;
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool returned = false;
        bool wroteAll = false;
        SetChildStartObserverForTests([&](int pid) {
            // Once it runs sleep, all it says is in its pipes.
            wroteAll = WaitFor([&] { return Runs(pid, "sleep"); });
            if (!wakeUpLate) {
                stopper.Stop();
                return;
            }
            std::lock_guard lock(mutex);
            started = pid;
            changed.notify_all();
        });
        // The stop's wake-up waits until the run is over: only the kill can end it.
        bool heldBack = true; // the wake-up came only once the run had returned
        SetChildStopObserverForTests([&](int) {
            std::unique_lock lock(mutex);
            heldBack = changed.wait_for(lock, kTestDeadline, [&] { return returned || !wakeUpLate; });
        });
        std::thread stopping([&] {
            std::unique_lock lock(mutex);
            if (wakeUpLate && changed.wait_for(lock, kTestDeadline, [&] { return started != 0; })) {
                lock.unlock();
                stopper.Stop();
            }
        });
        // More words than one read takes: its output pipe holds a megabyte
        // (1031: F_SETPIPE_SZ).
        const ChildRun run = RunLimitedChild(
            "/usr/bin/perl",
            {"-e", "fcntl(STDOUT, 1031, 1 << 20) or die; $| = 1; print 'w' x 200000; print STDERR \"said\\n\"; "
                   "exec '/bin/sleep', '60'"},
            {}, {}, Limits(1 << 20, 60000), &stopper);
        {
            std::lock_guard lock(mutex);
            returned = true;
            changed.notify_all();
        }
        stopping.join();
        SetChildStartObserverForTests({});
        SetChildStopObserverForTests({});
        SetPidfdOffForTests(false);
        EXPECT_TRUE(wroteAll);
        EXPECT_TRUE(heldBack) << "the run waited for the wake-up: the kill alone did not end it";
        EXPECT_EQ(run.Output.size(), 200000u);
        EXPECT_EQ(Text(run), std::string(run.Output.size(), 'w'));
        EXPECT_EQ(run.Messages, "said\n");
        EXPECT_EQ(run.Ending, ChildEnding::Stopped) << "2: read as killed by a signal not of ours";
        const ChildEnd end = ends.First();
        EXPECT_EQ(end.Ending, ChildEnding::Stopped);
        EXPECT_EQ(end.Signal, SIGKILL);
    }
}

TEST(LimitedChild, HelperProgramsAreLookedForBesideTheRunningExecutable) {
    char executable[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", executable, sizeof executable - 1);
    ASSERT_GT(n, 0);
    std::string folder(executable, static_cast<std::size_t>(n));
    folder.resize(folder.rfind('/'));
    EXPECT_EQ(HelperProgramPath("yimingfang-icon"), folder + "/yimingfang-icon");
    SetHelperProgramFolderForTests("/elsewhere");
    EXPECT_EQ(HelperProgramPath("yimingfang-icon"), "/elsewhere/yimingfang-icon");
    SetHelperProgramFolderForTests({});
}

} // namespace
