// Painting of the tree box (only the rows that fit, from FirstNode), the
// drawing primitives, the scroll bars' layout and their handlers, and the
// container events that lead to painting.
#include "lists/rg_QiaolunShuXingKuang.h"

#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/InputState.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "lists/TreeLayout.h"

#include <algorithm>
#include <memory>
#include <mutex>

using namespace tree_layout;

namespace {

// Besides being the current row's highlight, this value is compared with the SelectedBackColour
// result to tell whether a handler changed it.
constexpr COLORREF kSelectedBack = 0xC06000;
constexpr COLORREF kDisabledBack = 0xECECEC;
constexpr COLORREF kDisabledText = 0x808080;
constexpr COLORREF kLineColour = 0xC0C0C0;
// The most characters of a node's text that are shown or used for a tooltip.
constexpr int kMaxShownText = 1000;

double Scale() {
    return GetDpiFactor();
}

// Position is guarded by PositionLock; these helpers hold the lock for one write or one read.
void StorePosition(rg_QiaolunGunDongTiao1& bar, int position) {
    std::lock_guard lock(bar.PositionLock);
    bar.Position = position;
}

int ReadPosition(rg_QiaolunGunDongTiao1& bar) {
    std::lock_guard lock(bar.PositionLock);
    return bar.Position;
}

// Every character a name could hide spelt out, line breaks too (so a node
// stays one row and "a\nb" is not shown as "ab"), long texts cut.
CWString NodeText(const CWString& stored) {
    CWString text = ShownName(stored);
    // For example, a 1500-character name is shown as its first 1000 characters followed by "..".
    if (text.GetLength() > kMaxShownText) {
        text = text.Mid(0, kMaxShownText);
        text += u"..";
    }
    return text;
}

} // namespace

// Builds the font text: face, size, a bold flag, 0, then an underline flag and two zeros. An empty
// FontFace falls back to the same default face the label editor uses.
CWString rg_QiaolunShuXingKuang::RowFontText(bool bold, bool underline) const {
    CWString text = FontFace.IsEmpty() ? CWString::Const(u"微软雅黑") : FontFace;
    text += u", ";
    text.AppendInt(FontSize);
    text += bold ? u", 1, 0, " : u", 0, 0, ";
    text += underline ? u"1, 0, 0" : u"0, 0, 0";
    return text;
}

// The width the vertical bar takes from the right edge: its width plus 1 when it is shown and has
// a window, otherwise 0.
int rg_QiaolunShuXingKuang::VerticalBarRoom() const {
    return VerticalBarShown != 0 && VerticalBar.HasWindow() ? VerticalBar.GetWidth() + 1 : 0;
}

// ---- Drawing primitives ----

void rg_QiaolunShuXingKuang::DrawExpandGlyph(int x, int y, int size, int state) {
    // Filled rectangles rather than one-pixel pen lines: the frame and the
    // bars thicken with the scale like the rest of the mark.
    const ExpandGlyphParts parts = LayoutExpandGlyph(size, Scale());
    const auto fill = [&](const GlyphRect& r, COLORREF colour) {
        BackBuffer.FillRect(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom, colour);
    };
    const int t = parts.Line;
    // The frame colour fills the whole box, then white fills it inset by the line thickness t,
    // leaving a frame t thick. The Down bar is drawn only for states below 2, so a collapsed node
    // shows a plus and an expanded one a minus.
    fill(parts.Box, 0xFF8080);
    fill({parts.Box.Left + t, parts.Box.Top + t, parts.Box.Right - t, parts.Box.Bottom - t}, 0xFFFFFF);
    fill(parts.Across, 0);
    if (state < 2) {
        fill(parts.Down, 0);
    }
}

int rg_QiaolunShuXingKuang::DrawCheckBox(int x, int y, int size, int checkByte) {
    // Only values 0 to 2 are drawn. Any other value returns 0, so the paint records no check box
    // and the press hit test misses.
    if (checkByte < 0 || checkByte > 2) {
        return 0;
    }
    rg_painter& p = BackBuffer;
    p.SetPen(0xFF0000);
    p.SetBrushEnabled(true);
    p.SetBrushColour(0xFFFFFF);
    p.Rectangle(x, y, x + size, y + size);
    // The inset of the mark, truncated; for example, a scale of 1.5 gives 3 pixels. Value 1 draws
    // a filled square and value 2 a corner triangle.
    const int f = static_cast<int>(2 * Scale());
    p.SetPen(p.GetBackColour());
    p.SetBrushColour(0x6666FF);
    if (checkByte == 1) {
        p.Rectangle(x + f, y + f, x + size - f, y + size - f);
    } else if (checkByte == 2) {
        const DrawPoint corners[3] = {{x + f, y + f - 1}, {x + f, y + size - f - 1}, {x + size - f, y + size - f - 1}};
        p.Polygon(corners, 3);
    }
    return 1;
}

