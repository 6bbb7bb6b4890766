// A bounded act in a copy of the test fails its test when it runs past its
// bound, also when a signal of the test breaks the wait for it. The
// case runs in a child process that the parent kills if it hangs.
#include "tests/support/ChildProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <sys/time.h>
#include <unistd.h>

namespace {

void Ignore(int) {}

TEST(RunBounded, AnActPastItsBoundFailsWhenASignalBreaksTheWait) {
    const pid_t pid = fork();
    if (pid == 0) {
        struct sigaction quiet {};
        quiet.sa_handler = Ignore; // no SA_RESTART: the tick breaks the wait
        const itimerval tick{{0, 0}, {0, 50000}};
        if (sigaction(SIGALRM, &quiet, nullptr) != 0 || setitimer(ITIMER_REAL, &tick, nullptr) != 0) {
            _exit(2);
        }
        ::testing::TestPartResultArray failures;
        std::optional<std::string> said;
        {
            ::testing::ScopedFakeTestPartResultReporter record(&failures);
            said = test_support::RunBounded(
                []() -> std::string {
                    for (;;) {
                        pause();
                    }
                },
                std::chrono::milliseconds(300));
        }
        const bool told =
            failures.size() == 1 &&
            std::string(failures.GetTestPartResult(0).message()).find("did not end within 300 ms") != std::string::npos;
        _exit(!said && told ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    const std::optional<int> status = test_support::WaitOrKill(pid, std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the wait for the act went past its bound";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

} // namespace
