#include "base/GuiThread.h"

#include "base/AppState_p.h"
#include "base/Thread.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

const QLoggingCategory& Log() {
    static const QLoggingCategory category("rg.base");
    return category;
}

bool GuiThreadTakesCalls() {
    return detail::AppAlive() && !detail::AppQuitAccepted();
}

enum class CallPhase { Queued, Running, Done, Abandoned };

struct CallState {
    std::mutex mutex;
    std::condition_variable changed;
    CallPhase phase = CallPhase::Queued;
    std::exception_ptr error;
};

// Travels with the queued call. When Qt drops the call unrun (the application
// is destroyed with it still queued), its destruction releases the waiter.
struct CallTicket {
    explicit CallTicket(std::shared_ptr<CallState> s) : state(std::move(s)) {}
    CallTicket(const CallTicket&) = delete;
    CallTicket& operator=(const CallTicket&) = delete;
    ~CallTicket() {
        std::lock_guard lock(state->mutex);
        if (state->phase == CallPhase::Queued) {
            state->phase = CallPhase::Abandoned;
            state->changed.notify_all();
        }
    }
    std::shared_ptr<CallState> state;
};

} // namespace

bool RunOnGuiThreadAndWait(const std::function<void()>& call) {
    if (!detail::AppAlive() || IsGuiThread()) {
        call();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !GuiThreadTakesCalls())
        return false;

    auto state = std::make_shared<CallState>();
    auto ticket = std::make_shared<CallTicket>(state);
    // `call` lives on the waiting thread's stack: it is used only after the
    // phase moved from Queued to Running, and the waiter never leaves then.
    const bool queued = QMetaObject::invokeMethod(
        app,
        [ticket, &call] {
            CallState& s = *ticket->state;
            {
                std::lock_guard lock(s.mutex);
                if (s.phase != CallPhase::Queued)
                    return;
                s.phase = CallPhase::Running;
            }
            std::exception_ptr error;
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(s.mutex);
            s.error = error;
            s.phase = CallPhase::Done;
            s.changed.notify_all();
        },
        Qt::QueuedConnection);
    ticket.reset();

    std::unique_lock lock(state->mutex);
    if (!queued && state->phase == CallPhase::Queued)
        state->phase = CallPhase::Abandoned;
    for (;;) {
        if (state->phase == CallPhase::Done)
            break;
        if (state->phase == CallPhase::Abandoned)
            return false;
        // A quit that comes while the call waits in the queue means the GUI
        // thread may never return to it (it may be joining this very thread).
        if (state->phase == CallPhase::Queued && !GuiThreadTakesCalls()) {
            state->phase = CallPhase::Abandoned;
            return false;
        }
        state->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return true;
}

bool PostToGuiThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !GuiThreadTakesCalls())
        return false;
    return QMetaObject::invokeMethod(
        app,
        [call = std::move(call)] {
            // An exception must not unwind through Qt's event loop.
            try {
                call();
            } catch (const std::exception& error) {
                qCWarning(Log, "posted call threw: %s", error.what());
            } catch (...) {
                qCWarning(Log, "posted call threw an unknown exception");
            }
        },
        Qt::QueuedConnection);
}
