/*
 * Implements a multi-column grid control whose rows are byte records in a GridRowStore and whose
 * columns are header objects in Columns, with streaming, copying, cell and row-header access, icon
 * lists and preview texts. Most accessors take LockForChange, which locks GridLock only in
 * thread-safe mode, and the setters request repaints after that lock is released. Row inserts,
 * deletes and reorders keep the selection, current row, anchor, last clicked cell and preview
 * offsets pointing at the same rows through the ShiftIndices and MoveIndices helpers. Saving,
 * loading and copying all walk the members in the one order VisitFields gives, so that list is the
 * stream layout.
 */
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "lists/GridSortKeys.h"

#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::u16string_view kDefaultFontFace = u"微软雅黑";
constexpr std::u16string_view kDefaultPreviewSeparator = u" ← ";

double DpiFactor() noexcept {
    return DrawingScale();
}

// The result is truncated toward zero: 15 at factor 1.25 gives 18.
int ScaledByDpi(int length) noexcept {
    return static_cast<int>(length * DpiFactor());
}

// Each member type maps to one stream call; unsigned and byte values are written as int32, so
// every scalar field takes the same form in the stream.
void Put(ObjectStream& s, std::int32_t v) {
    s.WriteInt32(v);
}
void Put(ObjectStream& s, std::uint32_t v) {
    s.WriteInt32(static_cast<std::int32_t>(v));
}
void Put(ObjectStream& s, std::uint8_t v) {
    s.WriteInt32(v);
}
void Put(ObjectStream& s, const CWString& v) {
    s.WriteText(v.View());
}
void Put(ObjectStream& s, const CMemBlock& v) {
    s.WriteBytes(v.GetData(), v.GetSize());
}
void Put(ObjectStream& s, const GridFont& v) {
    s.WriteText(v.Face.View());
    s.WriteInt32(v.Size);
}
void Put(ObjectStream& s, const CBaseObject& v) {
    v.SaveToStream(s);
}
// A picture travels as PNG bytes.
void Put(ObjectStream& s, const std::vector<rg_WeiTuDuiXiangLei>& pictures) {
    // The count goes first, then each picture's PNG bytes through WriteBytes.
    s.WriteInt32(static_cast<std::int32_t>(pictures.size()));
    for (const rg_WeiTuDuiXiangLei& picture : pictures) {
        const std::vector<std::uint8_t> png = picture.ToPng();
        s.WriteBytes(png.data(), static_cast<int>(png.size()));
    }
}

// The readers leave a member unchanged when its read fails; those that convert read into a local
// first so a failed read cannot write a partial value.
void Get(ObjectStream& s, std::int32_t& v) {
    s.ReadInt32(v);
}
void Get(ObjectStream& s, std::uint32_t& v) {
    std::int32_t raw = 0;
    if (s.ReadInt32(raw)) {
        v = static_cast<std::uint32_t>(raw);
    }
}
void Get(ObjectStream& s, std::uint8_t& v) {
    std::int32_t raw = 0;
    // The int32 is cut to its low byte.
    if (s.ReadInt32(raw)) {
        v = static_cast<std::uint8_t>(raw);
    }
}
void Get(ObjectStream& s, CWString& v) {
    s.ReadText(v);
}
void Get(ObjectStream& s, CMemBlock& v) {
    s.ReadBytes(v);
}
void Get(ObjectStream& s, GridFont& v) {
    s.ReadText(v.Face);
    s.ReadInt32(v.Size);
}
void Get(ObjectStream& s, CBaseObject& v) {
    v.LoadFromStream(s);
}
void Get(ObjectStream& s, std::vector<rg_WeiTuDuiXiangLei>& pictures) {
    std::int32_t count = 0;
    // A failed count leaves the pictures as they were.
    if (!s.ReadCount(count)) {
        return;
    }
    // Pictures are decoded into a separate list and swapped in only after all count entries were
    // read, so a short stream keeps the current pictures.
    std::vector<rg_WeiTuDuiXiangLei> loaded;
    for (std::int32_t i = 0; i < count; ++i) {
        CMemBlock png;
        if (!s.ReadBytes(png)) {
            return;
        }
        loaded.push_back(rg_WeiTuDuiXiangLei::FromBytes(png.GetData(), static_cast<std::size_t>(png.GetSize())));
    }
    pictures.swap(loaded);
}

