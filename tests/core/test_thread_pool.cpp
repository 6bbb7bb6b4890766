// The thread pool: task values per ParamsPerTask, order, worker counts and
// numbering, the stop flag, waiting starts, the interval gate on the clock
// seams, refused threads, copies and the joining destructor.
#include "core/rg_QiaolunXianChengChiLei.h"

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/Thread.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Upper bound in milliseconds for every WaitFor poll, so a pool that never gets there fails the
// assertion after 20 s instead of hanging the test run.
constexpr std::int64_t kDeadlineMs = 20000;

// Records what the pool's events deliver; handlers run on the workers.
struct Recorder : CBaseObject {
    // One event delivery: the event's name plus the three numbers and three texts it carried; an
    // event that carries fewer fills the rest with zero or empty, so every Call can be compared
    // field by field against a table row.
    struct Call {
        std::string event;
        std::intptr_t n1, n2, n3;
        CWString t1, t2, t3;
    };

    // Guards calls, lockedNumbers, numbered and startTicks, which handlers write on worker threads
    // while the test thread reads them.
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<std::int32_t> lockedNumbers; // in ThreadNumberedLocked order
    // Worker id to the number that ThreadNumbered delivered; keyed by id, so a second event for
    // the same worker would overwrite its entry rather than add one.
    std::map<std::uint32_t, std::int32_t> numbered;
    // Counters that WaitFor lambdas poll without taking the mutex, hence atomics.
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::atomic<int> blocked{0};
    // Set by the test thread to let every held task (negative Number1) go on; it is never reset,
    // so later negative tasks in the same Recorder pass straight through.
    std::atomic<bool> release{false};
    // TickCount64 at each RunTask start, taken after any hold, so the clock tests see the fake
    // clock's value at the moment the task body ran.
    std::vector<std::uint64_t> startTicks;
    // Handle the bindings go through; each handler gets this object back as owner and casts it to
    // Recorder.
    CEventReceiverHandle receiver{this};

    void Record(Call call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Number1 of each call in the order the handlers recorded them, which the order and stop tests
    // compare against.
    std::vector<std::intptr_t> Firsts() {
        std::lock_guard lock(mutex);
        std::vector<std::intptr_t> out;
        for (const Call& call : calls)
            out.push_back(call.n1);
        return out;
    }
    std::size_t CallCount() {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    // Hooks every pool event the tests use onto this recorder; the tests call it before Start, so
    // no event from an early worker is missed.
    void BindAll(rg_QiaolunXianChengChiLei& pool) {
        pool.RunTask.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t a, std::intptr_t b, std::intptr_t c,
               const CWString& x, const CWString& y, const CWString& z) {
                auto* self = static_cast<Recorder*>(owner);
                if (a < 0) { // a task that holds its worker until released
                    // blocked is raised before the spin, so the test can wait until a worker is
                    // known to be inside the held task.
                    ++self->blocked;
                    // A yield loop on release is the only way out, so a test that queues a
                    // negative task must set release or that worker never returns.
                    while (!self->release.load())
                        std::this_thread::yield();
                }
                {
                    std::lock_guard lock(self->mutex);
                    self->startTicks.push_back(TickCount64());
                }
                self->Record({"RunTask", a, b, c, x, y, z});
                return 0;
            },
            receiver);
        pool.RunTask2.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t a, std::intptr_t b) {
                // RunTask2 carries two numbers, so n3 and the texts are filled as zero and empty
                // to match the "two" row of the ParamsPerTask table.
                static_cast<Recorder*>(owner)->Record({"RunTask2", a, b, 0, {}, {}, {}});
                return 0;
            },
            receiver);
        pool.RunTask3.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t a, std::intptr_t b, std::intptr_t c) {
                static_cast<Recorder*>(owner)->Record({"RunTask3", a, b, c, {}, {}, {}});
                return 0;
            },
            receiver);
        pool.ThreadStarted.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::uint32_t) {
                ++static_cast<Recorder*>(owner)->started;
                return 0;
            },
            receiver);
        pool.ThreadEnded.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::uint32_t) {
                ++static_cast<Recorder*>(owner)->ended;
                return 0;
            },
            receiver);
        pool.ThreadNumberedLocked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::uint32_t, std::int32_t number) {
                // Runs inside NumberingLock, so the numbers arrive in order.
                auto* self = static_cast<Recorder*>(owner);
                std::lock_guard lock(self->mutex);
                self->lockedNumbers.push_back(number);
                return 0;
            },
            receiver);
        pool.ThreadNumbered.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::uint32_t id, std::int32_t number) {
                auto* self = static_cast<Recorder*>(owner);
                std::lock_guard lock(self->mutex);
                // Keyed by thread id so the test can look each id up in the pool's ThreadNumbers
                // table and compare numbers.
                self->numbered[id] = number;
                return 0;
            },
            receiver);
    }
};

