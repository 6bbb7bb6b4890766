#pragma once
// A window manager (openbox) on the test's X server, for in-process tests
// that check what the manager does with the program's windows: which one it
// makes active and how it stacks them, and a click through the server
// (xdotool) as a user's hand gives it. Link X11::X11 and Qt6::Core.

#include "tests/support/Xdotool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wm_session {

inline Display* X() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// The 32-bit values of a window property of type `type`; empty without it.
inline std::vector<unsigned long> Property(unsigned long window, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (X() &&
        XGetWindowProperty(X(), window, XInternAtom(X(), name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) {
        XFree(data);
    }
    return values;
}

inline std::vector<unsigned long> RootProperty(const char* name) {
    return Property(DefaultRootWindow(X()), name, XA_WINDOW);
}

// The window the manager made active (_NET_ACTIVE_WINDOW); 0 without one.
inline unsigned long ActiveWindow() {
    const auto active = RootProperty("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
}

// WM_TRANSIENT_FOR of a window as the X server holds it; 0 without one.
inline unsigned long TransientFor(unsigned long window) {
    const auto owner = Property(window, "WM_TRANSIENT_FOR", XA_WINDOW);
    return owner.empty() ? 0 : owner[0];
}

// Where `window` lies in the manager's stacking, bottom first; -1 when not listed.
inline long StackingPlace(unsigned long window) {
    const auto stacking = RootProperty("_NET_CLIENT_LIST_STACKING");
    const auto at = std::find(stacking.begin(), stacking.end(), window);
    return at == stacking.end() ? -1 : static_cast<long>(at - stacking.begin());
}

// A press and release of the left button (3: the right one) at (x, y) on the screen.
inline void Click(int x, int y, int button = 1) {
    test_support::RunXdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                              QStringLiteral("click"), QString::number(button)});
}

// openbox on $DISPLAY while the object lives.
class Openbox {
public:
    // False when openbox did not start or did not finish starting. Its
    // window check shows early: a window mapped between that and the end of
    // its start-up can stay unmanaged and never shown, its map request left
    // unread in openbox's queue. The --startup command runs at that end.
    bool Start() {
        if (!m_folder.isValid()) {
            return false;
        }
        const QString ready = m_folder.filePath(QStringLiteral("ready"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"),
                        {QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(ready)});
        if (!m_process.waitForStarted(10000)) {
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(ready) && m_process.state() == QProcess::Running && waited.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return QFileInfo::exists(ready) && !RootProperty("_NET_SUPPORTING_WM_CHECK").empty();
    }
    ~Openbox() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

} // namespace wm_session
