/*
 * Implements rg_timer: a lazily made Runner holds a QTimer apart from the hidden native widget, so
 * ticks come with or without a window. Each timeout becomes a WM_TIMER message with wParam
 * kWindowTimerId, dispatched through the window procedure; OnWindowMessage gives the base class
 * the first chance and otherwise fires Tick. The destructor marks the object as being destroyed
 * before dropping the runner, and OnTimeout returns early once that mark is set.
 */
#include "base/ui/rg_timer.h"

#include "base/ui/detail/WindowBridge.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

// The QTimer lives apart from the window, so the timer runs with or without it.
struct rg_timer::Runner {
    QTimer timer;
};

rg_timer::rg_timer() {
    Show(false);
}

rg_timer::~rg_timer() {
    MarkBeingDestroyed();
    m_runner.reset();
}

void rg_timer::CopyFrom(const rg_timer& other) {
    CWinControl::CopyFrom(other);
    Show(false);
    m_interval = other.m_interval;
}

void rg_timer::SetInterval(int milliseconds) {
    m_interval = milliseconds;
    if (milliseconds <= 0) {
        if (m_runner) {
            m_runner->timer.stop();
        }
        return;
    }
    // Off the GUI thread, or before the application exists, the interval is stored but nothing
    // starts; GetInterval still reports it.
    if (!QCoreApplication::instance() || !rg_ui::detail::IsGuiThread()) {
        return; // window timers belong to the GUI thread
    }
    if (!m_runner) {
        m_runner = std::make_unique<Runner>();
        // The lambda captures this; the connection lasts only as long as the runner, which the
        // destructor resets.
        QObject::connect(&m_runner->timer, &QTimer::timeout, [this] { OnTimeout(); });
    }
    m_runner->timer.start(milliseconds);
}

bool rg_timer::IsRunning() const noexcept {
    return m_runner && m_runner->timer.isActive();
}

void rg_timer::OnTimeout() {
    if (IsBeingDestroyed()) {
        return;
    }
    WindowMessage m;
    m.Window = GetHandle();
    m.Message = WM_TIMER;
    m.WParam = kWindowTimerId;
    std::intptr_t result = 0;
    rg_ui::detail::WindowBridge::Dispatch(this, m, result);
}

bool rg_timer::OnWindowMessage(const WindowMessage& message, std::intptr_t& result) {
    // If the base class claims the WM_TIMER message, Tick does not fire.
    if (CWinControl::OnWindowMessage(message, result)) {
        return true;
    }
    if (message.Message == WM_TIMER && message.WParam == kWindowTimerId) {
        Tick.Fire(this);
        return true;
    }
    return false;
}

QWidget* rg_timer::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    auto* w = new QWidget(parent, parent ? Qt::Widget : Qt::Window);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    return w;
}
