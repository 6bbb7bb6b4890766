#pragma once
// The multi-line text editor of the control library: the platform rich edit
// with the program's default font and its own right-click menu of six
// editing commands. The input box holds one as its text editor.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/rg_ChaoJiBianJiKuang.h"
#include "controls/rg_ChaoJiBianJiKuangYouJianCaiChanLei.h"

#include <cstdint>

class rg_QiaolunChaoJiBianJiKuang1 : public rg_ChaoJiBianJiKuang {
    RG_OBJECT(rg_QiaolunChaoJiBianJiKuang1, rg_ChaoJiBianJiKuang, u"rg_tarsk_app::rg_QiaolunChaoJiBianJiKuang1")

public:
    // The font every wrapper starts with.
    static constexpr const char16_t* kDefaultFontText = u"微软雅黑, 11, 0, 0, 0, 0, 0";

    rg_QiaolunChaoJiBianJiKuang1();
    ~rg_QiaolunChaoJiBianJiKuang1() override;

    // The platform control's copy, SavedText, then the menu (sharing its
    // holder). The wrapper's own bindings stay in force.
    void CopyFrom(const rg_QiaolunChaoJiBianJiKuang1& other);
    // A control equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // SavedText, then the menu (which moves nothing).
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Right button down in the editor: sets the item states from the editor's
    // state and tracks the menu 3 pixels right of and below the cursor.
    // Always 0, so the platform's own handling goes on.
    int PopupEditMenu();
    // Every window message of the editor: a WM_COMMAND whose whole wParam is
    // one of the menu's ids runs that command. Always 0.
    int OnMenuCommand(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    // The text the control keeps apart from what is shown (its streamed
    // text): the input box keeps the text to restore here.
    CWString SavedText;
    rg_ChaoJiBianJiKuangYouJianCaiChanLei RightClickMenu;

private:
    void Init();

    // The wrapper's own receiver; the last field, so it detaches first.
    CEventReceiverHandle Receiver{this};
};
