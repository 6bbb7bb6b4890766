/*
 * Turns mouse-move reports into paired enter and leave events for one tracked component at a time.
 * TrackMouseMove records the component's position in its parent, the pointer's client position and
 * the cursor's screen position at that move. It then fires PointerLeft for any component being
 * replaced, fires PointerEntered, and starts the 50 ms LeaveTimer. Each tick goes through
 * OnLeaveTimerTick to CheckLeave. CheckLeave derives the pointer's current position in the
 * component from the recorded points; once it lies outside the window's size, it stops the timer,
 * clears the tracked state and fires PointerLeft. InEvent holds both paths back while a switch's
 * PointerLeft runs.
 */
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"

#include "base/InputState.h"
#include "base/WindowGeometry.h"

namespace {

constexpr std::int32_t kLeaveCheckMs = 50;

} // namespace

rg_QiaolunYiRuYiChuShiJianLei::rg_QiaolunYiRuYiChuShiJianLei() : m_receiver(this) {
    // Ticks reach OnLeaveTimerTick only through m_receiver, so detaching the receiver cuts the
    // timer off from this object.
    LeaveTimer.Tick.Bind(&OnLeaveTimerTick, m_receiver);
}

rg_QiaolunYiRuYiChuShiJianLei::rg_QiaolunYiRuYiChuShiJianLei(const rg_QiaolunYiRuYiChuShiJianLei& other)
    : rg_QiaolunYiRuYiChuShiJianLei() {
    CopyFrom(other);
}

rg_QiaolunYiRuYiChuShiJianLei::~rg_QiaolunYiRuYiChuShiJianLei() {
    MarkBeingDestroyed();
    // Detached before the events are unbound, so no tick reaches CheckLeave of a tracker that is
    // being torn down.
    m_receiver.Detach();
    PointerLeft.Unbind();
    PointerEntered.Unbind();
}

int rg_QiaolunYiRuYiChuShiJianLei::OnLeaveTimerTick(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    static_cast<rg_QiaolunYiRuYiChuShiJianLei*>(owner)->CheckLeave(sender);
    return 0;
}

void rg_QiaolunYiRuYiChuShiJianLei::RecordComponent(CWinControl* component, std::int32_t x, std::int32_t y) {
    const WindowGeometry geometry = GetControlGeometry(*component);
    ComponentLeft = geometry.Left;
    ComponentTop = geometry.Top;
    PointerX = x;
    PointerY = y;
    TrackedComponent = component;
    m_trackedWindow = geometry.Handle;
}

std::int32_t rg_QiaolunYiRuYiChuShiJianLei::TrackMouseMove(CWinControl* component, std::int32_t x, std::int32_t y) {
    if (InEvent != 0 || component == nullptr) {
        return 0;
    }
    // Same component still tracked: only a move of the component inside its parent needs a new
    // record, because CheckLeave's origin derivation assumes the component has not moved since the
    // last one.
    if (LeaveTimer.IsRunning() && component == TrackedComponent) {
        const WindowGeometry geometry = GetControlGeometry(*component);
        if (geometry.Left != ComponentLeft || geometry.Top != ComponentTop) {
            RecordComponent(component, x, y);
            const rg_ui::CursorPosition cursor = rg_ui::GetMessageCursorPosition();
            CursorX = cursor.x;
            CursorY = cursor.y;
        }
        return 0;
    }

    // Where the move was made, to pair with its x and y: the pointer may be
    // elsewhere by the time a busy window handles the move.
    const rg_ui::CursorPosition cursor = rg_ui::GetMessageCursorPosition();
    CursorX = cursor.x;
    CursorY = cursor.y;
    if (CWinControl* old = TrackedComponent) {
        // Switching components: InEvent makes TrackMouseMove and CheckLeave return at once while
        // the old component's leave handler runs.
        InEvent = 1;
        // The handler may pump messages and even destroy the tracker.
        const CRefHolder<CEventReceiver> alive = m_receiver.Get();
        FireLeave(old, old, 0);
        // The held receiver outlives a tracker destroyed by the handler; with no owner left,
        // returning here touches no member.
        if (alive->GetOwner() == nullptr) {
            return 0;
        }
    }
    RecordComponent(component, x, y);
    LeaveTimer.SetInterval(kLeaveCheckMs);
    // Cleared before PointerEntered so moves reported from inside that handler are tracked
    // normally.
    InEvent = 0;
    PointerEntered.Fire(this, component, component, 0);
    return 1;
}

void rg_QiaolunYiRuYiChuShiJianLei::CheckLeave(CBaseObject* sender) {
    if (sender != &LeaveTimer || InEvent != 0) {
        return;
    }
    // The component's screen origin is CursorX - PointerX, CursorY - PointerY.
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    // Example: PointerX 10 recorded at CursorX 110 puts the origin at 100; the cursor now at 135
    // gives rx 35, outside a width of 30 (35 > 29). The 64-bit sums keep extreme coordinates from
    // overflowing.
    const std::int64_t rx = std::int64_t{PointerX} - CursorX + cursor.x;
    const std::int64_t ry = std::int64_t{PointerY} - CursorY + cursor.y;
    const WindowGeometry geometry = GetWindowGeometry(m_trackedWindow);
    if (rx >= 0 && rx <= std::int64_t{geometry.Width} - 1 && ry >= 0 && ry <= std::int64_t{geometry.Height} - 1) {
        return;
    }
    CWinControl* old = TrackedComponent;
    // State is cleared before the event, so a move reported from the leave handler starts a fresh
    // enter instead of a second leave for old.
    LeaveTimer.SetInterval(0);
    TrackedComponent = nullptr;
    m_trackedWindow = 0;
    FireLeave(old, old, 0);
}

std::int32_t rg_QiaolunYiRuYiChuShiJianLei::FireLeave(CWinControl* component, CWinControl* sameComponent,
                                                      std::int32_t zero) {
    return PointerLeft.Fire(this, component, sameComponent, zero);
}

void rg_QiaolunYiRuYiChuShiJianLei::CopyFrom(const rg_QiaolunYiRuYiChuShiJianLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    PointerX = other.PointerX;
    PointerY = other.PointerY;
    CursorX = other.CursorX;
    CursorY = other.CursorY;
    LeaveTimer.CopyFrom(other.LeaveTimer);
    TrackedComponent = other.TrackedComponent;
    ComponentLeft = other.ComponentLeft;
    ComponentTop = other.ComponentTop;
    InEvent = other.InEvent;
    m_trackedWindow = other.m_trackedWindow;
}
