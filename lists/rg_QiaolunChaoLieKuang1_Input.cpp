// The grid towards the user: selection by mouse and keys, drag selection
// with auto-scroll, check boxes, column resizing, hover and tooltips, double
// clicks and in-place editing, and the events that report them.

#include "lists/rg_QiaolunChaoLieKuang1.h"

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "lists/GridLayout.h"
#include "lists/GridSelection.h"

#include <algorithm>

using namespace grid_layout;

namespace {

using Grid = rg_QiaolunChaoLieKuang1;

// Poll intervals in milliseconds for the header hover timer, the column-resize timer and the
// drag-selection timer. Elsewhere, SetInterval(0) is what stops each of them.
constexpr int kHeaderPollMs = 20;
constexpr int kResizePollMs = 20;
constexpr int kDragPollMs = 10;
// The edit box is moved to this point, far outside the visible area, as well as hidden whenever
// editing stops.
constexpr int kOffscreen = -10000;

// Binds a surface event to a member that also learns which surface spoke.
template <auto Method, typename... Args>
void BindWithSender(EventSlot<int, Args...>& slot, const CRefHolder<CEventReceiver>& receiver) {
    // The lambda captures nothing, so it can be bound as a plain handler. It finds the grid
    // through the owner pointer. While the grid is being destroyed it returns 0 without calling
    // the member.
    slot.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, Args... args) -> int {
            auto* grid = static_cast<Grid*>(owner);
            return grid->IsBeingDestroyed() ? 0 : (grid->*Method)(sender, args...);
        },
        receiver);
}

// Both helpers read the live key state, not the modifiers carried by the event being handled.
bool CtrlDown() {
    return rg_ui::IsKeyDown(VK_CONTROL) != 0;
}
bool ShiftDown() {
    return rg_ui::IsKeyDown(VK_SHIFT) != 0;
}

} // namespace

// Every mouse and key source feeds the same members. The handlers tell the sources apart by
// comparing the sender pointer with HeaderPainter or RowsEventSurface, and they ignore presses
// from any other surface.
void rg_QiaolunChaoLieKuang1::BindEvents() {
    using G = rg_QiaolunChaoLieKuang1;
    BindToMember<&G::OnShownEvent>(CWinContainer::Shown, m_receiver);
    BindToMember<&G::OnHiddenEvent>(Hidden, m_receiver);
    BindToMember<&G::OnSizeEvent>(SizeChanged, m_receiver);
    AttachListener();
    for (rg_painter* painter : {&HeaderPainter, &RowsEventSurface, &RowsPainter, &HorizontalFiller, &VerticalFiller}) {
        BindWithSender<&G::OnMouseDown>(painter->LeftButtonDown, m_receiver);
        BindWithSender<&G::OnMouseUp>(painter->LeftButtonUp, m_receiver);
        BindWithSender<&G::OnDoubleClick>(painter->LeftDoubleClick, m_receiver);
        BindWithSender<&G::OnRightButtonDown>(painter->RightButtonDown, m_receiver);
        BindWithSender<&G::OnRightButtonUp>(painter->RightButtonUp, m_receiver);
        BindWithSender<&G::OnMouseMove>(painter->MouseMove, m_receiver);
        // Wheel and key events drop the sender, so they act the same on all five surfaces. Unlike
        // BindWithSender, they skip the IsBeingDestroyed check.
        painter->MouseWheel.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int notches,
                                    int modifiers) { return static_cast<G*>(owner)->OnMouseWheel(notches, modifiers); },
                                 m_receiver);
        painter->KeyDown.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int key,
                                 int modifiers) { return static_cast<G*>(owner)->OnKeyDown(key, modifiers); },
                              m_receiver);
        painter->AttachListener();
    }
    BindToMember<&G::OnVerticalPosition>(VerticalBar.PositionChanged, m_receiver);
    BindToMember<&G::OnHorizontalPosition>(HorizontalBar.PositionChanged, m_receiver);
    // All three timers share one tick handler. OnTimer picks the work by comparing the sender with
    // each timer.
    for (rg_timer* timer : {&HeaderTimer, &ResizeTimer, &DragTimer}) {
        timer->Tick.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* grid = static_cast<G*>(owner);
                if (!grid->IsBeingDestroyed()) {
                    grid->OnTimer(sender);
                }
                return 0;
            },
            m_receiver);
    }
    // Losing focus commits the edit. EndEdit clears EditedCell first, so the focus change caused
    // by hiding the box finds nothing to commit.
    BindToMember<&G::EndEdit>(EditBox.FocusLost, m_receiver);
    // Both gaining and losing focus repaint the rows, so the focus mark follows the focus.
    BindToMember<&G::OnRowsFocusChanged>(RowsEventSurface.FocusGained, m_receiver);
    BindToMember<&G::OnRowsFocusChanged>(RowsEventSurface.FocusLost, m_receiver);
    BindToMember<&G::OnEditKey>(EditBox.KeyDown, m_receiver);
    EditBox.AttachListener();
}

