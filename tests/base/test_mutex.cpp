/*
 * Tests a re-entrant lock whose copies, assigned values and moved-from sources all reach one
 * shared lock, which lives as long as any holder or guard refers to it. Each check probes from a
 * second thread, because the holding thread would be let in again.
 */
#include "base/Mutex.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// TryLock on another thread, which must not see this thread's re-entrant hold.
bool TryLockElsewhere(rg_HuChiSuoLei mutex) {
    // The argument is a copy, and CopiesShareOneLock shows that a copy refers to the caller's
    // lock, so the probe tests that lock.
    bool locked = false;
    std::thread other([&] {
        locked = mutex.TryLock();
        if (locked) {
            // Released at once so the probe leaves the lock as it found it.
            mutex.Unlock();
        }
    });
    other.join();
    return locked;
}

} // namespace

TEST(Mutex, ReentrantForTheHoldingThread) {
    rg_HuChiSuoLei mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    // Lock, Lock and TryLock make three holds, so after two Unlocks one hold remains.
    mutex.Unlock();
    EXPECT_FALSE(TryLockElsewhere(mutex)) << "still held once";
    mutex.Unlock();
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

TEST(Mutex, CopiesShareOneLock) {
    rg_HuChiSuoLei original;
    rg_HuChiSuoLei copy(original);
    rg_HuChiSuoLei assigned;
    rg_HuChiSuoLei separate;
    assigned = original;
    EXPECT_TRUE(copy.SharesLockWith(original));
    EXPECT_FALSE(separate.SharesLockWith(original));

    original.Lock();
    EXPECT_FALSE(TryLockElsewhere(copy));
    EXPECT_FALSE(TryLockElsewhere(assigned));
    EXPECT_TRUE(TryLockElsewhere(separate));
    original.Unlock();
    EXPECT_TRUE(TryLockElsewhere(copy));
}

TEST(Mutex, LockOutlivesTheObjectThatMadeIt) {
    auto owner = std::make_unique<rg_HuChiSuoLei>();
    rg_HuChiSuoLei copy(*owner);
    {
        CMutexGuard guard(*owner);
        owner.reset(); // the guard keeps its own reference
        EXPECT_FALSE(TryLockElsewhere(copy));
    }
    EXPECT_TRUE(TryLockElsewhere(copy));
}

TEST(Mutex, MovedFromStaysUsable) {
    rg_HuChiSuoLei source;
    rg_HuChiSuoLei target(std::move(source));
    source.Lock(); // NOLINT(bugprone-use-after-move): the move leaves a usable holder
    EXPECT_FALSE(TryLockElsewhere(target));
    source.Unlock();
}
