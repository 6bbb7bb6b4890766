/*
 * Drives Qt's event loop by hand for code that waits on the GUI thread, with two test hooks: one
 * that replaces the pump and one that is called after each pump. Each hook is a function in a
 * function-local static guarded by g_pumpMutex, with an atomic flag that lets the usual path skip
 * the lock. Callers copy the hook under the lock and call it outside, so a hook may call the
 * setters itself. PostQuitMessage marks the quit as accepted, after which PumpMessages and
 * CanPumpMessages stop processing events.
 */
#include "base/MessagePump.h"

#include "base/AppState_p.h"
#include "base/BoxedValues.h"
#include "base/Clock.h"
#include "base/Thread.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_pumpReplaced{false};
std::mutex g_pumpMutex;

std::function<void()>& PumpSeam() {
    static std::function<void()> seam;
    return seam;
}

std::atomic<bool> g_pumpWatched{false};

std::function<void()>& PumpWatch() {
    static std::function<void()> watch;
    return watch;
}

// A replacement pump runs on any thread and ignores the quit state; if it was cleared between the
// flag load and the lock, the empty copy falls back to Qt.
void PumpOnce() {
    if (g_pumpReplaced.load(std::memory_order_acquire)) {
        std::function<void()> pump;
        {
            std::lock_guard lock(g_pumpMutex);
            pump = PumpSeam();
        }
        if (pump) {
            pump();
            return;
        }
    }
    // Only the GUI thread with a live application processes events; anywhere else the call does
    // nothing.
    if (!detail::AppAlive() || !IsGuiThread())
        return;
    detail::EnsureAppWatch();
    // A quit stays pending for the main loop to see; handlers that pump must not run past it.
    if (detail::AppQuitAccepted() || QCoreApplication::closingDown())
        return;
    QCoreApplication::processEvents();
}

} // namespace

void PumpMessages() {
    PumpOnce();
    // The watch runs after every pump on the GUI thread, even one that processed nothing.
    if (g_pumpWatched.load(std::memory_order_acquire) && IsGuiThread()) {
        std::function<void()> watch;
        {
            std::lock_guard lock(g_pumpMutex);
            watch = PumpWatch();
        }
        if (watch) {
            watch();
        }
    }
}

bool CanPumpMessages() {
    if (g_pumpReplaced.load(std::memory_order_acquire))
        return true;
    return detail::AppAlive() && IsGuiThread() && !detail::AppQuitAccepted() && !QCoreApplication::closingDown();
}

void PostQuitMessage(int exitCode) {
    if (!detail::AppAlive())
        return;
    // Marked before exiting, so a handler that pumps stops at once; from another thread the exit
    // is queued to the application's thread.
    detail::MarkQuitAccepted();
    if (IsGuiThread()) {
        QCoreApplication::exit(exitCode);
        return;
    }
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

bool WaitWithMessagesUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    const std::uint64_t start = TickCount64();
    while (!done()) {
        // Unsigned difference: a tick that goes backwards ends the wait rather than prolonging it.
        if (timeoutMs >= 0 && TickCount64() - start >= static_cast<std::uint64_t>(timeoutMs))
            return done();
        PumpMessages();
        SleepMs(1);
    }
    return true;
}

std::int64_t WaitWithMessages(rg_LuoJiXingLei* stopFlag, std::int64_t ms) {
    if (ms <= 0)
        return 0;
    const std::uint64_t start = TickCount64();
    // Polls in 3 ms steps for waits under 10 ms and in 10 ms steps otherwise, so it can overrun by
    // about one step: asked for 25, it reports about 30.
    const int step = ms < 10 ? 3 : 10;
    std::uint64_t elapsed = 0;
    // A null stopFlag waits for the full time.
    while (!(stopFlag && stopFlag->Value) && elapsed < static_cast<std::uint64_t>(ms)) {
        SleepMs(step);
        PumpMessages();
        // A tick that goes backwards ends the wait rather than prolonging it.
        const std::uint64_t now = TickCount64();
        elapsed = now >= start ? now - start : static_cast<std::uint64_t>(ms);
    }
    return static_cast<std::int64_t>(elapsed);
}

void SetMessagePumpForTests(std::function<void()> pump) {
    std::lock_guard lock(g_pumpMutex);
    // An empty function clears the hook and its flag together.
    const bool replaced = static_cast<bool>(pump);
    PumpSeam() = std::move(pump);
    g_pumpReplaced.store(replaced, std::memory_order_release);
}

void SetPumpWatchForTests(std::function<void()> watch) {
    std::lock_guard lock(g_pumpMutex);
    const bool watched = static_cast<bool>(watch);
    PumpWatch() = std::move(watch);
    g_pumpWatched.store(watched, std::memory_order_release);
}