void rg_QiaolunChaoLieKuang1::BindHeaderClickEvent(EventSlot<int, int>::Handler handler,
                                                   const CRefHolder<CEventReceiver>& receiver) {
    HeaderClicked.Bind(handler, receiver);
}

void rg_QiaolunChaoLieKuang1::BindDoubleClickEvent(EventSlot<int, int, int>::Handler handler,
                                                   const CRefHolder<CEventReceiver>& receiver) {
    DoubleClicked.Bind(handler, receiver);
}

// ---- Hover ----

void rg_QiaolunChaoLieKuang1::UpdateHotCell(int x, int y, int force) {
    // Without force, an unchanged point does no work. Callers force it after a scroll, when the
    // same point now lies over a different row.
    if (force == 0 && x == HotX && y == HotY) {
        return;
    }
    HotX = x;
    HotY = y;
    const int pitch = RowPitch();
    // The visible position is y divided by the row pitch. With pitch 20 and y 45 it is 2, meaning
    // row FirstVisibleRow + 2. A negative y or a zero pitch gives -1, which means no row.
    const int position = y >= 0 && pitch > 0 ? y / pitch : -1;
    GridCell cell;
    int drawnIndex = -1;
    if (position >= 0 && FirstVisibleRow + position < GetRowCount()) {
        cell.Row = FirstVisibleRow + position;
        // Each drawn column spans from the previous right edge (or 0) to its own right edge. For
        // example, edges {100, 250} give the spans 0–100 and 100–250.
        std::vector<DrawnColumn> drawn;
        for (std::size_t k = 0; k < DrawnColumns.size(); ++k) {
            drawn.push_back({DrawnColumns[k], k == 0 ? 0 : DrawnRightEdges[k - 1], DrawnRightEdges[k]});
        }
        drawnIndex = DrawnColumnAt(x, drawn);
        if (drawnIndex >= 0) {
            cell.Column = DrawnColumns[std::size_t(drawnIndex)];
        }
    }
    // A point past the last drawn column has a row but no column, and it counts as no hot cell.
    if (cell.Column >= 0) {
        // The event and the tooltip update only when the cell changes. The tooltip is looked up by
        // visible position and drawn index packed into one key, not by row and column.
        if (cell != HotCell) {
            HotCellChanged.Fire(this, cell.Row, cell.Column);
            RowsEventSurface.SetTooltip(CellTips.Get(PackLowWords(position, drawnIndex)));
        }
    } else if (HotCell.Column >= 0 || HotCell.Row != cell.Row) {
        RowsEventSurface.SetTooltip(CWString());
    }
    HotCell = cell;
}

// ---- Mouse on the rows ----

