#pragma once
// The notepad's two pop-up menus: submenu 0 opens on a tab head, submenu 1 on
// the empty tab strip or the title bar. Their items carry the check marks the
// notepad's options and encoding commands keep.

#include "base/ui/rg_CaiChanLei.h"

// The menus' MenuDefinitionText (version 2, 78 records).
const CWString& NotepadMenuDefinition();

class rg_YouJiBiaoQianCaiChanLei : public rg_CaiChanLei {
    RG_OBJECT(rg_YouJiBiaoQianCaiChanLei, rg_CaiChanLei, u"rg_tarsk_app::rg_YouJiBiaoQianCaiChanLei")

public:
    CWString MenuDefinition() const override { return NotepadMenuDefinition(); }
    // Menus carry nothing worth streaming.
    void SaveToStream(ObjectStream&) const override {}
    void LoadFromStream(ObjectStream&) override {}
};
