#pragma once
// Private: the native side of CWinControl. A WindowBridge watches a control's
// widget (and any extra widgets that deliver its input, such as a scroll
// area's viewport) and turns their Qt events into window messages for the
// control's window procedure.
//
// Native controls made in CreateNativeWidget get the bridge installed by the
// layer; they should derive from NoKeyPropagation<T> so a key the widget
// ignores is not handed on to its parent (Win32 sends keys to one window).

#include "base/ui/CWinControl.h"

#include <QKeyEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

class QMouseEvent;
class QWheelEvent;

namespace rg_ui::detail {

// Keeps ignored key events from travelling to the parent widget.
template <typename Base> class NoKeyPropagation : public Base {
public:
    using Base::Base;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Base::keyPressEvent(event);
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        Base::keyReleaseEvent(event);
        event->accept();
    }
};

// The layer's plain native window: a background colour for panels and the
// border styles.
class NativeWindow : public NoKeyPropagation<QWidget> {
public:
    NativeWindow(QWidget* parent, Qt::WindowFlags flags);
    // 0xFF000000: the button face colour; 0xFFFFFFFF: no background of its own.
    void SetBackColour(std::uint32_t colour);
    void SetBorderStyle(std::uint32_t style, std::uint32_t exStyle);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A form that designs its Tab order (CWinForm::GetTabOrder) picks the
    // next stop; other windows keep Qt's order.
    bool focusNextPrevChild(bool next) override;

private:
    std::uint32_t m_backColour = 0xFFFFFFFFu;
    int m_border = 0; // 0 none, 1 plain line, 2 sunken
};

class WindowBridge : public QObject {
public:
    WindowBridge(CWinControl* control, QWidget* widget);
    ~WindowBridge() override;

    CWinControl* GetControl() const noexcept { return m_control; }
    // The control's window is going away: no more messages.
    void Detach() noexcept { m_control = nullptr; }

    // Turns an input event of `source` (the control's widget or an extra
    // source) into the control's message; false when it makes none. With
    // commit false, nothing of the double-click and wheel state changes.
    bool TranslateInput(QWidget* source, QEvent* event, WindowMessage& out, bool commit);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs a message through the control's window procedure; true when
    // consumed. Counts the dispatch depth, so windows destroyed inside it are
    // deleted later.
    static bool Dispatch(CWinControl* control, const WindowMessage& message, std::intptr_t& result);
    static bool InDispatch() noexcept;
    // Hides `widget` now and deletes it once the outermost dispatch returned:
    // a handler that pumps messages may see its own window closed, and the
    // handlers and Qt's code above it still use the widget.
    static void DeleteAfterDispatch(QWidget* widget);

private:
    bool TranslateMouse(QWidget* source, QMouseEvent* event, WindowMessage& out, bool commit);
    bool TranslateWheel(QWidget* source, QWheelEvent* event, WindowMessage& out, bool commit);
    bool HandleKey(QWidget* source, QKeyEvent* event);
    bool HandleDrop(QEvent* event);

    CWinControl* m_control;
    QWidget* m_widget;
    // Win32 double clicks: the last button-down that may start one.
    unsigned m_lastDownMessage = 0;
    quint64 m_lastDownTime = 0;
    QPoint m_lastDownPoint;
    bool m_haveLastDown = false;
    bool m_lastDownWasDouble = false;
    int m_wheelRemainder = 0;
};

struct ControlAccess {
    static QWidget* Widget(const CWinControl& control) noexcept;
    static WindowBridge* Bridge(const CWinControl& control) noexcept;
    // The control whose window this widget is (or delivers input for).
    static CWinControl* ControlOfWidget(const QWidget* widget);
    // The nearest control at or above this widget.
    static CWinControl* ControlAtOrAbove(const QWidget* widget);
    // Lets another widget deliver input to the control (a viewport).
    static void AddEventSource(CWinControl& control, QWidget* source);
    // The widget was deleted behind the layer's back.
    static void WidgetLost(CWinControl& control);
    // Who asked for the last pop-up menu of this window.
    static void SetTrackedMenu(CWinControl& control, rg_CaiChanLei* menu) noexcept;
};

// The modifier word of the control events for Qt's modifiers.
int ModifierWord(Qt::KeyboardModifiers modifiers) noexcept;

// The application's hooks used by the layer (set by CApplication).
struct LayerHooks {
    // 0 consumes the message.
    static int RunPreFilter(const WindowMessage& message);
};

} // namespace rg_ui::detail

namespace rg_ui::detail {
// Key state as the program's own key events report it (for IsKeyDown).
void NoteKeyState(int virtualKey, bool down) noexcept;
// True on the thread that runs Qt's application.
bool IsGuiThread() noexcept;
} // namespace rg_ui::detail
