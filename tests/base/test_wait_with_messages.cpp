// WaitWithMessages on the clock, sleeper and pump seams.
#include "base/BoxedValues.h"
#include "base/Clock.h"
#include "base/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture swaps in its own clock, sleeper and message pump, so a wait runs in no real time and
// each step it takes is recorded.
class WaitWithMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        SetClockForTests([this] { return now; });
        // Each sleep moves the fake clock forward by exactly the requested milliseconds, so the
        // elapsed time a wait reports should equal the sum of the recorded sleeps.
        SetSleeperForTests([this](int ms) {
            sleeps.push_back(ms);
            now += static_cast<std::uint64_t>(ms);
        });
        // The pump stands in for a message handler: once stopAfterPumps is positive and reached,
        // it sets the stop flag the way a handler would.
        SetMessagePumpForTests([this] {
            ++pumps;
            if (stopAfterPumps > 0 && pumps == stopAfterPumps)
                stop.Value = true;
        });
    }
    // Restores the real clock, sleeper and pump so later tests in the binary are not driven by
    // this fixture's lambdas.
    void TearDown() override {
        ResetClockAndSleeperForTests();
        SetMessagePumpForTests({});
    }

    std::uint64_t now = 50000;
    std::vector<int> sleeps;
    int pumps = 0;
    int stopAfterPumps = 0;
    rg_LuoJiXingLei stop;
};

TEST_F(WaitWithMessagesTest, SleepsInStepsAndPumpsAfterEachStep) {
    struct Row {
        const char* name;
        std::int64_t ms;
        std::int64_t elapsed;
        std::vector<int> sleeps;
    };
    // The last step is not shortened to fit: 25 ms in 10 ms steps sleeps 10, 10 and 10, so 30 ms
    // pass, and 5 ms in 3 ms steps sleeps 3 and 3, so 6 ms pass.
    const Row rows[] = {
        {"zero returns at once", 0, 0, {}},
        {"negative returns at once", -5, 0, {}},
        {"under 10 ms sleeps 3 ms steps", 5, 6, {3, 3}},
        {"10 ms or more sleeps 10 ms steps", 25, 30, {10, 10, 10}},
        {"exact multiple stops on the mark", 20, 20, {10, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sleeps.clear();
        pumps = 0;
        EXPECT_EQ(WaitWithMessages(nullptr, row.ms), row.elapsed);
        EXPECT_EQ(sleeps, row.sleeps);
        EXPECT_EQ(pumps, static_cast<int>(row.sleeps.size())) << "one pump after every sleep";
    }
}

TEST_F(WaitWithMessagesTest, StopFlagSetByAHandlerEndsTheWait) {
    // The flag is set in the second pump, so the wait ends after two 10 ms steps and returns 20
    // instead of running to 100000.
    stopAfterPumps = 2;
    EXPECT_EQ(WaitWithMessages(&stop, 100000), 20);
    EXPECT_EQ(pumps, 2);

    sleeps.clear();
    // The flag is left set from the wait above and is not cleared, which is what makes this second
    // wait return at once.
    EXPECT_EQ(WaitWithMessages(&stop, 100000), 0) << "a flag that is already set ends the wait at once";
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(WaitWithMessagesTest, ClockGoingBackEndsTheWait) {
    // Every step moves the clock back 1000 ms; the wait still returns the requested 100000 rather
    // than looping on a clock that never reaches its mark.
    SetSleeperForTests([this](int) { now -= 1000; });
    EXPECT_EQ(WaitWithMessages(nullptr, 100000), 100000);
}

} // namespace
