// Reading a folder tree into the shown main file list, as a user does with
// "开始读入": no filters; a keyword filter on the file names; and the "MD5"
// duplicate kind. BENCH_READ_DIR names the tree of the plain reads and
// BENCH_DUP_DIR the tree of the duplicate read (see compare_reader.sh);
// BENCH_ROWS_OUT, when set, receives the duplicate read's rows (MD5, tab,
// path) for comparing the groups with another tool.

#include "base/FileNameCodec.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "bench/WindowBenchMain.h"
#include "controls/MainWindowAccess.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/mainwindow/ReaderTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace {

struct ShownWindow {
    ShownWindow() {
        window = std::make_unique<rg_ZhuChuangKouLei>();
        window->CreateForm();
        window->Show();
        PumpMessages();
        reader_test::PrepareForReading(*window);
        window->FilterPanelShown = 1;
        window->WalkDepthCombo.SelectIndex(1); // 所有子目录
    }
    ~ShownWindow() {
        window->DestroyWnd();
        MainWindowPointer = nullptr;
    }
    // One read of the folder through the read button and the folder chooser.
    void Read(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{NativeToPath(folder)}});
        window->StartReadButton.Clicked.Fire(&window->StartReadButton);
    }
    std::unique_ptr<rg_ZhuChuangKouLei> window;
};

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Arg 0: no filter; 1: a keyword filter over the file names that every file
// passes (the same rows, so the difference is the filter).
void BM_ReadTree(benchmark::State& state) {
    const std::string tree = EnvOr("BENCH_READ_DIR", "");
    if (tree.empty()) {
        state.SkipWithError("BENCH_READ_DIR not set");
        return;
    }
    ShownWindow shown;
    rg_ZhuChuangKouLei& w = *shown.window;
    if (state.range(0) == 1) {
        reader_test::Choose(w.TextSwitchGroup, 1);
        w.MatchModeCombo.SelectIndex(0);
        reader_test::SetText(w.KeywordsCombo, CWString(u"nothing\r\nfile_"));
    }
    for (auto _ : state) {
        shown.Read(tree);
    }
    state.counters["rows"] = w.FileList.GetRowCount();
}
BENCHMARK(BM_ReadTree)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadMd5Duplicates(benchmark::State& state) {
    const std::string tree = EnvOr("BENCH_DUP_DIR", "");
    if (tree.empty()) {
        state.SkipWithError("BENCH_DUP_DIR not set");
        return;
    }
    ShownWindow shown;
    rg_ZhuChuangKouLei& w = *shown.window;
    reader_test::Choose(w.DuplicateSwitchGroup, 1);
    w.DuplicateListingCombo.SelectIndex(1); // 列出所有
    // Processor time of every thread of the read (walk, hashing workers, window).
    const auto cpuSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        shown.Read(tree);
        cpu += cpuSeconds() - before;
    }
    state.counters["rows"] = w.FileList.GetRowCount();
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    const std::string out = EnvOr("BENCH_ROWS_OUT", "");
    if (!out.empty()) {
        std::ofstream rows(out);
        for (int r = 0; r < w.FileList.GetRowCount(); ++r) {
            rows << w.FileList.GetCellText(r, 3).ToUtf8() << '\t' << w.FileList.GetCellText(r, 5).ToUtf8() << '/'
                 << w.FileList.GetCellText(r, 0).ToUtf8() << '\n';
        }
    }
}
BENCHMARK(BM_ReadMd5Duplicates)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, "rg-bench-reader");
}
