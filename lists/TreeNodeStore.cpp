/*
 * Keeps tree nodes as back-to-back byte records in one content buffer, each record being UTF-16
 * text, a marker and a fixed header, and answers index-based questions by walking those records
 * or, once the background jobs have built them, by reading the record, parent and last-descendant
 * indexes. RecordAt and RecordBefore decode one record around a byte offset. Resolve and
 * LocateNode turn a node index into [first byte, last byte, level] bounds that callers can pass
 * back in to skip the next walk. Every node change edits the buffer and its node count inside one
 * Edit writer scope, then asks the host to repaint or raises a host event. The header size is
 * fixed by SetShortHeaderMode before any record exists, because every offset computed here depends
 * on it.
 */
#include "lists/TreeNodeStore.h"

#include "lists/TreeNodeRecord.h"

#include <algorithm>

using namespace TreeNodeRecord;

namespace {

// The caller's array, or `local` when the argument was omitted.
rg_ZhengShuShuZuLei& Arg(rg_ZhengShuShuZuLei& given, rg_ZhengShuShuZuLei& local) {
    // An omitted argument arrives as the null object from NoBounds; the caller then works on its
    // own local array, so bounds computed in the middle of a call stay usable for the rest of it.
    return given.IsNullObject() ? local : given;
}

// A text is stored up to its first zero code unit.
std::u16string_view StoredText(std::u16string_view text) {
    // For u"ab\0cd" only u"ab" (4 bytes) is stored; a view with no zero is kept whole. AppendNode
    // reports the same cut text to the host, so the host sees exactly what GetNodeText will later
    // return.
    const auto zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

} // namespace

// m_jobs is handed the buffer it indexes; the header declares m_buffer first, so the buffer is
// already built when this runs.
TreeNodeStore::TreeNodeStore() : m_jobs(m_buffer) {}

TreeNodeStore::~TreeNodeStore() = default;

bool TreeNodeStore::SetShortHeaderMode(int shortHeaders) {
    // Refused once the buffer holds any node or byte: records already written use the old header
    // size, and every offset in this file assumes one size for all records.
    if (m_buffer.NodeCount() != 0 || m_buffer.Size() != 0) {
        return false;
    }
    auto writer = m_buffer.Edit(true);
    // Any nonzero argument counts as 1.
    m_shortHeaderMode = shortHeaders != 0 ? 1 : 0;
    m_buffer.SetHeaderSize(m_shortHeaderMode ? ShortHeaderSize : FullHeaderSize);
    return true;
}

// NodeBounds layout used throughout: element 0 is the record's first byte (start of its text),
// element 1 its last byte (end of the header), element 2 its level. An omitted array is left
// alone.
void TreeNodeStore::SetBounds(NodeBounds& bounds, int first, int last, int level) {
    if (bounds.IsNullObject()) {
        return;
    }
    bounds.RemoveAll();
    bounds.Add(first);
    bounds.Add(last);
    bounds.Add(level);
}

// first is taken as the start of a record's text; the marker is the first one found at or after
// it, and the record ends RecordTail bytes after the marker. With the 26-byte header AppendRecord
// writes in full mode, text u"ab" at byte 0 gives marker 4, last byte 4 + 30 - 1 = 33, and the
// level read from byte 8.
bool TreeNodeStore::RecordAt(int first, Located& out) const {
    if (first < 0 || first >= Size()) {
        return false;
    }
    const int m = FindMarker(Data(), Size(), first);
    // A marker too close to the end of the buffer has no whole header behind it, so no record is
    // reported.
    if (m < 0 || m + RecordTail() > Size()) {
        return false;
    }
    out = Located{first, m + RecordTail() - 1, m, ReadInt32(Data() + m + MarkerLength)};
    return true;
}

bool TreeNodeStore::RecordBefore(int first, Located& out) const {
    // first must be the byte right after a record, so that record's marker sits exactly RecordTail
    // bytes earlier.
    const int marker = first - RecordTail();
    if (first > Size() || marker < 0 || !IsMarkerAt(Data() + marker)) {
        return false;
    }
    // The record before begins after the marker before it. A "marker" found
    // inside that record's header would leave no room for its own header: skip it.
    int q = FindLastMarker(Data(), Size(), marker - 1);
    while (q >= 0 && q + RecordTail() > marker) {
        q = FindLastMarker(Data(), Size(), q - 1);
    }
    // With no earlier marker the record is the first one and starts at byte 0. Example with a
    // 30-byte tail: records 0..33 (marker 4) and 34..67 (marker 38); from 68 the marker is 38, the
    // last marker before 37 is 4, 4 + 30 = 34 does not pass 38, so the record is 34..67.
    out = Located{q >= 0 ? q + RecordTail() : 0, first - 1, marker, ReadInt32(Data() + marker + MarkerLength)};
    return true;
}

bool TreeNodeStore::Resolve(int index, NodeBounds& bounds, Located& out) {
    if (!IsValidIndex(index)) {
        return false;
    }
    NodeBounds local;
    NodeBounds& b = Arg(bounds, local);
    // Bounds with at least two entries are taken as given; only a short or empty array makes
    // LocateNode walk.
    if (b.GetCount() < 2 && LocateNode(index, b) == 0) {
        return false;
    }
    const int first = b.GetAt(0);
    // Given bounds are checked only this far: a record must start at element 0 and its marker must
    // not lie past element 1.
    if (!RecordAt(first, out) || out.marker > b.GetAt(1)) {
        return false;
    }
    return true;
}

// Null until the record-index job's output is ready; each index-assisted path below asks this
// first and falls back to walking.
const TreeIndexOutput* TreeNodeStore::RecordIndex() {
    return m_jobs.ReadyOutput(TreeIndexJobs::BuildRecordIndex);
}

int TreeNodeStore::GetRecordOffset(int index) {
    const TreeIndexOutput* ri = RecordIndex();
    if (!ri || !IsValidIndex(index)) {
        return -1;
    }
    // Record index layout: 2 leading bytes, then 6 bytes per node whose last 4 hold the node's
    // record offset. Node 3 is read at byte 3 * 6 + 2 = 20; the long long keeps the product from
    // overflowing int.
    const long long at = static_cast<long long>(index) * 6 + 2;
    // An index too short for this node answers offset 0, the first record's start, rather than -1.
    if (at + 4 > ri->RecordIndex.GetSize()) {
        return 0;
    }
    return ReadInt32(ri->RecordIndex.GetData() + at);
}

int TreeNodeStore::GetParentEntry(int index) {
    const TreeIndexOutput* pi = m_jobs.ReadyOutput(TreeIndexJobs::BuildParentIndex);
    if (!pi || !IsValidIndex(index)) {
        return -1;
    }
    return pi->Entries.GetAt(index);
}

int TreeNodeStore::FindNodeByOffset(int offset, int from, int backwards) {
    const TreeIndexOutput* ri = RecordIndex();
    const int count = m_buffer.NodeCount();
    if (!ri) {
        // With no index and also when nothing matches, the answer is the node count.
        return count;
    }
    // entries is capped by both the node count and the number of whole 6-byte entries after the
    // 2-byte lead: 62 index bytes give (62 - 2) / 6 = 10 entries.
    const int entries = std::min(count, (ri->RecordIndex.GetSize() - 2) / 6);
    const std::uint8_t* data = ri->RecordIndex.GetData();
    // The offsets ascend with the node index, so a binary search finds the
    // entry the pattern search would.
    int lo = 0;
    int hi = entries;
    // Backwards searches only nodes before from (a negative from means all of them); forwards
    // starts at from.
    if (backwards != 0) {
        if (from >= 0) {
            hi = std::min(from, entries);
        }
    } else if (from > 0) {
        lo = std::min(from, entries);
    }
    // Lower-bound search: lo ends on the first entry whose offset is not below offset.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (ReadInt32(data + mid * 6 + 2) < offset) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    const int upper = backwards != 0 && from >= 0 ? std::min(from, entries) : entries;
    // Only an exact hit inside the searched range counts; an offset inside a record is not a
    // match. With offsets 0, 34, 68: offset 34 gives node 1, offset 40 lands on 68 and answers the
    // node count.
    if (lo < upper && ReadInt32(data + lo * 6 + 2) == offset) {
        return lo;
    }
    return count;
}

// The record index supplies only where the node starts; the level stored in the bounds is the
// caller's argument, not read from the header.
bool TreeNodeStore::BoundsFromRecordIndex(int node, int level, NodeBounds& out) {
    Located r;
    if (!RecordAt(GetRecordOffset(node), r)) {
        return false;
    }
    SetBounds(out, r.first, r.last, level);
    return true;
}

// Starts in one of three places: right after the given bounds of node from (continuing a walk), at
// the node's own record through the record index, or at byte 0 with counter -1.
int TreeNodeStore::LocateNode(int index, NodeBounds& bounds, int from) {
    if (!IsValidIndex(index)) {
        return 0;
    }
    NodeBounds local;
    NodeBounds& b = Arg(bounds, local);
    int counter = -1;
    int pos = 0;
    if (b.GetCount() >= 2 && from >= 0) {
        // Continuing from from only reaches later nodes, and element 1 of bounds must be from's
        // last byte.
        if (index <= from) {
            return 0;
        }
        counter = from;
        pos = b.GetAt(1) + 1;
    } else if (RecordIndex()) {
        // With the index the walk starts on the target itself: counter index - 1 becomes index on
        // the first record read.
        counter = index - 1;
        pos = GetRecordOffset(index);
    }
    Located r;
    // Each step hops over one whole record; a failed RecordAt (end of buffer, no marker) ends the
    // walk with 0 and leaves bounds as they were.
    while (RecordAt(pos, r)) {
        if (++counter == index) {
            // The found location overwrites bounds, so the caller can pass them to Resolve or use
            // them as from in the next call.
            SetBounds(b, r.first, r.last, r.level);
            return 1;
        }
        pos = r.last + 1;
    }
    return 0;
}

CWString TreeNodeStore::GetNodeText(int index, NodeBounds& bounds) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return CWString();
    }
    // The text runs from the record start to the marker in UTF-16 units, so the byte distance is
    // halved: a marker 4 bytes after first gives 2 characters.
    return CWString(reinterpret_cast<const char16_t*>(Data() + n.first), (n.marker - n.first) / 2);
}

