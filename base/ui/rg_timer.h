#pragma once
// rg_timer: the platform timer component, a hidden window whose timer (window
// timer id 1000) ticks on the GUI thread. An interval of zero or less stops
// it. It works with or without its window; the tick passes through the window
// procedure (WM_TIMER, wParam 1000) and then fires Tick. Unlike the window
// events, Tick does not wait for AttachListener: members without a window may
// bind it in their constructor.

#include "base/ui/CWinControl.h"

inline constexpr int kWindowTimerId = 1000;

class rg_timer : public CWinControl {
    RG_OBJECT(rg_timer, CWinControl, u"rg_runtime::rg_timer")

public:
    rg_timer();
    ~rg_timer() override;
    // Copies the window part and the interval setting (a copy does not run
    // until its own SetInterval).
    void CopyFrom(const rg_timer& other);

    // Milliseconds between ticks; zero or less stops the timer.
    void SetInterval(int milliseconds);
    int GetInterval() const noexcept { return m_interval; }
    bool IsRunning() const noexcept;

    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;

    EventSlot<int> Tick;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;

private:
    void OnTimeout();

    int m_interval = 0;
    struct Runner;
    std::unique_ptr<Runner> m_runner;
};
