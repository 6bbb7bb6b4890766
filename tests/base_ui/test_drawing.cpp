// The drawing core, fonts, bitmaps, SVG rendering and picture encoding.
#include "base/ui/CDrawSurface.h"
#include "base/ui/NativeFont.h"
#include "base/ui/Resources.h"
#include "base/ui/SvgDocument.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// COLORREF values are laid out as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00FF00;

struct PixelProbe {
    int x, y;
    COLORREF expected;
};

// Each mismatch names the table row and the pixel, so a failing case in a loop can be told apart
// from the others.
void ExpectPixels(const CDrawSurface& s, const std::vector<PixelProbe>& probes, const char* row) {
    for (const PixelProbe& p : probes) {
        EXPECT_EQ(s.GetPixel(p.x, p.y), p.expected) << row << " at (" << p.x << ", " << p.y << ")";
    }
}

// The size is set before the background colour; the 40 by 30 default is large enough for every
// probe in the tables below.
void FreshSurface(CDrawSurface& s, int w = 40, int h = 30) {
    s.SetSurfaceSize(w, h);
    s.SetBackColour(kWhite);
}

// Right and bottom are exclusive: (2, 3)-(10, 8) covers x 2 to 9 and y 3 to 7, so column 10 and
// row 8 stay white.
TEST(DrawSurface, RectangleCoversLeftToRightMinusOne) {
    struct Row {
        const char* name;
        int l, t, r, b;
        int penWidth;
        bool brush;
        std::vector<PixelProbe> probes;
    };
    // A 3-wide pen on (0, 0)-(12, 12) paints pixels 0 to 2 and 9 to 11 of each edge, inside the
    // rectangle, leaving fill from 3 to 8. With no pen the fill stops one pixel short, at x 8 and
    // y 6.
    const std::vector<Row> rows = {
        {"outline and fill",
         2,
         3,
         10,
         8,
         1,
         true,
         {{2, 3, kRed},
          {9, 3, kRed},
          {2, 7, kRed},
          {9, 7, kRed},
          {5, 5, kBlue},
          {10, 5, kWhite},
          {5, 8, kWhite},
          {1, 3, kWhite},
          {2, 2, kWhite}}},
        {"outline only", 2, 3, 10, 8, 1, false, {{2, 3, kRed}, {9, 7, kRed}, {5, 5, kWhite}, {10, 8, kWhite}}},
        {"thick pen stays inside",
         0,
         0,
         12,
         12,
         3,
         true,
         {{0, 0, kRed}, {2, 2, kRed}, {3, 3, kBlue}, {11, 11, kRed}, {9, 9, kRed}, {8, 8, kBlue}, {12, 12, kWhite}}},
        {"corners given swapped", 10, 8, 2, 3, 1, true, {{2, 3, kRed}, {9, 7, kRed}, {10, 8, kWhite}}},
        {"two pixels wide", 5, 5, 7, 7, 1, true, {{5, 5, kRed}, {6, 6, kRed}, {7, 7, kWhite}}},
        {"no pen fills one pixel less", 2, 3, 10, 8, 0, true, {{2, 3, kBlue}, {8, 6, kBlue}, {9, 7, kWhite}}},
    };
    for (const Row& row : rows) {
        CDrawSurface s;
        FreshSurface(s);
        // A width of 0 selects the Null style, so the no-pen row is drawn without an outline.
        s.SetPen(kRed, row.penWidth, row.penWidth == 0 ? PenStyle::Null : PenStyle::Solid);
        s.SetBrushColour(kBlue);
        s.SetBrushEnabled(row.brush);
        s.Rectangle(row.l, row.t, row.r, row.b);
        ExpectPixels(s, row.probes, row.name);
    }
}