// Polls done while pumping messages until it holds or kDeadlineMs passes; the bool goes straight
// into ASSERT_TRUE.
bool WaitFor(const std::function<bool()>& done) {
    return WaitWithMessagesUntil(done, kDeadlineMs);
}

bool WaitIdle(rg_QiaolunXianChengChiLei& pool) {
    // The queued count and BusyCount are summed so the wait also covers tasks already taken off
    // the queue and still running.
    return WaitFor([&] { return pool.QueuedTaskCount() + pool.BusyCount.load() == 0; });
}

// Each row sets ParamsPerTask, queues one task with all six values and checks which event fired
// and which values reached it; -1, 0 and 1 keep only Number1, 2 and 3 switch events, 4 to 6 add
// texts, and 7 acts as 6.
TEST(ThreadPool, ParamsPerTaskChoosesTheValuesAndTheEvent) {
    struct Row {
        const char* name;
        std::int32_t params;
        const char* event;
        std::intptr_t n2, n3;
        const char16_t *t1, *t2, *t3;
    };
    const Row rows[] = {
        {"negative keeps Number1 only", -1, "RunTask", 0, 0, u"", u"", u""},
        {"zero keeps Number1 only", 0, "RunTask", 0, 0, u"", u"", u""},
        {"one keeps Number1 only", 1, "RunTask", 0, 0, u"", u"", u""},
        {"two fires RunTask2", 2, "RunTask2", 20, 0, u"", u"", u""},
        {"three fires RunTask3", 3, "RunTask3", 20, 30, u"", u"", u""},
        {"four adds Text1", 4, "RunTask", 20, 30, u"甲", u"", u""},
        {"five adds Text2", 5, "RunTask", 20, 30, u"甲", u"乙", u""},
        {"six carries everything", 6, "RunTask", 20, 30, u"甲", u"乙", u"丙"},
        {"seven behaves as six", 7, "RunTask", 20, 30, u"甲", u"乙", u"丙"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The Recorder is declared before the pool, so at the end of each row the pool and its
        // workers go first and no handler can reach a destroyed Recorder.
        Recorder recorder;
        rg_QiaolunXianChengChiLei pool;
        recorder.BindAll(pool);
        pool.ParamsPerTask = row.params;
        pool.AddTask(10, 20, 30, CWString(u"甲"), CWString(u"乙"), CWString(u"丙"));
        // The task is queued before Start, so the single worker finds it as soon as it runs.
        pool.Start(1);
        ASSERT_TRUE(WaitIdle(pool));
        ASSERT_EQ(recorder.CallCount(), 1u);
        // Read without the mutex because WaitIdle has returned and this row queued no other task.
        const Recorder::Call& call = recorder.calls[0];
        EXPECT_EQ(call.event, row.event);
        EXPECT_EQ(call.n1, 10);
        EXPECT_EQ(call.n2, row.n2);
        EXPECT_EQ(call.n3, row.n3);
        EXPECT_EQ(call.t1, CWString(row.t1));
        EXPECT_EQ(call.t2, CWString(row.t2));
        EXPECT_EQ(call.t3, CWString(row.t3));
    }
}

// Three tasks are queued before a single worker starts, so the order seen is the pure take order:
// TakeNewestFirst 0 gives 1, 2, 3 and 1 gives 3, 2, 1.
TEST(ThreadPool, TakesOldestFirstByDefaultAndNewestFirstOnRequest) {
    struct Row {
        const char* name;
        std::int32_t newestFirst;
        std::vector<std::intptr_t> order;
    };
    const Row rows[] = {
        {"FIFO", 0, {1, 2, 3}},
        {"LIFO", 1, {3, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        rg_QiaolunXianChengChiLei pool;
        recorder.BindAll(pool);
        pool.TakeNewestFirst = row.newestFirst;
        for (std::intptr_t task : {1, 2, 3})
            pool.AddTask(task);
        // No worker exists yet, so nothing has been taken and all three are counted.
        EXPECT_EQ(pool.QueuedTaskCount(), 3);
        pool.Start(1);
        ASSERT_TRUE(WaitIdle(pool));
        EXPECT_EQ(recorder.Firsts(), row.order);
    }
}

TEST(ThreadPool, MaxThreadsCapsAndALowerTargetLetsSurplusWorkersEnd) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.RaiseThreadStarted = 1;
    pool.RaiseThreadEnded = 1;
    // With WaitForThreads set, the RunningThreads checks right after each Start are expected to
    // hold without polling.
    pool.WaitForThreads = 1;
    pool.MaxThreads = 3;
    // Asked for 5 under MaxThreads 3: both the target and the running count settle at 3.
    pool.Start(5);
    EXPECT_EQ(pool.TargetThreads.load(), 3);
    EXPECT_EQ(pool.RunningThreads.load(), 3);
    ASSERT_TRUE(WaitFor([&] { return recorder.started.load() == 3; }));

    // 0 lifts the cap, so the same Start(5) adds the two missing workers and started reaches 5.
    pool.MaxThreads = 0;
    pool.Start(5);
    EXPECT_EQ(pool.RunningThreads.load(), 5);
    ASSERT_TRUE(WaitFor([&] { return recorder.started.load() == 5; }));

    // Lowering 5 to 3 ends two workers (ended reaches 2) and starts none.
    pool.Start(3);
    EXPECT_EQ(pool.RunningThreads.load(), 3);
    ASSERT_TRUE(WaitFor([&] { return recorder.ended.load() == 2; }));
    EXPECT_EQ(recorder.started.load(), 5) << "lowering the target creates no thread";

    pool.Start(3);
    EXPECT_EQ(recorder.started.load(), 5) << "the same number changes nothing";
    // Start(0) ends the remaining three, bringing ended to all five.
    pool.Start(0);
    EXPECT_EQ(pool.RunningThreads.load(), 0);
    ASSERT_TRUE(WaitFor([&] { return recorder.ended.load() == 5; }));
}

TEST(ThreadPool, WorkersAreNumberedOverThePoolsLife) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.NumberThreads = 1;
    pool.WaitForThreads = 1;
    // Each worker gets the next ThreadCounter value, reported through ThreadNumberedLocked and
    // ThreadNumbered and kept in ThreadNumbers by thread id.
    pool.Start(3);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(recorder.mutex);
        return recorder.numbered.size() == 3;
    }));
    {
        // ThreadNumbers and ThreadCounter are read under NumberingLock, the lock the locked event
        // runs under.
        std::lock_guard lock(pool.NumberingLock);
        EXPECT_EQ(pool.ThreadNumbers.GetCount(), 3);
        EXPECT_EQ(pool.ThreadCounter, 3);
        for (const auto& [id, number] : recorder.numbered)
            EXPECT_EQ(pool.ThreadNumbers.Get(static_cast<std::int32_t>(id)), number);
    }
    EXPECT_EQ(recorder.lockedNumbers, (std::vector<std::int32_t>{1, 2, 3}));

    pool.Start(0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(pool.NumberingLock);
        return pool.ThreadNumbers.GetCount() == 0;
    })) << "ended workers leave the table";

    // All three earlier workers have left the table, yet the two new ones get 4 and 5: the counter
    // is not reset when the table empties.
    pool.Start(2);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(recorder.mutex);
        return recorder.lockedNumbers.size() == 5;
    }));
    EXPECT_EQ(recorder.lockedNumbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << "numbers are never reused";
}

