#pragma once
// The pure geometry of the colour chooser: the 30 x 30 cell grid (colours,
// rectangles, hit test), the grid's layout inside the chooser and where the
// chooser opens beside the control that asks. No windows; any thread.

#include "base/ui/Colour.h"

#include <cstdint>

namespace colour_grid {

inline constexpr int kCells = 30;
// Hue and luminance step from one row or diagonal to the next.
inline constexpr double kStep = 240.0 / 29.0;

struct Cell {
    int Row = -1;
    int Column = -1;
    bool IsCell() const noexcept { return Row >= 0 && Column >= 0; }
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellHsl {
    int Hue = 0;
    int Luminance = 0;
};
// Hue of the row and luminance rising to 240 on the diagonal i + j = 29.
CellHsl CellHslOf(int row, int column) noexcept;
COLORREF CellColour(int row, int column, int saturation);

struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Cells of a canvas of cw x ch pixels with `gap` pixels between cells.
struct GridMetrics {
    GridMetrics(int canvasWidth, int canvasHeight, int gap) noexcept;
    int Gap;
    double CellWidth;
    double CellHeight;
    int CellLeft(int column) const noexcept;
    int CellTop(int row) const noexcept;
    // The drawn rectangle (right and bottom excluded, as GDI fills it); an
    // enlarged cell grows by half the gap on every side.
    Rect CellRect(int row, int column, bool enlarged) const noexcept;
    // left < x <= left + W and top <= y <= top + H; a gap hits no cell.
    Cell HitCell(int x, int y) const noexcept;
};

// The chooser's layout for a client size, with the grid control's designed
// position (already scaled).
struct GridLayout {
    int CellGap = 0;
    int CanvasWidth = 0;
    int CanvasHeight = 0;
    // Width of the status label (and the saturation bar) from its left edge.
    int StatusWidth = 0;
};
GridLayout LayoutFor(int clientWidth, int clientHeight, int gridLeft, int gridTop, int statusLeft) noexcept;

// Key of a chooser's window size in the grid picture cache.
std::uint32_t CacheKey(int outerWidth, int outerHeight) noexcept;

struct Point {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
// Above the anchor when its middle lies in the lower half of the screen,
// right edges aligned when in the right half; then kept on the screen.
Point PlaceBeside(const Rect& anchor, int width, int height, int screenWidth, int screenHeight) noexcept;

} // namespace colour_grid
