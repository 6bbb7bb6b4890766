#pragma once
// The right-click menu of the rich-edit wrapper: undo, cut, copy, paste,
// delete and select all under one invisible top item.

#include "base/ui/rg_CaiChanLei.h"

// Command ids of the editing menu.
enum EditMenuCommand : int {
    kEditMenuTop = 9000,
    kEditMenuUndo = 9001,
    kEditMenuCut = 9002,
    kEditMenuCopy = 9003,
    kEditMenuPaste = 9004,
    kEditMenuDelete = 9005,
    kEditMenuSelectAll = 9006,
};

class rg_ChaoJiBianJiKuangYouJianCaiChanLei : public rg_CaiChanLei {
    RG_OBJECT(rg_ChaoJiBianJiKuangYouJianCaiChanLei, rg_CaiChanLei,
              u"rg_tarsk_app::rg_ChaoJiBianJiKuangYouJianCaiChanLei")

public:
    rg_ChaoJiBianJiKuangYouJianCaiChanLei() = default;
    // Copies share the native-menu holder.
    void CopyFrom(const rg_ChaoJiBianJiKuangYouJianCaiChanLei& other) { rg_CaiChanLei::CopyFrom(other); }

    // Slot 18: the menu as a version-1 MenuDefinitionText.
    CWString MenuDefinition() const override;
};
