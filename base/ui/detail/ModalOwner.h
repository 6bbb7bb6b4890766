#pragma once
// Private: which window a modal window belongs to.

#include <QPointer>
#include <QWidget>

#include <vector>

class CWinControl;

namespace rg_ui::detail {

// The top-level window a modal window opened by `owner` is transient for:
// the owner's own window; without an owner the newest modal window, else the
// active window, else the window that had the activation last (or, when it
// is gone, the window it belonged to), else the main window. Pop-ups and
// tooltips stand for the window they belong to. nullptr when there is none.
QWidget* ModalOwnerWindow(const CWinControl* owner);

// The modal windows open over the top-level window of `window`, newest (the
// one over the others) first.
std::vector<QPointer<QWidget>> ModalWindowsOver(QWidget* window);

// Raises `window` and makes it active; a window that waits on a modal
// window raises it with the owners between them and hands it the activation.
void BringForwardActive(QWidget* window);

// Starts following the activation: noting which window has it (for
// ModalOwnerWindow) and handing it on from a window that waits on another
// (BringForwardActive). The first form made calls it.
void FollowActivation();

} // namespace rg_ui::detail
