/*
 * Builds four indexes of the tree box's records in the background, as IndexPool tasks or on one
 * thread per job, each from a TreeContentBuffer snapshot. StartIndexJobs queues every job whose
 * stamp differs from the buffer's. RunJob takes the job's guard, builds, publishes a
 * TreeIndexOutput stamped with the snapshot, and repeats while a restart was requested meanwhile.
 * Build checks ShouldAbandon at each node, so a new request or the destructor cuts it short.
 * ReadyOutput gives the user-interface thread an output only when its stamp equals the buffer's
 * current stamp.
 */
#include "lists/TreeIndexJobs.h"

#include "lists/TreeNodeRecord.h"

#include <vector>

namespace {

// The pool's task number (number1) is the job number; RunIndexJob checks its range.
int OnPoolTask(CBaseObject* owner, CBaseObject* sender, std::intptr_t, std::intptr_t number1, std::intptr_t,
               std::intptr_t, const CWString&, const CWString&, const CWString&) {
    return static_cast<TreeIndexJobs*>(owner)->RunIndexJob(sender, number1);
}

void AppendEntry(CMemBlock& block, std::int32_t offset) {
    // Two fixed bytes, then the record offset written by TreeNodeRecord::WriteInt32, six bytes per
    // entry.
    std::uint8_t entry[6] = {3, 4, 0, 0, 0, 0};
    TreeNodeRecord::WriteInt32(entry + 2, offset);
    block.Append(entry, 6);
}

} // namespace

TreeIndexJobs::TreeIndexJobs(TreeContentBuffer& buffer) : m_buffer(buffer), m_receiver(this) {
    IndexPool.RunTask.Bind(&OnPoolTask, m_receiver);
}

TreeIndexJobs::~TreeIndexJobs() {
    MarkBeingDestroyed();
    m_stopping = true;
    // Waits for a pool task inside RunIndexJob; it sees m_stopping at its next node.
    m_receiver.Detach();
    // Stops the pool's threads before the jobs' own threads are joined below.
    IndexPool.Start(0);
    for (JobState& state : m_jobs) {
        state.Thread.Join();
    }
}

int TreeIndexJobs::StartIndexJobs() {
    // Keeps the pool's size in line with UsePool: four threads when it is turned on, none when it
    // is off.
    if (UsePool != 0 && IndexPool.TargetThreads.load() == 0) {
        IndexPool.Start(4);
    } else if (UsePool == 0 && IndexPool.TargetThreads.load() != 0) {
        IndexPool.Start(0);
    }
    const std::int64_t stamp = m_buffer.Stamp();
    for (int job = 1; job <= JobCount; ++job) {
        JobState& state = State(job);
        // Already queued or built for this stamp; setting StampSnapshot below before launching
        // means a second call with no change queues nothing.
        if (state.StampSnapshot.load() == stamp) {
            continue;
        }
        state.ReadyFlag = 0;
        state.StampSnapshot = stamp;
        if (UsePool != 0 && IndexPool.TargetThreads.load() != 0) {
            IndexPool.AddTask(job);
        } else {
            LaunchOwnThread(job);
        }
    }
    // Always 1, whether or not any job was queued.
    return 1;
}

void TreeIndexJobs::LaunchOwnThread(int job) {
    JobState& state = State(job);
    // The guard's first step, taken here for the new thread: a running build
    // is only told to start over, and no second thread is made for it.
    if (state.Guard.TryBegin() == 0) {
        return;
    }
    // The previous thread of this job cleared the running flag as its last
    // step, so this join is short.
    state.Thread.Join();
    if (!state.Thread.Start([this, job] { RunJob(job, true); })) {
        // Left requested but unbuilt; the store keeps searching.
        EndRun(state);
    }
}

int TreeIndexJobs::RunIndexJob(CBaseObject* sender, std::intptr_t jobNumber) {
    // Only tasks from IndexPool with a job number from 1 to JobCount run; the return value is 0
    // either way.
    if (sender != &IndexPool || jobNumber < 1 || jobNumber > JobCount) {
        return 0;
    }
    RunJob(static_cast<int>(jobNumber), false);
    return 0;
}

void TreeIndexJobs::EndRun(JobState& state) {
    std::lock_guard lock(state.Guard.GuardLock);
    state.Guard.RunBusy = 0;
    state.Guard.RunAgain = 0;
}