void rg_QiaolunChaoLieKuang1::PressOnRows(int x, int y, bool rightPress) {
    // Only left presses stamp the time that OnDoubleClick measures against.
    if (!rightPress) {
        LastPressTick = TickCount64();
    }
    const int pitch = RowPitch();
    // The press row becomes the drag anchor. PressClientY and PressScreenY let OnDragTick turn
    // later screen positions back into client y.
    const int row = RowAt(y, pitch, FirstVisibleRow, GetRowCount());
    DragAnchorRow = row;
    LastDragRow = row;
    PressClientY = y;
    PressScreenY = rg_ui::GetMessageCursorPosition().y;
    UpdateHotCell(x, y, 0);

    // The check box is tested only when column 0 is the first drawn column, the view is not
    // scrolled sideways, and the row's check state is not 3.
    if (!rightPress && CheckBoxes == 1 && FirstVisibleColumn == 0 && row >= 0 && !DrawnColumns.empty() &&
        DrawnColumns.front() == 0 && GetCheckState(row) != 3) {
        // The cell is clipped to the painter width, so the hit square matches where a narrow grid
        // draws the box.
        const CellParts parts = LayoutCellParts(0, std::min(DrawnRightEdges.front(), RowsPainter.GetWidth()), Margin,
                                                true, CheckBoxSize, false, 0);
        const int top = RowTop(y / pitch, pitch) + RowCheckTop(RowHeight, RowSpacing, CheckBoxSize);
        // A hit on the box changes the check, reports the new state, and returns before any
        // selection change. Clicking a check box therefore never selects the row.
        if (InSquare(x, y, parts.CheckLeft, top, CheckBoxSize)) {
            SetCheckState(row, 255, 0);
            CheckChanged.Fire(this, row, GetCheckState(row));
            return;
        }
    }

    // At release, PressedCell is compared with the hot cell to tell a click from a press that slid
    // off its cell.
    PressedCell = HotCell;
    // With this flag set, the first move after the press can start drag selection instead of
    // updating the hover.
    MouseDownFlag = 1;
    if (row == -1) {
        if (ClearOnEmptyClick == 1) {
            // In single-select mode, an empty-space click only drops the current row. In
            // multi-select mode it clears the list unless Ctrl is held, and only that path raises
            // SelectionChanged.
            if (MultiSelect == 0) {
                CurrentRow = -1;
            } else if (!CtrlDown()) {
                SelectedRows.RemoveAll();
                RaiseSelectionChanged();
            }
        }
    } else if (MultiSelect == 0) {
        CurrentRow = row;
    } else {
        // The previous current row is read before CurrentRow is overwritten, so Shift can span
        // from it.
        const int previous = GetCurrentRow();
        const bool ctrl = CtrlDown();
        // The focus mark goes with the press, whatever it does to the selection.
        CurrentRow = row;
        auto& list = SelectedRows.Items();
        if (!ctrl) {
            list.clear();
        }
        // A plain or Ctrl press toggles or adds one row. With {2, 5} selected, a Ctrl press on 5
        // removes it and leaves {2}. A Ctrl press on 7 gives {2, 5, 7}.
        if (row == previous || !ShiftDown()) {
            if (!(ctrl && grid_selection::RemoveFirst(list, row))) {
                list.push_back(row);
            }
            SelectionAnchor = row;
        } else {
            grid_selection::AssignSpan(list, previous, row, GetRowCount());
            // Shift with a key goes on from where this span starts.
            SelectionAnchor = std::max(previous, 0);
        }
        RaiseSelectionChanged();
    }
    // The rows are repainted first, then the click is reported. Kind 3 marks a right press and 1 a
    // left press; key moves use 2.
    PaintRows(-1, -1, 0, 1, 0, 0);
    RaiseRowClicked(row, rightPress ? 3 : 1);
}

