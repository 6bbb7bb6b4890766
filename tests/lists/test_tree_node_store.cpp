// The tree box's node store: record layout, locating, reading, inserting,
// replacing and removing nodes.
#include "lists/TreeNodeStore.h"

#include "tests/lists/TreeTestSupport.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the block's bytes into a vector so whole buffers can be compared in one check.
Bytes BytesOf(const CMemBlock& block) {
    return Bytes(block.GetData(), block.GetData() + block.GetSize());
}

std::vector<int> Values(const rg_ZhengShuShuZuLei& array) {
    return std::vector<int>(array.begin(), array.end());
}

// Node A (level 0) and its child B, as the tests of this file build them.
void FillAB(TreeNodeStore& store) {
    // Each call returns the new node's index: A is a root with icon 5, alternate icon -1 and user
    // value 7, and B goes under it at level 1 with icon 1, alternate icon 2 and user value 9.
    ASSERT_EQ(store.InsertNode(-1, u"A", 5, -1, 7), 0);
    ASSERT_EQ(store.InsertNode(0, u"B", 1, 2, 9), 1);
}

TEST(TreeNodeStore, TwoNodesAreExactlyTheseBytes) {
    TreeNodeStore store;
    FillAB(store);
    // Each record is the UTF-16 text with no terminator, a four-byte marker, then a 26-byte
    // little-endian header: level, icon and alternate icon at 4 bytes each, user value (4), state
    // and check at 1 byte each, then text colour and back colour at 4 each. A one-letter node
    // therefore takes 2 + 4 + 26 = 32 bytes.
    const Bytes expected = {
        'A',  0,    1,    2,    3, 4,                                     // text, marker
        0,    0,    0,    0,    5, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF, // level 0, icon 5, alternate -1
        7,    0,    0,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF,             // user value 7, state 0, check 0, colour -1
        0xFF, 0xFF, 0xFF, 0xFF,                                           // back colour -1
        'B',  0,    1,    2,    3, 4,                                     //
        1,    0,    0,    0,    1, 0, 0,    0,    2,    0,    0,    0,    // level 1, icon 1, alternate 2
        9,    0,    0,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    EXPECT_EQ(BytesOf(store.GetContentBuffer()), expected);
    EXPECT_EQ(store.GetNodeCount(), 2);
}

TEST(TreeNodeStore, BoundsOfTheTwoNodeTreeInBothHeaderModes) {
    struct Row {
        const char* name;
        int shortHeaders;
        int size;
        std::vector<int> node0, node1;
    };
    // Short headers are 8 bytes smaller, so each record shrinks from 32 to 24 bytes. Each bounds
    // triple holds the first byte, the last byte and the node index.
    const Row rows[] = {
        {"full headers", 0, 64, {0, 31, 0}, {32, 63, 1}},
        {"short headers", 1, 48, {0, 23, 0}, {24, 47, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TreeNodeStore store;
        // Switching modes succeeds here because the store is still empty. The used store below
        // refuses the switch and keeps its 26-byte header.
        ASSERT_TRUE(store.SetShortHeaderMode(row.shortHeaders));
        FillAB(store);
        EXPECT_EQ(store.GetContentBuffer().GetSize(), row.size);
        rg_ZhengShuShuZuLei bounds;
        EXPECT_EQ(store.LocateNode(1, bounds), 1);
        EXPECT_EQ(Values(bounds), row.node1);
        bounds.RemoveAll();
        EXPECT_EQ(store.LocateNode(0, bounds), 1);
        EXPECT_EQ(Values(bounds), row.node0);
        rg_ZhengShuShuZuLei out;
        // With last argument 0 the result counts descendants only, and out spans just them. With 1
        // the node is counted too, and out runs from the node's first byte to its last
        // descendant's last byte.
        EXPECT_EQ(store.GetSubtreeBounds(0, bounds, out, 0), 1);
        EXPECT_EQ(Values(out), row.node1);
        EXPECT_EQ(store.GetSubtreeBounds(0, bounds, out, 1), 2);
        EXPECT_EQ(Values(out), (std::vector<int>{row.node0[0], row.node1[1], 1}));
        // Located bounds carry on to the next node without a new search.
        EXPECT_EQ(store.LocateNode(1, bounds, 0), 1);
        EXPECT_EQ(Values(bounds), row.node1);
        // With third argument 1, the same bounds, now sitting on node 1, make the lookup of node 1
        // fail.
        EXPECT_EQ(store.LocateNode(1, bounds, 1), 0);
    }
    TreeNodeStore used;
    FillAB(used);
    EXPECT_FALSE(used.SetShortHeaderMode(1));
    EXPECT_EQ(used.GetHeaderSize(), 26);
}

TEST(TreeNodeStore, ReadersGiveTheFieldsAndTheirInvalidValues) {
    TreeNodeStore store;
    EXPECT_EQ(store.InsertNode(-1, u"Root"), 0);
    EXPECT_EQ(store.InsertNode(0, u"叶子", 3, 4, -5), 1);
    // nullopt leaves the text as it is while the state is set to 3 and the check to 2.
    ASSERT_EQ(store.SetNodeTextAndState(1, std::nullopt, 3, 2, TreeNodeStore::NoBounds(), 1), 1);
    EXPECT_EQ(store.GetNodeText(1), CWString(u"叶子"));
    EXPECT_EQ(store.GetNodeLevel(1), 1);
    EXPECT_EQ(store.GetNodeIcon(1), 3);
    EXPECT_EQ(store.GetNodeAlternateIcon(1), 4);
    EXPECT_EQ(store.GetNodeUserValue(1), -5);
    EXPECT_EQ(store.GetNodeState(1), 3);
    EXPECT_EQ(store.GetNodeCheck(1), 2);
    EXPECT_EQ(store.GetNodeTextColour(1), -1);
    // GetTextAtOffset reads from a byte offset rather than a node index; offset 0 is where node
    // 0's text begins.
    EXPECT_EQ(store.GetTextAtOffset(0), CWString(u"Root"));

    struct Row {
        const char* name;
        int index;
    };
    // An index below zero, one equal to the count and one far past it all fall outside the two
    // nodes.
    const Row invalid[] = {{"below", -1}, {"node count", 2}, {"far beyond", 1000}};
    for (const Row& row : invalid) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(store.GetNodeText(row.index), CWString());
        EXPECT_EQ(store.GetNodeLevel(row.index), -1);
        EXPECT_EQ(store.GetNodeIcon(row.index), -1);
        EXPECT_EQ(store.GetNodeUserValue(row.index), 0);
        // Each reader has its own invalid value: empty text, -1 for level, icon and colour, 0 for
        // the user value and 255 for the state. A caller must know which sentinel belongs to which
        // field.
        EXPECT_EQ(store.GetNodeState(row.index), 255);
        EXPECT_EQ(store.GetNodeTextColour(row.index), -1);
        rg_ZhengShuShuZuLei bounds, out;
        EXPECT_EQ(store.LocateNode(row.index, bounds), 0);
        // LocateNode reports failure as 0, while GetSubtreeBounds reports it as -1.
        EXPECT_EQ(store.GetSubtreeBounds(row.index, bounds, out, 1), -1);
    }

    // Bounds whose marker lies outside the record are refused, not trusted.
    rg_ZhengShuShuZuLei wrong{0, 3, 0};
    // "Root" is 8 bytes, so its marker sits at bytes 8 to 11, and a range ending at byte 3 cannot
    // contain it.
    EXPECT_EQ(store.GetNodeLevel(0, wrong), -1);
    EXPECT_EQ(store.GetNodeText(0, wrong), CWString());

    TreeNodeStore empty;
    EXPECT_EQ(empty.GetNodeText(0), CWString());
    EXPECT_EQ(empty.GetNodeState(0), 255);
    // An empty store gives the same invalid values and still accepts a first root at index 0.
    EXPECT_EQ(empty.InsertNode(-1, u"first"), 0);

    TreeNodeStore shortHeaders;
    shortHeaders.SetShortHeaderMode(1);
    shortHeaders.InsertNode(-1, u"x");
    // In short-header mode the text colour still reads back as -1, the value a full header holds
    // by default.
    EXPECT_EQ(shortHeaders.GetNodeTextColour(0), -1);
    EXPECT_EQ(shortHeaders.GetNodeLevel(0), 0);
}

TEST(TreeNodeStore, InsertPutsTheChildAfterTheParentsLastDescendant) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    EXPECT_EQ(store.InsertNode(-1, u"A"), 0);  // 0 A
    EXPECT_EQ(store.InsertNode(0, u"A1"), 1);  // 1  A1
    EXPECT_EQ(store.InsertNode(1, u"A1a"), 2); // 2   A1a
    EXPECT_EQ(store.InsertNode(-1, u"B"), 3);  // 3 B
    // Each default insert repaints the host once.
    EXPECT_EQ(host.repaints, 4);
    // Under a node with descendants: after the last one; parent + descendants + 1.
    EXPECT_EQ(store.InsertNode(0, u"A2", -1, -1, 0, TreeNodeStore::NoBounds(), 1), 3);
    // Under a node without children: right after it.
    EXPECT_EQ(store.InsertNode(4, u"B1", -1, -1, 0, TreeNodeStore::NoBounds(), 1), 5);
    // The trailing 1 on the last two inserts kept them from repainting.
    EXPECT_EQ(host.repaints, 4);
    // A2 went to 0 + 2 + 1 = 3, past A, A1 and A1a, which pushed B to 4. B1 under the childless B
    // then went straight after it, to 5.
    const char16_t* texts[] = {u"A", u"A1", u"A1a", u"A2", u"B", u"B1"};
    const int levels[] = {0, 1, 2, 1, 0, 1};
    ASSERT_EQ(store.GetNodeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(store.GetNodeText(i), CWString(texts[i])) << i;
        EXPECT_EQ(store.GetNodeLevel(i), levels[i]) << i;
    }
    // A parent that cannot be located changes nothing.
    const Bytes before = BytesOf(store.GetContentBuffer());
    // Index 6 equals the node count, so no parent is found and -1 comes back.
    EXPECT_EQ(store.InsertNode(store.GetNodeCount(), u"none"), -1);
    EXPECT_EQ(BytesOf(store.GetContentBuffer()), before);
    EXPECT_EQ(store.GetNodeCount(), 6);
    // The parent's state is left alone: a collapsed parent stays collapsed.
    EXPECT_EQ(store.GetNodeState(0), 0);
}

TEST(TreeNodeStore, TextsAreStoredUpToTheirFirstZeroUnit) {
    TreeNodeStore store;
    store.InsertNode(-1, std::u16string_view(u"ab\0cd", 5));
    EXPECT_EQ(store.GetNodeText(0), CWString(u"ab"));
    // "ab" keeps 2 units (4 bytes) plus the 4-byte marker and the 26-byte header; the units after
    // the zero are dropped.
    EXPECT_EQ(store.GetContentBuffer().GetSize(), 4 + 4 + 26);
}

TEST(TreeNodeStore, ReplaceSubtreeInItsTwoModes) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    store.AutoRepaint = 0;
    store.InsertNode(-1, u"A");
    store.InsertNode(0, u"A1");
    store.InsertNode(0, u"A2");
    store.InsertNode(-1, u"B");

    // Mode 2 on a node without children and an empty block: nothing.
    const Bytes before = BytesOf(store.GetContentBuffer());
    // ReplaceSubtree returns how many records it removed. A childless node given an empty block
    // removes nothing and inserts nothing.
    EXPECT_EQ(store.ReplaceSubtree(3, 2, CMemBlock(), 0), 0);
    EXPECT_EQ(BytesOf(store.GetContentBuffer()), before);
    EXPECT_EQ(host.removals, 0);

    // Mode 2 on a node without children and a block: inserted after it.
    CMemBlock block;
    // BuildNodeRecord appends one record to the block, with the last argument as the level. The
    // count passed to ReplaceSubtree matches the records in the block.
    store.BuildNodeRecord(block, u"B1", 7, -1, 1);
    EXPECT_EQ(store.ReplaceSubtree(3, 2, block, 1), 0);
    EXPECT_EQ(store.GetNodeCount(), 5);
    EXPECT_EQ(store.GetNodeText(4), CWString(u"B1"));
    EXPECT_EQ(host.removals, 0);

    // Mode 2 replaces the descendants only.
    block.Clear();
    store.BuildNodeRecord(block, u"X", -1, -1, 1);
    store.BuildNodeRecord(block, u"Y", -1, -1, 2);
    store.BuildNodeRecord(block, u"Z", -1, -1, 1);
    // A's two children, A1 and A2, are removed and X, Y and Z take their place, so the count goes
    // 5 - 2 + 3 = 6 while A itself stays.
    EXPECT_EQ(store.ReplaceSubtree(0, 2, block, 3), 2);
    EXPECT_EQ(store.GetNodeCount(), 6);
    const char16_t* texts[] = {u"A", u"X", u"Y", u"Z", u"B", u"B1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.GetNodeText(i), CWString(texts[i])) << i;
    // Only the replacement that actually removed records told the host about a removal.
    EXPECT_EQ(host.removals, 1);

    // Mode 0: the new first record takes over the replaced node's state.
    store.SetNodeExpanded(4, 1, 0);
    // Node 4 is B, which has B1 under it, and now holds state 3.
    store.SetNodeTextAndState(4, std::nullopt, 3, TreeNodeStore::KeepCode);
    block.Clear();
    store.BuildNodeRecord(block, u"C", -1, -1, 0);
    // Mode 0 replaces the node together with its subtree: B and B1 go (return value 2) and C comes
    // in, giving 6 - 2 + 1 = 5 nodes.
    EXPECT_EQ(store.ReplaceSubtree(4, 0, block, 1), 2);
    EXPECT_EQ(store.GetNodeCount(), 5);
    EXPECT_EQ(store.GetNodeText(4), CWString(u"C"));
    EXPECT_EQ(store.GetNodeState(4), 3);

    // Mode 0 with an empty block deletes the last node.
    EXPECT_EQ(store.ReplaceSubtree(4, 0, CMemBlock(), 0), 1);
    EXPECT_EQ(store.GetNodeCount(), 4);
    EXPECT_EQ(store.GetNodeText(4), CWString());
    // A node that cannot be located removes nothing.
    EXPECT_EQ(store.ReplaceSubtree(9, 0, CMemBlock(), 0), 0);
}

TEST(TreeNodeStore, CountNodesInRangeCountsTheMarkersInIt) {
    TreeNodeStore store;
    for (const char16_t* text : {u"a", u"bb", u"ccc"})
        store.InsertNode(-1, text);
    // A range is a first and a last byte, both inclusive; spanning the whole buffer counts all
    // three markers.
    rg_ZhengShuShuZuLei all{0, store.GetContentBuffer().GetSize() - 1};
    EXPECT_EQ(store.CountNodesInRange(all), 3);
    // A last byte below the first makes an empty range.
    rg_ZhengShuShuZuLei none{0, -1};
    EXPECT_EQ(store.CountNodesInRange(none), 0);
    rg_ZhengShuShuZuLei second;
    // A located node's own bounds contain exactly its one marker.
    store.LocateNode(1, second);
    EXPECT_EQ(store.CountNodesInRange(second), 1);
}

TEST(TreeNodeStore, AppendNodeReportsTheNewNodeWithoutRepaint) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    // The arguments are the text, then the icon, user value, state and level.
    store.AppendNode(u"top", 2, 11, 3, 0);
    store.AppendNode(u"child", 1, 12, 0, 1);
    EXPECT_EQ(host.repaints, 0);
    ASSERT_EQ(host.appended.size(), 2u);
    EXPECT_EQ(host.appended[1].text, CWString(u"child"));
    EXPECT_EQ(host.appended[1].userValue, 12);
    EXPECT_EQ(host.appended[1].level, 1);
    EXPECT_EQ(store.GetNodeState(0), 3);
    // No alternate icon is passed, so it reads back as -1.
    EXPECT_EQ(store.GetNodeAlternateIcon(0), -1);
}

