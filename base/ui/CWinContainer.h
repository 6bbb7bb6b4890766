#pragma once
// CWinContainer: a window that holds child controls. It has a designed size,
// creates its children in CreateControls when its window is made, and raises
// the container events. Its window carries the user data kContainerMark, so
// the application's pre-translation offers it keyboard and mouse messages of
// its descendants (message kPreTranslateMessage; reply kContainerMark means
// handled).

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"

class CWinContainer : public CWinControl {
    RG_OBJECT(CWinContainer, CWinControl, u"rg_runtime::CWinContainer")

public:
    CWinContainer();
    ~CWinContainer() override;
    void CopyFrom(const CWinContainer& other);

    // Slots 26-28. The designed size in device-independent pixels as used
    // (designed value x DisplayScale + 0.5, truncated); 0 when not designed.
    virtual int DesignedWidth() const;
    virtual int DesignedHeight() const;
    // Creates and places the child controls; runs when the window was made,
    // before ContainerCreated.
    virtual void CreateControls();

    // Runs CreateControls, fires ContainerCreated, then the control's Created.
    void AfterCreate() override;
    // Adds the container events to the control's.
    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;
    // The default size is the designed size.
    void ApplyDefaultGeometry(CreateParams& params) override;

    // Background of a plain panel; 0xFF000000 (the default) is the system's
    // button face colour.
    void SetBackColour(COLORREF colour);
    COLORREF GetBackColour() const noexcept { return m_backColour; }

    // Container events (fired while the listener is attached). Menu command:
    // (menu or nullptr, notification code, command id); a result other than
    // 0 marks the command handled.
    EventSlot<int> ContainerCreated;
    EventSlot<int> Destroyed;
    EventSlot<int, int, int> Moved;       // left, top
    EventSlot<int, int, int> SizeChanged; // client width, height
    EventSlot<int> Shown;
    EventSlot<int> Hidden;
    EventSlot<int, rg_CaiChanLei*, int, int> MenuCommand;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;

private:
    COLORREF m_backColour = 0xFF000000u;
};
