/*
 * Lays out tab heads left to right in rows, in display-scaled pixels truncated to whole pixels. A
 * layout takes a cursor from StartStrip, then calls PlaceNextHead once per head in index order,
 * each call moving the cursor past the head it placed and possibly down a row. The cursor's
 * LastRowTop, left by the last call, is what LineTopOf uses for the line under the strip, so it
 * must come after every head is placed.
 */
#include "controls/detail/TabStripLayout.h"

namespace tab_detail {

namespace {

int Scaled(double length, double scale) {
    return static_cast<int>(length * scale);
}

int EffectiveHeadHeight(const StripParams& params) {
    return params.HeadHeight < 1 ? 45 : params.HeadHeight;
}

} // namespace

int HeadWidth(const StripParams& params, int captionWidth, int pictureWidth, int pictureGap) {
    const double f = params.Scale;
    // Caption padding is 10 without a caption and 15 with one, scaled. Example: scale 1.5, caption
    // 60 wide, no padding, no picture: 22 + 0 + 60 = 82.
    int width = Scaled(captionWidth < 1 ? 10 : 15, f) + 2 * Scaled(params.ExtraPadding, f) + captionWidth;
    if (pictureWidth >= 0) {
        width += Scaled(pictureGap, f) + pictureWidth;
    }
    return width;
}

StripCursor StartStrip(const StripParams& params) {
    StripCursor cursor;
    cursor.X = Scaled(params.LeftMargin, params.Scale);
    cursor.Y = Scaled(1, params.Scale);
    return cursor;
}

HeadPlacement PlaceNextHead(StripCursor& cursor, const StripParams& params, int index, int width) {
    const double f = params.Scale;
    const int headHeight = EffectiveHeadHeight(params);
    HeadPlacement placed;
    const int n = params.HeadFitCount;
    // Example: ClientWidth 500, HeadFitCount 4: heads over 500 / 5 = 100 wide become (500 - 5 - 4
    // - 1) / 5 = 98.
    if (n > 0 && width > params.ClientWidth / (n + 1)) {
        // The padding goes in unscaled, as the heads were always narrowed.
        width = (params.ClientWidth - params.HeadPadding - n - 1) / (n + 1);
        placed.Narrowed = true;
    }
    if (cursor.X + width > params.ClientWidth) {
        // Head 0 never wraps, so a first head too wide stays on row one and is clipped below.
        if (index != 0 && params.WrapRows) {
            cursor.Y += Scaled(headHeight + 1, f);
            cursor.X = Scaled(5, f);
        }
        // A head still too wide after wrapping, or with wrapping off, is cut to the width left in
        // the row.
        if (cursor.X + width > params.ClientWidth) {
            width = params.ClientWidth - cursor.X;
        }
    }
    placed.Left = cursor.X;
    placed.Top = cursor.Y;
    placed.Width = width;
    placed.Height = Scaled(headHeight, f);
    cursor.X += Scaled(1, f) + width;
    cursor.LastRowTop = cursor.Y;
    return placed;
}

int LineTopOf(const StripParams& params, const StripCursor& cursor) {
    // Example: scale 1, head height 45, last row at 1: the line is at 45.
    return Scaled(EffectiveHeadHeight(params), params.Scale) + cursor.LastRowTop - 1;
}

} // namespace tab_detail
