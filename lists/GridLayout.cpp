/*
 * Derives the grid's pixel geometry as pure functions of column widths, row metrics and scale. It
 * covers row and header heights, how many rows fit, column edges clipped to a strip, the row and
 * column hit tests, and where a cell's check box, icon and text go. It also maps between
 * horizontal scroll positions, five per column of width above 0, and the first visible column.
 */
#include "lists/GridLayout.h"

#include "base/ui/DisplayScale.h"

#include <algorithm>

namespace grid_layout {

double GridScale() noexcept {
    return DrawingScale();
}

int DrawnWidth(int width, double scale) noexcept {
    // Example: width 75 at scale 1.5 gives 112, since 112.5 is truncated.
    return width <= 0 ? 0 : static_cast<int>(width * scale);
}

int ComputeRowHeight(int rowHeightOverride, int textHeight, int checkBoxSize, int rowIconSize, double scale) noexcept {
    // Example: no override, textHeight 16, scale 1.25 gives 16 + 7 = 23 (7.5 truncated); a 13
    // check box and 16 icon leave it at 23.
    int height =
        rowHeightOverride >= 1 ? static_cast<int>(rowHeightOverride * scale) : textHeight + static_cast<int>(6 * scale);
    return std::max({height, checkBoxSize, textHeight, rowIconSize});
}

int ComputeVisibleRows(int surfaceHeight, int pitch) noexcept {
    if (pitch <= 0 || surfaceHeight <= 2) {
        return 0;
    }
    // Ceiling division over surfaceHeight - 2: surface 100 and pitch 24 give 98 / 24 rounded up, 5
    // rows, the last one partial.
    return (surfaceHeight - 2 + pitch - 1) / pitch;
}

int ComputeHeaderHeight(int headerHeightOverride, int headerTextHeight, int checkBoxSize, int headerIconSize,
                        int rowSpacing, double scale) noexcept {
    const int base = headerHeightOverride >= 1 ? static_cast<int>(headerHeightOverride * scale)
                                               : headerTextHeight + static_cast<int>(6 * scale);
    return rowSpacing + std::max({base, checkBoxSize, headerTextHeight, headerIconSize});
}

std::vector<DrawnColumn> LayoutColumns(std::span<const std::int32_t> widths, int firstColumn, int stripWidth,
                                       double scale) {
    std::vector<DrawnColumn> drawn;
    int x = 0;
    // A negative firstColumn starts at 0. A zero-width column yields an entry with Left equal to
    // Right.
    for (int c = std::max(0, firstColumn); c < static_cast<int>(widths.size()) && x < stripWidth; ++c) {
        const int right = std::min(x + DrawnWidth(widths[std::size_t(c)], scale), stripWidth);
        drawn.push_back({c, x, right});
        x = right;
    }
    return drawn;
}

int TotalDrawnWidth(std::span<const std::int32_t> widths, double scale) noexcept {
    int total = 0;
    for (const std::int32_t width : widths) {
        total += DrawnWidth(width, scale);
    }
    return total;
}

int RowAt(int y, int pitch, int firstVisibleRow, int rowCount) noexcept {
    if (y < 0 || pitch <= 0) {
        return -1;
    }
    // Example: y 50, pitch 24 and first visible row 10 give row 12.
    const int row = y / pitch + firstVisibleRow;
    return row >= 0 && row < rowCount ? row : -1;
}

int DrawnColumnAt(int x, std::span<const DrawnColumn> columns) noexcept {
    if (x < 0) {
        return -1;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Rights ascend left to right, so the first Right beyond x is the hit; a zero-width entry
        // shares its neighbour's Right and is never chosen first.
        if (columns[i].Right > x) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CellParts LayoutCellParts(int left, int right, int margin, bool hasCheck, int checkBoxSize, bool hasIcon,
                          int iconSize) noexcept {
    CellParts parts;
    int x = left + margin;
    const int end = right - margin / 2;
    // 30 % of the margin, truncated: margin 6 gives 1.
    const int nudge = static_cast<int>(0.3 * margin);
    if (hasCheck) {
        x += nudge;
        // When the check box does not fit, x keeps the nudge and no room is taken for the box.
        if (end - x >= checkBoxSize) {
            parts.CheckLeft = x;
            x += checkBoxSize + margin + nudge;
        }
    }
    if (hasIcon && iconSize > 0 && end - x >= iconSize) {
        parts.IconLeft = x;
        x += margin + iconSize;
    }
    parts.TextLeft = x;
    return parts;
}

int RowCheckTop(int rowHeight, int rowSpacing, int checkBoxSize) noexcept {
    // Centred in row height plus spacing, one pixel lower: row 24, spacing 2, box 13 gives 7.
    return (rowHeight + rowSpacing - checkBoxSize) / 2 + 1;
}

int HorizontalMaximum(std::span<const std::int32_t> widths, int surfaceWidth, double scale) noexcept {
    int shown = 0;
    int fitting = 0;
    int sum = 0;
    bool full = false;
    // Scans from the last column and counts the trailing columns that fit together. Once one
    // overflows, full stays set and no earlier column counts. Example: widths {100, 0, 80, 60},
    // surface 150, scale 1 gives 60 then 140 fitting and 240 overflowing, so shown is 3, fitting
    // is 2, and the maximum is (3 - 2 + 1) x 5 = 10.
    for (auto it = widths.rbegin(); it != widths.rend(); ++it) {
        if (*it <= 0) {
            continue;
        }
        ++shown;
        sum += DrawnWidth(*it, scale);
        if (!full && sum <= surfaceWidth) {
            ++fitting;
        } else {
            full = true;
        }
    }
    return (shown - fitting + 1) * 5;
}

int FirstColumnForPosition(std::span<const std::int32_t> widths, int position) noexcept {
    // Ceiling of position / 5, at least 1: position 10 gives 2, the second column of width above
    // 0; positions 0 to 5 give 1.
    const int wanted = std::max(1, (position + 4) / 5);
    int seen = 0;
    int last = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        if (widths[std::size_t(c)] > 0) {
            last = c;
            if (++seen == wanted) {
                return c;
            }
        }
    }
    // Past the end, the last column of width above 0 is returned, or 0 when there is none.
    return last;
}

int PositionForFirstColumn(std::span<const std::int32_t> widths, int firstColumn) noexcept {
    int n = 0;
    for (int c = 0; c <= firstColumn && c < static_cast<int>(widths.size()); ++c) {
        n += widths[std::size_t(c)] > 0 ? 1 : 0;
    }
    // The inverse of FirstColumnForPosition: n 2 gives 6, and (6 + 4) / 5 leads back to the second
    // column.
    return std::max(1, 5 * n - 4);
}

int FirstRowShowing(int row, int firstVisibleRow, int visibleRows, bool horizontalShown) noexcept {
    if (row >= firstVisibleRow && row <= LastFullyVisibleRow(firstVisibleRow, visibleRows, horizontalShown)) {
        return firstVisibleRow;
    }
    // Example: row 20, 10 visible rows, horizontal bar shown gives 20 - 10 + 2 + 1 = 13, whose
    // last fully visible row is 13 + 10 - 2 - 1 = 20.
    return std::max(0, row - visibleRows + 2 + (horizontalShown ? 1 : 0));
}

} // namespace grid_layout
