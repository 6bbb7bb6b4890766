#pragma once
// rg_QiaolunLiuLanWenJianGaLei: the folder browser, the one modal window in
// which the program asks for a folder. A prompt on top, the directory tree,
// a path box with a paste button, and "新建", "确定" and "取消". ShowModal
// keeps the window open in a message loop of its own and returns the chosen
// folder, or the empty text when the user cancelled.
//
// "确定" accepts only an existing folder: on a missing path or a file the
// window stays open and says why, so no caller ever works on a folder the
// user did not choose. An empty path box closes with the empty result.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/CWinForm.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include <cstdint>
#include <functional>

class rg_QiaolunLiuLanWenJianGaLei : public CWinForm {
    RG_OBJECT(rg_QiaolunLiuLanWenJianGaLei, CWinForm, u"rg_tarsk_app::rg_QiaolunLiuLanWenJianGaLei")

public:
    rg_QiaolunLiuLanWenJianGaLei();
    ~rg_QiaolunLiuLanWenJianGaLei() override;
    bool Equals(const CBaseObject* other) const override { return other == this; }

    // 562 x 606 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // Shows the window modally (centred on the work area) over the window of
    // `owner` (nullptr: the window the user is in) and waits until it closes.
    // promptFontSize 0 keeps the designed size.
    CWString ShowModal(const CWString& prompt, const CWString& initialPath, int promptFontSize,
                       const CWinControl* owner = nullptr);

    // The button handlers (public so that tests press buttons without a mouse).
    void OnButtonClicked(CBaseObject* sender);

    // Test seam: runs after every browser's shown event (an empty function removes it).
    using ShownHook = std::function<void(rg_QiaolunLiuLanWenJianGaLei&)>;
    static void SetShownHookForTests(ShownHook hook);

    rg_QiaolunMuLuShuKuang1 DirectoryTree; // 101
    rg_label7 PromptLabel;                 // 102
    rg_QiaolunAnNiu1 OkButton;             // 103
    rg_QiaolunAnNiu1 CancelButton;         // 104
    rg_QiaolunAnNiu1 NewFolderButton;      // 105
    rg_QiaolunAnNiu1 PasteButton;          // 106
    rg_edit_box PathEdit;                  // 107
    CWString InitialPath;
    CWString ResultPath;
    std::int32_t PromptFontSize = 0;

private:
    void OnShown();
    void OnSelectionChanged(int cause, int sameNode, int clickToRead);
    void OnFilesDropped(rg_WenBenShuZuLei& paths);
    void OnOk();
    void RequestClose();
    // Esc anywhere but in the tree's label editor is "取消".
    int OnPreTranslate(unsigned message, std::intptr_t record);

    CEventReceiverHandle m_receiver{this};
};

// Asks for a folder with a temporary browser over the window of `owner`
// (nullptr: the window the user is in). When the user cancels, the result is
// the initial path with fallBack set, else the empty text.
CWString ShowFolderBrowser(const CWString& prompt, const CWString& initialPath, int fallBack,
                           const CWinControl* owner = nullptr);

// The program's folder dialog (rg_ui::InstallFolderBrowser): the browser over
// the window of `owner`, the empty text when cancelled.
CWString ShowFolderBrowserFor(const CWinControl* owner, const CWString& title, const CWString& initialPath);
