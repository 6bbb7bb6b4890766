// Painting and scrolling of the grid: child controls and their layout, row
// metrics, the header strip, the visible rows only, the scroll bars and
// EnsureVisible. Repaint requests from any thread reach the GUI thread
// through the two queues and UiCaller; on the GUI thread they paint at once.

#include "lists/rg_QiaolunChaoLieKuang1.h"

#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/Thread.h"
#include "base/ui/InputState.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "lists/GridLayout.h"
#include "lists/GridSelection.h"

#include <algorithm>
#include <cstring>

using namespace grid_layout;

namespace {

constexpr const char16_t* kPainterFont = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr int kBarThickness = 17;
constexpr int kMaxTipLength = 1000;

// Builds the font text as face, size, a bold flag (1 or 0) and four zeros, the same seven fields
// as kPainterFont; e.g. face "Arial" at size 9 with bold gives "Arial, 9, 1, 0, 0, 0, 0".
CWString FontTextOf(const GridFont& font, bool bold) {
    CWString text = font.Face;
    text += u", ";
    text.AppendInt(font.Size);
    text += bold ? u", 1, 0, 0, 0, 0" : u", 0, 0, 0, 0, 0";
    return text;
}

// Appends each value as a 32-bit integer in the order given. RunPaintRequest reads the block back
// as an int32 array, so the order here must match the order of the paint parameters.
CMemBlock PackInts(std::initializer_list<int> values) {
    CMemBlock block;
    for (const int v : values) {
        block.AppendInt32(v);
    }
    return block;
}

// Reads Position while holding the bar's PositionLock, not by a bare read.
int ReadBarPosition(rg_QiaolunGunDongTiao1& bar) {
    std::lock_guard lock(bar.PositionLock);
    return bar.Position;
}

// Leading blanks, a sign and digits; 0 when there are none.
int LeadingInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    // Stops taking digits once the value reaches 1000000, so a long digit run cannot overflow;
    // e.g. "  -42%" gives -42 and "x7" gives 0.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000; ++i) {
        value = value * 10 + (text[i] - u'0');
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

// ---- Child controls ----

void rg_QiaolunChaoLieKuang1::CreateControls() {
    BindEvents();
    EditBox.SetMultiLine(false);
    // Created far outside the client area with control id 101, so it never covers the grid before
    // a cell edit places it.
    EditBox.Create(this, -10000, -10000, 100, 24, 101);
    // Shown only while a cell is edited: a parked but visible box would be
    // the list's first stop for Tab.
    EditBox.Hide();
    VerticalBar.Vertical = 1;
    VerticalBar.Create(this, 0, 0, kBarThickness, 100, 102);
    HorizontalBar.Vertical = 0;
    HorizontalBar.Create(this, 0, 0, 100, kBarThickness, 103);
    HorizontalFiller.SetBackColour(0xFFFFFF);
    HorizontalFiller.Create(this, 0, 0, 10, 10, 104);
    VerticalFiller.SetBackColour(0xFFFFFF);
    VerticalFiller.Create(this, 0, 0, 10, 10, 105);
    // Both fillers and both bars start cleared and hidden; UpdateScrollBars shows, moves and
    // clears them only when the content needs bars.
    HorizontalFiller.Clear();
    VerticalFiller.Clear();
    HorizontalFiller.Hide();
    VerticalFiller.Hide();
    VerticalBar.Hide();
    HorizontalBar.Hide();
    const CWString painterFont = CWString::Const(kPainterFont);
    HeaderPainter.SetFontText(painterFont);
    HeaderPainter.Create(this, 0, 0, 100, 30, 106);
    HeaderTimer.Create(this, 0, 0, 1, 1, 107);
    ResizeTimer.Create(this, 0, 0, 1, 1, 108);
    DragTimer.Create(this, 0, 0, 1, 1, 109);
    RowsEventSurface.SetFontText(painterFont);
    // The rows surfaces start at a fixed top of 29; Relayout and PaintHeaderNow later move them to
    // one pixel above the header's real bottom.
    RowsEventSurface.Create(this, 0, 29, 100, 100, 110);
    RowsPainter.SetFontText(painterFont);
    // RowsPainter is kept hidden and double buffered: it is only an off-screen image, and
    // PaintRowsNow copies it to RowsEventSurface after every paint.
    RowsPainter.SetDoubleBuffered(true);
    RowsPainter.Show(false);
    RowsPainter.Create(this, 0, 29, 100, 100, 111);
    // The visible rows surface takes Tab stops, and PaintRowsNow draws the focus mark on it only
    // while it has focus.
    RowsEventSurface.ModifyStyle(0, WS_TABSTOP);
    // With no client area yet, layout is left to OnSizeEvent, since Relayout returns early on a
    // zero width or height anyway.
    if (GetClientWidth() > 0 && GetClientHeight() > 0) {
        Relayout();
    }
}

int rg_QiaolunChaoLieKuang1::HeaderStripHeight() const {
    // 0 until the header painter's window exists, so callers can use it before CreateControls has
    // run.
    return HeaderPainter.HasWindow() ? HeaderPainter.GetHeight() : 0;
}

bool rg_QiaolunChaoLieKuang1::IsHorizontalBarShown() const {
    return HorizontalBar.HasWindow() && HorizontalBar.IsVisible();
}

bool rg_QiaolunChaoLieKuang1::IsVerticalBarShown() const {
    return VerticalBar.HasWindow() && VerticalBar.IsVisible();
}

std::vector<std::int32_t> rg_QiaolunChaoLieKuang1::ColumnWidths() const {
    std::vector<std::int32_t> widths;
    widths.reserve(std::size_t(Columns.GetCount()));
    for (int i = 0; i < Columns.GetCount(); ++i) {
        const rg_QiaolunChaoLieKuangBiaoTouLie* column = GetColumn(i);
        widths.push_back(column ? column->Width : 0);
    }
    return widths;
}

// One flag per visible row, starting at FirstVisibleRow. With multi-select the flags come from
// SelectedRows; otherwise only CurrentRow is flagged. For example, FirstVisibleRow 10, VisibleRows
// 5 and CurrentRow 12 give [0,0,1,0,0]. A negative VisibleRows gives an empty list.
std::vector<char> rg_QiaolunChaoLieKuang1::VisibleSelection() const {
    if (MultiSelect == 1) {
        return grid_selection::VisibleFlags(SelectedRows.Items(), FirstVisibleRow, VisibleRows);
    }
    std::vector<char> flags(std::size_t(std::max(0, VisibleRows)), 0);
    if (CurrentRow >= FirstVisibleRow && CurrentRow < FirstVisibleRow + VisibleRows) {
        flags[std::size_t(CurrentRow - FirstVisibleRow)] = 1;
    }
    return flags;
}

// ---- Container events ----

void rg_QiaolunChaoLieKuang1::OnShownEvent() {
    // Shown gates both PaintHeaderNow and PaintRowsNow, so showing the grid repaints the header
    // and every row at once on this thread.
    Shown = 1;
    PaintHeader(0, 1);
}

void rg_QiaolunChaoLieKuang1::OnHiddenEvent() {
    Shown = 0;
}

void rg_QiaolunChaoLieKuang1::OnSizeEvent(int, int) {
    Relayout();
}

void rg_QiaolunChaoLieKuang1::Relayout() {
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    // Size events can come before the header painter exists; laying out then would move controls
    // that have no windows.
    if (width <= 0 || height <= 0 || !HeaderPainter.HasWindow()) {
        return;
    }
    const int headerHeight = std::max(1, HeaderStripHeight());
    MoveIfChanged(HeaderPainter, 0, 0, width, headerHeight);
    // The rows area starts one pixel above the header's bottom, so the header's bottom border and
    // the rows' frame share one line; e.g. header 30 gives rows from 29 with height client height
    // minus 29.
    const int rowsTop = headerHeight - 1;
    MoveIfChanged(RowsPainter, 0, rowsTop, width, std::max(1, height - rowsTop));
    MoveIfChanged(RowsEventSurface, 0, rowsTop, width, std::max(1, height - rowsTop));
    UpdateRowMetrics();
    // Repaints the header and then all rows with the new sizes.
    PaintHeader(0, 1);
}

// ---- Metrics ----

void rg_QiaolunChaoLieKuang1::UpdateRowMetrics() {
    const double scale = GridScale();
    CWString font = FontTextOf(RowFont, false);
    RowsPainter.SetFontText(font);
    // Measured with the row font now set on RowsPainter, so the ellipsis width, text height and
    // row height all follow RowFont.
    EllipsisWidth = MeasureTextWidth(RowsPainter, CWString::Const(u".."), font);
    TextHeight = MeasureTextHeight(RowsPainter, CWString::Const(u"A"), font);
    RowHeight = ComputeRowHeight(RowHeightOverride, TextHeight, CheckBoxSize, RowIconSize, scale);
    // How many rows fit in the rows image; 0 before its window exists.
    VisibleRows = RowsPainter.HasWindow() ? ComputeVisibleRows(RowsPainter.GetHeight(), RowPitch()) : 0;
    RowsPainter.SetBackColour(BackgroundColour);
}

// ---- Repaint requests ----

void rg_QiaolunChaoLieKuang1::PaintRows(int row, int column, int updateScrollBars, int changedOnly, int onlyRow,
                                        int onUiThread) {
    // With AutoRepaint off the request is dropped, not queued, so the caller must ask again once
    // it is back on.
    if (AutoRepaint == 0 || !HasWindow() || IsBeingDestroyed()) {
        return;
    }
    // Off the GUI thread the five arguments are queued, and RunPaintRequest replays them later
    // with onUiThread 1. Passing 1 skips the thread check, so only GUI-thread callers may pass it.
    if (onUiThread == 0 && !IsGuiThread()) {
        RowsQueue.Enqueue(PackInts({row, column, updateScrollBars, changedOnly, onlyRow}));
        return;
    }
    PaintRowsNow(row, column, updateScrollBars, changedOnly, onlyRow);
}

void rg_QiaolunChaoLieKuang1::PaintHeader(int headerOnly, int onUiThread) {
    if (AutoRepaint == 0 || !HasWindow() || IsBeingDestroyed()) {
        return;
    }
    if (onUiThread == 0 && !IsGuiThread()) {
        HeaderQueue.Enqueue(PackInts({headerOnly}));
        return;
    }
    PaintHeaderNow(headerOnly);
}

void rg_QiaolunChaoLieKuang1::RunPaintRequest(int code, const CMemBlock& request) {
    // Defaults for fields a short block lacks; e.g. a 4-byte header request fills only v[0]. The
    // copy is clamped to 20 bytes and never below 0.
    std::int32_t v[5] = {-1, -1, 0, 0, 0};
    std::memcpy(v, request.GetData(), std::size_t(std::clamp(request.GetSize(), 0, int(sizeof v))));
    if (code == 0) {
        PaintRows(v[0], v[1], v[2], v[3], v[4], 1);
    } else {
        PaintHeader(v[0], 1);
    }
}

// ---- Header ----

void rg_QiaolunChaoLieKuang1::PaintHeaderNow(int headerOnly) {
    if (Shown == 0 || !HeaderPainter.HasWindow()) {
        return;
    }
    const double scale = GridScale();
    rg_painter& p = HeaderPainter;
    CWString font = FontTextOf(HeaderFont, false);
    p.SetFontText(font);
    const int textHeight = MeasureTextHeight(p, CWString::Const(u"A"), font);
    // Header height comes from the header font's text height, the check box and icon sizes and the
    // row spacing, scaled; when it differs, the rows are moved to match.
    const int height =
        ComputeHeaderHeight(HeaderHeightOverride, textHeight, CheckBoxSize, HeaderIconSize, RowSpacing, scale);
    const int width = GetClientWidth();
    if (p.GetHeight() != height || p.GetWidth() != width) {
        p.Move(0, 0, width, height);
        const int bottom = GetClientHeight();
        // Same one-pixel overlap as in Relayout, now with the new header height; VisibleRows is
        // recomputed because the rows image changed height.
        MoveIfChanged(RowsPainter, 0, height - 1, width, std::max(1, bottom - height + 1));
        MoveIfChanged(RowsEventSurface, 0, height - 1, width, std::max(1, bottom - height + 1));
        VisibleRows = ComputeVisibleRows(RowsPainter.GetHeight(), RowPitch());
    }
    p.SetBackColour(HeaderBackColour);
    p.Clear();
    // DrawnColumns and DrawnRightEdges are rebuilt only here. PaintRowsNow and EnsureVisible read
    // them, so rows must be painted after any header paint that changes the column layout.
    DrawnColumns.clear();
    DrawnRightEdges.clear();
    const std::vector<std::int32_t> widths = ColumnWidths();
    const std::vector<DrawnColumn> drawn = LayoutColumns(widths, FirstVisibleColumn, width, scale);
    // The hot column gets a different fill while the left mouse button is held.
    const bool buttonDown = rg_ui::IsKeyDown(VK_LBUTTON) != 0;
    // Truncated: e.g. Margin 10 gives a nudge of 3.
    const int nudge = static_cast<int>(0.3 * Margin);
    p.SetTextColour(HeaderTextColour);
    for (const DrawnColumn& c : drawn) {
        DrawnColumns.push_back(c.Column);
        DrawnRightEdges.push_back(c.Right);
        // The rectangle reaches one pixel past Right so neighbouring cells draw over one shared
        // border, except for a column that runs past the client width.
        const bool cut = c.Left + DrawnWidth(widths[std::size_t(c.Column)], scale) > width;
        const COLORREF fill =
            c.Column == HeaderHotColumn ? (buttonDown ? COLORREF(0xFFFFFF) : HeaderHotColour) : HeaderCellColour;
        p.SetPen(BorderColour);
        p.SetBrushEnabled(true);
        p.SetBrushColour(fill);
        p.Rectangle(c.Left, 0, cut ? c.Right : c.Right + 1, height);
        int x = c.Left + Margin;
        const int end = c.Right - Margin / 2;
        // The header check box belongs only to column 0, and only while that column starts at the
        // left edge, that is when it is not scrolled away.
        if (c.Column == 0 && c.Left == 0 && CheckBoxes == 1 && HeaderCheckBox == 1) {
            x += nudge;
            // Drawn only if it fits before end; otherwise x keeps just the nudge and the title
            // takes the room.
            if (end - x >= CheckBoxSize) {
                DrawCheckGlyph(p, x, HeaderCheckTop(height, CheckBoxSize), CheckBoxSize, HeaderCheckState);
                x += Margin + nudge + CheckBoxSize;
            }
        }
        const int icon = GetColumn(c.Column)->HeaderIcon;
        // An icon index out of HeaderIcons' range draws no icon; the picture is centred
        // vertically.
        if (!HeaderIcons.empty() && icon >= 0 && icon < static_cast<int>(HeaderIcons.size()) &&
            end - x >= HeaderIconSize) {
            const rg_WeiTuDuiXiangLei& picture = HeaderIcons[std::size_t(icon)];
            p.DrawPicture(picture, x, (height - picture.GetHeight()) / 2);
            x += Margin + HeaderIconSize;
        }
        CWString title = GetColumn(c.Column)->Title;
        // Cut to the room left between x and end; text cut to nothing is not drawn.
        TruncateTextToWidth(p, title, end - x, 0, HeaderFont.Size);
        if (!title.IsEmpty()) {
            p.DrawText(x, (height - textHeight + 1) / 2, title);
        }
    }
    // headerOnly 0 also repaints every row, since the column edges just rebuilt may have moved.
    if (headerOnly == 0) {
        PaintRowsNow(-1, -1, 0, 0, 0);
    }
}

// ---- Rows ----

void rg_QiaolunChaoLieKuang1::DrawCheckGlyph(CDrawSurface& surface, int x, int y, int size, int state) {
    // States 0 to 2 draw a glyph; any other value draws nothing. The row code uses 3 for a row
    // with no check box. State 0 is the outer box alone, 1 adds a square inset by 2 pixels, and 2
    // adds a triangle.
    if (state < 0 || state > 2) {
        return;
    }
    surface.SetBrushEnabled(true);
    surface.SetPen(0xFF0000);
    surface.SetBrushColour(0xFFFFFF);
    surface.Rectangle(x, y, x + size, y + size);
    if (state == 1) {
        surface.SetPen(0xFFFFFF);
        surface.SetBrushColour(0x0000FF);
        surface.Rectangle(x + 2, y + 2, x + size - 2, y + size - 2);
    } else if (state == 2) {
        surface.SetPen(0x0000FF);
        surface.SetBrushColour(0x0000FF);
        const DrawPoint corners[3] = {{x + 2, y + 1}, {x + 2, y + size - 3}, {x + size - 2, y + size - 3}};
        surface.Polygon(corners, 3);
    }
}

void rg_QiaolunChaoLieKuang1::PaintRowsNow(int row, int column, int updateScrollBars, int changedOnly, int onlyRow) {
    if (Shown == 0 || !RowsPainter.HasWindow()) {
        return;
    }
    // A single-column repaint for a column outside the drawn range has nothing on screen to
    // change.
    if (column >= 0 && !DrawnColumns.empty() && (column < DrawnColumns.front() || column > DrawnColumns.back())) {
        return;
    }
    // A row that is scrolled out of view is not drawn, but the scroll bars are still refreshed if
    // asked, since the row count may have changed.
    if (row != -1 && (row < FirstVisibleRow || row >= FirstVisibleRow + VisibleRows)) {
        if (updateScrollBars != 0) {
            UpdateScrollBars();
        }
        return;
    }
    // Metrics are taken again after a background colour change or while RowHeight has never been
    // measured.
    if (RowsPainter.GetBackColour() != BackgroundColour || RowHeight <= 0) {
        UpdateRowMetrics();
    }
    rg_painter& p = RowsPainter;
    const int pitch = RowPitch();
    const int width = p.GetWidth();
    const int height = p.GetHeight();
    const std::vector<char> selected = VisibleSelection();
    // A full paint clears the whole image and draws frame, selection and grid lines first. Partial
    // paints (one column, one row or changed rows only) instead fill each cell they touch.
    const bool full = column == -1 && changedOnly == 0 && onlyRow == 0;
    // A changed-only paint may skip rows only if the view has not scrolled since
    // LastPaintedSelection was saved.
    const bool sameFirstRow = FirstVisibleRow == LastPaintedFirstRow;
    const std::vector<std::int32_t> widths = ColumnWidths();

    if (full) {
        p.SetBackColour(BackgroundColour);
        p.Clear();
        p.SetBrushEnabled(false);
        p.SetPen(BorderColour);
        p.Rectangle(0, 0, width, height);
        const int lastRight = DrawnRightEdges.empty() ? 0 : DrawnRightEdges.back();
        // When the last column reaches the right frame line the fill stops one pixel short of it.
        const int selectionRight = lastRight >= width ? lastRight - 1 : lastRight;
        // A partly shown last row stops above the frame's bottom line.
        for (int i = 0; i < VisibleRows; ++i) {
            if (selected[std::size_t(i)] && FirstVisibleRow + i < Rows.GetCount()) {
                // Filled from just below a row's top line to the next row's line, so grid lines
                // stay visible.
                p.FillRect(1, RowTop(i, pitch) + 1, selectionRight, std::min(RowTop(i + 1, pitch), height - 1),
                           SelectedRowColour);
            }
        }
        p.SetPen(GridLineColour);
        for (int i = 0; i < VisibleRows; ++i) {
            p.MoveTo(1, RowTop(i + 1, pitch));
            p.LineTo(width - 1, RowTop(i + 1, pitch));
        }
        for (std::size_t k = 0; k < DrawnColumns.size(); ++k) {
            // Zero-width columns get no separator, and edges at or past the width are left to the
            // frame.
            if (widths[std::size_t(DrawnColumns[k])] > 0 && DrawnRightEdges[k] < width) {
                p.MoveTo(DrawnRightEdges[k], 1);
                p.LineTo(DrawnRightEdges[k], height - 1);
            }
        }
    }

    const GridRowRecord::Format format = RecordFormat();
    CWString rowFont = FontTextOf(RowFont, false);
    const CWString boldFont = FontTextOf(RowFont, true);
    // Tracks the font now set on the painter, so the font changes only when a cell's boldness
    // differs from the previous cell.
    bool boldSelected = false;
    p.SetFontText(rowFont);
    const int rowCount = Rows.GetCount();
    // Scratch block that Resolve may use; reused for every row.
    CMemBlock spare;
    for (int i = 0; i < VisibleRows && FirstVisibleRow + i < rowCount; ++i) {
        const int r = FirstVisibleRow + i;
        const bool isSelected = selected[std::size_t(i)] != 0;
        if (onlyRow != 0 && r != row) {
            continue;
        }
        // Skips rows whose selected flag is unchanged; e.g. when the selection moves from row 3 to
        // row 4, only those two rows are drawn again.
        if (changedOnly != 0 && sameFirstRow && std::size_t(i) < LastPaintedSelection.size() &&
            (LastPaintedSelection[std::size_t(i)] != 0) == isSelected) {
            continue;
        }
        const GridRowRecord::Bytes record = GridRowRecord::Resolve(*Rows.GetAt(r), format, spare);
        const int top = RowTop(i, pitch);
        const int fillBottom = std::min(top + pitch, height - 1); // the frame's bottom line stays
        for (std::size_t k = 0; k < DrawnColumns.size(); ++k) {
            const int c = DrawnColumns[k];
            if (column >= 0 && c != column) {
                continue;
            }
            // A cell spans from the previous drawn column's right edge (0 for the first) to its
            // own edge, clipped to the width.
            const int left = k == 0 ? 0 : DrawnRightEdges[k - 1];
            const int right = std::min(DrawnRightEdges[k], width);
            const bool hasWidth = widths[std::size_t(c)] > 0;
            const int fillRight = right >= width ? right - 1 : right;
            const std::int32_t cellBack = GridRowRecord::CellBackColour(record, c, format);
            // Partial paints have no cleared image underneath, so each cell is filled first: with
            // the selection colour, or with the background when the cell has no colour of its own.
            if (!full && hasWidth) {
                if (isSelected) {
                    p.FillRect(left + 1, top + 1, fillRight, fillBottom, SelectedRowColour);
                } else if (cellBack <= 0) {
                    p.FillRect(left + 1, top + 1, fillRight, fillBottom, BackgroundColour);
                }
            }
            // A cell colour other than -1 is drawn, but never over a selected row.
            if (!isSelected && cellBack != -1 && hasWidth) {
                p.FillRect(left + 1, top + 1, fillRight, fillBottom, static_cast<COLORREF>(cellBack));
            }
            int icon = -1;
            // 3 means no check box: LayoutCellParts gets a check box only for values 0 to 2.
            std::uint8_t check = 3;
            if (c == 0) {
                check = GridRowRecord::ReadByte(record, GridRowRecord::CheckOffset);
                if (RowIconSize != 0) {
                    icon = GridRowRecord::ReadInt32(record, GridRowRecord::IconOffset);
                    const std::int32_t selectedIcon =
                        GridRowRecord::ReadInt32(record, GridRowRecord::SelectedIconOffset);
                    if (isSelected && selectedIcon != -1) {
                        icon = selectedIcon;
                    }
                    // An icon index at or past RowIcons' size draws no icon, the same as a
                    // negative one.
                    if (icon >= static_cast<int>(RowIcons.size())) {
                        icon = -1;
                    }
                }
            }
            const CellParts parts = LayoutCellParts(left, right, Margin, c == 0 && CheckBoxes == 1 && check <= 2,
                                                    CheckBoxSize, icon >= 0, RowIconSize);
            if (parts.CheckLeft >= 0) {
                DrawCheckGlyph(p, parts.CheckLeft, top + RowCheckTop(RowHeight, RowSpacing, CheckBoxSize), CheckBoxSize,
                               check);
            }
            if (parts.IconLeft >= 0) {
                const rg_WeiTuDuiXiangLei& picture = RowIcons[std::size_t(icon)];
                p.DrawPicture(picture, parts.IconLeft, top + 1 + (RowHeight + RowSpacing - picture.GetHeight()) / 2);
            }
            // Set only while it is -1, so it keeps the text left of the first column-0 cell drawn
            // with an icon.
            if (c == 0 && icon >= 0 && NameTextLeft == -1) {
                NameTextLeft = parts.TextLeft;
            }
            const std::u16string_view cellText = GridRowRecord::CellTextView(record, c, format);
            CWString text;
            // Preview text, then the separator, goes in front of the cell's own text.
            if (c == PreviewColumn && HasPreviewText(r)) {
                text = PreviewTexts.GetRow(r);
                text += PreviewSeparator;
            }
            text.Append(cellText);
            // Drawn as one line with what a name could hide spelt out, so a
            // name cannot pass for another nor spill into the next row; the
            // cell keeps it.
            text = ShownName(text);
            const std::int32_t cellColour = GridRowRecord::CellTextColour(record, c, format);
            // -1 means the grid's TextColour; a selected row uses SelectedTextColour unless that
            // is -1.
            std::int32_t colour = cellColour == -1 ? static_cast<std::int32_t>(TextColour) : cellColour;
            if (isSelected && SelectedTextColour != -1) {
                colour = SelectedTextColour;
            }
            const bool bold = c == 0 && GridRowRecord::ReadByte(record, GridRowRecord::BoldOffset) == 1;
            if (bold != boldSelected) {
                p.SetFontText(bold ? boldFont : rowFont);
                boldSelected = bold;
            }
            // The cell's leading integer from 1 to 100 fills that share of the cell's inner width
            // before the text is drawn; e.g. left 100, right 202 and value 50 fill from 101 to
            // 151.
            if (c == ProgressColumn) {
                const int value = LeadingInteger(cellText);
                if (value >= 1 && value <= 100) {
                    p.FillRect(left + 1, top + 1, left + 1 + (right - left - 2) * value / 100, fillBottom,
                               ProgressColour);
                }
            }
            const CWString untruncated = text;
            // Tips are keyed by screen slot, the visible row index and the drawn column position,
            // not by row number, so scrolling reuses keys.
            const std::int32_t tipKey = PackLowWords(i, static_cast<int>(k));
            // Cut in the middle: the end of a name (its extension) tells
            // it apart as much as its start.
            if (ElideTextToWidth(p, text, right - Margin / 2 - parts.TextLeft, RowFont.Size)) {
                CellTips.Set(tipKey, untruncated.Mid(0, kMaxTipLength));
            } else {
                CellTips.Set(tipKey, CWString());
            }
            if (!text.IsEmpty()) {
                p.SetTextColour(static_cast<COLORREF>(colour));
                // Centred in the row height plus spacing, one pixel down.
                p.DrawText(parts.TextLeft, top + (RowHeight - TextHeight + 1 + RowSpacing) / 2 + 1, text);
            }
        }
    }
    // The painter is left with the plain row font for the next paint.
    if (boldSelected) {
        p.SetFontText(rowFont);
    }
    // Saved so the next changed-only paint can compare against them.
    LastPaintedFirstRow = FirstVisibleRow;
    LastPaintedSelection = selected;
    if (full || updateScrollBars != 0) {
        UpdateScrollBars();
    }
    // Every paint, full or partial, is copied to the visible surface; the focus mark is drawn
    // after that, on the surface only.
    RowsPainter.CopyImageTo(RowsEventSurface);
    if (RowsEventSurface.HasFocus()) {
        // The keyboard focus, on the surface only: partial repaints of the
        // row image never leave an old mark behind.
        // The current row when it is shown; without one, the first row shown
        // (an empty list marks its first row's place).
        const int current = CurrentRow >= 0 && CurrentRow < Rows.GetCount() ? CurrentRow - FirstVisibleRow : 0;
        // A current row that is scrolled out of view gets no mark; e.g. CurrentRow 20,
        // FirstVisibleRow 10 and VisibleRows 8 give 10, which is not drawn.
        if (current >= 0 && current < VisibleRows) {
            DrawFocusMark(RowsEventSurface, 1, RowTop(current, pitch) + 1, width - 1, RowTop(current + 1, pitch),
                          TextColour, 1.0, 1);
        }
    }
}

// ---- Scroll bars ----

void rg_QiaolunChaoLieKuang1::UpdateScrollBars() {
    if (!VerticalBar.HasWindow() || !RowsPainter.HasWindow()) {
        return;
    }
    const double scale = GridScale();
    const std::vector<std::int32_t> widths = ColumnWidths();
    const int surfaceWidth = RowsPainter.GetWidth();
    const int rowCount = Rows.GetCount();
    // The horizontal bar shows once the columns' total drawn width reaches the rows surface width.
    const bool hShown = !widths.empty() && surfaceWidth <= TotalDrawnWidth(widths, scale);
    // A shown horizontal bar counts as one more row; e.g. VisibleRows 10 and 9 rows with the
    // horizontal bar gives 10, so the vertical bar shows. An empty list never shows it.
    const bool vShown = rowCount + (hShown ? 1 : 0) >= VisibleRows && rowCount > 0;

    HorizontalBar.SetMaximum(HorizontalMaximum(widths, surfaceWidth, scale));
    // A hidden bar goes back to position 1. Positions start at 1, and OnVerticalPosition subtracts
    // 1 to get the first row.
    if (!hShown && ReadBarPosition(HorizontalBar) != 1) {
        HorizontalBar.SetPosition(1);
    }
    VerticalBar.SetContentSize(rowCount);
    VerticalBar.SetMaximum(VerticalMaximum(rowCount, hShown, VisibleRows));
    if (!vShown && ReadBarPosition(VerticalBar) != 1) {
        VerticalBar.SetPosition(1);
    }

    const int clientWidth = GetClientWidth();
    const int clientHeight = GetClientHeight();
    // Scaled thickness; e.g. scale 1.5 gives 25 pixels.
    const int thickness = static_cast<int>(kBarThickness * scale);
    const int rowsTop = RowsPainter.GetTop();
    const int hTop = clientHeight - 3 - thickness;
    const int vLeft = clientWidth - 2 - thickness;
    if (hShown) {
        MoveIfChanged(HorizontalFiller, 0, hTop - 2, clientWidth, clientHeight - hTop + 2);
        // The horizontal bar is shortened to leave the corner to a shown vertical bar.
        MoveIfChanged(HorizontalBar, 2, hTop, clientWidth - (vShown ? thickness + 2 : 0) - 4, thickness);
    }
    if (vShown) {
        const int vBottom = hShown ? hTop - 2 : clientHeight - 2;
        MoveIfChanged(VerticalFiller, vLeft - 2, rowsTop + 1, clientWidth - vLeft + 2, clientHeight - rowsTop - 1);
        MoveIfChanged(VerticalBar, vLeft, rowsTop + 2, thickness, std::max(1, vBottom - rowsTop - 2));
    }
    // Show is called only on a change, but a shown control is raised every time so bars and
    // fillers stay above the rows surfaces.
    const auto showIn = [](CWinControl& control, bool on) {
        if (control.IsVisible() != on) {
            control.Show(on);
        }
        if (on) {
            control.BringToTop();
        }
    };
    showIn(HorizontalFiller, hShown);
    showIn(VerticalFiller, vShown);
    showIn(HorizontalBar, hShown);
    showIn(VerticalBar, vShown);
    if (hShown || vShown) {
        HorizontalFiller.SetBackColour(0xFFFFFF);
        HorizontalFiller.Clear();
        VerticalFiller.SetBackColour(0xFFFFFF);
        VerticalFiller.Clear();
    }
}

void rg_QiaolunChaoLieKuang1::OnVerticalPosition(int position) {
    // Position 1 shows row 0; Scrolled records that the view was moved from the bar.
    FirstVisibleRow = std::max(0, position - 1);
    Scrolled = 1;
    PaintRows(-1, -1, 0, 0, 0, 1);
}

void rg_QiaolunChaoLieKuang1::OnHorizontalPosition(int position) {
    const std::vector<std::int32_t> widths = ColumnWidths();
    // FirstColumnForPosition maps the bar position to the first column drawn; with no columns it
    // is 0.
    FirstVisibleColumn = widths.empty() ? 0 : FirstColumnForPosition(widths, position);
    PaintHeader(0, 1);
}

void rg_QiaolunChaoLieKuang1::EnsureVisible(int row, int column) {
    const bool hShown = IsHorizontalBarShown();
    if (row >= 0 && row < GetRowCount()) {
        // FirstRowShowing gives the first row that brings row into view, taking the horizontal bar
        // into account.
        const int first = FirstRowShowing(row, FirstVisibleRow, VisibleRows, hShown);
        if (first != FirstVisibleRow) {
            FirstVisibleRow = first;
            PumpMessages();
        }
    }
    const std::vector<std::int32_t> widths = ColumnWidths();
    // With no valid column only the rows matter: the vertical bar is moved to FirstVisibleRow + 1,
    // or, when it is hidden or already there, the row is repainted with a scroll-bar update.
    if (column < 0 || column >= static_cast<int>(widths.size())) {
        UpdateScrollBars();
        if (IsVerticalBarShown() && ReadBarPosition(VerticalBar) != FirstVisibleRow + 1) {
            VerticalBar.SetPosition(FirstVisibleRow + 1);
        } else {
            PaintRows(row, -1, 1, 0, 0, 0);
        }
        return;
    }
    if (column < FirstVisibleColumn) {
        FirstVisibleColumn = column;
    } else if (!DrawnColumns.empty() && column > DrawnColumns.back()) {
        // Shifts the first column by how far the target lies past the last drawn one; e.g. last
        // drawn 5 and target 7 add 2.
        FirstVisibleColumn += column - DrawnColumns.back();
    }
    // The rows may have moved too: keep the vertical bar in step.
    if (IsVerticalBarShown() && ReadBarPosition(VerticalBar) != FirstVisibleRow + 1) {
        VerticalBar.SetPosition(FirstVisibleRow + 1);
    }
    const int position = PositionForFirstColumn(widths, FirstVisibleColumn);
    // Moving the bar repaints through its position; otherwise the header and rows are repainted
    // here, queued if off the GUI thread.
    if (IsHorizontalBarShown() && ReadBarPosition(HorizontalBar) != position) {
        HorizontalBar.SetPosition(position);
    } else {
        PaintHeader(0, 0);
    }
}

// The rows width minus a shown vertical bar, in unscaled units; e.g. width 830, bar 17 and scale
// 1.25 give 650. -1 before the rows window exists.
int rg_QiaolunChaoLieKuang1::ColumnWidthLimit() const {
    if (!RowsPainter.HasWindow()) {
        return -1;
    }
    const int bar = IsVerticalBarShown() ? VerticalBar.GetWidth() : 0;
    return std::max(0, static_cast<int>((RowsPainter.GetWidth() - bar) / GridScale()));
}