// The streamed and copied members in declaration order, as member pointers;
// columns and rows have visitors of their own.
template <typename Field, typename Columns, typename Rows> void VisitFields(Field&& f, Columns&& columns, Rows&& rows) {
    using G = rg_QiaolunChaoLieKuang1;
    // This order is the stream format: moving, adding or removing a line changes both what
    // SaveToStream writes and what LoadFromStream expects, and streams written before such a
    // change would load into the wrong members.
    f(&G::PreviewTexts);
    f(&G::PreviewColumn);
    f(&G::PreviewSeparator);
    f(&G::SelectedRowColour);
    f(&G::SelectedTextColour);
    f(&G::TextColour);
    f(&G::BackgroundColour);
    f(&G::BorderColour);
    f(&G::GridLineColour);
    f(&G::HeaderBackColour);
    f(&G::HeaderCellColour);
    f(&G::HeaderHotColour);
    f(&G::HeaderTextColour);
    f(&G::RowIconSize);
    f(&G::RowIcons);
    f(&G::HeaderIcons);
    f(&G::HeaderIconSize);
    f(&G::AutoRepaint);
    f(&G::FirstVisibleRow);
    f(&G::CheckMode);
    f(&G::VisibleRows);
    f(&G::ProgressColumn);
    f(&G::ProgressColour);
    f(&G::EditOnSecondClick);
    f(&G::ClearOnEmptyClick);
    // Columns and rows sit in the stream between ClearOnEmptyClick and NumberedTitles.
    columns();
    rows();
    f(&G::NumberedTitles);
    f(&G::ThreadSafe);
    f(&G::SpaceTogglesChecks);
    f(&G::RowHeight);
    f(&G::CheckBoxSize);
    f(&G::FirstVisibleColumn);
    f(&G::CellTips);
    f(&G::HeaderCheckState);
    f(&G::RowHeightOverride);
    f(&G::HeaderHeightOverride);
    f(&G::RowFont);
    f(&G::HeaderFont);
    f(&G::MultiSelect);
    f(&G::CurrentRow);
    f(&G::SelectedRows);
    f(&G::Margin);
    f(&G::RowSpacing);
    f(&G::HeaderCheckBox);
    f(&G::CheckBoxes);
    // The record marker, its length and the row header size are streamed after the rows.
    f(&G::RecordMarker);
    f(&G::MarkerLength);
    f(&G::RowHeaderSize);
    f(&G::SortAscending);
}

// Members derived from CBaseObject copy through CopyFrom; all others by assignment.
template <typename T> void CopyMember(T& to, const T& from) {
    if constexpr (std::is_base_of_v<CBaseObject, T>) {
        to.CopyFrom(from);
    } else {
        to = from;
    }
}

// The next check state for 255: one up, wrapping at the mode's count.
std::uint8_t NextCheckState(std::uint8_t current, int checkMode) {
    // Mode 2 cycles 0, 1, 0; mode 3 cycles 0, 1, 2, 0; in any other mode the byte just counts up,
    // and 255 wraps to 0. A value already past the cycle, such as 5 in mode 2, also goes to 0.
    const auto next = static_cast<std::uint8_t>(current + 1);
    if ((checkMode == 2 && next >= 2) || (checkMode == 3 && next >= 3)) {
        return 0;
    }
    return next;
}

} // namespace

rg_QiaolunChaoLieKuang1::rg_QiaolunChaoLieKuang1() {
    InitDefaults();
    // Repaint requests from other threads: queue, then the GUI thread.
    RowsQueue.ItemReady.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CMemBlock& request) {
            // Channel 0 marks a row request and channel 1 a header request; RunPaintRequest
            // receives both through UiCaller.Notice, bound below.
            return static_cast<rg_QiaolunChaoLieKuang1*>(owner)->UiCaller.Send(0, request);
        },
        m_receiver);
    HeaderQueue.ItemReady.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CMemBlock& request) {
            return static_cast<rg_QiaolunChaoLieKuang1*>(owner)->UiCaller.Send(1, request);
        },
        m_receiver);
    BindToMember<&rg_QiaolunChaoLieKuang1::RunPaintRequest>(UiCaller.Notice, m_receiver);
}

rg_QiaolunChaoLieKuang1::~rg_QiaolunChaoLieKuang1() {
    // Not under GridLock: detaching waits for handlers running on other
    // threads, and such a handler may be waiting for the lock.
    BeginControlDestruction(*this, m_receiver);
    HeaderTimer.SetInterval(0);
    ResizeTimer.SetInterval(0);
    DragTimer.SetInterval(0);
}

void rg_QiaolunChaoLieKuang1::InitDefaults() {
    PreviewSeparator = CWString(kDefaultPreviewSeparator);
    RowFont = {CWString(kDefaultFontFace), 11};
    HeaderFont = {CWString(kDefaultFontFace), 12};
    // The marker and header size set here are what RecordFormat gives to every record built or
    // read afterwards.
    RecordMarker.Assign(GridRowRecord::DefaultMarker, 4);
    MarkerLength = 4;
    RowHeaderSize = GridRowRecord::DefaultHeaderSize;
    // Check box size and margin are stored in scaled pixels.
    CheckBoxSize = ScaledByDpi(15);
    Margin = ScaledByDpi(5);
}

