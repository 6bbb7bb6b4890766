#include "base/ui/TooltipStyle.h"

#include "base/ui/detail/WindowBridge.h"

#include <QString>
#include <QWidget>

namespace rg_ui {

bool SetTooltipStyle(CWinControl& control, COLORREF textColour, int margin) {
    QWidget* widget = detail::ControlAccess::Widget(control);
    if (!widget) {
        return false;
    }
    // A tooltip takes the style sheet of the widget it is shown for, and
    // child widgets inherit it, so the rule reaches the children's tips too.
    const QString rule =
        QStringLiteral("QToolTip { color: #%1; padding: %2px; }")
            .arg(QString::asprintf("%02X%02X%02X", GetRValue(textColour), GetGValue(textColour), GetBValue(textColour)))
            .arg(margin < 0 ? 0 : margin);
    widget->setStyleSheet(rule);
    return true;
}

} // namespace rg_ui
