#pragma once
// Placing the heads of the tab control in rows: pure arithmetic on the
// display scale, so layouts are the same on every screen of that scale.

#include <cstdint>

namespace tab_detail {

struct StripParams {
    double Scale = 1.0;  // the DPI factor
    int ClientWidth = 0; // of the control
    int HeadHeight = 45; // logical pixels; below 1 counts as 45
    int LeftMargin = 5;
    int ExtraPadding = 0;
    int HeadFitCount = 0;
    int HeadPadding = 5;
    int WrapRows = 0;
};

// Where the next head goes, and the top of the last row used.
struct StripCursor {
    int X = 0;
    int Y = 0;
    int LastRowTop = 0;
};

struct HeadPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Narrowed to fit HeadFitCount heads in a row: its caption becomes its tooltip.
    bool Narrowed = false;
};

// A head's width before it meets the row: padding around the caption plus
// the picture, if any (pictureWidth < 0: none).
int HeadWidth(const StripParams& params, int captionWidth, int pictureWidth, int pictureGap);

// The cursor at the start of a layout: (LeftMargin, 1), scaled.
StripCursor StartStrip(const StripParams& params);

// Places the head `index` of the given width and moves the cursor past it.
HeadPlacement PlaceNextHead(StripCursor& cursor, const StripParams& params, int index, int width);

// The top of the one-pixel line under the strip.
int LineTopOf(const StripParams& params, const StripCursor& cursor);

} // namespace tab_detail
