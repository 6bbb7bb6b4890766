#pragma once
// rg_QiaolunChaoLieKuang1: the owner-drawn multi-column grid that holds every
// file and folder list of the program. Owners reach its settings, Columns,
// Rows and the selection as public members and call the operations below.
//
// Inside the facade: the row store (GridRowStore of packed GridRowRecords),
// sort keys (GridSortKeys.h), pure geometry (GridLayout.h) and selection
// helpers (GridSelection.h); painting and scrolling live in
// rg_QiaolunChaoLieKuang1_Paint.cpp, mouse, keys and in-place editing in
// rg_QiaolunChaoLieKuang1_Input.cpp, sorting in rg_QiaolunChaoLieKuang1_Sort.cpp.
// Every row, cell and column operation works before the window exists.
//
// Thread-safe mode (ThreadSafe 1): every change of columns, rows, cells and
// check states, and every read through these methods, runs under GridLock.
// An owner that reads Rows or Columns directly from several threads holds
// GridLock itself. Repaints and events run after the lock is released.
//
// Row indices held by the grid (CurrentRow, SelectedRows, the preview texts)
// move with their rows when rows are inserted, deleted or sorted, so they
// never come to name another file.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Mutex.h"
#include "base/ProgressReporter.h"
#include "base/Tables.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_GaoJiZhuXianChengChuLiQi.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "controls/rg_QiaolunZiTiLei1.h"
#include "core/rg_QiaolunDuiLieLei.h"
#include "core/rg_QiaolunSuoYinWenBenLei.h"
#include "lists/GridRowRecord.h"
#include "lists/GridRowStore.h"
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Face text and point size of one of the grid's fonts.
struct GridFont {
    CWString Face;
    std::int32_t Size = 11;
    friend bool operator==(const GridFont& a, const GridFont& b) {
        return a.Size == b.Size && a.Face.Compare(b.Face.View()) == 0;
    }
};

// A cell of the rows area; -1 means none.
struct GridCell {
    std::int32_t Row = -1;
    std::int32_t Column = -1;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class rg_QiaolunChaoLieKuang1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunChaoLieKuang1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunChaoLieKuang1")

public:
    rg_QiaolunChaoLieKuang1();
    ~rg_QiaolunChaoLieKuang1() override;

    // The defaults of every setting, the record format and the scaled sizes.
    void InitDefaults();
    // Every member but the lock and the event bindings.
    void CopyFrom(const rg_QiaolunChaoLieKuang1& other);
    // A grid equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // The container part, then the members in declaration order.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // ---- Columns (added only while there are no rows) ----
    // The new column's index; -1 (nothing changed) while any row exists.
    // An index outside 0..count appends.
    int InsertColumn(int index, const CWString& title, int width = 200, int headerIcon = -1);
    CWString GetColumnTitle(int index) const;
    int SetColumnTitle(int index, const CWString& title);
    // scaled != 0: width in device pixels, divided by the display scale.
    int SetColumnWidth(int index, int width, int scaled = 0);
    // nullptr for a bad index.
    rg_QiaolunChaoLieKuangBiaoTouLie* GetColumn(int index) const;
    // 1, or 0 (nothing changed) for a bad index or while any row exists (_Bulk.cpp).
    int RemoveColumn(int index);
    int GetColumnCount() const;

