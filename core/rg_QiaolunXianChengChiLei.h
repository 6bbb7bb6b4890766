#pragma once
// The thread pool: the owner binds a task event, sets the settings, calls
// Start with the number of workers, posts tasks with AddTask and calls Start
// with 0 to let the workers end. Tasks reach the owner's handler on a worker
// thread, with no pool lock held.
//
// The pool owns its workers: destroying it lowers the target to 0 and joins
// every worker, so no thread ever outlives the pool it runs on. Owners still
// detach their event receiver first (their handlers must not run on a half
// destroyed owner).

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "base/Tables.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// One queued task: up to three numbers and three texts, stored as far as
// ParamsPerTask asks; values not stored arrive as 0 and empty text.
struct PoolTask {
    std::intptr_t Number1 = 0;
    std::intptr_t Number2 = 0;
    std::intptr_t Number3 = 0;
    CWString Text1;
    CWString Text2;
    CWString Text3;
};

class rg_QiaolunXianChengChiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunXianChengChiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunXianChengChiLei")

public:
    rg_QiaolunXianChengChiLei();
    // A copy takes the settings and the queued tasks, never the source's workers.
    rg_QiaolunXianChengChiLei(const rg_QiaolunXianChengChiLei& other);
    rg_QiaolunXianChengChiLei& operator=(const rg_QiaolunXianChengChiLei& other);
    ~rg_QiaolunXianChengChiLei() override;

    // Posts one task; callable from any thread, also before Start.
    void AddTask(std::intptr_t number1 = 0, std::intptr_t number2 = 0, std::intptr_t number3 = 0,
                 const CWString& text1 = CWString(), const CWString& text2 = CWString(),
                 const CWString& text3 = CWString());
    // Sets the number of workers (capped by MaxThreads). More workers are
    // started at once; surplus workers end after the task in hand. Workers
    // the system refuses are not counted, and the target settles at the
    // number that runs.
    void Start(std::int32_t count);
    // Tasks waiting in the queue (the pool is idle when this plus BusyCount is 0).
    std::int32_t QueuedTaskCount() const;

    // The member copy: settings, LastTaskStart, ThreadCounter and the queue.
    // The worker counts and ThreadNumbers stay those of this pool's own
    // workers. A pool without workers shares the source's locks.
    void CopyFrom(const rg_QiaolunXianChengChiLei& other);

    // --- Counts, read by owners from any thread.
    std::atomic<std::int32_t> TargetThreads{0};
    std::atomic<std::int32_t> RunningThreads{0};
    std::atomic<std::int32_t> BusyCount{0};

    // --- Settings: set before Start, not changed while workers run.
    std::int32_t SeedRandomPerWorker = 1;
    std::int64_t MinStartInterval = 0; // ms between two task starts; 0 or less: none
    std::int64_t LastTaskStart = 0;    // tick of the last start through the gate; 0: none yet (IntervalLock)
    std::int32_t MaxThreads = 0;       // 0 or less: no cap
    std::int32_t TakeNewestFirst = 0;  // 0 FIFO, else LIFO
    std::int32_t ParamsPerTask = 6;    // values stored per task; 2 and 3 pick RunTask2 and RunTask3
    std::int32_t NoIdleSleep = 0;      // idle workers wake on a new task at once in any case
    std::int32_t StartBatchSize = 0;   // Start pauses at every multiple of it
    double StartPause = 0.5;           // seconds
    std::int32_t WaitForThreads = 0;   // Start returns once RunningThreads equals TargetThreads
    rg_HuChiSuoLei TaskLock;
    // While it points at a non-zero value, taken tasks are dropped unrun.
    std::atomic<std::int32_t>* StopFlag = nullptr;
    std::int32_t RaiseThreadStarted = 0;
    std::int32_t RaiseThreadEnded = 0;
    std::int32_t NumberThreads = 0;
    rg_ZhengShuDaoZhengShuHaXiBiao ThreadNumbers; // thread id -> worker number (NumberingLock)
    rg_HuChiSuoLei NumberingLock;
    std::int32_t ThreadCounter = 0; // last worker number given (NumberingLock)
    rg_HuChiSuoLei IntervalLock;

    // --- Events; the sender is the pool, results are ignored.
    EventSlot<int, std::uint32_t, std::int32_t> ThreadNumberedLocked; // thread id, number; inside NumberingLock
    EventSlot<int, std::uint32_t, std::int32_t> ThreadNumbered;
    EventSlot<int, std::uint32_t> ThreadStarted;
    EventSlot<int, std::uint32_t> ThreadEnded;
    EventSlot<int, std::intptr_t, std::intptr_t, std::intptr_t, const CWString&, const CWString&, const CWString&>
        RunTask;
    EventSlot<int, std::intptr_t, std::intptr_t> RunTask2;
    EventSlot<int, std::intptr_t, std::intptr_t, std::intptr_t> RunTask3;

private:
    struct Worker;

    void WorkerLoop();
    void PassIntervalGate();
    void RunOne(const PoolTask& task);
    void RunOneCaught(const PoolTask& task) noexcept;
    bool LaunchWorker();
    // Joins workers that have left their loop; the rest stay listed.
    void ReapEndedWorkers();
    bool HasWorkers();
    void StopAndJoinWorkers();

    std::deque<PoolTask> m_tasks;            // TaskLock
    std::condition_variable_any m_taskReady; // signalled under TaskLock
    std::mutex m_workersMutex;               // guards m_workers only
    std::vector<std::unique_ptr<Worker>> m_workers;
};
