#pragma once
// DisplayScale: the screen's logical DPI / 96, never below 1.0, unless
// start-up lowered it so the main window fits a small screen
// (FitDisplayScaleToWorkArea). It is 1.0 until the application object sets
// it once at start-up.

extern double DisplayScale;

// A designed length in logical pixels as used: value x DisplayScale + 0.5,
// truncated.
int DesignedPixels(double value) noexcept;

// The scale the owner-drawn controls draw their own parts at: DisplayScale
// raised to 1.0, except where start-up lowered it to fit the screen, so a
// lowered layout is drawn at its own scale throughout.
double DrawingScale() noexcept;

// Room a window manager's frame takes around a client area (title bar and
// borders, in logical pixels), kept free when a window's size is fitted to
// the work area before its real frame is known.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;
// The lowest scale a fitted layout is drawn at: below it texts would be
// unreadable, and a larger window than the screen is the lesser evil.
constexpr double kLowestFittedScale = 0.5;

// The scale at which a window of the designed client size (logical pixels)
// plus the frame allowance fits a work area: `scale` itself where it fits,
// else the largest multiple of 0.05 that fits, not below kLowestFittedScale.
double FittedDisplayScale(double scale, int designedWidth, int designedHeight, int areaWidth, int areaHeight) noexcept;

namespace rg_ui {

// Start-up, before the first window is made: lowers DisplayScale where a
// window of the designed client size would not fit the primary screen's
// work area, and makes the program's fonts smaller by the same ratio (they
// otherwise follow the screen's DPI, which the layout no longer does).
void FitDisplayScaleToWorkArea(int designedWidth, int designedHeight);

// What font sizes are multiplied by: 1.0, or the ratio by which start-up
// lowered DisplayScale.
double FontScale() noexcept;

} // namespace rg_ui
