#pragma once
// A user's click on a control of a shown window, through Qt's test input.
#include "base/ui/CWinControl.h"
#include "base/ui/detail/WindowBridge.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace mainwindow_test {

// A press and release at the control's centre, on the widget the pointer
// would hit there (owner-drawn controls take the mouse in a child).
inline void ClickCentre(CWinControl& control, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(control);
    ASSERT_NE(widget, nullptr);
    QPoint at(widget->width() / 2, widget->height() / 2);
    if (QWidget* child = widget->childAt(at)) {
        at = child->mapFrom(widget, at);
        widget = child;
    }
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
}

} // namespace mainwindow_test
