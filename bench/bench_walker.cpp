// Walking a tree of 200,000 files in 200 folders with the folder walker,
// reading each file's size and times from its listing event; and the same
// walk, and the bare listings, with folders listed in name order (as the
// program lists them) beside readdir's own order, to show what the order costs.
// BENCH_WALK_DIR names a prepared tree (see compare_walker.sh); without it
// the tree is created under /tmp and removed afterwards.

#include "base/FileSystem.h"
#include "core/rg_QiaolunBianLiZiMuLuLei.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 1000;

std::string MakeTree() {
    std::string root = "/tmp/rg-bench-walk-XXXXXX";
    if (!mkdtemp(root.data()))
        std::abort();
    const std::string bytes(256, 'x');
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = root + "/folder_" + std::to_string(f);
        if (mkdir(folder.c_str(), 0755) != 0)
            std::abort();
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::string name = folder + "/file_" + std::to_string(i) + ".dat";
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            const std::size_t size = static_cast<std::size_t>(i % 200);
            if (fd < 0 || write(fd, bytes.data(), size) != static_cast<ssize_t>(size))
                std::abort();
            const timespec times[2] = {{1600000000 + i, 0}, {1500000000 + f * 1000 + i, 0}};
            futimens(fd, times);
            close(fd);
        }
    }
    return root;
}

struct Tree {
    bool own = !std::getenv("BENCH_WALK_DIR");
    std::string root = own ? MakeTree() : std::getenv("BENCH_WALK_DIR");
    ~Tree() {
        std::error_code ignored;
        if (own)
            std::filesystem::remove_all(root, ignored);
    }
};

Tree& GetTree() {
    static Tree tree;
    return tree;
}

// Sums what a file list needs of every entry: its path, size and times, read
// with the names (ListDetails) or, without details, asked for per path.
struct Reader : CBaseObject {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    double latest = 0;
    rg_QiaolunBianLiZiMuLuLei walker;
    CEventReceiverHandle receiver{this};

    Reader() {
        walker.FilesListed.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString&) {
                auto* self = static_cast<Reader*>(owner);
                const std::int32_t count = list.GetCount();
                for (std::int32_t i = 0; i < count; ++i) {
                    const CWString path = list.GetItem(i);
                    benchmark::DoNotOptimize(path.GetText());
                    FileTimes times{};
                    if (const FolderEntry* entry = self->walker.GetListedEntryDetails(i)) {
                        self->bytes += entry->size;
                        times.write = entry->writeTime.ToOleDate();
                        times.creation = entry->creationTime.ToOleDate();
                    } else {
                        GetPathTimes(path, times);
                        self->bytes += GetPathSize(path);
                    }
                    self->latest = times.write > self->latest ? times.write : self->latest;
                }
                self->files += count;
                return 0;
            },
            receiver);
    }
};

// state.range(0): 1 reads the details with the names, 0 asks per path.
void BM_WalkTreeWithSizesAndTimes(benchmark::State& state) {
    const CWString root = CWString::FromUtf8(GetTree().root);
    std::int64_t files = 0;
    for (auto _ : state) {
        Reader reader;
        reader.walker.ListDetails = state.range(0) != 0;
        reader.walker.WalkFolder(root, u"*", true, CWString(), 0, false);
        benchmark::DoNotOptimize(reader.bytes);
        benchmark::DoNotOptimize(reader.latest);
        files = reader.files;
    }
    if (files != static_cast<std::int64_t>(kFolders) * kFilesPerFolder)
        state.SkipWithError("the walk missed files");
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_WalkTreeWithSizesAndTimes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The walk alone: names through the listing event.
void BM_WalkTreeNamesOnly(benchmark::State& state) {
    const CWString root = CWString::FromUtf8(GetTree().root);
    struct Counter : CBaseObject {
        std::int64_t files = 0;
        rg_QiaolunBianLiZiMuLuLei walker;
        CEventReceiverHandle receiver{this};
    };
    for (auto _ : state) {
        Counter counter;
        counter.walker.FilesListed.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString&) {
                static_cast<Counter*>(owner)->files += list.GetCount();
                return 0;
            },
            counter.receiver);
        counter.walker.WalkFolder(root, u"*", true, CWString(), 0, false);
        benchmark::DoNotOptimize(counter.files);
    }
}
BENCHMARK(BM_WalkTreeNamesOnly)->Unit(benchmark::kMillisecond);

// Lists in readdir's order for the benchmark's life when `ordered` is false.
struct ListingOrderChoice {
    explicit ListingOrderChoice(bool ordered) { SetListingOrderForTests(ordered); }
    ~ListingOrderChoice() { SetListingOrderForTests(true); }
};

// state.range(0): 1 name order, 0 readdir's order; range(1): 1 details with the names.
void BM_WalkTreeListingOrder(benchmark::State& state) {
    const ListingOrderChoice order(state.range(0) != 0);
    const CWString root = CWString::FromUtf8(GetTree().root);
    std::int64_t files = 0;
    for (auto _ : state) {
        Reader reader;
        reader.walker.ListDetails = state.range(1) != 0;
        reader.walker.WalkFolder(root, u"*", true, CWString(), 0, false);
        benchmark::DoNotOptimize(reader.bytes);
        files = reader.files;
    }
    if (files != static_cast<std::int64_t>(kFolders) * kFilesPerFolder)
        state.SkipWithError("the walk missed files");
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_WalkTreeListingOrder)
    ->ArgNames({"ordered", "details"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The 200 folders' listings alone, names only: where the order's share is largest.
void BM_ListFoldersListingOrder(benchmark::State& state) {
    const ListingOrderChoice order(state.range(0) != 0);
    std::vector<CWString> folders;
    for (int f = 0; f < kFolders; ++f)
        folders.push_back(CWString::FromUtf8(GetTree().root + "/folder_" + std::to_string(f)));
    const NamePatternList everything(u"*");
    ListOptions options;
    options.details = false;
    std::vector<FolderEntry> entries;
    std::int64_t listed = 0;
    for (auto _ : state) {
        listed = 0;
        for (const CWString& folder : folders) {
            entries.clear();
            ListFolderEntries(folder, everything, entries, options);
            listed += static_cast<std::int64_t>(entries.size());
        }
        benchmark::DoNotOptimize(entries.data());
    }
    if (listed != static_cast<std::int64_t>(kFolders) * kFilesPerFolder)
        state.SkipWithError("the listings missed files");
    state.SetItemsProcessed(state.iterations() * listed);
}
BENCHMARK(BM_ListFoldersListingOrder)->ArgName("ordered")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
