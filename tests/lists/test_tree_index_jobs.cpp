// The tree box's background indexes: exact contents, readiness stamps,
// restarts while building, the pool mode, and destruction while a job runs.
#include "lists/TreeNodeStore.h"

#include "base/MessagePump.h"
#include "tests/lists/TreeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Upper bound in milliseconds for every wait in this file, so a build or hand-off that stalls
// fails the test instead of hanging it.
constexpr std::int64_t kDeadlineMs = 20000;

// True only when all four indexes report ready; a test that cares about one index checks that
// index alone.
bool AllReady(TreeNodeStore& store) {
    return store.IsRecordIndexReady() && store.IsLastDescendantIndexReady() && store.IsParentIndexReady() &&
           store.IsSiblingIndexReady();
}

// Polls AllReady through WaitWithMessagesUntil, so messages keep being handled while the jobs run;
// returns false if the deadline passes first.
bool WaitAllReady(TreeNodeStore& store) {
    return WaitWithMessagesUntil([&] { return AllReady(store); }, kDeadlineMs);
}

// Used where an index may rightly stay not ready (empty tree, a build overtaken by a change), so
// WaitAllReady would only time out.
bool WaitIdle(TreeNodeStore& store) {
    return WaitWithMessagesUntil([&] { return store.IndexJobs().IsIdle(); }, kDeadlineMs);
}

// Copies the integer array into a std::vector so gtest can compare it with an expected list and
// print both on failure.
std::vector<int> Values(const rg_ZhengShuShuZuLei& array) {
    return std::vector<int>(array.begin(), array.end());
}

// Callers dereference the result at once, so they use it only after readiness has been waited for.
const TreeIndexOutput* Output(TreeNodeStore& store, int job) {
    return store.IndexJobs().ReadyOutput(job);
}

// Holds a job at a chosen node until released.
class JobGate {
public:
    // Replaces the store's test hook. The hook returns at once for any other job or node; at the
    // chosen one it records arrival, wakes WaitArrived, then blocks that job's thread until Open.
    // Hold must come before StartIndexJobs.
    void Hold(TreeNodeStore& store, int job, int node) {
        store.IndexJobs().NodeHookForTests = [this, job, node](int j, int n) {
            if (j != job || n != node)
                return;
            std::unique_lock lock(m_mutex);
            m_arrived = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_open; });
        };
    }
    // The predicate form also catches an arrival that was notified before this wait began; false
    // means the job never reached the node within the deadline.
    bool WaitArrived() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kDeadlineMs), [this] { return m_arrived; });
    }
    // The flag is set under the lock before notifying, so the held thread cannot miss the wakeup
    // between its check and its wait.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    // Guards both flags, which the test thread and the job thread running the hook share.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_arrived = false;
    bool m_open = false;
};