void rg_QiaolunShuXingKuang::DrawNodeIcon(int x, int y, int index) {
    // An index outside IconList, such as -1 for "no icon", draws nothing. Pictures are centred in
    // the IconSize square.
    if (index < 0 || index >= static_cast<int>(IconList.size())) {
        return;
    }
    const rg_WeiTuDuiXiangLei& picture = IconList[std::size_t(index)];
    BackBuffer.DrawPicture(picture, x + (IconSize - picture.GetWidth()) / 2, y + (IconSize - picture.GetHeight()) / 2);
}

// ---- PaintNodes ----

bool rg_QiaolunShuXingKuang::RestartRequested() {
    // RunAgain is first read without the lock, so a pass that needs no restart never takes
    // GuardLock.
    if (PaintGuard.RunAgain.load() == 0) {
        return false;
    }
    std::lock_guard lock(PaintGuard.GuardLock);
    PaintGuard.RunAgain = 0;
    return true;
}

void rg_QiaolunShuXingKuang::EndPaint() {
    std::lock_guard lock(PaintGuard.GuardLock);
    PaintGuard.RunBusy = 0;
    PaintGuard.RunAgain = 0;
}

void rg_QiaolunShuXingKuang::PaintNodes(int start) {
    // Nothing is painted while AutoRepaint is off, while the box is hidden or being destroyed, or
    // while another paint already holds PaintGuard.
    if (AutoRepaint == 0 || Shown == 0 || !Canvas.HasWindow() || IsBeingDestroyed() || PaintGuard.TryBegin() == 0) {
        return;
    }
    int from = start;
    // Passes repeat until one completes. A pass may rewrite `from`: -1 after the buffer had to
    // widen, 0 when the scroll bars need a restart from the top.
    while (!PaintPass(from)) {
    }
    EndPaint();
}

