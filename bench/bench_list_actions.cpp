// "复制名称" on 100,000 listed rows of the shown main window, pressed through
// its button's handler (the title hint and the button's bar as the progress
// reporter lets them through, messages processed as the act paces them),
// beside the same names put on the clipboard straight from the list with
// nothing shown and no messages processed: the difference is what showing
// progress and answering the user cost. The counter title_changes counts the main window's
// title changes during one press. Offscreen unless QT_QPA_PLATFORM says
// otherwise: under Xvfb with xcb and a window manager every title change goes
// to the X server and to the window manager.

#include "base/FileNameCodec.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/detail/WindowBridge.h"
#include "bench/WindowBenchMain.h"
#include "controls/MainWindowAccess.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "text/PathText.h"

#include <benchmark/benchmark.h>

#include <QEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

class TitleCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::WindowTitleChange ? 1 : 0;
        return false;
    }
    long long count = 0;
};

// The main window shown with 100,000 rows, all selected.
struct ShownList {
    ShownList() {
        window = std::make_unique<rg_ZhuChuangKouLei>();
        window->CreateForm();
        window->Show();
        PumpMessages();
        rg_QiaolunChaoLieKuang1& list = window->FileList;
        if (list.GetColumnCount() == 0) {
            for (const char16_t* title : {u"文件名", u"大小", u"时间", u"字数", u"所在文件夹"}) {
                list.InsertColumn(list.GetColumnCount(), title);
            }
        }
        list.SetAutoRepaint(0);
        std::vector<std::int32_t> rows;
        for (int i = 0; i < kRows; ++i) {
            const CWString name = NativeToPath("file_" + std::to_string(i) + ".tar.gz");
            rows.push_back(list.AddRow(name, -1, 0, u"", u"", u"", u"/home/user/photos/2024"));
        }
        list.SetAutoRepaint(1);
        list.SelectedRows.Items() = rows;
        rg_ui::detail::ControlAccess::Widget(*window)->installEventFilter(&titles);
        PumpMessages();
    }
    ~ShownList() {
        window->DestroyWnd();
        MainWindowPointer = nullptr;
    }
    std::unique_ptr<rg_ZhuChuangKouLei> window;
    TitleCounter titles;
};

// Made once for both benchmarks, gone before the application.
std::unique_ptr<ShownList> g_shown;
ShownList& Shown() {
    if (!g_shown) {
        g_shown = std::make_unique<ShownList>();
    }
    return *g_shown;
}

// The button's handler, as a press reaches it.
void BM_CopyNamesThroughTheButton(benchmark::State& state) {
    ShownList& shown = Shown();
    long long changes = 0;
    for (auto _ : state) {
        const long long before = shown.titles.count;
        shown.window->OnListButton(&shown.window->CopyNamesButton, 0);
        changes += shown.titles.count - before;
    }
    state.counters["rows"] = kRows;
    state.counters["title_changes"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyNamesThroughTheButton)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same names from the same rows onto the clipboard, showing nothing.
void BM_CopyNamesShowingNothing(benchmark::State& state) {
    ShownList& shown = Shown();
    rg_QiaolunChaoLieKuang1& list = shown.window->FileList;
    const int folderColumn = list.GetColumnCount() - 1;
    for (auto _ : state) {
        CWString collected;
        for (const std::int32_t row : list.SelectedRows.Items()) {
            if (!collected.IsEmpty()) {
                collected += u"\r\n";
            }
            collected +=
                GetMainName(fileops_detail::JoinPath(list.GetCellText(row, folderColumn), list.GetCellText(row, 0)));
        }
        rg_ui::SetClipboardText(collected);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_CopyNamesShowingNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, "rg-bench-list-actions", [] { g_shown.reset(); });
}
