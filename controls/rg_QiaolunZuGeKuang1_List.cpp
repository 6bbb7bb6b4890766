// The combo box's drop-down list: clicks on the face, opening and closing,
// where the list goes, hover, the wheel, the right click and the scroll bar.
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/TextSplit.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/ComboLayout.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

namespace {

// While the list is open and the pointer has left, the timer runs at this interval so OnTimerTick
// can notice a press elsewhere and close the list.
constexpr int kLeaveWatchMilliseconds = 50;
// Designed size of the scroll bar, scaled by ScaleByDpi when its window is created.
constexpr int kScrollBarWidth = 19;
constexpr int kScrollBarHeight = 166;

// Binds a painter's event to a member that also learns which painter sent it.
template <auto Method, typename Result, typename... Args>
void BindWithSender(EventSlot<Result, Args...>& slot, const CRefHolder<CEventReceiver>& receiver) {
    // The lambda drops the user word, casts the owner back to the combo box and skips the member
    // while the control is being destroyed; it returns a default Result, which is 0 for an int
    // slot.
    slot.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, Args... args) -> Result {
            auto* combo = static_cast<rg_QiaolunZuGeKuang1*>(owner);
            if (!combo->IsBeingDestroyed()) {
                (combo->*Method)(sender, args...);
            }
            return Result();
        },
        receiver);
}

} // namespace

// Every face handler bound here first checks that the sender is FacePainter and ignores events
// from any other painter.
void rg_QiaolunZuGeKuang1::BindPainterEvents(rg_painter& painter) {
    using C = rg_QiaolunZuGeKuang1;
    BindWithSender<&C::OnFaceLeftDown>(painter.LeftButtonDown, m_receiver);
    BindWithSender<&C::OnFaceLeftUp>(painter.LeftButtonUp, m_receiver);
    BindWithSender<&C::OnFaceDoubleClick>(painter.LeftDoubleClick, m_receiver);
    BindWithSender<&C::OnFaceRightUp>(painter.RightButtonUp, m_receiver);
    BindWithSender<&C::OnFaceMouseMove>(painter.MouseMove, m_receiver);
    BindWithSender<&C::OnFaceFocusGained>(painter.FocusGained, m_receiver);
    BindWithSender<&C::OnFaceFocusLost>(painter.FocusLost, m_receiver);
    painter.AttachListener();
}

// ---- Geometry ---------------------------------------------------------------

int rg_QiaolunZuGeKuang1::GetRowHeight() const {
    // The row is sized from the tallest item icon, the font's line height and the DPI-scaled
    // spacing.
    return combo_layout::RowHeight(ItemIcons.MaxHeight, LineHeight, ScaleByDpi(Spacing));
}

int rg_QiaolunZuGeKuang1::GetVisibleRows() const {
    return combo_layout::VisibleRows(ListHeight, ScaleByDpi(Spacing), GetRowHeight());
}

combo_layout::FaceLayout rg_QiaolunZuGeKuang1::GetFaceLayout() const {
    // When the list opens upward it sits above the face, so the face starts ListHeight pixels
    // down: with ListHeight 200, the face's top is y 200.
    const int top = ListOpen && DropUp ? ListHeight : 0;
    return combo_layout::ComputeFaceLayout(GetClientWidth(), ClosedHeight, top, ScaleByDpi(Spacing), ItemIcons.MaxWidth,
                                           LabelWidth, NoArrow != 0);
}

// Places the list for where the control is now, in its present parent.
int rg_QiaolunZuGeKuang1::ComputeListHeight() {
    return ComputeListHeight(GetTop());
}