bool rg_QiaolunShuXingKuang::PaintPass(int& start) {
    if (NoIndexJobs == 0) {
        Store.StartIndexJobs();
    }
    rg_painter& p = BackBuffer;
    p.SetBackColour(DisabledLook != 0 ? kDisabledBack : BackColour);
    // A -1 is replaced by the buffer's back colour the first time through, and that value is kept
    // for later passes.
    if (DefaultTextBack == -1) {
        DefaultTextBack = static_cast<std::int32_t>(p.GetBackColour());
    }
    // Changing FirstNode drops the cached bounds of the old first node.
    if (start >= 0 && start != FirstNode) {
        FirstNodeBounds.RemoveAll();
        FirstNode = start;
    }
    // Metrics.
    const double scale = Scale();
    GlyphSize = GlyphSizeFor(scale);
    CWString font = RowFontText(false, false);
    p.SetFontText(font);
    TextHeight = MeasureTextHeight(p, CWString::Const(u"A"), font);
    RowHeight = ComputeRowHeight(RowHeightSetting, TextHeight, GlyphSize, IconSize, scale);
    CheckSize = CheckBoxes != 0 ? GlyphSize : 0;
    const int pitch = RowSpacing + RowHeight;
    VisibleRows = ComputeVisibleRows(GetClientHeight(), pitch);

    p.Clear();
    PaintedRows.RemoveAll();
    GlyphLefts.RemoveAll();
    CheckLefts.RemoveAll();
    HitLefts.RemoveAll();
    HitRights.RemoveAll();
    // A rebuilt row list makes the cached first-node bounds stale.
    if (Store.RefreshVisibleRows()) {
        FirstNodeBounds.RemoveAll();
    }

    const RowMetrics metrics{GlyphSize, CheckSize, IconSize, Gap, LeftOffset, LevelOneIndent, NoCheckBoxLevel, scale};
    const int current = GetCurrentNode();
    const int bufferWidth = p.GetWidth();
    int currentParent = -1;
    // ColourMode 2 groups the current node's parent with its children, and mode 3 groups
    // everything under its top ancestor. With no parent, the current node itself heads the group.
    if (ColourMode == 2) {
        currentParent = Store.GetParentNode(current, TreeNodeStore::NoBounds(), TreeNodeStore::NoBounds());
        currentParent = currentParent < 0 ? current : currentParent;
    } else if (ColourMode == 3) {
        currentParent = Store.GetTopAncestor(current);
        currentParent = currentParent < 0 ? current : currentParent;
    }
    std::vector<int> rowX, rowY, rowLevel;
    std::vector<char> rowGlyph;
    std::vector<CWString> shownTexts;
    int widest = 0;
    int n = FirstNode;
    int from = -1; // the node whose bounds `bounds` holds (-1: none)
    NodeBounds bounds;
    bool fontBold = false;
    bool fontUnderline = false;
    // Where the focus mark goes when no node is current: the first row.
    int firstTextLeft = 0;
    int firstTextRight = -1;
    for (int i = 0; i < VisibleRows; ++i) {
        if (RestartRequested()) {
            return false;
        }
        const int y = RowTop(i, pitch, Gap);
        // The first row reuses the bounds cached by an earlier pass when they hold at least two
        // entries, which saves one LocateNode call.
        if (i == 0 && FirstNodeBounds.GetCount() >= 2) {
            bounds = FirstNodeBounds;
        } else {
            if (from < 0) {
                bounds.RemoveAll();
            }
            // LocateNode returning 0 means no more nodes, so fewer than VisibleRows rows are
            // painted.
            if (Store.LocateNode(n, bounds, from) == 0) {
                break;
            }
        }
        if (i == 0) {
            FirstNodeBounds = bounds;
        }
        PaintedRows.Add(n);
        const int level = bounds.GetAt(2);
        const int state = Store.GetNodeState(n, bounds);
        // Full-row select fills the buffer's whole width, extending half the row spacing above and
        // below the row.
        if (n == current && FullRowSelect != 0) {
            p.FillRect(0, y - RowSpacing / 2, bufferWidth, y + RowHeight + RowSpacing / 2, kSelectedBack);
        }
        CWString text = NodeText(Store.GetNodeText(n, bounds));
        // For example, a node at CountLevel with 12 descendants shows as "Name (12)"; a node with
        // none gets nothing added.
        if (level == CountLevel) {
            NodeBounds subtree;
            const int descendants = Store.GetSubtreeBounds(n, bounds, subtree, 0);
            if (descendants > 0) {
                text += u" (";
                text.AppendInt(descendants);
                text += u")";
            }
        }
        if (DisplayTextEvents != 0) {
            DisplayText.Fire(this, n, text);
        }
        const bool bold = state == 1 || state == 3;
        const bool underline = n == HotNode && n != current && HotUnderline != 0;
        // The font is switched only when bold or underline differs from the row before.
        if (bold != fontBold || underline != fontUnderline) {
            font = RowFontText(bold, underline);
            p.SetFontText(font);
            fontBold = bold;
            fontUnderline = underline;
        }
        const RowParts parts = LayoutRow(metrics, level);
        const int textWidth = text.IsEmpty() ? 0 : MeasureTextWidth(p, text, font);
        const int textRight = parts.TextLeft + textWidth;
        // The widest text end plus Gap later sets the back buffer's width.
        widest = std::max(widest, textRight + Gap);
        if (i == 0) {
            firstTextLeft = parts.TextLeft;
            firstTextRight = textRight;
        }
        rowX.push_back(parts.Indent);
        rowY.push_back(y);
        rowLevel.push_back(level);
        const bool glyph = Store.HasChildren(n, bounds) != 0;
        rowGlyph.push_back(glyph ? 1 : 0);
        if (glyph) {
            DrawExpandGlyph(parts.Indent, CentredTop(y, RowHeight, GlyphSize), GlyphSize, state);
        }
        // kNoPart makes the hit tests in OnMouseDown and OnDoubleClick miss rows that have no
        // glyph.
        GlyphLefts.Add(glyph ? parts.Indent : kNoPart);
        int checkLeft = kNoPart;
        if (CheckSize >= 1 && parts.CheckLeft != kNoPart &&
            DrawCheckBox(parts.CheckLeft, CentredTop(y, RowHeight, GlyphSize), GlyphSize,
                         Store.GetNodeCheck(n, bounds)) != 0) {
            checkLeft = parts.CheckLeft;
        }
        CheckLefts.Add(checkLeft);
        if (IconSize >= 1) {
            const int alternate = Store.GetNodeAlternateIcon(n, bounds);
            // The current node shows its alternate icon when it has one.
            const int icon = n == current && alternate != -1 ? alternate : Store.GetNodeIcon(n, bounds);
            DrawNodeIcon(parts.IconLeft, CentredTop(y, RowHeight, IconSize), icon);
        }
        // The hit span covers the whole buffer width with full-row select; otherwise it runs from
        // HitLeftOf(parts) to the end of the text.
        HitLefts.Add(FullRowSelect != 0 ? 0 : HitLeftOf(parts));
        HitRights.Add(FullRowSelect != 0 ? bufferWidth : textRight);

        // Colours.
        std::int32_t colour = -1;
        std::int32_t back = -1;
        const int textTop = CentredTop(y, RowHeight, TextHeight);
        if (DisabledLook != 0) {
            colour = kDisabledText;
        } else if (n == current) {
            std::int32_t selectedBack = kSelectedBack;
            if (SelectedBackColourEvents != 0) {
                selectedBack = SelectedBackColour.Fire(this, n, static_cast<int>(kSelectedBack));
            }
            // Without full-row select the highlight is drawn here, behind the text. With it, the
            // row was already filled with the default colour above, so only a colour a handler
            // changed is painted, as the text's back.
            if (FullRowSelect == 0) {
                p.FillRect(parts.TextLeft - 2, y - RowSpacing / 2, textRight + 2, y + RowHeight + RowSpacing / 2,
                           static_cast<COLORREF>(selectedBack));
            } else if (selectedBack != static_cast<std::int32_t>(kSelectedBack)) {
                back = selectedBack;
            }
            colour = 0xFFFFFF;
            if (Canvas.HasFocus()) {
                // The keyboard focus: a dotted frame just inside the current row's highlight.
                DrawFocusMark(p, parts.TextLeft - 2, y - RowSpacing / 2, textRight + 2, y + RowHeight + RowSpacing / 2,
                              0xFFFFFF, 1.0, 1);
            }
        } else {
            // Mode 0 uses the node's own colour, which the event may replace. In the group modes
            // only focus-coloured rows go through the event, and -1 falls back to the node's own
            // colour, then to DefaultTextColour.
            if (ColourMode == 0) {
                colour = Store.GetNodeTextColour(n, bounds);
                if (NodeTextColourEvents != 0) {
                    colour = FireNodeTextColour(n, colour);
                }
            } else {
                bool focus = false;
                if (ColourMode == 2) {
                    focus = n == currentParent ||
                            Store.GetParentNode(n, bounds, TreeNodeStore::NoBounds()) == currentParent;
                } else if (ColourMode == 3) {
                    focus = n == currentParent || Store.GetTopAncestor(n, bounds) == currentParent;
                }
                colour = focus ? FocusColour : OtherColour;
                if (NodeTextColourEvents != 0 && colour == FocusColour) {
                    colour = FireNodeTextColour(n, colour);
                }
                if (colour == -1) {
                    colour = Store.GetNodeTextColour(n, bounds);
                }
            }
            if (colour == -1) {
                colour = DefaultTextColour;
            }
            back = Store.GetNodeTextBackColour(n, bounds);
            if (back == -1) {
                back = DefaultTextBack;
            }
        }
        // The back colour is filled only behind the text's own extent, and only when there is
        // text.
        if (back != -1 && textWidth > 0) {
            p.FillRect(parts.TextLeft, textTop, textRight, textTop + TextHeight, static_cast<COLORREF>(back));
        }
        if (!text.IsEmpty()) {
            p.SetTextColour(static_cast<COLORREF>(colour));
            p.DrawText(parts.TextLeft, textTop, text);
        }
        // Kept for the tooltips, which are set after the buffer width is known.
        shownTexts.push_back(std::move(text));
        // The next row: past the subtree of a collapsed node.
        from = n;
        // A collapsed node (state below 2) skips its subtree. For example, node 10 with 4
        // descendants makes node 15 the next row, with bounds taken from the subtree's.
        if (state < 2) {
            NodeBounds subtree;
            const int descendants = Store.GetSubtreeBounds(n, bounds, subtree, 0);
            if (descendants > 0) {
                from = n + descendants;
                bounds = NodeBounds{subtree.GetAt(0), subtree.GetAt(1), level};
            }
        }
        n = from + 1;
    }
    // The plain font is restored, so the next pass starts from the state fontBold and
    // fontUnderline assume.
    if (fontBold || fontUnderline) {
        p.SetFontText(RowFontText(false, false));
    }
    if (Canvas.HasFocus() && current < 0 && firstTextRight >= 0) {
        // The focus with no node chosen yet: the first row's place, as the
        // file list marks it. A current node scrolled out of sight takes
        // its mark with it: the keys never act on the top row.
        const int y = RowTop(0, pitch, Gap);
        DrawFocusMark(p, firstTextLeft - 2, y - RowSpacing / 2, firstTextRight + 2, y + RowHeight + RowSpacing / 2,
                      kFocusMarkColour, 1.0, 1);
    }
    // Each check between stages drops the pass as soon as another repaint has been asked for.
    if (RestartRequested()) {
        return false;
    }
    if (ShowLines != 0) {
        DrawConnectorLines(rowX, rowY, rowLevel, rowGlyph);
    }

    // Width of the back buffer and the canvas.
    VerticalBarShown = VisibleRows - 1 < VisibleRowCount ? 1 : 0;
    const int clientWidth = GetClientWidth();
    const int clientHeight = GetClientHeight();
    const int content = ContentWidth(widest, clientWidth, VerticalBarRoom());
    if (content != bufferWidth) {
        BackBuffer.Move(0, 0, content, clientHeight);
        Canvas.Move(Canvas.GetLeft(), 0, content, clientHeight);
        // The rows were drawn into a buffer that was too narrow, so the pass repeats from the same
        // FirstNode. A narrower buffer keeps the finished drawing.
        if (content > bufferWidth) {
            start = -1; // drawn into a buffer that was too narrow
            return false;
        }
    }
    // Tooltips for the rows that do not fit.
    RowTooltips.Clear();
    const int canvasLeft = Canvas.GetLeft();
    const int visibleRight = clientWidth - VerticalBarRoom();
    for (int r = 0; r < PaintedRows.GetCount(); ++r) {
        const RowParts parts = LayoutRow(metrics, rowLevel[std::size_t(r)]);
        const bool cut = HitRights.GetAt(r) + canvasLeft > visibleRight || parts.TextLeft + canvasLeft < 0;
        RowTooltips.Set(r, cut ? shownTexts[std::size_t(r)].Mid(0, kMaxShownText) : CWString());
    }
    if (RestartRequested()) {
        return false;
    }
    // When every row fits but FirstNode is not 0, painting restarts from node 0.
    if (!LayoutScrollBars()) {
        start = 0;
        return false;
    }
    // The canvas is updated only once a pass has gone through every stage.
    BackBuffer.CopyImageTo(Canvas);
    return !RestartRequested();
}

