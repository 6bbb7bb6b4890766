#pragma once
// Colours as the program stores them: 32-bit COLORREF, 0x00BBGGRR.

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) noexcept {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) noexcept {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) noexcept {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) noexcept {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The system button face colour (GetSysColor(COLOR_BTNFACE)).
constexpr COLORREF kButtonFaceColour = 0xF0F0F0;

// Pixels as 32-bit 0xAARRGGBB values (not premultiplied), as pixel access hands them out.
using ArgbPixel = std::uint32_t;
constexpr ArgbPixel ArgbFromColour(COLORREF c, int alpha = 255) noexcept {
    return (static_cast<ArgbPixel>(alpha & 0xFF) << 24) | (static_cast<ArgbPixel>(GetRValue(c)) << 16) |
           (static_cast<ArgbPixel>(GetGValue(c)) << 8) | static_cast<ArgbPixel>(GetBValue(c));
}
constexpr COLORREF ColourFromArgb(ArgbPixel p) noexcept {
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}
constexpr int AlphaOfArgb(ArgbPixel p) noexcept {
    return static_cast<int>(p >> 24);
}