    // ---- Rows ----
    // The new row's index. Cells: `cells` empty -> text alone; else
    // firstFromText != 0 -> text then cells; else cells alone.
    int InsertRow(int index, const CWString& text, int icon = -1, int userValue = 0,
                  const CMStringArray& cells = CMStringArray(), int firstFromText = 1);
    // Appends text and the given further texts (omitted ones are skipped).
    int AddRow(const CWString& text, int icon = -1, int userValue = 0,
               std::optional<std::u16string_view> text2 = std::nullopt,
               std::optional<std::u16string_view> text3 = std::nullopt,
               std::optional<std::u16string_view> text4 = std::nullopt,
               std::optional<std::u16string_view> text5 = std::nullopt,
               std::optional<std::u16string_view> text6 = std::nullopt);
    // Inserts a record as it is; the row's index.
    int InsertRecord(int index, CMemBlock record, int noRepaint = 0);
    // 1, or 0 for a bad row.
    int DeleteRow(int row, int unused = 0, int noRepaint = 0);
    // Deletes every listed row (any order) in one pass; the number deleted.
    int DeleteRows(std::span<const std::int32_t> rows, int noRepaint = 0);
    void ClearRows();
    int GetRowCount() const;
    // A copy of row 0's record; empty without rows.
    CMemBlock GetFirstRowRecord() const;
    // A copy of the row's record; empty for a bad row.
    CMemBlock GetRowRecord(int row) const;

    // ---- Cells ----
    // With `bytes`, the text's UTF-16LE bytes go there and the result is empty.
    CWString GetCellText(int row, int column, CMemBlock* bytes = nullptr) const;
    // The cell holds exactly `text` (no copy of the cell is made).
    bool CellTextEquals(int row, int column, std::u16string_view text) const;
    int SetCellText(int row, int column, const CWString& text);
    std::int32_t GetCellTextColour(int row, int column) const;
    std::int32_t GetCellBackColour(int row, int column) const;
    // Sets both colours of a cell (-1: the grid's text colour / no fill).
    int SetCellColours(int row, int column, std::int32_t textColour, std::int32_t backColour);
    CWString GetRecordCellText(const CMemBlock& record, int column) const;

    // ---- Row header fields ----
    std::int32_t GetRowIcon(int row) const;
    std::int32_t GetRowSelectedIcon(int row) const;
    int SetRowSelectedIcon(int row, std::int32_t icon);
    std::int32_t GetRowUserValue(int row) const;
    int SetRowUserValue(int row, std::int32_t value);
    std::uint8_t GetRowBoldFlag(int row) const;
    int SetRowBoldFlag(int row, std::uint8_t bold);
    std::uint8_t GetCheckState(int row) const;
    // State 255: the next state, wrapping in check modes 2 and 3.
    int SetCheckState(int row, int state, int noRepaint = 0);

    // ---- Icons ----
    // The picture when given, else one decoded from the bytes; -1 (and every
    // row icon gone) when its larger side is 0.
    int AddRowIcon(const CMemBlock& bytes, const rg_WeiTuDuiXiangLei* picture = nullptr);
    int AddHeaderIcon(const CMemBlock& bytes);

    // ---- Preview texts ----
    // True when the row's preview entry exists and is not 0 (empty text counts).
    bool HasPreviewText(int row) const;
    // What a cell shows: in PreviewColumn, for a row with a preview text, the
    // preview text, PreviewSeparator and the cell text; else the cell text.
    CWString GetDisplayText(int row, int column) const;

    // ---- Selection (multi-selection reads SelectedRows) ----
    int GetCurrentRow();
    int RaiseSelectionChanged();
    void RaiseRowClicked(int row, int how);

    // ---- Sorting ----
    // 1 when it sorted; 0 for a bad column or no rows. Flips SortAscending.
    int SortByColumn(int kind, int column);
    // Reorders the given rows by the column's key of the kind.
    void SortRows(GridRowStore& rows, int column, int ascending, int kind) const;
    // Sorts the rows by one caller-made key per row (a 64-bit file size the
    // 32-bit user value cannot hold); flips SortAscending like SortByColumn.
    // 0 when the key count is not the row count.
    int SortByKeys(std::span<const std::int64_t> keys);
    // Appends one record's key to the list its kind uses.
    void ExtractSortKey(const CMemBlock& record, int column, int kind, rg_ZhengShuShuZuLei& intKeys,
                        rg_XiaoShuShuZuLei& realKeys, rg_ChangZhengShuShuZuLei& int64Keys) const;

