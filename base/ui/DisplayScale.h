#pragma once
// DisplayScale: the screen's logical DPI / 96, never below 1.0. It is 1.0
// until the application object sets it once at start-up.

extern double DisplayScale;

// A designed length in logical pixels as used: value x DisplayScale + 0.5,
// truncated.
int DesignedPixels(double value) noexcept;
