/*
 * Works out the colour chooser's geometry. It derives each cell's hue and luminance from its row
 * and column, cell rectangles and hit tests from GridMetrics, the chooser's layout and cache key
 * from its client size, and where the popup opens. GridMetrics keeps fractional cell sizes and
 * truncates only per position, so rounding never adds up across the 30 cells.
 */
#include "controls/detail/ColourGrid.h"

#include "controls/ColourMaths.h"

namespace colour_grid {

CellHsl CellHslOf(int row, int column) noexcept {
    CellHsl c;
    c.Hue = static_cast<int>(row * kStep);
    const int k = static_cast<int>((row + column) * kStep);
    // Luminance peaks where i + j = 29, since k = 240 there, and falls back beyond it; for example
    // i + j = 30 gives k = 248 and luminance 232.
    c.Luminance = k <= 240 ? k : 480 - k;
    return c;
}

COLORREF CellColour(int row, int column, int saturation) {
    const CellHsl c = CellHslOf(row, column);
    return Hsl240ToRgb(c.Hue, saturation, c.Luminance);
}

GridMetrics::GridMetrics(int canvasWidth, int canvasHeight, int gap) noexcept
    : Gap(gap), CellWidth(static_cast<double>(canvasWidth - kCells * gap) / kCells),
      CellHeight(static_cast<double>(canvasHeight - kCells * gap) / kCells) {}

int GridMetrics::CellLeft(int column) const noexcept {
    // Truncating column * CellWidth, instead of adding up truncated widths, keeps every edge
    // within a pixel; with gap 2 and width 9.5, column 3 starts at 6 + 28 + 1 = 35.
    return Gap * column + static_cast<int>(column * CellWidth) + Gap / 2;
}

int GridMetrics::CellTop(int row) const noexcept {
    return Gap * row + static_cast<int>(row * CellHeight) + Gap / 2;
}

Rect GridMetrics::CellRect(int row, int column, bool enlarged) const noexcept {
    const int e = enlarged ? Gap / 2 : 0;
    const int left = CellLeft(column);
    const int top = CellTop(row);
    return {left - e, top - e, left + static_cast<int>(CellWidth) + e, top + static_cast<int>(CellHeight) + e};
}

Cell GridMetrics::HitCell(int x, int y) const noexcept {
    // Columns depend only on x and rows only on y: two scans of 30.
    Cell hit;
    for (int j = 0; j < kCells; ++j) {
        const int left = CellLeft(j);
        // The pixel at the column's left edge counts as outside the column, while a row's top
        // pixel counts as inside the row.
        if (left < x && x <= left + CellWidth) {
            hit.Column = j;
            break;
        }
    }
    for (int i = 0; i < kCells; ++i) {
        const int top = CellTop(i);
        if (top <= y && y <= top + CellHeight) {
            hit.Row = i;
            break;
        }
    }
    // A point that matches only a column or only a row lies in a gap, so it gives the empty Cell
    // rather than a half-filled one.
    return hit.IsCell() ? hit : Cell{};
}

GridLayout LayoutFor(int clientWidth, int clientHeight, int gridLeft, int gridTop, int statusLeft) noexcept {
    GridLayout l;
    // One pixel of gap per 200 pixels of client width, with a minimum of 2: a width of 600 gives
    // 3, and 300 gives 2.
    l.CellGap = clientWidth / 200 < 2 ? 2 : clientWidth / 200;
    l.CanvasWidth = clientWidth - 2 * gridLeft;
    l.CanvasHeight = clientHeight - gridTop - gridLeft;
    l.StatusWidth = gridLeft + l.CanvasWidth - l.CellGap / 2 - statusLeft;
    return l;
}

std::uint32_t CacheKey(int outerWidth, int outerHeight) noexcept {
    // Width goes in the low 16 bits and height in the high 16; sizes above 65535 share keys with
    // smaller ones.
    return (static_cast<std::uint32_t>(outerWidth) & 0xFFFFu) |
           ((static_cast<std::uint32_t>(outerHeight) & 0xFFFFu) << 16);
}

Point PlaceBeside(const Rect& anchor, int width, int height, int screenWidth, int screenHeight) noexcept {
    Point p;
    // The popup opens above when there is more room above the anchor than below: an anchor from
    // 700 to 720 on a screen 1080 high has 700 above and 360 below.
    p.Y = anchor.Top > screenHeight - anchor.Bottom ? anchor.Top - height : anchor.Bottom;
    p.X = anchor.Right > screenWidth - anchor.Left ? anchor.Right - width : anchor.Left;
    if (p.X < 0) {
        p.X = 0;
    }
    if (p.X + width > screenWidth) {
        p.X = screenWidth - width;
    }
    if (p.Y < 0) {
        p.Y = 0;
    }
    if (p.Y + height > screenHeight) {
        p.Y = screenHeight - height;
    }
    return p;
}

} // namespace colour_grid
