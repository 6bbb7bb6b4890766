// Sorting the grid's rows by one column and one key kind.

#include "lists/GridSortKeys.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"

#include <numeric>

namespace {

constexpr std::u16string_view kParentFolderName = u"..";

} // namespace

// Each call flips SortAscending, so repeated calls on a column alternate the direction. Row-header
// key kinds always sort by column 0. The lock is held only while the rows change; the selection
// event and the repaint come after it is released.
int rg_QiaolunChaoLieKuang1::SortByColumn(int kind, int column) {
    bool selectionMoved = false;
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        if (IsRowHeaderSortKind(kind)) {
            column = 0;
        } else if (column < 0) {
            return 0;
        }
        if (column >= Columns.GetCount() || Rows.IsEmpty()) {
            return 0;
        }
        SortAscending = SortAscending != 1 ? 1 : 0;
        // A parent-folder row stays on top in both directions.
        const GridRowRecord::Format format = RecordFormat();
        CMemBlock spare;
        const GridRowRecord::Bytes first = GridRowRecord::Resolve(*Rows.GetAt(0), format, spare);
        // Only a first row whose column-0 text is ".." is held in place.
        const int fixedRows = GridRowRecord::CellTextView(first, 0, format) == kParentFolderName ? 1 : 0;
        std::vector<std::int32_t> order = SortRowStore(Rows, fixedRows, column, SortAscending == 1, kind);
        if (!order.empty()) {
            // Stored row indices are remapped to the new order; the event is raised only in
            // multi-select mode and only if something moved.
            selectionMoved = MoveIndicesWithOrder(order) && MultiSelect == 1;
        }
        GiveBackRowIndexList(std::move(order));
    }
    if (selectionMoved) {
        RaiseSelectionChanged();
    }
    PaintRows(-1, -1, 0, 0, 0, 0);
    return 1;
}

int rg_QiaolunChaoLieKuang1::SortByKeys(std::span<const std::int64_t> keys) {
    bool selectionMoved = false;
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const int count = Rows.GetCount();
        // There must be exactly one key per row; otherwise nothing is sorted, the direction is not
        // flipped and 0 is returned.
        if (count == 0 || keys.size() != std::size_t(count)) {
            return 0;
        }
        SortAscending = SortAscending != 1 ? 1 : 0;
        GridSortKeyLists lists;
        lists.Reserve(count);
        for (const std::int64_t key : keys) {
            lists.Int64Keys.Add(key);
        }
        std::vector<std::int32_t> order = ComputeGridSortOrder(lists, SortAscending == 1);
        if (count > 1 && !order.empty()) {
            // ComputeGridSortOrder gives only the order, so the rows are reordered here; a single
            // row needs no move.
            Rows.Reorder(order);
            selectionMoved = MoveIndicesWithOrder(order) && MultiSelect == 1;
        }
        GiveBackRowIndexList(std::move(order));
    }
    if (selectionMoved) {
        RaiseSelectionChanged();
    }
    PaintRows(-1, -1, 0, 0, 0, 0);
    return 1;
}

void rg_QiaolunChaoLieKuang1::SortRows(GridRowStore& rows, int column, int ascending, int kind) const {
    GiveBackRowIndexList(SortRowStore(rows, 0, column, ascending != 0, kind));
}

// Rows before first keep their places and the rest are sorted by their keys; returns the full
// order applied, or empty when fewer than two rows were to be sorted.
std::vector<std::int32_t> rg_QiaolunChaoLieKuang1::SortRowStore(GridRowStore& rows, int first, int column,
                                                                bool ascending, int kind) const {
    const int count = rows.GetCount();
    if (count - first < 2) {
        return {};
    }
    const GridRowRecord::Format format = RecordFormat();
    // The key lists are per thread and are reused from call to call, so the reserve below only
    // grows them.
    GridSortKeyLists& keys = ThreadSortKeyLists();
    keys.ExactOnly = true;
    keys.Reserve(count - first);
    if (kind == GridKeyTextOrder || kind == GridKeyExtensionOrder) {
        // Room reserved is not touched: growing by copies would touch the
        // keys' memory three times over.
        keys.ExactBytes.reserve(std::size_t(count - first) * 48);
        keys.ExactEnds.reserve(std::size_t(count - first));
    }
    std::vector<std::int32_t> visited = TakeRowIndexList();
    visited.reserve(std::size_t(count - first));
    CMemBlock spare;
    // Visited rows are recorded relative to first in storage order, so each key lines up with its
    // row.
    rows.ForEachInStorageOrder(first, [&](int row, GridRowRecord::Bytes record) {
        visited.push_back(row - first);
        ExtractGridSortKey(GridRowRecord::Resolve(record, format, spare), column, kind, keys, format);
    });
    std::vector<std::int32_t> sorted = ComputeGridSortOrder(keys, ascending, visited);
    GiveBackRowIndexList(std::move(visited));
    if (sorted.empty()) {
        return {};
    }
    if (first > 0) {
        // The fixed rows first, the sorted ones after them.
        sorted.insert(sorted.begin(), std::size_t(first), 0);
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            sorted[i] = i < std::size_t(first) ? static_cast<std::int32_t>(i) : sorted[i] + first;
        }
    }
    rows.Reorder(sorted);
    return sorted;
}

// Extracts into a fresh list, then copies the one key into whichever typed array it landed in,
// checking int, then real, then 64-bit int.
void rg_QiaolunChaoLieKuang1::ExtractSortKey(const CMemBlock& record, int column, int kind,
                                             rg_ZhengShuShuZuLei& intKeys, rg_XiaoShuShuZuLei& realKeys,
                                             rg_ChangZhengShuShuZuLei& int64Keys) const {
    GridSortKeyLists key;
    ExtractGridSortKey(record, column, kind, key, RecordFormat());
    if (!key.IntKeys.IsEmpty()) {
        intKeys.Add(key.IntKeys.GetAt(0));
    } else if (!key.RealKeys.IsEmpty()) {
        realKeys.Add(key.RealKeys.GetAt(0));
    } else if (!key.Int64Keys.IsEmpty()) {
        int64Keys.Add(key.Int64Keys.GetAt(0));
    }
}
