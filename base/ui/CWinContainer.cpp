/*
 * Builds a container control on top of CWinControl. The constructor marks the object with the user
 * data kContainerMark. AfterCreate runs CreateControls before firing ContainerCreated and then the
 * base Created event. OnWindowMessage first lets the base control's events claim a message, then
 * maps size, move, show, destroy and menu command messages onto the container events. Default
 * geometry comes from the designed size, and the background colour is stored and also pushed onto
 * the NativeWindow when one exists.
 */
#include "base/ui/CWinContainer.h"

#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_ZuJianBuJuQi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using rg_ui::detail::ControlAccess;

CWinContainer::CWinContainer() {
    SetUserData(kContainerMark);
}

CWinContainer::~CWinContainer() = default;

void CWinContainer::CopyFrom(const CWinContainer& other) {
    CWinControl::CopyFrom(other);
    SetBackColour(other.m_backColour);
}

int CWinContainer::DesignedWidth() const {
    return 0;
}
int CWinContainer::DesignedHeight() const {
    return 0;
}
void CWinContainer::CreateControls() {}

void CWinContainer::AfterCreate() {
    CreateControls();
    // If the window is gone once CreateControls returns, neither ContainerCreated nor the base
    // Created event fires.
    if (!HasWindow()) {
        return;
    }
    FireIfListening(ContainerCreated);
    CWinControl::AfterCreate();
}

bool CWinContainer::OnWindowMessage(const WindowMessage& m, std::intptr_t& result) {
    if (CWinControl::OnWindowMessage(m, result)) {
        return true;
    }
    if (!IsListenerAttached()) {
        return false;
    }
    int r = 0;
    switch (m.Message) {
    case WM_SIZE:
        // The client width is in the low word and the height in the high word; lParam 0x00C80140
        // gives width 320 and height 200.
        r = SizeChanged.Fire(this, LowWord(static_cast<std::uintptr_t>(m.LParam)),
                             HighWord(static_cast<std::uintptr_t>(m.LParam)));
        break;
    case WM_MOVE:
        r = Moved.Fire(this, PointXFromLParam(m.LParam), PointYFromLParam(m.LParam));
        break;
    case WM_SHOWWINDOW:
        r = m.WParam ? Shown.Fire(this) : Hidden.Fire(this);
        break;
    case WM_DESTROY:
        r = Destroyed.Fire(this);
        break;
    case WM_COMMAND:
        // Menu commands carry no control handle in lParam.
        if (m.LParam == 0) {
            r = MenuCommand.Fire(this, GetWindowMenu(), HighWord(m.WParam), LowWord(m.WParam));
            // Cleared after every menu command, handled or not, so GetWindowMenu falls back to the
            // window's own menu.
            ControlAccess::SetTrackedMenu(*this, nullptr);
            if (r != 0) {
                result = r;
                return true;
            }
        }
        return false;
    default:
        return false;
    }
    (void)r; // the state notices cannot be refused
    return false;
}

void CWinContainer::ApplyDefaultGeometry(CreateParams& params) {
    // Only sides still at kDefaultCoordinate take the designed size; the base then turns the
    // remaining defaults (left, top) into 0, and a container with no designed size gets 0 by 0.
    if (params.Width == kDefaultCoordinate)
        params.Width = DesignedWidth();
    if (params.Height == kDefaultCoordinate)
        params.Height = DesignedHeight();
    CWinControl::ApplyDefaultGeometry(params);
}

void CWinContainer::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    if (auto* w = dynamic_cast<rg_ui::detail::NativeWindow*>(GetNativeWidget())) {
        w->SetBackColour(colour);
    }
}

QWidget* CWinContainer::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    // A container without a parent widget becomes a top-level Qt window; NoFocus keeps it from
    // taking focus unless ModifyStyle later gives a child WS_TABSTOP.
    auto* w = new rg_ui::detail::NativeWindow(parent, parent ? Qt::Widget : Qt::Window);
    w->SetBackColour(m_backColour);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// rg_ZuJianBuJuQi

void rg_ZuJianBuJuQi::CreateControls() {
    BindEvents();
}
void rg_ZuJianBuJuQi::BindEvents() {}
