/*
 * Implements an owner-drawn label. Its widget paints by calling back into the control, which fills
 * the background and draws the shown form of the caption using the kept colours, alignment,
 * vertical placement and wrapping. Each setter and each caption change only stores the value and
 * asks for a redraw; nothing is cached between paints. Text measurement uses the widget's font and
 * treats line breaks the same way painting does.
 */
#include "base/ui/rg_label7.h"

#include "base/ShownName.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <QFontMetrics>
#include <QPainter>

using namespace rg_ui::detail;

namespace {

// 0xFF000000 and 0xFFFFFFFF select the button face colour. Any other value keeps only its low 24
// bits, so 0x12336699 draws as 0x336699.
COLORREF Resolved(COLORREF c) {
    return c == 0xFF000000u || c == 0xFFFFFFFFu ? kButtonFaceColour : c & 0xFFFFFF;
}

class LabelWidget final : public NoKeyPropagation<QWidget> {
public:
    LabelWidget(const rg_label7* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintLabel(&painter);
    }

private:
    const rg_label7* m_owner;
};

} // namespace

rg_label7::rg_label7() = default;
rg_label7::~rg_label7() = default;

void rg_label7::CopyFrom(const rg_label7& other) {
    CWinControl::CopyFrom(other);
    m_textColour = other.m_textColour;
    m_backColour = other.m_backColour;
    m_alignment = other.m_alignment;
    m_verticalCentre = other.m_verticalCentre;
    m_wordWrap = other.m_wordWrap;
    Redraw();
}

QWidget* rg_label7::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new LabelWidget(this, parent);
}

void rg_label7::ApplyCaption(const CWString& caption) {
    (void)caption;
    Redraw();
}

void rg_label7::SetTextColour(COLORREF colour) {
    m_textColour = colour;
    Redraw();
}

void rg_label7::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    Redraw();
}

void rg_label7::SetAlignment(Alignment alignment) {
    m_alignment = alignment;
    Redraw();
}

void rg_label7::SetVerticalCentre(bool centre) {
    m_verticalCentre = centre;
    Redraw();
}

void rg_label7::SetWordWrap(bool wrap) {
    m_wordWrap = wrap;
    Redraw();
}

// Measures the wrapped height within the widget's current width, against a room 2^20 pixels tall
// so the result is not clipped. "\r\n" first becomes one line break, as in painting. Returns 0
// without a widget or when the shown text is empty.
int rg_label7::GetTextHeight() const {
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return 0;
    }
    QString text = ToQString(ShownText(GetCaption()).View());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty()) {
        return 0;
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : 0);
    const QRect room(0, 0, widget->width(), 1 << 20);
    return QFontMetrics(widget->font()).boundingRect(room, flags, text).height();
}

// The single-line advance of the shown form, with no wrapping and no line-break handling; 0
// without a widget.
int rg_label7::GetTextWidth(const CWString& text) const {
    const QWidget* widget = GetNativeWidget();
    return widget ? QFontMetrics(widget->font()).horizontalAdvance(ToQString(ShownText(text).View())) : 0;
}

// Called from the widget's paint event. The background is filled even when there is no text. Any
// alignment other than centre or right is drawn left-aligned.
void rg_label7::PaintLabel(void* qpainter) const {
    auto& painter = *static_cast<QPainter*>(qpainter);
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    painter.fillRect(widget->rect(), ToQColor(Resolved(m_backColour)));
    QString text = ToQString(ShownText(GetCaption()).View());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty()) {
        return;
    }
    int flags = m_alignment == AlignCentre  ? Qt::AlignHCenter
                : m_alignment == AlignRight ? Qt::AlignRight
                                            : Qt::AlignLeft;
    flags |= m_verticalCentre ? Qt::AlignVCenter : Qt::AlignTop;
    if (m_wordWrap) {
        flags |= Qt::TextWordWrap;
    }
    painter.setFont(widget->font());
    painter.setPen(ToQColor(Resolved(m_textColour)));
    painter.drawText(widget->rect(), flags, text);
}