TEST(TreeIndexJobs, FiveNodesGiveTheDesignedIndexes) {
    TreeNodeStore store;
    // Two top nodes, 0 and 3; nodes 1 and 2 are children of node 0 and node 4 a child of node 3,
    // as the parent entries below restate.
    const int levels[] = {0, 1, 1, 0, 1};
    for (int level : levels)
        store.AppendNode(u"x", 0, 0, 0, level);
    // A return of 1 means jobs were started for this buffer.
    EXPECT_EQ(store.StartIndexJobs(), 1);
    ASSERT_TRUE(WaitAllReady(store));

    const std::vector<std::uint8_t> records = {3, 4, 0, 0, 0,    0, 3, 4, 0x20, 0, 0,    0, 3, 4, 0x40, 0,
                                               0, 0, 3, 4, 0x60, 0, 0, 0, 3,    4, 0x80, 0, 0, 0, 3,    4};
    const CMemBlock& index = Output(store, TreeIndexJobs::BuildRecordIndex)->RecordIndex;
    EXPECT_EQ(std::vector<std::uint8_t>(index.GetData(), index.GetData() + index.GetSize()), records);
    // Per node: the last descendant is 2 for node 0, 4 for node 3 and 0 for leaves; the previous
    // sibling uses -1 for none, while the next sibling uses 0 for none (node 0 is never anyone's
    // next sibling).
    EXPECT_EQ(Values(Output(store, TreeIndexJobs::BuildLastDescendantIndex)->Entries),
              (std::vector<int>{2, 0, 0, 4, 0}));
    EXPECT_EQ(Values(Output(store, TreeIndexJobs::BuildParentIndex)->Entries), (std::vector<int>{-1, 0, 0, -1, 3}));
    EXPECT_EQ(Values(Output(store, TreeIndexJobs::BuildSiblingIndex)->Entries), (std::vector<int>{-1, -1, 1, 0, -1}));
    EXPECT_EQ(Values(Output(store, TreeIndexJobs::BuildSiblingIndex)->NextEntries), (std::vector<int>{3, 2, 0, 0, 0}));

    // Both -1 and 5, one past the last node, give -1 rather than reading outside the index.
    EXPECT_EQ(store.GetRecordOffset(3), 0x60);
    EXPECT_EQ(store.GetRecordOffset(-1), -1);
    EXPECT_EQ(store.GetRecordOffset(5), -1);
    EXPECT_EQ(store.GetParentEntry(4), 3);
    // As expected here, each lookup that yields no node returns 5, the node count: offset 0x40
    // from start 3 with a last argument of 0, and 0x41. With a last argument of 1, the same offset
    // from start 3 gives 2.
    EXPECT_EQ(store.FindNodeByOffset(0x40, 0, 0), 2);
    EXPECT_EQ(store.FindNodeByOffset(0x40, 3, 0), 5);
    EXPECT_EQ(store.FindNodeByOffset(0x40, 3, 1), 2);
    EXPECT_EQ(store.FindNodeByOffset(0x40, 2, 1), 5);
    EXPECT_EQ(store.FindNodeByOffset(0x41, -1, 0), 5);
    EXPECT_EQ(store.FindNodeByOffset(0x80, -1, 1), 4);

    // The pool's task handler ignores any other sender and job numbers.
    TreeIndexJobs& jobs = store.IndexJobs();
    // A sender other than the pool, or job number 9 (outside 1 to 4), returns 0; CyclesStarted
    // staying 1 shows neither call began a cycle.
    EXPECT_EQ(jobs.RunIndexJob(&jobs, 1), 0);
    EXPECT_EQ(jobs.RunIndexJob(&jobs.IndexPool, 9), 0);
    EXPECT_EQ(jobs.State(1).CyclesStarted.load(), 1);
}

// With no nodes the jobs go idle without setting any ready flag, yet each job records the store's
// current stamp as the buffer it saw.
TEST(TreeIndexJobs, AnEmptyTreeBuildsNothing) {
    TreeNodeStore store;
    store.StartIndexJobs();
    ASSERT_TRUE(WaitIdle(store));
    EXPECT_FALSE(AllReady(store));
    for (int job = 1; job <= 4; ++job) {
        EXPECT_EQ(store.IndexJobs().State(job).ReadyFlag.load(), 0) << job;
        EXPECT_EQ(store.IndexJobs().State(job).StampSnapshot.load(), store.GetStamp()) << job;
    }
    // A second request with an unchanged buffer starts nothing.
    store.StartIndexJobs();
    ASSERT_TRUE(WaitIdle(store));
    EXPECT_EQ(store.IndexJobs().State(1).CyclesStarted.load(), 1);
    // The first node inserted into the empty store gets index 0.
    EXPECT_EQ(store.InsertNode(-1, u"a"), 0);
}

