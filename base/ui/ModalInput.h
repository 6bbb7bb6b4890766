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

private:
    class Gate;
    std::unique_ptr<Gate> m_gate;
};

} // namespace rg_ui
