#pragma once
// What the display server shows of a window, and the moment its first frame
// was painted: for the start-up measurements and the tests that look at the
// main window on a real X server.

#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <functional>

class CWinControl;

namespace rg_ui {

// Calls `done` once, on the GUI thread, right after the window's first paint
// reached the screen (the next turn of the loop after the first paint event).
// Nothing when the control has no window.
void CallAfterFirstPaint(CWinControl& window, std::function<void()> done);

// The window's area as the display server shows it now (the screen's pixels,
// not a fresh rendering of the widgets); empty without a window or a screen.
rg_WeiTuDuiXiangLei GrabScreenImage(const CWinControl& window);

} // namespace rg_ui