TEST(ThreadPool, StopFlagDrainsTheQueueWithoutRunningAndClearingItRunsAgain) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    std::atomic<std::int32_t> stop{1};
    // StopFlag points at an atomic the caller owns; while it is nonzero the workers take tasks off
    // the queue without firing RunTask.
    pool.StopFlag = &stop;
    pool.Start(3);
    for (int i = 0; i < 200; ++i)
        pool.AddTask(i);
    // 200 tasks over three workers: WaitIdle passing with zero calls shows each one was taken and
    // dropped.
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.CallCount(), 0u);
    EXPECT_EQ(pool.RunningThreads.load(), 3) << "the workers keep running";

    // Clearing the flag needs no new Start; the same three workers run the next task.
    stop = 0;
    pool.AddTask(7);
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.Firsts(), std::vector<std::intptr_t>{7});
}

TEST(ThreadPool, StartZeroWaitsForWorkersAndKeepsTheQueue) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.RaiseThreadEnded = 1;
    pool.WaitForThreads = 1;

    // No worker exists, so Start(0) returns at once even though WaitForThreads is set.
    pool.Start(0);
    EXPECT_EQ(pool.RunningThreads.load(), 0) << "no workers: returns at once";

    pool.Start(2);
    // Negative Number1 makes the RunTask handler spin until recorder.release.
    pool.AddTask(-1); // holds a worker until released
    ASSERT_TRUE(WaitFor([&] { return recorder.blocked.load() == 1; }));
    // Start(0) blocks this thread on the held worker, so the release has to come from another
    // thread or neither would ever finish.
    std::thread releaser([&] {
        // Start(0) is waiting by the time the worker is let go, or returns once it ends.
        while (pool.TargetThreads.load() != 0)
            std::this_thread::yield();
        recorder.release = true;
    });
    pool.Start(0);
    releaser.join();
    EXPECT_EQ(pool.RunningThreads.load(), 0);
    // A worker counts itself out before it says it ended, so the event may
    // come just after Start(0) returns.
    EXPECT_TRUE(WaitFor([&] { return recorder.ended.load() == 2; })) << recorder.ended.load();
    // The held task ran to its end: it was recorded after release even though Start(0) had already
    // lowered the target.
    EXPECT_EQ(recorder.CallCount(), 1u) << "the task in hand was finished";

    // Tasks added while no worker runs stay queued in order, and Start(1) runs them after the
    // earlier -1.
    pool.AddTask(5);
    pool.AddTask(6);
    EXPECT_EQ(pool.QueuedTaskCount(), 2) << "tasks wait while no worker runs";
    pool.Start(1);
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.Firsts(), (std::vector<std::intptr_t>{-1, 5, 6}));
}

