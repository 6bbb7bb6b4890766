#pragma once
// How a shown message box lays its text out, measured with the box's own
// label: its font, its width and its wrap. A box keeps its lines when the
// label is no taller at its width than its text is unbroken, and no line is
// wider than the label (cut off at its edge). Link Qt6::Widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

struct MessageBoxLines {
    QStringList Lines;      // the label's text, one entry a line, without "\r"
    int Height = 0;         // the label's height for its width, as it wraps
    int UnbrokenHeight = 0; // the same text with no line broken
    int LabelWidth = 0;
    qreal WidestLine = 0; // in the label's font
};

// Shows `box` (not modal), reads its layout and leaves it shown.
inline MessageBoxLines MeasureMessageBox(QMessageBox& box) {
    if (!box.isVisible()) {
        box.show();
    }
    QApplication::processEvents();
    MessageBoxLines result;
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        ADD_FAILURE() << "the box has no text label";
        return result;
    }
    result.LabelWidth = label->contentsRect().width();
    if (label->wordWrap()) {
        result.Height = label->heightForWidth(label->width());
        result.UnbrokenHeight = label->heightForWidth(1 << 20);
    } else {
        result.Height = result.UnbrokenHeight = label->sizeHint().height();
    }
    const QFontMetricsF metrics(label->font());
    for (QString line : label->text().split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        result.WidestLine = std::max(result.WidestLine, metrics.horizontalAdvance(line));
        result.Lines.push_back(line);
    }
    return result;
}

// Every line of the box's text is one whole line on screen.
inline void ExpectBoxKeepsItsLines(const MessageBoxLines& shown) {
    EXPECT_EQ(shown.Height, shown.UnbrokenHeight)
        << "the box broke lines of its own: " << shown.Lines.join(QStringLiteral(" | ")).toStdString();
    EXPECT_LE(shown.WidestLine, shown.LabelWidth) << "a line is cut off at the box's edge";
}
