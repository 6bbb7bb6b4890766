#pragma once
// rg_QiaolunReJianLei: a hot-key table (objects, key words and an event).
// The notepad keeps one but fills neither list: its keys are the fixed table
// of NotepadHotKeys.h.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/Event.h"

class rg_QiaolunReJianLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunReJianLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunReJianLei")

public:
    CObjectArray Targets;
    rg_ZhengShuShuZuLei Keys;
    EventSlot<int, int> Triggered; // the key word

    void CopyFrom(const rg_QiaolunReJianLei& other);
    bool Equals(const CBaseObject* other) const override;
    // The two lists, in order.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
};
