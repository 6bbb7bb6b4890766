/*
 * Computes the combo box geometry with stateless integer arithmetic. ComputeFaceLayout splits the
 * closed face into the icon and label cells, the text part, the edit box and the arrow squares.
 * PlaceList chooses the side and height of the drop-down list, and VisibleRows and RowAt convert
 * between list heights, pointer y and row indices.
 */
#include "controls/ComboLayout.h"

namespace combo_layout {

FaceLayout ComputeFaceLayout(int clientWidth, int closedHeight, int top, int spacing, int iconWidth, int labelWidth,
                             bool noArrow) {
    const int h = closedHeight;
    FaceLayout face;
    face.Top = top;
    face.Height = h;
    // With an arrow, the text part ends h/8 + h/4 before the right edge: a width of 200 and h of
    // 24 give 191.
    face.TextPartRight = noArrow ? clientWidth + h / 8 - 1 : clientWidth - h / 8 - h / 4;
    int left = iconWidth >= 1 ? iconWidth + 2 * spacing : 0;
    if (labelWidth > 0) {
        left += iconWidth >= 1 ? labelWidth + spacing : labelWidth + 2 * spacing;
    }
    face.LeftPart = left;
    face.EditLeft = left + 1;
    face.EditTop = top + 1;
    face.EditWidth = face.TextPartRight - h / 8 - left - 1;
    face.EditHeight = h - 2;
    // For h 24: side 6, gap 1, arrow top at top + (24 − 18 − 2)/2 = top + 2, and a step of 7.
    const int side = h / 4;
    if (!noArrow && side > 0) {
        const int gap = side / 6;
        face.ArrowSide = side;
        face.ArrowLeft = face.TextPartRight;
        face.ArrowTop = top + (h - 3 * side - 2 * gap) / 2;
        face.ArrowStep = side + gap;
    }
    return face;
}

int VisibleRows(int listHeight, int spacing, int rowHeight) {
    return rowHeight > 0 ? (listHeight - spacing / 2) / rowHeight : 0;
}

ListPlacement PlaceList(int top, int parentHeight, int closedHeight, int itemCount, int rowHeight, int spacing) {
    // long long keeps itemCount × rowHeight from overflowing int.
    const long long full = static_cast<long long>(itemCount) * rowHeight + spacing;
    const long long below = static_cast<long long>(parentHeight) - top;
    ListPlacement placement;
    long long height = 0;
    // For example, parent 600, top 100, closed 24 and full 300: below is 500, which is at least
    // 324, so the list opens down at height 300.
    if (below >= full + closedHeight) {
        height = full;
    } else if (top < below - closedHeight) {
        height = below - closedHeight;
    } else {
        placement.DropUp = true;
        height = full < top ? full : top;
    }
    placement.Height = height < 0 ? 0 : static_cast<int>(height);
    return placement;
}

int RowAt(int y, int spacing, int rowHeight, int closedHeight, bool dropUp, int listHeight, int topIndex) {
    // Rows of a list that opens down start below the face; rows of a list that opens up start at
    // 0.
    const int offset = y - spacing / 2 - (dropUp ? 0 : closedHeight);
    if (offset < 0 || (dropUp && offset > listHeight) || rowHeight <= 0) {
        return -1;
    }
    return offset / rowHeight + topIndex;
}

} // namespace combo_layout