    // ---- Window, painting and scrolling (rg_QiaolunChaoLieKuang1_Paint.cpp) ----
    void CreateControls() override;
    void BindEvents() override;
    // row/column -1: all. onUiThread 0 (every outside caller): requests from
    // any thread are painted on the GUI thread before the call returns.
    void PaintRows(int row, int column, int updateScrollBars, int changedOnly, int onlyRow, int onUiThread);
    void PaintHeader(int headerOnly, int onUiThread);
    void UpdateRowMetrics();
    void UpdateScrollBars();
    void Relayout();
    void EnsureVisible(int row, int column);
    // States 0-2; any other state draws nothing.
    static void DrawCheckGlyph(CDrawSurface& surface, int x, int y, int size, int state);
    // Unpacks a queued request (code 0 rows, 1 header) and paints it.
    void RunPaintRequest(int code, const CMemBlock& request);
    // RowHeight + RowSpacing.
    int RowPitch() const noexcept { return RowHeight + RowSpacing; }
    bool IsHorizontalBarShown() const;
    bool IsVerticalBarShown() const;
    // Header strip height as last painted (0 before).
    int HeaderStripHeight() const;

    // ---- Bulk adding (rg_QiaolunChaoLieKuang1_Bulk.cpp) ----
    // Many rows, one repaint: with 0 the row operations paint nothing; 1
    // turns painting back on and, when it was off, repaints the header, the
    // rows and the scroll bars once.
    void SetAutoRepaint(int on);
    // While the automatic repaint is off: repaints the header, the rows and
    // the scroll bars when ProgressPaint lets it (the first call, then once
    // per 250 ms), so a long bulk add shows its progress a few times a
    // second. 1 when painted.
    int RepaintProgress();

    // ---- Mouse, keys and in-place editing (rg_QiaolunChaoLieKuang1_Input.cpp) ----
    void BindHeaderClickEvent(EventSlot<int, int>::Handler handler, const CRefHolder<CEventReceiver>& receiver);
    void BindDoubleClickEvent(EventSlot<int, int, int>::Handler handler, const CRefHolder<CEventReceiver>& receiver);
    // 1 when editing started.
    int BeginEdit(int row, int column, int how);
    void EndEdit();
    void OnRowsFocusChanged();
    // Hides the editor without storing its text (Escape).
    void CancelEdit();
    bool IsEditing() const noexcept { return EditedCell.Row >= 0; }
    void UpdateHotCell(int x, int y, int force);
    // Coordinates are client coordinates of `surface`; only the header strip
    // and the rows event surface act on the mouse.
    int OnMouseDown(CBaseObject* surface, int x, int y, int modifiers);
    int OnMouseUp(CBaseObject* surface, int x, int y, int modifiers);
    int OnDoubleClick(CBaseObject* surface, int x, int y, int modifiers);
    int OnRightButtonDown(CBaseObject* surface, int x, int y, int modifiers);
    int OnRightButtonUp(CBaseObject* surface, int x, int y, int modifiers);
    int OnMouseMove(CBaseObject* surface, int x, int y, int modifiers);
    int OnMouseWheel(int notches, int modifiers);
    int OnKeyDown(int key, int modifiers);
    void OnTimer(CBaseObject* timer);

    // The record layout the readers use (RecordMarker, MarkerLength, RowHeaderSize).
    GridRowRecord::Format RecordFormat() const noexcept;

