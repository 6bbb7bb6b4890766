#pragma once
// What a modal window's owner must show: the window is transient for the
// owner's top-level window and modal, and the owner takes no press or key
// that arrives through the window system (the path a user's input takes).
// Link Qt6::Test.

#include "base/ui/CWinControl.h"
#include "base/ui/detail/WindowBridge.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace modal_checks {

inline QWidget* WindowOf(const CWinControl& control) {
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(control);
    return widget ? widget->window() : nullptr;
}

// The shown top-level window with the title `title`; nullptr without one.
inline QWidget* OpenWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

// The top-level window `modal` is transient for; nullptr without one.
inline QWidget* OwnerOf(const QWidget* modal) {
    if (!modal || !modal->parentWidget()) {
        return nullptr;
    }
    return modal->parentWidget()->window();
}

// Counts the presses, wheel turns and keys that reach `window` or any widget
// inside it, leaving out those that reach `exempt` or a widget inside it.
class InputCounter : public QObject {
public:
    explicit InputCounter(QWidget* window, QWidget* exempt = nullptr) : m_window(window), m_exempt(exempt) {
        qApp->installEventFilter(this);
    }
    ~InputCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Wheel) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget && (widget == m_window || m_window->isAncestorOf(widget)) &&
            !(m_exempt && (widget == m_exempt || m_exempt->isAncestorOf(widget)))) {
            ++count;
        }
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_exempt;
};

// A click at `at` (window pixels) and key presses, sent to `window` through
// the window system.
inline void SendClickAndKeys(QWidget* window, QPoint at) {
    QWindow* handle = window->windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    QTest::keyClick(handle, Qt::Key_A);
    QTest::keyClick(handle, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// How many of SendClickAndKeys reached a widget inside `window`. An input
// gate that is an application event filter made before this call runs after
// the count: count with an InputCounter made before the gate instead.
inline int InputReaching(QWidget* window, QPoint at) {
    if (!window || !window->windowHandle()) {
        return -1;
    }
    InputCounter counter(window);
    SendClickAndKeys(window, at);
    return counter.count;
}

// The centre of `control` in its top-level window's pixels.
inline QPoint CentreInWindow(const CWinControl& control) {
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(control);
    return widget->mapTo(widget->window(), widget->rect().center());
}

} // namespace modal_checks
