#include "base/ui/CDrawSurface.h"

#include "base/ShownName.h"
#include "base/ui/NativeFont.h"
#include "base/ui/detail/BitmapStore.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/SurfaceAccess.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

using rg_ui::detail::BitmapAccess;
using rg_ui::detail::ToQColor;
using rg_ui::detail::ToQString;

struct CDrawSurface::Impl {
    CDrawSurface* surface = nullptr;
    QImage image;
    int width = 0;
    int height = 0;
    double ratio = 1.0;
    COLORREF back = 0xFFFFFF;
    COLORREF text = 0x000000;
    COLORREF penColour = 0x000000;
    int penWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    COLORREF brush = 0xFFFFFF;
    bool brushOn = true;
    CWString fontText = CWString::Const(rg_ui::kDefaultFontText);
    QFont font;
    // Every pixel holds the background colour. A blank buffer that changes
    // size or scale is dropped and made again at the next drawing call (a
    // null image then stands for it), so the sizes a window passes through
    // while it is laid out cost no allocation.
    bool blank = true;
    // The size was set but the image is made later: measuring text then
    // asks an image, as it would with the buffer made.
    bool deferred = false;
    // A surface that a whole buffer was copied to shows that buffer's pixels
    // instead of holding a copy (a shown window's surface and its back
    // buffer): it takes a copy only when it is drawn on itself. While it is
    // linked, `image` is spare room kept for that copy, possibly none.
    Impl* shownFrom = nullptr;
    std::vector<Impl*> shownOn;
    int angle = 0;
    DrawPoint position;
    // Kept open between drawing calls; ended before the image is read or resized.
    std::optional<QPainter> painter;

    explicit Impl(CDrawSurface* owner) : surface(owner) {
        rg_ui::NativeFontDesc desc = rg_ui::ParseNativeFontText(fontText);
        font = rg_ui::detail::ToQFont(desc);
        angle = desc.angle;
    }

