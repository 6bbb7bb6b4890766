#pragma once
// Input while the program waits on a window or a panel: what a Win32 modal
// dialog's owner does (takes no input), for the cases Qt's window modality
// does not cover.

#include <memory>

class CWinControl;

namespace rg_ui {

// Closes the modal windows open over `owner`'s top-level window, newest
// first, the way their close box would (a message box answers as Esc does),
// so a caller that waits on one of them goes on. The closes are posted.
void CloseModalWindowsOver(const CWinControl& owner);

// While it lives, of `panel`'s top-level window only `panel` and what lies
// inside it take pointer and key input: a panel that asks the user and waits
// makes the rest of its window an owner that waits with it. Other windows of
// the program are not affected.
class ModalPanelScope {
public:
    explicit ModalPanelScope(const CWinControl& panel);
    ~ModalPanelScope();
    ModalPanelScope(const ModalPanelScope&) = delete;
    ModalPanelScope& operator=(const ModalPanelScope&) = delete;

    class Gate;

private:
    std::unique_ptr<Gate> m_gate;
};

// While it lives, the window that `popup` (a pop-up form made by
// CreateModalForm) is transient for takes no pointer or key input; a click
// there still takes the activation from the pop-up, which closes it.
class ModalPopupScope {
public:
    explicit ModalPopupScope(const CWinControl& popup);
    ~ModalPopupScope();
    ModalPopupScope(const ModalPopupScope&) = delete;
    ModalPopupScope& operator=(const ModalPopupScope&) = delete;

private:
    std::unique_ptr<ModalPanelScope::Gate> m_gate;
};

} // namespace rg_ui
