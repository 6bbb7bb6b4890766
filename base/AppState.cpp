#include "base/AppState_p.h"

#include "base/Thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace {

std::atomic<bool> g_appAlive{false};
std::atomic<bool> g_quitAccepted{false};
std::atomic<std::uint32_t> g_appThreadId{0};

// GUI thread only.
QPointer<QObject> g_watch;
QCoreApplication* g_watchedApp = nullptr;

void OnAppDestroying() {
    g_appAlive = false;
    g_appThreadId = 0;
}

class QuitWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Quit || m_redelivering || watched != QCoreApplication::instance())
            return false;
        // Deliver it ourselves to learn the outcome: a GUI application refuses
        // to quit while one of its windows refuses to close.
        m_redelivering = true;
        event->accept();
        QCoreApplication::sendEvent(watched, event);
        m_redelivering = false;
        if (event->isAccepted())
            g_quitAccepted = true;
        return true;
    }

private:
    bool m_redelivering = false;
};

void WatchApp(QCoreApplication* app) {
    g_watchedApp = app;
    g_quitAccepted = false;
    g_appThreadId = GetCurrentThreadId();
    g_appAlive = true;
    auto* watch = new QuitWatch(app);
    app->installEventFilter(watch);
    QObject::connect(app, &QCoreApplication::aboutToQuit, watch, [] { g_quitAccepted = true; });
    g_watch = watch;
    // Runs first thing in the application's destructor, before posted events are dropped.
    qAddPostRoutine(&OnAppDestroying);
}

// Runs inside the constructor of every application object.
void OnAppConstructed() {
    if (auto* app = QCoreApplication::instance())
        WatchApp(app);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(OnAppConstructed)

namespace detail {

bool AppAlive() noexcept {
    return g_appAlive.load();
}

bool AppQuitAccepted() noexcept {
    return g_quitAccepted.load();
}

void MarkQuitAccepted() noexcept {
    g_quitAccepted = true;
}

std::uint32_t AppThreadId() noexcept {
    return g_appThreadId.load();
}

void EnsureAppWatch() {
    auto* app = QCoreApplication::instance();
    if (app && (app != g_watchedApp || !g_watch))
        WatchApp(app);
}

} // namespace detail
