#pragma once
// The look of a window's tooltips (TTM_SETTIPTEXTCOLOR, TTM_SETMARGIN):
// applies to the tooltips of the window and of its child windows.

#include "base/ui/Colour.h"

class CWinControl;

namespace rg_ui {

// Text colour and the four margins in pixels; false when the control has no window.
bool SetTooltipStyle(CWinControl& control, COLORREF textColour, int margin);

} // namespace rg_ui