int rg_QiaolunZuGeKuang1::ComputeListHeight(int top) {
    // Without a parent, PlaceList gets a parent height of 0.
    const CWinControl* parent = GetParentControl();
    const int parentHeight = parent ? parent->GetClientHeight() : 0;
    const combo_layout::ListPlacement placement =
        combo_layout::PlaceList(top, parentHeight, ClosedHeight, GetItemCount(), GetRowHeight(), ScaleByDpi(Spacing));
    // These results are read later by GetFaceLayout, ListRowAt, GetVisibleRows and MoveForList, so
    // they must be set before any of them runs.
    DropUp = placement.DropUp ? 1 : 0;
    ListHeight = placement.Height;
    return ListHeight;
}

void rg_QiaolunZuGeKuang1::MoveSelf(int left, int top, int width, int height) {
    // Marks the move as the control's own while Move runs, and clears the mark afterwards whether
    // or not the size event came.
    SelfResizing = 1;
    Move(left, top, width, height);
    // The size event may have come synchronously (and cleared it) or not at all.
    SelfResizing = 0;
}

void rg_QiaolunZuGeKuang1::SetHeightSelf(int height) {
    // With an unchanged height there is no move at all, so no size event is raised.
    if (GetHeight() != height) {
        MoveSelf(GetLeft(), GetTop(), GetWidth(), height);
    }
}

void rg_QiaolunZuGeKuang1::ApplyOpenState() {
    // When the state is already applied there is nothing to move; an open list that was not lifted
    // into a top-level window is still raised above its siblings again.
    if (ListOpen == AppliedOpen) {
        if (ListOpen && !TopWindow) {
            BringToTop();
        }
        return;
    }
    // Guards against re-entry: a redraw from a focus handler during the move would otherwise start
    // a second move.
    if (m_movingForList) {
        return;
    }
    // The move hands the focus back to the face, whose handlers may redraw:
    // that redraw must neither move the control again nor paint half-moved.
    m_movingForList = true;
    const bool backFromTop = MoveForList();
    m_movingForList = false;
    // Recorded only after the move, so that the next call for the same state returns early.
    AppliedOpen = ListOpen;
    // ListClosed fires only on the path that brings the control back from the top-level window;
    // closing inside the parent does not fire it here.
    if (backFromTop) {
        ListClosed.Fire(this);
    }
}

bool rg_QiaolunZuGeKuang1::MoveForList() {
    // Both stored handles must resolve for the control to be moved into the top-level window;
    // otherwise it stays in its parent and only resizes.
    CWinControl* top = CWinControl::FromHandle(TopWindow);
    CWinControl* parent = CWinControl::FromHandle(ParentWindow);
    const bool viaTop = top && parent;
    if (ListOpen) {
        if (!viaTop) {
            // Example of the drop-up case: top 300, ListHeight 120 and ClosedHeight 24 move the
            // control to top 180 with height 144, so the face stays where it was.
            ComputeListHeight(GetTop());
            if (DropUp) {
                MoveSelf(GetLeft(), GetTop() - ListHeight, GetWidth(), ClosedHeight + ListHeight);
            }
            BringToTop();
        } else {
            const int left = GetLeft();
            const int topEdge = GetTop();
            // SavedRect records the place in the old parent, so closing can put the control back
            // there.
            SavedRect = rg_JuXingLei(left, topEdge, left + GetWidth(), topEdge + GetHeight());
            // The old parent's client origin in the top-level window.
            int ox = 0;
            int oy = 0;
            // Mapping the parent's client origin through screen coordinates gives the offset: a
            // parent client at screen (100,50) and a top-level client at (10,10) give ox 90 and oy
            // 40.
            parent->ClientToScreen(ox, oy);
            top->ScreenToClient(ox, oy);
            // The focus is read before reparenting because the move takes it away; m_reparenting
            // makes OnFaceFocusLost ignore that loss, which would otherwise close the list.
            const bool faceHadFocus = FacePainter.HasFocus();
            const bool boxHadFocus = EditBox.HasFocus();
            m_reparenting = true;
            SetParentControl(*top);
            m_reparenting = false;
            // The list is placed against the top-level window's height, at the control's
            // translated top.
            ComputeListHeight(topEdge + oy);
            // Example: topEdge 300, oy 40, a drop-up list and ListHeight 100 give a new top of
            // 240; the height becomes ClosedHeight plus ListHeight.
            MoveSelf(left + ox, topEdge + oy - (DropUp ? ListHeight : 0), GetWidth(), ClosedHeight + ListHeight);
            BringToTop();
            if (faceHadFocus) {
                FacePainter.SetFocus();
            } else if (boxHadFocus) {
                EditBox.SetFocus(); // typing goes on while the list is open
            }
        }
    } else {
        // Inside the parent only a drop-up list moves the control; it goes back down by ListHeight
        // and returns to the closed height.
        if (!viaTop) {
            if (DropUp) {
                MoveSelf(GetLeft(), GetTop() + ListHeight, GetWidth(), ClosedHeight);
            }
        } else {
            const bool faceHadFocus = FacePainter.HasFocus();
            const bool boxHadFocus = EditBox.HasFocus();
            m_reparenting = true;
            SetParentControl(*parent);
            m_reparenting = false;
            // The saved left and top restore the old position; the width is kept as it is and the
            // height returns to ClosedHeight.
            MoveSelf(SavedRect.Left, SavedRect.Top, GetWidth(), ClosedHeight);
            if (faceHadFocus) {
                FacePainter.SetFocus();
            } else if (boxHadFocus) {
                EditBox.SetFocus();
            }
            // This return value tells ApplyOpenState to fire ListClosed.
            return true;
        }
    }
    return false;
}

