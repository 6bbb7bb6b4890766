// Listing a large folder and renaming many files in one folder.
// BENCH_LIST_DIR and BENCH_MOVE_DIR name prepared folders (see compare_files.sh);
// without them the fixtures are created under /tmp and removed afterwards.

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kListCount = 100000;
constexpr int kMoveCount = 10000;

// Returns the folder named by `env` as it stands when that variable is set and non-empty, creating
// no files in it; otherwise makes a unique folder under /tmp holding `count` one-byte files,
// file_0.txt up to file_{count-1}.txt, and aborts on any failure so that no benchmark runs on a
// partial fixture.
std::string MakeFixture(const char* env, const char* prefix, int count) {
    if (const char* given = std::getenv(env); given && given[0])
        return given;
    std::string folder = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    for (int i = 0; i < count; ++i) {
        const std::string name = folder + "/file_" + std::to_string(i) + ".txt";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || write(fd, "x", 1) != 1)
            std::abort();
        close(fd);
    }
    return folder;
}

struct Fixtures {
    std::string listFolder = MakeFixture("BENCH_LIST_DIR", "rg-bench-list", kListCount);
    std::string moveFolder = MakeFixture("BENCH_MOVE_DIR", "rg-bench-move", kMoveCount);
    // Cleanup depends only on whether the variable is set: a folder named by the caller is never
    // removed.
    bool ownList = !std::getenv("BENCH_LIST_DIR");
    bool ownMove = !std::getenv("BENCH_MOVE_DIR");
    ~Fixtures() {
        std::error_code ignored;
        if (ownList)
            std::filesystem::remove_all(listFolder, ignored);
        if (ownMove)
            std::filesystem::remove_all(moveFolder, ignored);
    }
};

// A function-local static, so both fixtures are built once, on the first benchmark that asks, and
// removed when the program exits.
Fixtures& GetFixtures() {
    static Fixtures fixtures;
    return fixtures;
}

// One-level listing with size and modification time, as find -printf "%s %T@" does.
void BM_ListFolderWithSizeAndTime(benchmark::State& state) {
    const CWString folder = NativeToPath(GetFixtures().listFolder);
    std::vector<FolderEntry> entries;
    // Reserved once outside the timed loop; clear() keeps that capacity, so later listings do not
    // regrow the vector.
    entries.reserve(kListCount + 16);
    for (auto _ : state) {
        entries.clear();
        if (!ListFolderEntries(folder, u"*", entries))
            state.SkipWithError("listing failed");
        std::int64_t sum = 0;
        // Reads each entry's size and time so the listing's result is used and cannot be dropped.
        for (const FolderEntry& e : entries)
            sum += e.size + e.writeTime.seconds;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
// Reports wall time, so time spent waiting in the file system counts as well as CPU time.
BENCHMARK(BM_ListFolderWithSizeAndTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 no-replace moves in one folder per iteration (there, then back on the next).
void BM_MoveNoReplace(benchmark::State& state) {
    const CWString folder = NativeToPath(GetFixtures().moveFolder);
    std::vector<CWString> plain, moved;
    // Both path lists are built before timing, so only the moves are measured.
    for (int i = 0; i < kMoveCount; ++i) {
        const CWString number = CWString::FromUtf8(std::to_string(i));
        plain.push_back(folder + u"/file_" + number + u".txt");
        moved.push_back(folder + u"/moved_" + number + u".txt");
    }
    bool forward = true;
    for (auto _ : state) {
        // Iterations alternate direction: the first renames file_N to moved_N, the second renames
        // them back.
        const auto& from = forward ? plain : moved;
        const auto& to = forward ? moved : plain;
        for (int i = 0; i < kMoveCount; ++i) {
            if (!MoveFileNoReplace(from[i], to[i])) {
                state.SkipWithError("move failed");
                return;
            }
        }
        forward = !forward;
    }
    // After an odd number of iterations (for example 3), the files are still named moved_N, so
    // they are moved back here.
    if (!forward) { // leave the fixture as it was
        for (int i = 0; i < kMoveCount; ++i)
            MoveFileNoReplace(moved[i], plain[i]);
    }
}
BENCHMARK(BM_MoveNoReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