TEST(DrawSurface, LineToLeavesOutItsEndPixel) {
    struct Row {
        const char* name;
        DrawPoint from, to;
        PenStyle style;
        std::vector<PixelProbe> probes;
    };
    // The dotted row shows the pattern: pixels 0 to 2 on, 3 to 5 off, 6 to 8 on, 9 off. Leftward
    // and vertical lines also leave out the pixel they end on.
    const std::vector<Row> rows = {
        {"horizontal", {2, 5}, {8, 5}, PenStyle::Solid, {{2, 5, kRed}, {7, 5, kRed}, {8, 5, kWhite}, {1, 5, kWhite}}},
        {"leftwards", {8, 5}, {2, 5}, PenStyle::Solid, {{8, 5, kRed}, {3, 5, kRed}, {2, 5, kWhite}}},
        {"vertical", {4, 1}, {4, 9}, PenStyle::Solid, {{4, 1, kRed}, {4, 8, kRed}, {4, 9, kWhite}}},
        {"diagonal", {0, 0}, {4, 4}, PenStyle::Solid, {{0, 0, kRed}, {3, 3, kRed}, {4, 4, kWhite}, {1, 0, kWhite}}},
        {"dotted: three on, three off",
         {0, 2},
         {12, 2},
         PenStyle::Dot,
         {{0, 2, kRed}, {2, 2, kRed}, {3, 2, kWhite}, {5, 2, kWhite}, {6, 2, kRed}, {8, 2, kRed}, {9, 2, kWhite}}},
        {"zero length draws nothing", {6, 6}, {6, 6}, PenStyle::Solid, {{6, 6, kWhite}}},
    };
    for (const Row& row : rows) {
        CDrawSurface s;
        FreshSurface(s);
        s.SetPen(kRed, 1, row.style);
        s.MoveTo(row.from.x, row.from.y);
        s.LineTo(row.to.x, row.to.y);
        ExpectPixels(s, row.probes, row.name);
        // The current position moves to the end point even though that pixel is left out, so a
        // following LineTo starts there.
        EXPECT_EQ(s.GetCurrentPosition().x, row.to.x) << row.name;
    }
}

// At a ratio of 2, the 10 by 8 logical surface has a 20 by 16 buffer; logical pixel (9, 7) covers
// device pixels 18 to 19 and 14 to 15, so both are outline red, and (17, 13) is fill.
TEST(DrawSurface, BufferHonoursTheDevicePixelRatio) {
    CDrawSurface s;
    s.SetDevicePixelRatio(2.0);
    FreshSurface(s, 10, 8);
    const rg_WeiTuDuiXiangLei image = s.GetImage();
    EXPECT_EQ(image.GetWidth(), 20);
    EXPECT_EQ(image.GetHeight(), 16);
    s.SetPen(kRed);
    s.SetBrushColour(kBlue);
    s.Rectangle(0, 0, 10, 8);
    const rg_WeiTuDuiXiangLei drawn = s.GetImage();
    EXPECT_EQ(drawn.GetPixelColour(19, 15), kRed) << "the outline covers the whole last logical pixel";
    EXPECT_EQ(drawn.GetPixelColour(18, 14), kRed);
    EXPECT_EQ(drawn.GetPixelColour(17, 13), kBlue);
    // GetPixel works in logical coordinates, so the same last pixel reads as (9, 7).
    EXPECT_EQ(s.GetPixel(9, 7), kRed);
}

TEST(DrawSurface, ConsecutiveLinesJoinWithoutGaps) {
    CDrawSurface s;
    FreshSurface(s);
    s.SetPen(kRed);
    s.MoveTo(1, 1);
    s.LineTo(6, 1);
    s.LineTo(6, 6);
    // The first line leaves out (6, 1), and the second line starts there and draws it, so the
    // corner has no gap; (6, 6) is the second line's left-out end.
    ExpectPixels(s, {{5, 1, kRed}, {6, 1, kRed}, {6, 5, kRed}, {6, 6, kWhite}}, "polyline");
}

TEST(DrawSurface, RoundedRectanglesAndPolygonsStayInsideTheirCorners) {
    CDrawSurface s;
    FreshSurface(s);
    s.SetPen(kRed);
    s.SetBrushColour(kBlue);
    // With an 8 by 8 corner ellipse, the corner pixel (0, 0) stays white while the middle of each
    // edge is outline; x 20 is outside because right is exclusive.
    s.RoundRect(0, 0, 20, 12, 8, 8);
    ExpectPixels(s, {{0, 0, kWhite}, {19, 11, kWhite}, {10, 0, kRed}, {0, 6, kRed}, {10, 6, kBlue}, {20, 6, kWhite}},
                 "rounded rectangle");
    const DrawPoint triangle[] = {{22, 2}, {38, 2}, {22, 18}};
    s.Polygon(triangle, 3);
    // (37, 17) lies past the edge from (38, 2) to (22, 18), so it stays white.
    ExpectPixels(s, {{22, 2, kRed}, {25, 5, kBlue}, {37, 17, kWhite}}, "polygon");
}