    ~Impl() {
        Unlink();
        // Surfaces showing this buffer keep what they show.
        const std::vector<Impl*> shown = shownOn;
        for (Impl* other : shown) {
            other->Materialize();
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void End() { painter.reset(); }

    int DeviceWidth() const { return std::max(1, static_cast<int>(std::ceil(std::max(width, 1) * ratio))); }
    int DeviceHeight() const { return std::max(1, static_cast<int>(std::ceil(std::max(height, 1) * ratio))); }
    bool ImageFits() const {
        return !image.isNull() && image.width() == DeviceWidth() && image.height() == DeviceHeight() &&
               image.devicePixelRatio() == ratio;
    }

    // Whether `from` can be shown in place of this surface's own pixels: the
    // same scale and at least this surface's size (a copy would cut it).
    bool Covers(const Impl& from) const { return from.ratio == ratio && from.width >= width && from.height >= height; }

    void LinkTo(Impl* from) {
        if (shownFrom == from) {
            return;
        }
        Unlink();
        shownFrom = from;
        from->shownOn.push_back(this);
    }

    void Unlink() {
        if (!shownFrom) {
            return;
        }
        auto& list = shownFrom->shownOn;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        shownFrom = nullptr;
        if (!ImageFits()) {
            image = QImage();
            deferred = true;
        }
        blank = image.isNull();
    }

    // A linked surface about to be drawn on takes its own copy of what it
    // shows, as the copy that linked it would have left it.
    void Materialize() {
        if (!shownFrom) {
            return;
        }
        Impl* from = shownFrom;
        from->End();
        const QImage pixels = from->EnsureImage();
        Unlink();
        if (!ImageFits() || !image.isDetached()) {
            QImage fresh(DeviceWidth(), DeviceHeight(), QImage::Format_ARGB32_Premultiplied);
            fresh.setDevicePixelRatio(ratio);
            fresh.fill(ToQColor(back));
            image = std::move(fresh);
        }
        QPainter copy(&image);
        copy.setRenderHint(QPainter::SmoothPixmapTransform, false);
        copy.drawImage(QRect(0, 0, from->width, from->height), pixels);
        blank = false;
        deferred = false;
    }

    // The pixels this surface shows: a linked one's come from its buffer
    // (larger by at most what lies outside this surface).
    const QImage& Pixels() {
        if (shownFrom) {
            if (Covers(*shownFrom)) {
                shownFrom->End();
                return shownFrom->EnsureImage();
            }
            Materialize();
        }
        return EnsureImage();
    }

    QPainter& Painter() {
        surface->PrepareSurface();
        if (!painter) {
            Materialize();
            EnsureImage();
            painter.emplace(&image);
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setRenderHint(QPainter::TextAntialiasing, true);
        }
        blank = false;
        return *painter;
    }

    const QImage& EnsureImage() {
        if (image.isNull()) {
            Allocate();
        }
        return image;
    }

    void Allocate() {
        // A zero-sized window still gets one pixel so painting never fails.
        QImage fresh(DeviceWidth(), DeviceHeight(), QImage::Format_ARGB32_Premultiplied);
        fresh.setDevicePixelRatio(ratio);
        fresh.fill(ToQColor(back));
        if (!image.isNull() && !blank) {
            QPainter copy(&fresh);
            copy.drawImage(QPoint(0, 0), image);
        } else {
            blank = true;
        }
        image = std::move(fresh);
        deferred = false;
    }

    // Drops a blank image: the next drawing call makes one of the new size.
    void Defer() {
        image = QImage();
        blank = true;
        deferred = true;
    }

    QPen Pen() const {
        if (penStyle == PenStyle::Null) {
            return QPen(Qt::NoPen);
        }
        QPen pen(ToQColor(penColour));
        pen.setWidth(std::max(1, penWidth));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (penStyle == PenStyle::Dot) {
            pen.setDashPattern({3.0, 3.0});
        } else if (penStyle == PenStyle::Dash) {
            pen.setDashPattern({18.0, 6.0});
        }
        return pen;
    }

    // The pixels of a one-pixel line from a to b without b (Bresenham, as GDI
    // steps it), skipping the gaps of a styled pen.
    std::vector<QPoint> LinePixels(DrawPoint a, DrawPoint b) const {
        std::vector<QPoint> pixels;
        int dx = std::abs(b.x - a.x);
        int dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1;
        const int sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        int x = a.x;
        int y = a.y;
        int step = 0;
        pixels.reserve(static_cast<size_t>(std::max(dx, -dy)));
        while (x != b.x || y != b.y) {
            const int phase = step++;
            bool on = true;
            if (penStyle == PenStyle::Dot) {
                on = phase % 6 < 3;
            } else if (penStyle == PenStyle::Dash) {
                on = phase % 24 < 18;
            }
            if (on) {
                pixels.emplace_back(x, y);
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        return pixels;
    }

    // Outline of the rectangle l..r-1, t..b-1 drawn inside it, penWidth thick.
    void FrameInside(QPainter& p, int l, int t, int r, int b) {
        if (penStyle == PenStyle::Null || r <= l || b <= t) {
            return;
        }
        if (penStyle == PenStyle::Solid) {
            const int w = std::max(1, penWidth);
            const QColor c = ToQColor(penColour);
            p.fillRect(QRect(l, t, r - l, std::min(w, b - t)), c);
            p.fillRect(QRect(l, std::max(t, b - w), r - l, std::min(w, b - t)), c);
            p.fillRect(QRect(l, t, std::min(w, r - l), b - t), c);
            p.fillRect(QRect(std::max(l, r - w), t, std::min(w, r - l), b - t), c);
            return;
        }
        // Styled pens walk the corners like GDI, each side leaving out its end pixel.
        const DrawPoint corners[5] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}};
        std::vector<QPoint> all;
        for (int i = 0; i < 4; ++i) {
            auto side = LinePixels(corners[i], corners[i + 1]);
            all.insert(all.end(), side.begin(), side.end());
        }
        if (r - l == 1 || b - t == 1) {
            all.emplace_back(r - 1, b - 1);
        }
        DrawPoints(p, all);
    }

    void DrawPoints(QPainter& p, const std::vector<QPoint>& points) {
        if (points.empty()) {
            return;
        }
        const QColor c = ToQColor(penColour);
        // Each logical pixel is a 1x1 square, so scaled buffers get whole
        // device pixels; straight runs go down as one rectangle.
        QRect run(points.front(), QSize(1, 1));
        for (size_t i = 1; i < points.size(); ++i) {
            const QPoint& pt = points[i];
            const bool alongRow =
                run.height() == 1 && pt.y() == run.top() && (pt.x() == run.right() + 1 || pt.x() == run.left() - 1);
            const bool alongColumn =
                run.width() == 1 && pt.x() == run.left() && (pt.y() == run.bottom() + 1 || pt.y() == run.top() - 1);
            if (alongRow || alongColumn) {
                run = run.united(QRect(pt, QSize(1, 1)));
            } else {
                p.fillRect(run, c);
                run = QRect(pt, QSize(1, 1));
            }
        }
        p.fillRect(run, c);
    }

    QImage Keyed(const QImage& source, COLORREF key) const {
        QImage keyed = source.convertToFormat(QImage::Format_ARGB32);
        const QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x) {
                if ((line[x] & 0x00FFFFFFu) == (k & 0x00FFFFFFu)) {
                    line[x] = 0;
                }
            }
        }
        return keyed;
    }

