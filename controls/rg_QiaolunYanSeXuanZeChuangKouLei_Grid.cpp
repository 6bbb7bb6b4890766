// The chooser's colour grid: layout, drawing (all cells, or the two cells a
// mouse move changes), the program-wide picture cache, choosing, pinning and
// the saturation bar.
#include "base/ui/InputState.h"
#include "base/ui/WinDefs.h"
#include "controls/ColourMaths.h"
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"

namespace {

// Cell outline. When an old enlarged cell is covered, the button face colour is used for both pen
// and brush instead, so none of this outline is left around it.
constexpr COLORREF kCellPen = 0x999999;

} // namespace

std::uint32_t rg_QiaolunYanSeXuanZeChuangKouLei::GridCacheKey() const {
    return colour_grid::CacheKey(GetWidth(), GetHeight());
}

// Returns while the client area is zero in either direction. The canvas is sized first because the
// visible grid takes the canvas's client size, and CopyImageTo needs the two to match. The full
// draw at the end may come straight from the cache.
void rg_QiaolunYanSeXuanZeChuangKouLei::LayoutGrid() {
    const int clientWidth = GetClientWidth();
    const int clientHeight = GetClientHeight();
    if (clientWidth == 0 || clientHeight == 0) {
        return;
    }
    const colour_grid::GridLayout layout =
        colour_grid::LayoutFor(clientWidth, clientHeight, Grid.GetLeft(), Grid.GetTop(), StatusLabel.GetLeft());
    CellGap = layout.CellGap;
    Canvas.SetSize(layout.CanvasWidth, layout.CanvasHeight);
    Grid.SetSize(Canvas.GetClientWidth(), Canvas.GetClientHeight());
    StatusLabel.SetSize(layout.StatusWidth, StatusLabel.GetHeight());
    SaturationBar.SetSize(StatusLabel.GetWidth(), SaturationBar.GetHeight());
    DrawGrid(-1, -1);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::DrawCell(const colour_grid::GridMetrics& metrics, int row, int column,
                                                 COLORREF colour, bool enlarged) {
    const colour_grid::Rect r = metrics.CellRect(row, column, enlarged);
    Canvas.SetPen(kCellPen);
    Canvas.SetBrushEnabled(true);
    Canvas.SetBrushColour(colour);
    Canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

// Nothing is drawn once a colour is chosen. A full pass uses the cached picture for this size when
// one exists; otherwise it clears the canvas and draws every cell plain. A mouse pass redraws only
// the new hovered cell, enlarged, and the old highlight, plain.
void rg_QiaolunYanSeXuanZeChuangKouLei::DrawGrid(int x, int y) {
    if (ResultColour != -1) {
        return;
    }
    auto& cache = ColourGridCache();
    const std::uint32_t key = GridCacheKey();
    const bool full = x == -1;
    if (full) {
        if (const auto found = cache.find(key); found != cache.end()) {
            Canvas.DrawPicture(found->second, 0, 0);
            Canvas.CopyImageTo(Grid);
            return;
        }
        Canvas.SetBackColour(kButtonFaceColour);
        Canvas.Clear();
    }
    const colour_grid::GridMetrics metrics(Canvas.GetClientWidth(), Canvas.GetClientHeight(), CellGap);
    // Cleared on every pass. A full pass therefore enlarges no cell, and a mouse pass that stops
    // for Ctrl leaves no hovered cell for OnGridReleased.
    HoverCell = {};
    colour_grid::Cell oldHighlight;
    if (!full) {
        // Holding Ctrl freezes the fields and the highlight.
        if (rg_ui::IsKeyDown(VK_CONTROL)) {
            return;
        }
        HoverCell = metrics.HitCell(x, y);
        if (HoverCell == HighlightCell) {
            return;
        }
        oldHighlight = HighlightCell;
        HighlightCell = HoverCell;
    }

    // Hue and luminance come from the cell's position, saturation from the bar. The hovered cell
    // also becomes HoverTriple and, unless pinned, the current colour written into every field
    // group.
    const auto visit = [&](int i, int j) {
        const colour_grid::CellHsl hsl = colour_grid::CellHslOf(i, j);
        const COLORREF colour = Hsl240ToRgb(hsl.Hue, Saturation, hsl.Luminance);
        const bool hovered = HoverCell == colour_grid::Cell{i, j};
        if (hovered) {
            HoverTriple.CopyFrom(rg_ZhengShuShuZuLei{hsl.Hue, Saturation, hsl.Luminance});
            if (Pinned != 1) {
                CurrentTriple.CopyFrom(HoverTriple);
                SyncFields(CurrentTriple, kFromTriple, SourceNone);
            }
            DrawCell(metrics, i, j, colour, true);
        } else if (full) {
            DrawCell(metrics, i, j, colour, false);
        } else if (oldHighlight == colour_grid::Cell{i, j}) {
            // Cover the enlarged cell with the background, then draw it plain.
            const colour_grid::Rect r = metrics.CellRect(i, j, true);
            Canvas.SetPen(kButtonFaceColour);
            Canvas.SetBrushEnabled(true);
            Canvas.SetBrushColour(kButtonFaceColour);
            Canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
            DrawCell(metrics, i, j, colour, false);
        }
    };
    if (full) {
        for (int i = 0; i < colour_grid::kCells; ++i) {
            for (int j = 0; j < colour_grid::kCells; ++j) {
                visit(i, j);
            }
        }
    } else {
        // Only the two cells that change; the old highlight first, as a pass
        // row by row would reach them when the old one comes first.
        const bool oldFirst =
            oldHighlight.IsCell() && (!HoverCell.IsCell() || oldHighlight.Row < HoverCell.Row ||
                                      (oldHighlight.Row == HoverCell.Row && oldHighlight.Column < HoverCell.Column));
        // Example: old (3, 5) and new (3, 7) draw the old one first. Old (3, 5) and new (2, 9)
        // draw the new one first. With no new cell, only the old one is drawn.
        if (oldFirst) {
            visit(oldHighlight.Row, oldHighlight.Column);
        }
        if (HoverCell.IsCell()) {
            visit(HoverCell.Row, HoverCell.Column);
        }
        if (oldHighlight.IsCell() && !oldFirst) {
            visit(oldHighlight.Row, oldHighlight.Column);
        }
    }
    Canvas.CopyImageTo(Grid);
    // Stored only when no entry exists, so a full pass that missed the cache saves the clean grid,
    // with no cell enlarged, for later full passes.
    if (cache.find(key) == cache.end()) {
        cache.emplace(key, Canvas.GetImage());
    }
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnGridMouseMove(int x, int y, int) {
    DrawGrid(x, y);
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnGridLeftUp(int, int, int) {
    OnGridReleased();
}

void rg_QiaolunYanSeXuanZeChuangKouLei::OnGridRightUp(int x, int y, int) {
    TogglePin(x, y);
}

// The result comes from HoverTriple, the cell under the mouse, even while another colour is
// pinned. ResultColour is set before DestroyWnd so that any later DrawGrid call does nothing and
// Popup hands this colour back. With no hovered cell, nothing is chosen.
void rg_QiaolunYanSeXuanZeChuangKouLei::OnGridReleased() {
    if (!HoverCell.IsCell()) {
        return;
    }
    ResultColour =
        static_cast<std::int32_t>(Hsl240ToRgb(HoverTriple.GetAt(0), HoverTriple.GetAt(1), HoverTriple.GetAt(2)));
    DestroyWnd();
}

// On a right click while pinned on another cell, the pin moves to that cell and stays on.
// Otherwise the pin flips. Unpinning clears HighlightCell so the redraw is not stopped by the
// same-cell check, and the hovered cell becomes the current colour again.
void rg_QiaolunYanSeXuanZeChuangKouLei::TogglePin(int x, int y) {
    if (!HighlightCell.IsCell()) {
        return;
    }
    const auto sameTriple = [](const rg_ZhengShuShuZuLei& a, const rg_ZhengShuShuZuLei& b) {
        if (a.GetCount() != b.GetCount()) {
            return false;
        }
        for (int i = 0; i < a.GetCount(); ++i) {
            if (a.GetAt(i) != b.GetAt(i)) {
                return false;
            }
        }
        return true;
    };
    if (Pinned == 1 && !sameTriple(CurrentTriple, HoverTriple)) {
        CurrentTriple.CopyFrom(HoverTriple);
        SyncFields(CurrentTriple, kFromTriple, SourceNone);
        return;
    }
    Pinned = Pinned == 1 ? 0 : 1;
    UpdateStatusLabel();
    if (Pinned == 0) {
        HighlightCell = {};
        DrawGrid(x, y);
    }
}

// Position 1 gives saturation 240 and position 241 gives 0. CurrentTriple needs its three entries
// before SetAt(1) can write the saturation. This size's cache entry is erased so the full redraw
// paints the new saturation instead of reusing the old picture.
void rg_QiaolunYanSeXuanZeChuangKouLei::OnSaturationChanged(int position) {
    // A bar reporting the position it already had (its first drawing) must
    // not overwrite the fields with the grid's colour.
    if (CurrentTriple.GetCount() != 3 || 241 - position == Saturation) {
        return;
    }
    Saturation = 241 - position;
    CurrentTriple.SetAt(1, Saturation);
    SyncFields(CurrentTriple, kFromTriple, SourceNone);
    UpdateStatusLabel();
    ColourGridCache().erase(GridCacheKey());
    DrawGrid(-1, -1);
}

// A grid at any saturation other than 240 leaves the cache here, so a later chooser of this size,
// which starts at 240, never shows it.
void rg_QiaolunYanSeXuanZeChuangKouLei::OnDestroyed() {
    if (Saturation != 240) {
        ColourGridCache().erase(GridCacheKey());
    }
}
