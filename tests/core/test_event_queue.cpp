// The event queue (de-duplication, order, re-entrant posting, posting from
// several threads) and the single-run guard.
#include "core/rg_QiaolunDuiLieLei.h"
#include "core/rg_QiaolunDuiLieWeiYiLei.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds a CMemBlock holding exactly the given bytes, an empty view giving an empty block.
CMemBlock Block(std::string_view bytes) {
    CMemBlock block;
    block.Append(bytes);
    return block;
}

// Delivered items as strings; `onItem` may post more from inside the handler.
struct QueueOwner : CBaseObject {
    rg_QiaolunDuiLieLei queue;
    std::vector<std::string> delivered;
    std::function<void(CMemBlock&)> onItem;
    // depth counts handlers running at once and maxDepth keeps the peak, so a delivery nested
    // inside another would show 2.
    int depth = 0;
    int maxDepth = 0;
    CEventReceiverHandle receiver{this};

    QueueOwner() {
        queue.ItemReady.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, CMemBlock& item) {
                auto* self = static_cast<QueueOwner*>(owner);
                self->maxDepth = std::max(self->maxDepth, ++self->depth);
                self->delivered.emplace_back(item.View());
                if (self->onItem)
                    self->onItem(item);
                --self->depth;
                return 0;
            },
            receiver);
    }
};

TEST(EventQueue, BurstsPostedDuringADeliveryAreDeliveredOnceInOrder) {
    struct Row {
        const char* name;
        std::vector<std::string> postedByFirst;
        std::vector<std::string> delivered;
    };
    // Trace of the first row: X is delivered, and its handler posts A, B, A. The second A matches
    // the A still queued and is dropped, giving X, A, B. X posted during its own delivery comes
    // again, and five R collapse to one.
    const Row rows[] = {
        {"A, B, A: the second A goes with the first", {"A", "B", "A"}, {"X", "A", "B"}},
        {"the delivered request posted again comes once more", {"X"}, {"X", "X"}},
        {"empty blocks are items and equal", {"", "B", ""}, {"X", "", "B"}},
        {"a long burst of one request", {"R", "R", "R", "R", "R"}, {"X", "R"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QueueOwner owner;
        bool first = true;
        owner.onItem = [&](CMemBlock&) {
            if (!first)
                return;
            first = false;
            for (const std::string& post : row.postedByFirst)
                owner.queue.Enqueue(Block(post));
        };
        // Enqueue on an idle queue delivers on the calling thread before returning, so the results
        // can be checked right after.
        owner.queue.Enqueue(Block("X"));
        EXPECT_EQ(owner.delivered, row.delivered);
        EXPECT_EQ(owner.maxDepth, 1) << "posting from a handler never nests a delivery";
        EXPECT_EQ(owner.queue.Processing.load(), 0);
        EXPECT_TRUE(owner.queue.QueuedItems.IsEmpty());
    }
}

TEST(EventQueue, HandlerChangesOnlyItsCopy) {
    QueueOwner owner;
    // The handler gets its own copy of each item. The posted block stays "same", and the second
    // post of the same bytes, made after the first was delivered, arrives unchanged.
    owner.onItem = [](CMemBlock& item) { item.Append("changed"); };
    const CMemBlock posted = Block("same");
    owner.queue.Enqueue(posted);
    owner.queue.Enqueue(posted);
    EXPECT_EQ(owner.delivered, (std::vector<std::string>{"same", "same"}));
    EXPECT_EQ(std::string(posted.View()), "same");
}

TEST(EventQueue, UnboundQueueStillEmptiesItself) {
    rg_QiaolunDuiLieLei queue;
    // With nothing bound the item is still taken off the queue, and Processing returns to 0.
    queue.Enqueue(Block("a"));
    EXPECT_TRUE(queue.QueuedItems.IsEmpty());
    EXPECT_EQ(queue.Processing.load(), 0);
}

TEST(EventQueue, ItemsPostedFromOtherThreadsAreNeverStranded) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    QueueOwner owner;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&owner, t] {
            // Each item is a distinct "t:i" string, so de-duplication drops none and all 4000 must
            // arrive.
            for (int i = 0; i < kPerThread; ++i)
                owner.queue.Enqueue(Block(std::to_string(t) + ":" + std::to_string(i)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Every Enqueue has returned: whatever it queued has been delivered.
    EXPECT_EQ(owner.delivered.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_TRUE(owner.queue.QueuedItems.IsEmpty());
    EXPECT_EQ(owner.queue.Processing.load(), 0);
    EXPECT_EQ(owner.maxDepth, 1) << "one delivery at a time";
}

TEST(EventQueue, CopySharesTheLockClonesItemsAndStartsIdle) {
    QueueOwner owner;
    rg_QiaolunDuiLieLei* copy = nullptr;
    owner.onItem = [&](CMemBlock&) {
        // The guard stops a second copy from being made during the delivery of "later".
        if (copy)
            return;
        owner.queue.Enqueue(Block("later"));
        copy = new rg_QiaolunDuiLieLei(owner.queue); // taken while a pass runs
    };
    owner.queue.Enqueue(Block("first"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->QueueLock.SharesLockWith(owner.queue.QueueLock));
    // The copy holds two items, and once bound, its own ProcessQueue delivers them as "first",
    // then "later".
    EXPECT_EQ(copy->QueuedItems.GetCount(), 2);
    EXPECT_EQ(copy->Processing.load(), 0) << "the copy has no pass that would deliver its items";

    struct Sink : CBaseObject {
        std::vector<std::string> seen;
        CEventReceiverHandle receiver{this};
    } sink;
    copy->ItemReady.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, CMemBlock& item) {
            static_cast<Sink*>(o)->seen.emplace_back(item.View());
            return 0;
        },
        sink.receiver);
    copy->ProcessQueue();
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"first", "later"}));
    delete copy;
}

TEST(SingleRunGuard, SecondCallerOnlyAsksForAnotherRun) {
    rg_QiaolunDuiLieWeiYiLei guard;
    // The first TryBegin wins with 1. A second call while RunBusy is set returns 0 and only sets
    // RunAgain.
    EXPECT_EQ(guard.TryBegin(), 1);
    EXPECT_EQ(guard.RunAgain.load(), 0);
    EXPECT_EQ(guard.TryBegin(), 0);
    EXPECT_EQ(guard.RunAgain.load(), 1);
    EXPECT_EQ(guard.RunBusy.load(), 1);
    {
        // Clearing both flags under GuardLock, as the end of a run would, lets the next TryBegin
        // win again.
        std::lock_guard lock(guard.GuardLock);
        guard.RunBusy = 0;
        guard.RunAgain = 0;
    }
    EXPECT_EQ(guard.TryBegin(), 1);

    // A copy shares the original's lock and keeps its RunBusy, so it does not start idle.
    rg_QiaolunDuiLieWeiYiLei copy(guard);
    EXPECT_TRUE(copy.GuardLock.SharesLockWith(guard.GuardLock));
    EXPECT_EQ(copy.RunBusy.load(), 1);
}

TEST(SingleRunGuard, ExactlyOneOfManyThreadsBegins) {
    rg_QiaolunDuiLieWeiYiLei guard;
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    // Eight threads race and exactly one gets 1; at least one loser sets RunAgain.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] { winners += guard.TryBegin(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(guard.RunAgain.load(), 1);
}

} // namespace