// ---- The scroll bar ---------------------------------------------------------

rg_QiaolunGunDongTiao1& rg_QiaolunZuGeKuang1::GetScrollBar() {
    // The bar is created once, when it is first needed, and starts hidden and vertical; its
    // position and button events go to this control's members.
    if (!m_scrollBar) {
        m_scrollBar = std::make_unique<rg_QiaolunGunDongTiao1>();
        rg_QiaolunGunDongTiao1& bar = *m_scrollBar;
        bar.Vertical = 1;
        bar.Show(false);
        using C = rg_QiaolunZuGeKuang1;
        BindToMember<&C::OnScrollPosition>(bar.PositionChanged, m_receiver);
        BindToMember<&C::OnScrollButtonDown>(bar.LeftButtonDown, m_receiver);
        BindToMember<&C::OnScrollButtonUp>(bar.LeftButtonUp, m_receiver);
        // The bar gets a window only when the combo box already has one.
        if (HasWindow()) {
            bar.Create(this, 0, 0, ScaleByDpi(kScrollBarWidth), ScaleByDpi(kScrollBarHeight));
        }
        bar.UpdateTrackSize();
        bar.Redraw(0, 0, 0);
        bar.BringToTop();
    }
    return *m_scrollBar;
}

// A bar that does not exist counts the same as a hidden one, so ScrollBarWidth then gives 0.
bool rg_QiaolunZuGeKuang1::ScrollBarVisible() const {
    return m_scrollBar && m_scrollBar->IsVisible();
}

int rg_QiaolunZuGeKuang1::ScrollBarWidth() const {
    return ScrollBarVisible() ? m_scrollBar->GetWidth() : 0;
}

// Positions are 1-based and TopIndex is position minus 1; with 20 items and 8 visible rows the
// maximum is 13, so ScrollTo(15) clamps to 13 and gives TopIndex 12, showing rows 12 to 19.
void rg_QiaolunZuGeKuang1::ScrollTo(int position) {
    rg_QiaolunGunDongTiao1& bar = GetScrollBar();
    // The bar clamps to its maximum, which must already fit this list.
    const int count = GetItemCount();
    const int visible = GetVisibleRows();
    const int maximum = count > visible ? count - visible + 1 : 1;
    // When every item fits, the bar's content size and maximum are left unchanged and the position
    // is clamped to 1.
    if (count > visible) {
        bar.SetContentSize(count);
        bar.SetMaximum(maximum);
    }
    position = position < 1 ? 1 : position > maximum ? maximum : position;
    bar.SetPosition(position);
    TopIndex = position - 1;
}

