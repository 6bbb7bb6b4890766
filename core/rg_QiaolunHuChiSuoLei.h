#pragma once
// The two keyed lock sets: lock slots found by a text key
// (rg_QiaolunHuChiSuoLei) or an integer key (rg_QiaolunHuChiSuoZhengShuLei).
// They answer only the generic operations; the program builds one of each.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/Mutex.h"
#include "base/Tables.h"

class rg_QiaolunHuChiSuoLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunHuChiSuoLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunHuChiSuoLei")

public:
    rg_QiaolunHuChiSuoLei() = default;
    rg_QiaolunHuChiSuoLei(const rg_QiaolunHuChiSuoLei& other) : CBaseObject() { CopyFrom(other); }
    rg_QiaolunHuChiSuoLei& operator=(const rg_QiaolunHuChiSuoLei& other) {
        CopyFrom(other);
        return *this;
    }
    ~rg_QiaolunHuChiSuoLei() override = default;

    // Clones the slots and the index; the copy shares LockSetLock.
    void CopyFrom(const rg_QiaolunHuChiSuoLei& other);

    CObjectArray LockSlots;
    rg_WenBenDaoZhengShuHaXiBiao LockKeyIndex; // key -> index into LockSlots
    rg_HuChiSuoLei LockSetLock;
};

class rg_QiaolunHuChiSuoZhengShuLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunHuChiSuoZhengShuLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunHuChiSuoZhengShuLei")

public:
    rg_QiaolunHuChiSuoZhengShuLei() = default;
    rg_QiaolunHuChiSuoZhengShuLei(const rg_QiaolunHuChiSuoZhengShuLei& other) : CBaseObject() { CopyFrom(other); }
    rg_QiaolunHuChiSuoZhengShuLei& operator=(const rg_QiaolunHuChiSuoZhengShuLei& other) {
        CopyFrom(other);
        return *this;
    }
    ~rg_QiaolunHuChiSuoZhengShuLei() override = default;

    void CopyFrom(const rg_QiaolunHuChiSuoZhengShuLei& other);

    CObjectArray LockSlots;
    rg_ZhengShuDaoZhengShuHaXiBiao LockKeyIndex;
    rg_HuChiSuoLei LockSetLock;
};

// The program-wide instances, built when the program loads.
extern rg_QiaolunHuChiSuoZhengShuLei IntegerKeyLockSet;
extern rg_QiaolunHuChiSuoLei TextKeyLockSet;