TEST(TreeNodeStore, ClearEmptiesTheStoreAndTellsTheHost) {
    RecordingTreeHost host;
    TreeNodeStore store;
    store.SetHost(&host);
    FillAB(store);
    store.RefreshVisibleRows();
    store.Clear();
    EXPECT_EQ(store.GetNodeCount(), 0);
    EXPECT_EQ(store.GetContentBuffer().GetSize(), 0);
    // Clearing also marks the visible-row list as stale.
    EXPECT_EQ(store.VisibleRowStamp, -1);
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(store.InsertNode(-1, u"again"), 0);
}

// Header values that hold the marker's bytes must not pass for a boundary.
TEST(TreeNodeStore, MarkerBytesInHeadersDoNotSplitRecords) {
    TreeNodeStore store;
    store.AppendNode(u"a", 0, 0x04030201, 1, 0);
    store.AppendNode(u"b", 0x04030201, 0x02010000, 3, 1);
    store.SetNodeCheck(1, 4, 0);
    store.AppendNode(u"c", 0, 0, 0, 1);
    EXPECT_EQ(store.GetNodeText(2), CWString(u"c"));
    EXPECT_EQ(store.GetNodeLevel(2), 1);
    rg_ZhengShuShuZuLei parentBounds;
    rg_ZhengShuShuZuLei bounds;
    EXPECT_EQ(store.GetParentNode(2, bounds, parentBounds), 0);
    // Node 0 ("a") is 2 + 4 + 26 = 32 bytes. The expected bounds show its record still ends at
    // byte 31 despite the header values chosen above.
    EXPECT_EQ(Values(parentBounds), (std::vector<int>{0, 31, 0}));
    rg_ZhengShuShuZuLei out;
    bounds.RemoveAll();
    EXPECT_EQ(store.GetPreviousSibling(2, bounds, out), 1);
    // Node 0's subtree holds both of the later level-1 nodes.
    EXPECT_EQ(store.GetSubtreeBounds(0, TreeNodeStore::NoBounds(), out, 0), 2);
}