// A task that throws is that task's failure alone: its worker, the pool's
// counts and the tasks after it go on, and a waiting Start(0) returns.
TEST(ThreadPool, ATaskThatThrowsEndsOnlyItself) {
    // The bound object; it keeps the numbers of the tasks that finished.
    struct Owner : CBaseObject {
        std::mutex mutex;
        std::vector<std::intptr_t> done;
        CEventReceiverHandle receiver{this};
    } owner;
    rg_QiaolunXianChengChiLei pool;
    pool.RunTask.Bind(
        [](CBaseObject* self, CBaseObject*, std::intptr_t, std::intptr_t n, std::intptr_t, std::intptr_t,
           const CWString&, const CWString&, const CWString&) -> int {
            // Even numbers throw from inside the handler, so with one worker tasks 2, 4 and 6 fail
            // and 1, 3, 5 finish in that order.
            if (n % 2 == 0) {
                throw std::bad_alloc();
            }
            auto* o = static_cast<Owner*>(self);
            std::lock_guard lock(o->mutex);
            o->done.push_back(n);
            return 0;
        },
        owner.receiver);
    pool.WaitForThreads = 1;
    pool.Start(1);
    for (int i = 1; i <= 6; ++i)
        pool.AddTask(i);
    ASSERT_TRUE(WaitIdle(pool));
    {
        std::lock_guard lock(owner.mutex);
        EXPECT_EQ(owner.done, (std::vector<std::intptr_t>{1, 3, 5}));
    }
    // The throwing tasks did not leave the worker counted as busy.
    EXPECT_EQ(pool.BusyCount.load(), 0);
    EXPECT_EQ(pool.RunningThreads.load(), 1) << "the worker lives on";
    pool.Start(0);
    EXPECT_EQ(pool.RunningThreads.load(), 0);
}

