// The notepad window on a real X server, for timing a press of the
// calculation from outside (xdotool: Ctrl+A then F2, or a typed "=" or
// Enter): opens the file given, shows it, and for each key the window is
// handed prints how long handling the key itself took (wall and the
// thread's CPU), the longest the window then went without answering (ticks
// of 10 ms), when it was idle again (ticks on time for 0.5 s) and the
// thread's CPU up to then. Run by compare_calculation_press.sh window.
//
//   press_window_probe FILE   (DISPLAY set; prints "ready" once shown)
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Times each key press the application hands out, and what follows it.
class KeyTimer : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || m_depth > 0) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift) {
            return false;
        }
        ++m_depth;
        QElapsedTimer wall;
        wall.start();
        const double cpu = ThreadCpuMs();
        const bool handled = target->event(event);
        const double held = static_cast<double>(wall.nsecsElapsed()) * 1e-6;
        const double heldCpu = ThreadCpuMs() - cpu;
        --m_depth;
        const QString name = key->text().isEmpty() ? QString::number(key->key(), 16) : key->text();
        Watch(name, held, heldCpu, m_clock.nsecsElapsed() - static_cast<qint64>(held * 1e6), cpu);
        return handled;
    }

private:
    // From the key on, a tick every 10 ms: the longest gap between two is
    // the longest the window did not answer (the key's own handling
    // included); idle once 50 ticks in a row come at most 5 ms late.
    void Watch(const QString& name, double held, double heldCpu, qint64 start, double startCpu) {
        auto* ticker = new QTimer(this);
        auto last = std::make_shared<qint64>(start);
        auto onTime = std::make_shared<int>(0);
        auto idleSince = std::make_shared<qint64>(start);
        auto longest = std::make_shared<qint64>(0);
        ticker->setInterval(10);
        QObject::connect(ticker, &QTimer::timeout, this, [=, this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 gap = now - *last;
            *longest = std::max(*longest, gap);
            if (gap > 15'000'000) {
                *onTime = 0;
                *idleSince = now;
            }
            *last = now;
            if (++*onTime < 50) {
                return;
            }
            ticker->stop();
            ticker->deleteLater();
            std::printf("key %s: handled in %.0f ms (CPU %.0f ms); longest without an answer %.0f ms; idle after %.0f "
                        "ms, CPU to then %.0f ms\n",
                        name.toUtf8().constData(), held, heldCpu, static_cast<double>(*longest) * 1e-6,
                        static_cast<double>(*idleSince - start) * 1e-6, ThreadCpuMs() - startCpu);
            std::fflush(stdout);
        });
        ticker->start();
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    int m_depth = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: press_window_probe FILE\n");
        return 2;
    }
    char folder[] = "/tmp/rg_press_probe_XXXXXX";
    if (!mkdtemp(folder)) {
        return 1;
    }
    SetProgramFolderForTests(CWString::FromUtf8(folder));
    rg_ui::seams::ScriptMessageBoxAnswers({});
    QApplication app(argc, argv);
    InstallCoreUiHooks();
    KeyTimer timer;
    app.installEventFilter(&timer);
    auto window = std::make_unique<rg_DuoBiaoQianJiShiBenZhuChuangKouLei>();
    window->Embedded = 1;
    window->CreateForm();
    window->Show();
    PumpMessages();
    window->OpenFiles({CWString::FromUtf8(argv[1])});
    PumpMessages();
    std::printf("ready\n");
    std::fflush(stdout);
    const int result = QApplication::exec();
    std::filesystem::remove_all(folder);
    std::_Exit(result); // a modified page would ask to be saved
}