void rg_QiaolunZuGeKuang1::OnScrollPosition(int position) {
    // Positions reported by a hidden bar are ignored.
    if (!ScrollBarVisible()) {
        return;
    }
    TopIndex = position - 1;
    // A position that arrives while painting is still stored, but it starts no nested Redraw.
    if (!m_painting) {
        Redraw();
    }
}

void rg_QiaolunZuGeKuang1::OnScrollButtonDown(int, int, int) {
    // A press on the bar counts as a press on the control, so OnTimerTick keeps the list open.
    MouseDown = 1;
}

void rg_QiaolunZuGeKuang1::OnScrollButtonUp(int, int, int) {
    MouseDown = 0;
}

// ---- Opening and closing ------------------------------------------------------

void rg_QiaolunZuGeKuang1::ToggleList() {
    // Both branches fire events whose handlers may destroy the control, so the focus is touched
    // only while it is still alive.
    const std::weak_ptr<int> alive = m_alive;
    if (ListOpen) {
        CloseByChoice();
    } else {
        OpenList();
    }
    if (!alive.expired()) {
        ReturnFocusIfClosed();
    }
}

void rg_QiaolunZuGeKuang1::ReturnFocusIfClosed() {
    // Back to the face, the control's own focus surface: the container takes
    // no keys and shows no focus mark.
    if (!ListOpen && FacePainter.HasFocus()) {
        FacePainter.SetFocus();
    }
}

void rg_QiaolunZuGeKuang1::OpenList() {
    const std::weak_ptr<int> alive = m_alive;
    // ListOpen is set before ListOpening fires, so its handlers see the list as opening; a
    // non-zero answer sets it back to closed.
    ListOpen = 1;
    const int veto = ListOpening.Fire(this);
    if (alive.expired()) {
        return;
    }
    if (veto != 0) {
        ListOpen = 0;
        return;
    }
    // The pointer is on the face: no row is under it yet.
    HoverRow = -1;
    LastHoverRow = -1;
    m_rowMarkedByKey = false;
    // In colour mode Ctrl decides instead of ScrollOnOpen: with Ctrl held the current colour is
    // scrolled into view, and without it the list starts at the top; other ScrollOnOpen values
    // keep TopIndex as it is.
    const bool ctrl = ColourMode && rg_ui::IsKeyDown(VK_CONTROL) != 0;
    const bool showCurrent = ColourMode ? ctrl : ScrollOnOpen == 1;
    const bool startAtTop = ColourMode ? !ctrl : ScrollOnOpen == 2;
    if (showCurrent) {
        // In an editable control, the first item whose text equals the typed text becomes selected
        // first, which can fire SelectionChanged.
        if (Mode != ModeListOnly) {
            const CWString shown = GetDisplayedText();
            for (int i = 0; i < GetItemCount(); ++i) {
                if (GetItemText(i) == shown) {
                    if (i != SelectedIndex) {
                        SelectIndex(i);
                        if (alive.expired()) {
                            return;
                        }
                    }
                    break;
                }
            }
        }
        const int selected = GetSelectedIndex();
        if (selected >= 0) {
            // ApplyOpenState runs first so that ListHeight, and with it GetVisibleRows, describe
            // the open list.
            ApplyOpenState();
            if (alive.expired()) {
                return;
            }
            const int visible = GetVisibleRows();
            // Example: with TopIndex 0 and 8 visible rows, selected row 10 gives ScrollTo(4), so
            // TopIndex becomes 3 and row 10 is the bottom row; selected row 2 with TopIndex 5
            // gives ScrollTo(3), putting row 2 at the top.
            if (selected < TopIndex) {
                ScrollTo(selected + 1);
            } else if (selected > TopIndex + visible - 1) {
                ScrollTo(selected - visible + 2);
            }
        }
    } else if (startAtTop) {
        // Without a bar, TopIndex is reset directly rather than creating a bar.
        if (m_scrollBar) {
            ScrollTo(1);
        } else {
            TopIndex = 0;
        }
    }
    Redraw();
}

