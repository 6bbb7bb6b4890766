#pragma once
// The tree box's node store: every node a TreeNodeRecord in one byte block
// (ContentBuffer) in display order (pre-order), addressed by index. Nodes are
// found by walking the records; NodeBounds ([first byte, last byte, level])
// carries a located node from one call to the next, and the background
// indexes of TreeIndexJobs replace the walks once they are ready.
//
// Also here: the questions about parents, siblings and children, the changes
// of a node's text, expansion and check state, and the visible-row list that
// those changes keep in step. Everything runs on the user-interface thread;
// the index jobs read snapshots of the buffer on their own threads.
//
// Forward walks hop from record to record (text, marker, fixed header), so
// header values never pass for a marker there; only the backward steps
// (previous record) search the bytes before a record for its marker.

#include "base/Arrays.h"
#include "base/BoxedValues.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "lists/TreeContentBuffer.h"
#include "lists/TreeIndexJobs.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What the store needs of the tree box that holds it.
class ITreeNodeStoreHost {
public:
    // A changing operation asks for a repaint (only while AutoRepaint is set).
    virtual void RepaintTree() = 0;
    // ReplaceSubtree removed nodes: the selection event with the current node.
    virtual void NodesRemoved() = 0;
    // AppendNode added a node: the NodeAdded event.
    virtual void NodeAppended(const CWString& text, int icon, int userValue, int state, int level) = 0;
    // RevealNode expanded the node's ancestors: bring the node into view.
    virtual void ScrollNodeIntoView(int index) = 0;
    // Clear emptied the store: current node, first node, scroll bar, repaint.
    virtual void StoreCleared() = 0;

protected:
    ~ITreeNodeStoreHost() = default;
};

class TreeNodeStore {
public:
    using NodeBounds = rg_ZhengShuShuZuLei;

    // The array that stands for an omitted NodeBounds argument.
    static NodeBounds& NoBounds() { return NullObjectOf<NodeBounds>(); }

    TreeNodeStore();
    TreeNodeStore(const TreeNodeStore&) = delete;
    TreeNodeStore& operator=(const TreeNodeStore&) = delete;
    ~TreeNodeStore();

    void SetHost(ITreeNodeStoreHost* host) noexcept { m_host = host; }

    // --- Layout. Short headers (18 bytes, no colours) are chosen before the
    // first node; false when nodes exist already.
    bool SetShortHeaderMode(int shortHeaders);
    int GetShortHeaderMode() const noexcept { return m_shortHeaderMode; }
    int GetHeaderSize() const noexcept { return m_buffer.HeaderSize(); }
    int GetMarkerLength() const noexcept { return 4; }
    int GetNodeCount() const noexcept { return m_buffer.NodeCount(); }
    const CMemBlock& GetContentBuffer() const noexcept { return m_buffer.Bytes(); }
    // The version stamp that the visible-row list and the indexes compare with.
    std::int64_t GetStamp() const noexcept { return m_buffer.Stamp(); }

    // --- Settings of the tree box that the store reads.
    std::int32_t AutoRepaint = 1;
    std::int32_t CheckStateCount = 2;

    // --- Locating and reading (invalid index: the value in the comment).
    int LocateNode(int index, NodeBounds& bounds, int from = -1);          // 0
    CWString GetNodeText(int index, NodeBounds& bounds = NoBounds());      // empty
    int GetNodeLevel(int index, NodeBounds& bounds = NoBounds());          // -1
    int GetNodeIcon(int index, NodeBounds& bounds = NoBounds());           // -1
    int GetNodeAlternateIcon(int index, NodeBounds& bounds = NoBounds());  // -1
    int GetNodeUserValue(int index, NodeBounds& bounds = NoBounds());      // 0
    int GetNodeState(int index, NodeBounds& bounds = NoBounds());          // 255
    int GetNodeCheck(int index, NodeBounds& bounds = NoBounds());          // 255
    int GetNodeTextColour(int index, NodeBounds& bounds = NoBounds());     // -1 (also with short headers)
    int GetNodeTextBackColour(int index, NodeBounds& bounds = NoBounds()); // -1 (also with short headers)
    CWString GetTextAtOffset(int offset) const;
    // [offset, last byte of that record, level]; `out` untouched when no record starts there.
    void GetBoundsAtOffset(int offset, NodeBounds& out) const;
    int GetSubtreeBounds(int index, NodeBounds& bounds, NodeBounds& out, int includeSelf); // -1
    int CountNodesInRange(const NodeBounds& range);

    // --- Adding, replacing, removing.
    int InsertNode(int parent, std::u16string_view text, int icon = -1, int alternateIcon = -1, int userValue = 0,
                   NodeBounds& parentBounds = NoBounds(), int noRepaint = 0);
    void AppendNode(std::u16string_view text, int icon, int userValue, int state, int level);
    void BuildNodeRecord(CMemBlock& block, std::u16string_view text, int icon, int alternateIcon, int level) const;
    int ReplaceSubtree(int index, int mode, const CMemBlock& block, int blockCount, NodeBounds& bounds = NoBounds());
    // Inserts the records of `block` (BuildNodeRecord) so that its first
    // becomes node `index`; the node count appends. False for another index.
    bool InsertRecordsAt(int index, const CMemBlock& block, int blockCount);
    void Clear();

