// The rename page over real files in one folder, with the numbering rule: a
// live preview, a full preview (also of the size variables and of the time
// rule), a rename run and its undo. The folder holds
// BENCH_RENAME_FILES files (10,000 unless set); bench/compare_rename.sh runs
// it beside a plain renameat2 loop over 100,000. BM_RenameShown* work in a
// shown window (grid and page painted, messages pumped for real): a run over
// 20,000 files stopped after 8,200 renames, and the undo of those.
// BM_RenameWindow* do the same in the shown main window, its list read from
// the folder through "开始读入" and its rename page opened, so every control
// of the window takes part in the pumps and each row is renamed as the entry
// the read listed; BM_RenameWindowRun is a whole run there over 8,000 rows.

#include "base/Clock.h"
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "tests/mainwindow/ReaderTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

int FileCount() {
    const char* text = std::getenv("BENCH_RENAME_FILES");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 10000;
}

struct Fixture {
    explicit Fixture(int count = FileCount(), bool shown = false) : files(count) {
        folder = fs::temp_directory_path() / ("rg_bench_rename_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "program");
        SetProgramFolderForTests(NativeToPath((folder / "program").string()));
        fs::create_directories(folder / "files");
        const CWString folderText = NativeToPath((folder / "files").string());
        grid.AutoRepaint = 0;
        grid.InsertColumn(-1, CWString(u"文件名"));
        grid.InsertColumn(-1, CWString(u"所在文件夹"));
        for (int i = 0; i < files; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            close(open((folder / "files" / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            grid.AddRow(NativeToPath(name), -1, 0, folderText.View());
        }
        form.Create(nullptr, 0, 0, 1000, 400 + (shown ? 500 : 0));
        page.FileList = &grid;
        page.Panels[RenameNumbering] = std::make_unique<rg_WenJianGaiMingBianHaoLei>(); // its defaults
        page.Create(&form, 0, 0, page.DesignedWidth(), page.DesignedHeight(), 65535);
        if (shown) {
            grid.Create(&form, 0, 400, 980, 480);
            form.Show();
            WaitWithMessagesUntil([&] { return grid.Shown == 1; }, 5000);
            grid.AutoRepaint = 1;
            grid.PaintRows(-1, -1, 0, 0, 0, 0);
            PumpMessages();
        }
    }
    ~Fixture() {
        SetProgramFolderForTests(CWString());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    int files;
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
    state.SetItemsProcessed(state.iterations() * f.files);
}
BENCHMARK(BM_RenameFullPreview)->Unit(benchmark::kMillisecond);

// The full preview of rules that look at each row's entry: the numbering
// rule's size variables, and the time rule by the modification time.
void BM_RenameFullPreviewSizes(benchmark::State& state) {
    Fixture& f = Files();
    auto& numbering = static_cast<rg_WenJianGaiMingBianHaoLei&>(*f.page.Panels[RenameNumbering]);
    const CWString kept = numbering.TemplateCombo.GetDisplayedText();
    numbering.TemplateCombo.EditBox.SetText(CWString(u"[文件大小]-[文件大小描述]"));
    for (auto _ : state) {
        Press(f.page.PreviewButton);
    }
    if (!f.grid.PreviewTexts.GetRow(0).Contains(u"0-0 B")) {
        state.SkipWithError("the preview shows no sizes");
    }
    numbering.TemplateCombo.EditBox.SetText(kept);
    state.SetItemsProcessed(state.iterations() * f.files);
}
BENCHMARK(BM_RenameFullPreviewSizes)->Unit(benchmark::kMillisecond);

void BM_RenameFullPreviewTimes(benchmark::State& state) {
    Fixture& f = Files();
    const auto choose = [&f](int function) {
        f.page.FunctionBox.SelectIndex(function);
        f.page.SwitchFunction(&f.page.FunctionBox);
    };
    choose(RenameTime);
    auto& time = static_cast<rg_WenJianGaiMingShiJianLei&>(*f.page.Panels[RenameTime]);
    time.TimeTemplateCombo.EditBox.SetText(CWString(u"[年][月][日][时][分][秒]"));
    time.TimeSourceCombo.SelectIndex(TimeOfLastWrite);
    for (auto _ : state) {
        Press(f.page.PreviewButton);
    }
    if (f.grid.PreviewTexts.GetRow(0).IsEmpty()) {
        state.SkipWithError("the preview shows no times");
    }
    choose(RenameNumbering);
    state.SetItemsProcessed(state.iterations() * f.files);
}
BENCHMARK(BM_RenameFullPreviewTimes)->Unit(benchmark::kMillisecond);

void BM_RenameRun(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        Press(f.page.RenameButton);
        state.PauseTiming();
        if (f.page.RenameLog.size() != static_cast<std::size_t>(f.files)) {
            state.SkipWithError("not every file was renamed");
        }
        Press(f.page.UndoButton);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.files);
}
BENCHMARK(BM_RenameRun)->Unit(benchmark::kMillisecond);

void BM_RenameUndo(benchmark::State& state) {
    Fixture& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        Press(f.page.RenameButton);
        state.ResumeTiming();
        Press(f.page.UndoButton);
        state.PauseTiming();
        if (!f.page.RenameLog.empty()) {
            state.SkipWithError("not every rename was undone");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.files);
}
BENCHMARK(BM_RenameUndo)->Unit(benchmark::kMillisecond);

constexpr int kShownFiles = 20000;
constexpr std::size_t kShownStopAt = 8200;

std::unique_ptr<Fixture> g_shown;

Fixture& ShownFiles() {
    if (!g_shown) {
        g_shown = std::make_unique<Fixture>(kShownFiles, true);
    }
    return *g_shown;
}

// A rename run in the shown window that the user stops (a second press of
// "改名") once kShownStopAt files are renamed; the messages are pumped for
// real throughout.
void RunStopped(rg_WenJianGaiMingJieMianLei& page) {
    std::function<void()> pump;
    pump = [&] {
        if (page.RenameLog.size() >= kShownStopAt && page.RunState == 1) {
            page.RenameButton.Clicked.Fire(&page.RenameButton);
        }
        SetMessagePumpForTests({});
        PumpMessages();
        SetMessagePumpForTests(pump);
    };
    SetMessagePumpForTests(pump);
    Press(page.RenameButton);
    SetMessagePumpForTests({});
}

void RunStopped(Fixture& f) {
    RunStopped(f.page);
}

void BM_RenameShownRunStopped(benchmark::State& state) {
    Fixture& f = ShownFiles();
    for (auto _ : state) {
        RunStopped(f);
        state.PauseTiming();
        if (f.page.RenameLog.size() < kShownStopAt || f.page.RenameLog.size() > kShownStopAt + 100) {
            state.SkipWithError("the run did not stop where it was asked to");
        }
        Press(f.page.UndoButton);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kShownStopAt));
}
BENCHMARK(BM_RenameShownRunStopped)->Unit(benchmark::kMillisecond);

void BM_RenameShownUndo(benchmark::State& state) {
    Fixture& f = ShownFiles();
    for (auto _ : state) {
        state.PauseTiming();
        RunStopped(f);
        state.ResumeTiming();
        Press(f.page.UndoButton);
        state.PauseTiming();
        if (!f.page.RenameLog.empty()) {
            state.SkipWithError("not every rename was undone");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kShownStopAt));
}
BENCHMARK(BM_RenameShownUndo)->Unit(benchmark::kMillisecond);

// The shown main window with `count` files read into its list and its
// rename page open.
struct WindowFiles {
    explicit WindowFiles(int count) : files(count) {
        folder = fs::temp_directory_path() / ("rg_bench_rename_window_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "program");
        SetProgramFolderForTests(NativeToPath((folder / "program").string()));
        fs::create_directories(folder / "files");
        for (int i = 0; i < files; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            close(open((folder / "files" / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        window = std::make_unique<rg_ZhuChuangKouLei>();
        window->FilterPanelShown = 1;
        window->CreateForm();
        window->Show();
        PumpMessages();
        reader_test::PrepareForReading(*window);
        rg_ui::seams::ScriptFileDialogAnswers({{NativeToPath((folder / "files").string())}});
        window->StartReadButton.Clicked.Fire(&window->StartReadButton);
        window->RenamePanelShown = 1;
        window->LayoutPanels();
        PumpMessages();
    }
    ~WindowFiles() {
        window->DestroyWnd();
        window.reset();
        MainWindowPointer = nullptr;
        SetProgramFolderForTests(CWString());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    rg_WenJianGaiMingJieMianLei* Page() const { return window->RenamePage; }
    int files;
    fs::path folder;
    std::unique_ptr<rg_ZhuChuangKouLei> window;
};

std::unique_ptr<WindowFiles> g_window;

// One main window at a time: one of another size goes first.
WindowFiles& ShownWindow(int count) {
    if (!g_window || g_window->files != count) {
        g_window.reset();
        g_window = std::make_unique<WindowFiles>(count);
    }
    return *g_window;
}

// The shown window's rename page with `count` files listed; null (the bench
// skipped with the reason) when the window did not list them.
rg_WenJianGaiMingJieMianLei* ShownPage(benchmark::State& state, int count = kShownFiles) {
    WindowFiles& w = ShownWindow(count);
    if (!w.Page() || w.window->FileList.GetRowCount() != count) {
        state.SkipWithError("the window did not list the files");
        return nullptr;
    }
    return w.Page();
}

void BM_RenameWindowRunStopped(benchmark::State& state) {
    rg_WenJianGaiMingJieMianLei* const shownPage = ShownPage(state);
    if (!shownPage) {
        return;
    }
    rg_WenJianGaiMingJieMianLei& page = *shownPage;
    for (auto _ : state) {
        RunStopped(page);
        state.PauseTiming();
        if (page.RenameLog.size() < kShownStopAt || page.RenameLog.size() > kShownStopAt + 100) {
            state.SkipWithError("the run did not stop where it was asked to");
        }
        Press(page.UndoButton);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kShownStopAt));
}
BENCHMARK(BM_RenameWindowRunStopped)->Unit(benchmark::kMillisecond);

void BM_RenameWindowUndo(benchmark::State& state) {
    rg_WenJianGaiMingJieMianLei* const shownPage = ShownPage(state);
    if (!shownPage) {
        return;
    }
    rg_WenJianGaiMingJieMianLei& page = *shownPage;
    for (auto _ : state) {
        state.PauseTiming();
        RunStopped(page);
        state.ResumeTiming();
        Press(page.UndoButton);
        state.PauseTiming();
        if (!page.RenameLog.empty()) {
            state.SkipWithError("not every rename was undone");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kShownStopAt));
}
BENCHMARK(BM_RenameWindowUndo)->Unit(benchmark::kMillisecond);

constexpr int kWindowRunFiles = 8000;

// A whole rename run in the shown main window over its 8,000 rows; the undo
// that puts the names back is not timed.
void BM_RenameWindowRun(benchmark::State& state) {
    rg_WenJianGaiMingJieMianLei* const shownPage = ShownPage(state, kWindowRunFiles);
    if (!shownPage) {
        return;
    }
    rg_WenJianGaiMingJieMianLei& page = *shownPage;
    for (auto _ : state) {
        Press(page.RenameButton);
        state.PauseTiming();
        if (page.RenameLog.size() != static_cast<std::size_t>(kWindowRunFiles)) {
            state.SkipWithError("not every file was renamed");
        }
        Press(page.UndoButton);
        if (!page.RenameLog.empty()) {
            state.SkipWithError("not every rename was undone");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kWindowRunFiles));
}
BENCHMARK(BM_RenameWindowRun)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rg_ui::CApplication application(argc, argv);
    RegisterIconResources();
    rg_ui::seams::ScriptMessageBoxAnswers({});
    // The "完成" wait after a full success passes at once: each of its
    // sleeps moves the clock on by a second. Otherwise the clock is the real
    // one, which the progress paints follow.
    static std::uint64_t skipped = 0;
    SetSleeperForTests([](int) { skipped += 1000; });
    SetClockForTests([] {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) +
               skipped;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_fixture.reset();
    g_shown.reset();
    g_window.reset();
    ResetClockAndSleeperForTests();
    benchmark::Shutdown();
    return 0;
}