// Rows of the surface that hold any pixel other than the background.
std::vector<int> InkedRows(const CDrawSurface& s, int* minX) {
    // minX starts at the surface width, so any inked pixel lowers it; it stays at the width when
    // nothing is inked.
    std::vector<int> rows;
    *minX = s.GetSurfaceWidth();
    for (int y = 0; y < s.GetSurfaceHeight(); ++y) {
        bool inked = false;
        for (int x = 0; x < s.GetSurfaceWidth(); ++x) {
            if (s.GetPixel(x, y) != kWhite) {
                inked = true;
                *minX = std::min(*minX, x);
            }
        }
        if (inked) {
            rows.push_back(y);
        }
    }
    return rows;
}

TEST(DrawSurface, MultiLineTextIsAnchoredTopLeft) {
    CDrawSurface s;
    FreshSurface(s, 200, 120);
    // An empty font text selects the default font.
    s.SetFontText(u"");
    s.SetTextColour(0x000000);
    const int lineHeight = s.GetLineHeight();
    ASSERT_GT(lineHeight, 8);
    // The text is anchored at (10, 20); ink must start at or below 20 and within half a line of
    // it, and within 3 pixels to the right of x 10.
    s.DrawText(10, 20, u"巧纶\r\n真");
    int minX = 0;
    const std::vector<int> rows = InkedRows(s, &minX);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 20);
    EXPECT_LT(rows.front(), 20 + lineHeight / 2) << "the first line starts at the anchor, not above it";
    EXPECT_GE(minX, 10);
    EXPECT_LE(minX, 13);
    auto inkIn = [&](int from, int to) {
        for (int y : rows) {
            if (y >= from && y < to) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inkIn(20, 20 + lineHeight));
    EXPECT_TRUE(inkIn(20 + lineHeight, 20 + 2 * lineHeight)) << "the second line sits one line lower";
    // Two pixels of slack below the second line allow for glyphs that reach a little past the line
    // height.
    EXPECT_FALSE(inkIn(20 + 2 * lineHeight + 2, 120));
    const TextExtent one = s.MeasureText(u"巧纶");
    // A single line measures exactly one line height, and two characters measure wider than one.
    EXPECT_EQ(one.cy, lineHeight);
    EXPECT_GT(one.cx, s.MeasureText(u"巧").cx);
}

TEST(DrawSurface, PicturesCopyBlendAndKey) {
    // Pixels given to the bitmap are 0xAARRGGBB, unlike the COLORREF values read back from the
    // surface.
    rg_WeiTuDuiXiangLei picture = rg_WeiTuDuiXiangLei::Create(4, 4, 0xFF00FF00); // green, opaque
    picture.SetPixel(0, 0, 0xFFFF0000);                                          // one red pixel
    rg_WeiTuDuiXiangLei halfBlue = rg_WeiTuDuiXiangLei::Create(2, 2, 0x800000FF, true);

    CDrawSurface s;
    FreshSurface(s);
    s.DrawPicture(picture, 0, 0);
    s.DrawPicture(picture, 10, 0, 8, 8); // stretched
    // With green as the key colour, green pixels are not drawn, so only the red pixel lands, at
    // (20, 0), and (21, 1) keeps the white background.
    s.DrawPicture(picture, 20, 0, 0, 0, PictureMode::TransparentColour, kGreen);
    s.DrawPicture(halfBlue, 30, 0);
    ExpectPixels(s,
                 {{0, 0, kRed},
                  {3, 3, kGreen},
                  {4, 4, kWhite},
                  {17, 7, kGreen},
                  {18, 8, kWhite},
                  {20, 0, kRed},
                  {21, 1, kWhite}},
                 "pictures");
    // Half-opaque blue over white: blue stays near 255, and red drops to about half, 127.
    const COLORREF blended = s.GetPixel(30, 0);
    EXPECT_NEAR(GetBValue(blended), 255, 1);
    EXPECT_NEAR(GetRValue(blended), 127, 2) << "half blue over white";

    CDrawSurface target;
    FreshSurface(target);
    target.SetBackColour(kBlue);
    // The source's (0, 0) lands at (5, 5), and its green (3, 3) at (8, 8); (4, 4) is left with the
    // target's blue background.
    s.CopyTo(target, 5, 5);
    ExpectPixels(target, {{5, 5, kRed}, {4, 4, kBlue}, {8, 8, kGreen}}, "copied surface");
}

