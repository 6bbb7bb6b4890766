// Opening a large file in the notepad as the user sees it: read + detect +
// decode (the status bar's "读入") and putting the text into the editor
// ("显示"), timed apart by the notepad itself and reported as counters.
// The files are given by RG_BENCH_UTF8_LOG and RG_BENCH_GBK (made by
// bench/compare_notepad_open.sh); runs offscreen.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Made on first use, gone before the application object is.
std::unique_ptr<rg_DuoBiaoQianJiShiBenZhuChuangKouLei> g_window;

rg_DuoBiaoQianJiShiBenZhuChuangKouLei& Notepad() {
    if (!g_window) {
        g_window = std::make_unique<rg_DuoBiaoQianJiShiBenZhuChuangKouLei>();
        g_window->Embedded = 1;
        g_window->CreateForm();
        g_window->Show();
        PumpMessages();
    }
    return *g_window;
}

void OpenFile(benchmark::State& state, const char* variable) {
    const char* path = std::getenv(variable);
    if (!path || !std::filesystem::exists(path)) {
        state.SkipWithError("set the file's variable (see compare_notepad_open.sh)");
        return;
    }
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei& window = Notepad();
    double read = 0;
    double display = 0;
    for (auto _ : state) {
        window.OpenFiles({CWString::FromUtf8(path)});
        const rg_JiShiBenWenDang& document = *window.CurrentDocument();
        read += static_cast<double>(document.ReadMilliseconds);
        display += static_cast<double>(document.DisplayMilliseconds);
        state.PauseTiming();
        window.CloseAllDocuments(0);
        PumpMessages();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["display_ms"] = display / n;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_NotepadOpenUtf8Log(benchmark::State& state) {
    OpenFile(state, "RG_BENCH_UTF8_LOG");
}
void BM_NotepadOpenGbk(benchmark::State& state) {
    OpenFile(state, "RG_BENCH_GBK");
}
BENCHMARK(BM_NotepadOpenUtf8Log)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NotepadOpenGbk)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/rg_bench_notepad_XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    SetProgramFolderForTests(CWString::FromUtf8(pattern)); // settings and link files stay out of the user's
    rg_ui::seams::ScriptMessageBoxAnswers({});
    QApplication app(argc, argv);
    InstallCoreUiHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();
    std::filesystem::remove_all(pattern);
    return 0;
}
