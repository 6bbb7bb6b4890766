#pragma once
// The input box: the one dialog through which the program lets the user edit
// or read a longer, multi-line text. Show builds its window anew each time,
// keeps it open in a message loop of its own while other windows stay
// usable, and returns 1 when the user pressed "确定".
//
// Edit mode (a result text is given): the text is editable, with "恢复",
// "清空", "粘贴" and "确定", and the closing button reads "取消". View mode
// (no result text): the text is read-only on grey and only "关闭" shows.
// A preset prompt list adds a row for picking prompts and keeping prompts of
// the user's own (rg_QiaolunShuRuKuangLei_Prompts.cpp).

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/CWinForm.h"
#include "base/ui/CWinPictureBox.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_painter.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunChaoJiBianJiKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

#include <cstdint>
#include <vector>

class rg_QiaolunPeiZhiLei;

class rg_QiaolunShuRuKuangLei : public CWinForm {
    RG_OBJECT(rg_QiaolunShuRuKuangLei, CWinForm, u"rg_tarsk_app::rg_QiaolunShuRuKuangLei")

public:
    // Builds the dialog object and its children; no window is made.
    rg_QiaolunShuRuKuangLei();
    ~rg_QiaolunShuRuKuangLei() override;

    // The five leading fields, every child through its own copy, and
    // SuppressPromptEvent.
    void CopyFrom(const rg_QiaolunShuRuKuangLei& other);
    // A window object equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 884 x 610 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // Shows the dialog and waits until its window is gone. `result` absent
    // (nullptr) selects view mode; it receives the text only when the result
    // is 1 and may be the very object passed as initialText. An initialText
    // of exactly "-1" keeps the text the editor holds from the last use. An
    // empty title becomes "输入：" or "信息：". An empty presetList hides the
    // prompt row. A Show started while another runs takes the window over;
    // the earlier one then returns 0.
    int Show(const CWString& initialText, const CWString& message, const CWString& title, CWString* result,
             const CWString& presetList = {}, const CWString& comboLabel = {}, const CWString& listName = {});

    // An information message box owned by the dialog's window.
    void ShowNotice(const CWString& text, const CWString& caption);
    // Writes the custom prompts (the items before the first "[-]" row) to the
    // section PromptListName of the settings store.
    void SaveCustomPrompts();

    // Fields, in declaration order.
    std::int32_t PromptInsertMode = 0; // 0: a chosen prompt replaces the whole text
    CWString CustomPromptText;         // the custom prompts as stored
    CWString PromptListName;           // their settings section
    CWString ResultText;               // the editor's text when "确定" was pressed
    std::int32_t Confirmed = 0;        // 1 after "确定"
    CWinPictureBox ToolPanel;          // holds the five tool buttons
    rg_QiaolunAnNiu1 RestoreButton;
    rg_QiaolunAnNiu1 ClearButton;
    rg_QiaolunAnNiu1 PasteButton;
    rg_QiaolunAnNiu1 ImportContentButton; // never shown
    rg_QiaolunAnNiu1 ImportPathButton;    // never shown
    rg_QiaolunAnNiu1 OkButton;
    rg_edit_box MessageEdit;
    rg_painter MeasurePainter; // hidden: measures the message
    rg_QiaolunChaoJiBianJiKuang1 TextEditor;
    rg_QiaolunAnNiu1 CloseButton;
    rg_QiaolunZuGeKuang1 PromptCombo;
    rg_QiaolunAnNiu1 AddButton;
    rg_QiaolunAnNiu1 DeleteButton;
    rg_QiaolunAnNiu1 ModifyButton;
    std::int32_t SuppressPromptEvent = 0;

private:
    void OnCreated();
    void OnSizeChanged(int width, int height);
    int OnCloseQuery();
    // Keys of the dialog's window before its controls see them.
    int OnPreTranslate(unsigned message, std::intptr_t record);
    void OnButtonClicked(CBaseObject* sender);
    void OnFilesDropped(CBaseObject* sender, const std::vector<CWString>& paths);

    // Prompt lists (rg_QiaolunShuRuKuangLei_Prompts.cpp).
    void PreparePromptRow(const CWString& presetList, const CWString& comboLabel, const CWString& listName);
    void LoadCustomPrompts(rg_QiaolunPeiZhiLei& store);
    void OnAddPrompt();
    void OnModifyPrompt();
    void OnDeletePrompt();
    void OnPromptChosen(CBaseObject* sender);
    // True when the selection names a custom prompt; else shows the notice.
    bool CheckCustomSelection(int selected, const CWString& notice);

    // Counts the Show calls, so an earlier Show sees that a later one took over.
    std::uint64_t m_session = 0;
    // The prompt list of the running Show came with a list name.
    bool m_promptListNamed = false;

    CEventReceiverHandle Receiver{this};
};

// The program's one input box, built on first use and kept until exit.
rg_QiaolunShuRuKuangLei& GetProgramInputBox();

// Shows the program's input box (Show with the same arguments). The six
// parameters after `result`, and the one after comboLabel, are ignored;
// callers pass 0.
int ShowInputBox(const CWString& initialText, const CWString& message, const CWString& title,
                 CWString* result = nullptr, int = 0, int = 0, int = 0, int = 0, int = 0, int = 0,
                 const CWString& presetList = {}, const CWString& comboLabel = {}, int = 0,
                 const CWString& listName = {});
