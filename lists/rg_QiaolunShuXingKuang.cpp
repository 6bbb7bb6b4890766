// The tree box's construction, children, bindings, store host and the
// operations that are neither painting nor input.
#include "lists/rg_QiaolunShuXingKuang.h"

#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"

#include <algorithm>

namespace {

using Tree = rg_QiaolunShuXingKuang;

// Binds a painter event to a member that also learns which surface spoke.
template <auto Method, typename... Args>
void BindWithSender(EventSlot<int, Args...>& slot, const CRefHolder<CEventReceiver>& receiver) {
    // The lambda captures nothing and casts the owner back to the tree. It passes the sender
    // first, then the event's own arguments, drops the member's result and always returns 0.
    slot.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, Args... args) -> int {
            auto* tree = static_cast<Tree*>(owner);
            // Events that arrive while the tree is being destroyed are dropped rather than passed
            // to its members.
            if (!tree->IsBeingDestroyed()) {
                (tree->*Method)(sender, args...);
            }
            return 0;
        },
        receiver);
}

} // namespace

// SetHost(this) here pairs with SetHost(nullptr) in the destructor. A dropped file forwards its
// count, position and path, and the last string of the event is ignored.
rg_QiaolunShuXingKuang::rg_QiaolunShuXingKuang() {
    Store.SetHost(this);
    SetBackColour(0xFF000000u);
    DropMember.FileDropped.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int count, int position, const CWString& path,
           const CWString&) {
            auto* tree = static_cast<Tree*>(owner);
            if (!tree->IsBeingDestroyed()) {
                tree->OnFileDropped(count, position, path);
            }
            return 0;
        },
        m_receiver);
}

// Both timers are stopped by setting their interval to 0. The store's host is cleared, so the
// store keeps no pointer to this tree once it is gone.
rg_QiaolunShuXingKuang::~rg_QiaolunShuXingKuang() {
    BeginControlDestruction(*this, m_receiver);
    EditStartTimer.SetInterval(0);
    ResizeTimer.SetInterval(0);
    Store.SetHost(nullptr);
}

// Copies the base layout, then each appearance and behaviour setting one by one, icons included.
// The store's nodes, the current node and the scroll positions are not copied.
void rg_QiaolunShuXingKuang::CopyFrom(const rg_QiaolunShuXingKuang& o) {
    rg_ZuJianBuJuQi::CopyFrom(o);
    FontFace = o.FontFace;
    AutoRepaint = o.AutoRepaint;
    BackColour = o.BackColour;
    DefaultTextColour = o.DefaultTextColour;
    DefaultTextBack = o.DefaultTextBack;
    FontSize = o.FontSize;
    RowHeightSetting = o.RowHeightSetting;
    Gap = o.Gap;
    RowSpacing = o.RowSpacing;
    LeftOffset = o.LeftOffset;
    LevelOneIndent = o.LevelOneIndent;
    ShowLines = o.ShowLines;
    CheckBoxes = o.CheckBoxes;
    NoCheckBoxLevel = o.NoCheckBoxLevel;
    CheckStateCount = o.CheckStateCount;
    CountLevel = o.CountLevel;
    FullRowSelect = o.FullRowSelect;
    HotUnderline = o.HotUnderline;
    ColourMode = o.ColourMode;
    FocusColour = o.FocusColour;
    OtherColour = o.OtherColour;
    DisabledLook = o.DisabledLook;
    NoHorizontalScroll = o.NoHorizontalScroll;
    NodeTextColourEvents = o.NodeTextColourEvents;
    SelectedBackColourEvents = o.SelectedBackColourEvents;
    DisplayTextEvents = o.DisplayTextEvents;
    NoIndexJobs = o.NoIndexJobs;
    SlowClickEdit = o.SlowClickEdit;
    ClickEmptyDeselects = o.ClickEmptyDeselects;
    FireSameSelection = o.FireSameSelection;
    IconList = o.IconList;
    IconDrawModes = o.IconDrawModes;
    IconSize = o.IconSize;
}

