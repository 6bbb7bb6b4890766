/*
 * Gives the label a Qt widget whose paint event draws the inherited label first and then an
 * optional border over it. CreateNativeWidget makes a BorderedLabelWidget that holds a pointer
 * back to this CWinLabel, and each paint calls PaintLabelAndBorder. The style bits are read at
 * paint time, so a border style change shows at the next repaint.
 */
#include "base/ui/CWinLabel.h"

#include "base/ui/detail/WindowBridge.h"

#include <QPainter>

using namespace rg_ui::detail;

namespace {

class BorderedLabelWidget final : public NoKeyPropagation<QWidget> {
public:
    BorderedLabelWidget(const CWinLabel* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintLabelAndBorder(&painter);
    }

private:
    const CWinLabel* m_owner;
};

} // namespace

CWinLabel::CWinLabel() = default;
CWinLabel::~CWinLabel() = default;

QWidget* CWinLabel::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new BorderedLabelWidget(this, parent);
}

// The border is drawn after PaintLabel so that it sits on top of the label's own painting. When
// both bits are set, the static edge wins over WS_BORDER.
void CWinLabel::PaintLabelAndBorder(void* qpainter) const {
    PaintLabel(qpainter);
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    auto& painter = *static_cast<QPainter*>(qpainter);
    const QRect all = widget->rect();
    if (GetExStyle() & WS_EX_STATICEDGE) {
        // Sunken: shadow along the top and left, light along the bottom and right.
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawLine(all.left(), all.top(), all.right(), all.top());
        painter.drawLine(all.left(), all.top(), all.left(), all.bottom());
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        // Each light line starts one pixel in, so the bottom-left and top-right corner pixels keep
        // the shadow colour.
        painter.drawLine(all.left() + 1, all.bottom(), all.right(), all.bottom());
        painter.drawLine(all.right(), all.top() + 1, all.right(), all.bottom());
    } else if (GetStyle() & WS_BORDER) {
        painter.setPen(QColor(0, 0, 0));
        // drawRect with a 1-pixel pen covers one pixel more than the rect, so the rect is shrunk
        // by one to keep the whole border inside the widget.
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    }
}
