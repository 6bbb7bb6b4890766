#pragma once
// Pure geometry of the tree box: metrics, where each part of a row goes, the
// row under a point and the ranges of the scroll bars. Painting, hit-testing
// and the label editor place things through these functions. Lengths are
// device pixels unless a parameter says logical; `scale` is the display
// scale (at least 1.0).

namespace tree_layout {

// Marks a row part that was not drawn; it never hits.
inline constexpr int kNoPart = 0x7FFFFFFF;

// 15 x scale truncated, made odd so the glyph's cross has a middle.
int GlyphSizeFor(double scale) noexcept;
// The expand glyph in its cell of GlyphSizeFor(scale): a framed white box
// with a bar across, and a bar down when collapsed. At scale 1 the box spans
// 2..12 of the 15-pixel cell with bars of 7 through its middle; the insets,
// the line thickness and the bars follow the scale, so at scale 2 the mark is
// the scale-1 mark doubled, and at a scale below 1 plus and minus still
// differ. Rectangles are [left, right) x [top, bottom) from the cell's corner.
struct GlyphRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct ExpandGlyphParts {
    GlyphRect Box;    // outer edge of the frame
    int Line = 1;     // thickness of the frame and of the bars
    GlyphRect Across; // both states
    GlyphRect Down;   // collapsed only
};
ExpandGlyphParts LayoutExpandGlyph(int size, double scale) noexcept;
// The text height, or the setting (logical) x scale when it is at least 1;
// then at least the glyph, the text and the icon.
int ComputeRowHeight(int rowHeightSetting, int textHeight, int glyphSize, int iconSize, double scale) noexcept;
// Rows that start inside the client height, a cut last one included.
int ComputeVisibleRows(int clientHeight, int pitch) noexcept;
// Top of painted row i.
inline int RowTop(int row, int pitch, int gap) noexcept {
    return row * pitch + gap;
}
// A part of `size` centred in the row; a half pixel goes down.
inline int CentredTop(int rowTop, int rowHeight, int size) noexcept {
    const int room = rowHeight - size;
    return rowTop + (room >= 0 ? (room + 1) / 2 : room / 2);
}

struct RowMetrics {
    int GlyphSize = 0;
    int CheckSize = 0; // 0: no check boxes
    int IconSize = 0;
    int Gap = 6;
    int LeftOffset = 0;     // logical
    int LevelOneIndent = 0; // logical
    int NoCheckBoxLevel = -1;
    double Scale = 1.0;
};

// Left edges of a row's parts; CheckLeft is kNoPart when the level has no
// check box (or none are shown), IconLeft when there are no icons.
struct RowParts {
    int Indent = 0; // the glyph's left edge
    int CheckLeft = kNoPart;
    int IconLeft = kNoPart;
    int TextLeft = 0;
};
RowParts LayoutRow(const RowMetrics& metrics, int level) noexcept;
// The click area's left edge: the icon's, else the text's.
inline int HitLeftOf(const RowParts& parts) noexcept {
    return parts.IconLeft != kNoPart ? parts.IconLeft : parts.TextLeft;
}

// The painted row under y; the gap above the first row counts as row 0.
// May be negative or past the painted rows: callers check.
int RowAt(int y, int gap, int pitch) noexcept;
// left < x < left + width, with kNoPart never hit.
inline bool InPart(int x, int left, int width) noexcept {
    return left != kNoPart && x > left && x < left + width;
}
inline bool InSpan(int x, int left, int right) noexcept {
    return x > left && x < right;
}

// Content width: the widest row end, at least the visible width, at most 65535.
int ContentWidth(int widestRight, int clientWidth, int verticalBarRoom) noexcept;

// Vertical maximum for `rowCount` displayable rows.
inline int VerticalMaximum(int rowCount, int visibleRows, bool horizontalShown) noexcept {
    return rowCount - visibleRows + 2 + (horizontalShown ? 1 : 0);
}
// Horizontal maximum: the overflow in steps of the text height, plus one.
int HorizontalMaximum(int verticalBarRoom, int contentWidth, int clientWidth, int textHeight) noexcept;
// Canvas left edge at horizontal position p; the last position aligns the
// right ends exactly.
int CanvasLeft(int position, int maximum, int textHeight, int clientWidth, int contentWidth,
               int verticalBarRoom) noexcept;

} // namespace tree_layout