// A whole back buffer copied to a surface that it covers is shown there, not
// copied: the surface shows the buffer until it is drawn on itself, and
// drawing on it never reaches the buffer.
TEST(DrawSurface, WholeCopyShowsTheBufferUntilTheSurfaceIsDrawnOn) {
    CDrawSurface back, shown;
    FreshSurface(back);
    FreshSurface(shown);
    back.FillRect(0, 0, 40, 30, kRed);
    // The buffer and the surface are the same size and the copy is at (0, 0), so the surface now
    // shows the buffer rather than holding its own pixels.
    back.CopyTo(shown, 0, 0);
    ExpectPixels(shown, {{0, 0, kRed}, {39, 29, kRed}}, "shown after the copy");
    // The buffer's next frame, drawn before it is copied again.
    back.FillRect(0, 0, 20, 30, kGreen);
    ExpectPixels(shown, {{0, 0, kGreen}, {39, 29, kRed}}, "the buffer drawn on");
    back.CopyTo(shown, 0, 0);
    // Drawing on the shown surface gives it its own pixels: the buffer is not touched, and the
    // surface keeps what it showed outside the blue band.
    shown.FillRect(0, 0, 40, 10, kBlue);
    ExpectPixels(back, {{0, 0, kGreen}, {39, 29, kRed}, {39, 0, kRed}}, "the shown surface drawn on");
    ExpectPixels(shown, {{0, 0, kBlue}, {39, 0, kBlue}, {0, 29, kGreen}, {39, 29, kRed}}, "the shown surface itself");
    // Drawn on itself, it keeps its own pixels until the next whole copy.
    back.FillRect(0, 0, 40, 30, kWhite);
    ExpectPixels(shown, {{0, 29, kGreen}, {39, 29, kRed}}, "the buffer drawn on after the surface was");
    back.CopyTo(shown, 0, 0);
    ExpectPixels(shown, {{0, 0, kWhite}, {39, 29, kWhite}}, "copied again");
    // Clearing the shown surface leaves the buffer's pixels.
    back.SetPixel(5, 5, kRed);
    // Clearing gives the shown surface its background colour and does not reach the buffer's red
    // pixel.
    shown.Clear();
    ExpectPixels(shown, {{5, 5, kWhite}}, "the shown surface cleared");
    ExpectPixels(back, {{5, 5, kRed}}, "the buffer after the shown surface was cleared");
}

TEST(DrawSurface, ShownSurfaceKeepsItsPixelsWhenTheBufferGoes) {
    CDrawSurface shown;
    FreshSurface(shown);
    {
        CDrawSurface back;
        FreshSurface(back);
        back.FillRect(0, 0, 40, 30, kGreen);
        back.SetPixel(7, 3, kRed);
        back.CopyTo(shown, 0, 0);
    }
    // The shown surface keeps the pixels it was showing after the buffer is destroyed, and can
    // still be drawn on.
    ExpectPixels(shown, {{0, 0, kGreen}, {7, 3, kRed}, {39, 29, kGreen}}, "after the buffer was destroyed");
    shown.SetPixel(0, 0, kBlue);
    ExpectPixels(shown, {{0, 0, kBlue}, {7, 3, kRed}}, "drawn on afterwards");
}

// A buffer larger than the surface (a tree drawn wider than its window) is
// shown from its top-left corner; the surface still answers for its own size.
TEST(DrawSurface, LargerBufferIsShownCutToTheSurface) {
    struct Row {
        const char* name;
        int width, height; // the shown surface's new size after the copy
        std::vector<PixelProbe> probes;
    };
    const Row rows[] = {
        {"same size", 40, 30, {{39, 29, kRed}, {40, 0, 0xFFFFFFFF}, {0, 30, 0xFFFFFFFF}}},
        {"shrunk", 20, 10, {{19, 9, kRed}, {20, 0, 0xFFFFFFFF}, {0, 10, 0xFFFFFFFF}}},
        // What it showed is kept where it fits, as a copy would have left it.
        {"grown past the buffer", 70, 30, {{39, 29, kRed}, {40, 0, kWhite}, {69, 29, kWhite}, {70, 0, 0xFFFFFFFF}}},
    };
    for (const Row& row : rows) {
        CDrawSurface back, shown;
        FreshSurface(back, 60, 40);
        FreshSurface(shown);
        back.FillRect(0, 0, 60, 40, kRed);
        back.CopyTo(shown, 0, 0);
        shown.SetSurfaceSize(row.width, row.height);
        EXPECT_EQ(shown.GetSurfaceWidth(), row.width) << row.name;
        ExpectPixels(shown, row.probes, row.name);
        const rg_WeiTuDuiXiangLei image = shown.GetImage();
        EXPECT_EQ(image.GetWidth(), row.width) << row.name;
        EXPECT_EQ(image.GetHeight(), row.height) << row.name;
    }
}

