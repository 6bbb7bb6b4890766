#pragma once
// The notepad's find and replace panel, shown along the bottom of the notepad
// window above its status bar. It acts on one editor (the current
// document's, held without owning it): searches forward and backward with one
// wrap-around, replaces the selection, replaces all as plain text or by
// regular expression, and keeps its options and texts in the settings
// section "查找替换面板".

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_edit_box.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"

#include <cstdint>

class rg_QiaolunHuoHuaBianJiKuang1;

// A non-owning reference to a notepad editor.
class rg_QiaolunHuoHuaBianJiKuangCanKaoLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunHuoHuaBianJiKuangCanKaoLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunHuoHuaBianJiKuangCanKaoLei")

public:
    void CopyFrom(const rg_QiaolunHuoHuaBianJiKuangCanKaoLei& other) {
        CBaseObject::CopyFrom(other);
        Target = other.Target;
    }
    bool Equals(const CBaseObject* other) const override;
    // The pointer as a 64-bit integer; loading reads past it (a pointer of
    // another run is never used).
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    rg_QiaolunHuoHuaBianJiKuang1* Target = nullptr;
};

class rg_ChaZhaoTiHuanMianBanLei : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_ChaZhaoTiHuanMianBanLei, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_ChaZhaoTiHuanMianBanLei")

public:
    rg_ChaZhaoTiHuanMianBanLei();
    ~rg_ChaZhaoTiHuanMianBanLei() override;

    // Every field but the windows and event bindings.
    void CopyFrom(const rg_ChaZhaoTiHuanMianBanLei& other);
    // A panel equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // The container part, the fourteen controls, SearchPosition,
    // TargetEditor, the spare word and ExclusiveGroup.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 1045 x 108 designed pixels.
    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // mode 0 loads, 1 saves (and writes the settings file unless noWrite).
    // Nothing without a window.
    void ReadWriteSettings(int mode, int noWrite);
    // The action of the button given as sender; other senders do nothing.
    void OnButtonClicked(CBaseObject* sender, int silent);
    // 1 when a match was selected. Without one, unless silent, "找不到："
    // (after "向上" when backward) with the find text.
    int Find(int backward, int silent);
    // The right button on ReplaceOnceButton: replaces backward.
    void OnReplaceRightClicked(CBaseObject* sender);
    // box: the clicked check box (nullptr with first 1 applies the states).
    void OnOptionClicked(CBaseObject* box, int first);
    // Key events of the two edit boxes; a result other than 0 consumes the key.
    int OnTextBoxKeyDown(CBaseObject* sender, int key, int modifiers);
    int OnTextBoxKeyUp(CBaseObject* sender, int key, int modifiers);
    // The text made the target editor's line ends (unchanged without one).
    CWString AdaptLineEnds(const CWString& text);

    // The replace-all actions; each answers how many occurrences it replaced
    // (-1 when the pattern was refused and the text left alone).
    std::int32_t ReplaceAll();
    std::int32_t RegexReplaceAll();

    // Fields, in stream order.
    rg_QiaolunAnNiu1 ReplaceAllButton;
    rg_QiaolunAnNiu1 PasteReplaceButton;
    rg_QiaolunAnNiu1 PasteFindButton;
    rg_QiaolunXuanZhongKuang1 WholeWordBox;
    rg_edit_box FindTextBox;
    rg_QiaolunXuanZhongKuang1 MatchCaseBox;
    rg_QiaolunAnNiu1 FindNextButton;
    rg_QiaolunAnNiu1 FindPreviousButton;
    rg_QiaolunAnNiu1 ReplaceOnceButton;
    rg_edit_box ReplaceTextBox;
    rg_QiaolunXuanZhongKuang1 WordClassBox;
    rg_QiaolunXuanZhongKuang1 RegexBox;
    rg_QiaolunAnNiu1 RegexReplaceAllButton;
    rg_QiaolunAnNiu1 CloseButton;
    // Where the last search started or matched (UTF-8 bytes); -1 starts over
    // at the document's start (forward) or end (backward).
    std::int32_t SearchPosition = 0;
    rg_QiaolunHuoHuaBianJiKuangCanKaoLei TargetEditor;
    std::int32_t Spare = 0;
    rg_QiaolunXuanZhongKuangChanXuanLei1 ExclusiveGroup;

private:
    void SetUpControls();
    void OnCreated();
    void OnSized(int width, int height);
    void OnPanelDoubleClicked(int x, int y, int keys);
    void OnFindTextChanged();
    void ReplaceOnce();
    // The editor to act on, nullptr without one or without its window.
    rg_QiaolunHuoHuaBianJiKuang1* Editor() const;
    // The search text as the editor gets it: line ends adapted, "\w" rewritten
    // when both regular-expression options are ticked.
    CWString SearchText();
    std::int32_t ReplaceEveryFoundMatch(rg_QiaolunHuoHuaBianJiKuang1& editor);
    // A message box owned by the panel; the focus goes back afterwards.
    void Notify(const CWString& text);

    // The panel's receiver; the last field, so it detaches first.
    CEventReceiverHandle m_receiver{this};
};

// The settings section of the panel.
inline constexpr const char16_t* kFindPanelSection = u"查找替换面板";
