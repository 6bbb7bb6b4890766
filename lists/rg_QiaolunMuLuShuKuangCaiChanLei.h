#pragma once
// The directory tree's context menu: one pop-up (the entries of "顶级菜单").

#include "base/ui/rg_CaiChanLei.h"

class rg_QiaolunMuLuShuKuangCaiChanLei : public rg_CaiChanLei {
    RG_OBJECT(rg_QiaolunMuLuShuKuangCaiChanLei, rg_CaiChanLei, u"rg_tarsk_app::rg_QiaolunMuLuShuKuangCaiChanLei")

public:
    CWString MenuDefinition() const override;
};

// DirectoryTreeMenu, the MenuDefinitionText (version 2) of the menu.
const CWString& DirectoryTreeMenu();
