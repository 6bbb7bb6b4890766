/*
 * Shows one picture on a Qt widget whose paint event calls back into PaintPicture; the widget
 * keeps only a raw pointer to its owner. Each setter stores its value and calls Redraw, and
 * CopyFrom copies all three fields before redrawing once. Painting reads the picture, the stretch
 * flag and the colour straight from the CWinPictureBox at that moment.
 */
#include "base/ui/CWinPictureBox.h"

#include "base/ui/detail/BitmapStore.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <QPainter>

using namespace rg_ui::detail;

namespace {

// The owner is reached through a plain pointer, so it has to outlive this widget.
class PictureWidget final : public NoKeyPropagation<QWidget> {
public:
    PictureWidget(const CWinPictureBox* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintPicture(&painter);
    }

private:
    const CWinPictureBox* m_owner;
};

} // namespace

CWinPictureBox::CWinPictureBox() = default;
CWinPictureBox::~CWinPictureBox() = default;

void CWinPictureBox::CopyFrom(const CWinPictureBox& other) {
    CWinControl::CopyFrom(other);
    m_picture = other.m_picture;
    m_stretch = other.m_stretch;
    m_backColour = other.m_backColour;
    Redraw();
}

QWidget* CWinPictureBox::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new PictureWidget(this, parent);
}

void CWinPictureBox::SetPicture(const rg_WeiTuDuiXiangLei& picture) {
    m_picture = picture;
    Redraw();
}

void CWinPictureBox::SetStretch(bool stretch) {
    m_stretch = stretch;
    Redraw();
}

void CWinPictureBox::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    Redraw();
}

void CWinPictureBox::PaintPicture(void* qpainter) const {
    auto& painter = *static_cast<QPainter*>(qpainter);
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    // 0xFF000000 and 0xFFFFFFFF (-1) both mean the button face colour. Any other value goes to
    // ToQColor as given, so RGB(255,0,0) = 0x0000FF is used directly.
    const COLORREF back = m_backColour == 0xFF000000u || m_backColour == 0xFFFFFFFFu ? kButtonFaceColour : m_backColour;
    painter.fillRect(widget->rect(), ToQColor(back));
    const QImage& image = BitmapAccess::Image(m_picture);
    // An empty picture leaves only the background fill.
    if (image.isNull()) {
        return;
    }
    // Stretched, the image is scaled to the whole widget rect with smooth filtering, without
    // keeping its aspect ratio. Otherwise it is drawn at natural size from the top-left and is cut
    // off where the widget is smaller.
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(widget->rect(), image);
    } else {
        painter.drawImage(QPoint(0, 0), image);
    }
}
