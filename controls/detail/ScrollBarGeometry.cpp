#include "controls/detail/ScrollBarGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace scroll_bar_detail {

namespace {

// A real position count into int range first, so a tiny spacing can never
// make the conversion overflow.
int CeilToInt(double value) {
    const double up = std::ceil(value);
    if (!(up > INT_MIN)) {
        return INT_MIN;
    }
    if (up >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(up);
}

// A real length truncated to whole pixels. A bar with no room yet (no window,
// no rows: a division by zero) gives an infinity or NaN, which no integer
// conversion may see; any result is clamped to int range.
long long TruncateToPixels(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<long long>(value);
}

int ClampPosition(long long position, int maximum) {
    if (position < 1) {
        position = 1;
    }
    if (position > maximum) {
        position = maximum;
    }
    return static_cast<int>(position);
}

} // namespace

ScrollBarLayout LayoutScrollBar(int length, int thickness, int maximum, int contentSize, int position, int stepPixels,
                                double dpiFactor) {
    ScrollBarLayout layout;
    layout.Track = length - 2 * thickness - 2;
    long long thumb = 0;
    // No content yet (a list without rows, a window not laid out) sizes
    // nothing: the division below would give an infinity.
    if (contentSize > maximum && contentSize > 0) {
        thumb = TruncateToPixels(static_cast<double>(layout.Track) / contentSize *
                                 (static_cast<double>(contentSize) - maximum));
    } else {
        const long long step = TruncateToPixels(stepPixels * dpiFactor);
        thumb = layout.Track - static_cast<long long>(maximum) * step;
    }
    thumb = std::max<long long>(thumb, thickness);
    layout.ThumbLength = static_cast<int>(std::min<long long>(thumb, INT_MAX));
    // With a single position there is no travel: the thumb rests at the track's start.
    layout.PixelsPerPosition =
        maximum >= 2 ? static_cast<double>(layout.Track - layout.ThumbLength) / (maximum - 1) : 0.0;
    layout.Position = ClampPosition(position, maximum);
    layout.ThumbStart = static_cast<int>(std::lround((layout.Position - 1) * layout.PixelsPerPosition)) + thickness + 1;
    return layout;
}

ScrollBarHit HitTestScrollBar(int along, int thickness, int length, int thumbStart, int thumbLength) {
    if (along < thickness) {
        return ScrollBarHit::FirstBox;
    }
    if (along > length - thickness) {
        return ScrollBarHit::SecondBox;
    }
    if (along < thumbStart) {
        return ScrollBarHit::TrackBefore;
    }
    if (along > thumbStart + thumbLength) {
        return ScrollBarHit::TrackAfter;
    }
    return ScrollBarHit::Thumb;
}

int TrackClickPosition(int along, int thickness, int thumbStart, int thumbLength, double pixelsPerPosition) {
    const int offset = along < thumbStart ? along - thickness : along - thickness - thumbLength;
    if (pixelsPerPosition <= 0.0) {
        return 1;
    }
    return CeilToInt((offset - 1) / pixelsPerPosition);
}

int DragTargetPosition(int anchorPosition, int delta, double pixelsPerPosition, int maximum) {
    long long steps = 0;
    if (pixelsPerPosition > 0.0) {
        steps = CeilToInt(std::abs(static_cast<double>(delta)) / pixelsPerPosition);
    }
    const long long target = delta > 0 ? anchorPosition + steps : anchorPosition - steps;
    return ClampPosition(target, maximum);
}

int EndBoxInsets(int thickness, bool pressed, int insets[3]) {
    if (pressed) {
        insets[0] = thickness / 8;
        insets[1] = thickness / 4;
        insets[2] = static_cast<int>(thickness / 2.66);
        return 3;
    }
    insets[0] = static_cast<int>(thickness / 5.33);
    return 1;
}

} // namespace scroll_bar_detail