void rg_QiaolunZuGeKuang1::CloseByChoice() {
    const std::weak_ptr<int> alive = m_alive;
    // The list closes first; the hovered row decides the choice, and -1, a separator or a heading
    // closes with no choice at all.
    ListOpen = 0;
    const int row = HoverRow;
    const rg_QiaolunXiangMu* item = GetItem(row);
    if (!item || item->IsSeparator() || item->IsHeading()) {
        Redraw();
        return;
    }
    // A non-zero answer from ItemChoosing leaves the list closed with the selection unchanged.
    if (ItemChoosing.Fire(this, row) != 0) {
        if (!alive.expired()) {
            Redraw();
        }
        return;
    }
    if (alive.expired()) {
        return;
    }
    SelectIndex(row);
    if (alive.expired()) {
        return;
    }
    if (ColourMode) {
        // Row 0 opens the colour chooser; any other row's item value is taken as the colour.
        if (row == 0) {
            PickCustomColour();
            return;
        }
        CustomColour = static_cast<COLORREF>(GetItemValue(row));
        // Pending messages are processed before ColourChanged fires, and the alive check is
        // repeated because that processing may destroy the control.
        PumpMessages();
        if (!alive.expired()) {
            ColourChanged.Fire(this);
        }
    } else if (Mode == ModeEditable) {
        // With date-time editing on, EditDateTimeField(-1) selects the field at the caret after
        // the chosen text has arrived.
        if (DateTimeEditing) {
            EditDateTimeField(-1);
        }
        EditItemChosen.Fire(this);
    } else {
        PumpMessages();
        if (!alive.expired()) {
            ItemChosen.Fire(this);
        }
    }
}

// ---- Face input ---------------------------------------------------------------

void rg_QiaolunZuGeKuang1::OnFaceLeftDown(CBaseObject* sender, int x, int y, int keys) {
    if (sender != &FacePainter || Disabled) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // LeftButtonDown fires first; only a control that survives it records the press that
    // OnFaceLeftUp needs.
    LeftButtonDown.Fire(this, x, y, keys);
    if (alive.expired()) {
        return;
    }
    MouseDown = 1;
    Pressed = 1;
}

void rg_QiaolunZuGeKuang1::OnFaceLeftUp(CBaseObject* sender, int x, int y, int) {
    if (sender != &FacePainter || Disabled) {
        return;
    }
    MouseDown = 0;
    // A release with no press on the face, for example one whose press began elsewhere, does
    // nothing.
    if (!Pressed) {
        return;
    }
    Pressed = 0;
    if (ListOpen) {
        // A pen, a touch screen or an accessibility tool clicks without
        // moving the pointer first: the row is where the release is.
        HoverRow = ListRowAt(y);
    }
    // A click on a closed list left of textEnd counts as a text click: with TextPartRight 180 and
    // spacing 5, x below 175 qualifies, while the arrow side always toggles.
    const int textEnd = GetFaceLayout().TextPartRight - ScaleByDpi(Spacing);
    if (!ListOpen && x < textEnd) {
        const std::weak_ptr<int> alive = m_alive;
        const int answer = TextClicked.Fire(this);
        // Only an answer of exactly 1 keeps the list closed; other non-zero answers let it open.
        if (alive.expired() || answer == 1) {
            return;
        }
        // An empty control stays closed unless OpenWhenEmpty is set; with PasteWhenEmpty it shows
        // the clipboard text instead.
        if (GetItemCount() == 0 && !OpenWhenEmpty) {
            if (PasteWhenEmpty) {
                SelectByText(rg_ui::GetClipboardText());
            }
            return;
        }
    }
    ToggleList();
}

