#pragma once
// rg_GaoJiZhuXianChengChuLiQi: moves a call from any thread to the GUI
// thread. Send waits for the Notice handler's result; Post queues it and
// returns at once. On the GUI thread Send calls the handler directly.
// Destroy the object on the GUI thread; a queued notice that arrives after
// the object is gone is dropped.

#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/Event.h"

#include <memory>

class rg_GaoJiZhuXianChengChuLiQi : public CBaseObject {
    RG_OBJECT(rg_GaoJiZhuXianChengChuLiQi, CBaseObject, u"rg_runtime::rg_GaoJiZhuXianChengChuLiQi")

public:
    rg_GaoJiZhuXianChengChuLiQi();
    ~rg_GaoJiZhuXianChengChuLiQi() override;
    rg_GaoJiZhuXianChengChuLiQi(const rg_GaoJiZhuXianChengChuLiQi&) = delete;
    rg_GaoJiZhuXianChengChuLiQi& operator=(const rg_GaoJiZhuXianChengChuLiQi&) = delete;
    // Only the base words: a copy has its own queue and no bindings.
    void CopyFrom(const rg_GaoJiZhuXianChengChuLiQi& other) { CBaseObject::CopyFrom(other); }

    // Fires Notice(code, data) on the GUI thread and returns its result; 0
    // when the application went away before the call ran.
    int Send(int code, const CMemBlock& data);
    // Queues Notice(code, a copy of data); false when no application takes it.
    bool Post(int code, const CMemBlock& data);

    EventSlot<int, int, const CMemBlock&> Notice;

private:
    struct Life;
    std::shared_ptr<Life> m_life;
};