void rg_QiaolunChaoLieKuang1::CopyFrom(const rg_QiaolunChaoLieKuang1& other) {
    if (&other == this) {
        return;
    }
    // The source may be changed by other threads in its thread-safe mode.
    std::unique_lock<rg_HuChiSuoLei> source = other.LockForChange();
    std::unique_lock<rg_HuChiSuoLei> target = LockForChange();
    // The base part first, then the fields in stream order; Columns is copied with CopyFrom and
    // Rows by assignment.
    rg_ZuJianBuJuQi::CopyFrom(other);
    VisitFields([&](auto member) { CopyMember(this->*member, other.*member); },
                [&] { Columns.CopyFrom(other.Columns); }, [&] { Rows = other.Rows; });
}

void rg_QiaolunChaoLieKuang1::SaveToStream(ObjectStream& stream) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    rg_ZuJianBuJuQi::SaveToStream(stream);
    VisitFields([&](auto member) { Put(stream, this->*member); },
                [&] {
                    // A null column slot is written as a default column, so the stream still holds
                    // exactly the counted number of columns for LoadFromStream.
                    stream.WriteInt32(Columns.GetCount());
                    for (CBaseObject* column : Columns) {
                        if (column) {
                            column->SaveToStream(stream);
                        } else {
                            rg_QiaolunChaoLieKuangBiaoTouLie().SaveToStream(stream);
                        }
                    }
                },
                [&] { StreamRows(stream); });
}

// Each row is written through AppendFull into one reused block, cleared before each row so every
// WriteBytes carries exactly one row.
void rg_QiaolunChaoLieKuang1::StreamRows(ObjectStream& stream) const {
    stream.WriteInt32(Rows.GetCount());
    CMemBlock record;
    for (int row = 0; row < Rows.GetCount(); ++row) {
        record.Clear();
        GridRowRecord::AppendFull(*Rows.GetAt(row), record);
        stream.WriteBytes(record.GetData(), record.GetSize());
    }
}

void rg_QiaolunChaoLieKuang1::LoadFromStream(ObjectStream& stream) {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    VisitFields([&](auto member) { Get(stream, this->*member); },
                [&] {
                    std::int32_t count = 0;
                    // A failed count leaves Columns as they were.
                    if (!stream.ReadCount(count)) {
                        return;
                    }
                    CObjectArray loaded;
                    // Columns are built into a new array and replace the current ones only if the
                    // stream is still good after all of them were read.
                    for (std::int32_t i = 0; i < count && stream.IsGood(); ++i) {
                        auto* column = new rg_QiaolunChaoLieKuangBiaoTouLie();
                        column->LoadFromStream(stream);
                        loaded.Add(column);
                    }
                    if (stream.IsGood()) {
                        Columns = std::move(loaded);
                    }
                },
                [&] {
                    std::int32_t count = 0;
                    if (!stream.ReadCount(count)) {
                        return;
                    }
                    GridRowStore loaded;
                    for (std::int32_t i = 0; i < count; ++i) {
                        CMemBlock record;
                        // A record that fails to read ends the load and keeps the old rows; only a
                        // complete set replaces them.
                        if (!stream.ReadBytes(record)) {
                            return;
                        }
                        loaded.Insert(-1, record);
                    }
                    Rows.Swap(loaded);
                });
}

// Hands back an unlocked lock unless ThreadSafe is 1; callers hold the result for their scope
// either way, so the same code serves both modes.
std::unique_lock<rg_HuChiSuoLei> rg_QiaolunChaoLieKuang1::LockForChange() const {
    std::unique_lock<rg_HuChiSuoLei> lock(GridLock, std::defer_lock);
    if (ThreadSafe == 1) {
        lock.lock();
    }
    return lock;
}

GridRowRecord::Format rg_QiaolunChaoLieKuang1::RecordFormat() const noexcept {
    // MarkerLength is clamped to 0..marker size: MarkerLength 6 with a 4-byte marker gives a
    // 4-byte span, and -1 gives an empty one.
    const int length = std::clamp(MarkerLength, 0, RecordMarker.GetSize());
    return {std::span<const std::uint8_t>(RecordMarker.GetData(), static_cast<std::size_t>(length)), RowHeaderSize};
}

// ---- Columns ----

