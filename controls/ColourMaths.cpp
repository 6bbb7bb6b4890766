/*
 * Converts colours between COLORREF, the 0–240 HSL scale, "#RRGGBB" hex text and comma-separated
 * triple text, keeping no state. RgbToHsl240 and Hsl240ToRgb are the two directions of the HSL
 * scale, and ShiftedHslColour moves each component by a fixed step with wrap-around before
 * converting back through Hsl240ToRgb. The hex writer and reader walk the bytes from byte 0
 * upward, so the text is in web order. ParseColourTriple relies on SplitTripleItems to pull out
 * the three numbers.
 */
#include "controls/ColourMaths.h"

#include "base/BoxedValues.h"
#include "base/NumberText.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero and keeps the low 8 bits; values far outside any
// colour (or not numbers at all) cannot overflow the conversion.
int LowByteOfTruncated(double value) {
    // NaN and infinity become 0 here, because converting them to an integer is undefined.
    if (!std::isfinite(value)) {
        return 0;
    }
    // The clamp keeps the long long conversion in range. Negative values wrap through two's
    // complement: -1.5 truncates to -1, and its low byte is 255.
    const double clamped = std::clamp(value, -9.0e15, 9.0e15);
    return static_cast<int>(static_cast<long long>(clamped) & 0xFF);
}

// Returns -1 for a character that is not a hex digit, which HexTextToColour tests.
int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

// Items of the text split at ",", trimmed, empty ones dropped.
rg_WenBenShuZuLei SplitTripleItems(const CWString& text) {
    rg_WenBenShuZuLei items;
    int start = 0;
    for (;;) {
        const int comma = text.Find(u',', start);
        CWString item = text.Mid(start, comma < 0 ? -1 : comma - start);
        item.Trim();
        if (!item.IsEmpty()) {
            items.Add(std::move(item));
        }
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    return items;
}

} // namespace

// Hue is found as a sextant from 0 to 6 and scaled by 40; saturation and luminance are scaled by
// 240. Pure red (255,0,0) gives max 1, min 0, l 0.5, s 1, h 0, so the result is 0, 240, 120.
rg_ZhengShuShuZuLei RgbToHsl240(COLORREF colour) {
    const double r = GetRValue(colour) / 255.0;
    const double g = GetGValue(colour) / 255.0;
    const double b = GetBValue(colour) / 255.0;
    const double max = std::max(std::max(r, g), b);
    const double min = std::min(std::min(r, g), b);
    const double d = max - min;
    const double l = (max + min) * 0.5;
    double h = 0.0;
    double s = 0.0;
    // A grey (max equals min) keeps hue and saturation at 0, so nothing divides by a zero d.
    if (std::fabs(d) >= 0.000001) {
        s = l <= 0.5 ? d / (max + min) : d / (2.0 - max - min);
        const double rc = (max - r) / d;
        const double gc = (max - g) / d;
        const double bc = (max - b) / d;
        if (r == max) {
            h = bc - gc;
        } else if (g == max) {
            h = 2.0 + rc - bc;
        } else {
            h = 4.0 + gc - rc;
        }
        // Magenta (255,0,255) takes the red branch with bc 0 and gc 1, so h is -1; it wraps to 5,
        // which scales to a hue of 200.
        if (h < 0.0) {
            h += 6.0;
        }
    }
    rg_ZhengShuShuZuLei triple;
    triple.Add(static_cast<std::int32_t>(h * 40.0));
    triple.Add(static_cast<std::int32_t>(s * 240.0));
    triple.Add(static_cast<std::int32_t>(l * 240.0));
    return triple;
}