    // Settings and state, in declaration order.
    rg_QiaolunSuoYinWenBenLei PreviewTexts;
    std::int32_t PreviewColumn = -1;
    CWString PreviewSeparator;
    COLORREF SelectedRowColour = 0xECECEC;
    std::int32_t SelectedTextColour = -1;
    COLORREF TextColour = 0;
    COLORREF BackgroundColour = 0xFFFFFF;
    COLORREF BorderColour = 0xB99D7F;
    COLORREF GridLineColour = 0xC7C7C7;
    COLORREF HeaderBackColour = 0xF0F0F0;
    COLORREF HeaderCellColour = 0xDBEAEB;
    COLORREF HeaderHotColour = 0xEEF5FF;
    COLORREF HeaderTextColour = 0;
    std::int32_t RowIconSize = 0;
    std::vector<rg_WeiTuDuiXiangLei> RowIcons;
    std::vector<rg_WeiTuDuiXiangLei> HeaderIcons;
    std::int32_t HeaderIconSize = 0;
    std::int32_t AutoRepaint = 1;
    std::int32_t FirstVisibleRow = 0;
    std::int32_t CheckMode = 2;
    std::int32_t VisibleRows = 0;
    std::int32_t ProgressColumn = -1;
    COLORREF ProgressColour = 0x9BFFD5;
    std::int32_t EditOnSecondClick = 0;
    std::int32_t ClearOnEmptyClick = 0;
    CObjectArray Columns;
    GridRowStore Rows;
    std::int32_t NumberedTitles = 0;
    std::int32_t ThreadSafe = 0;
    std::int32_t SpaceTogglesChecks = 0;
    std::int32_t RowHeight = 0;
    std::int32_t CheckBoxSize = 15;
    std::int32_t FirstVisibleColumn = 0;
    rg_ZhengShuDaoWenBenMoXuHaXiBiao CellTips;
    std::uint8_t HeaderCheckState = 0;
    std::int32_t RowHeightOverride = -1;
    std::int32_t HeaderHeightOverride = -1;
    GridFont RowFont;
    GridFont HeaderFont;
    std::int32_t MultiSelect = 0;
    // The selected row in single selection. In multiple selection the row
    // the user acted on last (pressed, reached by a key): the focus mark
    // stands there while the selection is `SelectedRows`.
    std::int32_t CurrentRow = -1;
    rg_ZhengShuShuZuLei SelectedRows;
    std::int32_t Margin = 5;
    std::int32_t RowSpacing = 10;
    std::int32_t HeaderCheckBox = 0;
    std::int32_t CheckBoxes = 0;
    CMemBlock RecordMarker;
    std::int32_t MarkerLength = 4;
    std::int32_t RowHeaderSize = GridRowRecord::DefaultHeaderSize;
    mutable rg_HuChiSuoLei GridLock;
    // 1: the last sort was ascending; every sort flips it.
    std::int32_t SortAscending = 0;

    // Child controls (ids 101-111), created by CreateControls.
    rg_edit_box EditBox;
    rg_QiaolunGunDongTiao1 VerticalBar;
    rg_QiaolunGunDongTiao1 HorizontalBar;
    rg_painter HorizontalFiller;
    rg_painter VerticalFiller;
    rg_painter HeaderPainter;
    rg_timer HeaderTimer;
    rg_timer ResizeTimer;
    rg_timer DragTimer;
    rg_painter RowsEventSurface; // shows the rows and takes their mouse
    rg_painter RowsPainter;      // hidden drawing buffer of the rows
    rg_QiaolunZiTiLei1 EditFont;
    rg_QiaolunDuiLieLei RowsQueue;
    rg_QiaolunDuiLieLei HeaderQueue;
    rg_GaoJiZhuXianChengChuLiQi UiCaller;

    // Metrics and drawing state.
    std::int32_t EllipsisWidth = 0;
    std::int32_t TextHeight = 0;
    std::vector<std::int32_t> DrawnColumns;
    std::vector<std::int32_t> DrawnRightEdges;
    std::int32_t LastPaintedFirstRow = -1;
    std::vector<char> LastPaintedSelection;
    std::int32_t NameTextLeft = -1;
    std::int32_t HeaderHotColumn = -1;
    std::int32_t Shown = 0;
    // A whole list costs more to paint than a caption: four pictures a second.
    ProgressReporter ProgressPaint{250};

