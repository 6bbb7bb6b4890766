// Node relations and states: parents and siblings at the edges, expanding,
// checking, relabelling, revealing, and the visible-row list kept in step.
#include "lists/TreeNodeStore.h"

#include "tests/lists/TreeTestSupport.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Values(const rg_ZhengShuShuZuLei& array) {
    return std::vector<int>(array.begin(), array.end());
}

// Rows are numbered from 1, and GetRowNode gives -1 past the last row, which ends the walk.
std::vector<int> VisibleNodes(const TreeNodeStore& store) {
    std::vector<int> nodes;
    for (int row = 1; store.GetRowNode(row) >= 0; ++row)
        nodes.push_back(store.GetRowNode(row));
    return nodes;
}

// 0 A, 1 A1, 2 A1a, 3 A2, 4 B, 5 B1
void FillSix(TreeNodeStore& store) {
    // All six nodes are appended with state 0, so every one starts collapsed.
    const int levels[] = {0, 1, 2, 1, 0, 1};
    const char16_t* texts[] = {u"A", u"A1", u"A1a", u"A2", u"B", u"B1"};
    for (int i = 0; i < 6; ++i)
        store.AppendNode(texts[i], -1, 0, 0, levels[i]);
}

TEST(TreeNodeRelations, ParentsAndSiblingsAtTheEdges) {
    TreeNodeStore store;
    store.InsertNode(-1, u"A");
    store.InsertNode(0, u"B");
    rg_ZhengShuShuZuLei bounds, parentBounds;
    rg_ZhengShuLei position;
    // A root has no parent: the result is -1, and the parent's bounds and the position are all -1
    // too.
    EXPECT_EQ(store.GetParentNode(0, bounds, parentBounds, position), -1);
    EXPECT_EQ(Values(parentBounds), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(position.Value, -1);
    bounds.RemoveAll();
    EXPECT_EQ(store.GetParentNode(1, bounds, parentBounds, position), 0);
    EXPECT_EQ(Values(parentBounds), (std::vector<int>{0, 31, 0}));
    // The position is the offset of the parent's marker. "A" takes bytes 0 and 1, so its marker
    // starts at 2, the same value FindParentMarker gives.
    EXPECT_EQ(position.Value, 2);
    EXPECT_EQ(store.FindParentMarker(1), 2);
    EXPECT_EQ(store.FindParentMarker(0), -1);

    TreeNodeStore six;
    FillSix(six);
    rg_ZhengShuShuZuLei out;
    struct Row {
        const char* name;
        int node, previous, next, top, hasChildren;
    };
    // Siblings share a level and a parent. The top ancestor is -1 for a root, and HasChildren is 1
    // only when the next node is deeper.
    const Row rows[] = {
        {"first node", 0, -1, 4, -1, 1},     {"first child", 1, -1, 3, 0, 1},  {"grandchild", 2, -1, -1, 0, 0},
        {"last child of A", 3, 1, -1, 0, 0}, {"second root", 4, 0, -1, -1, 1}, {"last node", 5, -1, -1, 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rg_ZhengShuShuZuLei b;
        EXPECT_EQ(six.GetPreviousSibling(row.node, b, out), row.previous);
        EXPECT_EQ(six.GetNextSibling(row.node, b, out), row.next);
        EXPECT_EQ(six.HasChildren(row.node, b), row.hasChildren);
        rg_ZhengShuShuZuLei own;
        EXPECT_EQ(six.GetTopAncestor(row.node, own), row.top);
        rg_ZhengShuShuZuLei located;
        six.LocateNode(row.node, located);
        EXPECT_EQ(Values(own), Values(located)); // left holding the node's own bounds
    }
    // A2's next sibling at level 1 lives under B: not a sibling.
    EXPECT_EQ(six.GetNextSibling(3, TreeNodeStore::NoBounds(), out), -1);
    // The first node at level 1 with icon -1 is A1; no node at level 0 has icon 2.
    EXPECT_EQ(six.FindNodeByLevelAndIcon(1, -1), 1);
    EXPECT_EQ(six.FindNodeByLevelAndIcon(0, 2), -1);
}

TEST(TreeNodeRelations, StateCodesToggleExpandAndCollapse) {
    struct Row {
        const char* name;
        int before;
        int expand, toggle; // SetNodeExpanded arguments
        int after;
    };
    // Value 2 marks expansion and value 1 survives every change. So toggle swaps 0 with 2 and 1
    // with 3, expand only adds 2, collapse only removes it, and 7 is left unchanged.
    const Row rows[] = {
        {"toggle 1", 1, 0, 1, 3},       {"toggle 3", 3, 0, 1, 1},   {"toggle 0", 0, 0, 1, 2},
        {"toggle 2", 2, 0, 1, 0},       {"toggle 7", 7, 0, 1, 7},   {"expand 1", 1, 1, 0, 3},
        {"expand 0", 0, 1, 0, 2},       {"collapse 2", 2, 0, 0, 0}, {"collapse 3", 3, 0, 0, 1},
        {"expand 2 again", 2, 1, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TreeNodeStore store;
        store.AppendNode(u"n", 0, 0, row.before, 0);
        EXPECT_EQ(store.SetNodeExpanded(0, row.expand, row.toggle), 1);
        EXPECT_EQ(store.GetNodeState(0), row.after);
        store.SetNodeTextAndState(0, std::nullopt, row.before, TreeNodeStore::KeepCode);
        // StepCode toggles the same way SetNodeExpanded does with toggle on; any other code is
        // written as the new state.
        EXPECT_EQ(store.SetNodeTextAndState(0, std::nullopt, row.toggle ? TreeNodeStore::StepCode : row.after,
                                            TreeNodeStore::KeepCode),
                  1);
        EXPECT_EQ(store.GetNodeState(0), row.after);
    }
    TreeNodeStore store;
    // On an empty store both setters report 0.
    EXPECT_EQ(store.SetNodeExpanded(0, 1, 0), 0);
    EXPECT_EQ(store.SetNodeTextAndState(0, u"x", 2, 1), 0);
}

TEST(TreeNodeRelations, CheckCodesAdvanceThroughTheCycle) {
    struct Row {
        const char* name;
        int checkStateCount;
        std::vector<int> cycle; // start, then each advance
    };
    // Advancing wraps to 0 after the last state. With three states a check of 3 stays put, while
    // with two states a 2 goes back to 0.
    const Row rows[] = {
        {"two states", 2, {0, 1, 0}},
        {"three states", 3, {0, 1, 2, 0}},
        {"no check box stays", 3, {3, 3}},
        {"two states from the third", 2, {2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TreeNodeStore store;
        store.CheckStateCount = row.checkStateCount;
        store.AppendNode(u"n", 0, 0, 0, 0);
        store.SetNodeCheck(0, row.cycle[0], 0);
        for (std::size_t i = 1; i < row.cycle.size(); ++i) {
            EXPECT_EQ(store.SetNodeCheck(0, 0, 1), 1);
            EXPECT_EQ(store.GetNodeCheck(0), row.cycle[i]) << i;
        }
    }
}

TEST(TreeNodeRelations, RelabelWithAStateChangesTheHeaderNotTheText) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    store.AppendNode(u"A", 0, 0, 0, 0);
    store.AppendNode(u"B", 0, 0, 0, 1);
    rg_ZhengShuShuZuLei bounds;
    store.LocateNode(0, bounds);
    // The new text is 8 units, or 16 bytes, so the record grows to 16 + 4 + 26 = 46 bytes and B's
    // record moves after it.
    EXPECT_EQ(store.SetNodeTextAndState(0, u"\u0102\u0304longer", 3, 2, bounds), 1);
    EXPECT_EQ(store.GetNodeText(0), CWString(u"\u0102\u0304longer"));
    EXPECT_EQ(store.GetNodeState(0), 3);
    EXPECT_EQ(store.GetNodeCheck(0), 2);
    EXPECT_EQ(store.GetNodeText(1), CWString(u"B"));
    EXPECT_EQ(store.GetNodeLevel(1), 1);
    // The caller's bounds follow the longer record.
    EXPECT_EQ(bounds.GetAt(1), 16 + 4 + 26 - 1);
    EXPECT_EQ(host.repaints, 1);
    // Keep codes as -1 and 0xFF, and a text only.
    EXPECT_EQ(store.SetNodeTextAndState(1, u"", -1, 0xFF, TreeNodeStore::NoBounds(), 1), 1);
    EXPECT_EQ(store.GetNodeText(1), CWString());
    EXPECT_EQ(store.GetNodeState(1), 0);
    EXPECT_EQ(host.repaints, 1);
}

TEST(TreeNodeRelations, ExpandAndCollapseKeepTheVisibleRowsInStep) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    FillSix(store);
    // With every node collapsed, only the roots A and B are rows.
    ASSERT_TRUE(store.RefreshVisibleRows());
    EXPECT_EQ(VisibleNodes(store), (std::vector<int>{0, 4}));
    EXPECT_EQ(store.VisibleRowCount, 2);
    EXPECT_EQ(store.GetRowNumber(4), 2);
    // A hidden node has no row entry, yet GetRowNumber still returns 1, so the number alone does
    // not show whether a node is visible.
    EXPECT_EQ(store.GetRowNumber(2), 1); // no entry
    // Node 4's entry is the second in the list, and FindRowEntry gives 6, the width of one 6-byte
    // entry as CollectRows writes them.
    EXPECT_EQ(store.FindRowEntry(4), 6);
    EXPECT_EQ(store.GetRowNode(3), -1);
    EXPECT_EQ(store.GetRowNode(0), -1);

    struct Step {
        const char* name;
        int node, expand;
        std::vector<int> rows;
    };
    // Expanding A shows A1 and A2 but not A1a while A1 is collapsed. Collapsing A hides all three,
    // and expanding A again brings back A1a because A1 stayed expanded.
    const Step steps[] = {
        {"expand A", 0, 1, {0, 1, 3, 4}}, {"expand A1", 1, 1, {0, 1, 2, 3, 4}},         {"collapse A", 0, 0, {0, 4}},
        {"expand B", 4, 1, {0, 4, 5}},    {"expand A again", 0, 1, {0, 1, 2, 3, 4, 5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        store.SetNodeExpanded(step.node, step.expand, 0);
        EXPECT_EQ(VisibleNodes(store), step.rows);
        EXPECT_EQ(store.VisibleRowCount, static_cast<int>(step.rows.size()));
        EXPECT_FALSE(store.RefreshVisibleRows()); // patched, not stale
    }

    // A hidden node changing its expansion has no entry: the list goes stale.
    store.SetNodeExpanded(0, 0, 0);
    // A1 is hidden under the collapsed A, so its change cannot be patched into the list, and the
    // stamp drops to -1 until the next refresh.
    store.SetNodeExpanded(1, 0, 0);
    EXPECT_EQ(store.VisibleRowStamp, -1);
    EXPECT_TRUE(store.RefreshVisibleRows());
    EXPECT_EQ(VisibleNodes(store), (std::vector<int>{0, 4, 5}));
}

TEST(TreeNodeRelations, RevealExpandsTheAncestorsTopMostFirst) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    store.AutoRepaint = 0;
    FillSix(store);
    // State 1 leaves A1 collapsed, so revealing A1a has to expand both A and A1.
    store.SetNodeTextAndState(1, std::nullopt, 1, TreeNodeStore::KeepCode); // collapsed, bold
    store.RefreshVisibleRows();
    store.RevealNode(2);
    // A goes from 0 to 2 and A1 from 1 to 3. Expanding the top-most ancestor first means each
    // patch finds its node already in the row list.
    EXPECT_EQ(store.GetNodeState(0), 2);
    EXPECT_EQ(store.GetNodeState(1), 3);
    // Patched in the right order, the list equals a fresh build.
    EXPECT_EQ(VisibleNodes(store), (std::vector<int>{0, 1, 2, 3, 4}));
    store.VisibleRowStamp = -1;
    store.RefreshVisibleRows();
    EXPECT_EQ(VisibleNodes(store), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(host.scrolledTo, (std::vector<int>{2}));

    store.AutoRepaint = 1;
    // An index past the end expands nothing and scrolls nowhere.
    store.RevealNode(99);
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(host.scrolledTo.size(), 1u);
}

TEST(TreeNodeRelations, CollectRowsOfASubtreeSkipsCollapsedDescendants) {
    TreeNodeStore store;
    const int levels[] = {0, 1, 2, 3, 1, 2, 0};
    const int states[] = {0, 0, 2, 0, 2, 0, 0};
    for (int i = 0; i < 7; ++i)
        store.AppendNode(u"n", 0, 0, states[i], levels[i]);
    CMemBlock rows;
    // Node 0's own collapsed state does not matter here. A1a and its child stay out because A1 is
    // collapsed, while the expanded node 4 lets node 5 in.
    EXPECT_EQ(store.CollectRows(0, TreeNodeStore::NoBounds(), rows), 3); // 1, 4, 5 (2 and 3 under collapsed 1)
    // There are three entries of 6 bytes each, and byte 2 of the second and third entries holds
    // nodes 4 and 5.
    ASSERT_EQ(rows.GetSize(), 18);
    EXPECT_EQ(rows.GetData()[0], 3);
    EXPECT_EQ(rows.GetData()[6 + 2], 4);
    EXPECT_EQ(rows.GetData()[12 + 2], 5);
    rows.Clear();
    // Node 6 has no descendants, so nothing is collected and the block stays empty.
    EXPECT_EQ(store.CollectRows(6, TreeNodeStore::NoBounds(), rows), 0);
    EXPECT_EQ(rows.GetSize(), 0);
}

} // namespace