// A field lying past the header size (the two colours when headers are short) answers Invalid
// before any lookup; width-1 fields are single bytes returned as 0..255, width-4 fields are int32.
#define RG_TREE_READER(Name, Offset, Invalid, Width)                                                                   \
    int TreeNodeStore::Name(int index, NodeBounds& bounds) {                                                           \
        Located n;                                                                                                     \
        if (Offset + Width > GetHeaderSize() || !Resolve(index, bounds, n)) {                                          \
            return Invalid;                                                                                            \
        }                                                                                                              \
        const std::uint8_t* h = Data() + n.marker + MarkerLength;                                                      \
        return Width == 4 ? ReadInt32(h + Offset) : h[Offset];                                                         \
    }

RG_TREE_READER(GetNodeLevel, LevelOffset, -1, 4)
RG_TREE_READER(GetNodeIcon, IconOffset, -1, 4)
RG_TREE_READER(GetNodeAlternateIcon, AlternateIconOffset, -1, 4)
RG_TREE_READER(GetNodeUserValue, UserValueOffset, 0, 4)
RG_TREE_READER(GetNodeState, StateOffset, 255, 1)
RG_TREE_READER(GetNodeCheck, CheckOffset, 255, 1)
RG_TREE_READER(GetNodeTextColour, TextColourOffset, -1, 4)
RG_TREE_READER(GetNodeTextBackColour, TextBackColourOffset, -1, 4)

