// The visible-row list: which nodes are rows (every ancestor expanded), in
// display order, so that row numbers map to nodes without walking the store.
#include "lists/TreeNodeRecord.h"
#include "lists/TreeNodeStore.h"

#include <climits>

using namespace TreeNodeRecord;

namespace {

void AppendRowEntry(CMemBlock& block, int node) {
    std::uint8_t entry[6] = {3, 4, 0, 0, 0, 0};
    WriteInt32(entry + 2, node);
    block.Append(entry, 6);
}

} // namespace

int TreeNodeStore::CollectRows(int start, NodeBounds& bounds, CMemBlock& block) {
    int pos = 0;
    int node = 0;
    int stopLevel = INT_MIN; // a node at or above it ends the walk
    CMemBlock& out = start < 0 ? VisibleRowList : block;
    if (start < 0) {
        VisibleRowList.Clear();
        VisibleRowList.SetGrowStep(m_buffer.NodeCount() * 6 + 2);
        VisibleRowList.Reserve(m_buffer.NodeCount() * 6 + 2);
    } else {
        Located n;
        if (!Resolve(start, bounds, n)) {
            return 0;
        }
        pos = n.last + 1;
        node = start + 1;
        stopLevel = n.level;
    }
    int count = 0;
    int hideAbove = INT_MAX; // descendants of a collapsed node are no rows
    Located r;
    for (; RecordAt(pos, r) && r.level > stopLevel; ++node, pos = r.last + 1) {
        if (r.level > hideAbove) {
            continue;
        }
        hideAbove = INT_MAX;
        AppendRowEntry(out, node);
        ++count;
        if (!IsExpandedState(Data()[r.marker + MarkerLength + StateOffset])) {
            hideAbove = r.level;
        }
    }
    if (start < 0) {
        VisibleRowList.AppendByte(3);
        VisibleRowList.AppendByte(4);
    }
    return count;
}

bool TreeNodeStore::RefreshVisibleRows() {
    if (VisibleRowStamp == GetStamp()) {
        return false;
    }
    VisibleRowCount = CollectRows(-1, NoBounds(), VisibleRowList);
    VisibleRowStamp = GetStamp();
    return true;
}

int TreeNodeStore::GetRowNode(int row) const {
    if (row < 1 || VisibleRowList.GetSize() < static_cast<long long>(row) * 6 + 2) {
        return -1;
    }
    return ReadInt32(VisibleRowList.GetData() + (row - 1) * 6 + 2);
}

int TreeNodeStore::GetRowNumber(int node) const {
    const int entry = FindRowEntry(node);
    return entry < 0 ? 1 : entry / 6 + 1;
}

int TreeNodeStore::FindRowEntry(int node) const {
    const std::uint8_t* data = VisibleRowList.GetData();
    const int size = VisibleRowList.GetSize();
    // Entries sit at multiples of 6; the closing 03 04 lets the last one match too.
    for (int e = 0; e + 8 <= size; e += 6) {
        if (ReadInt32(data + e + 2) == node && data[e] == 3 && data[e + 1] == 4 && data[e + 6] == 3 &&
            data[e + 7] == 4) {
            return e;
        }
    }
    return -1;
}
