/*
 * Answers the cursor position and the key state. Each query first copies its test seam out under
 * the seams' mutex and, when one is set, answers from it. Otherwise the cursor comes from Qt.
 * Ctrl, Shift, Alt and the three mouse buttons come from Qt's state when asked on the GUI thread.
 * Other keys, or any key asked off that thread, come from two per-key tables: NoteKeyState writes
 * the flags and KeyHeldDown guards count in the counters. MessageCursorScope sets a thread-local
 * position that GetMessageCursorPosition prefers while the scope lives.
 */
#include "base/InputState.h"

#include "base/Thread.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>
#include <atomic>
#include <mutex>

namespace rg_ui {
namespace {

// The virtual keys answered from Qt's own state (WinDefs.h is the window layer's).
constexpr int kVkLButton = 0x01;
constexpr int kVkRButton = 0x02;
constexpr int kVkMButton = 0x04;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;

// Test replacements; the mutex guards both functions, and an empty function means the real source
// is used.
struct Seams {
    std::mutex mutex;
    std::function<CursorPosition()> cursor;
    std::function<int(int)> keys;
};

Seams& TheSeams() {
    // Allocated and never deleted, so calls made while statics are being destroyed still find it.
    static Seams* seams = new Seams;
    return *seams;
}

// Keys the program's windows saw go down and not up yet.
std::array<std::atomic<bool>, 256> g_keysDown{};
// A count rather than a flag, so guards for the same key can overlap: with two alive the count is
// 2, and the key stays down after the first one ends.
std::array<std::atomic<int>, 256> g_keysHeld{};

// The mouse message being handled on this thread, if any.
thread_local bool t_inMouseMessage = false;
// Meaningful only while t_inMouseMessage is true.
thread_local CursorPosition t_messageCursor;

// QCursor and the button and modifier queries need a QGuiApplication; a plain QCoreApplication, or
// none at all, gives null here.
bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

CursorPosition GetCursorPosition() {
    std::function<CursorPosition()> seam;
    {
        Seams& s = TheSeams();
        std::lock_guard<std::mutex> g(s.mutex);
        seam = s.cursor;
    }
    // Called after the lock is released, so a seam can itself call a setter without deadlocking on
    // the non-recursive mutex.
    if (seam) {
        return seam();
    }
    if (!HaveGuiApplication()) {
        return {};
    }
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

CursorPosition GetMessageCursorPosition() {
    return t_inMouseMessage ? t_messageCursor : GetCursorPosition();
}

int IsKeyDown(int virtualKey) {
    std::function<int(int)> seam;
    {
        Seams& s = TheSeams();
        std::lock_guard<std::mutex> g(s.mutex);
        seam = s.keys;
    }
    if (seam) {
        // Any nonzero answer from the seam becomes 1.
        return seam(virtualKey) ? 1 : 0;
    }
    // Keeps the index inside the 256-entry tables; 0 and anything above 255 read as up.
    if (virtualKey <= 0 || virtualKey > 255) {
        return 0;
    }
    // Off the GUI thread even Ctrl and the buttons fall through to the tables below.
    if (HaveGuiApplication() && IsGuiThread()) {
        switch (virtualKey) {
        // The modifiers of the input being handled, not the keyboard's live
        // state: a window that takes a Ctrl+click after Ctrl is up again (a
        // busy or loaded window, a quick user) must still see the Ctrl.
        case kVkControl:
            return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) ? 1 : 0;
        case kVkShift:
            return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) ? 1 : 0;
        case kVkMenu:
            return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) ? 1 : 0;
        case kVkLButton:
            return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? 1 : 0;
        case kVkRButton:
            return (QGuiApplication::mouseButtons() & Qt::RightButton) ? 1 : 0;
        case kVkMButton:
            return (QGuiApplication::mouseButtons() & Qt::MiddleButton) ? 1 : 0;
        default:
            break;
        }
    }
    const auto key = static_cast<std::size_t>(virtualKey);
    // A Tab whose release was already noted still reads 1 while a KeyHeldDown for Tab is alive.
    const bool down =
        g_keysDown[key].load(std::memory_order_relaxed) || g_keysHeld[key].load(std::memory_order_relaxed) > 0;
    return down ? 1 : 0;
}

void SetCursorPositionForTests(std::function<CursorPosition()> source) {
    Seams& s = TheSeams();
    std::lock_guard<std::mutex> g(s.mutex);
    s.cursor = std::move(source);
}

void SetKeyStateForTests(std::function<int(int virtualKey)> source) {
    Seams& s = TheSeams();
    std::lock_guard<std::mutex> g(s.mutex);
    s.keys = std::move(source);
}

namespace detail {

// The outer scope's values are saved, so nested scopes restore the enclosing message's cursor, and
// the outermost one clears the flag again.
MessageCursorScope::MessageCursorScope(CursorPosition position) noexcept
    : m_previous(t_messageCursor), m_hadPrevious(t_inMouseMessage) {
    t_messageCursor = position;
    t_inMouseMessage = true;
}

MessageCursorScope::~MessageCursorScope() {
    t_messageCursor = m_previous;
    t_inMouseMessage = m_hadPrevious;
}

void NoteKeyState(int virtualKey, bool down) noexcept {
    if (virtualKey > 0 && virtualKey < 256) {
        g_keysDown[static_cast<std::size_t>(virtualKey)].store(down, std::memory_order_relaxed);
    }
}

// A key out of range becomes 0, so both constructor and destructor skip it and the count stays
// balanced.
KeyHeldDown::KeyHeldDown(int virtualKey) noexcept : m_key(virtualKey > 0 && virtualKey < 256 ? virtualKey : 0) {
    if (m_key != 0) {
        g_keysHeld[static_cast<std::size_t>(m_key)].fetch_add(1, std::memory_order_relaxed);
    }
}

KeyHeldDown::~KeyHeldDown() {
    if (m_key != 0) {
        g_keysHeld[static_cast<std::size_t>(m_key)].fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace detail
} // namespace rg_ui