    // --- Relations.
    int HasChildren(int index, NodeBounds& bounds = NoBounds());
    int GetParentNode(int index, NodeBounds& bounds, NodeBounds& parentBounds,
                      rg_ZhengShuLei& markerPosition = NullObjectOf<rg_ZhengShuLei>());
    int FindParentMarker(int index, NodeBounds& bounds = NoBounds());
    int GetTopAncestor(int index, NodeBounds& bounds = NoBounds());
    int GetPreviousSibling(int index, NodeBounds& bounds, NodeBounds& out);
    int GetNextSibling(int index, NodeBounds& bounds, NodeBounds& out);
    int FindNodeByLevelAndIcon(int level, int icon);
    // Nodes of `level` (whole tree when node is -1, else inside node's subtree;
    // level -1 there means its children). `indices` and `offsets` may be omitted.
    int GetNodesAtLevel(int level, rg_ZhengShuShuZuLei& indices, rg_ZhengShuShuZuLei& offsets, int node = -1);
    // Nodes whose CheckByte is exactly 1; the optional outputs may be omitted.
    int GetCheckedNodes(rg_ZhengShuShuZuLei& indices, rg_WenBenShuZuLei& texts = NullObjectOf<rg_WenBenShuZuLei>(),
                        rg_ZhengShuShuZuLei& values = NoBounds(), rg_ZhengShuShuZuLei& offsets = NoBounds());

    // --- States. Codes: 0xFF (-1) keeps the byte, 0xFE (-2) toggles the
    // expanded bit (state) or advances the check cycle (check).
    static constexpr int KeepCode = 0xFF;
    static constexpr int StepCode = 0xFE;
    int SetNodeTextAndState(int index, std::optional<std::u16string_view> text, int state, int check,
                            NodeBounds& bounds = NoBounds(), int noRepaint = 0);
    int SetNodeCheck(int index, int check, int advance, NodeBounds& bounds = NoBounds(), int noRepaint = 0);
    int SetNodeExpanded(int index, int expand, int toggle, NodeBounds& bounds = NoBounds());
    void RevealNode(int index, NodeBounds& bounds = NoBounds());

    // --- Visible rows: one 6-byte entry (03 04, node index) per displayable
    // row, closed by 03 04. Row numbers are 1-based.
    CMemBlock VisibleRowList;
    std::int64_t VisibleRowStamp = 0;
    std::int32_t VisibleRowCount = 0;
    // start < 0: rebuilds VisibleRowList (the caller stores count and stamp);
    // else the displayable rows inside start's subtree into `block`.
    int CollectRows(int start, NodeBounds& bounds, CMemBlock& block);
    // Rebuilds the list when its stamp is stale; true when it did.
    bool RefreshVisibleRows();
    int GetRowNode(int row) const;
    int GetRowNumber(int node) const;
    int FindRowEntry(int node) const;

    // --- Background indexes.
    TreeIndexJobs& IndexJobs() noexcept { return m_jobs; }
    int StartIndexJobs() { return m_jobs.StartIndexJobs(); }
    int IsRecordIndexReady() { return m_jobs.IsReady(TreeIndexJobs::BuildRecordIndex) ? 1 : 0; }
    int IsLastDescendantIndexReady() { return m_jobs.IsReady(TreeIndexJobs::BuildLastDescendantIndex) ? 1 : 0; }
    int IsParentIndexReady() { return m_jobs.IsReady(TreeIndexJobs::BuildParentIndex) ? 1 : 0; }
    int IsSiblingIndexReady() { return m_jobs.IsReady(TreeIndexJobs::BuildSiblingIndex) ? 1 : 0; }
    int GetRecordOffset(int index);
    int GetParentEntry(int index);
    int FindNodeByOffset(int offset, int from, int backwards);

private:
    struct Located {
        int first = -1;
        int last = -1;
        int marker = -1;
        int level = -1;
    };

    const std::uint8_t* Data() const noexcept { return m_buffer.Data(); }
    int Size() const noexcept { return m_buffer.Size(); }
    int RecordTail() const noexcept { return 4 + m_buffer.HeaderSize(); }
    bool IsValidIndex(int index) const noexcept { return index >= 0 && index < m_buffer.NodeCount(); }
    // The record starting at `first`; false when no whole record starts there.
    bool RecordAt(int first, Located& out) const;
    // The record that ends right before `first`; false at the start.
    bool RecordBefore(int first, Located& out) const;
    // Checks the index, locates the node unless the array already holds
    // bounds, and checks the node's marker lies inside them.
    bool Resolve(int index, NodeBounds& bounds, Located& out);
    static void SetBounds(NodeBounds& bounds, int first, int last, int level);
    // Index-assisted answers (record index plus another one ready), or false.
    const TreeIndexOutput* RecordIndex();
    bool BoundsFromRecordIndex(int node, int level, NodeBounds& out);
    void AppendRecord(CMemBlock& block, std::u16string_view text, int level, int icon, int alternateIcon, int userValue,
                      int state, int check) const;
    void Repaint(int noRepaint = 0);
    void SyncVisibleRows(int index, const Located& node, bool expanded);

    ITreeNodeStoreHost* m_host = nullptr;
    int m_shortHeaderMode = 0;
    TreeContentBuffer m_buffer;
    TreeIndexJobs m_jobs; // after m_buffer: its threads stop before the buffer goes
};