#undef RG_TREE_READER

CWString TreeNodeStore::GetTextAtOffset(int offset) const {
    // offset need not be a record start: the text runs from it to the next marker after it.
    if (offset < 0 || offset >= Size()) {
        return CWString();
    }
    const int m = FindMarker(Data(), Size(), offset);
    if (m < 0) {
        return CWString();
    }
    return CWString(reinterpret_cast<const char16_t*>(Data() + offset), (m - offset) / 2);
}

void TreeNodeStore::GetBoundsAtOffset(int offset, NodeBounds& out) const {
    Located r;
    if (RecordAt(offset, r)) {
        SetBounds(out, r.first, r.last, r.level);
    }
}

// Descendants follow the node in pre-order and are exactly the next records with a greater level;
// count leaves the node out unless includeSelf is nonzero.
int TreeNodeStore::GetSubtreeBounds(int index, NodeBounds& bounds, NodeBounds& out, int includeSelf) {
    Located n;
    if (!Resolve(index, bounds, n)) {
        return -1;
    }
    const int start = n.last + 1;
    int count = 0;
    int last = -1;
    const TreeIndexOutput* ri = RecordIndex();
    // The last-descendant index is used only together with the record index, because the byte
    // offsets come from the latter.
    const TreeIndexOutput* li = ri ? m_jobs.ReadyOutput(TreeIndexJobs::BuildLastDescendantIndex) : nullptr;
    Located r;
    if (li) {
        const int d = li->Entries.GetAt(index);
        // d is the node's last descendant; d equal to index means no descendants, and a node
        // ending at the buffer's last byte has none either.
        if (n.last < Size() - 1 && d > index && RecordAt(GetRecordOffset(d), r)) {
            count = d - index;
            last = r.last;
        }
    } else {
        int pos = start;
        while (RecordAt(pos, r) && r.level > n.level) {
            ++count;
            last = r.last;
            pos = r.last + 1;
        }
    }
    // Example: node 0..33 at level 0 with one child 34..67 at level 1 gives count 1 and [34, 67,
    // 1]; with includeSelf it is count 2 and [0, 67, 1]. With no descendants and no includeSelf
    // the result is [start, -1, level + 1] and count 0.
    int first = start;
    if (includeSelf != 0) {
        ++count;
        first = n.first;
        if (last == -1) {
            last = n.last;
        }
    }
    // Element 2 is the level a new child of this node would get.
    SetBounds(out, first, last, n.level + 1);
    return count;
}