int rg_QiaolunChaoLieKuang1::InsertColumn(int index, const CWString& title, int width, int headerIcon) {
    int position = 0;
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        // Columns are added only while the grid has no rows; otherwise the answer is -1 and
        // nothing changes.
        if (!Rows.IsEmpty()) {
            return -1;
        }
        // A negative index or one past the end appends: with 3 columns, index 7 or -1 gives
        // position 3.
        position = index < 0 || index > Columns.GetCount() ? Columns.GetCount() : index;
        auto* column = new rg_QiaolunChaoLieKuangBiaoTouLie();
        column->Width = width;
        column->HeaderIcon = headerIcon;
        // Numbered titles get the 1-based position in front: position 2 and title "Name" give
        // "3.Name".
        if (NumberedTitles == 1) {
            column->Title.AppendInt(position + 1);
            column->Title += u".";
        }
        column->Title += title;
        Columns.InsertAt(position, column);
    }
    // The header repaint runs after the lock is released.
    PaintHeader(0, 0);
    return position;
}

rg_QiaolunChaoLieKuangBiaoTouLie* rg_QiaolunChaoLieKuang1::GetColumn(int index) const {
    // Takes no lock of its own; callers take LockForChange first.
    return Columns.GetAs<rg_QiaolunChaoLieKuangBiaoTouLie>(index);
}

int rg_QiaolunChaoLieKuang1::GetColumnCount() const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    return Columns.GetCount();
}

CWString rg_QiaolunChaoLieKuang1::GetColumnTitle(int index) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const rg_QiaolunChaoLieKuangBiaoTouLie* column = GetColumn(index);
    return column ? column->Title : CWString();
}

int rg_QiaolunChaoLieKuang1::SetColumnTitle(int index, const CWString& title) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        rg_QiaolunChaoLieKuangBiaoTouLie* column = GetColumn(index);
        if (!column) {
            return 0;
        }
        column->Title = title;
    }
    PaintHeader(1, 0);
    return 1;
}

int rg_QiaolunChaoLieKuang1::SetColumnWidth(int index, int width, int scaled) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        rg_QiaolunChaoLieKuangBiaoTouLie* column = GetColumn(index);
        if (!column) {
            return 0;
        }
        if (scaled != 0) {
            // A scaled width is turned back into unscaled units: 150 at factor 1.5 gives 100.
            width = static_cast<int>(width / DpiFactor());
        }
        // A negative limit means no cap.
        const int limit = ColumnWidthLimit();
        if (limit >= 0 && width > limit) {
            width = limit;
        }
        column->Width = width;
    }
    PaintHeader(0, 0);
    return 1;
}

// ---- Rows ----

int rg_QiaolunChaoLieKuang1::InsertRow(int index, const CWString& text, int icon, int userValue,
                                       const CMStringArray& cells, int firstFromText) {
    // Cells come from one of three sources: text alone when cells is empty, cells alone when
    // firstFromText is 0, otherwise text followed by all the cells.
    const GridRowRecord::Format format = RecordFormat();
    if (cells.IsEmpty()) {
        return InsertRecord(index, GridRowRecord::Build(icon, userValue, {text.View()}, format));
    }
    if (firstFromText == 0) {
        return InsertRecord(index, GridRowRecord::Build(icon, userValue, std::span(cells.Items()), format));
    }
    std::vector<CWString> all;
    all.reserve(static_cast<std::size_t>(cells.GetCount()) + 1);
    all.push_back(text);
    all.insert(all.end(), cells.begin(), cells.end());
    return InsertRecord(index, GridRowRecord::Build(icon, userValue, std::span(all), format));
}

int rg_QiaolunChaoLieKuang1::AddRow(const CWString& text, int icon, int userValue,
                                    std::optional<std::u16string_view> text2, std::optional<std::u16string_view> text3,
                                    std::optional<std::u16string_view> text4, std::optional<std::u16string_view> text5,
                                    std::optional<std::u16string_view> text6) {
    std::u16string_view cells[6];
    std::size_t count = 0;
    // An absent optional is skipped rather than left as an empty cell, so with text2 missing and
    // text3 given, text3 fills the second cell.
    cells[count++] = text.View();
    for (const auto& more : {text2, text3, text4, text5, text6}) {
        if (more) {
            cells[count++] = *more;
        }
    }
    return InsertRecord(
        -1, GridRowRecord::Build(icon, userValue, std::span<const std::u16string_view>(cells, count), RecordFormat()));
}