bool TreeIndexJobs::ShouldAbandon(int job) const {
    // Relaxed loads: checked at every node, and a late look only costs one more node.
    return m_stopping.load(std::memory_order_relaxed) ||
           m_jobs[static_cast<std::size_t>(job - 1)].Guard.RunAgain.load(std::memory_order_relaxed) != 0;
}

void TreeIndexJobs::RunJob(int job, bool begun) {
    JobState& state = State(job);
    // A pool task must take the guard itself; when it is held, TryBegin has only asked the running
    // build to start over.
    if (!begun && state.Guard.TryBegin() == 0) {
        return;
    }
    for (;;) {
        {
            // A restart request made before this cycle is served by it.
            std::lock_guard lock(state.Guard.GuardLock);
            state.Guard.RunAgain = 0;
        }
        if (m_stopping) {
            break;
        }
        // PreparingFlag stays 1 until a non-empty snapshot is being built; ReadyFlag is cleared so
        // ReadyOutput refuses the old output meanwhile.
        state.CyclesStarted.fetch_add(1);
        state.PreparingFlag = 1;
        state.ReadyFlag = 0;
        TreeContentBuffer::Snapshot snapshot = m_buffer.TakeSnapshot();
        state.StampSnapshot = snapshot.Stamp;
        bool built = false;
        // An empty buffer publishes nothing and leaves ReadyFlag at 0.
        if (snapshot.Bytes->GetSize() > 0) {
            auto out = std::make_shared<TreeIndexOutput>();
            out->Stamp = snapshot.Stamp;
            state.PreparingFlag = 0;
            built = Build(job, snapshot, *out);
            if (built) {
                std::lock_guard lock(state.OutputLock);
                state.Published = std::move(out);
            }
        }
        m_buffer.ReleaseSnapshot(snapshot);
        // Ready only when the build finished and PreparingFlag was not set again since.
        if (built && state.PreparingFlag == 0) {
            state.ReadyFlag = 1;
        }
        // Checking RunAgain and clearing RunBusy in one locked step means a TryBegin racing with
        // the end either sets RunAgain before this check, so the loop runs again, or finds the
        // guard free.
        std::lock_guard lock(state.Guard.GuardLock);
        if (state.Guard.RunAgain == 0 || m_stopping) {
            state.Guard.RunBusy = 0;
            state.Guard.RunAgain = 0;
            return;
        }
    }
    EndRun(state);
}

