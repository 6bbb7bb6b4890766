/*
 * Turns Qt events on a control's widget into Win32-style WindowMessage values and hands them to
 * the control's OnWindowMessage through Dispatch. A WindowBridge is an event filter owned by the
 * widget: eventFilter sorts each event, the Translate methods build the message, and HandleKey and
 * HandleDrop add character and dropped-file messages. The bridge remembers the last mouse press so
 * it can spot double clicks, and it carries part-notch wheel movement forward to later events.
 * Dispatch keeps a shared nesting depth, so widgets that a handler destroys are deleted only after
 * the outermost handler has returned. NativeWindow is the plain widget behind a control: it paints
 * the control's back colour and border and follows a form's own tab order.
 */
#include "base/ui/detail/WindowBridge.h"

#include "base/FileNameCodec.h"
#include "base/InputState.h"
#include "base/ui/CWinForm.h"
#include "base/ui/detail/KeyMap.h"
#include "base/ui/detail/TabChain.h"
#include "base/ui/detail/UserInput.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>

#include <cstdlib>
#include <optional>
#include <vector>

namespace rg_ui::detail {

namespace {

// Number of Dispatch calls now running, nested ones included; queued widgets are released when it
// drops back to zero.
int g_dispatchDepth = 0;
// Windows destroyed while a handler ran: deleted once every handler returned.
std::vector<QPointer<QWidget>> g_deleteAfterDispatch;

// Builds the Win32 MK_ key-state word of a mouse message; Alt has no MK_ flag and is carried only
// in ModifierWord.
unsigned MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The first message number of a button's down/up/double-click triple.
unsigned ButtonBase(Qt::MouseButton button) {
    // Other buttons give 0, and the callers drop the event; release is base + 1 and double click
    // is base + 2.
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN;
    case Qt::RightButton:
        return WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN;
    default:
        return 0;
    }
}

// Maps a point from the widget that got the event into the control's coordinates, directly when
// the control contains it, otherwise through screen coordinates.
QPoint ToControlPoint(QWidget* control, QWidget* source, QPointF local) {
    const QPoint p = local.toPoint();
    if (source == control || !source) {
        return p;
    }
    if (control->isAncestorOf(source)) {
        return source->mapTo(control, p);
    }
    return control->mapFromGlobal(source->mapToGlobal(p));
}

} // namespace

// Alt is kept here because the MK_ flags cannot carry it.
int ModifierWord(Qt::KeyboardModifiers modifiers) noexcept {
    int word = 0;
    if (modifiers & Qt::ControlModifier)
        word |= kModifierCtrl;
    if (modifiers & Qt::AltModifier)
        word |= kModifierAlt;
    if (modifiers & Qt::ShiftModifier)
        word |= kModifierShift;
    return word;
}

NativeWindow::NativeWindow(QWidget* parent, Qt::WindowFlags flags) : NoKeyPropagation<QWidget>(parent, flags) {}

void NativeWindow::SetBackColour(std::uint32_t colour) {
    m_backColour = colour;
    update();
}

void NativeWindow::SetBorderStyle(std::uint32_t style, std::uint32_t exStyle) {
    // A client edge gives a two-pixel border; a plain border or a static edge gives one pixel.
    const int border = (exStyle & WS_EX_CLIENTEDGE) ? 2 : ((style & WS_BORDER) || (exStyle & WS_EX_STATICEDGE)) ? 1 : 0;
    if (border != m_border) {
        m_border = border;
        update();
    }
}

