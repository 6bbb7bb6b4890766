#include "base/ui/CWinForm.h"

#include "base/ui/Application.h"
#include "base/ui/detail/ModalOwner.h"
#include "base/ui/detail/WindowBridge.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

using rg_ui::detail::ControlAccess;

CWinForm::CWinForm() = default;
CWinForm::~CWinForm() {
    // The application must not keep a form that is going away.
    if (rg_ui::CApplication* app = rg_ui::CApplication::Instance(); app && app->GetMainWindow() == this) {
        app->SetMainWindow(nullptr);
    }
}

void CWinForm::CopyFrom(const CWinForm& other) {
    CWinContainer::CopyFrom(other);
    SetTopMost(other.m_topMost);
}

void CWinForm::CreateControls() {
    BindEvents();
}
void CWinForm::BindEvents() {}

void CWinForm::ApplyDefaultGeometry(CreateParams& params) {
    if (params.Width == kDefaultCoordinate) {
        params.Width = DesignedWidth() > 0 ? DesignedWidth() : DesignedPixels(640);
    }
    if (params.Height == kDefaultCoordinate) {
        params.Height = DesignedHeight() > 0 ? DesignedHeight() : DesignedPixels(480);
    }
    if (params.Left == kDefaultCoordinate || params.Top == kDefaultCoordinate) {
        QScreen* screen = nullptr;
        if (params.Parent && ControlAccess::Widget(*params.Parent)) {
            screen = ControlAccess::Widget(*params.Parent)->screen();
        } else if (m_modalOwner) {
            screen = m_modalOwner->screen();
        }
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, params.Width, params.Height);
        // Centred on the work area; the frame the window manager adds is not
        // known yet. The position is the frame's top-left corner: kept on the
        // work area, so the title bar can always be reached.
        if (params.Left == kDefaultCoordinate)
            params.Left = area.x() + std::max(0, (area.width() - params.Width) / 2);
        if (params.Top == kDefaultCoordinate)
            params.Top = area.y() + std::max(0, (area.height() - params.Height) / 2);
    }
}

int CWinForm::MinimumClientWidth() const {
    return 0;
}
int CWinForm::MinimumClientHeight() const {
    return 0;
}

bool CWinForm::OnWindowMessage(const WindowMessage& m, std::intptr_t& result) {
    if (m.Message == WM_DESTROY) {
        // The window goes whatever the handlers answer.
        const bool consumed = CWinContainer::OnWindowMessage(m, result);
        if (rg_ui::CApplication* app = rg_ui::CApplication::Instance()) {
            app->OnFormWindowDestroyed(this);
        }
        return consumed;
    }
    if (CWinContainer::OnWindowMessage(m, result)) {
        return true;
    }
    switch (m.Message) {
    case WM_CLOSE: {
        // Both queries are asked in turn; either one keeps the form open.
        if (IsListenerAttached() && (QueryClose.Fire(this) != 0 || Closing.Fire(this) != 0)) {
            result = 0;
            return true;
        }
        if (IsListenerAttached()) {
            Closed.Fire(this);
        }
        DestroyWnd();
        result = 0;
        return true;
    }
    case WM_ACTIVATE:
        if (IsListenerAttached()) {
            ActivationChanged.Fire(this, m.WParam ? 1 : 0);
        }
        return false;
    default:
        return false;
    }
}

bool CWinForm::CreateForm(CWinControl* owner) {
    CreateParams p;
    p.Parent = owner;
    return CreateWnd(p);
}

bool CWinForm::CreateModalForm(const CWinControl* owner) {
    m_modalOwner = rg_ui::detail::ModalOwnerWindow(owner);
    CreateParams p;
    const bool made = CreateWnd(p);
    m_modalOwner = nullptr;
    return made;
}

bool CWinForm::Close() {
    if (!HasWindow()) {
        return true;
    }
    SendMessage(WM_CLOSE);
    return !HasWindow();
}

WindowPlacement CWinForm::GetPlacement() const {
    WindowPlacement p;
    QWidget* w = GetNativeWidget();
    if (!w) {
        if (m_hasPendingPlacement) {
            return m_pendingPlacement;
        }
        p.Left = GetLeft();
        p.Top = GetTop();
        p.Width = GetWidth();
        p.Height = GetHeight();
        return p;
    }
    p.State = GetShowState();
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    // The restored rectangle, as Win32's placement gives it, while minimised or maximised.
    const QRect normal = p.State != kShowNormal && w->normalGeometry().isValid() ? w->normalGeometry() : client;
    p.Left = normal.x() - (client.x() - frame.x());
    p.Top = normal.y() - (client.y() - frame.y());
    p.Width = normal.width();
    p.Height = normal.height();
    return p;
}

