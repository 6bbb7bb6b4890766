/*
 * The window half of rg_painter, which shows the back buffer. PainterWidget handles each paint
 * event in two steps: it first calls PaintWindow with the exposed rectangle, which fires Paint so
 * the owner can draw into the buffer, and then copies the whole buffer image onto the widget at
 * its origin. While that handler runs, m_inPaint stops OnSurfaceChanged from asking for a repaint.
 * PrepareSurface runs before drawing and resizes the buffer and its pixel ratio to match the
 * widget.
 */
#include "base/ui/rg_painter.h"

#include "base/ui/detail/SurfaceAccess.h"
#include "base/ui/detail/WindowBridge.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

class PainterWidget final : public rg_ui::detail::NoKeyPropagation<QWidget> {
public:
    PainterWidget(rg_painter* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {
        // Every pixel comes from the buffer: no background fill first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect r = event->rect();
        // QRect's right() and bottom() are inclusive, so they are passed on exclusive: a rectangle
        // covering x 10..19 has right() 19 and is passed as 20.
        m_owner->PaintWindow(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        QPainter painter(this);
        // The buffer is drawn whole and opaque, which is why the constructor skips the background
        // fill.
        painter.drawImage(QPoint(0, 0), rg_ui::detail::SurfaceAccess::Image(*m_owner));
    }

private:
    rg_painter* m_owner;
};

} // namespace

rg_painter::rg_painter() = default;
rg_painter::~rg_painter() = default;

void rg_painter::CopyFrom(const rg_painter& other) {
    CWinControl::CopyFrom(other);
    m_doubleBuffered = other.m_doubleBuffered;
    SetBackColour(other.GetBackColour());
    SetTextColour(other.GetTextColour());
    SetPenColour(other.GetPenColour());
    SetBrushColour(other.GetBrushColour());
    SetBrushEnabled(other.IsBrushEnabled());
    SetFontText(other.GetFontText());
}

void rg_painter::SetFontText(const CWString& fontText) {
    CDrawSurface::SetFontText(fontText);
    // The window takes the font text back from the surface, not from the argument, so the two
    // always hold the same text.
    CWinControl::SetFontText(CDrawSurface::GetFontText());
}

QWidget* rg_painter::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new PainterWidget(this, parent);
}

void rg_painter::PrepareSurface() {
    QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    // The buffer follows the window, hidden or not (a hidden window gets no
    // resize events, so this asks at every drawing call).
    const double ratio = widget->devicePixelRatioF();
    if (ratio != GetDevicePixelRatio()) {
        SetDevicePixelRatio(ratio);
    }
    const QSize size = widget->size();
    if (size.width() != BufferWidth() || size.height() != BufferHeight()) {
        SetSurfaceSize(size.width(), size.height());
    }
}

void rg_painter::OnSurfaceChanged() {
    QWidget* widget = GetNativeWidget();
    // Without the m_inPaint check, drawing inside a Paint handler would schedule another paint,
    // which would fire Paint again.
    if (widget && !m_inPaint) {
        widget->update();
    }
}

void rg_painter::PaintWindow(int left, int top, int right, int bottom) {
    // Drawing inside the handler is shown by this very paint.
    m_inPaint = true;
    FireIfListening(Paint, left, top, right, bottom);
    m_inPaint = false;
}
