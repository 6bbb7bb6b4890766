// The private X server starts whatever descriptors the process that starts
// it holds: with few open, pipe2 hands out 3 itself, the number Xvfb is told
// to write its display to. Each case runs in a child process that first
// closes descriptors to lay them out as named. A server that will not go
// is killed, so no test waits on it for ever.
#include "tests/support/XvfbServer.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Layout {
    const char* name;
    bool closeStdin;
    bool holdThree;
    int readEnd, writeEnd; // where pipe2 puts the server's pipe then
};

enum ChildExit { kStarted = 0, kNoDisplay = 1, kOtherLayout = 2 };

// In the child: lays the descriptors out, starts the server, says how it went.
[[noreturn]] void StartServerWith(const Layout& layout) {
    close_range(3, ~0U, 0);
    if (layout.closeStdin) {
        close(0);
    }
    if (layout.holdThree && open("/dev/null", O_RDONLY) != 3) {
        _exit(kOtherLayout);
    }
    int probe[2];
    if (pipe2(probe, O_CLOEXEC) != 0 || probe[0] != layout.readEnd || probe[1] != layout.writeEnd) {
        _exit(kOtherLayout);
    }
    close(probe[0]);
    close(probe[1]);
    bool started = false;
    {
        XvfbServer server(320, 240);
        started = server.IsRunning();
        if (!started) {
            std::fprintf(stderr, "%s\n", server.Error().c_str());
        }
    }
    _exit(started ? kStarted : kNoDisplay);
}

TEST(XvfbServer, StartsWhereverThePipeLands) {
    const Layout layouts[] = {
        {"few_open_the_pipe_takes_3_and_4", false, false, 3, 4},
        {"stdin_closed_the_write_end_is_3", true, false, 0, 3},
        {"3_held_the_pipe_lies_above", false, true, 4, 5},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StartServerWith(layout);
        }
        const std::optional<int> ended = test_support::WaitOrKill(child, std::chrono::seconds(60));
        ASSERT_TRUE(ended.has_value()) << "the child did not end: killed";
        const int status = *ended;
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        ASSERT_NE(WEXITSTATUS(status), kOtherLayout) << "the descriptors did not lie as named";
        EXPECT_EQ(WEXITSTATUS(status), kStarted) << "Xvfb reported no display";
    }
}

// A server that ignores SIGTERM: an "Xvfb" first on PATH that reports a
// display, ignores TERM and sleeps on. The helper's end must still come, and
// take the server with it.
TEST(XvfbServer, AServerThatIgnoresTermIsKilled) {
    char pattern[] = "/tmp/rg_fake_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path pidFile = folder / "pid";
    {
        std::ofstream script(folder / "Xvfb");
        script << "#!/bin/sh\n"
               << "trap '' TERM\n"
               << "echo $$ > '" << pidFile.string() << "'\n"
               << "echo 99 >&3\n"
               << "exec 3>&-\n"
               << "exec sleep 100000\n"; // the same process, TERM still ignored
    }
    std::filesystem::permissions(folder / "Xvfb", std::filesystem::perms::owner_all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* path = std::getenv("PATH");
        const std::string ours = folder.string() + ":" + (path ? path : "/usr/bin:/bin");
        setenv("PATH", ours.c_str(), 1);
        bool started = false;
        {
            XvfbServer server(320, 240);
            started = server.IsRunning() && server.Display() == ":99";
        }
        _exit(started ? kStarted : kNoDisplay);
    }
    const std::optional<int> ended = test_support::WaitOrKill(child, std::chrono::seconds(60));
    pid_t server = 0;
    std::ifstream(pidFile) >> server;
    ASSERT_GT(server, 0) << "the fake server did not start";
    // A server left behind by a failed end goes here, not with the machine.
    const bool serverGone = kill(server, 0) != 0 && errno == ESRCH;
    if (!serverGone) {
        kill(server, SIGKILL);
    }
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ended.has_value()) << "the helper waited on a server that ignores SIGTERM";
    ASSERT_TRUE(WIFEXITED(*ended)) << "status " << *ended;
    EXPECT_EQ(WEXITSTATUS(*ended), kStarted) << "the fake server's display was not taken";
    EXPECT_TRUE(serverGone) << "the server outlived the helper";
}

} // namespace
