#pragma once
// Text measuring with one program-wide cache, shortening a text to a pixel
// width, and scaling lengths by the display's DPI factor. User-interface
// thread only.
//
// The cache is keyed by FontText and a 64-bit hash of the text; the painter
// passed in must already use the font its FontText names (the FontText only
// keys the cache). A measurement that yields no line height (no usable font)
// is returned but never cached, so a later call measures again.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CDrawSurface;
class CWinControl;

// The display scale the owner-drawn controls draw at: 0 until first needed,
// then DrawingScale() (DisplayScale, at least 1.0 unless lowered to fit the
// screen), and never changed again (tests
// put it back to 0 to pick up a new DisplayScale).
extern double DpiFactor;
// DpiFactor, initialising it first when it is still 0.
double GetDpiFactor();

// Measured to get a font's line height, and in place of an empty line.
inline constexpr const char16_t* LineHeightSample = u"巧aA纶";
inline constexpr const char16_t* EmptyLineSample = u"巧";

// The cache key of a text: over its UTF-16 code units as bytes.
std::uint64_t TextHash64(const void* bytes, std::size_t size);
std::uint64_t TextHash64(const CWString& text);
// (a & 0xFFFF) | ((b & 0xFFFF) << 16): a cache key built from two small numbers.
std::int32_t PackLowWords(int a, int b);

// Width of the text as one line. An empty fontText is first replaced, in the
// caller's variable, by the default FontText.
int MeasureTextWidth(const CDrawSurface& painter, const CWString& text, CWString& fontText);
// Height of the text as one line; an empty fontText keys the cache as it is.
int MeasureTextHeight(const CDrawSurface& painter, const CWString& text, const CWString& fontText);
// Measures a multi-line text: when `text` is not empty, `lines` is refilled
// from it (split at every "\r\n", empty lines kept); otherwise the lines in
// `lines` are measured. An empty line is measured as EmptyLineSample. Widths
// and heights are appended to the arrays; totalHeight = the heights plus
// lineGap between lines. Returns the widest line's width.
int MeasureTextBlock(const CDrawSurface& painter, CWString& fontText, rg_WenBenShuZuLei& lines,
                     rg_ZhengShuShuZuLei& widths, rg_ZhengShuShuZuLei& heights, int& totalHeight, int lineGap,
                     const CWString& text);

// Shortens the text in place to the longest prefix that fits
// maxWidth - dotsWidth and appends ".."; returns 1 when ".." was appended.
// A text that fits stays as it is (0); with no room even for "..", the text
// becomes empty (0). dotsWidth 0: the painter's width of "..". Uncached.
int TruncateTextToWidth(const CDrawSurface& painter, CWString& text, int maxWidth, int dotsWidth, int fontSize);
// `text` cut in its middle to fit maxWidth as `width` measures it: whole
// characters from its start and its end stay, "…" stands for what was taken
// out. The end keeps its last keptEnd code units (a name's extension), but
// never more than two thirds of what is kept, so two long names that differ
// only there never look the same. A text that fits comes back whole; with
// room for no character at all, "…".
CWString ElideMiddle(const CWString& text, int maxWidth, const std::function<int(const CWString&)>& width,
                     int keptEnd = 0);
// The code units at the end of a name that ElideMiddle should keep: its
// extension with the dot; 0 without one (".bashrc" has none).
int ExtensionLength(const CWString& name);
// Shortens the text in place in its middle (ElideMiddle, its end keeping
// keptEnd code units, or its extension for -1) to fit maxWidth in the
// painter's current font, measured as MeasurePainterTextWidth does; returns 1
// when it was shortened. With no room even for "…", the text becomes empty.
int ElideTextToWidth(const CDrawSurface& painter, CWString& text, int maxWidth, int fontSize, int keptEnd = -1);
// The text's width in the painter's current font, uncached; texts over 5000
// code units are estimated (EstimateTextWidth with factor 0.6).
int MeasurePainterTextWidth(const CDrawSurface& painter, const CWString& text, int fontSize);
// An estimate without any font: fontSize x n x d + 3.5 x d x n, truncated,
// with n the text's byte count in the system code page and d = DpiFactor x factor.
int EstimateTextWidth(const CWString& text, int fontSize, double factor);

// length x DpiFactor, truncated toward zero.
int ScaleByDpi(int length);

// Moves and sizes a child window only when its left, top (in the parent's
// client coordinates), width or height differs.
void MoveIfChanged(CWinControl& window, int left, int top, int width, int height);

// Test seam: forgets every cached extent.
void ResetTextExtentCacheForTests();