void CWinForm::SetPlacement(const WindowPlacement& placement) {
    QWidget* w = GetNativeWidget();
    if (!w) {
        m_pendingPlacement = placement;
        m_hasPendingPlacement = true;
        Move(placement.Left, placement.Top, placement.Width, placement.Height);
        return;
    }
    if (w->isMinimized() || w->isMaximized()) {
        w->showNormal();
    }
    w->move(placement.Left, placement.Top);
    w->resize(std::max(0, placement.Width), std::max(0, placement.Height));
    if (placement.State == kShowMaximized) {
        w->showMaximized();
    } else if (placement.State == kShowMinimized) {
        w->showMinimized();
    }
}

void CWinForm::Minimize() {
    if (QWidget* w = GetNativeWidget())
        w->showMinimized();
}
void CWinForm::Maximize() {
    QWidget* w = GetNativeWidget();
    if (!w) {
        // Kept for the window's creation, like a placement asked for early.
        m_pendingPlacement = GetPlacement();
        m_pendingPlacement.State = kShowMaximized;
        m_hasPendingPlacement = true;
        return;
    }
    if (w->isVisible()) {
        w->showMaximized();
    } else {
        // A hidden window keeps the state and shows maximised when shown.
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}
void CWinForm::Restore() {
    if (QWidget* w = GetNativeWidget())
        w->showNormal();
}

int CWinForm::GetShowState() const {
    QWidget* w = GetNativeWidget();
    if (!w) {
        return m_hasPendingPlacement ? m_pendingPlacement.State : kShowNormal;
    }
    if (w->isMinimized())
        return kShowMinimized;
    if (w->isMaximized())
        return kShowMaximized;
    return kShowNormal;
}

void CWinForm::SetTopMost(bool topMost) {
    m_topMost = topMost;
    ModifyExStyle(topMost ? 0 : WS_EX_TOPMOST, topMost ? WS_EX_TOPMOST : 0);
    if (QWidget* w = GetNativeWidget()) {
        const bool wasVisible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        if (wasVisible) {
            w->show(); // changing window flags hides the window
        }
    }
}

bool CWinForm::IsTopMost() const noexcept {
    return m_topMost;
}

void CWinForm::Activate() {
    QWidget* w = GetNativeWidget();
    if (!w) {
        return;
    }
    if (w->isMinimized()) {
        w->showNormal();
    }
    rg_ui::detail::BringForwardActive(w);
}

bool CWinForm::GetTabOrder(std::vector<CWinControl*>& controls) {
    (void)controls;
    return false;
}

QWidget* CWinForm::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    rg_ui::detail::FollowActivation();
    Qt::WindowFlags flags = Qt::Window;
    if (params.ExStyle & WS_EX_TOOLWINDOW)
        flags = Qt::Tool;
    if (m_topMost || (params.ExStyle & WS_EX_TOPMOST))
        flags |= Qt::WindowStaysOnTopHint;
    // A pop-up form has neither border nor title bar.
    if (params.Style & WS_POPUP)
        flags |= Qt::FramelessWindowHint;
    if (!parent && m_modalOwner) {
        // A dialog of its owner: WM_TRANSIENT_FOR keeps it above the owner
        // and the window manager never lets the owner bury it.
        parent = m_modalOwner;
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    }
    auto* w = new rg_ui::detail::NativeWindow(parent, flags);
    if (parent && m_modalOwner == parent && !(params.Style & WS_POPUP)) {
        // Set before the first show: the owner's hierarchy takes no input meanwhile.
        // Not for a pop-up: it closes when a click elsewhere takes the
        // activation, which the window manager would then keep with it
        // (rg_ui::ModalPopupScope holds its owner instead).
        w->setWindowModality(Qt::WindowModal);
    }
    w->SetBackColour(GetBackColour());
    // Qt passes it on as the window manager's size hint.
    w->setMinimumSize(std::max(0, MinimumClientWidth()), std::max(0, MinimumClientHeight()));
    if (m_hasPendingPlacement) {
        // The placement asked for before the window existed.
        const int state = m_pendingPlacement.State;
        m_hasPendingPlacement = false;
        if (state == kShowMaximized) {
            w->setWindowState(Qt::WindowMaximized);
        } else if (state == kShowMinimized) {
            w->setWindowState(Qt::WindowMinimized);
        }
    }
    return w;
}

void CWinForm::ApplyCaption(const CWString& caption) {
    CWinContainer::ApplyCaption(caption);
}

void GetPrimaryScreenSize(int& width, int& height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    width = screen ? screen->geometry().width() : 0;
    height = screen ? screen->geometry().height() : 0;
}
