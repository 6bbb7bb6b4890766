#pragma once
// The right-click menu of the notepad's editor: copy, paste, cut, delete,
// undo and select all, then copy all and paste all, under one invisible top
// item.

#include "base/ui/rg_CaiChanLei.h"

// Command ids of the editor's menu.
enum EditorMenuCommand : int {
    kEditorMenuTop = 8000,
    kEditorMenuUndo = 8001,
    kEditorMenuCut = 8002,
    kEditorMenuCopy = 8003,
    kEditorMenuPaste = 8004,
    kEditorMenuDelete = 8005,
    kEditorMenuSelectAll = 8006,
    kEditorMenuCopyAll = 8007,
    kEditorMenuPasteAll = 8008,
};

class rg_HuoHuaBianJiKuangYouJianCaiChanLei : public rg_CaiChanLei {
    RG_OBJECT(rg_HuoHuaBianJiKuangYouJianCaiChanLei, rg_CaiChanLei,
              u"rg_tarsk_app::rg_HuoHuaBianJiKuangYouJianCaiChanLei")

public:
    rg_HuoHuaBianJiKuangYouJianCaiChanLei() = default;
    // Copies share the native-menu holder.
    void CopyFrom(const rg_HuoHuaBianJiKuangYouJianCaiChanLei& other) { rg_CaiChanLei::CopyFrom(other); }

    // Slot 18: the menu as a version-2 MenuDefinitionText.
    CWString MenuDefinition() const override;
};