void rg_QiaolunZuGeKuang1::OnFaceDoubleClick(CBaseObject* sender, int, int y, int) {
    if (sender != &FacePainter || Disabled) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // A double click on an open list chooses the row under the pointer; DoubleClicked fires either
    // way.
    if (ListOpen) {
        HoverRow = ListRowAt(y);
        ToggleList();
        if (alive.expired()) {
            return;
        }
    }
    DoubleClicked.Fire(this);
}

void rg_QiaolunZuGeKuang1::OnFaceRightUp(CBaseObject* sender, int, int, int) {
    if (sender != &FacePainter || Disabled) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // Closing goes through ToggleList, so any hovered row is chosen before the right-click action
    // runs.
    if (ListOpen) {
        ToggleList();
        if (alive.expired()) {
            return;
        }
    }
    // A list-only control opens the selected item's address when UrlMode is on; an editable
    // control takes the clipboard text instead.
    if (Mode == ModeListOnly) {
        if (GetSelectedIndex() >= 0 && UrlMode != 0) {
            OpenSelectedAddress();
        }
    } else {
        SelectByText(rg_ui::GetClipboardText());
    }
    if (!alive.expired()) {
        RightClicked.Fire(this);
    }
}

void rg_QiaolunZuGeKuang1::OpenSelectedAddress() {
    CMStringArray pieces;
    // Splitting on spaces, two pieces give the second as the address and one piece gives itself;
    // any other count gives nothing.
    const int count = SplitText(GetItemText(GetSelectedIndex()).View(), u" ", pieces, true, true);
    CWString address = count == 2 ? pieces.GetAt(1) : count == 1 ? pieces.GetAt(0) : CWString();
    if (address.IsEmpty()) {
        return;
    }
    if (!address.Left(4).EqualsNoCase(u"http")) {
        if (UrlMode == 2 && address.FindNoCase(u"www.") < 0) {
            address = u"www." + address;
        }
        address = u"http://" + address;
    }
    OpenAddress(address);
}

void rg_QiaolunZuGeKuang1::OnFaceMouseMove(CBaseObject* sender, int x, int y, int keys) {
    if (sender != &FacePainter || Disabled) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // An entry is noticed here, through MouseInside, rather than by a separate message.
    const bool entered = MouseInside == 0;
    MouseInside = 1;
    bool redraw = false;
    HoverRow = ListRowAt(y);
    if (HoverRow != LastHoverRow) {
        LastHoverRow = HoverRow;
        m_rowMarkedByKey = false; // the pointer marks the row now
        redraw = true;
    }
    // A result of 1 from the tracker marks the face hovered and stops the leave-watch timer.
    if (Tracker.TrackMouseMove(&FacePainter, x, y) == 1) {
        if (alive.expired()) {
            return;
        }
        Hovered = 1;
        Timer.SetInterval(0);
        redraw = true;
    }
    if (alive.expired()) {
        return;
    }
    const combo_layout::FaceLayout face = GetFaceLayout();
    // The arrow is hot only when x is at or right of TextPartRight and y is on the face, not over
    // the list rows.
    const int hot = x >= face.TextPartRight && combo_layout::IsOnFace(face, y) ? 1 : 0;
    if (hot != ArrowHot) {
        ArrowHot = hot;
        redraw = true;
    }
    // All hover changes are painted together in one redraw.
    if (redraw) {
        Redraw();
    }
    // MouseEntered always fires before the first MouseMoved.
    if (entered) {
        MouseEntered.Fire(this);
        if (alive.expired()) {
            return;
        }
    }
    MouseMoved.Fire(this, x, y, keys);
}

