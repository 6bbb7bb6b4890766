// rg_QiaolunYunHangShiJianLei on the clock seam.
#include "base/Clock.h"
#include "core/rg_QiaolunHuChiSuoLei.h"
#include "core/rg_QiaolunYunHangShiJianLei.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// SetUp routes the clock seam to the member now, so each test moves time by assigning to it and
// every reading is exact. TearDown puts back the real clock and sleeper, so tests after this one
// are not left on a fixed time.
class StopwatchTest : public testing::Test {
protected:
    void SetUp() override {
        SetClockForTests([this] { return now; });
    }
    void TearDown() override { ResetClockAndSleeperForTests(); }

    std::uint64_t now = 1000000;
};

TEST_F(StopwatchTest, ElapsedTextsAndRestart) {
    struct Row {
        const char* name;
        std::uint64_t elapsed;
        const char16_t* text;
    };
    // Each row holds the time since the last reading, not a total. 999 stays in milliseconds, 1500
    // shows as 1.5 seconds, 90000 as 1.5 minutes and 7200000 as 2 hours.
    const Row rows[] = {
        {"nothing passed", 0, u"0 毫秒"}, {"a few milliseconds", 7, u"7 毫秒"}, {"under a second", 999, u"999 毫秒"},
        {"seconds", 1500, u"1.5 秒"},     {"minutes", 90000, u"1.5 分"},        {"hours", 2 * 3600000, u"2 小时"},
    };
    rg_QiaolunYunHangShiJianLei stopwatch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        now += row.elapsed;
        // Each reading restarts: only the time since the last one counts.
        EXPECT_EQ(stopwatch.TakeElapsedText(), CWString(row.text));
        // LastReading is the clock value at the reading, so it follows the running total: after
        // the second row it is 1000000 + 0 + 7 = 1000007.
        EXPECT_EQ(stopwatch.LastReading, static_cast<std::int64_t>(now));
    }
}

TEST_F(StopwatchTest, RunsFromItsConstruction) {
    now = 5000;
    rg_QiaolunYunHangShiJianLei stopwatch;
    EXPECT_EQ(stopwatch.LastReading, 5000);
    now = 5250;
    EXPECT_EQ(stopwatch.TakeElapsedText(), CWString(u"250 毫秒"));
}

TEST_F(StopwatchTest, NoWrapAfterFortyNineDays) {
    // A 32-bit tick would wrap between these readings and give a negative time.
    now = 0xFFFFFF00u;
    rg_QiaolunYunHangShiJianLei stopwatch;
    // 0xFFFFFF00 + 0x200 = 0x100000100, which needs 33 bits; the 64-bit difference is 0x200 = 512.
    now += 0x200;
    EXPECT_EQ(stopwatch.TakeElapsedText(), CWString(u"512 毫秒"));
}

TEST_F(StopwatchTest, CopiesKeepTheStartAndAreIndependent) {
    rg_QiaolunYunHangShiJianLei stopwatch;
    now += 40;
    // The copy is taken 40 ms after the source started and keeps that start, so 60 ms later it
    // reports 100, not 60.
    rg_QiaolunYunHangShiJianLei copy(stopwatch);
    now += 60;
    EXPECT_EQ(copy.TakeElapsedText(), CWString(u"100 毫秒"));
    now += 5;
    EXPECT_EQ(stopwatch.TakeElapsedText(), CWString(u"105 毫秒")) << "reading the copy did not restart the source";
    EXPECT_EQ(stopwatch.GetClassInfo().GetFullName().ToUtf8(), "rg_tarsk_app::rg_QiaolunYunHangShiJianLei");
}

// A copy shares the one lock with its source but gets its own key index. The two global sets are
// checked to be left empty by all this.
TEST(KeyedLockSetTest, CopiesShareTheLockAndCloneTheIndex) {
    rg_QiaolunHuChiSuoLei set;
    set.LockKeyIndex.Set(u"键", 0);
    rg_QiaolunHuChiSuoLei copy(set);
    EXPECT_TRUE(copy.LockSetLock.SharesLockWith(set.LockSetLock));
    EXPECT_EQ(copy.LockKeyIndex.Get(u"键"), 0);
    copy.LockKeyIndex.Set(u"另一个", 1);
    EXPECT_FALSE(set.LockKeyIndex.Contains(u"另一个"));
    EXPECT_EQ(IntegerKeyLockSet.LockKeyIndex.GetCount(), 0);
    EXPECT_EQ(TextKeyLockSet.LockSlots.GetCount(), 0);
}

} // namespace
