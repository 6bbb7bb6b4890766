#pragma once
// rg_painter: the platform's drawing surface, a child window with a back
// buffer. Drawing calls go to the buffer (CDrawSurface) with or without a
// window; the window shows the buffer. When the window needs painting, the
// Paint event hands over the rectangle to redraw first, so the owner can
// draw into the buffer before it is shown.

#include "base/ui/CDrawSurface.h"
#include "base/ui/CWinControl.h"

class rg_painter : public CWinControl, public CDrawSurface {
    RG_OBJECT(rg_painter, CWinControl, u"rg_runtime::rg_painter")

public:
    rg_painter();
    ~rg_painter() override;
    // The window part, the double-buffering flag and the drawing state
    // (colours, pen, brush, font); never the pixels or the bindings.
    void CopyFrom(const rg_painter& other);

    // Double buffering: the window always shows the finished buffer. Kept
    // for the design's calls; switching it off changes nothing visible.
    void SetDoubleBuffered(bool on) noexcept { m_doubleBuffered = on; }
    bool IsDoubleBuffered() const noexcept { return m_doubleBuffered; }

    // The font of the drawing (and of the window).
    void SetFontText(const CWString& fontText);
    const CWString& GetFontText() const noexcept { return CDrawSurface::GetFontText(); }

    // Copies the whole buffer onto another painter and shows it there.
    void CopyImageTo(rg_painter& target, int x = 0, int y = 0) const { CopyTo(target, x, y); }

    // (left, top, right, bottom) of the part to redraw, logical pixels.
    EventSlot<int, int, int, int, int> Paint;

    // Called by the window when it paints (layer use).
    void PaintWindow(int left, int top, int right, int bottom);

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void OnSurfaceChanged() override;
    void PrepareSurface() override;

private:
    bool m_doubleBuffered = true;
    bool m_inPaint = false;
};
