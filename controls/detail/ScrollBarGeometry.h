#pragma once
// Pure geometry of the owner-drawn scroll bar, shared by its painting and its
// mouse handling. Lengths are pixels along the bar; t is the thickness (the
// side of each end box) and L the length. The thumb travels over the track
// between the end boxes, t + 1 .. L - t - 1.

namespace scroll_bar_detail {

// What a press at a coordinate along the bar hits.
enum class ScrollBarHit { FirstBox, SecondBox, Thumb, TrackBefore, TrackAfter };

struct ScrollBarLayout {
    int Track = 0;                  // L - 2t - 2
    int ThumbLength = 0;            // at least t
    double PixelsPerPosition = 0.0; // 0 while Maximum < 2 (one position, no travel)
    int Position = 1;               // raised to 1, then lowered to Maximum
    int ThumbStart = 0;             // at the track's start while there is no travel
};

// stepPixels are logical pixels per position, scaled by dpiFactor (truncated)
// when contentSize does not exceed maximum.
ScrollBarLayout LayoutScrollBar(int length, int thickness, int maximum, int contentSize, int position, int stepPixels,
                                double dpiFactor);

ScrollBarHit HitTestScrollBar(int along, int thickness, int length, int thumbStart, int thumbLength);

// The position a press on the track jumps to: the offset into the track over
// PixelsPerPosition, rounded up (the bar's clamp brings it into range).
int TrackClickPosition(int along, int thickness, int thumbStart, int thumbLength, double pixelsPerPosition);

// The position a thumb drag reaches after the cursor moved by `delta`
// pixels along the bar since the press, clamped to 1 .. maximum.
int DragTargetPosition(int anchorPosition, int delta, double pixelsPerPosition, int maximum);

// The inset squares drawn in an end box: pressed, three (t/8, t/4, t/2.66);
// otherwise one (t/5.33). Returns how many of `insets` were filled.
int EndBoxInsets(int thickness, bool pressed, int insets[3]);

} // namespace scroll_bar_detail
