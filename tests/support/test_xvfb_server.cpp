// The private X server starts whatever descriptors the process that starts
// it holds: with few open, pipe2 hands out 3 itself, the number Xvfb is told
// to write its display to. Each case runs in a child process that first
// closes descriptors to lay them out as named.
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        ASSERT_NE(WEXITSTATUS(status), kOtherLayout) << "the descriptors did not lie as named";
        EXPECT_EQ(WEXITSTATUS(status), kStarted) << "Xvfb reported no display";
    }
}

} // namespace
