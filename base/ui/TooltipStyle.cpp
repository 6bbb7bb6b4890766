#include "base/ui/TooltipStyle.h"

#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace rg_ui {

namespace {

// The look kept on a window for its tooltips and those of its children.
constexpr char kLookProperty[] = "_rg_tooltip_look";

struct TipLook {
    QColor text;
    int margin = 0;
};

// Style sheets would give each window its look, but one style sheet turns
// every widget of the program over to Qt's style-sheet style, whose polish
// costs time and memory for every window made. The look is put on the tip
// itself instead, when it is shown.
class TooltipLooks final : public QObject {
public:
    static TooltipLooks& Install() {
        static TooltipLooks* looks = [] {
            auto* made = new TooltipLooks(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *looks;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty()) {
            return false; // Qt passes it on to the parent
        }
        const std::optional<TipLook> look = LookFor(widget);
        if (!look && !m_styledTipShown) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), widget->toolTipDuration());
        if (QLabel* tip = TipLabel()) {
            QPalette palette = QToolTip::palette();
            int margin = 0;
            if (look) {
                palette.setColor(QPalette::ToolTipText, look->text);
                palette.setColor(QPalette::WindowText, look->text);
                margin = look->margin;
            }
            tip->setPalette(palette);
            tip->setContentsMargins(margin, margin, margin, margin);
            tip->resize(tip->sizeHint() + QSize(1, 0));
            m_styledTipShown = look.has_value();
        }
        return true;
    }

private:
    using QObject::QObject;

    static std::optional<TipLook> LookFor(const QWidget* widget) {
        for (; widget; widget = widget->parentWidget()) {
            const QVariant value = widget->property(kLookProperty);
            if (value.isValid()) {
                const QVariantList parts = value.toList();
                return TipLook{parts.value(0).value<QColor>(), parts.value(1).toInt()};
            }
        }
        return std::nullopt;
    }

    static QLabel* TipLabel() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) {
                return qobject_cast<QLabel*>(top);
            }
        }
        return nullptr;
    }

    bool m_styledTipShown = false;
};

} // namespace

bool SetTooltipStyle(CWinControl& control, COLORREF textColour, int margin) {
    QWidget* widget = detail::ControlAccess::Widget(control);
    if (!widget || !QCoreApplication::instance()) {
        return false;
    }
    TooltipLooks::Install();
    widget->setProperty(kLookProperty, QVariantList{detail::ToQColor(textColour), margin < 0 ? 0 : margin});
    return true;
}

} // namespace rg_ui
