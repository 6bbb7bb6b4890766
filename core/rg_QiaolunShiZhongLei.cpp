/*
 * Keeps a program-wide map from thread timer id to timer object, so the single static TimerProc
 * can route each tick to the timer that owns it. SetInterval kills any running thread timer and
 * removes its entry before it starts a new one, then registers the new id under TimerRegistryLock.
 * TimerProc looks the id up under the same lock and fires Tick. The destructor and CopyFrom stop a
 * running timer through SetInterval(0), so a copy never shares an entry and a destroyed timer
 * leaves none behind.
 */
#include "core/rg_QiaolunShiZhongLei.h"

#include "base/ThreadTimer.h"

rg_BianZhengShuDaoBianZhengShuHaXiBiao& TimerRegistry() {
    static auto* registry = new rg_BianZhengShuDaoBianZhengShuHaXiBiao;
    return *registry;
}

rg_HuChiSuoLei& TimerRegistryLock() {
    static auto* lock = new rg_HuChiSuoLei;
    return *lock;
}

namespace {
// Built when the program loads, the registry before its lock.
[[maybe_unused]] const bool g_registryBuilt = (TimerRegistry(), TimerRegistryLock(), true);
} // namespace

rg_QiaolunShiZhongLei::~rg_QiaolunShiZhongLei() {
    // The object is marked first; SetInterval(0) then kills the thread timer and removes this
    // object's registry entry.
    MarkBeingDestroyed();
    if (TimerInterval != 0) {
        SetInterval(0);
    }
}

void rg_QiaolunShiZhongLei::SetInterval(std::int32_t milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    // A stopped copy that kept its source's interval still starts when asked.
    if (milliseconds == TimerInterval && (milliseconds == 0 || TimerId != 0)) {
        return;
    }
    // Once the entry is removed, a tick still queued for the old id finds no object and TimerProc
    // ignores it.
    if (TimerId != 0) {
        KillThreadTimer(TimerId);
        CMutexGuard guard(TimerRegistryLock());
        TimerRegistry().Remove(static_cast<std::intptr_t>(TimerId));
        TimerId = 0;
    }
    TimerInterval = milliseconds;
    if (milliseconds <= 0) {
        return;
    }
    // No id is proposed: the system always picks the id of a thread timer.
    CMutexGuard guard(TimerRegistryLock());
    const std::uintptr_t id = SetThreadTimer(milliseconds, &rg_QiaolunShiZhongLei::TimerProc);
    if (id == 0) {
        // For example, if SetInterval(500) is refused, TimerInterval is set back to 0, so a second
        // SetInterval(500) fails the early-return test and asks again.
        TimerInterval = 0;
        return;
    }
    TimerId = static_cast<std::uint32_t>(id);
    TimerRegistry().Set(static_cast<std::intptr_t>(id), reinterpret_cast<std::intptr_t>(this));
}

void rg_QiaolunShiZhongLei::TimerProc(std::uintptr_t timerId) {
    std::intptr_t object = 0;
    {
        CMutexGuard guard(TimerRegistryLock());
        object = TimerRegistry().Get(static_cast<std::intptr_t>(timerId));
    }
    // A zero result is taken as no timer registered under this id.
    if (object == 0) {
        return;
    }
    auto* timer = reinterpret_cast<rg_QiaolunShiZhongLei*>(object);
    timer->Tick.Fire(timer);
}

void rg_QiaolunShiZhongLei::CopyFrom(const rg_QiaolunShiZhongLei& other) {
    if (this == &other) {
        return;
    }
    if (TimerId != 0) {
        SetInterval(0);
    }
    CBaseObject::CopyFrom(other);
    // TimerId stays 0, so the copy is stopped, and the test at the top of SetInterval lets this
    // same interval start it.
    TimerInterval = other.TimerInterval;
}
