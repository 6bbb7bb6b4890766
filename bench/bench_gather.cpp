// Gathering the files of many sub-folders into one folder without losing any:
// the main window's "一键归父" step (FileGatherer). BENCH_GATHER_DIR names a
// prepared folder whose sub-folders are gathered (see compare_gather.sh);
// without it a fixture of 100 sub-folders x 200 files, every name found in
// each sub-folder, is made under /tmp. Each iteration gathers a fresh copy.

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "mainwindow/detail/FileOperations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 200;

std::string MakeTree() {
    std::string root = "/tmp/rg-bench-gather-XXXXXX";
    if (!mkdtemp(root.data()))
        std::abort();
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = root + "/sub_" + std::to_string(f);
        std::filesystem::create_directory(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::string name = folder + "/file_" + std::to_string(i) + ".txt";
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                std::abort();
            close(fd);
        }
    }
    return root;
}

void BM_GatherSameNamedFiles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = MakeTree();
        std::vector<CWString> files;
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i)
                files.push_back(
                    NativeToPath(root + "/sub_" + std::to_string(f) + "/file_" + std::to_string(i) + ".txt"));
        state.ResumeTiming();
        fileops_detail::FileGatherer gatherer(NativeToPath(root), false);
        CWString got;
        for (const CWString& file : files)
            if (!gatherer.Gather(file, got).Ok())
                std::abort();
        state.PauseTiming();
        std::filesystem::remove_all(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_GatherSameNamedFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