// Resizing a surface that was never drawn on makes no image until it is used,
// and then one of the background colour at the last size.
TEST(DrawSurface, BlankSurfaceResizedTakesItsLastSize) {
    CDrawSurface s;
    s.SetBackColour(kBlue);
    // Only the last size, 50 by 20, counts; the blue background fills it, and x 50 reads as
    // outside.
    for (const int width : {100, 3, 50}) {
        s.SetSurfaceSize(width, 20);
    }
    ExpectPixels(s, {{0, 0, kBlue}, {49, 19, kBlue}, {50, 0, 0xFFFFFFFF}}, "blank");
    EXPECT_EQ(s.GetImage().GetWidth(), 50);
    s.SetPixel(1, 1, kRed);
    // Growing after a draw keeps the drawn pixel and fills the new area with the background
    // colour.
    s.SetSurfaceSize(60, 20);
    ExpectPixels(s, {{1, 1, kRed}, {59, 19, kBlue}}, "drawn on, then grown");
}

TEST(NativeFont, FlagsAreSetOnlyByExactlyOne) {
    struct Row {
        const char16_t* text;
        rg_ui::NativeFontDesc expected;
    };
    using S = rg_ui::NativeFontDesc;
    // The fields are face, size, bold, italic, underline, strikeout and angle. The second row
    // shows that S{} is the same as face 微软雅黑, size 11, no flags, angle 0. Flags are set only by
    // exactly "1", so 真, true and 2 leave them off; spaces around the face are trimmed, size 0
    // becomes 11, an empty face becomes 微软雅黑, and an angle below the int range is held at its
    // minimum.
    const std::vector<Row> rows = {
        {u"", S{}},
        {u"微软雅黑, 11, 0, 0, 0, 0, 0", S{}},
        {u"宋体, 9, 1, 0, 1, 0, 900", S{u"宋体", 9, true, false, true, false, 900}},
        {u"Arial, 12, 真, true, 1, 1, 0", S{u"Arial", 12, false, false, true, true, 0}},
        {u"Arial,14,1", S{u"Arial", 14, true, false, false, false, 0}},
        {u" Arial , 0, 2", S{u"Arial", 11, false, false, false, false, 0}},
        {u", 15", S{u"微软雅黑", 15, false, false, false, false, 0}},
        {u"Arial, 12, 0, 0, 0, 0, -99999999999", S{u"Arial", 12, false, false, false, false, -2147483647 - 1}},
    };
    for (const Row& row : rows) {
        const rg_ui::NativeFontDesc got = rg_ui::ParseNativeFontText(row.text);
        EXPECT_EQ(got.face, row.expected.face) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.size, row.expected.size) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.bold, row.expected.bold) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.italic, row.expected.italic) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.underline, row.expected.underline) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.strikeout, row.expected.strikeout) << CWString(row.text).ToUtf8();
        EXPECT_EQ(got.angle, row.expected.angle) << CWString(row.text).ToUtf8();
    }
}

TEST(NativeFont, WindowsFacesFallBackToCjkFaces) {
    // Windows face names map to Noto CJK faces, 微软雅黑 and the empty default to the sans face and 宋体
    // to the serif face; any other name is used as given.
    EXPECT_EQ(rg_ui::ResolvedFontFamily(u"微软雅黑, 11, 0, 0, 0, 0, 0"), u"Noto Sans CJK SC");
    EXPECT_EQ(rg_ui::ResolvedFontFamily(u""), u"Noto Sans CJK SC");
    EXPECT_EQ(rg_ui::ResolvedFontFamily(u"宋体, 9"), u"Noto Serif CJK SC");
    EXPECT_EQ(rg_ui::ResolvedFontFamily(u"DejaVu Sans, 9"), u"DejaVu Sans");
}

