#pragma once
// Pure geometry of the grid: row metrics, row positions, column edges, the
// parts of a cell and the hit tests. Painting, the mouse handlers and the
// in-place editor all place things through these functions, so what is drawn
// is what a press hits. Every length is in logical pixels; `scale` is the
// display scale (at least 1.0).

#include <cstdint>
#include <span>
#include <vector>

namespace grid_layout {

// The display scale the grid draws at: DrawingScale().
double GridScale() noexcept;

// A column's drawn width: width x scale, truncated; 0 for width <= 0.
int DrawnWidth(int width, double scale) noexcept;

// RowHeight: override x scale when the override is at least 1, else
// textHeight + 6 x scale; then at least the check box, the text and the icon.
int ComputeRowHeight(int rowHeightOverride, int textHeight, int checkBoxSize, int rowIconSize, double scale) noexcept;
// Rows that fit in the rows surface, a partly visible last one included.
int ComputeVisibleRows(int surfaceHeight, int pitch) noexcept;
// The header strip's height, row spacing included.
int ComputeHeaderHeight(int headerHeightOverride, int headerTextHeight, int checkBoxSize, int headerIconSize,
                        int rowSpacing, double scale) noexcept;

// Top of the visible row position `position` (0 = FirstVisibleRow).
inline int RowTop(int position, int pitch) noexcept {
    return position * pitch;
}

struct DrawnColumn {
    int Column = -1;
    int Left = 0;
    int Right = 0; // cut at the strip's width
};
// The columns drawn from `firstColumn` while their left edge lies inside a
// strip `stripWidth` wide, left to right.
std::vector<DrawnColumn> LayoutColumns(std::span<const std::int32_t> widths, int firstColumn, int stripWidth,
                                       double scale);
// Sum of all drawn widths.
int TotalDrawnWidth(std::span<const std::int32_t> widths, double scale) noexcept;

// The row under y on the rows surface; -1 above the rows or past the last one.
int RowAt(int y, int pitch, int firstVisibleRow, int rowCount) noexcept;
// Index into `columns` of the first column whose right edge lies beyond x; -1.
int DrawnColumnAt(int x, std::span<const DrawnColumn> columns) noexcept;

// Where the parts of a cell go: check box and icon left edges (-1 when not
// drawn) and the text's left edge.
struct CellParts {
    int CheckLeft = -1;
    int IconLeft = -1;
    int TextLeft = 0;
};
// hasCheck: column 0 with check boxes on and a check state of 0..2; iconSize
// 0 or hasIcon false: no icon. Each part is drawn only when the room before
// right - margin / 2 holds it.
CellParts LayoutCellParts(int left, int right, int margin, bool hasCheck, int checkBoxSize, bool hasIcon,
                          int iconSize) noexcept;

// Top of a row's check box, relative to the row's top.
int RowCheckTop(int rowHeight, int rowSpacing, int checkBoxSize) noexcept;
// Top of the header's check box.
inline int HeaderCheckTop(int headerHeight, int checkBoxSize) noexcept {
    return (headerHeight - checkBoxSize) / 2;
}
// Whether (x, y) lies on the square of side `size` at (left, top).
inline bool InSquare(int x, int y, int left, int top, int size) noexcept {
    return left >= 0 && x >= left && x < left + size && y >= top && y < top + size;
}

// ---- Scrolling ----

// The horizontal bar's maximum: 5 positions per column of width above 0 that
// does not fit with the last ones, plus one.
int HorizontalMaximum(std::span<const std::int32_t> widths, int surfaceWidth, double scale) noexcept;
// The first visible column for horizontal position p: the ceil(p / 5)-th
// column of width above 0 (zero-width columns passed on the way count).
int FirstColumnForPosition(std::span<const std::int32_t> widths, int position) noexcept;
// The horizontal position that shows `firstColumn` first: 5 n - 4, n being
// the columns of width above 0 among 0 .. firstColumn (at least 1).
int PositionForFirstColumn(std::span<const std::int32_t> widths, int firstColumn) noexcept;
// The vertical bar's maximum.
inline int VerticalMaximum(int rowCount, bool horizontalShown, int visibleRows) noexcept {
    return rowCount + (horizontalShown ? 1 : 0) - visibleRows + 2;
}
// The last row drawn whole.
inline int LastFullyVisibleRow(int firstVisibleRow, int visibleRows, bool horizontalShown) noexcept {
    return firstVisibleRow + visibleRows - 2 - (horizontalShown ? 1 : 0);
}
// FirstVisibleRow after making `row` visible: unchanged when it is already
// visible whole, else the row becomes the last fully visible one (at least 0).
int FirstRowShowing(int row, int firstVisibleRow, int visibleRows, bool horizontalShown) noexcept;

} // namespace grid_layout
