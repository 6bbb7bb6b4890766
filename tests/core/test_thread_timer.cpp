// rg_QiaolunShiZhongLei: ticks through the GUI thread's loop, the registry,
// refusals and copies of running timers.
#include "base/MessagePump.h"
#include "base/Thread.h"
#include "base/ThreadTimer.h"
#include "core/rg_QiaolunShiZhongLei.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace {

class ApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // The argument count and vector are static because QCoreApplication keeps references to
        // them for as long as it lives; locals would dangle once SetUp returns.
        static int argc = 1;
        static char name[] = "test_core_thread_timer";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QCoreApplication* m_app = nullptr;
};

// Registering at static initialisation makes gtest run SetUp before the first test and TearDown
// after the last, so every test here has an application object; gtest takes ownership of the
// environment.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Counts the ticks of every timer bound to it, by sender.
class TickCounter : public CBaseObject {
public:
    // Every bound timer reports to the same handler, which tells them apart by the sender pointer,
    // so one counter can watch several timers at once.
    void Watch(rg_QiaolunShiZhongLei& timer) { timer.Tick.Bind(&OnTick, m_receiver); }
    int Ticks(const rg_QiaolunShiZhongLei& timer) const {
        const auto found = m_ticks.find(&timer);
        return found == m_ticks.end() ? 0 : found->second;
    }

private:
    // The owner is the TickCounter behind m_receiver. The map's operator[] starts an unseen sender
    // at 0, so the first tick stores 1.
    static int OnTick(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        ++static_cast<TickCounter*>(owner)->m_ticks[sender];
        return 0;
    }
    std::map<const CBaseObject*, int> m_ticks;
    CEventReceiverHandle m_receiver{this};
};

// Takes the registry lock for the read, as the timer side does. The tests expect the timer's own
// address while it runs and 0 once its entry is gone.
std::intptr_t RegistryEntry(std::uint32_t id) {
    CMutexGuard guard(TimerRegistryLock());
    return TimerRegistry().Get(static_cast<std::intptr_t>(id));
}

int RegistryCount() {
    CMutexGuard guard(TimerRegistryLock());
    return TimerRegistry().GetCount();
}

std::intptr_t Address(const rg_QiaolunShiZhongLei& timer) {
    return reinterpret_cast<std::intptr_t>(&timer);
}

class ThreadTimerClassTest : public testing::Test {
protected:
    // Clears the refusal switch first, so a test that fails while refusal is on does not spill
    // into the next one. The count check then catches any entry left behind by a timer that has
    // already been destroyed.
    void TearDown() override {
        SetThreadTimerRefusedForTests(false);
        EXPECT_EQ(RegistryCount(), 0) << "no entry outlives its timer";
    }
};

TEST_F(ThreadTimerClassTest, TwoTimersTickIndependently) {
    TickCounter counter;
    rg_QiaolunShiZhongLei a;
    rg_QiaolunShiZhongLei b;
    counter.Watch(a);
    counter.Watch(b);
    a.SetInterval(20);
    b.SetInterval(35);
    ASSERT_TRUE(a.IsRunning());
    ASSERT_TRUE(b.IsRunning());
    EXPECT_NE(a.TimerId, b.TimerId);
    EXPECT_EQ(RegistryEntry(a.TimerId), Address(a));
    EXPECT_EQ(RegistryEntry(b.TimerId), Address(b));

    // Ticks only arrive while messages are pumped on this thread, so the wait must pump rather
    // than sleep. Waiting for three ticks each shows that both intervals fire.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return counter.Ticks(a) >= 3 && counter.Ticks(b) >= 3; }, 10000));

    const std::uint32_t aId = a.TimerId;
    a.SetInterval(0);
    EXPECT_EQ(a.TimerId, 0u);
    EXPECT_EQ(a.TimerInterval, 0);
    EXPECT_EQ(RegistryEntry(aId), 0) << "stopping removes the entry";
    const int aTicks = counter.Ticks(a);
    const int bTicks = counter.Ticks(b);
    // Three more ticks of b mark real time passing on the loop. If a had kept its thread timer,
    // a's count would have risen during that wait too.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return counter.Ticks(b) >= bTicks + 3; }, 10000));
    EXPECT_EQ(counter.Ticks(a), aTicks) << "a stopped timer does not tick while the other goes on";
}

