// The directory tree on a large folder: the first expansion of a folder of
// 20,000 sub-folders (listing plus one sub-folder probe per child), and
// FindPath down 10 levels of 200 sibling folders each, every level listed on
// the way. Both start at the "桌面" node: HOME points into the bench tree.
// BENCH_TREE_DIR names a prepared tree (see compare_directory_tree.sh);
// without it the tree is created under /tmp and removed afterwards.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kBigFolders = 20000;
constexpr int kLevels = 10;
constexpr int kSiblings = 200;

// HOME/Desktop/big/f<i> (every other one holds a sub-folder, each a file) and
// HOME/Desktop/chain/l1/.../l10 with 199 more siblings per level.
void MakeTree(const std::string& root) {
    namespace fs = std::filesystem;
    const std::string desktop = root + "/home/Desktop";
    for (int i = 0; i < kBigFolders; ++i) {
        const std::string folder = desktop + "/big/f" + std::to_string(i);
        fs::create_directories(i % 2 == 0 ? folder + "/sub" : folder);
        std::ofstream(folder + "/file.txt") << "x";
    }
    std::string level = desktop + "/chain";
    for (int l = 1; l <= kLevels; ++l) {
        for (int s = 1; s < kSiblings; ++s) {
            fs::create_directories(level + "/s" + std::to_string(s) + "/sub");
        }
        level += "/l" + std::to_string(l);
        fs::create_directories(level);
    }
}

struct BenchWorld {
    std::string root;
    bool owned = false;
    BenchWorld() {
        if (const char* given = std::getenv("BENCH_TREE_DIR"); given && given[0]) {
            root = given;
        } else {
            root = "/tmp/rg-bench-dirtree-XXXXXX";
            if (!mkdtemp(root.data()))
                std::abort();
            MakeTree(root);
            owned = true;
        }
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        std::filesystem::create_directories(root + "/program");
        SetProgramFolderForTests(NativeToPath(root + "/program"));
    }
    ~BenchWorld() {
        if (owned) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
    CWString Path(const std::string& name) const { return NativeToPath(root + "/home/Desktop/" + name); }
};

BenchWorld& World() {
    static BenchWorld world;
    return world;
}

void BM_ExpandFolderOf20000Subfolders(benchmark::State& state) {
    BenchWorld& world = World();
    rg_QiaolunMuLuShuKuang1 tree;
    tree.TreeBox.NoIndexJobs = 1;
    tree.FillSpecialFolders();
    const int big = tree.FindPath(world.Path("big"));
    if (big < 0) {
        state.SkipWithError("tree not found");
        return;
    }
    CMemBlock placeholder;
    tree.TreeBox.Store.BuildNodeRecord(placeholder, u"+", -1, -1, tree.TreeBox.Store.GetNodeLevel(big) + 1);
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.TreeBox.Store.ReplaceSubtree(big, 2, placeholder, 1);
        state.ResumeTiming();
        // What the tree does on the user's first expansion (no window here, so no event).
        tree.IsExpanding = 1;
        tree.ExpandFolderNode(big);
        tree.IsExpanding = 0;
        children = tree.TreeBox.GetNodeCount();
    }
    state.counters["nodes"] = children;
}
BENCHMARK(BM_ExpandFolderOf20000Subfolders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindPathTenLevels(benchmark::State& state) {
    BenchWorld& world = World();
    std::string deep = "chain";
    for (int l = 1; l <= kLevels; ++l) {
        deep += "/l" + std::to_string(l);
    }
    const CWString path = world.Path(deep);
    rg_QiaolunMuLuShuKuang1 tree;
    tree.TreeBox.NoIndexJobs = 1;
    for (auto _ : state) {
        state.PauseTiming();
        tree.FillSpecialFolders(); // nothing below "桌面" listed yet
        state.ResumeTiming();
        if (tree.FindPath(path) < 0) {
            state.SkipWithError("path not found");
            return;
        }
    }
}
BENCHMARK(BM_FindPathTenLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
