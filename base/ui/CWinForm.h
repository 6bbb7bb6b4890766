#pragma once
// CWinForm: the top-level window base of every program window. A form is
// created at the default position (centred on the work area) with the
// default size (its designed size plus the frame) unless told otherwise.
// Asking it to close fires QueryClose and then Closing; a handler result
// other than 0 keeps it open. A form that closes destroys its window; when
// it is the application's main window the message loop ends.

#include "base/ui/CWinContainer.h"

#include <vector>

struct WindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = kShowNormal; // kShowNormal 0, kShowMinimized 2, kShowMaximized 3
};

class CWinForm : public CWinContainer {
    RG_OBJECT(CWinForm, CWinContainer, u"rg_runtime::CWinForm")

public:
    CWinForm();
    ~CWinForm() override;
    void CopyFrom(const CWinForm& other);

    // Calls BindEvents; derived classes create their children after it.
    void CreateControls() override;
    // Slot 30: binds the form's own events and those of its controls.
    virtual void BindEvents();

    // Default size: designed size; default position: centred on the work
    // area of the screen (of the owner's screen when there is an owner), and
    // never with the frame's top-left corner (so the title bar) off it.
    void ApplyDefaultGeometry(CreateParams& params) override;
    // The smallest client size at which the form's layout holds, told to the
    // window manager as the window's minimum; 0 (the default): no minimum.
    virtual int MinimumClientWidth() const;
    virtual int MinimumClientHeight() const;
    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;

    // The designed Tab order: fills `controls` with the controls whose tab
    // stops Tab and Shift+Tab visit, in that order; a control's own stops go
    // in reading order, a listed control inside another listed one takes its
    // stops out of the outer one, and stops of unlisted controls are never
    // visited. Stops the user cannot see or use (hidden, disabled, empty,
    // outside their parent or under another window) are passed over. False
    // (the default) keeps the creation order.
    virtual bool GetTabOrder(std::vector<CWinControl*>& controls);

    // Creates the form at the default position and size; `owner` (optional)
    // places it on the owner's screen and takes it along when it goes. On X11
    // the window manager stacks and minimises it as a window of its own.
    bool CreateForm(CWinControl* owner = nullptr);
    // Creates the form as a window the caller waits on, as a Win32 modal
    // dialog is: transient for the top-level window of `owner` (nullptr: the
    // window the user is in, else the main window), kept above it, and that
    // window takes no pointer or key input until this one is gone.
    bool CreateModalForm(const CWinControl* owner = nullptr);
    // Asks the form to close (the close queries decide). True when it closed.
    bool Close();

    // Position and state as the settings keep them: the frame's top-left corner
    // and the client size (an X11 frame is known only after the window manager
    // placed the window, so sizes with it would not round-trip).
    WindowPlacement GetPlacement() const;
    void SetPlacement(const WindowPlacement& placement);
    void Minimize();
    // A form without a window, or hidden, keeps the state until it shows.
    void Maximize();
    void Restore();
    int GetShowState() const;
    void SetTopMost(bool topMost);
    bool IsTopMost() const noexcept;
    // Restores, raises and activates the form; when it waits on a modal
    // window, that window comes forward with it and takes the activation.
    void Activate();

    // Form events: the two close queries in the order they are asked, then
    // Closed once the form closes; activation (1 activated, 0 deactivated).
    EventSlot<int> QueryClose;
    EventSlot<int> Closing;
    EventSlot<int> Closed;
    EventSlot<int, int> ActivationChanged;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void ApplyCaption(const CWString& caption) override;

private:
    bool m_topMost = false;
    // Set only while CreateModalForm makes the window.
    QWidget* m_modalOwner = nullptr;
    WindowPlacement m_pendingPlacement;
    bool m_hasPendingPlacement = false;
};

// The primary screen's size in logical pixels (SM_CXSCREEN, SM_CYSCREEN);
// 0 x 0 without a screen.
void GetPrimaryScreenSize(int& width, int& height);