TEST(NativeFont, BoldChangesTheDrawing) {
    CDrawSurface plain;
    CDrawSurface bold;
    // 真 is not "1", so this font is not bold, and its measured width should be smaller than the
    // bold one's.
    plain.SetFontText(u"微软雅黑, 11, 真, 0, 0, 0, 0");
    bold.SetFontText(u"微软雅黑, 11, 1, 0, 0, 0, 0");
    EXPECT_LT(plain.MeasureText(u"WWWWWWWW").cx, bold.MeasureText(u"WWWWWWWW").cx);
}

// The 16 by 16 image has an opaque red bottom-right quadrant, a half-opaque blue top-left
// quadrant, and nothing in the top-right.
const char kSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="8" y="8" width="8" height="8" fill="#ff0000"/>
<rect x="0" y="0" width="8" height="8" fill="#0000ff" fill-opacity="0.5"/>
</svg>)";

TEST(SvgDocument, RendersAtRequestedSizesWithTheRightCorners) {
    auto document = rg_ui::SvgDocument::LoadFromData(kSvg, sizeof kSvg - 1);
    ASSERT_TRUE(document);
    for (int size : {16, 32}) {
        // A background of 0 leaves empty areas transparent; at 32 the same viewBox is scaled up,
        // so the corners keep the same colours.
        rg_ui::SvgBitmap bitmap = document->RenderToBitmap(size, size, 0);
        ASSERT_EQ(bitmap.Width(), size);
        ASSERT_EQ(bitmap.Height(), size);
        EXPECT_EQ(bitmap.GetPixel(size - 1, size - 1), 0xFFFF0000u) << size << ": bottom-right is opaque red";
        EXPECT_EQ(bitmap.GetPixel(size - 1, 0), 0u) << size << ": top-right stays transparent";
        bitmap.ConvertToRgba(true);
        // After the conversion the last pixel's first byte is red's 255, and GetPixel(0, 0)
        // reports alpha near 128 with blue at the full 255 rather than halved.
        EXPECT_EQ(bitmap.Data()[((size - 1) * size + size - 1) * 4 + 0], 255) << "red byte first";
        const std::uint32_t half = bitmap.GetPixel(0, 0);
        EXPECT_NEAR(static_cast<int>(half >> 24), 128, 1);
        EXPECT_EQ(half & 0xFF, 255u) << size << ": un-premultiplied blue is full";
    }
    rg_ui::SvgBitmap overWhite = document->RenderToBitmap(16, 16, 0xFFFFFFFF);
    // An opaque white background fills the empty top-right corner.
    EXPECT_EQ(overWhite.GetPixel(15, 0), 0xFFFFFFFFu);
}

TEST(SvgDocument, DataThatIsNoSvgDoesNotLoad) {
    const char junk[] = "<html>not an icon</html>";
    EXPECT_FALSE(rg_ui::SvgDocument::LoadFromData(junk, sizeof junk - 1));
    // A null pointer with zero size is rejected like any other data that is not an SVG.
    EXPECT_FALSE(rg_ui::SvgDocument::LoadFromData(nullptr, 0));
}

TEST(ImageEncoding, PngAndBmpDecodeToTheSamePixels) {
    auto document = rg_ui::SvgDocument::LoadFromData(kSvg, sizeof kSvg - 1);
    ASSERT_TRUE(document);
    rg_ui::SvgBitmap bitmap = document->RenderToBitmap(24, 24, 0);
    bitmap.ConvertToRgba(true);
    const std::vector<std::uint8_t> png = rg_ui::EncodePng(bitmap);
    ASSERT_GT(png.size(), 8u);
    // Byte 1 is the P of the PNG signature.
    EXPECT_EQ(png[1], 'P');
    const rg_WeiTuDuiXiangLei fromPng = rg_WeiTuDuiXiangLei::FromBytes(png);
    ASSERT_EQ(fromPng.GetWidth(), 24);
    EXPECT_TRUE(fromPng.HasAlpha());
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const std::uint32_t want = bitmap.GetPixel(x, y);
            const std::uint32_t got = fromPng.GetPixel(x, y);
            // Alpha must match at every pixel, but colour only at opaque pixels, where no alpha
            // rounding can change it.
            ASSERT_EQ(got >> 24, want >> 24) << x << "," << y;
            if ((want >> 24) == 255) {
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }

    rg_ui::SvgBitmap opaque = document->RenderToBitmap(24, 24, 0xFFFFFFFF);
    opaque.ConvertToRgba(true);
    const std::vector<std::uint8_t> bmp = rg_ui::EncodeBmp24(opaque);
    // A 54-byte header plus 24 by 24 pixels at 3 bytes each; 24 times 3 is 72, a multiple of 4, so
    // the rows need no padding.
    ASSERT_EQ(bmp.size(), 54u + 24u * 24u * 3u);
    EXPECT_EQ(bmp[0], 'B');
    // Offset 28 is the bits-per-pixel field of the BMP info header.
    EXPECT_EQ(bmp[28], 24) << "24 bits per pixel";
    const rg_WeiTuDuiXiangLei fromBmp = rg_WeiTuDuiXiangLei::FromBytes(bmp);
    EXPECT_FALSE(fromBmp.HasAlpha());
    EXPECT_EQ(fromBmp.GetPixel(23, 23), 0xFFFF0000u);
    EXPECT_EQ(fromBmp.GetPixel(23, 0), 0xFFFFFFFFu);
}