int TreeNodeStore::CountNodesInRange(const NodeBounds& range) {
    const int a = range.GetAt(0);
    const int b = range.GetAt(1);
    // b of -1 is the empty result GetSubtreeBounds gives a node without descendants.
    if (b == -1 || b < a) {
        return 0;
    }
    if (RecordIndex()) {
        const int i = FindNodeByOffset(a, 0, 0);
        if (i < 0 || i >= m_buffer.NodeCount()) {
            return 0;
        }
        // Counts from the node starting at a up to, not including, the node starting at b + 1;
        // when b is the buffer's last byte nothing starts there and the node count closes the
        // range.
        return FindNodeByOffset(b + 1, i, 0) - i;
    }
    int count = 0;
    int pos = a;
    Located r;
    // Without the index: every record whose marker lies at or before b.
    while (RecordAt(pos, r) && r.marker <= b) {
        ++count;
        pos = r.last + 1;
    }
    return count;
}

// Byte layout: text, marker, level, icon, alternate icon and user value as int32 each, a state
// byte, a check byte, and in full-header mode two int32 colours set to -1.
void TreeNodeStore::AppendRecord(CMemBlock& block, std::u16string_view text, int level, int icon, int alternateIcon,
                                 int userValue, int state, int check) const {
    block.AppendText(StoredText(text));
    block.Append(RecordMarker, MarkerLength);
    block.AppendInt32(level);
    block.AppendInt32(icon);
    block.AppendInt32(alternateIcon);
    block.AppendInt32(userValue);
    // state and check keep only their low byte, so -1 is stored as 0xFF.
    block.AppendByte(static_cast<std::uint8_t>(state));
    block.AppendByte(static_cast<std::uint8_t>(check));
    if (m_shortHeaderMode == 0) {
        block.AppendInt32(-1);
        block.AppendInt32(-1);
    }
}

void TreeNodeStore::Repaint(int noRepaint) {
    if (noRepaint == 0 && AutoRepaint != 0 && m_host) {
        m_host->RepaintTree();
    }
}

// The new node becomes the parent's last child: it goes after the parent's last descendant, or
// right after the parent when it has none, and its index is parent + descendants + 1 (parent 2
// with 3 descendants gives 6).
int TreeNodeStore::InsertNode(int parent, std::u16string_view text, int icon, int alternateIcon, int userValue,
                              NodeBounds& parentBounds, int noRepaint) {
    // A negative parent appends a level-0 node at the end of the buffer.
    int position = Size();
    int level = 0;
    int index = m_buffer.NodeCount();
    if (parent >= 0) {
        NodeBounds out;
        const int n = GetSubtreeBounds(parent, parentBounds, out, 0);
        if (n == -1) {
            return -1;
        }
        position = n > 0 ? out.GetAt(1) + 1 : out.GetAt(0);
        level = out.GetAt(2);
        index = parent + n + 1;
    }
    CMemBlock record(64);
    AppendRecord(record, text, level, icon, alternateIcon, userValue, 0, 0);
    {
        auto writer = m_buffer.Edit(true);
        writer->Insert(position, record.GetData(), record.GetSize());
        m_buffer.SetNodeCount(m_buffer.NodeCount() + 1);
    }
    Repaint(noRepaint);
    return index;
}