    QFontMetrics Metrics() const {
        if (image.isNull() && (deferred || shownFrom)) {
            static const QImage kProbe(1, 1, QImage::Format_ARGB32_Premultiplied);
            return QFontMetrics(font, &kProbe);
        }
        return QFontMetrics(font, image.isNull() ? nullptr : &image);
    }
};

CDrawSurface::CDrawSurface() : m_impl(std::make_unique<Impl>(this)) {}
CDrawSurface::~CDrawSurface() = default;

void CDrawSurface::SetSurfaceSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_impl->width && height == m_impl->height &&
        (!m_impl->image.isNull() || m_impl->deferred || m_impl->shownFrom)) {
        return;
    }
    m_impl->End();
    const Impl* from = m_impl->shownFrom;
    if (from && !(from->ratio == m_impl->ratio && from->width >= width && from->height >= height)) {
        m_impl->Materialize(); // at the old size, so the content is kept where it fits
    }
    m_impl->width = width;
    m_impl->height = height;
    if (m_impl->shownFrom) {
        // Still shows its buffer: the next copy brings the new size's pixels.
    } else if (m_impl->blank) {
        m_impl->Defer();
    } else {
        m_impl->Allocate();
    }
    OnSurfaceChanged();
}

void CDrawSurface::SetDevicePixelRatio(double ratio) {
    if (!(ratio > 0.0) || ratio == m_impl->ratio) {
        return;
    }
    m_impl->End();
    m_impl->Unlink();
    m_impl->ratio = ratio;
    m_impl->Defer(); // content at another scale is of no use
    OnSurfaceChanged();
}

int CDrawSurface::BufferWidth() const noexcept {
    return m_impl->width;
}
int CDrawSurface::BufferHeight() const noexcept {
    return m_impl->height;
}

int CDrawSurface::GetSurfaceWidth() const {
    const_cast<CDrawSurface*>(this)->PrepareSurface();
    return m_impl->width;
}

int CDrawSurface::GetSurfaceHeight() const {
    const_cast<CDrawSurface*>(this)->PrepareSurface();
    return m_impl->height;
}
double CDrawSurface::GetDevicePixelRatio() const noexcept {
    return m_impl->ratio;
}

void CDrawSurface::SetBackColour(COLORREF colour) {
    m_impl->back = colour & 0xFFFFFF;
    Clear();
}

COLORREF CDrawSurface::GetBackColour() const noexcept {
    return m_impl->back;
}

void CDrawSurface::Clear() {
    PrepareSurface();
    m_impl->End();
    m_impl->Unlink(); // what it showed is of no use
    if (!m_impl->image.isNull()) {
        m_impl->image.fill(ToQColor(m_impl->back));
    }
    m_impl->blank = true;
    OnSurfaceChanged();
}

void CDrawSurface::SetTextColour(COLORREF colour) {
    m_impl->text = colour & 0xFFFFFF;
}
COLORREF CDrawSurface::GetTextColour() const noexcept {
    return m_impl->text;
}

void CDrawSurface::SetPen(COLORREF colour, int width, PenStyle style) {
    m_impl->penColour = colour & 0xFFFFFF;
    m_impl->penWidth = std::max(1, width);
    m_impl->penStyle = style;
}

void CDrawSurface::SetPenColour(COLORREF colour) {
    m_impl->penColour = colour & 0xFFFFFF;
}
void CDrawSurface::SetPenStyle(PenStyle style) {
    m_impl->penStyle = style;
}
void CDrawSurface::SetPenWidth(int width) {
    m_impl->penWidth = std::max(1, width);
}
COLORREF CDrawSurface::GetPenColour() const noexcept {
    return m_impl->penColour;
}
void CDrawSurface::SetBrushColour(COLORREF colour) {
    m_impl->brush = colour & 0xFFFFFF;
}
void CDrawSurface::SetBrushEnabled(bool enabled) {
    m_impl->brushOn = enabled;
}
COLORREF CDrawSurface::GetBrushColour() const noexcept {
    return m_impl->brush;
}
bool CDrawSurface::IsBrushEnabled() const noexcept {
    return m_impl->brushOn;
}

