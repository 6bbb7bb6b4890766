/*
 * Defines the two program-wide keyed lock sets and their member copies. Each copy clones the slots
 * and the key index together, so the positions stored in the index still point at the matching
 * cloned slots.
 */
#include "core/rg_QiaolunHuChiSuoLei.h"

// Built in this order when the program loads; destroyed in reverse at exit.
rg_QiaolunHuChiSuoZhengShuLei IntegerKeyLockSet;
rg_QiaolunHuChiSuoLei TextKeyLockSet;

void rg_QiaolunHuChiSuoLei::CopyFrom(const rg_QiaolunHuChiSuoLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    LockSlots.CopyFrom(other.LockSlots);
    LockKeyIndex.CopyFrom(other.LockKeyIndex);
    LockSetLock = other.LockSetLock;
}

void rg_QiaolunHuChiSuoZhengShuLei::CopyFrom(const rg_QiaolunHuChiSuoZhengShuLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    LockSlots.CopyFrom(other.LockSlots);
    LockKeyIndex.CopyFrom(other.LockKeyIndex);
    LockSetLock = other.LockSetLock;
}
