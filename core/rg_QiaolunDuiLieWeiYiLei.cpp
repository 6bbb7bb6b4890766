/*
 * TryBegin grants the run or records a repeat request, both under GuardLock. A copy shares that
 * lock before it takes both flags.
 */
#include "core/rg_QiaolunDuiLieWeiYiLei.h"

#include <mutex>

std::int32_t rg_QiaolunDuiLieWeiYiLei::TryBegin() {
    std::lock_guard lock(GuardLock);
    // The test and the set happen under one lock, so two callers can never both get 1.
    if (RunBusy != 0) {
        RunAgain = 1;
        return 0;
    }
    RunBusy = 1;
    return 1;
}

void rg_QiaolunDuiLieWeiYiLei::CopyFrom(const rg_QiaolunDuiLieWeiYiLei& other) {
    if (this == &other)
        return;
    CBaseObject::CopyFrom(other);
    GuardLock = other.GuardLock;
    std::lock_guard lock(GuardLock);
    RunBusy = other.RunBusy.load();
    RunAgain = other.RunAgain.load();
}
