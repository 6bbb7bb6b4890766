// Classifying 100,000 files into batches of 1,000 by moving them, through
// the classification window's run (offscreen, the message pump running once
// per file), side by side with its floor: a plain loop of renameat2 with
// RENAME_NOREPLACE over the same moves, one mkdir per batch.
// The files are made afresh before each run, outside the timed part.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 100,000 files in batches of 1,000 give the 100 output folders that CheckMoved counts.
constexpr int kFiles = 100000;
constexpr int kBatch = 1000;

std::string Root() {
    // The root is made once per process, under BENCH_CLASSIFY_DIR or /tmp, and main removes it
    // after all benchmarks; the process aborts if it cannot be made.
    static const std::string root = [] {
        const char* dir = std::getenv("BENCH_CLASSIFY_DIR");
        std::string pattern = std::string(dir ? dir : "/tmp") + "/rg-bench-classify-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return root;
}

std::string Name(int i) {
    char name[32];
    // Six digits with zero padding: index 42 becomes file_000042.dat, so name order follows index
    // order.
    std::snprintf(name, sizeof name, "file_%06d.dat", i);
    return name;
}

// A fresh source folder of kFiles empty files and no output folder.
void MakeFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(Root() + "/src", ignored);
    std::filesystem::remove_all(Root() + "/out", ignored);
    std::filesystem::create_directories(Root() + "/src");
    for (int i = 0; i < kFiles; ++i) {
        // O_EXCL fails on a leftover file, so the remove_all calls above must run first.
        const int fd = open((Root() + "/src/" + Name(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            std::abort();
        close(fd);
    }
}

void CheckMoved(benchmark::State& state) {
    std::size_t batches = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Root() + "/out")) {
        (void)entry;
        ++batches;
    }
    // Only the number of batch folders in out is checked, together with an empty src.
    if (batches != kFiles / kBatch || !std::filesystem::is_empty(Root() + "/src"))
        state.SkipWithError("the files did not all arrive");
}

void BM_RenameNoReplaceFloor(benchmark::State& state) {
    // Every path is built before the loop, so building strings stays out of the timed part. Batch
    // folders are numbered from 1: i 0..999 go to out/1 and i 1000 to out/2.
    std::vector<std::string> from, to, folders;
    for (int i = 0; i < kFiles; ++i) {
        if (i % kBatch == 0)
            folders.push_back(Root() + "/out/" + std::to_string(i / kBatch + 1));
        from.push_back(Root() + "/src/" + Name(i));
        to.push_back(folders.back() + "/" + Name(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        MakeFiles();
        state.ResumeTiming();
        mkdir((Root() + "/out").c_str(), 0755);
        for (int i = 0; i < kFiles; ++i) {
            if (i % kBatch == 0)
                mkdir(folders[static_cast<std::size_t>(i / kBatch)].c_str(), 0755);
            // RENAME_NOREPLACE fails instead of overwriting; any failed move aborts the run.
            if (renameat2(AT_FDCWD, from[static_cast<std::size_t>(i)].c_str(), AT_FDCWD,
                          to[static_cast<std::size_t>(i)].c_str(), RENAME_NOREPLACE) != 0)
                std::abort();
        }
    }
    CheckMoved(state);
}
// A single run of 100,000 moves; each iteration would remake every file.
BENCHMARK(BM_RenameNoReplaceFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

class ListAccess final : public rg_MainWindowAccess {
public:
    explicit ListAccess(CWinForm& form) : m_form(form) {}
    CWinForm& MainForm() override { return m_form; }
    // The window is handed the source files in index order, as the floor moves them.
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) override {
        paths.Clear(kFiles);
        for (int i = 0; i < kFiles; ++i)
            paths.Append(NativeToPath(Root() + "/src/" + Name(i)));
    }
    CWinForm* GetNotepadForm() override { return nullptr; }

private:
    CWinForm& m_form;
};

void BM_ClassifyWindowMove(benchmark::State& state) {
    std::filesystem::create_directories(Root() + "/program");
    SetProgramFolderForTests(NativeToPath(Root() + "/program"));
    RegisterIconResources();
    rg_WenJianGuiLeiChuangKouLei window;
    ListAccess access(window);
    MainWindowPointer = &access;
    window.CreateForm();
    // The template and batch size are set to the floor's layout, out/<batch>/<name>, so CheckMoved
    // counts the same 100 folders.
    window.TemplateCombo.SelectByText(NativeToPath(Root() + "/out") + u"/[批次]/[文件名]");
    window.BatchSizeCombo.SelectByText(CWString(u"1000"));
    // Simulation off, so the files are really moved.
    window.SimulateCheck.Checked = 0;
    // The real pump, except that the summary at the end is closed at once.
    using Clock = std::chrono::steady_clock;
    Clock::time_point summaryShown;
    // The pump is replaced: while the input box has a window, it records the time and destroys the
    // box; otherwise it processes events. summaryShown is captured by reference and stays alive
    // through the loop.
    SetMessagePumpForTests([&summaryShown] {
        if (GetProgramInputBox().HasWindow()) {
            summaryShown = Clock::now();
            GetProgramInputBox().DestroyWnd();
        } else {
            QCoreApplication::processEvents();
        }
    });
    for (auto _ : state) {
        state.PauseTiming();
        MakeFiles();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        window.MoveRunButton.Clicked.Fire(&window.MoveRunButton);
        const Clock::time_point end = Clock::now();
        // The summary window is made once per run, whatever the run's size.
        state.counters["files_ms"] = std::chrono::duration<double, std::milli>(summaryShown - start).count();
        state.counters["summary_ms"] = std::chrono::duration<double, std::milli>(end - summaryShown).count();
    }
    // The default pump is restored before the window goes out of scope.
    SetMessagePumpForTests({});
    if (window.ClassifiedCount != kFiles)
        state.SkipWithError("not every file was classified");
    CheckMoved(state);
    // access is local to this function, so the global pointer must not outlive it.
    MainWindowPointer = nullptr;
}
BENCHMARK(BM_ClassifyWindowMove)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a QT_QPA_PLATFORM value that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
    return 0;
}