// Every answer with the indexes ready equals the answer of a plain scan,
// before and after a change that makes them stale.
TEST(TreeIndexJobs, LookupsAgreeWithAPlainScan) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    TreeModel model = FillRandomTree(store, 3000, 11);
    auto checkAll = [&](const char* phase) {
        SCOPED_TRACE(phase);
        // Every third node keeps the run short while still covering positions throughout the
        // 3000-node tree.
        for (int i = 0; i < model.Count(); i += 3) {
            rg_ZhengShuShuZuLei bounds, out, parentBounds;
            // LocateNode fills bounds for the calls that follow.
            ASSERT_EQ(store.LocateNode(i, bounds), 1) << i;
            ASSERT_EQ(store.GetNodeLevel(i, bounds), model.levels[i]) << i;
            ASSERT_EQ(store.GetSubtreeBounds(i, bounds, out, 0), model.Descendants(i)) << i;
            ASSERT_EQ(store.GetParentNode(i, bounds, parentBounds), model.Parent(i)) << i;
            ASSERT_EQ(store.GetPreviousSibling(i, bounds, out), model.PreviousSibling(i)) << i;
            ASSERT_EQ(store.GetNextSibling(i, bounds, out), model.NextSibling(i)) << i;
            ASSERT_EQ(store.GetTopAncestor(i, bounds), model.TopAncestor(i)) << i;
            // Exactly i + 1 nodes fall in this range, so node i's bounds end after its own start
            // and not beyond node i + 1's.
            rg_ZhengShuShuZuLei range{0, bounds.GetAt(1)};
            ASSERT_EQ(store.CountNodesInRange(range), i + 1) << i;
        }
    };
    // This pass runs before any index exists, so every answer comes from scanning; the next pass
    // asks the same questions with indexes ready.
    checkAll("searching");
    store.StartIndexJobs();
    ASSERT_TRUE(WaitAllReady(store));
    checkAll("indexed");

    // A new node makes every index stale at once; answers stay right.
    const int parent = 17;
    const int added = store.InsertNode(parent, u"新");
    // The model gets the new level at the returned position, one deeper than node 17, so model and
    // store stay aligned for the checks.
    model.levels.insert(model.levels.begin() + added, model.levels[parent] + 1);
    EXPECT_FALSE(store.IsRecordIndexReady());
    EXPECT_FALSE(store.IsParentIndexReady());
    checkAll("stale");
    store.StartIndexJobs();
    ASSERT_TRUE(WaitAllReady(store));
    checkAll("indexed again");
}

// A replacement of exactly the replaced length keeps the byte size but moves
// the records; the indexes must not be taken for current.
TEST(TreeIndexJobs, AnEqualSizeReplacementStillMakesTheIndexesStale) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    store.AppendNode(std::u16string(17, u'a'), 0, 0, 0, 0); // 34 + 30 = 64 bytes
    store.AppendNode(u"b", 0, 0, 0, 0);
    store.StartIndexJobs();
    ASSERT_TRUE(WaitAllReady(store));
    CMemBlock block;
    // The two new records replace node 0, and their combined size equals the 64 bytes removed, as
    // the size check after ReplaceSubtree confirms.
    store.BuildNodeRecord(block, u"x", 0, -1, 0);
    store.BuildNodeRecord(block, u"y", 0, -1, 0);
    const int size = store.GetContentBuffer().GetSize();
    ASSERT_EQ(store.ReplaceSubtree(0, 0, block, 2), 1);
    ASSERT_EQ(store.GetContentBuffer().GetSize(), size);
    // Readiness is lost even though the byte size is unchanged, so staleness cannot rest on the
    // buffer length.
    EXPECT_FALSE(store.IsRecordIndexReady());
    EXPECT_FALSE(store.IsSiblingIndexReady());
    EXPECT_EQ(store.GetNodeCount(), 3);
    EXPECT_EQ(store.GetNodeText(1), CWString(u"y"));
    EXPECT_EQ(store.GetNodeText(2), CWString(u"b"));
    rg_ZhengShuShuZuLei bounds, out;
    EXPECT_EQ(store.GetNextSibling(1, bounds, out), 2);
}

TEST(TreeIndexJobs, AChangeWhileBuildingRestartsTheJob) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    TreeModel model = FillRandomTree(store, 500, 3);
    JobGate gate;
    // Node 100 is mid-tree, so the record job is held partway through a 500-node build.
    gate.Hold(store, TreeIndexJobs::BuildRecordIndex, 100);
    store.StartIndexJobs();
    ASSERT_TRUE(gate.WaitArrived());
    TreeIndexJobs::JobState& job1 = store.IndexJobs().State(TreeIndexJobs::BuildRecordIndex);
    // RunBusy is 1 while the job is held at the gate.
    EXPECT_EQ(job1.Guard.RunBusy.load(), 1);

    // The job reads its snapshot; the change goes to a copy.
    const int added = store.InsertNode(-1, u"tail");
    store.SetNodeExpanded(0, 1, 1);
    store.StartIndexJobs();
    // A start request while the job is busy sets RunAgain instead of launching a second concurrent
    // run.
    EXPECT_EQ(job1.Guard.RunAgain.load(), 1);
    EXPECT_EQ(store.IsRecordIndexReady(), 0);
    gate.Open();

    ASSERT_TRUE(WaitAllReady(store));
    EXPECT_EQ(job1.CyclesStarted.load(), 2); // the partial build was dropped
    EXPECT_EQ(store.GetRecordOffset(added), store.GetContentBuffer().GetSize() - 4 - 26 - 8);
    EXPECT_EQ(store.GetNodeText(added), CWString(u"tail"));
    // Once the rerun finishes, both guard flags return to 0.
    ASSERT_TRUE(WaitIdle(store));
    EXPECT_EQ(job1.Guard.RunBusy.load(), 0);
    EXPECT_EQ(job1.Guard.RunAgain.load(), 0);
}

