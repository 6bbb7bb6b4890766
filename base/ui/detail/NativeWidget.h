#pragma once
// Private: the QWidget behind any control, for services outside the control
// classes (dialog owners, snapshots, cursors).

#include "base/ui/detail/WindowBridge.h"

namespace rg_ui::detail {

inline QWidget* NativeWidgetOf(const CWinControl* control) {
    return control ? ControlAccess::Widget(*control) : nullptr;
}

} // namespace rg_ui::detail
