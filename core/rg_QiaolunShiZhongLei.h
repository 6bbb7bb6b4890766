#pragma once
// rg_QiaolunShiZhongLei: a timer without a window. It runs a thread timer and
// fires Tick from the message loop of the thread that started it (the GUI
// thread here). Every running timer has one entry in TimerRegistry, under the
// id the system gave its thread timer.

#include "base/CBaseObject.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "base/Tables.h"

#include <cstdint>

class rg_QiaolunShiZhongLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunShiZhongLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunShiZhongLei")

public:
    rg_QiaolunShiZhongLei() = default;
    rg_QiaolunShiZhongLei(const rg_QiaolunShiZhongLei& other) : CBaseObject() { CopyFrom(other); }
    rg_QiaolunShiZhongLei& operator=(const rg_QiaolunShiZhongLei& other) {
        CopyFrom(other);
        return *this;
    }
    // Stops the thread timer first.
    ~rg_QiaolunShiZhongLei() override;

    // Starts, changes or stops the timer (0 or less stops it). Call it on the
    // thread that is to receive the ticks. When the system refuses a thread
    // timer the timer stays stopped (interval 0), so a later call tries again.
    void SetInterval(std::int32_t milliseconds);
    bool IsRunning() const noexcept { return TimerId != 0; }

    // The one timer procedure of all these timers.
    static void TimerProc(std::uintptr_t timerId);

    // A copy of a running timer is a stopped timer with the same interval: it
    // never owns, stops or takes over the source's thread timer. A running
    // timer copied into is stopped first.
    void CopyFrom(const rg_QiaolunShiZhongLei& other);

    std::uint32_t TimerId = 0;      // the running thread timer's id; 0 when none runs
    std::int32_t TimerInterval = 0; // milliseconds; 0 when stopped
    EventSlot<int> Tick;            // no arguments; the result is ignored
};

// Program-wide: thread timer id -> timer object, and the lock that guards it.
// They live until the process ends, so a timer destroyed late at exit still
// finds them.
rg_BianZhengShuDaoBianZhengShuHaXiBiao& TimerRegistry();
rg_HuChiSuoLei& TimerRegistryLock();