// An index finished after the buffer changed is never used, even while its
// ready flag is set.
TEST(TreeIndexJobs, ABuildThatEndsAfterAChangeIsNotUsed) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    FillRandomTree(store, 200, 5);
    JobGate gate;
    // Node 199 is the last of 200, so the parent job is held just before it completes.
    gate.Hold(store, TreeIndexJobs::BuildParentIndex, 199);
    store.StartIndexJobs();
    ASSERT_TRUE(gate.WaitArrived());
    store.InsertNode(-1, u"later");
    gate.Open();
    ASSERT_TRUE(WaitIdle(store));
    // The job finished after the insert, so its ready flag stays 0; GetParentEntry(3) gives -1
    // instead of a stale entry, and GetParentNode for node 200, the node just inserted, also gives
    // -1.
    EXPECT_EQ(store.IsParentIndexReady(), 0);
    EXPECT_EQ(store.GetParentEntry(3), -1);
    rg_ZhengShuShuZuLei bounds, parentBounds;
    EXPECT_EQ(store.GetParentNode(200, bounds, parentBounds), -1);
}

TEST(TreeIndexJobs, ThePoolModeBuildsOnFourWorkers) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    TreeModel model = FillRandomTree(store, 2000, 9);
    TreeIndexJobs& jobs = store.IndexJobs();
    jobs.UsePool = 1;
    store.StartIndexJobs();
    // With UsePool set, StartIndexJobs asks the pool for 4 threads; after UsePool is cleared and
    // the buffer changes, the next start sets the target back to 0.
    EXPECT_EQ(jobs.IndexPool.TargetThreads.load(), 4);
    ASSERT_TRUE(WaitAllReady(store));
    // Every seventh node is sampled against the model.
    for (int i = 0; i < model.Count(); i += 7) {
        rg_ZhengShuShuZuLei bounds, out;
        ASSERT_EQ(store.GetNextSibling(i, bounds, out), model.NextSibling(i)) << i;
    }
    jobs.UsePool = 0;
    store.InsertNode(-1, u"own threads again");
    store.StartIndexJobs();
    EXPECT_EQ(jobs.IndexPool.TargetThreads.load(), 0);
    ASSERT_TRUE(WaitAllReady(store));
}

TEST(TreeIndexJobs, DestroyingTheStoreStopsRunningJobs) {
    struct Row {
        const char* name;
        int usePool;
    };
    const Row rows[] = {{"threads of their own", 0}, {"pool", 1}};
    // Each mode is run over three seeds: jobs start, a change triggers a restart request, and the
    // store is destroyed at once. The test passes only if reset returns.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int round = 0; round < 3; ++round) {
            auto store = std::make_unique<TreeNodeStore>();
            store->AutoRepaint = 0;
            FillRandomTree(*store, 20000, 100 + round);
            store->IndexJobs().UsePool = row.usePool;
            store->StartIndexJobs();
            store->InsertNode(0, u"x");
            store->StartIndexJobs();
            store.reset();
        }
    }
    // Held in the middle of a build.
    auto store = std::make_unique<TreeNodeStore>();
    FillRandomTree(*store, 1000, 1);
    std::atomic<bool> held{false};
    // This hook only flags that job 2 has reached node 500 and never blocks, so the reset below
    // races a build that is in progress or has just finished.
    store->IndexJobs().NodeHookForTests = [&](int job, int node) {
        if (job == 2 && node == 500)
            held = true;
    };
    store->StartIndexJobs();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return held.load(); }, kDeadlineMs));
    store.reset();
}

} // namespace
