#pragma once
// The single-run guard: one caller at a time runs the guarded work; a caller
// that finds it running only records that it was asked for again, and the
// running caller starts over.
//
// The owner works the flags itself: where it can start over it reads
// RunAgain and, when set, clears it under GuardLock and starts over; when the
// work is done it clears RunBusy and RunAgain together under GuardLock.

#include "base/CBaseObject.h"
#include "base/Mutex.h"

#include <atomic>
#include <cstdint>

class rg_QiaolunDuiLieWeiYiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunDuiLieWeiYiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunDuiLieWeiYiLei")

public:
    rg_QiaolunDuiLieWeiYiLei() = default;
    rg_QiaolunDuiLieWeiYiLei(const rg_QiaolunDuiLieWeiYiLei& other) : CBaseObject() { CopyFrom(other); }
    rg_QiaolunDuiLieWeiYiLei& operator=(const rg_QiaolunDuiLieWeiYiLei& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~rg_QiaolunDuiLieWeiYiLei() override = default;

    // 1: the caller runs the work. 0: it is running; RunAgain is now set.
    std::int32_t TryBegin();

    // Both flags, sharing GuardLock.
    void CopyFrom(const rg_QiaolunDuiLieWeiYiLei& other);

    rg_HuChiSuoLei GuardLock;
    std::atomic<std::int32_t> RunBusy{0};
    std::atomic<std::int32_t> RunAgain{0};
};
