// Parents, siblings, children, and the changes of a node's text, expansion
// and check state.
#include "lists/TreeNodeRecord.h"
#include "lists/TreeNodeStore.h"

#include <cstring>
#include <vector>

using namespace TreeNodeRecord;

namespace {

// Only the text before the first zero character is stored.
std::u16string_view StoredText(std::u16string_view text) {
    const auto zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// Flips the expanded bit and keeps the bold bit. Values other than 0 to 3 come back unchanged.
int ToggledState(int state) {
    switch (state) {
    case 0:
        return 2;
    case 2:
        return 0;
    case 1:
        return 3;
    case 3:
        return 1;
    default:
        return state;
    }
}

// State 3 never advances. With two check states the cycle is 0, 1, 0; otherwise it is 0, 1, 2, 0.
// For example, two states with check 1 gives next 2, which is past 1, so 0.
int AdvancedCheck(int check, int checkStateCount) {
    if (check == 3) {
        return 3;
    }
    const int next = check + 1;
    return next > (checkStateCount == 2 ? 1 : 2) ? 0 : next;
}

} // namespace

// A node has children exactly when the record right after it is one level deeper. The last node
// has no next index, so it returns 0.
int TreeNodeStore::HasChildren(int index, NodeBounds& bounds) {
    Located n;
    Located next;
    if (!Resolve(index, bounds, n) || !IsValidIndex(index + 1)) {
        return 0;
    }
    return RecordAt(n.last + 1, next) && next.level == n.level + 1 ? 1 : 0;
}

int TreeNodeStore::GetParentNode(int index, NodeBounds& bounds, NodeBounds& parentBounds,
                                 rg_ZhengShuLei& markerPosition) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return -1;
    }
    auto none = [&] {
        SetBounds(parentBounds, -1, -1, -1);
        if (!markerPosition.IsNullObject()) {
            markerPosition.Value = -1;
        }
        return -1;
    };
    auto found = [&](int parent, const Located& r) {
        SetBounds(parentBounds, r.first, r.last, n.level - 1);
        if (!markerPosition.IsNullObject()) {
            markerPosition.Value = r.marker;
        }
        return parent;
    };
    // A level of 0 or below has no parent, and the outputs are set to -1.
    if (n.level <= 0) {
        return none();
    }
    Located r;
    // The parent entry is used only when both the record index and the parent index are ready for
    // the current stamp. Otherwise the code falls back to the backward walk.
    if (RecordIndex() && IsParentIndexReady()) {
        const int parent = GetParentEntry(index);
        if (parent < 0 || !RecordAt(GetRecordOffset(parent), r)) {
            return none();
        }
        return found(parent, r);
    }
    // The parent is the first record before the node with a lower level.
    int node = index;
    int first = n.first;
    // node counts down in step with each record stepped back, so it stays the index of r.
    while (RecordBefore(first, r)) {
        --node;
        if (r.level < n.level) {
            return found(node, r);
        }
        first = r.first;
    }
    return none();
}

int TreeNodeStore::FindParentMarker(int index, NodeBounds& bounds) {
    NodeBounds parentBounds;
    rg_ZhengShuLei position(-1);
    // Only the parent's marker position is wanted. It stays -1 when there is no parent.
    GetParentNode(index, bounds, parentBounds, position);
    return position.Value;
}

int TreeNodeStore::GetTopAncestor(int index, NodeBounds& bounds) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return -1;
    }
    NodeBounds current{n.first, n.last, n.level};
    NodeBounds parentBounds;
    int top = -1;
    int node = index;
    // Climbs one parent at a time until none is left. A top-level node returns -1 because top is
    // never set.
    for (;;) {
        const int parent = GetParentNode(node, current, parentBounds);
        if (parent < 0) {
            return top;
        }
        top = node = parent;
        current = parentBounds;
    }
}

