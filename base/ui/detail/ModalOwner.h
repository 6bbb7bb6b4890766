#pragma once
// Private: which window a modal window belongs to.

class CWinControl;
class QWidget;

namespace rg_ui::detail {

// The top-level window a modal window opened by `owner` is transient for:
// the owner's own window; without an owner the newest modal window, else the
// active window, else the main window. Pop-ups and tooltips stand for the
// window they belong to. nullptr when there is none.
QWidget* ModalOwnerWindow(const CWinControl* owner);

} // namespace rg_ui::detail
