#pragma once
// The combo box's geometry as pure functions, used by both its painting and
// its mouse handling: the parts of the face, the arrow squares, row heights,
// where the drop-down list goes and which row lies under the pointer. All
// lengths are logical pixels; integer divisions truncate as designed.

namespace combo_layout {

// The parts of the face, a band of `closedHeight` rows starting at `top`.
struct FaceLayout {
    int Top = 0;
    int Height = 0;
    // The text part ends here; the arrow starts here.
    int TextPartRight = 0;
    // Width of the icon and label cells left of the text part.
    int LeftPart = 0;
    // The inner edit box (modes other than list-only).
    int EditLeft = 0;
    int EditTop = 0;
    int EditWidth = 0;
    int EditHeight = 0;
    // The three arrow squares: side, left edge, first top, step between tops;
    // no arrow when ArrowSide is 0.
    int ArrowSide = 0;
    int ArrowLeft = 0;
    int ArrowTop = 0;
    int ArrowStep = 0;
};

// spacing: the scaled gap between parts; iconWidth: the widest item icon
// (0 for none); labelWidth: the measured label (0 for none).
FaceLayout ComputeFaceLayout(int clientWidth, int closedHeight, int top, int spacing, int iconWidth, int labelWidth,
                             bool noArrow);

// True when y lies on the face's rows.
inline bool IsOnFace(const FaceLayout& face, int y) {
    return y >= face.Top && y < face.Top + face.Height;
}

// One list row: the taller of the icons and the text line, plus the spacing.
inline int RowHeight(int iconHeight, int lineHeight, int spacing) {
    return (iconHeight > lineHeight ? iconHeight : lineHeight) + spacing;
}

// Rows that fit in a list of this height.
int VisibleRows(int listHeight, int spacing, int rowHeight);

struct ListPlacement {
    bool DropUp = false;
    int Height = 0;
};

// Where the list of `itemCount` rows goes for a face of closedHeight at
// `top` in a parent whose client area is parentHeight high: below when it
// fits there or there is more room below than above, else above; cut to the
// room on its side, never negative.
ListPlacement PlaceList(int top, int parentHeight, int closedHeight, int itemCount, int rowHeight, int spacing);

// The list row under the pointer (may lie past the last item), or -1 when
// the pointer is off the list's rows.
int RowAt(int y, int spacing, int rowHeight, int closedHeight, bool dropUp, int listHeight, int topIndex);

} // namespace combo_layout
