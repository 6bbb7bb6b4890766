/*
 * Draws a status bar as a row of parts on a Qt widget whose paint event calls PaintParts. The
 * parts live in m_parts. SetPartsText parses them from the design text, SetParts resizes them to a
 * list of widths, and the per-index setters change one entry. GetPartRect lays the parts out left
 * to right at the current client width, and PaintParts uses it for every cell.
 * ApplyDefaultGeometry picks a height from the font before the base class fills in the rest.
 */
#include "base/ui/CWinStatusBar.h"

#include "base/ShownName.h"
#include "base/ui/Colour.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"
#include "base/ui/detail/WindowBridge.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include <charconv>

using namespace rg_ui::detail;

namespace {

class StatusBarWidget final : public NoKeyPropagation<QWidget> {
public:
    StatusBarWidget(const CWinStatusBar* owner, QWidget* parent) : NoKeyPropagation<QWidget>(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->PaintParts(&painter);
    }

private:
    const CWinStatusBar* m_owner;
};

// Reads a leading decimal integer from the UTF-8 bytes. Trailing characters are ignored, so
// "120abc" gives 120. Leading spaces, no digits or a value outside int return fallback.
int ParseInt(const CWString& text, int fallback) {
    const std::string bytes = text.ToUtf8();
    int value = fallback;
    const auto result = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    return result.ec == std::errc() ? value : fallback;
}

} // namespace

CWinStatusBar::CWinStatusBar() = default;
CWinStatusBar::~CWinStatusBar() = default;

void CWinStatusBar::CopyFrom(const CWinStatusBar& other) {
    CWinControl::CopyFrom(other);
    m_parts = other.m_parts;
    Redraw();
}

QWidget* CWinStatusBar::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    return new StatusBarWidget(this, parent);
}

void CWinStatusBar::ApplyDefaultGeometry(CreateParams& params) {
    if (params.Height == kDefaultCoordinate) {
        // Tall enough for one line of its font with a little room.
        const QFont font = GetFontText().IsEmpty() ? QApplication::font() : FontFromText(GetFontText());
        // For example, at a scale where designed pixels equal pixels, a 16-pixel font gives
        // max(22, 20) = 22, and a 20-pixel font gives 24.
        params.Height = std::max(DesignedPixels(22), QFontMetrics(font).height() + DesignedPixels(4));
    }
    CWinControl::ApplyDefaultGeometry(params);
}

void CWinStatusBar::SetPartsText(const CWString& text) {
    std::vector<CWString> lines;
    int start = 0;
    // Splits at each '\n'. A last line without '\n' is still kept, but a trailing '\n' adds no
    // empty line.
    for (int nl = text.Find(u'\n'); nl >= 0; nl = text.Find(u'\n', start)) {
        lines.push_back(text.Mid(start, nl - start));
        start = nl + 1;
    }
    if (start < text.GetLength()) {
        lines.push_back(text.Mid(start));
    }
    m_parts.clear();
    for (size_t i = 0; i + 3 < lines.size(); i += 5) {
        Part part;
        part.Width = ParseInt(lines[i], -1);
        part.Text = lines[i + 3];
        part.Tip = i + 4 < lines.size() ? lines[i + 4] : CWString();
        m_parts.push_back(std::move(part));
    }
    Redraw();
}

void CWinStatusBar::SetParts(const std::vector<int>& widths) {
    // Existing indexes keep their text and tip; added parts start with empty ones.
    m_parts.resize(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        m_parts[i].Width = widths[i];
    }
    Redraw();
}

int CWinStatusBar::GetPartWidth(int index) const {
    return index >= 0 && index < GetPartCount() ? m_parts[static_cast<size_t>(index)].Width : 0;
}

void CWinStatusBar::SetPartText(int index, const CWString& text) {
    if (index < 0 || index >= GetPartCount()) {
        return;
    }
    m_parts[static_cast<size_t>(index)].Text = text;
    Redraw();
}

CWString CWinStatusBar::GetPartText(int index) const {
    return index >= 0 && index < GetPartCount() ? m_parts[static_cast<size_t>(index)].Text : CWString();
}

// There is no Redraw here, because PaintParts never draws tips.
void CWinStatusBar::SetPartTip(int index, const CWString& tip) {
    if (index >= 0 && index < GetPartCount()) {
        m_parts[static_cast<size_t>(index)].Tip = tip;
    }
}

// Walks parts 0 to index, adding up the widths before it. A negative width takes what is left of
// the client width, never less than 0. With widths {100, -1, 50} at 300, part 1 is at 100 with
// width 200, and part 2 is at 300 with width 50. A negative index gives 0 and 0.
void CWinStatusBar::GetPartRect(int index, int& left, int& width) const {
    left = 0;
    width = 0;
    const int total = GetClientWidth();
    for (int i = 0; i < GetPartCount() && i <= index; ++i) {
        const int w = m_parts[static_cast<size_t>(i)].Width;
        width = w < 0 ? std::max(0, total - left) : w;
        if (i < index) {
            left += width;
        }
    }
}

void CWinStatusBar::PaintParts(void* qpainter) const {
    auto& painter = *static_cast<QPainter*>(qpainter);
    const QWidget* widget = GetNativeWidget();
    if (!widget) {
        return;
    }
    const QRect all = widget->rect();
    painter.fillRect(all, ToQColor(kButtonFaceColour));
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawLine(all.topLeft(), all.topRight());
    painter.setFont(widget->font());
    const int pad = DesignedPixels(4);
    for (int i = 0; i < GetPartCount(); ++i) {
        int left = 0;
        int width = 0;
        GetPartRect(i, left, width);
        // Cells start at y=1, below the grey top line.
        const QRect cell(left, 1, width, all.height() - 1);
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        // Only fixed-width parts get a divider at their right edge; a part that fills to the edge
        // gets none.
        if (m_parts[static_cast<size_t>(i)].Width >= 0) {
            painter.drawLine(cell.right(), cell.top() + 2, cell.right(), cell.bottom() - 2);
        }
        painter.setPen(Qt::black);
        // The text is inset by pad on both sides, left-aligned and vertically centred, and passes
        // through ShownName before it is drawn.
        painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         ToQString(ShownName(m_parts[static_cast<size_t>(i)].Text).View()));
    }
}
