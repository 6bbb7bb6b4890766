/*
 * Tests EventSlot binding and firing through a CEventReceiverHandle. Fire returns the handler's
 * result, or zero when unbound, and copies of a slot come out unbound. Detach waits for calls in
 * progress and stops later ones, and a handler may detach the receiver running it. Handlers cast
 * the owner pointer back to a Counter to record calls and how many ran at once.
 */
#include "base/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The owner is only passed around by pointer here.
struct Counter {
    std::atomic<int> calls{0};
    // Calls in progress now; maxInside keeps the highest such count, which shows whether calls
    // overlapped.
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> calledAfterDestroy{false};
};

CBaseObject* AsOwner(Counter* c) {
    return reinterpret_cast<CBaseObject*>(c);
}
Counter* FromOwner(CBaseObject* o) {
    return reinterpret_cast<Counter*>(o);
}

// Returns the user value given at Bind plus the fired argument, so binding 100 and firing 5 gives
// 105.
int OnAdd(CBaseObject* owner, CBaseObject*, std::intptr_t user, int value) {
    ++FromOwner(owner)->calls;
    return static_cast<int>(user) + value;
}

void OnSlowCall(CBaseObject* owner, CBaseObject*, std::intptr_t) {
    Counter* c = FromOwner(owner);
    if (c->destroyed) {
        c->calledAfterDestroy = true;
    }
    const int now = ++c->inside;
    int seen = c->maxInside;
    // Raises maxInside to now only while now is larger; a failed exchange reloads seen and tries
    // again.
    while (now > seen && !c->maxInside.compare_exchange_weak(seen, now)) {
    }
    // The sleep keeps each call running long enough for calls from other threads to overlap it and
    // for Detach to find calls in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --c->inside;
    ++c->calls;
}

} // namespace

TEST(Events, FireReturnsTheHandlerResultAndNothingWhenUnbound) {
    Counter owner;
    CEventReceiverHandle receiver(AsOwner(&owner));
    EventSlot<int, int> slot;
    // An unbound slot returns int's zero value.
    EXPECT_EQ(slot.Fire(nullptr, 5), 0);
    slot.Bind(&OnAdd, receiver, 100);
    EXPECT_TRUE(slot.IsBound());
    EXPECT_EQ(slot.Fire(nullptr, 5), 105);
    slot.Unbind();
    EXPECT_EQ(slot.Fire(nullptr, 5), 0);
}

TEST(Events, CopiesNeverCarryBindings) {
    Counter owner;
    CEventReceiverHandle receiver(AsOwner(&owner));
    EventSlot<int, int> slot;
    slot.Bind(&OnAdd, receiver, 1);
    EventSlot<int, int> copy(slot);
    EXPECT_FALSE(copy.IsBound());
    EventSlot<int, int> assigned;
    assigned = slot;
    EXPECT_FALSE(assigned.IsBound());
    EXPECT_TRUE(slot.IsBound());
}

TEST(Events, ConcurrentCallsRunTogetherAndDestructionWaitsForThem) {
    auto* owner = new Counter;
    auto* receiver = new CEventReceiverHandle(AsOwner(owner));
    EventSlot<void> slot;
    slot.Bind(&OnSlowCall, *receiver);

    std::atomic<bool> stop{false};
    std::vector<std::thread> firers;
    for (int i = 0; i < 4; ++i) {
        firers.emplace_back([&] {
            while (!stop) {
                slot.Fire(nullptr);
            }
        });
    }
    // Let calls overlap, then destroy the owner while they keep firing.
    while (owner->calls < 20) {
        std::this_thread::yield();
    }
    receiver->Detach(); // waits for calls in progress
    EXPECT_EQ(owner->inside.load(), 0);
    owner->destroyed = true;
    const int callsAtDestroy = owner->calls;
    // Threads keep firing for 20 ms after Detach; none of these calls may reach the handler, so
    // the count stays put.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& t : firers) {
        t.join();
    }
    EXPECT_EQ(owner->calls.load(), callsAtDestroy);
    EXPECT_FALSE(owner->calledAfterDestroy.load());
    EXPECT_GT(owner->maxInside.load(), 1) << "calls through one receiver should overlap";
    delete receiver;
    delete owner;
}

TEST(Events, HandlerMayDestroyItsOwnReceiverWithoutDeadlock) {
    struct Self {
        CEventReceiverHandle* handle = nullptr;
    } self;
    CEventReceiverHandle handle(reinterpret_cast<CBaseObject*>(&self));
    self.handle = &handle;
    EventSlot<int> slot;
    slot.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            reinterpret_cast<Self*>(o)->handle->Detach();
            return 7;
        },
        handle);
    // The handler detaches the receiver that is running it, yet Fire returns 7 without deadlock,
    // and the next Fire returns 0.
    EXPECT_EQ(slot.Fire(nullptr), 7);
    EXPECT_EQ(slot.Fire(nullptr), 0);
}