int TreeNodeStore::GetPreviousSibling(int index, NodeBounds& bounds, NodeBounds& out) {
    Located n;
    Located r;
    // The first record in the block cannot have a previous sibling.
    if (!Resolve(index, bounds, n) || n.first == 0 || !RecordBefore(n.first, r)) {
        return -1;
    }
    // If the record just before sits one level up, that record is the parent and the node is a
    // first child.
    if (n.level == r.level + 1) {
        return -1; // the node before is the parent
    }
    if (RecordIndex() && IsSiblingIndexReady()) {
        const TreeIndexOutput* si = m_jobs.ReadyOutput(TreeIndexJobs::BuildSiblingIndex);
        const int sibling = si->Entries.GetAt(index);
        return sibling >= 0 && BoundsFromRecordIndex(sibling, n.level, out) ? sibling : -1;
    }
    // Deeper records are descendants of earlier siblings and are stepped over. A shallower record
    // is the parent, which ends the search.
    for (int node = index - 1;; --node) {
        if (r.level == n.level) {
            SetBounds(out, r.first, r.last, n.level);
            return node;
        }
        if (r.level < n.level || !RecordBefore(r.first, r)) {
            return -1;
        }
    }
}

int TreeNodeStore::GetNextSibling(int index, NodeBounds& bounds, NodeBounds& out) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return -1;
    }
    if (RecordIndex() && IsSiblingIndexReady()) {
        const TreeIndexOutput* si = m_jobs.ReadyOutput(TreeIndexJobs::BuildSiblingIndex);
        const int sibling = si->NextEntries.GetAt(index);
        // Next entries use 0 for none, because node 0 can never follow another node, whereas
        // previous entries use negative values.
        return sibling > 0 && BoundsFromRecordIndex(sibling, n.level, out) ? sibling : -1;
    }
    Located r;
    int pos = n.last + 1;
    // Walks forward record by record from just past the node. Deeper records are its own or its
    // siblings' descendants.
    for (int node = index + 1; RecordAt(pos, r); ++node) {
        if (r.level == n.level) {
            SetBounds(out, r.first, r.last, n.level);
            return node;
        }
        if (r.level < n.level) {
            return -1; // the parent's subtree ended
        }
        pos = r.last + 1;
    }
    return -1;
}

int TreeNodeStore::FindNodeByLevelAndIcon(int level, int icon) {
    Located r;
    int pos = 0;
    for (int node = 0; RecordAt(pos, r); ++node) {
        // The icon is the 32-bit value at IconOffset in the header that follows the marker.
        if (r.level == level && ReadInt32(Data() + r.marker + MarkerLength + IconOffset) == icon) {
            return node;
        }
        pos = r.last + 1;
    }
    return -1;
}

int TreeNodeStore::GetNodesAtLevel(int level, rg_ZhengShuShuZuLei& indices, rg_ZhengShuShuZuLei& offsets, int node) {
    if (!indices.IsNullObject()) {
        indices.RemoveAll();
    }
    if (!offsets.IsNullObject()) {
        offsets.RemoveAll();
    }
    int pos = 0;
    int index = 0;
    int stopLevel = -1; // a later node at or above it ends the walk
    if (node >= 0) {
        Located n;
        NodeBounds bounds;
        if (!Resolve(node, bounds, n)) {
            return 0;
        }
        pos = n.first;
        index = node;
        stopLevel = n.level;
        if (level == -1) {
            // A level of -1 with a node given selects that node's children.
            level = n.level + 1;
        }
    }
    int count = 0;
    Located r;
    for (; RecordAt(pos, r); ++index, pos = r.last + 1) {
        // Past the starting node, any record at or above its level ends the subtree and so the
        // walk.
        if (index > node && node >= 0 && r.level <= stopLevel) {
            break;
        }
        if (r.level == level) {
            ++count;
            if (!indices.IsNullObject()) {
                indices.Add(index);
            }
            if (!offsets.IsNullObject()) {
                offsets.Add(r.first);
            }
        }
    }
    return count;
}