// Events are bound before any child exists. Each child is created at a design position with its
// own id, from 101 to 109. All children except the canvas and the two timers are hidden at the
// end.
void rg_QiaolunShuXingKuang::CreateControls() {
    ModifyExStyle(WS_EX_CLIENTEDGE | 0x00000001u /* modal frame */, WS_EX_STATICEDGE);
    BindEvents();
    VerticalBar.Vertical = 1;
    CreateChildAtDesign(VerticalBar, *this, 456, 16, 16, 320, 101);
    CreateChildAtDesign(HorizontalBar, *this, 0, 312, 400, 16, 102);
    for (rg_painter* filler : {&FillerBelow, &FillerBeside}) {
        filler->SetBackColour(0xFFFFFF);
    }
    CreateChildAtDesign(FillerBelow, *this, 23, 311, 416, 16, 103);
    CreateChildAtDesign(FillerBeside, *this, 439, 23, 16, 320, 104);
    LabelEditBox.SetMultiLine(false);
    // Negative coordinates put the label edit box outside the visible area when it is created.
    CreateChildAtDesign(LabelEditBox, *this, -218, -282, 80, 24, 105);
    BackBuffer.SetDoubleBuffered(true);
    BackBuffer.SetBackColour(0xFFFFFF);
    // The back buffer draws double-buffered but is never shown as a window of its own.
    BackBuffer.Show(false);
    CreateChildAtDesign(BackBuffer, *this, 249, 0, 166, 237, 106);
    Canvas.SetBackColour(0xFFFFFF);
    CreateChildAtDesign(Canvas, *this, 0, 0, 226, 238, 107);
    CreateChildAtDesign(EditStartTimer, *this, 172, 262, 21, 21, 108);
    CreateChildAtDesign(ResizeTimer, *this, 294, 262, 21, 21, 109);
    for (CWinControl* hidden : std::initializer_list<CWinControl*>{&VerticalBar, &HorizontalBar, &FillerBelow,
                                                                   &FillerBeside, &LabelEditBox, &BackBuffer}) {
        hidden->Hide();
    }
    // One tab stop for the whole tree: its scroll bars are worked by the
    // canvas's own keys and would be stops without a mark of their own.
    Canvas.ModifyStyle(0, WS_TABSTOP);
    StyleControlTooltip(Canvas);
    // The size handler runs once here for a tree that already has a client area. A zero width or
    // height skips it.
    if (GetClientWidth() > 0 && GetClientHeight() > 0) {
        OnSizeChanged(GetClientWidth(), GetClientHeight());
    }
}

// Every handler is tied to m_receiver. Each lambda below casts the owner back to the tree and
// skips the call while the tree is being destroyed.
void rg_QiaolunShuXingKuang::BindEvents() {
    using T = rg_QiaolunShuXingKuang;
    BindToMember<&T::OnSizeChanged>(SizeChanged, m_receiver);
    BindToMember<&T::OnShownEvent>(CWinContainer::Shown, m_receiver);
    BindToMember<&T::OnHiddenEvent>(CWinContainer::Hidden, m_receiver);
    AttachListener();
    BindToMember<&T::OnVerticalPosition>(VerticalBar.PositionChanged, m_receiver);
    BindToMember<&T::OnHorizontalPosition>(HorizontalBar.PositionChanged, m_receiver);
    BindToMember<&T::OnVerticalDragEnded>(VerticalBar.DragEnded, m_receiver);
    // Key presses that reach either scroll bar go to the same OnKeyDown as the painters.
    for (rg_QiaolunGunDongTiao1* bar : {&VerticalBar, &HorizontalBar}) {
        BindToMember<&T::OnKeyDown>(bar->CWinControl::KeyDown, m_receiver);
    }
    BindToMember<&T::OnCanvasFocusGained>(Canvas.FocusGained, m_receiver);
    // Both fillers, the back buffer and the canvas share the focus-loss, key, wheel and
    // left-button handlers. A click on a filler is therefore handled like one on the canvas.
    for (rg_painter* p : {&FillerBelow, &FillerBeside, &BackBuffer, &Canvas}) {
        BindWithSender<&T::OnCanvasFocusLost>(p->FocusLost, m_receiver);
        BindToMember<&T::OnKeyDown>(p->KeyDown, m_receiver);
        p->MouseWheel.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int notches, int) {
                auto* tree = static_cast<T*>(owner);
                if (!tree->IsBeingDestroyed()) {
                    tree->OnWheel(notches);
                }
                return 0;
            },
            m_receiver);
        // Button 1 stands for a left press here and 2 for the right press bound on the canvas
        // below.
        p->LeftButtonDown.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int x, int y, int) {
                auto* tree = static_cast<T*>(owner);
                if (!tree->IsBeingDestroyed()) {
                    tree->OnMouseDown(1, x, y);
                }
                return 0;
            },
            m_receiver);
        // Only the row y goes on for a button release. The x position and the flags are dropped.
        p->LeftButtonUp.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int y, int) {
                auto* tree = static_cast<T*>(owner);
                if (!tree->IsBeingDestroyed()) {
                    tree->OnButtonUp(y);
                }
                return 0;
            },
            m_receiver);
        p->LeftDoubleClick.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int x, int, int) {
                auto* tree = static_cast<T*>(owner);
                if (!tree->IsBeingDestroyed()) {
                    tree->OnDoubleClick(x);
                }
                return 0;
            },
            m_receiver);
        p->AttachListener();
    }
    // Mouse moves and right presses come from the canvas alone, not from the fillers or the back
    // buffer.
    Canvas.MouseMove.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int x, int y, int) {
            auto* tree = static_cast<T*>(owner);
            if (!tree->IsBeingDestroyed()) {
                tree->OnMouseMove(x, y);
            }
            return 0;
        },
        m_receiver);
    Canvas.RightButtonDown.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int x, int y, int) {
            auto* tree = static_cast<T*>(owner);
            if (!tree->IsBeingDestroyed()) {
                tree->OnMouseDown(2, x, y);
            }
            return 0;
        },
        m_receiver);
    // Moving focus out of the edit box commits the label.
    BindToMember<&T::CommitLabelEdit>(LabelEditBox.FocusLost, m_receiver);
    LabelEditBox.KeyDown.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int key, int) {
            auto* tree = static_cast<T*>(owner);
            if (tree->IsBeingDestroyed() || (key != VK_RETURN && key != VK_ESCAPE)) {
                return 0;
            }
            // Taken here: neither key goes on to the window around the tree.
            if (key == VK_RETURN) {
                // Return ends the edit with both flags set, and Escape cancels it.
                tree->EndLabelEdit(true, true);
            } else {
                tree->CancelLabelEdit();
            }
            return 1;
        },
        m_receiver);
    LabelEditBox.AttachListener();
    // Both timers share OnTimerTick, which learns from the sender which timer fired.
    for (rg_timer* timer : {&EditStartTimer, &ResizeTimer}) {
        BindWithSender<&T::OnTimerTick>(timer->Tick, m_receiver);
    }
}

