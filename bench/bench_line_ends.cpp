// Every line end of a long LF page made CR LF through the notepad's menu
// (换行符格式 → Win(\r\n)), then Ctrl+Z, in the notepad window on an X
// server of its own (Xvfb), without a screen reader's AT-SPI bus, with the
// bus alone, or with the bus and a reader's listener (atspi_reader_listener)
// that reads each text and caret event as a reader does: for each, how long
// the window's thread was held (wall, and its CPU) with all the change
// leaves for the event loop; with the listener, until it has read every
// event the change raised, the longest the window went without answering
// and its thread's CPU over that. Checks the text after each.
// compare_line_ends.sh runs it beside an earlier tree's.
//
//   bench_line_ends lines3m|dates|dates-ansi [bus|reader]
// lines3m: 3,000,000 short lines (11.5 MB); dates: 300,000 lines, every
// fourth a date, the others 30 letters of notes; dates-ansi: the same with
// Chinese notes, written as UTF-8 and read again as ANSI (GBK), which
// makes much of it replacement characters.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "bench/NotepadBenchWorld.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

std::string Page(const std::string& kind) {
    std::string page;
    if (kind == "lines3m") {
        const char* const cycle[] = {"7", "42", "3.5", "-8", "n/a", "2026", "0.25", "ok", "1e3", "19.99", "x", "-0.5"};
        page = "1+2\n";
        for (int i = 0; i < 3000000 - 1; ++i) {
            page += cycle[i % 12];
            page += '\n';
        }
    } else if (kind == "dates" || kind == "dates-ansi") {
        const char* const english[] = {"walked to the market and bough", "rain all afternoon; read by th",
                                       "met the neighbours at the sta", "quiet day at home, fixed the s"};
        const char* const chinese[] = {"今天去市场买了些菜，下午下雨在家看书，晚上和朋友通了电话",
                                       "下雨的一天，读了半本小说，晚上写信给远方的老同学们",
                                       "和邻居在车站碰面，一起去公园散步，回来路上买了水果",
                                       "在家安静的一天，修好了厨房的水龙头，又整理了书架"};
        const char* const* notes = kind == "dates" ? english : chinese;
        for (int i = 0; i < 300000; ++i) {
            if (i % 4 == 0) {
                const int day = i / 4;
                char date[16];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1990 + day / 365, 1 + day / 31 % 12, 1 + day % 28);
                page += date;
            } else {
                page += notes[(i * 7) % 4];
            }
            page += '\n';
        }
    }
    return page;
}

struct Held {
    double wall = 0;
    double cpu = 0;
    // With a listener: until it read every event, and the longest the
    // window's thread went without getting back to its event loop.
    double read = 0;
    double longest = 0;
};

// The reader's listener, a process of its own; its lines are read without
// waiting.
class Listener {
public:
    bool Start(const std::string& program) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
        fcntl(m_out, F_SETFL, O_NONBLOCK);
        return m_pid > 0;
    }
    ~Listener() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            close(m_out);
        }
    }
    // The next whole line it wrote, waiting at most `ms` for it; empty when none.
    std::string Line(int ms) {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (std::getenv("RG_BENCH_VERBOSE")) {
                    std::fprintf(stderr, "listener: %s\n", line.c_str());
                }
                return line;
            }
            pollfd wait{m_out, POLLIN, 0};
            if (poll(&wait, 1, ms) != 1) {
                return {};
            }
            char bytes[4096];
            const ssize_t got = read(m_out, bytes, sizeof bytes);
            if (got <= 0) {
                return {};
            }
            m_buffer.append(bytes, static_cast<std::size_t>(got));
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// `act`, then every event it left, as the window's thread spends them. With
// a listener, once `done` (a key reaches the window only when the reader's
// registry let it by), the caret moved by `marker`, and the events the
// listener sends back answered until it has read that move: every event the
// act raised was read before it.
template <typename Act>
Held Measure(
    Act act, Listener* listener = nullptr, const std::function<void()>& marker = {},
    const std::function<bool()>& done = [] { return true; }) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuMs();
    act();
    PumpMessages();
    Held held{static_cast<double>(wall.nsecsElapsed()) * 1e-6, ThreadCpuMs() - cpu, 0, 0};
    held.longest = held.wall;
    if (!listener) {
        return held;
    }
    // Each turn of the event loop, as long as it held the thread.
    const auto turn = [&] {
        QElapsedTimer stretch;
        stretch.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        held.longest = std::max(held.longest, static_cast<double>(stretch.nsecsElapsed()) * 1e-6);
    };
    while (!done() && wall.elapsed() < 600000) {
        turn();
        listener->Line(1);
    }
    marker();
    for (bool read = false; !read && wall.elapsed() < 600000;) {
        turn();
        for (std::string line = listener->Line(1); !line.empty(); line = listener->Line(0)) {
            read = read || line.rfind("caret 0 ", 0) == 0;
        }
    }
    held.read = static_cast<double>(wall.nsecsElapsed()) * 1e-6;
    held.cpu = ThreadCpuMs() - cpu;
    return held;
}