int rg_QiaolunChaoLieKuang1::InsertRecord(int index, CMemBlock record, int noRepaint) {
    int row = 0;
    bool appended = false;
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const int oldCount = Rows.GetCount();
        // A negative or past-end index appends; Rows.Insert answers the row actually used.
        appended = index < 0 || index >= oldCount;
        row = Rows.Insert(index, record);
        if (!appended) {
            // Only a true insert moves the later indices; an append leaves them as they are.
            ShiftIndicesForInsert(row, oldCount);
        }
    }
    if (noRepaint == 0) {
        // An append repaints from the new row; an insert above the bottom of the visible window
        // repaints the whole list (-1), otherwise from the row down.
        if (appended) {
            PaintRows(row, -1, 1, 0, 1, 0);
        } else {
            // Rows below it moved down a place.
            PaintRows(row < FirstVisibleRow + VisibleRows ? -1 : row, -1, 1, 0, 0, 0);
        }
    }
    return row;
}

int rg_QiaolunChaoLieKuang1::DeleteRow(int row, int unused, int noRepaint) {
    (void)unused;
    // Deleting one row goes through DeleteRows, and any removal answers 1.
    const std::int32_t rows[1] = {row};
    return DeleteRows(rows, noRepaint) > 0 ? 1 : 0;
}

int rg_QiaolunChaoLieKuang1::DeleteRows(std::span<const std::int32_t> rows, int noRepaint) {
    int removed = 0;
    int firstRemoved = -1;
    bool selectionTouched = false;
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        // The flags mark each row once, so a row listed twice counts once and invalid rows are
        // skipped.
        std::vector<char> doomed(static_cast<std::size_t>(Rows.GetCount()), 0);
        for (const std::int32_t row : rows) {
            if (Rows.IsValid(row)) {
                doomed[std::size_t(row)] = 1;
                firstRemoved = firstRemoved < 0 ? row : std::min(firstRemoved, row);
            }
        }
        if (firstRemoved < 0) {
            return 0;
        }
        // Decided before the shift, which may empty the selection.
        selectionTouched = MultiSelect == 1 && !SelectedRows.IsEmpty();
        // The indices are shifted while the rows still exist, using the same flags that
        // RemoveFlagged uses.
        ShiftIndicesForDelete(doomed);
        removed = Rows.RemoveFlagged(doomed);
    }
    // The event and the repaint both run after the lock is released.
    if (selectionTouched) {
        RaiseSelectionChanged();
    }
    if (noRepaint == 0) {
        PaintRows(firstRemoved < FirstVisibleRow + VisibleRows ? -1 : firstRemoved, -1, 1, 0, 0, 0);
    }
    return removed;
}

void rg_QiaolunChaoLieKuang1::ClearRows() {
    {
        // SelectionChanged fires afterwards even when nothing was selected.
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        Rows.Clear();
        // What the sorts keep between sorts was sized for these rows.
        ReleaseGridSortMemory();
        SelectedRows.RemoveAll();
        // No index may outlive its row: a later list would inherit it (a
        // first click on a new row would open its name for editing).
        CurrentRow = -1;
        SelectionAnchor = -1;
        LastClickedCell = GridCell();
        PreviewTexts.RowCount = 0;
        PreviewTexts.ResetRows();
    }
    PaintRows(-1, -1, 1, 0, 0, 0);
    RaiseSelectionChanged();
}

int rg_QiaolunChaoLieKuang1::GetRowCount() const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    return Rows.GetCount();
}

CMemBlock rg_QiaolunChaoLieKuang1::GetFirstRowRecord() const {
    return GetRowRecord(0);
}

CMemBlock rg_QiaolunChaoLieKuang1::GetRowRecord(int row) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    return Rows.CopyOf(row);
}

// Indices at or after the new row move down one place; oldCount bounds the shift, so -1 and
// indices past the old end stay. Insert at 2 with 5 old rows: selected 1, 2, 4 become 1, 3, 5.
void rg_QiaolunChaoLieKuang1::ShiftIndicesForInsert(int index, int oldCount) {
    for (auto& entry : SelectedRows) {
        if (entry >= index && entry < oldCount) {
            ++entry;
        }
    }
    if (CurrentRow >= index && CurrentRow < oldCount) {
        ++CurrentRow;
    }
    if (SelectionAnchor >= index && SelectionAnchor < oldCount) {
        ++SelectionAnchor;
    }
    if (LastClickedCell.Row >= index && LastClickedCell.Row < oldCount) {
        ++LastClickedCell.Row;
    }
    rg_ZhengShuShuZuLei& offsets = PreviewTexts.RowOffsets;
    // Preview offsets get a 0 slot (no preview) for the new row when they already reach that far.
    if (index < offsets.GetCount()) {
        offsets.InsertAt(index, 0);
    }
}