void CDrawSurface::SetFontText(const CWString& fontText) {
    m_impl->fontText = fontText.IsEmpty() ? CWString::Const(rg_ui::kDefaultFontText) : fontText;
    rg_ui::NativeFontDesc desc = rg_ui::ParseNativeFontText(m_impl->fontText);
    m_impl->font = rg_ui::detail::ToQFont(desc);
    m_impl->angle = desc.angle;
}

const CWString& CDrawSurface::GetFontText() const noexcept {
    return m_impl->fontText;
}

void CDrawSurface::FillRect(int left, int top, int right, int bottom, COLORREF colour) {
    if (right <= left || bottom <= top) {
        return;
    }
    m_impl->Painter().fillRect(QRect(left, top, right - left, bottom - top), ToQColor(colour));
    OnSurfaceChanged();
}

void CDrawSurface::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    if (right <= left || bottom <= top) {
        return;
    }
    QPainter& p = m_impl->Painter();
    if (m_impl->brushOn) {
        // Without a pen GDI's fill is one pixel smaller in width and height.
        const int shrink = m_impl->penStyle == PenStyle::Null ? 1 : 0;
        p.fillRect(QRect(left, top, right - left - shrink, bottom - top - shrink), ToQColor(m_impl->brush));
    }
    m_impl->FrameInside(p, left, top, right, bottom);
    OnSurfaceChanged();
}

void CDrawSurface::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (right <= left || bottom <= top) {
        return;
    }
    QPainter& p = m_impl->Painter();
    p.setPen(m_impl->Pen());
    p.setBrush(m_impl->brushOn ? QBrush(ToQColor(m_impl->brush)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0, ellipseHeight / 2.0);
    OnSurfaceChanged();
}

void CDrawSurface::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) {
        return;
    }
    QPainter& p = m_impl->Painter();
    p.setPen(m_impl->Pen());
    p.setBrush(m_impl->brushOn ? QBrush(ToQColor(m_impl->brush)) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    OnSurfaceChanged();
}

void CDrawSurface::Polygon(const DrawPoint* points, int count) {
    if (!points || count < 2) {
        return;
    }
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) {
        polygon << QPoint(points[i].x, points[i].y);
    }
    QPainter& p = m_impl->Painter();
    p.setPen(m_impl->Pen());
    p.setBrush(m_impl->brushOn ? QBrush(ToQColor(m_impl->brush)) : QBrush(Qt::NoBrush));
    p.drawPolygon(polygon, Qt::OddEvenFill);
    OnSurfaceChanged();
}

void CDrawSurface::MoveTo(int x, int y) {
    m_impl->position = {x, y};
}

void CDrawSurface::LineTo(int x, int y) {
    const DrawPoint from = m_impl->position;
    const DrawPoint to{x, y};
    m_impl->position = to;
    if (m_impl->penStyle == PenStyle::Null) {
        return;
    }
    QPainter& p = m_impl->Painter();
    if (m_impl->penWidth <= 1) {
        m_impl->DrawPoints(p, m_impl->LinePixels(from, to));
    } else {
        // Wide pens: centred on the path, flat ends, the end point left open.
        p.setPen(m_impl->Pen());
        p.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
    }
    OnSurfaceChanged();
}

DrawPoint CDrawSurface::GetCurrentPosition() const noexcept {
    return m_impl->position;
}

void CDrawSurface::SetPixel(int x, int y, COLORREF colour) {
    m_impl->Painter().fillRect(QRect(x, y, 1, 1), ToQColor(colour));
    OnSurfaceChanged();
}

void CDrawSurface::DrawText(int x, int y, const CWString& text) {
    if (text.IsEmpty() || !QGuiApplication::instance()) {
        return;
    }
    QString all = ToQString(ShownText(text).View());
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = all.split(QLatin1Char('\n'));
    QPainter& p = m_impl->Painter();
    p.setFont(m_impl->font);
    p.setPen(ToQColor(m_impl->text));
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm = m_impl->Metrics();
    p.save();
    p.translate(x, y);
    if (m_impl->angle != 0) {
        p.rotate(-m_impl->angle / 10.0); // GDI escapement turns counter-clockwise
    }
    int lineTop = 0;
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            p.drawText(QPoint(0, lineTop + fm.ascent()), line);
        }
        lineTop += fm.height();
    }
    p.restore();
    OnSurfaceChanged();
}

TextExtent CDrawSurface::MeasureText(const CWString& text) const {
    if (!QGuiApplication::instance()) {
        return {}; // no fonts before the application: no extent either
    }
    const QFontMetrics fm = m_impl->Metrics();
    return {text.IsEmpty() ? 0 : fm.horizontalAdvance(ToQString(ShownText(text).View())), fm.height()};
}