TEST(TreeNodeStore, GetNodesAtLevelAndCheckedNodes) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    const int levels[] = {0, 1, 2, 1, 0, 1};
    for (int i = 0; i < 6; ++i)
        store.AppendNode(std::u16string(1, static_cast<char16_t>(u'a' + i)), -1, 100 + i, 0, levels[i]);
    rg_ZhengShuShuZuLei indices, offsets;
    // At level 1 across the whole store the matches are A1, A2 and B1.
    EXPECT_EQ(store.GetNodesAtLevel(1, indices, offsets), 3);
    EXPECT_EQ(Values(indices), (std::vector<int>{1, 3, 5}));
    // With a node given as the fourth argument, level -1 returns that node's direct children: A1
    // and A2 under A. The grandchild at index 2 is left out.
    EXPECT_EQ(store.GetNodesAtLevel(-1, indices, TreeNodeStore::NoBounds(), 0), 2);
    EXPECT_EQ(Values(indices), (std::vector<int>{1, 3}));
    // B's subtree has no node at level 2.
    EXPECT_EQ(store.GetNodesAtLevel(2, TreeNodeStore::NoBounds(), TreeNodeStore::NoBounds(), 4), 0);

    store.SetNodeCheck(2, 1, 0);
    store.SetNodeCheck(4, 2, 0);
    store.SetNodeCheck(5, 1, 0);
    rg_WenBenShuZuLei texts;
    rg_ZhengShuShuZuLei values;
    // Only nodes whose check is 1 are collected, so node 4, with check 2, is left out. Texts and
    // user values come back in the same order as the indices.
    EXPECT_EQ(store.GetCheckedNodes(indices, texts, values, offsets), 2);
    EXPECT_EQ(Values(indices), (std::vector<int>{2, 5}));
    EXPECT_EQ(texts.GetAt(1), CWString(u"f"));
    EXPECT_EQ(Values(values), (std::vector<int>{102, 105}));
}

