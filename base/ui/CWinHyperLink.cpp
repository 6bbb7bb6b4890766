/*
 * Draws a text link in its own widget and opens the link's address when it is pressed. The private
 * widget only forwards painting, pointer enter and leave, and left presses to its CWinHyperLink,
 * which holds all the state. Each setter that changes the look asks for a repaint.
 */
#include "base/ui/CWinHyperLink.h"

#include "base/ShownName.h"
#include "base/ui/Shell.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <QMouseEvent>
#include <QPainter>

using namespace rg_ui::detail;

namespace {

// Maps the two default values to the button face colour and otherwise keeps only the low 24 RGB
// bits, so 0x12FF0000 draws as 0xFF0000.
COLORREF Resolved(COLORREF c) {
    return c == 0xFF000000u || c == 0xFFFFFFFFu ? kButtonFaceColour : c & 0xFFFFFF;
}

class LinkWidget final : public NoKeyPropagation<QWidget> {
public:
    LinkWidget(CWinHyperLink* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintLink(&painter);
    }
    void enterEvent(QEnterEvent*) override { m_owner->SetHovered(true); }
    void leaveEvent(QEvent*) override { m_owner->SetHovered(false); }
    // Opens on the press itself, not on the release; other buttons do nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_owner->Open();
        }
    }

private:
    CWinHyperLink* m_owner;
};

} // namespace

CWinHyperLink::CWinHyperLink() = default;
CWinHyperLink::~CWinHyperLink() = default;

// The hover flag is not copied, because it follows the pointer over this object's own widget.
void CWinHyperLink::CopyFrom(const CWinHyperLink& other) {
    CWinControl::CopyFrom(other);
    m_address = other.m_address;
    m_linkColour = other.m_linkColour;
    m_visitedColour = other.m_visitedColour;
    m_hoverColour = other.m_hoverColour;
    m_backColour = other.m_backColour;
    m_visited = other.m_visited;
    m_opener = other.m_opener;
    Redraw();
}

QWidget* CWinHyperLink::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new LinkWidget(this, parent);
}

// PaintLink reads the caption back through GetCaption, so a repaint is all that is needed here.
void CWinHyperLink::ApplyCaption(const CWString& caption) {
    (void)caption;
    Redraw();
}

void CWinHyperLink::SetLinkColour(COLORREF colour) {
    m_linkColour = colour;
    Redraw();
}

void CWinHyperLink::SetVisitedColour(COLORREF colour) {
    m_visitedColour = colour;
    Redraw();
}

void CWinHyperLink::SetHoverColour(COLORREF colour) {
    m_hoverColour = colour;
    Redraw();
}

void CWinHyperLink::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    Redraw();
}

void CWinHyperLink::SetVisited(bool visited) {
    m_visited = visited;
    Redraw();
}

// Repaints only on a real change, so repeated enter or leave events cause no repaint.
void CWinHyperLink::SetHovered(bool hovered) {
    if (m_hovered != hovered) {
        m_hovered = hovered;
        Redraw();
    }
}

COLORREF CWinHyperLink::CurrentTextColour() const noexcept {
    return m_hovered ? m_hoverColour : m_visited ? m_visitedColour : m_linkColour;
}

// An empty address opens nothing and does not mark the link visited. Any other address is marked
// visited, whatever the opener does with it.
void CWinHyperLink::Open() {
    if (m_address.IsEmpty()) {
        return;
    }
    if (m_opener) {
        m_opener(m_address);
    } else {
        rg_ui::ShellOpen(m_address);
    }
    SetVisited(true);
}

void CWinHyperLink::PaintLink(void* qpainter) const {
    auto& painter = *static_cast<QPainter*>(qpainter);
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    painter.fillRect(widget->rect(), ToQColor(Resolved(m_backColour)));
    QFont font = widget->font();
    // Underlined while hovered, or always when the widget's font is already underlined.
    font.setUnderline(m_hovered || font.underline());
    painter.setFont(font);
    painter.setPen(ToQColor(CurrentTextColour()));
    painter.drawText(widget->rect(), Qt::AlignLeft | Qt::AlignVCenter, ToQString(ShownName(GetCaption()).View()));
}