// ---- Store host ----

void rg_QiaolunShuXingKuang::RepaintTree() {
    PaintNodes(-1);
}

// The selection event fires with cause 0 for whatever GetCurrentNode now returns. That is -1 once
// the old index lies past the end.
void rg_QiaolunShuXingKuang::NodesRemoved() {
    FireSelectionChanged(GetCurrentNode(), 0, 0);
}

// Forwards a node the store appended to the NodeAdded event. The fields the store gives no value
// for go out as the fixed -1, 0, -1 and -1.
void rg_QiaolunShuXingKuang::NodeAppended(const CWString& text, int icon, int userValue, int state, int level) {
    NodeAdded.Fire(this, text, icon, -1, userValue, state, 0, -1, -1, level);
}

// Resets the view to an empty tree: no current node, node 0 at the top, no saved first-node bounds
// and the vertical bar back at 0.
void rg_QiaolunShuXingKuang::StoreCleared() {
    CurrentNode = -1;
    FirstNode = 0;
    FirstNodeBounds.RemoveAll();
    {
        // Position is written only while the bar's PositionLock is held.
        std::lock_guard lock(VerticalBar.PositionLock);
        VerticalBar.Position = 0;
    }
    // The bar is redrawn only if it already has a window; otherwise the new position just stays
    // stored.
    if (VerticalBar.HasWindow()) {
        VerticalBar.Redraw(0, 0, 1);
    }
    PaintNodes(-1);
}

// ---- Selection and events ----

int rg_QiaolunShuXingKuang::GetCurrentNode() {
    // A stale index is cleared when it is read. For example, CurrentNode 7 with 5 nodes becomes
    // -1, while -1 itself is kept.
    if (CurrentNode != -1 && (CurrentNode < 0 || CurrentNode >= Store.GetNodeCount())) {
        CurrentNode = -1;
    }
    return CurrentNode;
}

int rg_QiaolunShuXingKuang::SetCurrentNode(int node) {
    // Any index out of range, including a negative one, clears the selection to -1.
    CurrentNode = node >= 0 && node < Store.GetNodeCount() ? node : -1;
    if (AutoRepaint != 0) {
        // With AutoRepaint on, the node is scrolled into view. If that moved the top node up,
        // RevealNode runs a second time.
        const int firstBefore = FirstNode;
        Store.RevealNode(CurrentNode);
        if (FirstNode < firstBefore) {
            Store.RevealNode(CurrentNode);
        }
    }
    // SelectCause applies to this one event and is then reset to 0, so a caller sets it just
    // before calling.
    const int result = FireSelectionChanged(GetCurrentNode(), SelectCause, 0);
    SelectCause = 0;
    return result;
}

int rg_QiaolunShuXingKuang::FireSelectionChanged(int node, int cause, int sameNode) {
    return SelectionChanged.Fire(this, node, cause, sameNode);
}

int rg_QiaolunShuXingKuang::FireNodeTextColour(int node, int colour) {
    return NodeTextColour.Fire(this, node, colour);
}

int rg_QiaolunShuXingKuang::FireExpandChanging(int node) {
    return ExpandChanging.Fire(this, node);
}

void rg_QiaolunShuXingKuang::FireNodeClicked(int node) {
    NodeClicked.Fire(this, node);
}

// IconSize follows the larger side of the latest picture. A picture whose larger side is 0 clears
// the whole list and returns -1. Otherwise the picture is appended with draw mode -1 and its index
// is returned, for example 0 for the first icon.
int rg_QiaolunShuXingKuang::AddIcon(const CMemBlock& pictureBytes) {
    rg_WeiTuDuiXiangLei picture =
        rg_WeiTuDuiXiangLei::FromBytes(pictureBytes.GetData(), static_cast<std::size_t>(pictureBytes.GetSize()));
    IconSize = std::max(picture.GetWidth(), picture.GetHeight());
    int index = -1;
    if (IconSize == 0) {
        IconList.clear();
        IconDrawModes.RemoveAll();
    } else {
        IconList.push_back(std::move(picture));
        IconDrawModes.Add(-1);
        index = static_cast<int>(IconList.size()) - 1;
    }
    if (AutoRepaint != 0) {
        PaintNodes(-1);
    }
    return index;
}
