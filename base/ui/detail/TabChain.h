#pragma once
// Private: the designed Tab order of a form. Tab and Shift+Tab go through
// the tab stops of a list of controls in the list's order, passing over the
// stops the user cannot see or reach.

#include <vector>

class QWidget;

namespace rg_ui::detail {

// True when the user sees `stop` in `window` and can use it: shown, enabled,
// not empty, and its middle inside every parent and under no other window.
bool IsReachableStop(const QWidget* window, const QWidget* stop);

// Where Tab (`next`) or Shift+Tab goes from `current` in `window`. `order`
// holds the windows of the listed controls: a stop belongs to the nearest
// listed window at or above it, the stops of one listed window go in reading
// order (rows top to bottom, each left to right), a stop that holds stops of
// its own passes the focus to them, and stops under no listed window are
// never visited. After the last stop comes the first again. Null when no
// stop is reachable.
QWidget* NextTabStop(QWidget* window, const QWidget* current, const std::vector<QWidget*>& order, bool next);

} // namespace rg_ui::detail
