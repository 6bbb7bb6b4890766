/*
 * Runs queued tasks on worker threads that the pool owns. Start sets TargetThreads and launches
 * workers until RunningThreads reaches it; it pauses every StartBatchSize launches and can wait
 * with messages pumped. Each worker runs WorkerLoop, which takes tasks from m_tasks under TaskLock
 * and fires the task event with the lock released. A worker leaves once RunningThreads exceeds
 * TargetThreads, so lowering the target and notifying m_taskReady ends the surplus.
 * ReapEndedWorkers joins workers whose ended flag is set, and the destructor sets the target to 0
 * and joins all of them. PassIntervalGate spaces task starts under IntervalLock.
 */
#include "core/rg_QiaolunXianChengChiLei.h"

#include "base/Clock.h"
#include "base/Log.h"
#include "base/MessagePump.h"
#include "base/Thread.h"
#include "text/RandomTexts.h"

#include <cmath>
#include <exception>
#include <string>
#include <limits>

using TaskLockHolder = std::unique_lock<rg_HuChiSuoLei>;

struct rg_QiaolunXianChengChiLei::Worker {
    CThread thread;
    // The thread sets it after WorkerLoop returns, and ReapEndedWorkers joins only workers that
    // have it set.
    std::atomic<bool> ended{false};
};

rg_QiaolunXianChengChiLei::rg_QiaolunXianChengChiLei() = default;

rg_QiaolunXianChengChiLei::rg_QiaolunXianChengChiLei(const rg_QiaolunXianChengChiLei& other) : CBaseObject() {
    CopyFrom(other);
}