// Adds a last node at any given level without a repaint request; the host's NodeAppended receives
// the text as stored.
void TreeNodeStore::AppendNode(std::u16string_view text, int icon, int userValue, int state, int level) {
    CMemBlock record(64);
    AppendRecord(record, text, level, icon, -1, userValue, state, 0);
    {
        auto writer = m_buffer.Edit(true);
        writer->Append(record);
        m_buffer.SetNodeCount(m_buffer.NodeCount() + 1);
    }
    if (m_host) {
        m_host->NodeAppended(CWString(StoredText(text)), icon, userValue, state, level);
    }
}

// Builds a record with user value, state and check all 0, for callers to collect into a block for
// InsertRecordsAt or ReplaceSubtree.
void TreeNodeStore::BuildNodeRecord(CMemBlock& block, std::u16string_view text, int icon, int alternateIcon,
                                    int level) const {
    AppendRecord(block, text, level, icon, alternateIcon, 0, 0, 0);
}

// mode 0 replaces the node together with its subtree; any other mode replaces only its
// descendants. The answer is the number of nodes removed.
int TreeNodeStore::ReplaceSubtree(int index, int mode, const CMemBlock& block, int blockCount, NodeBounds& bounds) {
    if (!IsValidIndex(index)) {
        return 0;
    }
    NodeBounds out;
    const int n = GetSubtreeBounds(index, bounds, out, mode == 0 ? 1 : 0);
    if (n < 0) {
        return 0;
    }
    if (n == 0) {
        // No descendants to replace: the block goes in right after the node.
        if (!block.IsEmpty()) {
            auto writer = m_buffer.Edit(true);
            // Here out[0] is the byte right after the node, so the block becomes its first
            // descendants.
            writer->Insert(out.GetAt(0), block.GetData(), block.GetSize());
            m_buffer.SetNodeCount(m_buffer.NodeCount() + blockCount);
        }
        return 0;
    }
    const int first = out.GetAt(0);
    // Example: out [34, 67] removes 34 bytes starting at 34.
    const int length = out.GetAt(1) - first + 1;
    CMemBlock replacement;
    if (!block.IsEmpty()) {
        replacement = block;
        if (mode == 0) {
            // The new node keeps the replaced node's expanded and bold bits.
            const int newMarker = FindMarker(replacement.GetData(), replacement.GetSize(), 0);
            const int oldMarker = FindMarker(Data(), Size(), first);
            // The state byte is copied only when both markers are found and the new block is long
            // enough to hold that byte.
            if (newMarker >= 0 && newMarker + MarkerLength + StateOffset < replacement.GetSize() && oldMarker >= 0) {
                replacement.GetData()[newMarker + MarkerLength + StateOffset] =
                    Data()[oldMarker + MarkerLength + StateOffset];
            }
        }
    }
    {
        auto writer = m_buffer.Edit(true);
        writer->Remove(first, length);
        if (!replacement.IsEmpty()) {
            writer->Insert(first, replacement.GetData(), replacement.GetSize());
        }
        // An empty block means removal only, and blockCount is ignored then.
        m_buffer.SetNodeCount(m_buffer.NodeCount() + (replacement.IsEmpty() ? 0 : blockCount) - n);
    }
    Repaint();
    if (m_host) {
        m_host->NodesRemoved();
    }
    return n;
}

bool TreeNodeStore::InsertRecordsAt(int index, const CMemBlock& block, int blockCount) {
    int position = Size();
    // index equal to the node count appends; any other valid index puts the records before that
    // node's current record.
    if (index != m_buffer.NodeCount()) {
        NodeBounds bounds;
        if (!IsValidIndex(index) || !LocateNode(index, bounds) || bounds.GetCount() < 1) {
            return false;
        }
        position = bounds.GetAt(0);
    }
    // An empty block still answers true once the index has been checked.
    if (block.IsEmpty()) {
        return true;
    }
    {
        auto writer = m_buffer.Edit(true);
        writer->Insert(position, block.GetData(), block.GetSize());
        m_buffer.SetNodeCount(m_buffer.NodeCount() + blockCount);
    }
    Repaint();
    return true;
}

void TreeNodeStore::Clear() {
    {
        auto writer = m_buffer.Edit(true);
        writer->Clear();
        m_buffer.SetNodeCount(0);
    }
    // Marks the visible-row list as stale, since RefreshVisibleRows rebuilds whenever this stamp
    // differs from the buffer's.
    VisibleRowStamp = -1;
    if (m_host) {
        m_host->StoreCleared();
    }
}
