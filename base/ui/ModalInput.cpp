#include "base/ui/ModalInput.h"

#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/ModalOwner.h"
#include "base/ui/detail/NativeWidget.h"
#include "base/ui/detail/UserInput.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace rg_ui {
namespace detail {

namespace {

// A drop-down list, menu or tooltip stands for the window it belongs to.
QWidget* OwningWindow(QWidget* widget) {
    while (widget) {
        widget = widget->window();
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip) {
            return widget;
        }
        widget = widget->parentWidget();
    }
    return nullptr;
}

// How many owners lie between a modal window and `owner` (0: not over it).
int DepthOver(const QWidget* window, const QWidget* owner) {
    int depth = 0;
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == owner) {
            return depth;
        }
        ++depth;
    }
    return 0;
}

// Notes the window that had the activation last and the windows it belongs
// to, nearest first: a box that just closed hands the activation back to its
// owner only once the window manager says so, and until then its owner is
// still the window the user is in. A window that waits on another never
// keeps the activation: a click on it (or the window manager's switcher)
// brings the window it waits on forward instead, as on Win32.
class Activation : public QObject {
public:
    static Activation& Get() {
        static QPointer<Activation> activation;
        if (!activation) {
            activation = new Activation();
        }
        return *activation;
    }
    QWidget* ShownWindow() const {
        for (const QPointer<QWidget>& w : m_windows) {
            if (w && w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

private:
    Activation() : QObject(qApp) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            QWidget* window = now ? OwningWindow(QWidget::find(now->winId())) : nullptr;
            if (!window) {
                return;
            }
            m_windows.clear();
            for (QWidget* w = window; w; w = w->parentWidget() ? OwningWindow(w->parentWidget()) : nullptr) {
                m_windows.emplace_back(w);
            }
            if (!ModalWindowsOver(window).empty()) {
                // After the activation change is through.
                QMetaObject::invokeMethod(
                    this,
                    [blocked = QPointer<QWidget>(window)] {
                        if (blocked && blocked->isActiveWindow()) {
                            BringForwardActive(blocked);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace

std::vector<QPointer<QWidget>> ModalWindowsOver(QWidget* window) {
    std::vector<std::pair<int, QPointer<QWidget>>> open;
    if (window && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window = window->window();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != window && w->isVisible() && w->windowModality() != Qt::NonModal) {
                if (const int depth = DepthOver(w, window); depth > 0) {
                    open.emplace_back(depth, w);
                }
            }
        }
    }
    // The newest (the one over the others) first.
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QPointer<QWidget>> windows;
    for (auto& [depth, w] : open) {
        (void)depth;
        windows.push_back(std::move(w));
    }
    return windows;
}

void BringForwardActive(QWidget* window) {
    if (!window) {
        return;
    }
    window = window->window();
    const std::vector<QPointer<QWidget>> waitedOn = ModalWindowsOver(window);
    QWidget* target = !waitedOn.empty() && waitedOn.front() ? waitedOn.front().data() : window;
    // The owners from `window` up to the target, lowest first, each over the one before.
    std::vector<QWidget*> chain;
    for (QWidget* w = target; w && w != window; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        chain.push_back(w);
    }
    window->raise();
    for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
        (*w)->raise();
    }
    target->activateWindow();
}

void FollowActivation() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Activation::Get();
    }
}

QWidget* ModalOwnerWindow(const CWinControl* owner) {
    if (QWidget* own = OwningWindow(NativeWidgetOf(owner))) {
        return own;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return nullptr;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        return modal;
    }
    if (QWidget* active = OwningWindow(QApplication::activeWindow()); active && active->isVisible()) {
        return active;
    }
    if (QWidget* last = Activation::Get().ShownWindow()) {
        return last;
    }
    if (CApplication* app = CApplication::Instance()) {
        if (QWidget* main = NativeWidgetOf(app->GetMainWindow()); main && main->isVisible()) {
            return main;
        }
    }
    return nullptr;
}

} // namespace detail

void CloseModalWindowsOver(const CWinControl& owner) {
    for (const QPointer<QWidget>& window : detail::ModalWindowsOver(detail::NativeWidgetOf(&owner))) {
        if (!window) {
            continue;
        }
        if (CWinControl* form = detail::ControlAccess::ControlOfWidget(window)) {
            form->PostMessage(WM_CLOSE);
        } else if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(window.data(), &QWidget::close, Qt::QueuedConnection);
        }
    }
}

// Holds the input of `window`, except what lies in `panel` (may be nullptr).
class ModalPanelScope::Gate : public QObject {
public:
    explicit Gate(QWidget* panel) : Gate(panel ? panel->window() : nullptr, panel) {}
    Gate(QWidget* window, QWidget* panel) : m_panel(panel), m_window(window), m_exceptPanel(panel != nullptr) {
        if (m_window && qApp) {
            qApp->installEventFilter(this);
            // Keys would otherwise go on reaching the control that had the focus.
            if (QWidget* focus = QApplication::focusWidget();
                m_panel && focus && focus->window() == m_window && !m_panel->isAncestorOf(focus)) {
                m_panel->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    ~Gate() override {
        if (qApp) {
            qApp->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!detail::IsUserInputEvent(event->type())) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || !m_window || widget->window() != m_window || (m_exceptPanel && !m_panel)) {
            return false;
        }
        if (m_panel && (widget == m_panel || m_panel->isAncestorOf(widget))) {
            return false;
        }
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_window;
    bool m_exceptPanel;
};

ModalPanelScope::ModalPanelScope(const CWinControl& panel)
    : m_gate(std::make_unique<Gate>(detail::NativeWidgetOf(&panel))) {}

ModalPanelScope::~ModalPanelScope() = default;

namespace {

QWidget* OwnerOfPopup(const CWinControl& popup) {
    QWidget* own = detail::NativeWidgetOf(&popup);
    own = own ? own->window() : nullptr;
    return own && own->parentWidget() ? own->parentWidget()->window() : nullptr;
}

} // namespace

ModalPopupScope::ModalPopupScope(const CWinControl& popup)
    : m_gate(std::make_unique<ModalPanelScope::Gate>(OwnerOfPopup(popup), nullptr)) {}

ModalPopupScope::~ModalPopupScope() = default;

} // namespace rg_ui