// For each row below level 0, the connector joins the last painted row at the same level. When
// that row is not painted, a line runs from the top if a previous sibling lies above the view, and
// to the bottom when the next sibling lies below it. Ancestors of the first row whose next sibling
// is below the view get full-height lines.
void rg_QiaolunShuXingKuang::DrawConnectorLines(const std::vector<int>& xs, const std::vector<int>& ys,
                                                const std::vector<int>& levels, const std::vector<char>& hasGlyph) {
    rg_painter& p = BackBuffer;
    p.SetPen(kLineColour);
    const int rows = static_cast<int>(xs.size());
    if (rows == 0) {
        return;
    }
    const int firstPainted = PaintedRows.GetAt(0);
    const int lastPainted = PaintedRows.GetAt(rows - 1);
    const int bottom = p.GetHeight();
    const auto middle = [&](int r) { return ys[std::size_t(r)] + RowHeight / 2; };
    const auto stub = [&](int r) {
        const int x = xs[std::size_t(r)];
        p.MoveTo(x - Gap, middle(r));
        p.LineTo(hasGlyph[std::size_t(r)] ? x : x + GlyphSize, middle(r));
    };
    const auto vertical = [&](int x, int y0, int y1) {
        p.MoveTo(x, y0);
        p.LineTo(x, y1);
    };
    // Going up a level forgets every deeper level, so children of different parents are never
    // joined.
    std::vector<int> lastAtLevel; // painted row per level, -1 forgotten
    int previousLevel = -1;
    for (int r = 0; r < rows; ++r) {
        const int level = levels[std::size_t(r)];
        // Negative levels get no connector and do not reset lastAtLevel.
        if (level < 0) {
            continue;
        }
        if (static_cast<int>(lastAtLevel.size()) <= level) {
            lastAtLevel.resize(std::size_t(level) + 1, -1);
        }
        if (level < previousLevel) {
            std::fill(lastAtLevel.begin() + level + 1, lastAtLevel.end(), -1);
        }
        previousLevel = level;
        const int node = PaintedRows.GetAt(r);
        const int cx = xs[std::size_t(r)] - Gap;
        if (level > 0) {
            const int p0 = lastAtLevel[std::size_t(level)];
            NodeBounds unused;
            if (p0 >= 0) {
                vertical(cx, middle(p0), middle(r));
                stub(p0);
                stub(r);
            } else {
                const int previous = Store.GetPreviousSibling(node, TreeNodeStore::NoBounds(), unused);
                if (previous >= 0 && previous < firstPainted) {
                    vertical(cx, 0, middle(r));
                    stub(r);
                }
            }
            const int next = Store.GetNextSibling(node, TreeNodeStore::NoBounds(), unused);
            if (next > lastPainted) {
                vertical(cx, middle(r), bottom);
                stub(r);
            }
        }
        lastAtLevel[std::size_t(level)] = r;
    }
    // The ancestor lines wait until both the parent and sibling indexes are ready; until then that
    // pass draws only the per-row lines.
    if (Store.IsParentIndexReady() == 0 || Store.IsSiblingIndexReady() == 0) {
        return;
    }
    const RowMetrics metrics{GlyphSize, CheckSize, IconSize, Gap, LeftOffset, LevelOneIndent, NoCheckBoxLevel, Scale()};
    NodeBounds unused;
    for (int a = Store.GetParentNode(firstPainted, TreeNodeStore::NoBounds(), TreeNodeStore::NoBounds()); a >= 0;
         a = Store.GetParentNode(a, TreeNodeStore::NoBounds(), TreeNodeStore::NoBounds())) {
        const int level = Store.GetNodeLevel(a);
        // Top-level ancestors get no line.
        const int next = level >= 1 ? Store.GetNextSibling(a, TreeNodeStore::NoBounds(), unused) : -1;
        if (next > lastPainted) {
            vertical(LayoutRow(metrics, level).Indent - Gap, 0, bottom);
        }
    }
}