int TreeNodeStore::GetCheckedNodes(rg_ZhengShuShuZuLei& indices, rg_WenBenShuZuLei& texts, rg_ZhengShuShuZuLei& values,
                                   rg_ZhengShuShuZuLei& offsets) {
    indices.RemoveAll();
    if (!texts.IsNullObject()) {
        texts.RemoveAll();
    }
    if (!values.IsNullObject()) {
        values.RemoveAll();
    }
    if (!offsets.IsNullObject()) {
        offsets.RemoveAll();
    }
    Located r;
    int pos = 0;
    for (int node = 0; RecordAt(pos, r); ++node, pos = r.last + 1) {
        const std::uint8_t* header = Data() + r.marker + MarkerLength;
        // Only a check byte of exactly 1 counts as checked.
        if (header[CheckOffset] != 1) {
            continue;
        }
        indices.Add(node);
        if (!texts.IsNullObject()) {
            // The text runs from the record's start to its marker, and the length is counted in
            // UTF-16 units, which is bytes divided by 2.
            texts.Add(CWString(reinterpret_cast<const char16_t*>(Data() + r.first), (r.marker - r.first) / 2));
        }
        if (!values.IsNullObject()) {
            values.Add(ReadInt32(header + UserValueOffset));
        }
        if (!offsets.IsNullObject()) {
            offsets.Add(r.first);
        }
    }
    return indices.GetCount();
}

int TreeNodeStore::SetNodeTextAndState(int index, std::optional<std::u16string_view> text, int state, int check,
                                       NodeBounds& bounds, int noRepaint) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return 0;
    }
    if (text) {
        const std::u16string_view stored = StoredText(*text);
        const int newLength = static_cast<int>(stored.size()) * 2;
        const int oldLength = n.marker - n.first;
        // The buffer is edited only when the text really differs. Equal lengths are overwritten in
        // place; other lengths are removed and reinserted, and Edit is told whether the length
        // changes.
        if (newLength != oldLength || std::memcmp(Data() + n.first, stored.data(), stored.size() * 2) != 0) {
            auto writer = m_buffer.Edit(newLength != oldLength);
            if (newLength == oldLength) {
                std::memcpy(writer->GetData() + n.first, stored.data(), stored.size() * 2);
            } else {
                writer->Remove(n.first, oldLength);
                writer->Insert(n.first, stored.data(), newLength);
            }
        }
        // The marker and record end are recomputed from the new length, so the state offsets below
        // and bounds slot 1 point into the rewritten record.
        n.marker = n.first + newLength;
        n.last = n.marker + RecordTail() - 1;
        if (!bounds.IsNullObject() && bounds.GetCount() >= 2) {
            bounds.SetAt(1, n.last);
        }
    }
    // Only the low byte of each argument is used. KeepCode leaves the byte as it is, StepCode
    // toggles or advances it, and any other code is stored as given.
    const int stateCode = state & 0xFF;
    const int checkCode = check & 0xFF;
    const int stateAt = n.marker + MarkerLength + StateOffset;
    const int checkAt = n.marker + MarkerLength + CheckOffset;
    const int oldState = Data()[stateAt];
    const int oldCheck = Data()[checkAt];
    const int newState = stateCode == KeepCode ? oldState : stateCode == StepCode ? ToggledState(oldState) : stateCode;
    const int newCheck = checkCode == KeepCode   ? oldCheck
                         : checkCode == StepCode ? AdvancedCheck(oldCheck, CheckStateCount)
                                                 : checkCode;
    // Both bytes are written in one edit, and only when at least one changes.
    if (newState != oldState || newCheck != oldCheck) {
        auto writer = m_buffer.Edit(false);
        writer->GetData()[stateAt] = static_cast<std::uint8_t>(newState);
        writer->GetData()[checkAt] = static_cast<std::uint8_t>(newCheck);
    }
    // A change of bold alone leaves the visible rows alone; only crossing the expanded boundary
    // resyncs them.
    if (IsExpandedState(newState) != IsExpandedState(oldState)) {
        SyncVisibleRows(index, n, IsExpandedState(newState));
    }
    Repaint(noRepaint);
    return 1;
}

