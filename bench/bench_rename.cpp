// The rename page over 10,000 real files in one folder: a live preview, a
// full preview, a rename run and its undo. Row 0 meets a taken name, so the
// run ends with its summary (scripted, instant) rather than the 500 ms
// "完成" wait.

#include "base/FileNameCodec.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/UiSeams.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 10000;

class SuffixRule : public rg_QiaolunJieMianDouXieLei {
public:
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override {
        record.NameStem += u"_r";
        return 0;
    }
};

struct Fixture {
    Fixture() {
        folder = fs::temp_directory_path() / ("rg_bench_rename_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const CWString folderText = NativeToPath(folder.string());
        grid.AutoRepaint = 0;
        grid.InsertColumn(-1, CWString(u"文件名"));
        grid.InsertColumn(-1, CWString(u"所在文件夹"));
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            std::ofstream(folder / name) << i;
            grid.AddRow(NativeToPath(name), -1, 0, folderText.View());
        }
        std::ofstream(folder / "IMG_0_r.jpg") << "taken";
        form.Create(nullptr, 0, 0, 1000, 400);
        page.FileList = &grid;
        page.Panels[RenameNumbering] = std::make_unique<SuffixRule>();
        page.Create(&form, 0, 0, page.DesignedWidth(), page.DesignedHeight(), 65535);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    CWinForm form;
    rg_QiaolunChaoLieKuang1 grid;
    rg_WenJianGaiMingJieMianLei page;
};

// Made on first use, gone before the application.
std::unique_ptr<Fixture> g_fixture;

Fixture& Files() {
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
    }
    return *g_fixture;
}

void Press(rg_QiaolunAnNiu1& button) {
    button.Clicked.Fire(&button);
    rg_ui::seams::TakeRecordedMessageBoxes();
}

void BM_RenameLivePreview(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        f.page.LivePreview();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RenameLivePreview)->Unit(benchmark::kMicrosecond);

void BM_RenameFullPreview(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        Press(f.page.PreviewButton);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RenameFullPreview)->Unit(benchmark::kMillisecond);

void BM_RenameRun(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        Press(f.page.RenameButton);
        state.PauseTiming();
        Press(f.page.UndoButton);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RenameRun)->Unit(benchmark::kMillisecond);

void BM_RenameUndo(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        Press(f.page.RenameButton);
        state.ResumeTiming();
        Press(f.page.UndoButton);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RenameUndo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rg_ui::CApplication application(argc, argv);
    rg_ui::seams::ScriptMessageBoxAnswers({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    benchmark::Shutdown();
    return 0;
}