TEST(Bitmap, CopiesShareUntilOneWrites) {
    rg_WeiTuDuiXiangLei a = rg_WeiTuDuiXiangLei::Create(3, 3, 0xFF123456);
    // A copy shares the pixel store with the original until one of them writes.
    rg_WeiTuDuiXiangLei b = a;
    EXPECT_TRUE(a.SharesStoreWith(b));
    b.SetPixel(1, 1, 0xFF000000);
    EXPECT_FALSE(a.SharesStoreWith(b));
    EXPECT_EQ(a.GetPixel(1, 1), 0xFF123456u);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFF000000u);
    EXPECT_EQ(a.GetPixelColour(0, 0), RGB(0x12, 0x34, 0x56));
    // A read outside the bitmap returns 0.
    EXPECT_EQ(a.GetPixel(5, 5), 0u);
}

// The same icon bytes decoded for many controls are decoded once and shared;
// a control that draws on its copy keeps that to itself.
TEST(Bitmap, SameBytesDecodeToOneSharedPicture) {
    auto document = rg_ui::SvgDocument::LoadFromData(kSvg, sizeof kSvg - 1);
    ASSERT_TRUE(document);
    rg_ui::SvgBitmap rendered = document->RenderToBitmap(16, 16, 0);
    rendered.ConvertToRgba(true);
    const std::vector<std::uint8_t> png = rg_ui::EncodePng(rendered);
    rg_WeiTuDuiXiangLei first = rg_WeiTuDuiXiangLei::FromBytes(png);
    const rg_WeiTuDuiXiangLei second = rg_WeiTuDuiXiangLei::FromBytes(png);
    ASSERT_EQ(first.GetWidth(), 16);
    EXPECT_TRUE(first.SharesStoreWith(second));
    const ArgbPixel before = second.GetPixel(2, 2);
    // XOR with 0x00FFFFFF flips every colour bit and keeps alpha, so the written pixel surely
    // differs from before.
    first.SetPixel(2, 2, before ^ 0x00FFFFFFu);
    EXPECT_EQ(second.GetPixel(2, 2), before);
    // The shared decoded picture is not changed by the write to first, so decoding the same bytes
    // again still gives the original pixel.
    EXPECT_EQ(rg_WeiTuDuiXiangLei::FromBytes(png).GetPixel(2, 2), before) << "a later decoding";
    // Other bytes are other pictures.
    std::vector<std::uint8_t> other = rg_ui::EncodePng(document->RenderToBitmap(8, 8, 0));
    EXPECT_EQ(rg_WeiTuDuiXiangLei::FromBytes(other).GetWidth(), 8);
}

TEST(Bitmap, FromResourceDecodesRegisteredBytes) {
    const std::vector<std::uint8_t> png = rg_WeiTuDuiXiangLei::Create(5, 7, 0xFF00FF00).ToPng();
    // The PNG bytes are registered as RcData under id 90001, which FromResource then decodes;
    // 90002 is never registered, so it yields an empty picture.
    rg_ui::RegisterResource(rg_ui::ResourceKind::RcData, 90001, png);
    const rg_WeiTuDuiXiangLei picture = rg_WeiTuDuiXiangLei::FromResource(90001);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetHeight(), 7);
    EXPECT_TRUE(rg_WeiTuDuiXiangLei::FromResource(90002).IsEmpty());
    rg_ui::UnregisterResource(rg_ui::ResourceKind::RcData, 90001);
    // Unregistering removes the bytes, so looking up the id finds nothing.
    EXPECT_TRUE(rg_ui::FindResource(rg_ui::ResourceKind::RcData, 90001).empty());
}

} // namespace