// The listener beside this program, or where RG_READER_LISTENER says.
std::string ListenerProgram() {
    if (const char* named = std::getenv("RG_READER_LISTENER")) {
        return named;
    }
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? (std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path() /
                         "atspi_reader_listener")
                            .string()
                      : std::string();
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "lines3m";
    const std::string mode = argc > 2 ? argv[2] : "";
    const bool bus = mode == "bus" || mode == "reader";
    const bool ansi = kind == "dates-ansi";
    const std::string page = Page(kind);
    if (page.empty() || (!mode.empty() && !bus)) {
        std::fprintf(stderr, "unknown page %s or mode %s\n", kind.c_str(), mode.c_str());
        return 2;
    }
    NotepadBenchWorld world;
    if (!world.Start("rg_bench_line_ends", bus)) {
        return 1;
    }
    QApplication app(argc, argv);
    InstallCoreUiHooks();
    const std::string path = world.WritePage(page);

    auto* window = new rg_DuoBiaoQianJiShiBenZhuChuangKouLei; // never closed: see the end
    window->Embedded = 1;                                     // as the program opens it
    window->CreateForm();
    window->Show();
    PumpMessages();
    if (bus) {
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 10000) {
            PumpMessages();
        }
        if (!QAccessible::isActive()) {
            std::fprintf(stderr, "the program's accessibility did not come on\n");
            return 1;
        }
    }
    window->OpenFiles({CWString::FromUtf8(path)});
    PumpMessages();
    rg_JiShiBenWenDang* document = window->CurrentDocument();
    if (!document) {
        std::fprintf(stderr, "the page did not open\n");
        return 3;
    }
    if (ansi) {
        window->OnMenuCommand(nullptr, 0, kCmdReloadAnsi);
        PumpMessages();
    }
    // The page as the editor holds it (read as ANSI, not the bytes written).
    const std::string shown = document->Editor.GetTextUtf8();
    std::size_t replacements = 0;
    for (std::size_t at = shown.find("\xEF\xBF\xBD"); at != std::string::npos;
         at = shown.find("\xEF\xBF\xBD", at + 3)) {
        ++replacements;
    }
    QWidget* editor = rg_ui::detail::ControlAccess::Widget(document->Editor);
    editor->activateWindow();
    editor->setFocus();
    // The caret in the middle of the page, as after reading some of it.
    const int middle = document->Editor.PositionFromLine(document->Editor.GetLineCount() / 2);
    document->Editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(middle));
    PumpMessages();

    // The listener is heard once the program sends it the caret's moves.
    std::unique_ptr<Listener> listener;
    if (mode == "reader") {
        listener = std::make_unique<Listener>();
        const std::string program = ListenerProgram();
        bool heard = listener->Start(program) && listener->Line(20000) == "ready";
        QElapsedTimer waited;
        waited.start();
        for (bool moved = false; heard && !moved && waited.elapsed() < 20000;) {
            document->Editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(middle + 1));
            PumpMessages();
            document->Editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(middle));
            PumpMessages();
            for (std::string line = listener->Line(50); !line.empty(); line = listener->Line(0)) {
                moved = moved || line.rfind("caret ", 0) == 0;
            }
            heard = moved || waited.elapsed() < 20000;
        }
        const bool ready = heard;
        if (!ready) {
            std::fprintf(stderr, "the listener %s was not heard\n", program.c_str());
            return 1;
        }
        // What it heard before the measure.
        while (!listener->Line(200).empty()) {
            PumpMessages();
        }
    }
    // The caret to the page's start and back, for the listener's last event.
    int caret = 0;
    const std::function<void()> marker = [&] {
        caret = document->Editor.GetCurrentPos();
        document->Editor.SendEditor(SCI_GOTOPOS, 0);
    };
    const auto back = [&] {
        if (listener) {
            document->Editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(caret));
            PumpMessages();
            while (!listener->Line(200).empty()) {
                PumpMessages();
            }
        }
    };

    const std::size_t lines = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n'));
    const Held convert = Measure([&] { window->OnMenuCommand(nullptr, 0, kCmdLineEndWin); }, listener.get(), marker);
    back();
    const std::string converted = document->Editor.GetTextUtf8();
    const bool convertedRight = converted.size() == shown.size() + lines &&
                                static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\r')) == lines;
    const std::int32_t bytes = document->ByteCount;
    const Held undo = Measure([&] { QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); }, listener.get(), marker,
                              [&] { return document->Editor.GetTextLength() != static_cast<int>(converted.size()); });
    back();
    const bool undoneRight = document->Editor.GetTextUtf8() == shown;
    const std::int32_t undoneBytes = document->ByteCount;

    // For a profiler: ten conversions more, each way in turn, and their
    // undos, so they outweigh making and opening the page.
    if (std::getenv("RG_BENCH_REPEAT")) {
        for (int i = 0; i < 10; ++i) {
            Measure([&] { window->OnMenuCommand(nullptr, 0, i % 2 ? kCmdLineEndWin : kCmdLineEndUnix); },
                    listener.get(), marker);
            back();
        }
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            PumpMessages();
        }
    }
    std::printf("%s%s%s: %zu lines, %.1f MB, %zu replacement characters; convert held %.0f ms (CPU %.0f ms)%s; "
                "Ctrl+Z held %.0f ms (CPU %.0f ms)%s; bytes %d / %d\n",
                kind.c_str(), mode.empty() ? "" : " ", mode.c_str(), lines, static_cast<double>(shown.size()) / 1e6,
                replacements, convert.wall, convert.cpu, convertedRight ? "" : " WRONG TEXT", undo.wall, undo.cpu,
                undoneRight ? "" : " WRONG TEXT", bytes, undoneBytes);
    if (listener) {
        std::printf("  read by the listener: convert %.0f ms (longest unanswered %.0f ms), Ctrl+Z %.0f ms (longest "
                    "%.0f ms)\n",
                    convert.read, convert.longest, undo.read, undo.longest);
    }
    // Held (or, with the listener, until read), its CPU, and the same for Ctrl+Z.
    std::printf("#FIGURES %.1f %.1f %.1f %.1f\n", listener ? convert.read : convert.wall, convert.cpu,
                listener ? undo.read : undo.wall, undo.cpu);
    std::fflush(stdout);
    // A modified page would ask to be saved: the process ends here, the
    // folder, the bus and the server first.
    listener.reset();
    world.End();
    std::_Exit(convertedRight && undoneRight ? 0 : 4);
}
