#pragma once
// The rename page shown below the main file list: it holds the twelve rule
// panels and shows the active one above its button bar, keeps the run and
// extension options, runs live previews, full previews and renames over the
// file list, and keeps the rename log for its undo.
//
// Page and controls: rg_WenJianGaiMingJieMianLei.cpp. The run, the log and
// the undo: RenameRun.cpp.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/FolderHandle.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_label7.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RenameLog.h"
#include "rename/RenameRules.h"
#include "rename/RulePanelHost.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <memory>
#include <vector>

class rg_QiaolunChaoLieKuang1;

class rg_WenJianGaiMingJieMianLei : public rg_ZuJianBuJuQi, public RulePanelHost {
    RG_OBJECT(rg_WenJianGaiMingJieMianLei, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_WenJianGaiMingJieMianLei")

public:
    rg_WenJianGaiMingJieMianLei();
    ~rg_WenJianGaiMingJieMianLei() override;

    // The container part and the plain fields; controls keep their own
    // settings through their copies, panels and the grid are not shared.
    void CopyFrom(const rg_WenJianGaiMingJieMianLei& other);
    // Two distinct pages are never equal.
    bool Equals(const CBaseObject* other) const override { return other == this; }

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // The panel of FunctionIndex 1..11; the numbering panel for 0, -1, any
    // other value and for a function whose panel class is missing.
    rg_QiaolunJieMianDouXieLei& GetActivePanel();
    // Handler of the "改名功能" box's item pick: makes the chosen panel's
    // window on first use, shows it on top and asks for a live preview.
    void SwitchFunction(CBaseObject* sender);
    // A preview of the first 100 rows while "实时预览改名" is checked and
    // the panel is ready.
    void LivePreview() override;
    bool StopRequested() const override { return RunState == 2; }
    // Mode 0 loads the page's section and switches to the saved function;
    // mode 1 saves it and the section of every panel that has a window.
    void ReadWritePageSettings(std::int32_t mode);

    // preview 1 with a limit: live preview; preview 1, limit 0: full
    // preview; preview 0: rename. While a preview or rename runs, a further
    // non-live call only asks it to stop.
    void RunRename(std::int32_t preview, std::int32_t limit);
    void PrepareRun();
    // The click handler of the four buttons: "撤销" starts or stops the
    // undo, "改名" and "预览" start or stop a run, "≡" toggles the options.
    void UndoRename(CBaseObject* sender);

    // The rename log as its four-line text: row, folder, new name, old name,
    // each ended by "\r\n".
    CWString RenameLogText() const;
    // True while an undo runs.
    bool IsUndoRunning() const noexcept { return m_undoRunning; }

    // Fields, in declared order.
    std::int32_t PreferredWidth = 741;
    std::int32_t PreferredHeight = 143;
    rg_label7 SeparatorLine;
    rg_QiaolunAnNiu1 UndoButton;   // "撤销"
    rg_QiaolunAnNiu1 RenameButton; // "改名"
    // In RenameFunction order; an empty slot has no panel class yet. Slot 0
    // always holds a panel: numbering, or one that keeps every name.
    std::unique_ptr<rg_QiaolunJieMianDouXieLei> Panels[kRenameRuleCount];
    rg_QiaolunChaoLieKuang1* FileList = nullptr;
    rg_ZuJianBuJuQi OptionsPopup;
    rg_QiaolunXuanZhongKuang1 LivePreviewOption;  // "实时预览改名"
    rg_QiaolunXuanZhongKuang1 SelectedOnlyOption; // "仅操作选择项"
    rg_QiaolunAnNiu1 OptionsButton;               // "≡"
    rg_QiaolunAnNiu1 PreviewButton;               // "预览"
    rg_QiaolunZuGeKuang1 ExtensionBox;            // "扩展名"
    rg_QiaolunZuGeKuang1 FunctionBox;             // "改名功能"
    // Kept as records rather than text: a name may itself hold a line break.
    RenameLogRecords RenameLog;
    std::int32_t UndoStop = 0;
    std::int32_t RunState = 0; // 0 idle, 1 running, 2 stop requested
    CWString ExtensionOption;
    std::int32_t ReplaceExtension = 0;
    rg_WenJianGaiMingChuanCanLei Record;
    std::int32_t PanelReady = 0;

private:
    void SetUpControls();
    void OnCreated();
    void OnPopupFocusLost();
    void OnOptionChanged(CBaseObject* sender);
    void OnExtensionChanged(CBaseObject* sender);
    void OnComboHover(CBaseObject* sender, bool entered);
    // The panel closed: the list shows no new names of this page any more.
    void OnPageHidden();
    // The panel opened again: the live preview shows the names anew.
    void OnPageShown();
    // Takes the new names (and their arrows) out of the file list.
    void ClearPreview();
    void OnRunButton(rg_QiaolunAnNiu1& button, std::int32_t preview);
    void ToggleOptions();
    void RunUndo();
    void ShowBusy(rg_QiaolunAnNiu1& button);
    void ShowIdle(rg_QiaolunAnNiu1& button);
    // Whether an undo can start: the undo button goes disabled without records.
    void UpdateUndoButton();
    // Shows why the rule's settings name nothing in the title's hint; an
    // empty text takes such a hint back.
    void ShowProblemHint(const CWString& problem);

    // The panel PrepareRun prepared; the whole run applies it.
    rg_QiaolunJieMianDouXieLei* m_runPanel = nullptr;
    bool m_undoRunning = false;
    bool m_problemHintShown = false;
    // A live preview was asked for while a run or the undo worked.
    bool m_livePreviewPending = false;
    bool m_liveRunning = false;
    // "改名" (0) or "预览" (1) pressed while a live preview worked; -1 none.
    std::int32_t m_pressAfterLivePreview = -1;
    bool m_bindingSettings = false;
    // Expires when the page goes: a run that pumped messages looks at it
    // before touching the page again.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};

// Makes a page without a window; the host sets FileList and creates it.
rg_WenJianGaiMingJieMianLei* CreateRenamePage();
