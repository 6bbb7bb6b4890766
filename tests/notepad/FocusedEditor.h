#pragma once
// A page's editor as a user's keys find it: its window active, the focus in it.

#include "base/ui/detail/WindowBridge.h"
#include "notepad/rg_JiShiBenWenDang.h"

#include <QWidget>

namespace notepad_test {

inline QWidget* FocusedEditor(rg_JiShiBenWenDang& document) {
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(document.Editor);
    widget->activateWindow();
    widget->setFocus();
    return widget;
}

} // namespace notepad_test
