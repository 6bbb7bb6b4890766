/*
 * Answers cursor-position and key-state queries in the Win32 style, and tests can install seams
 * that replace the live values. Each query copies its seam under the mutex and then calls it
 * outside the lock. Without a seam it asks Qt. For keys Qt does not report, it reads a table that
 * NoteKeyState fills as the program's windows see keys go down and up.
 */
#include "base/ui/InputState.h"

#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>
#include <atomic>
#include <mutex>

namespace rg_ui {
namespace {

struct Seams {
    std::mutex mutex;
    std::function<CursorPosition()> cursor;
    std::function<int(int)> keys;
};

Seams& TheSeams() {
    // Allocated and never freed, so the seams stay usable from destructors of other statics that
    // run at exit.
    static Seams* seams = new Seams;
    return *seams;
}

// Keys the program's windows saw go down and not up yet.
std::array<std::atomic<bool>, 256> g_keysDown{};

} // namespace

CursorPosition GetCursorPosition() {
    std::function<CursorPosition()> seam;
    {
        Seams& s = TheSeams();
        std::lock_guard<std::mutex> g(s.mutex);
        seam = s.cursor;
    }
    if (seam) {
        return seam();
    }
    // Without a QGuiApplication there is no cursor to ask, so a value-initialized position is
    // returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

int IsKeyDown(int virtualKey) {
    std::function<int(int)> seam;
    {
        Seams& s = TheSeams();
        std::lock_guard<std::mutex> g(s.mutex);
        seam = s.keys;
    }
    if (seam) {
        // Any non-zero answer from the seam becomes 1.
        return seam(virtualKey) ? 1 : 0;
    }
    // Only codes 1 to 255 index the table; any other code counts as up.
    if (virtualKey <= 0 || virtualKey > 255) {
        return 0;
    }
    // Qt's modifier and button queries are used only on the GUI thread; other threads, and keys
    // not listed below, read the table.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && detail::IsGuiThread()) {
        switch (virtualKey) {
        case VK_CONTROL:
            return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? 1 : 0;
        case VK_SHIFT:
            return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0;
        case VK_MENU:
            return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) ? 1 : 0;
        case VK_LBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? 1 : 0;
        case VK_RBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::RightButton) ? 1 : 0;
        case VK_MBUTTON:
            return (QGuiApplication::mouseButtons() & Qt::MiddleButton) ? 1 : 0;
        default:
            break;
        }
    }
    return g_keysDown[static_cast<std::size_t>(virtualKey)].load(std::memory_order_relaxed) ? 1 : 0;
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

void NoteKeyState(int virtualKey, bool down) noexcept {
    // Codes outside 1 to 255 are ignored, which matches the range IsKeyDown reads.
    if (virtualKey > 0 && virtualKey < 256) {
        g_keysDown[static_cast<std::size_t>(virtualKey)].store(down, std::memory_order_relaxed);
    }
}

} // namespace detail
} // namespace rg_ui
