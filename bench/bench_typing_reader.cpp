// Typing on a long page in the notepad window on a real X server, as the
// window's thread spends it: a 12 MB page (PAGE_MB) opened from a file, then at its
// start and at its end letters typed key by key, then taken back with
// Ctrl+Z. Prints per place the median CPU of a typed letter, with
// everything the key leaves for the window to do.
// READER=1 brings up a screen reader's AT-SPI bus first (a session bus of
// its own with at-spi2-core's bus launcher, accessibility and a screen
// reader on), as on a user's desktop where one runs.
//
//   bench_typing_reader   (starts its own Xvfb; KEYS=40 per place, PAGE_MB=12)
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "bench/NotepadBenchWorld.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/support/ThreadCost.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

// Dated lines of notes, LF ends, up to `bytes`.
std::string Page(std::size_t bytes) {
    std::string page;
    for (int i = 0; page.size() < bytes; ++i) {
        page += std::to_string(2000 + i / 365 % 26) + "-" + std::to_string(1 + i / 30 % 12) + "-" +
                std::to_string(1 + i % 28) + " 今天去了公园，天气不错 " + std::to_string(i * 37 % 1000) + "\n";
    }
    return page;
}

double KeyMs(QWidget* editor, Qt::Key key) {
    const double start = test_support::ThreadSpentNow().Cpu;
    QTest::keyClick(editor, key);
    PumpMessages();
    return (test_support::ThreadSpentNow().Cpu - start) * 1e3;
}

} // namespace

int main(int argc, char** argv) {
    const bool reader = std::getenv("READER") != nullptr && std::string(std::getenv("READER")) == "1";
    const int keys = std::getenv("KEYS") ? std::atoi(std::getenv("KEYS")) : 40;
    const double megabytes = std::getenv("PAGE_MB") ? std::atof(std::getenv("PAGE_MB")) : 12.0;
    NotepadBenchWorld world;
    if (!world.Start("bench_typing_reader", reader)) {
        return 1;
    }
    QApplication app(argc, argv);
    InstallCoreUiHooks();
    const std::filesystem::path file = world.WritePage(Page(static_cast<std::size_t>(megabytes * 1e6)));
    int status = 0;
    {
        rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
        window.Embedded = 1;
        window.CreateForm();
        window.Show();
        WaitWithMessagesUntil([&] { return window.IsShownOnScreen(); }, 10000);
        if (reader && !WaitWithMessagesUntil([] { return QAccessible::isActive(); }, 10000)) {
            std::fprintf(stderr, "the program's accessibility did not come on\n");
            status = 1;
        }
        window.OpenFiles({CWString::FromUtf8(file.string())});
        WaitWithMessagesUntil([&] { return window.CurrentDocument() != nullptr; }, 60000);
        rg_JiShiBenWenDang* document = window.CurrentDocument();
        if (status == 0 && document) {
            QWidget* editor = rg_ui::detail::ControlAccess::Widget(document->Editor);
            editor->activateWindow();
            editor->setFocus();
            PumpMessages();
            const auto length = document->Editor.SendEditor(SCI_GETLENGTH);
            std::printf("a page of %.1f MB, %s\n",
                        static_cast<double>(document->Editor.SendEditor(SCI_GETLENGTH)) / 1e6,
                        reader ? "a screen reader's bus up" : "no screen reader");
            for (const bool atEnd : {false, true}) {
                QTest::keyClick(editor, atEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
                PumpMessages();
                // The first key at a place brings what is done once.
                KeyMs(editor, Qt::Key_A);
                std::vector<double> typed;
                for (int i = 0; i < keys; ++i) {
                    typed.push_back(KeyMs(editor, Qt::Key_A));
                }
                std::printf("%-6s a letter %7.2f ms of the window's CPU (median of %d)\n",
                            atEnd ? "end:" : "start:", test_support::Median(typed), keys);
                // The letters go again, untimed.
                for (int i = 0; i <= keys && document->Editor.SendEditor(SCI_GETLENGTH) != length; ++i) {
                    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                    PumpMessages();
                }
                if (document->Editor.SendEditor(SCI_GETLENGTH) != length) {
                    std::fprintf(stderr, "the page did not come back\n");
                    status = 1;
                    break;
                }
            }
        }
        window.CloseAllDocuments(0);
        window.DestroyWnd();
    }
    rg_ui::seams::StopScriptingMessageBoxes();
    SetProgramFolderForTests(CWString());
    world.End();
    return status;
}
