// The pace of what a long act shows: the first step at once, then at most one
// per interval of the (test) clock, and the step left unshown at the end.
#include "base/Clock.h"
#include "base/ProgressReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProgressReporterTest : public testing::Test {
protected:
    void SetUp() override {
        // The reporter reads the time through this hook, so each row sets now before a step, and
        // TearDown puts the real clock back.
        SetClockForTests([this] { return now; });
    }
    void TearDown() override { ResetClockAndSleeperForTests(); }
    std::uint64_t now = 5000;
};

TEST_F(ProgressReporterTest, ShowsTheFirstStepThenOnePerIntervalAndTheLastOneLeft) {
    struct Row {
        const char* name;
        std::vector<std::uint64_t> stepsAt; // clock of each step
        std::string shown;                  // per step: 's' shown, '.' not
        bool finishShows;
    };
    // Rows show a default interval of 100: offsets 0, 60, 120, 199 and 220 give shown, waiting,
    // shown (120 after 0), waiting (79 after 120), shown. When the clock goes back from 1000 to
    // 10, the step is shown at once and the next interval counts from 10.
    const Row rows[] = {
        {"one step is shown and nothing is left", {0}, "s", false},
        {"steps within an interval wait", {0, 1, 50, 99}, "s...", true},
        {"a step an interval later is shown", {0, 99, 100}, "s.s", false},
        {"the interval counts from the last shown step", {0, 60, 120, 199, 220}, "s.s.s", false},
        {"a step after a long pause is shown at once", {0, 5000}, "ss", false},
        {"a clock that went back shows once and counts again", {1000, 10, 50, 110}, "ss.s", false},
        {"ten a second at most, however many steps", std::vector<std::uint64_t>(1000, 0), "s" + std::string(999, '.'),
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProgressReporter reporter;
        std::string shown;
        for (const std::uint64_t at : row.stepsAt) {
            now = 5000 + at;
            bool step = false;
            reporter.Step([&] { step = true; });
            shown += step ? 's' : '.';
        }
        EXPECT_EQ(shown, row.shown);
        bool finished = false;
        reporter.Finish([&] { finished = true; });
        // Finish shows a step only when the last one was left unshown.
        EXPECT_EQ(finished, row.finishShows);
        // A second Finish must find nothing left.
        reporter.Finish([&] { ADD_FAILURE() << "the last step is shown once"; });
    }
}

TEST_F(ProgressReporterTest, AResetReporterShowsItsNextStepAtOnce) {
    // An interval of 250 instead of the default.
    ProgressReporter reporter(250);
    EXPECT_TRUE(reporter.Due());
    now += 249;
    EXPECT_FALSE(reporter.Due()) << "an interval of its own";
    // Reset forgets both the pending step and the time of the last shown step.
    reporter.Reset();
    EXPECT_FALSE(reporter.TakePending()) << "a reset forgets the step left";
    EXPECT_TRUE(reporter.Due());
    now += 250;
    EXPECT_TRUE(reporter.Due());
}

} // namespace