void rg_QiaolunZuGeKuang1::OnFaceFocusGained(CBaseObject* sender) {
    if (sender != &FacePainter) {
        return;
    }
    // The move for the list hands the focus back: it came the way it came before.
    if (!m_movingForList) {
        FaceFocused = 1;
        // Shift+Tab also holds Tab down, so both directions count as focus gained by key.
        m_focusByKey = IsKeyDown(VK_TAB) != 0;
        if (m_focusByKey) {
            const std::weak_ptr<int> alive = m_alive;
            Redraw(); // the focus mark
            if (alive.expired()) {
                return;
            }
        }
    }
    FocusGained.Fire(this);
}

void rg_QiaolunZuGeKuang1::OnFaceFocusLost(CBaseObject* sender) {
    // Moving the control into its top-level window takes the focus away for a moment.
    if (sender != &FacePainter || m_reparenting) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // Losing the focus closes the list without choosing any row.
    FaceFocused = 0;
    m_focusByKey = false;
    ListOpen = 0;
    Redraw();
    if (!alive.expired()) {
        FocusLost.Fire(this);
    }
}

int rg_QiaolunZuGeKuang1::ListRowAt(int y) const {
    // Rows count only while the list shows; a closed face has none.
    return ListOpen ? combo_layout::RowAt(y, ScaleByDpi(Spacing), GetRowHeight(), ClosedHeight, DropUp != 0, ListHeight,
                                          TopIndex)
                    : -1;
}

int rg_QiaolunZuGeKuang1::OnFaceKeyDown(int key, int keys) {
    // A disabled control takes no keys, so every key passes on.
    if (Disabled) {
        return 0;
    }
    // A used key goes no further: Esc must not close the dialog as well.
    return HandleListKey(key, keys, true) ? 1 : 0;
}

bool rg_QiaolunZuGeKuang1::HandleListKey(int key, int keys, bool fromFace) {
    // The function keys are consecutive codes, so VK_F1 plus 3 is F4.
    constexpr int kF4 = VK_F1 + 3;
    const std::weak_ptr<int> alive = m_alive;
    if (!ListOpen) {
        // The modifiers must match exactly: F4 alone, or Down with Alt only.
        const bool opens = (key == kF4 && keys == 0) || (key == VK_DOWN && keys == kModifierAlt);
        if (!opens || (GetItemCount() == 0 && !OpenWhenEmpty)) {
            return false;
        }
        ToggleList();
        // After opening, the selected row is marked as if a key had chosen it, so Enter in the
        // edit box picks it; the key is reported as used even when ListOpening refused to open.
        if (!alive.expired() && ListOpen) {
            HoverRow = LastHoverRow = GetSelectedIndex();
            m_rowMarkedByKey = true;
            Redraw();
        }
        return true;
    }
    const int count = GetItemCount();
    const auto choosable = [&](int row) {
        const rg_QiaolunXiangMu* item = GetItem(row);
        return item && !item->IsSeparator() && !item->IsHeading();
    };
    // The next choosable row from `from` in steps of `step`; `from` itself when none.
    const auto next = [&](int from, int step) {
        for (int row = from + step; row >= 0 && row < count; row += step) {
            if (choosable(row)) {
                return row;
            }
        }
        return from;
    };
    // The marked row is the hovered one when valid, otherwise the selection, and can be -1.
    const int current = HoverRow >= 0 && HoverRow < count ? HoverRow : GetSelectedIndex();
    int row = current;
    switch (key) {
    case VK_DOWN:
        // With no marked row, Down starts from the first choosable row and Up from the last.
        row = current < 0 ? next(-1, 1) : next(current, 1);
        break;
    case VK_UP:
        row = current < 0 ? next(count, -1) : next(current, -1);
        break;
    case VK_HOME:
        row = next(-1, 1);
        break;
    case VK_END:
        row = next(count, -1);
        break;
    case VK_RETURN:
        // In the edit box Enter stays the box's own (a typed text confirmed)
        // unless the user went into the list with the keys.
        if (!fromFace && !m_rowMarkedByKey) {
            return false;
        }
        // CloseByChoice chooses HoverRow; when current is -1 the list simply closes.
        HoverRow = current;
        ToggleList();
        return true;
    case VK_ESCAPE:
    // Esc and F4 close without a choice.
    case kF4:
        ListOpen = 0;
        Redraw();
        if (!alive.expired()) {
            ReturnFocusIfClosed();
        }
        return true;
    default:
        return false;
    }
    // When no row is choosable, next leaves the row at -1 or count; the key still counts as used.
    if (row < 0 || row >= count) {
        return true;
    }
    HoverRow = LastHoverRow = row;
    m_rowMarkedByKey = true;
    const int visible = GetVisibleRows();
    if (row < TopIndex) {
        ScrollTo(row + 1);
    } else if (visible > 0 && row > TopIndex + visible - 1) {
        ScrollTo(row - visible + 2);
    }
    Redraw();
    return true;
}