TEST_F(ThreadTimerClassTest, SetIntervalStartsChangesAndStops) {
    rg_QiaolunShiZhongLei timer;
    timer.SetInterval(30);
    const std::uint32_t first = timer.TimerId;
    ASSERT_NE(first, 0u);

    // An unchanged interval must leave the running thread timer alone. Restarting would hand out a
    // new id.
    timer.SetInterval(30);
    EXPECT_EQ(timer.TimerId, first) << "the same interval changes nothing";

    timer.SetInterval(45);
    EXPECT_NE(timer.TimerId, 0u);
    EXPECT_EQ(timer.TimerInterval, 45);
    EXPECT_EQ(RegistryCount(), 1) << "the old entry went with the old thread timer";
    EXPECT_EQ(RegistryEntry(timer.TimerId), Address(timer));

    // A negative interval stops the timer the same way 0 does, and stores 0 rather than the
    // negative value.
    timer.SetInterval(-3);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.TimerInterval, 0);
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(ThreadTimerClassTest, DestroyingARunningTimerStopsIt) {
    {
        rg_QiaolunShiZhongLei timer;
        timer.SetInterval(25);
        ASSERT_EQ(RegistryCount(), 1);
    }
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(ThreadTimerClassTest, RefusedThreadTimerLeavesTheTimerStopped) {
    rg_QiaolunShiZhongLei timer;
    SetThreadTimerRefusedForTests(true);
    timer.SetInterval(30);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.TimerInterval, 0);
    EXPECT_EQ(RegistryCount(), 0);

    SetThreadTimerRefusedForTests(false);
    timer.SetInterval(30);
    EXPECT_TRUE(timer.IsRunning()) << "a later call tries again";

    rg_QiaolunShiZhongLei fromWorker;
    CThread worker;
    // The call runs on a thread with no message loop. It is refused quietly and the timer stays
    // stopped.
    ASSERT_TRUE(worker.Start([&] { fromWorker.SetInterval(30); }));
    worker.Join();
    EXPECT_FALSE(fromWorker.IsRunning()) << "only the GUI thread has a message loop";
}

TEST_F(ThreadTimerClassTest, CopyOfARunningTimerNeverOwnsItsThreadTimer) {
    TickCounter counter;
    rg_QiaolunShiZhongLei source;
    counter.Watch(source);
    source.SetInterval(20);
    const std::uint32_t sourceId = source.TimerId;
    {
        // The copy takes the interval but not the id. If it shared the id, destroying the copy
        // would remove the source's registry entry.
        rg_QiaolunShiZhongLei copy(source);
        EXPECT_FALSE(copy.IsRunning());
        EXPECT_EQ(copy.TimerInterval, 20) << "a stopped timer with the same interval";
        copy.SetInterval(20);
        EXPECT_TRUE(copy.IsRunning()) << "asked for its interval, the copy starts a timer of its own";
        EXPECT_NE(copy.TimerId, sourceId);

        std::unique_ptr<rg_QiaolunShiZhongLei> clone(source.Clone());
        EXPECT_FALSE(clone->IsRunning());
    }
    EXPECT_EQ(source.TimerId, sourceId) << "destroying copies leaves the source running";
    EXPECT_EQ(RegistryEntry(sourceId), Address(source));
    const int ticks = counter.Ticks(source);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return counter.Ticks(source) >= ticks + 2; }, 10000));

    rg_QiaolunShiZhongLei running;
    running.SetInterval(15);
    const std::uint32_t runningId = running.TimerId;
    // Assigning over a running timer must drop that timer's own entry first. The entry stays even
    // though the new value is a stopped copy of source.
    running = source;
    EXPECT_FALSE(running.IsRunning()) << "assigning over a running timer stops it first";
    EXPECT_EQ(RegistryEntry(runningId), 0);
    EXPECT_EQ(RegistryEntry(sourceId), Address(source));

    source.Reset();
    EXPECT_FALSE(source.IsRunning());
    EXPECT_EQ(source.TimerInterval, 0);
}

TEST_F(ThreadTimerClassTest, ClassName) {
    rg_QiaolunShiZhongLei timer;
    EXPECT_EQ(timer.GetClassInfo().GetFullName().ToUtf8(), "rg_tarsk_app::rg_QiaolunShiZhongLei");
}

} // namespace
