/*
 * Carries out the steps that owner-drawn controls share: resolving special colour values, setting
 * up tooltips and the hidden drawing painter, creating children at designer coordinates, gating
 * paint, applying a font with a cached line height, hover polling, starting destruction and
 * drawing the dotted focus mark. None of these functions keeps state of its own. Hover polling
 * keeps its state in the caller's timer and HoverAnchor, so StartHoverPolling must run from a
 * mouse message before IsCursorInsideClient is asked on each tick. FocusMarkPlace computes the
 * rectangle that DrawFocusMark then draws.
 */
#include "controls/OwnerDrawnFrame.h"

#include "base/ui/CWinControl.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/NativeFont.h"
#include "base/ui/TooltipStyle.h"
#include "controls/TextMeasure.h"

namespace {

constexpr COLORREF kTooltipTextColour = 0x008000;
constexpr double kTooltipMargin = 3.0;

} // namespace

// The owner colour is put in first, so an OwnerColour of kColourButtonFace also ends as the button
// face colour. For example, 0xFF000000 with owner 0xFFFFFFFF yields kButtonFaceColour.
COLORREF ResolveOwnerColour(COLORREF colour, COLORREF ownerColour) noexcept {
    if (colour == kColourOfOwner) {
        colour = ownerColour;
    }
    return colour == kColourButtonFace ? kButtonFaceColour : colour;
}

COLORREF ResolveStateColour(const COLORREF* stateColours, int count, int state, COLORREF builtInDefault,
                            COLORREF ownerColour) noexcept {
    if (!stateColours || count <= 0) {
        return ResolveOwnerColour(builtInDefault, ownerColour);
    }
    // A state out of range reads slot 0 instead of reading past the array: state 5 with count 3
    // takes stateColours[0].
    COLORREF colour = stateColours[state >= 0 && state < count ? state : 0];
    // The fallback goes at most two steps, to the normal entry and then to the built-in default.
    // Whatever it picks still goes through owner resolution.
    if (colour == kColourAsNormal) {
        colour = stateColours[0];
        if (colour == kColourAsNormal) {
            colour = builtInDefault;
        }
    }
    return ResolveOwnerColour(colour, ownerColour);
}

void StyleControlTooltip(CWinControl& control) {
    // The margin is rounded to the nearest pixel: at DisplayScale 1.5, 1.5 x 3 + 0.5 = 5.0 gives
    // 5.
    rg_ui::SetTooltipStyle(control, kTooltipTextColour, static_cast<int>(DisplayScale * kTooltipMargin + 0.5));
}

void PrepareDrawingPainter(rg_painter& painter) {
    painter.SetDoubleBuffered(true);
    painter.Show(false);
    painter.SetFontText(CWString::Const(rg_ui::kDefaultFontText));
}

bool CreateChildAtDesign(CWinControl& child, CWinControl& parent, int left, int top, int width, int height, int id) {
    return child.Create(&parent, DesignedPixels(left), DesignedPixels(top), DesignedPixels(width),
                        DesignedPixels(height), id);
}

bool CanPaintControl(const CWinControl& control, int ready, int drawingEnabled) {
    return ready != 0 && drawingEnabled != 0 && control.HasWindow();
}

int ApplyControlFont(rg_painter& drawingPainter, const CWString& fontText) {
    if (!fontText.IsEmpty()) {
        drawingPainter.SetFontText(fontText);
    }
    // The height is measured even when fontText is empty; it is then cached under the empty text's
    // slot, with whatever font the painter already had.
    return MeasureTextHeight(drawingPainter, CWString::Const(LineHeightSample), fontText);
}

bool StartHoverPolling(rg_timer& timer, HoverAnchor& anchor, int clientX, int clientY) {
    // A running timer means polling is already anchored; returning false keeps the first anchor
    // rather than replacing it with a later message's position.
    if (timer.IsRunning()) {
        return false;
    }
    // This is the cursor position of the message being handled, not the current one, so it
    // describes the same moment as clientX and clientY.
    const rg_ui::CursorPosition cursor = rg_ui::GetMessageCursorPosition();
    anchor = {clientX, clientY, cursor.x, cursor.y};
    timer.SetInterval(kHoverPollMilliseconds);
    return true;
}

bool IsCursorInsideClient(const HoverAnchor& anchor, int width, int height) {
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    // Client position = the anchor's client position + how far the cursor has moved on screen
    // since then. long long keeps the sums from overflowing int. Example: anchor (10,5) at screen
    // (300,200) with the cursor now at (320,190) gives (30,-5), which is outside because y < 0.
    const long long x = static_cast<long long>(anchor.MouseX) + cursor.x - anchor.CursorX;
    const long long y = static_cast<long long>(anchor.MouseY) + cursor.y - anchor.CursorY;
    return x >= 0 && x <= width && y >= 0 && y <= height;
}

void BeginControlDestruction(CBaseObject& control, CEventReceiverHandle& receiver) {
    // The mark is set before detaching, so any BindToMember thunk already on its way sees
    // IsBeingDestroyed and skips the member call.
    control.MarkBeingDestroyed();
    receiver.Detach();
}

FocusMarkRect FocusMarkPlace(int left, int top, int right, int bottom, double scale, int inset) noexcept {
    // Scales below 1 count as 1, so the inset never drops below its design value. Inset 3 at scale
    // 1.25 gives 3.75 + 0.5, truncated to 4.
    const int scaled = static_cast<int>(inset * (scale < 1.0 ? 1.0 : scale) + 0.5);
    FocusMarkRect r{left + scaled, top + scaled, right - scaled, bottom - scaled};
    // A control too small for the inset still shows a mark along its edges.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) {
        r = FocusMarkRect{left, top, right, bottom};
    }
    return r;
}

void DrawFocusMark(CDrawSurface& surface, int left, int top, int right, int bottom, COLORREF colour,
                   double scale, int inset) {
    const FocusMarkRect r = FocusMarkPlace(left, top, right, bottom, scale, inset);
    // The area without any inset can itself be under 2 pixels wide or tall; then no mark is drawn
    // at all.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) {
        return;
    }
    surface.SetPen(colour, 1, PenStyle::Dot);
    // The four lines stop one pixel short of the exclusive right and bottom edges, and the last
    // one returns to the start point to close the loop.
    surface.MoveTo(r.Left, r.Top);
    surface.LineTo(r.Right - 1, r.Top);
    surface.LineTo(r.Right - 1, r.Bottom - 1);
    surface.LineTo(r.Left, r.Bottom - 1);
    surface.LineTo(r.Left, r.Top);
    // The pen is reset to solid so the dotted style does not carry into later drawing on the same
    // surface.
    surface.SetPenStyle(PenStyle::Solid);
}
