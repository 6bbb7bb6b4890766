// How the tree box answers the user: presses on glyphs, check boxes and
// nodes, double clicks, the hot node, keys, label editing and dropped files.
#include "lists/rg_QiaolunShuXingKuang.h"

#include "base/ui/WinDefs.h"
#include "controls/TextMeasure.h"
#include "lists/TreeLayout.h"

#include <algorithm>
#include <mutex>

using namespace tree_layout;

namespace {

constexpr int kAlt = 0x4000;
constexpr int kF2 = 113;
constexpr int kEditDelayMs = 200;

// Clears a flag when the handler leaves, on every path.
struct FlagScope {
    explicit FlagScope(std::int32_t& flag) : m_flag(flag) { m_flag = 1; }
    ~FlagScope() { m_flag = 0; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::int32_t& m_flag;
};

} // namespace

// Handles a press in a fixed order: the expand glyph, then the check box (both left button only),
// then the node's hit span, and otherwise empty space. Each branch returns, so one press does only
// one of these things.
void rg_QiaolunShuXingKuang::OnMouseDown(int button, int x, int y) {
    if (MouseBusy == 1) {
        return; // a press from a message loop run by an event handler
    }
    // MouseBusy stays 1 until this handler returns on any path, so a press that arrives while an
    // event handler below is still running is dropped by the test above.
    FlagScope busy(MouseBusy);
    const bool left = button == 1;
    // Cleared on every press, so only a left press on the text of the node that is already current
    // arms a slow-click edit again.
    EditPending = 0;
    const int r = HitRow(y);
    MouseRow = r;
    if (IsValidRow(r)) {
        const int n = PaintedRows.GetAt(r);
        // Passing expand 0 with toggle 1 flips the node. ScrollChildrenIntoView then returns at
        // once unless the node ended up expanded.
        if (left && InPart(x, GlyphLefts.GetAt(r), GlyphSize)) {
            if (FireExpandChanging(n) == 0) {
                Store.SetNodeExpanded(n, 0, 1);
                ExpandChanged.Fire(this, n);
                ScrollChildrenIntoView(n);
            }
            return;
        }
        // The check box is tested with GlyphSize because the paint sets CheckSize to GlyphSize
        // whenever check boxes are on. A row whose check box was not drawn holds kNoPart in
        // CheckLefts, so this test misses.
        if (left && InPart(x, CheckLefts.GetAt(r), GlyphSize)) {
            if (CheckChanging.Fire(this, n) != 0) {
                return;
            }
            Store.SetNodeCheck(n, 0, 1);
            CheckChanged.Fire(this, n);
            return;
        }
        // Left presses on a glyph or check box have already returned here, so this only keeps
        // right presses on those parts from selecting the node.
        const bool onPart = InPart(x, GlyphLefts.GetAt(r), GlyphSize) || InPart(x, CheckLefts.GetAt(r), GlyphSize);
        if (!onPart && InSpan(x, HitLefts.GetAt(r), HitRights.GetAt(r))) {
            const int old = CurrentNode;
            // The new current node is set and painted before SelectionChanged fires, so handlers
            // see the highlight already in place. The cause is 1 for the left button and 3 for the
            // right.
            CurrentNode = n;
            PaintNodes(-1);
            if (n != old || FireSameSelection != 0) {
                FireSelectionChanged(GetCurrentNode(), left ? 1 : 3, n == old ? 1 : 0);
            }
            // A second left press on the current node, to the right of its icon plus Gap, arms an
            // edit. OnButtonUp and the edit-start timer then open it later, so a double click can
            // still cancel it.
            if (n == old && SlowClickEdit != 0 && left && x > HitLefts.GetAt(r) + IconSize + Gap) {
                EditPending = 1;
            }
            if (left) {
                FireNodeClicked(CurrentNode);
            } else {
                RightClicked.Fire(this);
            }
            return;
        }
    }
    // Reached for empty space, for a row without a node, and for presses outside the row's hit
    // span.
    FireNodeClicked(-1);
    if (ClickEmptyDeselects != 0) {
        CurrentNode = -1;
        PaintNodes(-1);
        FireSelectionChanged(-1, 1, 0);
    }
}

// Only completes a slow click. The button must come up on the same painted row it went down on, or
// the pending edit is dropped.
void rg_QiaolunShuXingKuang::OnButtonUp(int y) {
    if (EditPending == 0) {
        return;
    }
    ButtonUpRow = HitRow(y);
    if (ButtonUpRow != MouseRow || !IsValidRow(ButtonUpRow)) {
        EditPending = 0;
        return;
    }
    // Setting the interval to 0 first stops any countdown already running, so the full delay
    // starts afresh from this release.
    EditStartTimer.SetInterval(0);
    EditStartTimer.SetInterval(kEditDelayMs);
}

// Works on MouseRow, the row of the last press or move. Presses on the glyph, on the check box or
// outside the hit span do nothing, because a single press on a glyph or check box has already
// acted.
void rg_QiaolunShuXingKuang::OnDoubleClick(int x) {
    if (Editing == 1 || !IsValidRow(MouseRow)) {
        return;
    }
    const int r = MouseRow;
    if (InPart(x, GlyphLefts.GetAt(r), GlyphSize) || InPart(x, CheckLefts.GetAt(r), GlyphSize) ||
        !InSpan(x, HitLefts.GetAt(r), HitRights.GetAt(r))) {
        return;
    }
    // The first press of the double click may have armed a slow-click edit; clearing it keeps the
    // editor from opening over the toggled node.
    EditPending = 0;
    if (FireExpandChanging(PaintedRows.GetAt(r)) != 0) {
        return;
    }
    // HotNode is the node OnMouseMove last set while the pointer was inside this row's hit span,
    // the same span tested above.
    const int toggled = HotNode;
    Store.SetNodeTextAndState(toggled, std::nullopt, TreeNodeStore::StepCode, TreeNodeStore::KeepCode);
    ScrollChildrenIntoView(toggled);
}

// Tracks the node under the pointer. The tree repaints only when HotUnderline is on, because the
// underline is the only way the hot node shows in the paint.
void rg_QiaolunShuXingKuang::OnMouseMove(int x, int y) {
    const int r = HitRow(y);
    MouseRow = r;
    if (IsValidRow(r) && InSpan(x, HitLefts.GetAt(r), HitRights.GetAt(r))) {
        HotNode = PaintedRows.GetAt(r);
        // Moving within the same node repaints nothing and fires nothing again.
        if (HotNode == LastHotNode) {
            return;
        }
        LastHotNode = HotNode;
        if (HotUnderline != 0) {
            PaintNodes(-1);
        }
        HotNodeChanged.Fire(this, HotNode);
        Canvas.SetTooltip(RowTooltips.Get(r));
        return;
    }
    // Off every node, the tooltip is cleared on each move, but the repaint happens only on the
    // change from a hot node to none.
    HotNode = -1;
    Canvas.SetTooltip(CWString());
    if (LastHotNode != -1) {
        LastHotNode = -1;
        if (HotUnderline != 0) {
            PaintNodes(-1);
        }
    }
}

void rg_QiaolunShuXingKuang::CancelPendingEdit() {
    if (EditPending != 0) {
        EditPending = 0;
        EditStartTimer.SetInterval(0);
    }
}

void rg_QiaolunShuXingKuang::OnKeyDown(int key, int modifiers) {
    // A key pressed right after a click on the current node is meant for the
    // tree (Del deletes, F2 edits now), not for an editor still to open.
    CancelPendingEdit();
    // Alt alone (an exact match, so not combined with other modifiers) scrolls the canvas by one
    // step. Without it, Left collapses and Right expands the current node.
    if (key == VK_LEFT || key == VK_RIGHT) {
        if (modifiers == kAlt) {
            if (HorizontalBarShown != 0) {
                int position = 0;
                {
                    std::lock_guard lock(HorizontalBar.PositionLock);
                    position = HorizontalBar.Position;
                }
                HorizontalBar.SetPosition(position + (key == VK_LEFT ? -1 : 1));
            }
        } else if (GetCurrentNode() != -1 && FireExpandChanging(CurrentNode) == 0) {
            const int old = Store.GetNodeState(CurrentNode);
            const bool bold = old == 1 || old == 3;
            const bool expand = key == VK_RIGHT;
            // The states are 0 collapsed, 1 collapsed and bold, 2 expanded, 3 expanded and bold,
            // and boldness is kept. For example, state 1 with Right becomes 3, and state 2 with
            // Left becomes 0.
            const int state = expand ? (bold ? 3 : 2) : (bold ? 1 : 0);
            // Rewritten even when unchanged: the repaint follows either way.
            Store.SetNodeTextAndState(CurrentNode, std::nullopt, state, TreeNodeStore::KeepCode,
                                      TreeNodeStore::NoBounds(), 1);
            if (AutoRepaint != 0) {
                PaintNodes(-1);
            }
            if (expand) {
                ScrollChildrenIntoView(CurrentNode);
            }
        }
    } else if (key == VK_UP || key == VK_DOWN) {
        {
            std::lock_guard lock(KeyLock);
            // A second Up or Down that arrives while the previous one is still being handled is
            // dropped, and so is any key when no rows are visible. Such a dropped key does not
            // fire KeyDown either.
            if (VisibleRowCount == 0 || KeyReady == 0) {
                return;
            }
            KeyReady = 0;
        }
        // Row numbers are 1-based and wrap around. With 40 rows, Down from row 40 gives 41, which
        // becomes row 1; Up from row 1 goes to row 40.
        int g = Store.GetRowNumber(GetCurrentNode()) + (key == VK_UP ? -1 : 1);
        if (g < 1) {
            g = VisibleRowCount;
        } else if (g > VisibleRowCount) {
            g = 1;
        }
        const int n = Store.GetRowNode(g);
        // Set before SetCurrentNode so the selection it reports carries the keyboard as its cause.
        SelectCause = 2;
        if (n != -1) {
            SetCurrentNode(n);
        }
        std::lock_guard lock(KeyLock);
        KeyReady = 1;
    } else if (key == kF2) {
        if (GetCurrentNode() != -1) {
            StartLabelEdit(CurrentNode, -1);
        }
    }
    KeyDown.Fire(this, key, modifiers);
}

// With row -1 (F2), the node is made current or revealed first, and the edit needs it on a painted
// row. With a row given (the slow-click timer), that row is used when the current node is not
// painted. Returns 1 when the editor opened and 0 otherwise.
int rg_QiaolunShuXingKuang::StartLabelEdit(int node, int row) {
    const CWString text = Store.GetNodeText(node);
    if (BeforeLabelEdit.Fire(this, node, text) != 0) {
        return 0;
    }
    if (row == -1) {
        if (node == CurrentNode) {
            Store.RevealNode(CurrentNode);
        } else {
            SetCurrentNode(node);
        }
    }
    int i = PaintedRows.Find(CurrentNode);
    if (i < 0) {
        if (row == -1) {
            return 0;
        }
        i = row;
    }
    if (!LabelEditBox.HasWindow()) {
        return 0;
    }
    Editing = 1;
    // The same font text RowFontText(false, false) builds, so the editor matches an ordinary row.
    CWString font = FontFace.IsEmpty() ? CWString::Const(u"微软雅黑") : FontFace;
    font += u", ";
    font.AppendInt(FontSize);
    font += u", 0, 0, 0, 0, 0";
    LabelEditBox.SetFontText(font);
    const int left = Canvas.GetLeft();
    // The box covers the node's text. x counts Canvas.GetLeft(), which is negative while the
    // canvas is scrolled sideways. For example, with HitLefts 40, HitRights 140, IconSize 16, Gap
    // 6 and TextHeight 15, the width is max(100-16-6+6, 45) = 84, cut back to fit the client
    // width.
    const int y = i * (RowSpacing + RowHeight) + Gap;
    const int x = Gap + left + HitLefts.GetAt(i) + IconSize - 1;
    int w = std::max(HitRights.GetAt(i) - HitLefts.GetAt(i) - IconSize - Gap + 6, 3 * TextHeight);
    if (x + w > GetClientWidth()) {
        w = GetClientWidth() - x;
    }
    LabelEditBox.Move(x, y, std::max(1, w), RowHeight);
    LabelEditBox.SetText(text);
    // Read back from the box, so LabelEdited's old text is what the box actually showed.
    OriginalText = LabelEditBox.GetText();
    LabelEditBox.Show();
    LabelEditBox.BringToTop();
    // EditedNode is stored apart from CurrentNode, so the commit writes to the node that was being
    // edited.
    EditedNode = node;
    LabelEditBox.SelectAll();
    LabelEditBox.SetFocus();
    return 1;
}

void rg_QiaolunShuXingKuang::CommitLabelEdit() {
    // A plain commit (focus moving away) leaves the focus wherever it went.
    EndLabelEdit(true, false);
}

void rg_QiaolunShuXingKuang::CancelLabelEdit() {
    EndLabelEdit(false, true);
}

void rg_QiaolunShuXingKuang::EndLabelEdit(bool commit, bool refocus) {
    if (m_endingEdit || !LabelEditBox.HasWindow() || !LabelEditBox.IsVisible()) {
        return;
    }
    // Giving the focus back, and hiding the box, take its focus: the
    // focus-lost commit that follows must not end this edit a second time.
    m_endingEdit = true;
    // The text is read before the focus moves and the box hides.
    const CWString edited = LabelEditBox.GetText();
    if (refocus && Canvas.HasWindow()) {
        // Straight back to the tree, before hiding the box hands the focus
        // to whichever control comes next.
        Canvas.SetFocus();
    }
    LabelEditBox.Hide();
    // Only the focus moves and the hiding above are shielded. LabelEdited runs with the flag
    // already clear.
    m_endingEdit = false;
    // A non-zero result from LabelEdited keeps the old text; a cancel never writes to the store at
    // all.
    if (commit && LabelEdited.Fire(this, EditedNode, OriginalText, edited) == 0) {
        Store.SetNodeTextAndState(EditedNode, edited.View(), TreeNodeStore::KeepCode, TreeNodeStore::KeepCode);
    }
    Editing = 0;
}

// Paths come in one at a time. Position 0 starts a new batch and the last position fires the whole
// list; for example, with count 3 the event fires after position 2.
void rg_QiaolunShuXingKuang::OnFileDropped(int count, int position, const CWString& path) {
    if (position == 0) {
        DroppedPaths.RemoveAll();
    }
    DroppedPaths.Add(path);
    if (position + 1 == count) {
        FilesDropped.Fire(this, DroppedPaths);
    }
}