void rg_QiaolunChaoLieKuang1::ShiftIndicesForDelete(const std::vector<char>& doomed) {
    // removedBefore[i]: deleted rows before row i.
    std::vector<std::int32_t> removedBefore(doomed.size() + 1, 0);
    // Example: flags 0, 1, 0, 1, 0 give removedBefore 0, 0, 1, 1, 2, 2; row 4 becomes 2, rows 1
    // and 3 become -1.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        removedBefore[i + 1] = removedBefore[i] + doomed[i];
    }
    const auto count = static_cast<std::int32_t>(doomed.size());
    const auto moved = [&](std::int32_t row) {
        if (row < 0 || row >= count) {
            return row; // not a row: left as it was
        }
        return doomed[std::size_t(row)] ? -1 : row - removedBefore[std::size_t(row)];
    };
    auto& selected = SelectedRows.Items();
    std::size_t kept = 0;
    // Deleted selected rows drop out; the others keep their order.
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const std::int32_t row = moved(selected[i]);
        if (row >= 0) {
            selected[kept++] = row;
        }
    }
    selected.resize(kept);
    CurrentRow = moved(CurrentRow);
    SelectionAnchor = moved(SelectionAnchor);
    LastClickedCell.Row = moved(LastClickedCell.Row);
    // A deleted last-clicked row clears the whole cell, not just its row.
    if (LastClickedCell.Row < 0) {
        LastClickedCell = GridCell();
    }
    auto& offsets = PreviewTexts.RowOffsets.Items();
    kept = 0;
    // Preview offsets lose the slots of deleted rows; slots past the row count are kept.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (i >= doomed.size() || !doomed[i]) {
            offsets[kept++] = offsets[i];
        }
    }
    offsets.resize(kept);
}

// order[i] is the old row that now sits at position i, and every index is mapped from its old row
// to its new position: order {2, 0, 1} sends old row 2 to 0, row 0 to 1 and row 1 to 2.
bool rg_QiaolunChaoLieKuang1::MoveIndicesWithOrder(std::span<const std::int32_t> order) {
    const auto inRange = [&](std::int32_t row) { return row >= 0 && std::size_t(row) < order.size(); };
    // A few indices are found by one pass over the order; many through the
    // list of new positions (its memory is the larger cost of a first sort).
    constexpr std::size_t kFew = 8;
    std::int32_t few[kFew];
    std::int32_t fewTo[kFew];
    std::size_t fewCount = 0;
    std::vector<std::int32_t> newPosition;
    // Up to 5 selected rows plus the three single indices fit the 8 slots, so the nested scan does
    // at most 8 comparisons per entry of order.
    if (SelectedRows.Items().size() + 3 <= kFew) {
        for (const std::int32_t row : SelectedRows) {
            few[fewCount++] = row;
        }
        few[fewCount++] = CurrentRow;
        few[fewCount++] = SelectionAnchor;
        few[fewCount++] = LastClickedCell.Row;
        // A slot whose row never appears in order ends at -1.
        std::fill(fewTo, fewTo + fewCount, -1);
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t k = 0; k < fewCount; ++k) {
                if (order[i] == few[k]) {
                    fewTo[k] = static_cast<std::int32_t>(i);
                }
            }
        }
    } else {
        // The position list is borrowed here and given back at the end, so later reorders reuse
        // its memory.
        newPosition = TakeRowIndexList();
        newPosition.resize(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newPosition[std::size_t(order[i])] = static_cast<std::int32_t>(i);
        }
    }
    const auto moved = [&](std::int32_t row) {
        if (!inRange(row)) {
            return row;
        }
        if (newPosition.empty()) {
            // A row listed twice gets its answer from its first slot.
            return fewTo[std::find(few, few + fewCount, row) - few];
        }
        return newPosition[std::size_t(row)];
    };
    bool selectionMoved = false;
    for (auto& entry : SelectedRows) {
        const std::int32_t to = moved(entry);
        // Reports whether any selected row changed position; the single indices do not count.
        selectionMoved = selectionMoved || to != entry;
        entry = to;
    }
    CurrentRow = moved(CurrentRow);
    SelectionAnchor = moved(SelectionAnchor);
    LastClickedCell.Row = moved(LastClickedCell.Row);
    rg_ZhengShuShuZuLei& offsets = PreviewTexts.RowOffsets;
    if (!offsets.IsEmpty()) {
        // Preview offsets are reordered the same way; slots past the length of order keep their
        // place.
        std::vector<rg_ZhengShuShuZuLei::Cell> sorted(offsets.Items().size(), 0);
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            sorted[i] = i < order.size() ? offsets.GetAt(order[i]) : offsets.GetAt(static_cast<int>(i));
        }
        offsets.Items().swap(sorted);
    }
    GiveBackRowIndexList(std::move(newPosition));
    return selectionMoved;
}

// ---- Cells ----