int rg_QiaolunChaoLieKuang1::OnMouseDown(CBaseObject* surface, int x, int y, int modifiers) {
    if (surface == &HeaderPainter) {
        OnHeaderPress(x, y, modifiers);
    } else if (surface == &RowsEventSurface) {
        // A press on the rows commits any running edit before the focus moves to the rows.
        if (IsEditing()) {
            EndEdit();
        }
        RowsEventSurface.SetFocus();
        PressOnRows(x, y, false);
    }
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnMouseUp(CBaseObject* surface, int x, int y, int) {
    if (surface == &HeaderPainter) {
        // A header release repaints the header unless a resize drag is running, because
        // SetColumnWidth repaints during the drag.
        if (ResizeColumn < 0 || !ResizeTimer.IsRunning()) {
            PaintHeader(0, 0);
        }
        return 0;
    }
    if (surface != &RowsEventSurface) {
        return 0;
    }
    UpdateHotCell(x, y, 0);
    // The flag set by OnDoubleClick is used once, here. It stops the release that ends a double
    // click from opening the editor.
    const bool afterDoubleClick = DoubleClickRelease != 0;
    DoubleClickRelease = 0;
    // A release outside any cell, or on a cell other than the pressed one, forgets the last click.
    // The next click then cannot count as a second click.
    if (HotCell.Row < 0 || HotCell.Column < 0 || HotCell != PressedCell) {
        LastClickedCell = GridCell();
        return 0;
    }
    // In column 0, a release left of NameTextLeft on a row with an icon is an icon click, and it
    // never starts editing.
    const bool onIcon = HotCell.Column == 0 && GetRowIcon(HotCell.Row) != -1 && NameTextLeft >= 0 && x < NameTextLeft;
    // A second click on the same cell edits it with kind 1, while F2 uses 2. BeginEdit may end an
    // earlier edit, which clears LastClickedCell, so the cell is stored again afterwards.
    if (EditOnSecondClick == 1 && HotCell == LastClickedCell && !onIcon && !afterDoubleClick) {
        const GridCell cell = HotCell;
        BeginEdit(cell.Row, cell.Column, 1);
        LastClickedCell = cell;
    } else {
        LastClickedCell = HotCell;
    }
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnDoubleClick(CBaseObject* surface, int x, int y, int) {
    // Scrolled means the rows moved under a still pointer. The hot cell is recomputed with force
    // before it is used.
    if (Scrolled != 0) {
        Scrolled = 0;
        if (surface == &RowsEventSurface) {
            UpdateHotCell(x, y, 1);
        }
    }
    DoubleClickRelease = 1;
    // DoubleClicked fires only on a cell and within 1000 ms of the last left press.
    if (HotCell.Row >= 0 && HotCell.Column >= 0 && TickCount64() - LastPressTick < 1000) {
        DoubleClicked.Fire(this, HotCell.Row, HotCell.Column);
    }
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnRightButtonDown(CBaseObject* surface, int x, int y, int) {
    // A right press on the header reports only hits on a column body. Hits in a resize zone are
    // ignored.
    if (surface == &HeaderPainter) {
        int hot = -1;
        int resize = -1;
        HeaderHitAt(x, hot, resize);
        if (hot >= 0) {
            HeaderRightClicked.Fire(this, hot);
        }
        return 0;
    }
    if (surface != &RowsEventSurface) {
        return 0;
    }
    if (Scrolled != 0) {
        Scrolled = 0;
        UpdateHotCell(x, y, 1);
    }
    // A right press selects like a left one. The handler of RowRightClicked decides the result: 1
    // passes on, anything else gives 0.
    PressOnRows(x, y, true);
    if (GetCurrentRow() != -1) {
        return RowRightClicked.Fire(this, HotCell.Row, HotCell.Column) == 1 ? 1 : 0;
    }
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnRightButtonUp(CBaseObject* surface, int x, int y, int) {
    if (surface == &RowsEventSurface) {
        UpdateHotCell(x, y, 0);
        // A right release on the pressed cell records it as the last click. A following left click
        // on that cell then counts as a second click.
        LastClickedCell = HotCell == PressedCell ? PressedCell : GridCell();
    }
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnMouseMove(CBaseObject* surface, int x, int y, int) {
    // Header hover is polled by a timer rather than handled per move. The timer notices when the
    // pointer leaves the header and stops itself.
    if (surface == &HeaderPainter) {
        if (!HeaderTimer.IsRunning()) {
            HeaderTimer.SetInterval(kHeaderPollMs);
        }
        return 0;
    }
    if (surface != &RowsEventSurface) {
        return 0;
    }
    // The first move after a press on the rows is used up here and does not update the hover. In
    // multi-select mode with the left button still down, it starts drag polling from the current
    // screen position.
    if (MouseDownFlag != 0) {
        MouseDownFlag = 0;
        if (MultiSelect == 1 && rg_ui::IsKeyDown(VK_LBUTTON) && !DragTimer.IsRunning()) {
            const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
            LastCursorX = cursor.x;
            LastCursorY = cursor.y;
            DragTimer.SetInterval(kDragPollMs);
        }
        return 0;
    }
    UpdateHotCell(x, y, 0);
    return 0;
}

int rg_QiaolunChaoLieKuang1::OnMouseWheel(int notches, int) {
    {
        std::lock_guard lock(VerticalBar.PositionLock);
        // One notch moves the bar position by one row, under the bar's lock. For example, notches
        // 3 lowers Position by 3. Only the bar is touched here.
        VerticalBar.Position -= notches;
    }
    VerticalBar.Redraw(rg_QiaolunGunDongTiao1::PartNone, 0, 0);
    return 0;
}

// ---- Timers ----

void rg_QiaolunChaoLieKuang1::OnTimer(CBaseObject* timer) {
    if (timer == &HeaderTimer) {
        OnHeaderTick();
    } else if (timer == &ResizeTimer) {
        OnResizeTick();
    } else if (timer == &DragTimer) {
        OnDragTick();
    }
}

void rg_QiaolunChaoLieKuang1::OnDragTick() {
    // Releasing the button ends the drag. It stops the timer and fires SelectionDone.
    if (!rg_ui::IsKeyDown(VK_LBUTTON)) {
        DragTimer.SetInterval(0);
        SelectionDone.Fire(this);
        return;
    }
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    // A tick with an unchanged cursor does nothing, so auto-scroll advances only while the pointer
    // keeps moving.
    if (cursor.x == LastCursorX && cursor.y == LastCursorY) {
        return;
    }
    LastCursorX = cursor.x;
    LastCursorY = cursor.y;
    // The screen y is mapped back through the press offsets. Pressed at client 30 and screen 500,
    // a cursor at screen 560 gives client y 90.
    const int y = cursor.y - PressScreenY + PressClientY;
    const int count = GetRowCount();
    const bool hShown = IsHorizontalBarShown();
    if (y > RowsEventSurface.GetHeight()) {
        // Below the surface, the view moves down one row per tick until the last row is reachable;
        // one row fewer counts when the horizontal bar is shown. Above the top, it moves up one
        // row.
        if (FirstVisibleRow - 1 + VisibleRows - (hShown ? 1 : 0) < count) {
            ++FirstVisibleRow;
        }
    } else if (y < 0 && FirstVisibleRow > 0) {
        --FirstVisibleRow;
    }
    const int pitch = RowPitch();
    // Division truncates toward zero, so y -5 with pitch 20 gives position 0 rather than -1.
    const int dragRow = (pitch > 0 ? y / pitch : 0) + FirstVisibleRow;
    // Nothing happens unless the drag row changes. An empty grid stops here, which also keeps the
    // clamps below from receiving an upper bound of -1.
    if (dragRow == LastDragRow || count == 0) {
        return;
    }
    LastDragRow = dragRow;
    // The selection becomes the span between the anchor and the drag row, clamped to the rows.
    // With anchor 4, drag row 9 and 7 rows, the span is 4..6.
    const int low = std::clamp(std::min(DragAnchorRow, dragRow), 0, count - 1);
    const int high = std::clamp(std::max(DragAnchorRow, dragRow), 0, count - 1);
    CurrentRow = std::clamp(dragRow, 0, count - 1);
    SelectionAnchor = std::clamp(DragAnchorRow, 0, count - 1);
    grid_selection::AssignSpan(SelectedRows.Items(), low, high, count);
    // The bar position is FirstVisibleRow + 1. If the bar already matches, the rows are repainted
    // here; otherwise the bar is moved after SelectionChanged is raised.
    if (!IsVerticalBarShown() || VerticalBar.Position == FirstVisibleRow + 1) {
        PaintRows(-1, -1, 0, 1, 0, 0);
        RaiseSelectionChanged();
    } else {
        RaiseSelectionChanged();
        VerticalBar.SetPosition(FirstVisibleRow + 1);
    }
}

// ---- Header ----

void rg_QiaolunChaoLieKuang1::HeaderHitAt(int x, int& hotColumn, int& resizeColumn) const {
    // A point within Margin of a column's right edge resizes that column. A point within Margin of
    // a left edge (except the first) resizes the column before it. With Margin 4 and edges {100,
    // 250}: x 97 and x 102 resize column 0, x 150 is hot on column 1, and x 252 resizes column 1.
    hotColumn = -1;
    resizeColumn = -1;
    if (DrawnColumns.empty()) {
        return;
    }
    for (std::size_t k = 0; k < DrawnColumns.size(); ++k) {
        const int left = k == 0 ? 0 : DrawnRightEdges[k - 1];
        const int right = DrawnRightEdges[k];
        if (x < left || x >= right) {
            continue;
        }
        if (right - x <= Margin) {
            resizeColumn = DrawnColumns[k];
        } else if (x - left <= Margin && k > 0) {
            resizeColumn = DrawnColumns[k - 1];
        } else {
            hotColumn = DrawnColumns[k];
        }
        return;
    }
    if (x - DrawnRightEdges.back() <= Margin) {
        resizeColumn = DrawnColumns.back();
    }
}

void rg_QiaolunChaoLieKuang1::OnHeaderTick() {
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    int x = cursor.x;
    int y = cursor.y;
    // The screen cursor is mapped into header coordinates. Outside the header, polling stops and
    // the hot column is cleared.
    HeaderPainter.ScreenToClient(x, y);
    if (x < 0 || y < 0 || x >= HeaderPainter.GetWidth() || y >= HeaderPainter.GetHeight()) {
        HeaderTimer.SetInterval(0);
        HeaderHotColumn = -1;
        PaintHeader(1, 1);
        return;
    }
    // During a resize drag the hover state is frozen, so the cursor shape and ResizeColumn stay as
    // they were.
    if (ResizeTimer.IsRunning()) {
        return;
    }
    int hot = -1;
    int resize = -1;
    HeaderHitAt(x, hot, resize);
    rg_ui::SetControlCursor(HeaderPainter, resize >= 0 ? rg_ui::CursorShape::SizeWE : rg_ui::CursorShape::Arrow);
    // ResizeColumn is refreshed on every poll, so a press acts on whatever edge is under the
    // pointer.
    ResizeColumn = resize;
    if (hot != HeaderHotColumn) {
        HeaderHotColumn = hot;
        PaintHeader(1, 1);
    }
}

void rg_QiaolunChaoLieKuang1::OnHeaderPress(int x, int y, int modifiers) {
    if (!ResizeTimer.IsRunning()) {
        // The press itself decides, so a press without a hover poll first acts too.
        HeaderHitAt(x, HeaderHotColumn, ResizeColumn);
    }
    if (ResizeColumn >= 0) {
        const auto it = std::find(DrawnColumns.begin(), DrawnColumns.end(), ResizeColumn);
        if (it != DrawnColumns.end()) {
            const auto k = std::size_t(it - DrawnColumns.begin());
            // The start width comes from the drawn edges. For edges {100, 250} and k 1, it is 150.
            ResizeStartWidth = DrawnRightEdges[k] - (k == 0 ? 0 : DrawnRightEdges[k - 1]);
            // Where the press was, not where the pointer is now: on a busy
            // program the drag may be well under way when the press is read.
            int screenX = x;
            int screenY = y;
            HeaderPainter.ClientToScreen(screenX, screenY);
            ResizeStartX = screenX;
            LastCursorX = screenX;
            ResizeTimer.SetInterval(kResizePollMs);
        }
        return;
    }
    // The header check box counts only when row check boxes and the header box are both on and
    // column 0 is drawn first.
    if (CheckBoxes == 1 && HeaderCheckBox == 1 && !DrawnColumns.empty() && DrawnColumns.front() == 0) {
        const CellParts parts = LayoutCellParts(0, DrawnRightEdges.front(), Margin, true, CheckBoxSize, false, 0);
        if (InSquare(x, y, parts.CheckLeft, HeaderCheckTop(HeaderStripHeight(), CheckBoxSize), CheckBoxSize)) {
            // Ctrl alone leaves the header state as it is and passes 255 to every row. Otherwise
            // the state steps and wraps: mode 2 cycles 0,1 and mode 3 cycles 0,1,2. Other modes
            // only count up.
            const bool ctrlAlone = modifiers == kModifierCtrl;
            if (!ctrlAlone) {
                const auto next = static_cast<std::uint8_t>(HeaderCheckState + 1);
                HeaderCheckState = (CheckMode == 2 && next >= 2) || (CheckMode == 3 && next >= 3) ? 0 : next;
            }
            const int count = GetRowCount();
            for (int row = 0; row < count; ++row) {
                SetCheckState(row, ctrlAlone ? 255 : HeaderCheckState, 1);
            }
            PaintHeader(0, 0);
            return;
        }
    }
    // A press on a column body repaints the header and reports that column.
    PaintHeader(0, 0);
    if (HeaderHotColumn >= 0) {
        HeaderClicked.Fire(this, HeaderHotColumn);
    }
}

void rg_QiaolunChaoLieKuang1::OnResizeTick() {
    // Releasing the button ends the resize drag.
    if (!rg_ui::IsKeyDown(VK_LBUTTON)) {
        ResizeTimer.SetInterval(0);
        return;
    }
    const int x = rg_ui::GetCursorPosition().x;
    if (x == LastCursorX) {
        return;
    }
    LastCursorX = x;
    // The new width is the start width plus the pointer's travel, never below 0. Starting at 400
    // with width 150, x 360 gives 110 and x 200 gives 0.
    SetColumnWidth(ResizeColumn, std::max(0, x - ResizeStartX + ResizeStartWidth), 1);
}

// ---- Keys ----

void rg_QiaolunChaoLieKuang1::MoveCurrentTo(int from, int target, bool extend) {
    const int count = GetRowCount();
    // Targets out of range or equal to the start row are ignored. Up on row 0, or any key in an
    // empty grid, therefore changes nothing and reports no click.
    if (target < 0 || target >= count || target == from) {
        return;
    }
    CurrentRow = target;
    // In multi-select mode the selection becomes the span from anchor to target. Without Shift the
    // anchor moves to the target first, so a single row is selected.
    if (MultiSelect == 1) {
        // Shift spans from the anchor, the row a move or press without Shift
        // left; without one, from the row the move started on.
        if (!extend) {
            SelectionAnchor = target;
        } else if (SelectionAnchor < 0 || SelectionAnchor >= count) {
            SelectionAnchor = from >= 0 ? from : target;
        }
        grid_selection::AssignSpan(SelectedRows.Items(), SelectionAnchor, target, count);
        RaiseSelectionChanged();
    }
    // A target above the view becomes the first visible row. The bar is moved if it differs;
    // otherwise the rows are repainted directly. Lower targets go through EnsureVisible.
    if (target < FirstVisibleRow) {
        FirstVisibleRow = target;
        PumpMessages();
        if (IsVerticalBarShown() && VerticalBar.Position != FirstVisibleRow + 1) {
            VerticalBar.SetPosition(FirstVisibleRow + 1);
        } else {
            PaintRows(-1, -1, 0, 1, 0, 0);
        }
    } else {
        EnsureVisible(target, -1);
    }
    RaiseRowClicked(target, 2);
}

int rg_QiaolunChaoLieKuang1::OnKeyDown(int key, int modifiers) {
    // Listeners hear every key before it is handled, including keys the grid ignores.
    KeyDown.Fire(this, key, modifiers);
    const int count = GetRowCount();
    const int current = GetCurrentRow();
    // Keys move from the row the focus mark is on, wherever the selection
    // starts (a Ctrl or Shift press leaves the mark on the row pressed).
    const int focus = MultiSelect == 1 && CurrentRow >= 0 ? CurrentRow : current;
    const bool extend = (modifiers & kModifierShift) != 0;
    // A page is the visible rows minus 2, minus one more when the horizontal bar shows, and at
    // least 1. For example, 12 rows with the bar give 9.
    const int page = std::max(1, VisibleRows - 2 - (IsHorizontalBarShown() ? 1 : 0));
    switch (key) {
    case VK_UP:
        MoveCurrentTo(focus, focus - 1, extend);
        break;
    case VK_DOWN:
        MoveCurrentTo(focus, focus + 1, extend);
        break;
    case VK_PRIOR:
        MoveCurrentTo(focus, std::max(0, focus - page), extend);
        break;
    case VK_NEXT:
        // With no rows, count - 1 is -1, and MoveCurrentTo rejects it.
        MoveCurrentTo(focus, std::min(count - 1, focus + page), extend);
        break;
    case VK_HOME:
        MoveCurrentTo(focus, 0, extend);
        break;
    case VK_END:
        MoveCurrentTo(focus, count - 1, extend);
        break;
    case 0x41: // A
        // Ctrl+A selects every row, and only with Ctrl alone held.
        if (modifiers == kModifierCtrl && MultiSelect == 1 && count > 0) {
            grid_selection::AssignSpan(SelectedRows.Items(), 0, count - 1, count);
            PaintRows(-1, -1, 0, 1, 0, 0);
            RaiseSelectionChanged();
        }
        break;
    case 0x71: // F2
        // F2 edits the last clicked cell, not the focused one. If nothing was clicked, BeginEdit
        // refuses the row -1.
        if (current != -1) {
            BeginEdit(LastClickedCell.Row, LastClickedCell.Column, 2);
        }
        break;
    case VK_SPACE:
        // In multi-select mode, Space changes every selected row, working from a copy of the list.
        // Otherwise it changes only the current row.
        if (CheckBoxes == 1 && SpaceTogglesChecks == 1) {
            if (MultiSelect == 0) {
                SetCheckState(current, 255, 0);
            } else {
                const std::vector<std::int32_t> rows = SelectedRows.Items();
                for (const std::int32_t row : rows) {
                    SetCheckState(row, 255, 0);
                }
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---- In-place editing ----

int rg_QiaolunChaoLieKuang1::EditorLeft(int row, int drawnIndex) const {
    if (drawnIndex < 0 || std::size_t(drawnIndex) >= DrawnColumns.size()) {
        return 0;
    }
    // The editor starts one pixel left of the previous right edge. In column 0 it moves past the
    // check box and icon; with Margin 4, box 16 and icon 16, the first column gives x 40.
    int x = drawnIndex == 0 ? 0 : DrawnRightEdges[std::size_t(drawnIndex) - 1] - 1;
    if (DrawnColumns[std::size_t(drawnIndex)] == 0) {
        if (CheckBoxes == 1 && GetCheckState(row) != 3) {
            x += Margin + CheckBoxSize;
        }
        if (RowIconSize != 0 && GetRowIcon(row) != -1) {
            x += Margin + RowIconSize;
        }
    }
    return x;
}

int rg_QiaolunChaoLieKuang1::BeginEdit(int row, int column, int how) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) {
        return 0;
    }
    std::int32_t redirected = -1;
    // A nonzero result from EditStarting vetoes the edit. A handler may also redirect it to
    // another column through the out value, and an out-of-range redirect cancels the edit.
    if (EditStarting.Fire(this, row, column, how, redirected) != 0) {
        return 0;
    }
    if (redirected != -1) {
        if (redirected < 0 || redirected >= GetColumnCount()) {
            return 0;
        }
        column = redirected;
    }
    // An edit already running is committed before the new one starts.
    if (IsEditing()) {
        EndEdit();
    }
    // The row is scrolled into view first, because the box's y depends on FirstVisibleRow.
    EnsureVisible(row, column);
    EditFont.FaceName = RowFont.Face;
    EditFont.Size = RowFont.Size;
    EditBox.SetFontText(EditFont.ToText());
    const auto it = std::find(DrawnColumns.begin(), DrawnColumns.end(), column);
    const int drawnIndex = it == DrawnColumns.end() ? -1 : static_cast<int>(it - DrawnColumns.begin());
    const int pitch = RowPitch();
    const int x = EditorLeft(row, drawnIndex);
    // A column that is not drawn gets the whole client width. The box is always at least 1 pixel
    // wide.
    const int right =
        drawnIndex < 0 ? GetClientWidth() : std::min(DrawnRightEdges[std::size_t(drawnIndex)], GetClientWidth());
    // For example, with surface top 24, pitch 20, row 7 and first row 5, y is 24 + 1 + 40 = 65.
    const int y = RowsEventSurface.GetTop() + 1 + pitch * (row - FirstVisibleRow);
    // The old text is kept both to detect a change and to pass to CellEdited.
    EditOldText = GetCellText(row, column);
    EditBox.Move(x, y, std::max(1, right - x), pitch);
    EditBox.SetText(EditOldText);
    EditBox.Show();
    EditBox.BringToTop();
    // EditedCell records the cell that EndEdit writes back to.
    EditedCell = {row, column};
    EditBox.SelectAll();
    EditBox.SetFocus();
    return 1;
}

void rg_QiaolunChaoLieKuang1::HideEditor() {
    EditBox.Move(kOffscreen, kOffscreen, EditBox.GetWidth(), EditBox.GetHeight());
    EditBox.Hide();
    // The focus goes back to the rows only while their window exists.
    if (RowsEventSurface.HasWindow()) {
        RowsEventSurface.SetFocus();
    }
}

void rg_QiaolunChaoLieKuang1::EndEdit() {
    if (!IsEditing()) {
        return;
    }
    // Ended before the box hides: hiding takes the focus and calls here again.
    const GridCell cell = EditedCell;
    EditedCell = GridCell();
    // The text is read before the box is hidden.
    const CWString edited = EditBox.GetText();
    HideEditor();
    LastClickedCell = GridCell();
    // Empty or unchanged text is dropped, so editing never clears a cell.
    if (edited.IsEmpty() || edited == EditOldText) {
        return;
    }
    // The text is stored only when CellEdited returns 0. Any nonzero result leaves the cell as it
    // was.
    if (CellEdited.Fire(this, cell.Row, cell.Column, EditOldText, edited) == 0) {
        SetCellText(cell.Row, cell.Column, edited);
    }
}

void rg_QiaolunChaoLieKuang1::CancelEdit() {
    if (!IsEditing()) {
        return;
    }
    // Cancelling hides the box like EndEdit but never reads or stores its text.
    EditedCell = GridCell();
    HideEditor();
    LastClickedCell = GridCell();
}

void rg_QiaolunChaoLieKuang1::OnEditKey(int key, int) {
    // Enter commits the edit and Escape discards it. Other keys are left to the box.
    if (key == VK_RETURN) {
        EndEdit();
    } else if (key == VK_ESCAPE) {
        CancelEdit();
    }
}

void rg_QiaolunChaoLieKuang1::OnRowsFocusChanged() {
    PaintRows(-1, -1, 0, 0, 0, 0); // the focus mark
}
