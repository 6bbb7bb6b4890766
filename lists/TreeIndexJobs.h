#pragma once
// The tree box's four TreeIndexJobs: background indexes over its node buffer
// (record offsets, last descendants, parents, siblings). Each job runs on a
// thread of its own, or as a task of IndexPool when UsePool is set, reads a
// snapshot of the buffer and builds into a private output that it publishes
// whole, stamped with the buffer stamp it was built from. The store uses an
// index only while it is published for the buffer's current stamp.
//
// Destroying the jobs stops the running builds and waits for them, so no
// thread outlives the buffer or the outputs it works on.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/Event.h"
#include "base/Thread.h"
#include "core/rg_QiaolunDuiLieWeiYiLei.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "lists/TreeContentBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// One built index.
struct TreeIndexOutput {
    std::int64_t Stamp = -1;
    // Job 1: per node 03 04 and the record's byte offset, closed by 03 04.
    CMemBlock RecordIndex;
    // Job 2: last descendant, job 3: parent, job 4: previous sibling.
    rg_ZhengShuShuZuLei Entries;
    // Job 4: next sibling (0 when none).
    rg_ZhengShuShuZuLei NextEntries;
};

class TreeIndexJobs : public CBaseObject {
public:
    enum Job { BuildRecordIndex = 1, BuildLastDescendantIndex = 2, BuildParentIndex = 3, BuildSiblingIndex = 4 };
    static constexpr int JobCount = 4;

    // Per job; the flags are those of the design, readable from any thread.
    struct JobState {
        rg_QiaolunDuiLieWeiYiLei Guard;
        std::atomic<std::int32_t> ReadyFlag{0};
        std::atomic<std::int32_t> PreparingFlag{0};
        std::atomic<std::int64_t> StampSnapshot{-1};
        std::atomic<std::int32_t> CyclesStarted{0}; // builds begun, restarts included
        std::mutex OutputLock;
        std::shared_ptr<const TreeIndexOutput> Published; // OutputLock
        CThread Thread;                                   // user-interface thread only
    };

    explicit TreeIndexJobs(TreeContentBuffer& buffer);
    TreeIndexJobs(const TreeIndexJobs&) = delete;
    TreeIndexJobs& operator=(const TreeIndexJobs&) = delete;
    ~TreeIndexJobs() override;

    // Requests every index whose snapshot differs from the buffer's stamp.
    // User-interface thread. Returns 1.
    int StartIndexJobs();
    // IndexPool's task handler: the first number selects the job.
    int RunIndexJob(CBaseObject* sender, std::intptr_t jobNumber);

    // The index of `job` when it is ready for the buffer's current stamp, else
    // nullptr. User-interface thread; valid until the next call for that job.
    const TreeIndexOutput* ReadyOutput(int job);
    bool IsReady(int job) { return ReadyOutput(job) != nullptr; }
    // Forces `job` to be built again at the next StartIndexJobs.
    void InvalidateSnapshot(int job) { State(job).StampSnapshot = -1; }

    JobState& State(int job) { return m_jobs[static_cast<std::size_t>(job - 1)]; }
    // True while no job is building (for tests and benchmarks).
    bool IsIdle();

    std::int32_t UsePool = 0;
    rg_QiaolunXianChengChiLei IndexPool;

    // Test seam: called on the job's thread before each node of a build. Set
    // it before the jobs start and keep it while they run.
    std::function<void(int job, int node)> NodeHookForTests;

private:
    void LaunchOwnThread(int job);
    // The guard's frame around the builds; `begun`: the caller already holds the run.
    void RunJob(int job, bool begun);
    // One build from a snapshot; false when it was abandoned (restart, stop,
    // bad level) and the output must not be published.
    bool Build(int job, const TreeContentBuffer::Snapshot& snapshot, TreeIndexOutput& out);
    bool ShouldAbandon(int job) const;
    void EndRun(JobState& state);

    TreeContentBuffer& m_buffer;
    std::array<JobState, JobCount> m_jobs;
    std::array<std::shared_ptr<const TreeIndexOutput>, JobCount> m_uiCache;
    std::atomic<bool> m_stopping{false};
    CEventReceiverHandle m_receiver; // last: detaches before the other members go
};