bool TreeIndexJobs::Build(int job, const TreeContentBuffer::Snapshot& snapshot, TreeIndexOutput& out) {
    using namespace TreeNodeRecord;
    const std::uint8_t* data = snapshot.Bytes->GetData();
    const int size = snapshot.Bytes->GetSize();
    const int count = snapshot.NodeCount;
    // Each record ends with its marker followed by a header of HeaderSize bytes.
    const int recordTail = MarkerLength + snapshot.HeaderSize;

    // Walks the records in order: fn(node, record offset, level) -> false stops.
    auto walk = [&](auto&& fn) -> bool {
        int pos = 0;
        for (int node = 0; node < count; ++node) {
            if (NodeHookForTests) {
                NodeHookForTests(job, node);
            }
            if (ShouldAbandon(job)) {
                return false;
            }
            const int m = FindMarker(data, size, pos);
            // A missing or cut-off record ends the walk early, yet counts as a finished walk.
            if (m < 0 || m + recordTail > size) {
                break;
            }
            // The offset passed is where the search began: 0 for the first record, else just past
            // the previous record's header.
            if (!fn(node, pos, ReadInt32(data + m + MarkerLength))) {
                return false;
            }
            pos = m + recordTail;
        }
        return true;
    };

    switch (job) {
    case BuildRecordIndex: {
        // Six bytes per node plus the two closing bytes; 3 nodes give 20 bytes.
        out.RecordIndex.SetGrowStep(count * 6 + 2);
        out.RecordIndex.Reserve(count * 6 + 2);
        if (!walk([&](int, int offset, int) {
                AppendEntry(out.RecordIndex, offset);
                return true;
            })) {
            return false;
        }
        out.RecordIndex.AppendByte(3);
        out.RecordIndex.AppendByte(4);
        return true;
    }
    case BuildLastDescendantIndex: {
        out.Entries.SetSize(count);
        std::vector<int> stack;
        stack.reserve(128 / sizeof(int));
        int previous = -1;
        // Entries of nodes with no descendants are not written here.
        auto close = [&](int from, int to) {
            // The node before the current one ends the subtrees of stack[from..to-1].
            const int last = stack[static_cast<std::size_t>(to)];
            for (int k = from; k < to; ++k) {
                out.Entries.SetAt(stack[static_cast<std::size_t>(k)], last);
            }
        };
        if (!walk([&](int node, int, int level) {
                if (level < 0) {
                    return false;
                }
                while (static_cast<int>(stack.size()) < level + 1) {
                    stack.push_back(-1);
                }
                // Going up closes the deeper subtrees: levels 0,1,1,0 close(0,1) at node 3, so
                // node 0's last descendant is node 2.
                if (level < previous) {
                    close(level, previous);
                }
                stack[static_cast<std::size_t>(level)] = node;
                previous = level;
                return true;
            })) {
            return false;
        }
        // The last node ends every subtree still open.
        if (previous > 0) {
            close(0, previous);
        }
        return true;
    }
    case BuildParentIndex: {
        out.Entries.Reserve(count);
        // stack[L+1] is the latest node at level L, and stack[0] stays -1, so a level-0 node's
        // parent is -1; levels 0,1,1 give parents -1,0,0.
        std::vector<int> stack{-1};
        return walk([&](int node, int, int level) {
            if (level < 0) {
                return false;
            }
            while (static_cast<int>(stack.size()) < level + 2) {
                stack.push_back(-1);
            }
            stack[static_cast<std::size_t>(level) + 1] = node;
            out.Entries.Add(stack[static_cast<std::size_t>(level)]);
            return true;
        });
    }
    case BuildSiblingIndex: {
        out.Entries.Reserve(count);
        std::vector<int> stack{-1};
        int previous = -1;
        // Entries holds each node's previous sibling, -1 for the first child.
        if (!walk([&](int node, int, int level) {
                if (level < 0) {
                    return false;
                }
                // Without this, levels 0,1,0,1 would make node 1 the previous sibling of node 3,
                // though they have different parents.
                if (level < previous) {
                    // Deeper levels start afresh under the next ancestor.
                    for (int k = level + 1; k <= previous; ++k) {
                        stack[static_cast<std::size_t>(k)] = -1;
                    }
                }
                while (static_cast<int>(stack.size()) < level + 1) {
                    stack.push_back(-1);
                }
                out.Entries.Add(stack[static_cast<std::size_t>(level)]);
                stack[static_cast<std::size_t>(level)] = node;
                previous = level;
                return true;
            })) {
            return false;
        }
        // NextEntries inverts Entries: levels 0,1,0,1 give NextEntries[0] = 2; nodes without a
        // next sibling are not written here.
        out.NextEntries.SetSize(out.Entries.GetCount());
        for (int i = 0; i < out.Entries.GetCount(); ++i) {
            if (ShouldAbandon(job)) {
                return false;
            }
            const int p = out.Entries.GetAt(i);
            if (p >= 0) {
                out.NextEntries.SetAt(p, i);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

const TreeIndexOutput* TreeIndexJobs::ReadyOutput(int job) {
    if (job < 1 || job > JobCount) {
        return nullptr;
    }
    JobState& state = State(job);
    const std::int64_t stamp = m_buffer.Stamp();
    if (state.ReadyFlag.load() == 0 || state.StampSnapshot.load() != stamp) {
        return nullptr;
    }
    // One output per job is cached on the user-interface thread, so OutputLock is taken only when
    // the stamp moved; the returned pointer lives until this slot is replaced.
    auto& cached = m_uiCache[static_cast<std::size_t>(job - 1)];
    if (!cached || cached->Stamp != stamp) {
        std::lock_guard lock(state.OutputLock);
        cached = state.Published;
    }
    // A build that ended after the buffer changed is never used.
    return cached && cached->Stamp == stamp ? cached.get() : nullptr;
}

bool TreeIndexJobs::IsIdle() {
    for (JobState& state : m_jobs) {
        if (state.Guard.RunBusy.load() != 0) {
            return false;
        }
    }
    // A queued task that has not begun yet holds no guard, so the queue is checked as well.
    return IndexPool.QueuedTaskCount() == 0;
}