// q is the brightest channel and p = 2l − q the darkest; the hue's sextant decides which channel
// sits at q, which at p, and which ramps between them by f. For example, 0,240,120 gives q 1, p 0,
// sextant 0 and f 0, so the result is RGB(255,0,0).
COLORREF Hsl240ToRgb(double hue, double saturation, double luminance) {
    const double h = hue / 240.0;
    const double s = saturation / 240.0;
    const double l = luminance / 240.0;
    const double q = l <= 0.5 ? (s + 1.0) * l : (s + l) - s * l;
    double red = l;
    double green = l;
    double blue = l;
    // When q is not above 0 (luminance 0, or negative inputs), all three channels stay at l.
    if (q > 0.0) {
        const double p = l + l - q;
        const double h6 = h * 6.0;
        const double i = std::trunc(h6);
        const double f = h6 - i;
        const double v = ((q - p) / q) * q * f;
        const double rise = p + v;
        const double fall = q - v;
        // A hue between -40 and 0 truncates to a sextant of 0, so it lands in case 0 with a
        // negative f.
        switch (i >= 0.0 && i <= 5.0 ? static_cast<int>(i) : -1) {
        case 0:
            red = q, green = rise, blue = p;
            break;
        case 1:
            red = fall, green = q, blue = p;
            break;
        case 2:
            red = p, green = q, blue = rise;
            break;
        case 3:
            red = p, green = fall, blue = q;
            break;
        case 4:
            red = rise, green = p, blue = q;
            break;
        case 5:
            red = q, green = p, blue = fall;
            break;
        default:
            break; // a hue outside the circle is grey of that luminance
        }
    }
    // A channel outside 0–1 wraps instead of saturating: 1.2 × 255 = 306 keeps the byte 50.
    return RGB(LowByteOfTruncated(red * 255.0), LowByteOfTruncated(green * 255.0), LowByteOfTruncated(blue * 255.0));
}

// Each component steps by a fixed amount and wraps on the 240 scale; long long keeps the sums from
// overflowing int. For example, (200, 220, 50) becomes (20, 20, 200).
COLORREF ShiftedHslColour(int hue, int saturation, int luminance) {
    const long long h = hue + 60LL <= 240 ? hue + 60LL : hue - 180LL;
    const long long s = saturation + 40LL <= 240 ? saturation + 40LL : saturation - 200LL;
    const long long l = luminance - 90LL >= 0 ? luminance - 90LL : luminance + 150LL;
    return Hsl240ToRgb(static_cast<double>(h), static_cast<double>(s), static_cast<double>(l));
}

// For example, 0x00112233 becomes 0x00332211.
std::uint32_t ExchangeRedBlue(std::uint32_t value) {
    return ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
}

CWString ColourToHexText(COLORREF colour) {
    // The all-ones value is the -1 that the header maps to empty text.
    if (colour == 0xFFFFFFFFu) {
        return {};
    }
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    CWString text = CWString::Const(u"#");
    // The shifts 0, 8 and 16 write red first, so RGB(0x12,0x34,0x56), stored as 0x563412, becomes
    // "#123456".
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned byte = (colour >> shift) & 0xFFu;
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

COLORREF HexTextToColour(const CWString& text) {
    const int hash = text.Find(u'#');
    const CWString digits = hash >= 0 ? text.Mid(hash + 1) : text.Right(6);
    std::uint32_t value = 0;
    // An odd trailing digit is ignored. Up to four pairs are read, so an eight-digit text also
    // fills byte 3.
    const int pairs = std::min(digits.GetLength() / 2, 4);
    for (int i = 0; i < pairs; ++i) {
        const int high = HexDigitValue(digits[2 * i]);
        const int low = HexDigitValue(digits[2 * i + 1]);
        // A pair whose low digit is not hex gives 0xFF. A bad high digit alone becomes F, so "G5"
        // gives 0xF5 and "5G" gives 0xFF.
        unsigned byte = 0xFF;
        if (low >= 0) {
            byte = ((high >= 0 ? static_cast<unsigned>(high) : 0xFu) << 4) | static_cast<unsigned>(low);
        }
        value |= byte << (8 * i);
    }
    return value;
}

// For example, 300 gives "44" and -1 gives "255".
CWString ByteToDecimalText(std::int32_t value) {
    return IntToText(value & 0xFF);
}

CWString FormatColourTriple(const CWString& prefix, const CWString& a, const CWString& b, const CWString& c) {
    CWString text = prefix;
    text += a;
    text += u",";
    text += b;
    text += u",";
    text += c;
    text += u")";
    return text;
}

ColourTriple ParseColourTriple(const CWString& text) {
    rg_ZhengShuLei position(0);
    const CWString inner =
        ExtractBetween(text, CWString::Const(u"("), CWString::Const(u")"), position, false, false, nullptr);
    rg_WenBenShuZuLei items = SplitTripleItems(inner);
    // Nothing usable was found inside the parentheses (there were none, or they held only blanks),
    // so the whole text is split instead; for example, "10, 20,30" still parses.
    if (items.IsEmpty()) {
        items = SplitTripleItems(text);
    }
    ColourTriple triple;
    if (items.GetCount() != 3) {
        return triple;
    }
    triple.Ok = true;
    triple.First = TextToInt(items.GetAt(0).View());
    triple.Second = TextToInt(items.GetAt(1).View());
    triple.Third = TextToInt(items.GetAt(2).View());
    return triple;
}
