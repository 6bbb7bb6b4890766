#pragma once
// Colour maths of the owner-drawn controls: the hue/saturation/luminance
// scale of 0 to 240, the contrast colour of a colour, and the text forms of a
// colour (ColourText). No state; any thread.
//
// A colour is a COLORREF (byte 0 red, byte 1 green, byte 2 blue); a web-order
// value has red in the highest of three bytes. Arithmetic is in double
// precision and every conversion to an integer truncates toward zero.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/ui/Colour.h"

#include <cstdint>

// Hue (0-239), saturation and luminance (0-240), in this order, in a new
// three-element array.
rg_ZhengShuShuZuLei RgbToHsl240(COLORREF colour);
// Any reals on the 0-240 scale; a hue of 240 or more (or -40 or less) is grey.
COLORREF Hsl240ToRgb(double hue, double saturation, double luminance);
// The contrast colour used for text on a colour of this hue, saturation and luminance.
COLORREF ShiftedHslColour(int hue, int saturation, int luminance);
// Exchanges byte 0 and byte 2, keeps byte 1, clears byte 3: colour <-> web order.
std::uint32_t ExchangeRedBlue(std::uint32_t value);

// "#RRGGBB" (web order, upper case); -1 gives the empty text; byte 3 is ignored.
CWString ColourToHexText(COLORREF colour);
// The hex digits after the first "#" (or the last six characters without
// one), pair by pair from byte 0 upward; see the colour texts' rules.
COLORREF HexTextToColour(const CWString& text);
// The low byte in decimal.
CWString ByteToDecimalText(std::int32_t value);
// prefix + a + "," + b + "," + c + ")".
CWString FormatColourTriple(const CWString& prefix, const CWString& a, const CWString& b, const CWString& c);

struct ColourTriple {
    bool Ok = false;
    std::int32_t First = 0;
    std::int32_t Second = 0;
    std::int32_t Third = 0;
};
// Three numbers between the first "(" and the ")" after it (or in the whole
// text when that holds none), separated by ","; empty items are dropped.
// Ok only with exactly three items.
ColourTriple ParseColourTriple(const CWString& text);
