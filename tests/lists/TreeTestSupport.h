#pragma once
// Shared helpers of the tree store tests: a recording host, a plain model of
// a tree (levels in display order) answering every relation by a scan, and
// a deterministic random tree.

#include "lists/TreeNodeStore.h"

#include <random>
#include <string>
#include <vector>

struct RecordingTreeHost final : ITreeNodeStoreHost {
    int repaints = 0;
    int removals = 0;
    int clears = 0;
    std::vector<int> scrolledTo;
    struct Appended {
        CWString text;
        int icon, userValue, state, level;
    };
    std::vector<Appended> appended;

    void RepaintTree() override { ++repaints; }
    void NodesRemoved() override { ++removals; }
    void NodeAppended(const CWString& text, int icon, int userValue, int state, int level) override {
        appended.push_back({text, icon, userValue, state, level});
    }
    void ScrollNodeIntoView(int index) override { scrolledTo.push_back(index); }
    void StoreCleared() override { ++clears; }
};

// The answers a plain scan of the levels gives.
struct TreeModel {
    std::vector<int> levels;

    int Count() const { return static_cast<int>(levels.size()); }
    int Descendants(int i) const {
        int n = 0;
        for (int j = i + 1; j < Count() && levels[j] > levels[i]; ++j)
            ++n;
        return n;
    }
    int Parent(int i) const {
        for (int j = i - 1; j >= 0; --j)
            if (levels[j] < levels[i])
                return j;
        return -1;
    }
    int PreviousSibling(int i) const {
        for (int j = i - 1; j >= 0 && levels[j] >= levels[i]; --j)
            if (levels[j] == levels[i])
                return j;
        return -1;
    }
    int NextSibling(int i) const {
        for (int j = i + 1; j < Count() && levels[j] >= levels[i]; ++j)
            if (levels[j] == levels[i])
                return j;
        return -1;
    }
    int TopAncestor(int i) const {
        int top = -1;
        for (int p = Parent(i); p >= 0; p = Parent(p))
            top = p;
        return top;
    }
};

// A pre-order tree of `count` nodes: each level at most one deeper than the
// one before. Texts vary in length.
inline TreeModel FillRandomTree(TreeNodeStore& store, int count, unsigned seed) {
    std::mt19937 random(seed);
    TreeModel model;
    int level = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            level = static_cast<int>(random() % static_cast<unsigned>(level + 2));
        if (level > 12)
            level = 12;
        std::u16string text = u"节点" + std::u16string(static_cast<std::size_t>(random() % 9), u'x');
        text += static_cast<char16_t>(u'0' + i % 10);
        store.AppendNode(text, i % 5, i, static_cast<int>(random() % 4), level);
        model.levels.push_back(level);
    }
    return model;
}
