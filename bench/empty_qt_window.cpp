// The peer of startup_probe: an empty Qt 6 window of the main window's size,
// shown the plain Qt way. It reports its first painted frame the same way:
//   first-paint <CLOCK_MONOTONIC ns> <VmRSS kB>
// (A peer outside the program, like find beside the walker: it uses Qt
// directly and links nothing of ours.)
#include "bench/FirstPaintReport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                ReportFirstPaint();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 720);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}