// ---- Scroll bars ----

bool rg_QiaolunShuXingKuang::LayoutScrollBars() {
    const int clientWidth = GetClientWidth();
    const int clientHeight = GetClientHeight();
    const int vWidth = VerticalBar.GetWidth();
    const int hHeight = HorizontalBar.GetHeight();
    // The horizontal bar hides while the vertical bar is being dragged, so the range does not
    // change under the drag.
    HorizontalBarShown =
        NoHorizontalScroll == 0 && VerticalBar.Dragging == 0 && BackBuffer.GetWidth() > clientWidth - VerticalBarRoom()
            ? 1
            : 0;
    // The bars sit 1 pixel inside the edges, each shortened by the other's size when that one is
    // shown.
    MoveIfChanged(HorizontalBar, 1, clientHeight - hHeight - 1,
                  std::max(1, clientWidth - 2 - (VerticalBarShown != 0 ? vWidth : 0)), hHeight);
    MoveIfChanged(VerticalBar, clientWidth - vWidth - 1, 1, vWidth,
                  std::max(1, clientHeight - 2 - (HorizontalBarShown != 0 ? hHeight : 0)));
    if (HorizontalBarShown != 0) {
        const int maximum = HorizontalMaximum(VerticalBarRoom(), BackBuffer.GetWidth(), clientWidth, TextHeight);
        if (maximum != HorizontalBar.Maximum) {
            HorizontalBar.Maximum = maximum;
            HorizontalBar.Redraw(0, 0, 1);
        }
    } else {
        // A hidden bar is reset to position 1, its first position.
        StorePosition(HorizontalBar, 1);
        HorizontalBar.Redraw(0, 0, 1);
    }
    if (VerticalBarShown == 0) {
        StorePosition(VerticalBar, 1);
        VerticalBar.Redraw(0, 0, 1);
        if (FirstNode != 0) {
            return false;
        }
    } else {
        const int maximum = VerticalMaximum(VisibleRowCount, VisibleRows, HorizontalBarShown != 0);
        if (maximum != VerticalBar.Maximum) {
            // StickToBottom records that the bar was at its end when the range changed.
            // OnVerticalDragEnded then moves it to the new end.
            StickToBottom = HorizontalBarShown != 0 && ReadPosition(VerticalBar) == VerticalBar.Maximum ? 1 : 0;
            if (VisibleRowCount != VerticalBar.ContentSize) {
                VerticalBar.ContentSize = VisibleRowCount;
            }
            VerticalBar.Maximum = maximum;
            VerticalBar.Redraw(0, 0, 1);
        }
    }
    MoveIfChanged(FillerBeside, VerticalBar.GetLeft(), VerticalBar.GetTop(), vWidth + 1, clientHeight);
    MoveIfChanged(FillerBelow, HorizontalBar.GetLeft(), HorizontalBar.GetTop(), clientWidth, hHeight + 1);
    const auto showIn = [](CWinControl& control, bool on) {
        if (control.IsVisible() != on) {
            control.Show(on);
        }
        if (on) {
            control.BringToTop();
        }
    };
    showIn(FillerBeside, VerticalBarShown != 0);
    showIn(FillerBelow, HorizontalBarShown != 0);
    showIn(VerticalBar, VerticalBarShown != 0);
    showIn(HorizontalBar, HorizontalBarShown != 0);
    return true;
}