// Every relation of a random tree agrees with a plain scan of its levels.
TEST(TreeNodeStore, RelationsAgreeWithAPlainScan) {
    TreeNodeStore store;
    store.AutoRepaint = 0;
    // The model keeps the same levels the helper wrote into the store and answers each relation by
    // scanning those levels.
    const TreeModel model = FillRandomTree(store, 600, 7);
    for (int i = 0; i < model.Count(); ++i) {
        SCOPED_TRACE(i);
        rg_ZhengShuShuZuLei bounds, out;
        ASSERT_EQ(store.GetNodeLevel(i, bounds), model.levels[i]);
        EXPECT_EQ(store.GetSubtreeBounds(i, bounds, out, 0), model.Descendants(i));
        rg_ZhengShuShuZuLei parentBounds;
        const int parent = store.GetParentNode(i, bounds, parentBounds);
        EXPECT_EQ(parent, model.Parent(i));
        if (parent >= 0) {
            rg_ZhengShuShuZuLei located;
            store.LocateNode(parent, located);
            EXPECT_EQ(parentBounds.GetAt(0), located.GetAt(0));
            EXPECT_EQ(parentBounds.GetAt(1), located.GetAt(1));
        }
        EXPECT_EQ(store.GetPreviousSibling(i, bounds, out), model.PreviousSibling(i));
        EXPECT_EQ(store.GetNextSibling(i, bounds, out), model.NextSibling(i));
        EXPECT_EQ(store.GetTopAncestor(i, bounds), model.TopAncestor(i));
        // A node has children exactly when the next node is deeper than it.
        EXPECT_EQ(store.HasChildren(i, bounds), i + 1 < model.Count() && model.levels[i + 1] > model.levels[i]);
    }
}

} // namespace