int TreeNodeStore::SetNodeCheck(int index, int check, int advance, NodeBounds& bounds, int noRepaint) {
    return SetNodeTextAndState(index, std::nullopt, KeepCode, advance != 0 ? StepCode : check, bounds, noRepaint);
}

int TreeNodeStore::SetNodeExpanded(int index, int expand, int toggle, NodeBounds& bounds) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return 0;
    }
    const int oldState = Data()[n.marker + MarkerLength + StateOffset];
    // Explicit expand or collapse keeps the bold bit: 1 and 3 stay bold.
    const bool bold = oldState == 1 || oldState == 3;
    const int newState = toggle != 0 ? ToggledState(oldState) : expand != 0 ? (bold ? 3 : 2) : (bold ? 1 : 0);
    if (newState != oldState) {
        auto writer = m_buffer.Edit(false);
        writer->GetData()[n.marker + MarkerLength + StateOffset] = static_cast<std::uint8_t>(newState);
    }
    if (IsExpandedState(newState) != IsExpandedState(oldState)) {
        SyncVisibleRows(index, n, IsExpandedState(newState));
    }
    Repaint();
    return 1;
}

void TreeNodeStore::SyncVisibleRows(int index, const Located& node, bool expanded) {
    // The list is patched only when it was built for the current stamp.
    if (VisibleRowStamp != GetStamp()) {
        return; // stale anyway: the next paint rebuilds it
    }
    const int entry = FindRowEntry(index);
    // If the node has no row in the list, the list is marked stale and the record index is forced
    // to rebuild.
    if (entry < 0) {
        VisibleRowStamp = -1;
        m_jobs.InvalidateSnapshot(TreeIndexJobs::BuildRecordIndex);
        return;
    }
    NodeBounds bounds{node.first, node.last, node.level};
    CMemBlock rows;
    const int count = CollectRows(index, bounds, rows);
    if (count <= 0) {
        return;
    }
    if (expanded) {
        // The collected rows go in at entry + 6 on expand, and the same byte count comes out there
        // on collapse, so the two operations mirror each other.
        VisibleRowList.Insert(entry + 6, rows.GetData(), rows.GetSize());
        VisibleRowCount += count;
    } else {
        VisibleRowList.Remove(entry + 6, rows.GetSize());
        VisibleRowCount -= count;
    }
}

void TreeNodeStore::RevealNode(int index, NodeBounds& bounds) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        Repaint();
        return;
    }
    struct Ancestor {
        int index;
        NodeBounds bounds;
    };
    std::vector<Ancestor> collapsed;
    NodeBounds current{n.first, n.last, n.level};
    NodeBounds parentBounds;
    for (int node = index;;) {
        const int parent = GetParentNode(node, current, parentBounds);
        if (parent < 0) {
            break;
        }
        const int state = GetNodeState(parent, parentBounds);
        // States 0 and 1 are the collapsed ones, bold or not.
        if (state == 0 || state == 1) {
            collapsed.push_back({parent, parentBounds});
        }
        node = parent;
        current = parentBounds;
    }
    // Top-most first, so each expansion finds its own row in the visible list.
    for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) {
        // StepCode toggles each collapsed state to expanded while KeepCode leaves the check alone,
        // and 1 is passed as noRepaint for each step.
        SetNodeTextAndState(it->index, std::nullopt, StepCode, KeepCode, it->bounds, 1);
    }
    // Scrolling happens only when a host is attached.
    if (m_host) {
        m_host->ScrollNodeIntoView(index);
    }
}