CWString rg_QiaolunChaoLieKuang1::GetCellText(int row, int column, CMemBlock* bytes) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    std::u16string_view text;
    CMemBlock spare;
    // A missing row or a column out of range gives an empty text.
    if (record && column >= 0 && column < Columns.GetCount()) {
        const GridRowRecord::Format format = RecordFormat();
        text = GridRowRecord::CellTextView(GridRowRecord::Resolve(*record, format, spare), column, format);
    }
    // With bytes the text goes out as raw UTF-16 (2 bytes per unit) and the returned string is
    // empty.
    if (bytes) {
        bytes->Assign(text.data(), static_cast<int>(text.size() * 2));
        return CWString();
    }
    return CWString(text);
}

bool rg_QiaolunChaoLieKuang1::CellTextEquals(int row, int column, std::u16string_view text) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    // Compares the record's text in place, without building a CWString.
    if (!record || column < 0 || column >= Columns.GetCount()) {
        return false;
    }
    const GridRowRecord::Format format = RecordFormat();
    CMemBlock spare;
    return GridRowRecord::CellTextView(GridRowRecord::Resolve(*record, format, spare), column, format) == text;
}

int rg_QiaolunChaoLieKuang1::SetCellText(int row, int column, const CWString& text) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const GridRowRecord::Format format = RecordFormat();
        if (column < 0 || column >= Columns.GetCount() || !Rows.ReplaceCellText(row, column, text.View(), format)) {
            return 0;
        }
    }
    PaintRows(row, column, 0, 0, 1, 0);
    return 1;
}

std::int32_t rg_QiaolunChaoLieKuang1::GetCellTextColour(int row, int column) const {
    // A missing row or a column out of range answers -1, as GetCellBackColour does.
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    if (!record || column < 0 || column >= Columns.GetCount()) {
        return -1;
    }
    const GridRowRecord::Format format = RecordFormat();
    CMemBlock spare;
    return GridRowRecord::CellTextColour(GridRowRecord::Resolve(*record, format, spare), column, format);
}

std::int32_t rg_QiaolunChaoLieKuang1::GetCellBackColour(int row, int column) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    if (!record || column < 0 || column >= Columns.GetCount()) {
        return -1;
    }
    const GridRowRecord::Format format = RecordFormat();
    CMemBlock spare;
    return GridRowRecord::CellBackColour(GridRowRecord::Resolve(*record, format, spare), column, format);
}

int rg_QiaolunChaoLieKuang1::SetCellColours(int row, int column, std::int32_t textColour, std::int32_t backColour) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const GridRowRecord::Format format = RecordFormat();
        // Rows.Edit runs the change on the stored record; a bad index or a failed change both
        // answer 0.
        if (column < 0 || column >= Columns.GetCount() || !Rows.Edit(row, [&](CMemBlock& record) {
                return GridRowRecord::SetCellColours(record, column, textColour, backColour, format);
            })) {
            return 0;
        }
    }
    PaintRows(row, column, 0, 0, 1, 0);
    return 1;
}

CWString rg_QiaolunChaoLieKuang1::GetRecordCellText(const CMemBlock& record, int column) const {
    // Reads a record the caller already holds, with the grid's current format; no lock is taken.
    return GridRowRecord::CellText(record, column, RecordFormat());
}

// ---- Row header fields ----

std::int32_t rg_QiaolunChaoLieKuang1::GetRowIcon(int row) const {
    // The header getters answer a fixed fallback when the row does not exist: -1 for icons, 0 for
    // the user value, bold flag and check state.
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    return record ? GridRowRecord::ReadInt32(*record, GridRowRecord::IconOffset) : -1;
}

std::int32_t rg_QiaolunChaoLieKuang1::GetRowSelectedIcon(int row) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    return record ? GridRowRecord::ReadInt32(*record, GridRowRecord::SelectedIconOffset) : -1;
}

int rg_QiaolunChaoLieKuang1::SetRowSelectedIcon(int row, std::int32_t icon) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const auto record = Rows.GetMutable(row);
        if (!record || !GridRowRecord::WriteInt32(*record, GridRowRecord::SelectedIconOffset, icon)) {
            return 0;
        }
    }
    PaintRows(row, 0, 0, 0, 1, 0);
    return 1;
}

std::int32_t rg_QiaolunChaoLieKuang1::GetRowUserValue(int row) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    return record ? GridRowRecord::ReadInt32(*record, GridRowRecord::UserValueOffset) : 0;
}

int rg_QiaolunChaoLieKuang1::SetRowUserValue(int row, std::int32_t value) {
    // Unlike the other row setters this one requests no repaint.
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetMutable(row);
    return record && GridRowRecord::WriteInt32(*record, GridRowRecord::UserValueOffset, value) ? 1 : 0;
}

std::uint8_t rg_QiaolunChaoLieKuang1::GetRowBoldFlag(int row) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    return record ? GridRowRecord::ReadByte(*record, GridRowRecord::BoldOffset) : 0;
}

