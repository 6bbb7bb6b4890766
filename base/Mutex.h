#pragma once
// The platform mutex. It holds a counted reference to one re-entrant lock,
// so copies of an object that holds an rg_HuChiSuoLei share the same lock.

#include "base/CRefObject.h"

#include <mutex>

class rg_HuChiSuoLei {
public:
    rg_HuChiSuoLei() : m_lock(CRefHolder<SharedLock>::Adopt(new SharedLock)) {}
    // Copies and assignments share the source's lock; the lock goes when its last holder does.
    rg_HuChiSuoLei(const rg_HuChiSuoLei&) = default;
    rg_HuChiSuoLei& operator=(const rg_HuChiSuoLei&) = default;
    // Moving shares too, so a moved-from holder stays usable.
    rg_HuChiSuoLei(rg_HuChiSuoLei&& other) : rg_HuChiSuoLei(static_cast<const rg_HuChiSuoLei&>(other)) {}
    rg_HuChiSuoLei& operator=(rg_HuChiSuoLei&& other) { return *this = static_cast<const rg_HuChiSuoLei&>(other); }
    ~rg_HuChiSuoLei() = default;

    void Lock() { m_lock->mutex.lock(); }
    void Unlock() { m_lock->mutex.unlock(); }
    bool TryLock() { return m_lock->mutex.try_lock(); }
    // True when both holders share one lock.
    bool SharesLockWith(const rg_HuChiSuoLei& other) const noexcept { return m_lock.Get() == other.m_lock.Get(); }

    // std::lock_guard / std::unique_lock compatibility.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    struct SharedLock final : CRefObject {
        std::recursive_mutex mutex;
    };
    CRefHolder<SharedLock> m_lock;
};

// Holds an rg_HuChiSuoLei for one scope. It keeps its own reference to the
// lock, so the object that owned the mutex may be destroyed inside the scope.
class CMutexGuard {
public:
    explicit CMutexGuard(const rg_HuChiSuoLei& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~CMutexGuard() { m_mutex.Unlock(); }
    CMutexGuard(const CMutexGuard&) = delete;
    CMutexGuard& operator=(const CMutexGuard&) = delete;

private:
    rg_HuChiSuoLei m_mutex;
};