rg_QiaolunXianChengChiLei& rg_QiaolunXianChengChiLei::operator=(const rg_QiaolunXianChengChiLei& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

rg_QiaolunXianChengChiLei::~rg_QiaolunXianChengChiLei() {
    StopAndJoinWorkers();
}

void rg_QiaolunXianChengChiLei::CopyFrom(const rg_QiaolunXianChengChiLei& other) {
    if (this == &other)
        return;
    CBaseObject::CopyFrom(other);

    // Each of the source's values is copied out under the source's own lock before this pool's
    // locks are taken, so no lock of one pool is held together with a lock of the other.
    std::deque<PoolTask> tasks;
    {
        TaskLockHolder lock(const_cast<rg_HuChiSuoLei&>(other.TaskLock));
        tasks = other.m_tasks;
    }
    std::int64_t lastStart;
    {
        std::lock_guard lock(const_cast<rg_HuChiSuoLei&>(other.IntervalLock));
        lastStart = other.LastTaskStart;
    }
    std::int32_t counter;
    {
        std::lock_guard lock(const_cast<rg_HuChiSuoLei&>(other.NumberingLock));
        counter = other.ThreadCounter;
    }

    // Our own workers use our locks until they have ended; only a pool
    // without workers may switch to the source's.
    if (!HasWorkers()) {
        TaskLock = other.TaskLock;
        NumberingLock = other.NumberingLock;
        IntervalLock = other.IntervalLock;
    }

    SeedRandomPerWorker = other.SeedRandomPerWorker;
    MinStartInterval = other.MinStartInterval;
    MaxThreads = other.MaxThreads;
    TakeNewestFirst = other.TakeNewestFirst;
    ParamsPerTask = other.ParamsPerTask;
    NoIdleSleep = other.NoIdleSleep;
    StartBatchSize = other.StartBatchSize;
    StartPause = other.StartPause;
    WaitForThreads = other.WaitForThreads;
    // Only the pointer is copied, so both pools then watch the same flag.
    StopFlag = other.StopFlag;
    RaiseThreadStarted = other.RaiseThreadStarted;
    RaiseThreadEnded = other.RaiseThreadEnded;
    NumberThreads = other.NumberThreads;
    {
        std::lock_guard lock(IntervalLock);
        LastTaskStart = lastStart;
    }
    {
        std::lock_guard lock(NumberingLock);
        ThreadCounter = counter;
    }
    bool haveTasks;
    {
        TaskLockHolder lock(TaskLock);
        m_tasks = std::move(tasks);
        haveTasks = !m_tasks.empty();
    }
    // All waiting workers are woken, since several tasks may have arrived at once.
    if (haveTasks)
        m_taskReady.notify_all();
}

void rg_QiaolunXianChengChiLei::AddTask(std::intptr_t number1, std::intptr_t number2, std::intptr_t number3,
                                        const CWString& text1, const CWString& text2, const CWString& text3) {
    PoolTask task;
    task.Number1 = number1;
    // For example, ParamsPerTask 3 stores Number1 to Number3 and leaves the three texts empty.
    if (ParamsPerTask > 1)
        task.Number2 = number2;
    if (ParamsPerTask > 2)
        task.Number3 = number3;
    if (ParamsPerTask > 3)
        task.Text1 = text1.View(); // copied: the caller's text may refer to storage it frees
    if (ParamsPerTask > 4)
        task.Text2 = text2.View();
    if (ParamsPerTask > 5)
        task.Text3 = text3.View();
    {
        TaskLockHolder lock(TaskLock);
        m_tasks.push_back(std::move(task));
    }
    // The notify comes after the lock is released, so the woken worker can take TaskLock at once.
    m_taskReady.notify_one();
}

std::int32_t rg_QiaolunXianChengChiLei::QueuedTaskCount() const {
    TaskLockHolder lock(const_cast<rg_HuChiSuoLei&>(TaskLock));
    return static_cast<std::int32_t>(m_tasks.size());
}

void rg_QiaolunXianChengChiLei::Start(std::int32_t count) {
    // For example, Start(10) with MaxThreads 4 sets a target of 4; a negative count is taken as 0.
    std::int32_t target = count > 0 ? count : 0;
    if (MaxThreads > 0 && target > MaxThreads)
        target = MaxThreads;
    {
        TaskLockHolder lock(TaskLock);
        TargetThreads = target;
    }
    // Idle workers test the target again; surplus ones end.
    m_taskReady.notify_all();
    // Workers that left after an earlier lowering are joined first, so m_workers lists only
    // threads that may still run.
    ReapEndedWorkers();

    for (;;) {
        std::int32_t running;
        {
            TaskLockHolder lock(TaskLock);
            if (RunningThreads >= TargetThreads)
                break;
            // RunningThreads is raised before the thread exists, so the new worker's loop test
            // already counts it.
            running = ++RunningThreads;
        }
        if (!LaunchWorker()) {
            // Counting a worker that never ran would keep a waiting Start(0) from returning.
            TaskLockHolder lock(TaskLock);
            --RunningThreads;
            if (TargetThreads > RunningThreads)
                TargetThreads = RunningThreads.load();
            break;
        }
        // running is the count after this launch. For example, a batch size of 5 pauses after the
        // 5th and 10th worker.
        if (StartBatchSize > 0 && running % StartBatchSize == 0) {
            // Seconds become milliseconds. A NaN, infinite, zero or negative value pauses 0, and a
            // huge value is capped at the int64 maximum before conversion.
            const double ms = StartPause * 1000.0;
            const std::int64_t pause =
                std::isfinite(ms) && ms > 0
                    ? (ms < 9.2e18 ? static_cast<std::int64_t>(ms) : std::numeric_limits<std::int64_t>::max())
                    : 0;
            WaitWithMessages(nullptr, pause);
        }
    }

    if (WaitForThreads)
        WaitWithMessagesUntil([this] { return RunningThreads.load() == TargetThreads.load(); }, -1);
}

bool rg_QiaolunXianChengChiLei::LaunchWorker() {
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    // The mutex is held while the thread starts, so no reap or StopAndJoinWorkers runs between the
    // start and the listing of its entry.
    std::lock_guard lock(m_workersMutex);
    if (!worker->thread.Start([this, raw] {
            WorkerLoop();
            // raw stays valid because the Worker is owned by a list until after its thread is
            // joined.
            raw->ended.store(true, std::memory_order_release);
        }))
        return false;
    m_workers.push_back(std::move(worker));
    return true;
}

void rg_QiaolunXianChengChiLei::ReapEndedWorkers() {
    std::vector<std::unique_ptr<Worker>> ended;
    {
        std::lock_guard lock(m_workersMutex);
        // Running workers are moved to the front and ended ones into the local list, then the tail
        // is erased.
        auto keep = m_workers.begin();
        for (auto& worker : m_workers) {
            if (worker->ended.load(std::memory_order_acquire))
                ended.push_back(std::move(worker));
            else
                *keep++ = std::move(worker);
        }
        m_workers.erase(keep, m_workers.end());
    }
    // Threads are joined outside m_workersMutex, so LaunchWorker is not blocked while they finish.
    for (auto& worker : ended)
        worker->thread.Join();
}

bool rg_QiaolunXianChengChiLei::HasWorkers() {
    // Ended workers are joined first, so they do not count as workers here.
    ReapEndedWorkers();
    std::lock_guard lock(m_workersMutex);
    return !m_workers.empty();
}

void rg_QiaolunXianChengChiLei::StopAndJoinWorkers() {
    {
        TaskLockHolder lock(TaskLock);
        // A target of 0 fails every worker's loop test, since RunningThreads is at least 1 while
        // any worker still loops.
        TargetThreads = 0;
    }
    m_taskReady.notify_all();
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_workersMutex);
        // The list is swapped out so the joins below run without m_workersMutex.
        workers.swap(m_workers);
    }
    // A worker that destroys its own pool cannot wait for itself; CThread detaches it then.
    for (auto& worker : workers)
        worker->thread.Join();
}