int rg_QiaolunChaoLieKuang1::SetRowBoldFlag(int row, std::uint8_t bold) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const auto record = Rows.GetMutable(row);
        if (!record || !GridRowRecord::WriteByte(*record, GridRowRecord::BoldOffset, bold)) {
            return 0;
        }
    }
    PaintRows(row, 0, 0, 0, 1, 0);
    return 1;
}

std::uint8_t rg_QiaolunChaoLieKuang1::GetCheckState(int row) const {
    std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
    const auto record = Rows.GetAt(row);
    return record ? GridRowRecord::ReadByte(*record, GridRowRecord::CheckOffset) : 0;
}

int rg_QiaolunChaoLieKuang1::SetCheckState(int row, int state, int noRepaint) {
    {
        std::unique_lock<rg_HuChiSuoLei> lock = LockForChange();
        const auto record = Rows.GetMutable(row);
        if (!record) {
            return 0;
        }
        const std::uint8_t current = GridRowRecord::ReadByte(*record, GridRowRecord::CheckOffset);
        // 255 advances the check cycle through NextCheckState; any other value is stored as its
        // low byte.
        const auto value = state == 255 ? NextCheckState(current, CheckMode) : static_cast<std::uint8_t>(state);
        if (!GridRowRecord::WriteByte(*record, GridRowRecord::CheckOffset, value)) {
            return 0;
        }
    }
    if (noRepaint == 0) {
        PaintRows(row, 0, 0, 0, 1, 0);
    }
    return 1;
}

// ---- Icons ----

namespace {

// size becomes the larger side of the newest picture; a picture with zero width and height empties
// the whole list and answers -1, otherwise the answer is the new picture's index.
int AddPicture(std::vector<rg_WeiTuDuiXiangLei>& list, std::int32_t& size, const CMemBlock& bytes,
               const rg_WeiTuDuiXiangLei* picture) {
    rg_WeiTuDuiXiangLei added =
        picture ? *picture : rg_WeiTuDuiXiangLei::FromBytes(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
    size = std::max(added.GetWidth(), added.GetHeight());
    if (size == 0) {
        list.clear();
        return -1;
    }
    list.push_back(std::move(added));
    return static_cast<int>(list.size()) - 1;
}

} // namespace

int rg_QiaolunChaoLieKuang1::AddRowIcon(const CMemBlock& bytes, const rg_WeiTuDuiXiangLei* picture) {
    const int index = AddPicture(RowIcons, RowIconSize, bytes, picture);
    // RowIconSize may have changed, so the row metrics are updated before the repaint.
    UpdateRowMetrics();
    PaintRows(-1, -1, 0, 0, 0, 0);
    return index;
}

int rg_QiaolunChaoLieKuang1::AddHeaderIcon(const CMemBlock& bytes) {
    const int index = AddPicture(HeaderIcons, HeaderIconSize, bytes, nullptr);
    PaintHeader(0, 0);
    return index;
}

// ---- Preview texts ----

bool rg_QiaolunChaoLieKuang1::HasPreviewText(int row) const {
    // Offset 0 means no preview, which is also the value ShiftIndicesForInsert gives new rows.
    return row >= 0 && row < PreviewTexts.RowOffsets.GetCount() && PreviewTexts.RowOffsets.GetAt(row) != 0;
}

CWString rg_QiaolunChaoLieKuang1::GetDisplayText(int row, int column) const {
    CWString cell = GetCellText(row, column);
    // Only PreviewColumn shows a preview, as preview text, PreviewSeparator, then the cell text;
    // every other column shows the cell text alone.
    if (column != PreviewColumn || column < 0 || column >= GetColumnCount() || !HasPreviewText(row)) {
        return cell;
    }
    CWString shown = PreviewTexts.GetRow(row);
    shown += PreviewSeparator;
    shown += cell;
    return shown;
}

// ---- Selection ----

int rg_QiaolunChaoLieKuang1::GetCurrentRow() {
    const int count = GetRowCount();
    // An out-of-range CurrentRow is reset to -1 here; in multi-select mode the first entry of
    // SelectedRows answers instead.
    if (CurrentRow < -1 || CurrentRow >= count) {
        CurrentRow = -1;
    }
    if (MultiSelect == 1) {
        return SelectedRows.IsEmpty() ? -1 : SelectedRows.GetAt(0);
    }
    return CurrentRow;
}

int rg_QiaolunChaoLieKuang1::RaiseSelectionChanged() {
    return SelectionChanged.Fire(this);
}

void rg_QiaolunChaoLieKuang1::RaiseRowClicked(int row, int how) {
    RowClicked.Fire(this, row, how);
}