void NativeWindow::paintEvent(QPaintEvent* event) {
    (void)event;
    // 0xFFFFFFFF paints no background, so with no border there is nothing to draw.
    if (m_backColour == 0xFFFFFFFFu && m_border == 0) {
        return;
    }
    QPainter p(this);
    if (m_backColour != 0xFFFFFFFFu) {
        // 0xFF000000 is painted as the grey 0xF0F0F0; the low byte of the colour is red and the
        // third byte is blue.
        const std::uint32_t c = m_backColour == 0xFF000000u ? 0xF0F0F0u : m_backColour;
        p.fillRect(rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    if (m_border > 0) {
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        // The outer line is the lighter grey; a two-pixel border adds a darker line one pixel
        // inside it.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (m_border > 1) {
            p.setPen(QColor(0x69, 0x69, 0x69));
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
}

bool NativeWindow::focusNextPrevChild(bool next) {
    // A Tab press moves the focus: the control that receives it sees Tab
    // down (its keyboard focus mark), even if the control that loses it
    // pumps messages and so lets the key's release in first.
    std::optional<rg_ui::detail::KeyHeldDown> tab;
    if (rg_ui::IsKeyDown(VK_TAB) != 0) {
        tab.emplace(VK_TAB);
    }
    // Only a top-level form with a tab order of its own replaces Qt's focus chain; the return is
    // true even when NextTabStop finds no stop, so the focus stays where it is.
    if (isWindow()) {
        if (auto* form = dynamic_cast<CWinForm*>(ControlAccess::ControlOfWidget(this))) {
            std::vector<CWinControl*> controls;
            if (form->GetTabOrder(controls)) {
                std::vector<QWidget*> order;
                order.reserve(controls.size());
                for (const CWinControl* control : controls) {
                    if (QWidget* w = control ? ControlAccess::Widget(*control) : nullptr) {
                        order.push_back(w);
                    }
                }
                if (QWidget* stop = NextTabStop(this, focusWidget(), order, next)) {
                    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                }
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// The widget is the QObject parent, so the bridge is deleted together with the widget.
WindowBridge::WindowBridge(CWinControl* control, QWidget* widget)
    : QObject(widget), m_control(control), m_widget(widget) {}

WindowBridge::~WindowBridge() {
    // The widget went away without DestroyWnd (a parent deleted it).
    if (CWinControl* control = m_control) {
        // m_control is cleared before WidgetLost so the bridge no longer dispatches to a control
        // that is being torn down.
        m_control = nullptr;
        ControlAccess::WidgetLost(*control);
    }
}

bool WindowBridge::InDispatch() noexcept {
    return g_dispatchDepth > 0;
}

void WindowBridge::DeleteAfterDispatch(QWidget* widget) {
    // The widget is hidden at once and queued; the QPointer skips a widget that was deleted in the
    // meantime.
    widget->hide();
    g_deleteAfterDispatch.emplace_back(widget);
}

bool WindowBridge::Dispatch(CWinControl* control, const WindowMessage& message, std::intptr_t& result) {
    // A control that is being destroyed gets no more messages, and false tells the caller the
    // message was not handled.
    if (!control || control->IsBeingDestroyed()) {
        return false;
    }
    struct Depth {
        Depth() { ++g_dispatchDepth; }
        ~Depth() {
            // Only the outermost Dispatch releases the queue; swapping it out first lets a deleted
            // widget queue more entries without disturbing the loop.
            if (--g_dispatchDepth > 0 || g_deleteAfterDispatch.empty())
                return;
            // Qt's own code of the event being handled still runs above us.
            std::vector<QPointer<QWidget>> widgets;
            widgets.swap(g_deleteAfterDispatch);
            for (const QPointer<QWidget>& widget : widgets)
                if (widget)
                    widget->deleteLater();
        }
    } depth;
    std::optional<rg_ui::detail::MessageCursorScope> cursor;
    // The mouse messages, WM_MOUSEMOVE up to WM_MOUSEWHEEL, hold a cursor scope at the message's
    // screen point for as long as the handler runs.
    if (message.Message >= WM_MOUSEMOVE && message.Message <= WM_MOUSEWHEEL) {
        cursor.emplace(rg_ui::CursorPosition{message.PointX, message.PointY});
    }
    return control->OnWindowMessage(message, result);
}

// With commit false the result can be previewed without changing the stored double-click state.
bool WindowBridge::TranslateMouse(QWidget* source, QMouseEvent* event, WindowMessage& out, bool commit) {
    unsigned message = 0;
    const QPoint point = ToControlPoint(m_widget, source, event->position());
    switch (event->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonRelease:
        message = ButtonBase(event->button());
        if (message == 0)
            return false;
        // For example, a left release gives WM_LBUTTONDOWN + 1.
        message += 1;
        break;
    case QEvent::MouseButtonPress: {
        const unsigned base = ButtonBase(event->button());
        if (base == 0)
            return false;
        // Win32 order: down, up, double-click, up. A second press close in
        // time and place becomes the double click; a third starts over.
        const QStyleHints* hints = QGuiApplication::styleHints();
        const quint64 time = event->timestamp();
        const int distance = hints ? hints->mouseDoubleClickDistance() : 5;
        const quint64 interval = static_cast<quint64>(hints ? hints->mouseDoubleClickInterval() : 400);
        // Example with a 400 ms interval: a press at 1000 and another at 1300 at the same spot
        // give a double click; since m_haveLastDown then turns false, a third press at 1500 is a
        // plain down again.
        const bool isDouble = m_haveLastDown && m_lastDownMessage == base && time >= m_lastDownTime &&
                              time - m_lastDownTime <= interval &&
                              std::abs(point.x() - m_lastDownPoint.x()) <= distance &&
                              std::abs(point.y() - m_lastDownPoint.y()) <= distance;
        message = isDouble ? base + 2 : base;
        if (commit) {
            m_haveLastDown = !isDouble;
            m_lastDownWasDouble = isDouble;
            m_lastDownMessage = base;
            m_lastDownTime = time;
            m_lastDownPoint = point;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // Input from the window system: Qt keeps back the second press of a
        // double click it recognised and sends this instead. After a press
        // that was delivered (and made the double click already) it is the
        // same click again.
        const unsigned base = ButtonBase(event->button());
        const quint64 time = event->timestamp();
        // A Qt double-click event with the same timestamp as a press that already produced the
        // double click is dropped, so a single click never sends two double-click messages.
        if (base == 0 || (m_lastDownWasDouble && m_lastDownMessage == base && m_lastDownTime == time))
            return false;
        message = base + 2;
        if (commit) {
            m_haveLastDown = false;
            m_lastDownWasDouble = true;
            m_lastDownMessage = base;
            m_lastDownTime = time;
            m_lastDownPoint = point;
        }
        break;
    }
    default:
        return false;
    }
    // Mouse messages carry client coordinates in LParam and screen coordinates in PointX and
    // PointY.
    out.Window = m_control ? m_control->GetHandle() : 0;
    out.Message = message;
    out.WParam = MouseKeyFlags(event->buttons(), event->modifiers());
    out.LParam = MakeLParam(point.x(), point.y());
    out.Time = static_cast<std::uint32_t>(event->timestamp());
    const QPoint global = event->globalPosition().toPoint();
    out.PointX = global.x();
    out.PointY = global.y();
    out.Modifiers = ModifierWord(event->modifiers());
    return true;
}

bool WindowBridge::TranslateWheel(QWidget* source, QWheelEvent* event, WindowMessage& out, bool commit) {
    (void)source;
    // Only vertical wheel movement is turned into a message; horizontal-only movement returns
    // false.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        return false;
    }
    // Fine-grained wheels (touchpads) add up to whole notches.
    const int total = m_wheelRemainder + delta;
    // Integer division truncates toward zero: three steps of 40 give totals of 40, 80 and 120, and
    // only the third makes one notch; a total of -200 gives -1 notch with -80 left over.
    const int notches = total / WHEEL_DELTA;
    if (commit) {
        m_wheelRemainder = total - notches * WHEEL_DELTA;
    }
    if (notches == 0) {
        return false;
    }
    // Going through int16 keeps a negative count in two's complement, so the high word of WParam
    // reads as a signed delta.
    const std::uint16_t wheel = static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * WHEEL_DELTA));
    const QPoint global = event->globalPosition().toPoint();
    out.Window = m_control ? m_control->GetHandle() : 0;
    out.Message = WM_MOUSEWHEEL;
    out.WParam = (static_cast<std::uintptr_t>(wheel) << 16) | MouseKeyFlags(event->buttons(), event->modifiers());
    // A wheel message carries the screen point in LParam, not the client point that button
    // messages carry.
    out.LParam = MakeLParam(global.x(), global.y());
    out.Time = static_cast<std::uint32_t>(event->timestamp());
    out.PointX = global.x();
    out.PointY = global.y();
    out.Modifiers = ModifierWord(event->modifiers());
    return true;
}

namespace {

bool TranslateKey(CWinControl* control, QKeyEvent* event, WindowMessage& out) {
    const int vk = VirtualKeyFromQtKey(event->key(), event->modifiers());
    if (vk == 0) {
        return false;
    }
    int mods = ModifierWord(event->modifiers());
    // When the key is itself a modifier, its own flag is removed, so the word names only the other
    // modifiers that are held.
    if (vk == VK_CONTROL)
        mods &= ~kModifierCtrl;
    if (vk == VK_MENU)
        mods &= ~kModifierAlt;
    if (vk == VK_SHIFT)
        mods &= ~kModifierShift;
    const bool press = event->type() == QEvent::KeyPress;
    // Any key with Alt, the Alt key itself, and VK_F1 + 9 become the SYSKEY messages.
    const bool system = (event->modifiers() & Qt::AltModifier) || vk == VK_MENU || vk == VK_F1 + 9;
    out.Window = control ? control->GetHandle() : 0;
    out.Message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.WParam = static_cast<std::uintptr_t>(vk);
    // Follows the Win32 keystroke layout: a repeat count of 1, the scan code in bits 16 to 23, bit
    // 30 for a key already down (auto-repeat), and bits 30 and 31 together for a release.
    std::uint32_t l = 1u | ((event->nativeScanCode() & 0xFFu) << 16);
    if (press && event->isAutoRepeat())
        l |= 1u << 30;
    if (!press)
        l |= 3u << 30;
    out.LParam = static_cast<std::intptr_t>(static_cast<std::int32_t>(l));
    out.Time = static_cast<std::uint32_t>(event->timestamp());
    out.Modifiers = mods;
    return true;
}

} // namespace

// Keys ignore commit because TranslateKey keeps no state.
bool WindowBridge::TranslateInput(QWidget* source, QEvent* event, WindowMessage& out, bool commit) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return TranslateMouse(source, static_cast<QMouseEvent*>(event), out, commit);
    case QEvent::Wheel:
        return TranslateWheel(source, static_cast<QWheelEvent*>(event), out, commit);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TranslateKey(m_control, static_cast<QKeyEvent*>(event), out);
    default:
        return false;
    }
}

bool WindowBridge::HandleKey(QWidget* source, QKeyEvent* event) {
    (void)source;
    WindowMessage m;
    std::intptr_t result = 0;
    // The key message goes first; characters follow only when the handler did not take the key.
    if (TranslateKey(m_control, event, m) && Dispatch(m_control, m, result)) {
        return true;
    }
    // Releases and Alt combinations produce no characters, just as Win32 turns them into no
    // WM_CHAR.
    if (event->type() != QEvent::KeyPress || (event->modifiers() & Qt::AltModifier)) {
        return false;
    }
    // TranslateMessage's share: the characters of the key, one WM_CHAR each.
    bool consumed = false;
    const QString text = event->text();
    // Each UTF-16 unit becomes its own message, so a character outside the BMP arrives as two
    // WM_CHARs, one per surrogate.
    for (QChar unit : text) {
        if (!m_control || unit.unicode() == 0x7F) {
            continue; // Delete makes no character
        }
        WindowMessage c;
        c.Window = m_control->GetHandle();
        c.Message = WM_CHAR;
        c.WParam = unit.unicode();
        c.LParam = m.LParam;
        c.Time = m.Time;
        c.Modifiers = ModifierWord(event->modifiers());
        if (Dispatch(m_control, c, result)) {
            consumed = true;
        }
    }
    return consumed;
}

namespace {

std::vector<CWString> LocalPaths(const QMimeData* data) {
    std::vector<CWString> paths;
    // Only local files are collected; other URLs are skipped, and URLs whose path decodes to
    // nothing add no entry.
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        // File names are bytes: decode the URL's path bytes, not Qt's text.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty()) {
            paths.push_back(NativeToPath(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
        }
    }
    return paths;
}

} // namespace

bool WindowBridge::HandleDrop(QEvent* event) {
    // Returning false leaves the drag to the widget whenever the control takes no files.
    if (!m_control || !m_control->GetAcceptFiles()) {
        return false;
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        // Hovering is accepted only when the data holds at least one local file; the event counts
        // as handled either way.
        if (!LocalPaths(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<CWString> paths = LocalPaths(drop->mimeData());
    if (paths.empty()) {
        return false;
    }
    drop->acceptProposedAction();
    WindowMessage m;
    m.Window = m_control->GetHandle();
    m.Message = WM_DROPFILES;
    // WParam points at a local vector, so the handler may read the paths only while this Dispatch
    // call is running.
    m.WParam = reinterpret_cast<std::uintptr_t>(&paths);
    std::intptr_t result = 0;
    Dispatch(m_control, m, result);
    return true;
}

bool WindowBridge::eventFilter(QObject* watched, QEvent* event) {
    CWinControl* control = m_control;
    auto* source = qobject_cast<QWidget*>(watched);
    // A control that is being destroyed is also unlinked from its child widgets' events.
    if (!control || !source || control->IsBeingDestroyed()) {
        return false;
    }
    // The filter also watches child widgets; size, move, show, activation and close messages come
    // only from the control's own widget.
    const bool own = source == m_widget;
    if (IsUserInputEvent(event->type()) && !source->isEnabled()) {
        // A disabled window gets no mouse or keyboard input; Qt's filters see
        // it all the same, and a disabled box must not take a click or a key.
        return false;
    }
    std::intptr_t result = 0;
    WindowMessage m;
    m.Window = control->GetHandle();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Mouse events are swallowed only when the control handled the message; otherwise Qt's
        // widget still gets them.
        if (!TranslateInput(source, event, m, true)) {
            return false;
        }
        return Dispatch(control, m, result);
    case QEvent::Wheel: {
        if (!TranslateInput(source, event, m, true)) {
            return false;
        }
        if (Dispatch(control, m, result)) {
            return true;
        }
        // DefWindowProc hands an unhandled wheel message to the parent window.
        int handle = m_control ? m_control->GetHandle() : 0;
        // The parent is found again from its handle at every step, so a control destroyed by a
        // handler ends the walk; the walk stops at a top-level window.
        while (CWinControl* current = CWinControl::FromHandle(handle)) {
            QWidget* currentWidget = ControlAccess::Widget(*current);
            CWinControl* parent = currentWidget && !currentWidget->isWindow() ? current->GetParentControl() : nullptr;
            if (!parent) {
                break;
            }
            handle = parent->GetHandle();
            m.Window = handle;
            if (Dispatch(parent, m, result)) {
                return true;
            }
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKey(source, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A Win32 menu never takes the keyboard focus: a popup opening or
        // closing over the window is no focus change.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
            return false;
        }
        m.Message = event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS;
        break;
    case QEvent::Resize:
        if (!own)
            return false;
        m.Message = WM_SIZE;
        m.WParam = m_widget->isMinimized() ? SIZE_MINIMIZED : m_widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        m.LParam = MakeLParam(m_widget->width(), m_widget->height());
        break;
    case QEvent::Move:
        if (!own)
            return false;
        m.Message = WM_MOVE;
        m.LParam = MakeLParam(m_widget->x(), m_widget->y());
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Spontaneous show and hide events, which come from the window system, are not reported;
        // only the program's own show and hide calls are.
        if (!own || event->spontaneous())
            return false;
        m.Message = WM_SHOWWINDOW;
        m.WParam = event->type() == QEvent::Show ? 1 : 0;
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (!own)
            return false;
        m.Message = WM_ACTIVATE;
        m.WParam = event->type() == QEvent::WindowActivate ? 1 : 0;
        break;
    case QEvent::Close:
        if (!own)
            return false;
        m.Message = WM_CLOSE;
        if (Dispatch(control, m, result)) {
            // Ignoring the close event stops Qt from closing the widget, leaving any closing to
            // the window procedure.
            event->ignore(); // kept open, or closed by the window procedure itself
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleDrop(event);
    default:
        return false;
    }
    // Focus, size, move, show and activation reach the handler as notices: its result is not used.
    Dispatch(control, m, result);
    return false; // state changes always reach the widget
}

} // namespace rg_ui::detail