    // Interaction state.
    GridCell HotCell;
    std::int32_t HotX = -1;
    std::int32_t HotY = -1;
    GridCell PressedCell;
    GridCell LastClickedCell;
    std::int32_t MouseDownFlag = 0;
    std::int32_t ResizeColumn = -1;
    std::int32_t DragAnchorRow = -1;
    // Where Shift with a key spans from in multiple selection: the row the
    // last press or key move without Shift selected.
    std::int32_t SelectionAnchor = -1;
    std::int32_t LastDragRow = -1;
    std::int32_t PressClientY = 0;
    std::int32_t PressScreenY = 0;
    std::int32_t LastCursorX = 0;
    std::int32_t LastCursorY = 0;
    std::int32_t ResizeStartX = 0;
    std::int32_t ResizeStartWidth = 0;
    std::uint64_t LastPressTick = 0;
    std::int32_t Scrolled = 0;
    GridCell EditedCell;
    CWString EditOldText;
    // Set by a double click: the release that follows opens no editor.
    std::int32_t DoubleClickRelease = 0;

    // Events, fired as handler(owner, grid, user word, arguments).
    EventSlot<int, int, int> RowRightClicked;                              // row, column
    EventSlot<int, int, int, const CWString&, const CWString&> CellEdited; // row, column, old, new
    EventSlot<int, int, int, int, std::int32_t&> EditStarting;             // row, column, how, column box
    EventSlot<int, int, int> RowClicked;                                   // row, how
    EventSlot<int, int, int> HotCellChanged;                               // row, column
    EventSlot<int> SelectionDone;
    EventSlot<int> SelectionChanged;
    EventSlot<int, int> HeaderClicked;      // column
    EventSlot<int, int, int> CheckChanged;  // row, new state
    EventSlot<int, int, int> KeyDown;       // key code, modifier flags
    EventSlot<int, int> HeaderRightClicked; // column
    EventSlot<int, int, int> DoubleClicked; // row, column

private:
    // Holds GridLock in thread-safe mode.
    std::unique_lock<rg_HuChiSuoLei> LockForChange() const;
    // The largest column width the rows area allows (logical pixels), or -1
    // while there is no rows area to measure (Paint.cpp).
    int ColumnWidthLimit() const;
    // Index bookkeeping, under the lock: rows at or after `index` moved one down.
    void ShiftIndicesForInsert(int index, int oldCount);
    // Rows in `doomed` (a flag per old row) went; later rows moved up.
    void ShiftIndicesForDelete(const std::vector<char>& doomed);
    // Position i now holds the row that stood at order[i]. True when a
    // selected row's index changed.
    bool MoveIndicesWithOrder(std::span<const std::int32_t> order);
    // The sort of the row array, keys and reorder; the order applied, empty
    // when nothing moved.
    std::vector<std::int32_t> SortRowStore(GridRowStore& rows, int first, int column, bool ascending, int kind) const;
    void StreamRows(ObjectStream& stream) const;
    // Painting on the GUI thread (Paint.cpp).
    void PaintRowsNow(int row, int column, int updateScrollBars, int changedOnly, int onlyRow);
    void PaintHeaderNow(int headerOnly);
    void OnVerticalPosition(int position);
    void OnHorizontalPosition(int position);
    void OnShownEvent();
    void OnHiddenEvent();
    void OnSizeEvent(int width, int height);
    std::vector<std::int32_t> ColumnWidths() const;
    // One flag per visible row position: selected or not.
    std::vector<char> VisibleSelection() const;
    // The x where the editor of a cell starts (Input.cpp uses it).
    int EditorLeft(int row, int drawnIndex) const;
    // Input helpers (Input.cpp).
    void PressOnRows(int x, int y, bool rightPress);
    // A key's move of the focus mark from `from` (the selection follows;
    // with `extend` it spans from SelectionAnchor).
    void MoveCurrentTo(int from, int target, bool extend);
    void OnHeaderTick();
    void OnResizeTick();
    void OnDragTick();
    void OnHeaderPress(int x, int y, int modifiers);
    // Header hit test at x: the column under it (-1) and the column whose
    // edge it is on (-1).
    void HeaderHitAt(int x, int& hotColumn, int& resizeColumn) const;
    void OnEditKey(int key, int modifiers);
    void HideEditor();

    CEventReceiverHandle m_receiver{this};
};