TEST(ThreadPool, DestructorStopsAndJoinsItsWorkers) {
    Recorder recorder;
    auto pool = std::make_unique<rg_QiaolunXianChengChiLei>();
    recorder.BindAll(*pool);
    pool->RaiseThreadEnded = 1;
    pool->Start(3);
    // -1 holds one of the three workers; the 50 tasks after it may be run by the other two or
    // still be queued when the pool goes.
    pool->AddTask(-1);
    for (int i = 0; i < 50; ++i)
        pool->AddTask(i);
    ASSERT_TRUE(WaitFor([&] { return recorder.blocked.load() == 1; }));
    // Released before reset, otherwise the destructor would wait on a worker that spins forever.
    recorder.release = true;
    pool.reset(); // no Start(0): the destructor ends the workers itself
    // With RaiseThreadEnded set, all three ThreadEnded events have fired by the time reset
    // returns.
    EXPECT_EQ(recorder.ended.load(), 3) << "every worker ended before the pool went";
    const std::size_t calls = recorder.CallCount();
    EXPECT_GE(calls, 1u) << "the task in hand was finished";
    // At most the 51 queued tasks; the lower bound is only the held one, because the destructor
    // may end the workers before they reach the rest.
    EXPECT_LE(calls, 51u);
}

TEST(ThreadPool, RefusedThreadsAreNotCounted) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.WaitForThreads = 1;
    // With thread starts refused, Start(3) gets no worker and must return instead of waiting for
    // three.
    SetThreadStartRefusedForTests(true);
    pool.Start(3); // must not wait for workers that never ran
    // The refusal is lifted at once, so the later Start(1) creates a real thread.
    SetThreadStartRefusedForTests(false);
    EXPECT_EQ(pool.RunningThreads.load(), 0);
    EXPECT_EQ(pool.TargetThreads.load(), 0) << "the target settles at what runs";
    pool.Start(0);
    EXPECT_EQ(pool.RunningThreads.load(), 0);

    pool.AddTask(1);
    pool.Start(1);
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.Firsts(), std::vector<std::intptr_t>{1}) << "a later Start tries again";
}

TEST(ThreadPool, CopyOfARunningPoolTakesSettingsAndQueueButNoWorkers) {
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.ParamsPerTask = 4;
    pool.MaxThreads = 7;
    pool.TakeNewestFirst = 1;
    pool.Start(2);
    // Two -1 tasks hold both workers, so tasks 1 and 2 are still queued when the copy is made.
    pool.AddTask(-1);
    pool.AddTask(-1);
    ASSERT_TRUE(WaitFor([&] { return recorder.blocked.load() == 2; }));
    pool.AddTask(1, 0, 0, CWString(u"a"));
    pool.AddTask(2, 0, 0, CWString(u"b"));

    // The copy takes the settings and the queue, starts with all counts at zero, shares TaskLock
    // with the source and has no bindings.
    rg_QiaolunXianChengChiLei copy(pool);
    EXPECT_EQ(copy.TargetThreads.load(), 0);
    EXPECT_EQ(copy.RunningThreads.load(), 0);
    EXPECT_EQ(copy.BusyCount.load(), 0);
    EXPECT_EQ(copy.QueuedTaskCount(), 2);
    EXPECT_EQ(copy.ParamsPerTask, 4);
    EXPECT_EQ(copy.MaxThreads, 7);
    EXPECT_EQ(copy.TakeNewestFirst, 1);
    EXPECT_TRUE(copy.TaskLock.SharesLockWith(pool.TaskLock));
    EXPECT_FALSE(copy.RunTask.IsBound()) << "bindings are not copied";

    copy.WaitForThreads = 1;
    // WaitForThreads is set, yet Start(0) returns because the copy counts no workers of its own.
    copy.Start(0); // returns at once: the source's workers are not the copy's

    Recorder copyRecorder;
    copyRecorder.BindAll(copy);
    // TakeNewestFirst was copied as 1, so the copy's worker runs task 2 ("b") before task 1.
    copy.Start(1);
    ASSERT_TRUE(WaitIdle(copy));
    ASSERT_EQ(copyRecorder.CallCount(), 2u);
    EXPECT_EQ(copyRecorder.calls[0].n1, 2);
    EXPECT_EQ(copyRecorder.calls[0].t1, CWString(u"b"));
    EXPECT_EQ(copyRecorder.calls[1].n1, 1);

    // The source's queue still holds its own tasks 1 and 2: once released, two held tasks plus
    // those two make 4 calls.
    recorder.release = true;
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.CallCount(), 4u) << "the source still runs its own queue";
}

class ThreadPoolClockTest : public testing::Test {
protected:
    // Puts the real clock and sleeper back so later tests run on real time.
    void TearDown() override { ResetClockAndSleeperForTests(); }

