// The FIFO helpers turn a read that waits for a writer into a failed test,
// never a hung one: the read is let go each time it waits, also when it
// opens the FIFO again at once or by a handle after its name has gone, and a
// read that waits on something else ends the test process after the limit.
// Each case runs in a child process that the parent kills if it hangs.
#include "tests/support/ChildProcess.h"
#include "tests/support/Fifo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum ChildExit { kEndedByTheLimit = 1, kReturned = 10, kLetGo = 11, kOther = 12 };

// Opens `path` as a read does (blocking unless `nonBlocking`) and reads it to
// its end; false when it could not be opened.
bool ReadOnce(const std::string& path, bool nonBlocking = false) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
    if (fd < 0) {
        return false;
    }
    char buffer[64];
    while (!nonBlocking && read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    return true;
}

class FifoHelpers : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rg_fifo_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fifo = (folder / "fifo").string();
        ASSERT_TRUE(test_support::MakeFifo(fifo));
    }
    void TearDown() override { fs::remove_all(folder); }

    // The exit code of `body` run in a child; -1 when it had to be killed.
    static int InChild(const std::function<int()>& body) {
        const pid_t child = fork();
        if (child == 0) {
            std::_Exit(body());
        }
        const std::optional<int> status = test_support::WaitOrKill(child, std::chrono::seconds(60));
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    fs::path folder;
    std::string fifo;
};

TEST_F(FifoHelpers, AReadThatWaitsIsLetGoEveryTime) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> read;
        int expected;
    };
    const Case cases[] = {
        {"opened without O_NONBLOCK", [](const std::string& f) { ReadOnce(f); }, kLetGo},
        {"opened again at once, three times",
         [](const std::string& f) {
             for (int i = 0; i < 3; ++i) {
                 ReadOnce(f);
             }
         },
         kLetGo},
        {"opened with O_NONBLOCK, nothing waited for", [](const std::string& f) { ReadOnce(f, true); }, kReturned},
        {"waiting on a pipe nobody writes: the limit ends it",
         [](const std::string&) {
             int ends[2];
             if (pipe(ends) == 0) {
                 char c;
                 [[maybe_unused]] const ssize_t got = read(ends[0], &c, 1);
             }
         },
         kEndedByTheLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = InChild([&] {
            return test_support::ReturnsWithoutAWriter(
                       fifo, [&] { c.read(fifo); }, std::chrono::seconds(2))
                       ? kReturned
                       : kLetGo;
        });
        EXPECT_EQ(code, c.expected) << "-1: the child hung and was killed";
    }
}

// The test's own thread waits (as a window that loads the file does): the
// rescue lets it go, again when it opens the FIFO once more, and again when
// it opens it by a handle after the FIFO's name is gone.
TEST_F(FifoHelpers, TheRescueLetsTheTestsOwnThreadGoEveryTime) {
    const int code = InChild([&] {
        test_support::FifoRescue rescue(fifo, std::chrono::milliseconds(200));
        const int held = open(fifo.c_str(), O_PATH | O_CLOEXEC);
        if (held < 0 || !ReadOnce(fifo) || !ReadOnce(fifo)) {
            return static_cast<int>(kOther);
        }
        unlink(fifo.c_str());
        if (!ReadOnce("/proc/self/fd/" + std::to_string(held))) {
            return static_cast<int>(kOther);
        }
        close(held);
        return rescue.Releases() >= 3 ? static_cast<int>(kLetGo) : static_cast<int>(kOther);
    });
    EXPECT_EQ(code, kLetGo) << "-1: the child hung and was killed";
}

} // namespace
