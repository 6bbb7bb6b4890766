#pragma once
// rg_ZuJianBuJuQi: the layout container every owner-drawn control, rule panel
// and the rename page derive from. CreateControls binds the events first.

#include "base/ui/CWinContainer.h"

class rg_ZuJianBuJuQi : public CWinContainer {
    RG_OBJECT(rg_ZuJianBuJuQi, CWinContainer, u"rg_runtime::rg_ZuJianBuJuQi")

public:
    rg_ZuJianBuJuQi() = default;
    void CopyFrom(const rg_ZuJianBuJuQi& other) { CWinContainer::CopyFrom(other); }

    // Calls BindEvents; derived classes create their children after it.
    void CreateControls() override;
    // Slot 29: binds the events of the container and its children.
    virtual void BindEvents();
};
