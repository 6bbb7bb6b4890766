// Every line end of a long LF page made CR LF through the notepad's menu
// (换行符格式 → Win(\r\n)), then Ctrl+Z, in the notepad window on an X
// server of its own (Xvfb), optionally with a screen reader's AT-SPI bus up:
// for each, how long the window's thread was held (wall, and its CPU) with
// all the change leaves for the event loop. Checks the text after each.
// compare_line_ends.sh runs it beside an earlier tree's.
//
//   bench_line_ends lines3m|dates [reader]
// lines3m: 3,000,000 short lines (11.5 MB); dates: 300,000 lines, every
// fourth a date, the others 30 letters of notes.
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
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
    } else if (kind == "dates") {
        const char* const notes[] = {"walked to the market and bough", "rain all afternoon; read by th",
                                     "met the neighbours at the sta", "quiet day at home, fixed the s"};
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
};

// `act`, then every event it left, as the window's thread spends them.
template <typename Act> Held Measure(Act act) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = ThreadCpuMs();
    act();
    PumpMessages();
    return {static_cast<double>(wall.nsecsElapsed()) * 1e-6, ThreadCpuMs() - cpu};
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "lines3m";
    const bool reader = argc > 2 && std::string(argv[2]) == "reader";
    const std::string page = Page(kind);
    if (page.empty()) {
        std::fprintf(stderr, "unknown page %s\n", kind.c_str());
        return 2;
    }
    NotepadBenchWorld world;
    if (!world.Start("rg_bench_line_ends", reader)) {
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
    if (reader) {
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
    QWidget* editor = rg_ui::detail::ControlAccess::Widget(document->Editor);
    editor->activateWindow();
    editor->setFocus();
    // The caret in the middle of the page, as after reading some of it.
    const int middle = document->Editor.PositionFromLine(document->Editor.GetLineCount() / 2);
    document->Editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(middle));
    PumpMessages();

    const std::size_t lines = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    const Held convert = Measure([&] { window->OnMenuCommand(nullptr, 0, kCmdLineEndWin); });
    const std::string converted = document->Editor.GetTextUtf8();
    const bool convertedRight = converted.size() == page.size() + lines &&
                                static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\r')) == lines;
    const std::int32_t bytes = document->ByteCount;
    const Held undo = Measure([&] { QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); });
    const bool undoneRight = document->Editor.GetTextUtf8() == page;
    const std::int32_t undoneBytes = document->ByteCount;

    // For a profiler: ten conversions more, each way in turn, and their
    // undos, so they outweigh making and opening the page.
    if (std::getenv("RG_BENCH_REPEAT")) {
        for (int i = 0; i < 10; ++i) {
            window->OnMenuCommand(nullptr, 0, i % 2 ? kCmdLineEndWin : kCmdLineEndUnix);
            PumpMessages();
        }
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            PumpMessages();
        }
    }
    std::printf("%s%s: %zu lines, %.1f MB; convert held %.0f ms (CPU %.0f ms)%s; Ctrl+Z held %.0f ms (CPU %.0f ms)%s; "
                "bytes %d / %d\n",
                kind.c_str(), reader ? " (reader)" : "", lines, static_cast<double>(page.size()) / 1e6, convert.wall,
                convert.cpu, convertedRight ? "" : " WRONG TEXT", undo.wall, undo.cpu, undoneRight ? "" : " WRONG TEXT",
                bytes, undoneBytes);
    std::printf("#FIGURES %.1f %.1f %.1f %.1f\n", convert.wall, convert.cpu, undo.wall, undo.cpu);
    std::fflush(stdout);
    // A modified page would ask to be saved: the process ends here, the
    // folder, the bus and the server first.
    world.End();
    std::_Exit(convertedRight && undoneRight ? 0 : 4);
}