void rg_QiaolunZuGeKuang1::OnPointerLeft() {
    MouseInside = 0;
    Hovered = 0;
    ArrowHot = 0;
    HoverRow = -1;
    LastHoverRow = -1;
    m_rowMarkedByKey = false;
    const std::weak_ptr<int> alive = m_alive;
    Redraw();
    if (alive.expired()) {
        return;
    }
    // The timer watches for outside clicks only while the list is open.
    if (ListOpen) {
        Timer.SetInterval(kLeaveWatchMilliseconds);
    }
    MouseLeft.Fire(this);
}

void rg_QiaolunZuGeKuang1::OnTimerTick() {
    if (rg_ui::IsKeyDown(VK_LBUTTON)) {
        // A press that began on the control or its scroll bar keeps the list.
        if (MouseDown) {
            return;
        }
        Timer.SetInterval(0);
        if (ListOpen) {
            ListOpen = 0;
            if (FaceFocused) {
                FacePainter.SetFocus();
            }
            Redraw();
        }
    } else {
        // Releasing the button ends the press, so a later press outside can close the list.
        MouseDown = 0;
    }
}

int rg_QiaolunZuGeKuang1::OnAnyMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only wheel messages are handled; 1 means the combo box used the message.
    if (message != WM_MOUSEWHEEL) {
        return 0;
    }
    // The sign of the wheel delta gives the direction, whatever keys are held
    // and however many notches one message carries.
    const auto delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    if (delta == 0) {
        return 0;
    }
    // A positive delta moves up: position 5 becomes ScrollTo(4).
    const int d = delta > 0 ? 1 : -1;
    if (ScrollBarVisible()) {
        int x = static_cast<std::int16_t>(lParam & 0xFFFF);
        int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
        m_scrollBar->ScreenToClient(x, y);
        if (x >= 0 && y >= 0 && x < m_scrollBar->GetWidth() && y < m_scrollBar->GetHeight()) {
            return 0; // the bar scrolled itself before the message came up here
        }
        ScrollTo(m_scrollBar->Position - d);
        Redraw();
        return 1;
    }
    // A wheel turned while the point lies outside the control is swallowed without changing
    // anything.
    if (!Hovered) {
        // Over the control when the wheel turned, by the message's own point:
        // a busy window may have seen the pointer leave before it reads the wheel.
        int x = static_cast<std::int16_t>(lParam & 0xFFFF);
        int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
        ScreenToClient(x, y);
        if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
            return 1;
        }
    }
    const int count = GetItemCount();
    // An empty control, or one without the arrow, leaves the message unhandled.
    if (count == 0 || NoArrow) {
        return 0;
    }
    // The wheel wraps around: forward from index 0 gives the last item, and back from the last
    // item gives 0; with no selection, back gives 0 and forward gives the last.
    int next = GetSelectedIndex() - d;
    if (next < 0) {
        next = count - 1;
    } else if (next > count - 1) {
        next = 0;
    }
    const std::weak_ptr<int> alive = m_alive;
    SelectIndex(next);
    if (!alive.expired()) {
        // ItemChosen fires after a wheel selection in either mode.
        ItemChosen.Fire(this);
    }
    return 1;
}