    // The clock moves only by the gate's 100 ms sleeps; other sleeps are real.
    void DriveClockByGateSleeps() {
        // The pool reads time through this clock, so only the sleeper below moves it.
        SetClockForTests([this] { return now.load(); });
        SetSleeperForTests([this](int ms) {
            // Each 100 ms sleep is one gate step and advances the fake clock by exactly 100; any
            // other sleep waits 1 ms of real time and leaves the clock alone.
            if (ms == 100) {
                ++gateSleeps;
                now += 100;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    // Start value of the fake clock in ms; the expected start ticks are offsets from it.
    std::atomic<std::uint64_t> now{500000};
    std::atomic<int> gateSleeps{0};
};

TEST_F(ThreadPoolClockTest, IntervalGateSpacesTaskStarts) {
    DriveClockByGateSleeps();
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    // In ms on the fake clock: each later start needs ten 100 ms gate sleeps.
    pool.MinStartInterval = 1000;
    for (std::intptr_t task : {1, 2, 3})
        pool.AddTask(task);
    pool.Start(1);
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.startTicks, (std::vector<std::uint64_t>{500000, 501000, 502000}))
        << "the first task passes at once, the next ones 1 s apart";
}

TEST_F(ThreadPoolClockTest, IntervalGateIsSharedByAllWorkers) {
    DriveClockByGateSleeps();
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.MinStartInterval = 1000;
    // Three workers take the three tasks at once, so any spacing must come from a gate they share.
    pool.Start(3);
    for (std::intptr_t task : {1, 2, 3})
        pool.AddTask(task);
    ASSERT_TRUE(WaitIdle(pool));
    EXPECT_EQ(recorder.CallCount(), 3u);
    // 3 tasks leave 2 intervals of ten sleeps each, the same count a single worker would need.
    EXPECT_EQ(gateSleeps.load(), 20) << "two full intervals, whichever workers took the tasks";
    std::lock_guard lock(pool.IntervalLock);
    // LastTaskStart holds the third start, 500000 + 2 × 1000.
    EXPECT_EQ(pool.LastTaskStart, 502000);
}

TEST_F(ThreadPoolClockTest, StartZeroCutsTheGateWaitShortButTheTaskStillRuns) {
    DriveClockByGateSleeps();
    // Replaces the sleeper: gate sleeps no longer move the clock, so the interval never passes on
    // its own.
    SetSleeperForTests([this](int ms) {
        if (ms == 100)
            ++gateSleeps; // time stands still: only a lower target ends the wait
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Recorder recorder;
    rg_QiaolunXianChengChiLei pool;
    recorder.BindAll(pool);
    pool.MinStartInterval = 1000;
    pool.WaitForThreads = 1;
    pool.AddTask(1);
    pool.AddTask(2);
    pool.Start(1);
    // Task 1 passed at once; task 2 is now held in the gate wait.
    ASSERT_TRUE(WaitFor([&] { return gateSleeps.load() > 0; }));
    // Lowering the target ends the gate wait, and with WaitForThreads set Start(0) returns once
    // the worker has ended.
    pool.Start(0);
    EXPECT_EQ(pool.RunningThreads.load(), 0);
    // Task 2 still ran although its gate wait was cut short.
    EXPECT_EQ(recorder.Firsts(), (std::vector<std::intptr_t>{1, 2}));
}

TEST_F(ThreadPoolClockTest, StartPausesAfterEachBatch) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> callerSleptMs{0};
    SetClockForTests([this] { return now.load(); });
    // Only sleeps on the test thread count and move the clock; worker sleeps just yield.
    SetSleeperForTests([&](int ms) {
        if (std::this_thread::get_id() == caller) {
            callerSleptMs += ms;
            now += static_cast<std::uint64_t>(ms);
        }
        std::this_thread::yield();
    });
    rg_QiaolunXianChengChiLei pool;
    // With batches of 2, Start(5) pauses 500 ms after the second and fourth worker but not after
    // the fifth, 1000 ms in all.
    pool.StartBatchSize = 2;
    pool.Start(5);
    EXPECT_EQ(pool.RunningThreads.load(), 5);
    EXPECT_EQ(callerSleptMs.load(), 1000) << "500 ms after the second and after the fourth worker";
    // Ends the five workers and waits for them before the pool goes out of scope.
    pool.WaitForThreads = 1;
    pool.Start(0);
}

} // namespace