// The position is a 1-based row number. An open edit is committed first, because the rows under it
// move. A row with no node keeps FirstNode.
void rg_QiaolunShuXingKuang::OnVerticalPosition(int position) {
    if (LabelEditBox.HasWindow() && LabelEditBox.IsVisible()) {
        Canvas.SetFocus();
        CommitLabelEdit();
    }
    const int node = Store.GetRowNode(position);
    PaintNodes(node >= 0 ? node : -1);
}

void rg_QiaolunShuXingKuang::OnHorizontalPosition(int position) {
    if (LabelEditBox.HasWindow() && LabelEditBox.IsVisible()) {
        Canvas.SetFocus();
        CommitLabelEdit();
    }
    // Horizontal scrolling only moves the canvas; nothing is repainted.
    const int left =
        CanvasLeft(position, HorizontalBar.Maximum, TextHeight, GetClientWidth(), Canvas.GetWidth(), VerticalBarRoom());
    Canvas.SetPosition(left, Canvas.GetTop());
}

void rg_QiaolunShuXingKuang::OnVerticalDragEnded() {
    PaintNodes(-1);
    if (StickToBottom != 0) {
        StickToBottom = 0;
        StorePosition(VerticalBar, VerticalBar.Maximum);
        VerticalBar.Redraw(0, 0, 1);
    }
}

