// The tree box's node store on a tree of 100,000 nodes: building, inserting,
// finding by index, relations with and without the background indexes,
// expanding and collapsing, relabelling, building the indexes.
#include "lists/TreeNodeStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kNodes = 100000;

// 1000 folders of 99 files, the shape of a folder tree with wide folders.
void Fill(TreeNodeStore& store, int nodes = kNodes) {
    // Repainting is switched off before filling, so the appends time the store alone.
    store.AutoRepaint = 0;
    for (int i = 0; i < nodes; ++i) {
        // Every hundredth node (0, 100, ..., 99,900) is a folder, giving 1,000 folders with 99
        // files after each; the texts repeat every ten, e.g. node 123 is "文件 3.txt".
        const bool folder = i % 100 == 0;
        std::u16string text = folder ? u"文件夹 " : u"文件 ";
        text += std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u".txt";
        // The numeric arguments differ only by whether the node is a folder; i is passed as each
        // node's own value.
        store.AppendNode(text, folder ? 1 : 2, i, folder ? 2 : 0, folder ? 0 : 1);
    }
}

void WaitIndexes(TreeNodeStore& store) {
    // The jobs are started and then polled every 200 µs until all four indexes report ready, so
    // the indexed variants never time the unindexed path.
    store.StartIndexJobs();
    while (!(store.IsRecordIndexReady() && store.IsLastDescendantIndexReady() && store.IsParentIndexReady() &&
             store.IsSiblingIndexReady())) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_AppendNodes(benchmark::State& state) {
    for (auto _ : state) {
        TreeNodeStore store;
        Fill(store);
        benchmark::DoNotOptimize(store.GetNodeCount());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_AppendNodes)->Unit(benchmark::kMillisecond);

void BM_InsertNode(benchmark::State& state) {
    TreeNodeStore store;
    Fill(store);
    std::mt19937 random(1);
    for (auto _ : state) {
        // random() % 1000 × 100 always lands on a folder node; each round adds a node, so the tree
        // grows past 100,000 as the bench runs.
        const int folder = static_cast<int>(random() % 1000) * 100;
        benchmark::DoNotOptimize(store.InsertNode(folder, u"新文件.txt", 2, -1, 0, TreeNodeStore::NoBounds(), 1));
    }
}
BENCHMARK(BM_InsertNode)->Unit(benchmark::kMicrosecond);

void LocateRandom(benchmark::State& state, bool indexed) {
    TreeNodeStore store;
    Fill(store);
    if (indexed)
        WaitIndexes(store);
    std::mt19937 random(2);
    for (auto _ : state) {
        rg_ZhengShuShuZuLei bounds;
        // Fresh bounds each round, so no round reuses the previous lookup's result.
        benchmark::DoNotOptimize(store.LocateNode(static_cast<int>(random() % kNodes), bounds));
    }
}
void BM_LocateNode_Search(benchmark::State& state) {
    LocateRandom(state, false);
}
void BM_LocateNode_Indexed(benchmark::State& state) {
    LocateRandom(state, true);
}
BENCHMARK(BM_LocateNode_Search)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateNode_Indexed)->Unit(benchmark::kMicrosecond);

void FindByPath(benchmark::State& state, bool indexed) {
    // A path: parent, previous and next sibling, top ancestor of a random node.
    TreeNodeStore store;
    Fill(store);
    if (indexed)
        WaitIndexes(store);
    std::mt19937 random(3);
    for (auto _ : state) {
        rg_ZhengShuShuZuLei bounds, out, parentBounds;
        // The same random node is passed to all four relation queries in a round.
        const int node = static_cast<int>(random() % kNodes);
        benchmark::DoNotOptimize(store.GetParentNode(node, bounds, parentBounds));
        benchmark::DoNotOptimize(store.GetPreviousSibling(node, bounds, out));
        benchmark::DoNotOptimize(store.GetNextSibling(node, bounds, out));
        benchmark::DoNotOptimize(store.GetTopAncestor(node, bounds));
    }
}
void BM_Relations_Search(benchmark::State& state) {
    FindByPath(state, false);
}
void BM_Relations_Indexed(benchmark::State& state) {
    FindByPath(state, true);
}
BENCHMARK(BM_Relations_Search)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Relations_Indexed)->Unit(benchmark::kMicrosecond);

void ExpandCollapse(benchmark::State& state, bool indexed) {
    TreeNodeStore store;
    Fill(store);
    // The visible rows are collected once before timing, so the rounds time only the change to one
    // folder.
    store.RefreshVisibleRows();
    if (indexed)
        WaitIndexes(store); // expanding keeps the stamp, so they stay ready
    std::mt19937 random(4);
    for (auto _ : state) {
        const int folder = static_cast<int>(random() % 1000) * 100;
        // The same folder can be drawn again in later rounds, so rounds toggle a mix of folders.
        store.SetNodeExpanded(folder, 0, 1);
    }
    // Reports how many rows are visible after the last round, to show how much the toggles
    // changed.
    state.counters["rows"] = store.VisibleRowCount;
}
void BM_ExpandCollapse_Search(benchmark::State& state) {
    ExpandCollapse(state, false);
}
void BM_ExpandCollapse_Indexed(benchmark::State& state) {
    ExpandCollapse(state, true);
}
BENCHMARK(BM_ExpandCollapse_Search)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandCollapse_Indexed)->Unit(benchmark::kMicrosecond);

void BM_Relabel(benchmark::State& state) {
    TreeNodeStore store;
    Fill(store);
    std::mt19937 random(5);
    for (auto _ : state) {
        const int node = static_cast<int>(random() % kNodes);
        store.SetNodeTextAndState(node, random() % 2 ? u"改名后的较长名字.txt" : u"短.txt", TreeNodeStore::KeepCode,
                                  TreeNodeStore::KeepCode, TreeNodeStore::NoBounds(), 1);
    }
}
BENCHMARK(BM_Relabel)->Unit(benchmark::kMicrosecond);

void BM_CollectRows(benchmark::State& state) {
    TreeNodeStore store;
    Fill(store);
    for (auto _ : state) {
        // The stamp is reset before each refresh, so each round collects the rows again instead of
        // reusing the last collection.
        store.VisibleRowStamp = -1;
        store.RefreshVisibleRows();
    }
    state.counters["rows"] = store.VisibleRowCount;
}
BENCHMARK(BM_CollectRows)->Unit(benchmark::kMillisecond);

void BM_BuildAllIndexes(benchmark::State& state) {
    TreeNodeStore store;
    Fill(store);
    for (auto _ : state) {
        // Inserting one node before each wait makes all four indexes build again in every round,
        // on a tree that grows by one node per round.
        store.InsertNode(-1, u"x", -1, -1, 0, TreeNodeStore::NoBounds(), 1);
        WaitIndexes(store);
    }
}
// Real time is used because the index jobs run on other threads while this thread only sleeps, so
// this thread's CPU time would miss most of the work.
BENCHMARK(BM_BuildAllIndexes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
