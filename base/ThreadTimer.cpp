#include "base/ThreadTimer.h"

#include "base/Thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>

namespace {

constexpr int kMinimumIntervalMs = 10; // USER_TIMER_MINIMUM

std::atomic<bool> g_refused{false};

// Receives the timer events of every thread timer. It is a child of the
// application, so it (and its timers) go with it. Touched on the GUI thread only.
class TimerHost final : public QObject {
public:
    using QObject::QObject;

    std::map<int, ThreadTimerProc> procs;

protected:
    void timerEvent(QTimerEvent* event) override {
        const auto found = procs.find(event->timerId());
        if (found == procs.end()) {
            return;
        }
        // The procedure may kill this very timer (or others): call a copy.
        const ThreadTimerProc proc = found->second;
        proc(static_cast<std::uintptr_t>(event->timerId()));
    }
};

QPointer<TimerHost> g_host;

bool OnGuiThreadWithApplication() {
    return QCoreApplication::instance() != nullptr && IsGuiThread();
}

} // namespace

std::uintptr_t SetThreadTimer(int ms, ThreadTimerProc proc) {
    if (ms <= 0 || proc == nullptr || g_refused.load() || !OnGuiThreadWithApplication()) {
        return 0;
    }
    if (!g_host) {
        g_host = new TimerHost(QCoreApplication::instance());
    }
    const int id = g_host->startTimer(std::max(ms, kMinimumIntervalMs));
    if (id <= 0) {
        return 0;
    }
    g_host->procs[id] = proc;
    return static_cast<std::uintptr_t>(id);
}

bool KillThreadTimer(std::uintptr_t timerId) {
    if (!g_host || !OnGuiThreadWithApplication() || timerId == 0 ||
        timerId > static_cast<std::uintptr_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const int id = static_cast<int>(timerId);
    if (g_host->procs.erase(id) == 0) {
        return false;
    }
    g_host->killTimer(id);
    return true;
}

void SetThreadTimerRefusedForTests(bool refused) {
    g_refused = refused;
}