// One row per notch: positive notches move toward row 1.
void rg_QiaolunShuXingKuang::OnWheel(int notches) {
    if (VerticalBarShown == 0) {
        return;
    }
    StorePosition(VerticalBar, ReadPosition(VerticalBar) - notches);
    VerticalBar.Redraw(0, 0, 1);
}

void rg_QiaolunShuXingKuang::ScrollNodeIntoView(int index) {
    const int s = HorizontalBarShown == 0 ? 0 : HorizontalBar.HasWindow() ? HorizontalBar.GetHeight() + 1 : 1;
    const int pitch = RowSpacing + RowHeight;
    // `fit` counts whole rows above the horizontal bar.
    const int fit = pitch > 0 ? (GetClientHeight() - s) / pitch : 0;
    for (int r = 0; r < std::min(fit, PaintedRows.GetCount()); ++r) {
        if (PaintedRows.GetAt(r) == index) {
            PaintNodes(-1);
            return;
        }
    }
    const int entry = Store.FindRowEntry(index);
    // The FindRowEntry result divided by 6 is the 0-based row, as in ScrollChildrenIntoView. For
    // example, row 50 with fit 20 gives position 32, which puts the node on the last row that
    // fits. A node not found scrolls to the end.
    const int target = entry >= 0 ? entry / 6 - fit + 2 : VerticalBar.Maximum;
    const int position = ReadPosition(VerticalBar);
    if (target != position && target >= 1) {
        const bool hBefore = HorizontalBarShown != 0;
        // The paint runs first so that the range grows to reach the target.
        if (target > VerticalBar.Maximum) {
            PaintNodes(-1);
        }
        StorePosition(VerticalBar, target);
        VerticalBar.Redraw(0, 0, 1);
        // A horizontal bar that appeared meanwhile takes a row, so the position moves one further.
        if (!hBefore && HorizontalBarShown != 0) {
            StorePosition(VerticalBar, target + 1);
            VerticalBar.Redraw(0, 0, 1);
        }
    } else if (position != 1) {
        StorePosition(VerticalBar, 1);
        VerticalBar.Redraw(0, 0, 1);
    } else {
        PaintNodes(-1);
    }
}

