#pragma once
// rg_QiaolunYiRuYiChuShiJianLei: the enter/leave tracker. An owner-drawn
// control or panel reports each mouse move over one of its components; the
// tracker fires PointerEntered when the pointer comes onto a component and
// PointerLeft once it has left it, checking every 50 ms while a component is
// tracked. Every PointerEntered is followed by exactly one PointerLeft for the
// same component (unless the tracker goes first). GUI thread only.

#include "base/CBaseObject.h"
#include "base/Event.h"
#include "core/rg_QiaolunShiZhongLei.h"

#include <cstdint>

class CWinControl;

class rg_QiaolunYiRuYiChuShiJianLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunYiRuYiChuShiJianLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunYiRuYiChuShiJianLei")

public:
    // handler(owner, tracker, user word, component, the same component, 0)
    using ComponentEvent = EventSlot<int, CWinControl*, CWinControl*, std::int32_t>;

    rg_QiaolunYiRuYiChuShiJianLei();
    rg_QiaolunYiRuYiChuShiJianLei(const rg_QiaolunYiRuYiChuShiJianLei& other);
    rg_QiaolunYiRuYiChuShiJianLei& operator=(const rg_QiaolunYiRuYiChuShiJianLei& other) {
        CopyFrom(other);
        return *this;
    }
    // No handler of the tracker runs any more; the leave timer stops.
    ~rg_QiaolunYiRuYiChuShiJianLei() override;

    // From the mouse-move event of every tracked component, with the position
    // the event reports (client coordinates). 1 when `component` (never null)
    // became the tracked one and PointerEntered fired, else 0.
    std::int32_t TrackMouseMove(CWinControl* component, std::int32_t x, std::int32_t y);
    // The 50 ms check; acts only for ticks of its own LeaveTimer.
    void CheckLeave(CBaseObject* sender);
    // Fires PointerLeft; the handler's result, 0 when none is bound.
    std::int32_t FireLeave(CWinControl* component, CWinControl* sameComponent, std::int32_t zero);

    // The fields and LeaveTimer's fields; never the event bindings, and the
    // copy's LeaveTimer does not run.
    void CopyFrom(const rg_QiaolunYiRuYiChuShiJianLei& other);

    std::int32_t PointerX = 0; // pointer within the component at the last record
    std::int32_t PointerY = 0;
    std::int32_t CursorX = 0; // cursor on the screen at that record
    std::int32_t CursorY = 0;
    rg_QiaolunShiZhongLei LeaveTimer;        // 50 ms while a component is tracked
    CWinControl* TrackedComponent = nullptr; // not owned
    std::int32_t ComponentLeft = 0;          // its position in its parent at the last record
    std::int32_t ComponentTop = 0;
    std::int32_t InEvent = 0; // set while the PointerLeft of a component switch runs
    ComponentEvent PointerLeft;
    ComponentEvent PointerEntered;

private:
    static int OnLeaveTimerTick(CBaseObject* owner, CBaseObject* sender, std::intptr_t userWord);
    void RecordComponent(CWinControl* component, std::int32_t x, std::int32_t y);

    // The tracked component's window: the checks read its size by handle, so
    // a component deleted while tracked reads as gone instead of being touched.
    int m_trackedWindow = 0;
    CEventReceiverHandle m_receiver; // last: detaches before the other members go
};
