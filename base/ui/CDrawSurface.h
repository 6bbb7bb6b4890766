#pragma once
// The drawing core of the painter: an off-screen image with GDI's drawing
// rules, so the controls' pixel layouts come out as designed:
// - `Rectangle` covers left..right-1 and top..bottom-1 (pen outline, brush fill);
// - `LineTo` leaves out its end pixel;
// - text is placed by its top-left corner, on a transparent background.
// Coordinates are logical pixels; the image holds size x device pixel ratio
// device pixels so text stays sharp on high-DPI screens.

#include "base/CWString.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <memory>

namespace rg_ui::detail {
struct SurfaceAccess;
}

struct DrawPoint {
    int x = 0;
    int y = 0;
};

struct TextExtent {
    int cx = 0;
    int cy = 0;
};

enum class PenStyle { Solid, Dot, Dash, Null };

// How a picture is put down: copied (a picture with alpha is blended by its
// own alpha), or copied leaving one colour transparent.
enum class PictureMode { Copy, TransparentColour };

class CDrawSurface {
public:
    CDrawSurface();
    virtual ~CDrawSurface();
    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    // Resizes the buffer; the old content is kept where it fits, the rest
    // takes the background colour.
    void SetSurfaceSize(int width, int height);
    void SetDevicePixelRatio(double ratio);
    int GetSurfaceWidth() const;
    int GetSurfaceHeight() const;
    double GetDevicePixelRatio() const noexcept;

    // Background colour; setting it clears the whole buffer to it.
    void SetBackColour(COLORREF colour);
    COLORREF GetBackColour() const noexcept;
    void Clear();
    void SetTextColour(COLORREF colour);
    COLORREF GetTextColour() const noexcept;
    void SetPen(COLORREF colour, int width = 1, PenStyle style = PenStyle::Solid);
    void SetPenColour(COLORREF colour);
    void SetPenStyle(PenStyle style);
    void SetPenWidth(int width);
    COLORREF GetPenColour() const noexcept;
    void SetBrushColour(COLORREF colour);
    void SetBrushEnabled(bool enabled);
    COLORREF GetBrushColour() const noexcept;
    bool IsBrushEnabled() const noexcept;
    // Font from a FontText; empty means the default "微软雅黑, 11, 0, 0, 0, 0, 0".
    void SetFontText(const CWString& fontText);
    const CWString& GetFontText() const noexcept;

    // Shapes (GDI coverage: right and bottom edges excluded).
    void FillRect(int left, int top, int right, int bottom, COLORREF colour);
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const DrawPoint* points, int count);
    void MoveTo(int x, int y);
    void LineTo(int x, int y); // the end pixel is not drawn; the current position moves there
    DrawPoint GetCurrentPosition() const noexcept;
    void SetPixel(int x, int y, COLORREF colour);

    // Text anchored at its top-left corner; "\r\n" or "\n" start new lines.
    // What else a name could hide is spelt out (base/ShownName.h); a name
    // drawn as one line is given as ShownName(name).
    void DrawText(int x, int y, const CWString& text);
    // Extent of the text as one line in the current font.
    TextExtent MeasureText(const CWString& text) const;
    // Height of one line of the current font.
    int GetLineHeight() const;

    // Pictures: natural size when width or height is 0 or less, else stretched.
    void DrawPicture(const rg_WeiTuDuiXiangLei& picture, int x, int y, int width = 0, int height = 0,
                     PictureMode mode = PictureMode::Copy, COLORREF transparent = 0);
    // Blends the picture with a constant opacity (0-255) on top of its own alpha.
    void AlphaBlendPicture(const rg_WeiTuDuiXiangLei& picture, int x, int y, int width, int height, int opacity);
    // Copies this surface's whole image onto another at (x, y).
    void CopyTo(CDrawSurface& target, int x = 0, int y = 0) const;
    // Copies a part of another surface onto this one.
    void CopyPartFrom(const CDrawSurface& source, int x, int y, int width, int height, int sourceX, int sourceY);

    COLORREF GetPixel(int x, int y) const;
    // A snapshot of the buffer (device pixels).
    rg_WeiTuDuiXiangLei GetImage() const;

protected:
    // Something was drawn: the window showing the buffer needs a repaint.
    virtual void OnSurfaceChanged() {}
    // Runs before every drawing or reading call: a surface that follows a
    // window's size resizes itself here.
    virtual void PrepareSurface() {}
    // The buffer's size as it is, without PrepareSurface.
    int BufferWidth() const noexcept;
    int BufferHeight() const noexcept;

private:
    friend struct rg_ui::detail::SurfaceAccess;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