int CDrawSurface::GetLineHeight() const {
    if (!QGuiApplication::instance()) {
        return 0;
    }
    return m_impl->Metrics().height();
}

void CDrawSurface::DrawPicture(const rg_WeiTuDuiXiangLei& picture, int x, int y, int width, int height,
                               PictureMode mode, COLORREF transparent) {
    const QImage& source = BitmapAccess::Image(picture);
    if (source.isNull()) {
        return;
    }
    const int w = width > 0 ? width : source.width();
    const int h = height > 0 ? height : source.height();
    QPainter& p = m_impl->Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, w != source.width() || h != source.height());
    const QRect target(x, y, w, h);
    if (mode == PictureMode::TransparentColour) {
        p.drawImage(target, m_impl->Keyed(source, transparent));
    } else {
        p.drawImage(target, source);
    }
    OnSurfaceChanged();
}

void CDrawSurface::AlphaBlendPicture(const rg_WeiTuDuiXiangLei& picture, int x, int y, int width, int height,
                                     int opacity) {
    const QImage& source = BitmapAccess::Image(picture);
    if (source.isNull() || opacity <= 0) {
        return;
    }
    const int w = width > 0 ? width : source.width();
    const int h = height > 0 ? height : source.height();
    QPainter& p = m_impl->Painter();
    p.save();
    p.setOpacity(std::min(opacity, 255) / 255.0);
    p.setRenderHint(QPainter::SmoothPixmapTransform, w != source.width() || h != source.height());
    p.drawImage(QRect(x, y, w, h), source);
    p.restore();
    OnSurfaceChanged();
}

void CDrawSurface::CopyTo(CDrawSurface& target, int x, int y) const {
    if (&target == this) {
        return;
    }
    const_cast<CDrawSurface*>(this)->PrepareSurface();
    m_impl->End();
    m_impl->Materialize();
    m_impl->EnsureImage();
    target.PrepareSurface();
    Impl& to = *target.m_impl;
    if (x == 0 && y == 0 && to.Covers(*m_impl) && to.shownOn.empty()) {
        // The whole buffer: the target shows these pixels from now on
        // instead of a copy of them (see Impl::shownFrom).
        to.End();
        to.LinkTo(m_impl.get());
        target.OnSurfaceChanged();
        return;
    }
    QPainter& p = target.m_impl->Painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(x, y, m_impl->width, m_impl->height), m_impl->image);
    target.OnSurfaceChanged();
}

void CDrawSurface::CopyPartFrom(const CDrawSurface& source, int x, int y, int width, int height, int sourceX,
                                int sourceY) {
    if (&source == this || width <= 0 || height <= 0) {
        return;
    }
    const_cast<CDrawSurface&>(source).PrepareSurface();
    source.m_impl->End();
    const QImage pixels = source.m_impl->Pixels();
    const double r = source.m_impl->ratio;
    const QRectF from(sourceX * r, sourceY * r, width * r, height * r);
    QPainter& p = m_impl->Painter();
    p.drawImage(QRectF(x, y, width, height), pixels, from);
    OnSurfaceChanged();
}

COLORREF CDrawSurface::GetPixel(int x, int y) const {
    const_cast<CDrawSurface*>(this)->PrepareSurface();
    m_impl->End();
    const QImage& image = m_impl->Pixels();
    const int dx = static_cast<int>(x * m_impl->ratio);
    const int dy = static_cast<int>(y * m_impl->ratio);
    if (image.isNull() || x < 0 || y < 0 || dx >= m_impl->DeviceWidth() || dy >= m_impl->DeviceHeight() ||
        !image.valid(dx, dy)) {
        return 0xFFFFFFFF; // CLR_INVALID
    }
    return ColourFromArgb(image.pixel(dx, dy));
}

rg_WeiTuDuiXiangLei CDrawSurface::GetImage() const {
    const_cast<CDrawSurface*>(this)->PrepareSurface();
    m_impl->End();
    QImage copy = m_impl->Pixels().copy(0, 0, m_impl->DeviceWidth(), m_impl->DeviceHeight());
    copy.setDevicePixelRatio(1.0);
    return BitmapAccess::FromImage(std::move(copy));
}

namespace rg_ui::detail {

const QImage& SurfaceAccess::Image(const CDrawSurface& surface) {
    const_cast<CDrawSurface&>(surface).PrepareSurface();
    surface.m_impl->End();
    return surface.m_impl->Pixels();
}

} // namespace rg_ui::detail
