/*
 * Turns the display scale, metrics and scroll positions into pixel positions for the tree box's
 * rows, expand glyph and scroll bars. Every function is a pure calculation on its arguments, so
 * callers can use them in any order.
 */
#include "lists/TreeLayout.h"

#include <algorithm>

namespace tree_layout {

int GlyphSizeFor(double scale) noexcept {
    // Truncation can give an even size, which is bumped by one: scale 1 gives 15 and stays, scale
    // 1.2 gives 18 and becomes 19.
    const int size = static_cast<int>(scale * 15);
    return size % 2 == 0 ? size + 1 : size;
}

ExpandGlyphParts LayoutExpandGlyph(int size, double scale) noexcept {
    const auto scaled = [scale](double length) { return static_cast<int>(length * scale + 0.5); };
    ExpandGlyphParts parts;
    parts.Line = std::max(1, scaled(1));
    const int t = parts.Line;
    // The box holds its frame, a gap of one line on each side and a bar of
    // at least three; the bars have a middle line only when box and line
    // thickness are both odd or both even.
    const int least = 5 * t + 2;
    int box = std::max(least, scaled(11));
    // Box minus line must be even so the bars sit exactly in the middle. At scale 1, t is 1, least
    // is 7 and box is 11, so 10 is even and nothing changes; the bar is 7, along is 4 and middle
    // is 7.
    if ((box - t) % 2 != 0) {
        ++box;
    }
    int inset = scaled(2);
    // When the scaled inset would push the box past the cell, the box is centred instead, and the
    // inset never goes below 0.
    if (inset + box > size) {
        inset = std::max(0, (size - box) / 2);
    }
    parts.Box = {inset, inset, inset + box, inset + box};
    const int bar = box - 4 * t;
    const int along = inset + (box - bar) / 2;
    const int middle = inset + (box - t) / 2;
    parts.Across = {along, middle, along + bar, middle + t};
    parts.Down = {middle, along, middle + t, along + bar};
    return parts;
}

int ComputeRowHeight(int rowHeightSetting, int textHeight, int glyphSize, int iconSize, double scale) noexcept {
    // A setting below 1 means no setting, so the text height is used.
    int height = rowHeightSetting < 1 ? textHeight : static_cast<int>(rowHeightSetting * scale);
    return std::max({height, glyphSize, textHeight, iconSize});
}

int ComputeVisibleRows(int clientHeight, int pitch) noexcept {
    if (pitch <= 0 || clientHeight <= 0) {
        return 0;
    }
    // Rounds up so a cut last row counts: height 100 with pitch 22 gives 5 rows.
    return (clientHeight + pitch - 1) / pitch;
}

RowParts LayoutRow(const RowMetrics& m, int level) noexcept {
    RowParts parts;
    // Every level adds one glyph plus gap, and the scaled left offset and one more gap come before
    // the glyph.
    int x = level * (m.GlyphSize + m.Gap) + static_cast<int>(m.LeftOffset * m.Scale) + m.Gap;
    if (level == 1) {
        x += static_cast<int>(m.LevelOneIndent * m.Scale);
    }
    parts.Indent = x;
    // The glyph is followed by eight tenths of the gap, truncated, so a gap of 6 leaves 4.
    x += m.GlyphSize + static_cast<int>(m.Gap * 0.8);
    if (level != m.NoCheckBoxLevel && m.CheckSize != 0) {
        parts.CheckLeft = x;
        x += m.CheckSize + m.Gap;
    }
    if (m.IconSize != 0) {
        parts.IconLeft = x;
        x += m.IconSize + m.Gap;
    }
    parts.TextLeft = x;
    return parts;
}

int RowAt(int y, int gap, int pitch) noexcept {
    // Division truncates toward zero, so a y inside the top gap still gives row 0. A y above that
    // by a full pitch goes negative.
    return pitch > 0 ? (y - gap) / pitch : -1;
}

int ContentWidth(int widestRight, int clientWidth, int verticalBarRoom) noexcept {
    return std::min(65535, std::max(widestRight, clientWidth - verticalBarRoom));
}

int HorizontalMaximum(int verticalBarRoom, int contentWidth, int clientWidth, int textHeight) noexcept {
    const int overflow = verticalBarRoom + contentWidth - clientWidth;
    if (textHeight <= 0) {
        return 1;
    }
    // Rounds the overflow up to whole steps: an overflow of 50 with text height 16 gives 4 steps
    // and a maximum of 5.
    const int steps = overflow <= 0 ? 0 : (overflow + textHeight - 1) / textHeight;
    return steps + 1;
}

int CanvasLeft(int position, int maximum, int textHeight, int clientWidth, int contentWidth,
               int verticalBarRoom) noexcept {
    // The last position pins the right ends together. Any other position shifts left by one text
    // height per step past 1, so position 1 gives 0.
    if (position >= maximum && maximum > 1) {
        return clientWidth - contentWidth - verticalBarRoom;
    }
    return (1 - position) * textHeight;
}

} // namespace tree_layout