void rg_QiaolunXianChengChiLei::PassIntervalGate() {
    // IntervalLock is held across the sleeps, so workers pass the gate one at a time, each spaced
    // from the one before.
    std::lock_guard gate(IntervalLock);
    for (;;) {
        // For example, with an interval of 1000, a last start of 5000 and now at 5400, the loop
        // sleeps in 100 ms steps until now reaches 6000.
        const std::uint64_t now = TickCount64();
        // A clock that went back counts as a wait already served.
        if (LastTaskStart == 0 || now < static_cast<std::uint64_t>(LastTaskStart) ||
            now - static_cast<std::uint64_t>(LastTaskStart) >= static_cast<std::uint64_t>(MinStartInterval))
            break;
        // The gate lets a worker through early when the target is 0 or the stop flag is set, so a
        // shutdown is not held up here.
        if (TargetThreads.load() == 0 || (StopFlag && StopFlag->load() != 0))
            break;
        SleepMs(100);
    }
    // The time of passing becomes the base for the next wait.
    LastTaskStart = static_cast<std::int64_t>(TickCount64());
}

void rg_QiaolunXianChengChiLei::RunOne(const PoolTask& task) {
    if (MinStartInterval > 0)
        PassIntervalGate();
    if (StopFlag && StopFlag->load() != 0)
        return; // dropped: a set stop flag drains the queue
    // ParamsPerTask 2 and 3 fire the narrower events; every other value fires RunTask with all six
    // values.
    switch (ParamsPerTask) {
    case 2:
        RunTask2.Fire(this, task.Number1, task.Number2);
        break;
    case 3:
        RunTask3.Fire(this, task.Number1, task.Number2, task.Number3);
        break;
    default:
        RunTask.Fire(this, task.Number1, task.Number2, task.Number3, task.Text1, task.Text2, task.Text3);
        break;
    }
}

void rg_QiaolunXianChengChiLei::RunOneCaught(const PoolTask& task) noexcept {
    // A task that throws is that task's failure: the worker, its counts and
    // the rest of the queue go on.
    try {
        RunOne(task);
    } catch (const std::exception& error) {
        LogWarning("rg.core", std::string("a pool task ended by an exception: ") + error.what());
    } catch (...) {
        LogWarning("rg.core", "a pool task ended by an exception");
    }
}

void rg_QiaolunXianChengChiLei::WorkerLoop() {
    const std::uint32_t threadId = GetCurrentThreadId();
    if (SeedRandomPerWorker)
        SeedRandomFromClock();
    if (RaiseThreadStarted)
        ThreadStarted.Fire(this, threadId);
    if (NumberThreads) {
        std::int32_t number;
        {
            std::lock_guard lock(NumberingLock);
            number = ++ThreadCounter;
            ThreadNumbers.Set(static_cast<std::int32_t>(threadId), number);
            // Handlers of this event run while the number and its ThreadNumbers entry are in place
            // under the lock; ThreadNumbered fires afterwards without it.
            ThreadNumberedLocked.Fire(this, threadId, number);
        }
        ThreadNumbered.Fire(this, threadId, number);
    }

    {
        TaskLockHolder lock(TaskLock);
        // The test and the decrement below share TaskLock. When the target drops by one, the first
        // worker to see it leaves and lowers the count, and the others then pass the test.
        while (RunningThreads <= TargetThreads) {
            if (m_tasks.empty()) {
                // Woken by AddTask, by Start and by the destructor.
                m_taskReady.wait(lock);
                continue;
            }
            PoolTask task;
            if (TakeNewestFirst) {
                task = std::move(m_tasks.back());
                m_tasks.pop_back();
            } else {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // BusyCount is raised before TaskLock is released, so QueuedTaskCount plus BusyCount
            // never shows 0 for a task that was taken but has not yet run.
            ++BusyCount;
            // TaskLock is released around the handler, so other workers and AddTask can proceed
            // and the handler may post tasks.
            lock.unlock();
            RunOneCaught(task);
            lock.lock();
            --BusyCount;
        }
        // The count is lowered while TaskLock is still held, before the end events fire.
        --RunningThreads;
    }

    if (RaiseThreadEnded)
        ThreadEnded.Fire(this, threadId);
    if (NumberThreads) {
        std::lock_guard lock(NumberingLock);
        // The worker's number is removed under the same lock that recorded it.
        ThreadNumbers.Remove(static_cast<std::int32_t>(threadId));
    }
}