void rg_QiaolunShuXingKuang::ScrollChildrenIntoView(int index) {
    const int state = Store.GetNodeState(index);
    if (state != 2 && state != 3) {
        return;
    }
    Store.RefreshVisibleRows();
    const int entry = Store.FindRowEntry(index);
    if (entry < 0) {
        return;
    }
    NodeBounds bounds;
    CMemBlock rows;
    // `shown` counts the rows collected under the node.
    const int shown = std::max(0, Store.CollectRows(index, bounds, rows));
    const int s = HorizontalBarShown == 0 ? 0 : HorizontalBar.HasWindow() ? HorizontalBar.GetHeight() + 1 : 1;
    const int pitch = RowSpacing + RowHeight;
    const int fit = pitch > 0 ? (GetClientHeight() - s) / pitch : 0;
    if (fit <= 0) {
        return;
    }
    // row, first and last are 0-based. For example, node row 10 with 30 rows below it, fit 20 and
    // position 1 gives last 40, and target min(10, 21)+1 = 11, which puts the node on top. With 15
    // rows below, the target is 7, which shows rows 6 to 25.
    const int row = entry / 6;
    const int first = ReadPosition(VerticalBar) - 1;
    const int last = row + shown;
    if (last <= first + fit - 1) {
        return;
    }
    const int target = std::min(row, last - fit + 1) + 1;
    // Only ever scrolls down.
    if (target <= first + 1) {
        return;
    }
    if (target > VerticalBar.Maximum) {
        PaintNodes(-1); // brings the scroll range up to the new rows
    }
    StorePosition(VerticalBar, target);
    VerticalBar.Redraw(0, 0, 1);
}

// ---- Container events ----

void rg_QiaolunShuXingKuang::OnShownEvent() {
    // Shown gates PaintNodes, so nothing is painted before the first shown event.
    Shown = 1;
    PaintNodes(-1);
}

void rg_QiaolunShuXingKuang::OnHiddenEvent() {
    Shown = 0;
    Hidden.Fire(this);
}

void rg_QiaolunShuXingKuang::OnCanvasFocusGained() {
    PaintNodes(-1); // the focus mark
}

void rg_QiaolunShuXingKuang::OnCanvasFocusLost(CBaseObject* sender) {
    // Only the canvas's own focus loss fires FocusLost and repaints, which removes the focus mark.
    if (sender == &Canvas) {
        PaintNodes(-1);
        FocusLost.Fire(this);
    }
}

void rg_QiaolunShuXingKuang::OnSizeChanged(int width, int height) {
    if (width <= 0 || height <= 0 || !Canvas.HasWindow()) {
        return;
    }
    // Heights follow the new size, while widths keep their value until the next pass sets them.
    BackBuffer.Move(0, 0, std::max(1, BackBuffer.GetWidth()), height);
    Canvas.Move(Canvas.GetLeft(), 0, std::max(1, Canvas.GetWidth()), height);
    // While the left button is down the repaint waits: the resize timer polls every 50 ms and
    // paints once the button is released.
    if (rg_ui::IsKeyDown(VK_LBUTTON) == 0) {
        PaintNodes(-1);
    } else if (!ResizeTimer.IsRunning()) {
        ResizeTimer.SetInterval(50);
    }
}

void rg_QiaolunShuXingKuang::OnTimerTick(CBaseObject* timer) {
    if (timer == &ResizeTimer) {
        if (rg_ui::IsKeyDown(VK_LBUTTON) == 0) {
            ResizeTimer.SetInterval(0);
            PaintNodes(-1);
        }
        return;
    }
    // The edit-start timer.
    EditStartTimer.SetInterval(0);
    if (EditPending != 1) {
        return;
    }
    // Input that came before the editor opens goes where the user aimed it:
    // a key already pressed reaches the tree (and cancels the edit) instead
    // of landing in the editor, whose whole text is selected.
    const int row = MouseRow;
    // PumpMessages can run any handler, including one that destroys the tree box. The weak pointer
    // expiring shows that, and the early return avoids touching members.
    const std::weak_ptr<int> alive = m_alive;
    PumpMessages();
    if (alive.expired() || EditPending != 1) {
        return;
    }
    EditPending = 0;
    if (IsValidRow(row)) {
        // Passing the captured row lets StartLabelEdit place the editor there even when the
        // current node is not on a painted row.
        StartLabelEdit(GetCurrentNode(), row);
    }
}

int rg_QiaolunShuXingKuang::HitRow(int y) const {
    // Uses the same Gap and row pitch as the paint, so rows map onto PaintedRows indices.
    return RowAt(y, Gap, RowSpacing + RowHeight);
}
