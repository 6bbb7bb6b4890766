// Thread timers without a window: ids, ticks through the GUI thread's loop, refusals.
#include "base/MessagePump.h"
#include "base/Thread.h"
#include "base/ThreadTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>

namespace {

// Counts ticks per timer id across a test. The fixture clears it, so ids from an earlier test
// never add to a later one's counts.
std::map<std::uintptr_t, int> g_ticks;
// Zero means no timer kills itself. Tests set it to a live id, and CountTick then kills that timer
// on its first tick.
std::uintptr_t g_killOnFirstTick = 0;

// Timer procedure shared by all timers. It tells them apart only by the id it receives.
void CountTick(std::uintptr_t id) {
    ++g_ticks[id];
    if (id == g_killOnFirstTick) {
        // Killing from inside the procedure must succeed, since this is the timer's own tick.
        EXPECT_TRUE(KillThreadTimer(id));
    }
}

class ThreadTimerTest : public testing::Test {
protected:
    void SetUp() override {
        g_ticks.clear();
        g_killOnFirstTick = 0;
    }
    // Resets the refusal seam even if a test fails before doing so itself, so later tests are not
    // refused.
    void TearDown() override { SetThreadTimerRefusedForTests(false); }
};

TEST_F(ThreadTimerTest, RefusedWithoutApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // With no QCoreApplication, creation returns the zero id and killing any id reports false.
    EXPECT_EQ(SetThreadTimer(20, &CountTick), 0u);
    EXPECT_FALSE(KillThreadTimer(1));
}

TEST_F(ThreadTimerTest, TimersTickIndependentlyUntilKilled) {
    int argc = 1;
    char name[] = "test_thread_timer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const std::uintptr_t fast = SetThreadTimer(15, &CountTick);
    const std::uintptr_t slow = SetThreadTimer(40, &CountTick);
    ASSERT_NE(fast, 0u);
    ASSERT_NE(slow, 0u);
    EXPECT_NE(fast, slow);
    // WaitWithMessagesUntil runs the GUI thread's loop so ticks are delivered. 10000 is the
    // timeout in milliseconds.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return g_ticks[fast] >= 3 && g_ticks[slow] >= 2; }, 10000));

    EXPECT_TRUE(KillThreadTimer(fast));
    EXPECT_FALSE(KillThreadTimer(fast)) << "already stopped";
    const int fastTicks = g_ticks[fast];
    const int slowTicks = g_ticks[slow];
    // Waiting for two more slow ticks gives the stopped fast timer time to fire if the kill had
    // not taken hold.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return g_ticks[slow] >= slowTicks + 2; }, 10000));
    EXPECT_EQ(g_ticks[fast], fastTicks) << "a killed timer never ticks again";
    EXPECT_TRUE(KillThreadTimer(slow));
}

TEST_F(ThreadTimerTest, ProcedureMayKillItsOwnTimer) {
    int argc = 1;
    char name[] = "test_thread_timer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const std::uintptr_t once = SetThreadTimer(10, &CountTick);
    // The probe shows the loop kept delivering ticks long after the first one, so a count of 1 for
    // `once` means it was stopped.
    const std::uintptr_t probe = SetThreadTimer(10, &CountTick);
    // Set after both timers exist but before any pumping, so the first delivered tick of `once`
    // already sees it.
    g_killOnFirstTick = once;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return g_ticks[probe] >= 5; }, 10000));
    EXPECT_EQ(g_ticks[once], 1);
    EXPECT_TRUE(KillThreadTimer(probe));
}

TEST_F(ThreadTimerTest, RefusedCases) {
    int argc = 1;
    char name[] = "test_thread_timer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    EXPECT_EQ(SetThreadTimer(0, &CountTick), 0u);
    EXPECT_EQ(SetThreadTimer(-5, &CountTick), 0u);
    // A zero or negative interval, or a null procedure, is refused with id 0. Killing id 0 is
    // false.
    EXPECT_EQ(SetThreadTimer(20, nullptr), 0u);
    EXPECT_FALSE(KillThreadTimer(0));

    // Starts non-zero so a 0 afterwards proves the worker's call really returned 0.
    std::uintptr_t fromWorker = 1;
    CThread worker;
    ASSERT_TRUE(worker.Start([&] { fromWorker = SetThreadTimer(20, &CountTick); }));
    worker.Join();
    EXPECT_EQ(fromWorker, 0u) << "only the GUI thread has a message loop";

    // The seam forces refusal even for a valid request on the GUI thread. TearDown clears it.
    SetThreadTimerRefusedForTests(true);
    EXPECT_EQ(SetThreadTimer(20, &CountTick), 0u);
}

} // namespace
