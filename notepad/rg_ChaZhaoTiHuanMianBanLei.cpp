/*
 * The panel's code sets up fourteen controls, binds their events through m_receiver, and sends
 * each click to searching, replacing, pasting or closing. A search runs through the target
 * editor's FindText. SearchPosition records the last start or match, and any change of find text
 * or options sets it to -1, so the next search starts at the document's start or end. Replace-all
 * takes one of three paths: plain text through FastReplaceAll, the panel's own search collected
 * into byte ranges for whole word or regex, or the regex engine's replace for the regex button.
 * Settings are loaded when the panel is created and saved when it closes.
 */
#include "notepad/rg_ChaZhaoTiHuanMianBanLei.h"

#include "controls/IconResources.h"

#include "base/ObjectStream.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Resources.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "notepad/NotepadDocumentHost.h"
#include "notepad/NotepadHotKeys.h"
#include "notepad/detail/FindReplace.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "text/FastTextSearch.h"

#include <string>
#include <vector>

using namespace find_panel_detail;

namespace {

// This one colour serves as the panel background, the check boxes' fills and borders, and the
// close button's fill and border, so those controls blend into the panel.
constexpr COLORREF kPanelColour = 0xF4FFF4;
constexpr const char16_t* kButtonFont = u"微软雅黑, 13, 0, 0, 0, 0, 0";
constexpr const char16_t* kCheckBoxFont = u"微软雅黑, 10, 0, 0, 0, 0, 0";
constexpr const char16_t* kEditFont = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr const char16_t* kFindHint = u"要查找的内容，支持多行内容，按下Ctrl+回车键开始查找。";
constexpr const char16_t* kReplaceHint = u"查找到后替换成的内容";
constexpr const char16_t* kCaption = u"信息:";
constexpr const char16_t* kNotFound = u"找不到：";
constexpr const char16_t* kBackward = u"向上";
// The panel's own notice for a pattern that does not compile.
constexpr const char16_t* kBadPattern = u"正则表达式有误：";

// A null caption gives an icon-only button and sets no font, as with the two paste buttons and the
// close button.
void SetUpButton(rg_QiaolunAnNiu1& button, const char16_t* caption, int icon, const char16_t* tooltip = nullptr) {
    if (caption) {
        button.SetFontText(CWString(kButtonFont));
        button.SetCaption(CWString(caption));
    }
    button.NormalPictureSource = IconResourceBytes(icon);
    if (tooltip) {
        button.SetTooltip(CWString(tooltip));
    }
}

// Every state's fill and border take the panel colour, so the box shows no frame or patch against
// the panel.
void SetUpCheckBox(rg_QiaolunXuanZhongKuang1& box, const char16_t* caption, const char16_t* tooltip = nullptr) {
    box.SetFontText(CWString(kCheckBoxFont));
    box.SetCaption(CWString(caption));
    if (tooltip) {
        box.SetTooltip(CWString(tooltip));
    }
    box.NormalFill = box.HotFill = box.PressedFill = box.DisabledFill = kPanelColour;
    box.NormalBorder = box.HotBorder = box.PressedBorder = box.DisabledBorder = kPanelColour;
}

// The hint is both the box's first text and its tooltip.
void SetUpEditBox(rg_edit_box& box, const char16_t* text) {
    box.SetMultiLine(true);
    box.ModifyStyle(0, WS_VSCROLL);
    box.SetFontText(CWString(kEditFont));
    box.SetText(CWString(text));
    box.SetTooltip(CWString(text));
}

// Keys go to the notepad host's hot keys; without a host the answer is 0, so the key is not
// consumed.
int DispatchHotKey(int key, int modifiers) {
    NotepadDocumentHost* host = GetNotepadDocumentHost();
    return host ? host->DispatchHotKey(key, modifiers) : 0;
}

// Only the plain Ctrl modifier counts; Ctrl+Shift+F gives false.
bool IsCtrlFOrH(int key, int modifiers) {
    return modifiers == kModifierCtrl && (key == 'F' || key == 'H');
}

} // namespace

// ---- Editor reference ---------------------------------------------------------

bool rg_QiaolunHuoHuaBianJiKuangCanKaoLei::Equals(const CBaseObject* other) const {
    // References are equal only when they are of the same class, their headers match and they
    // point at the same editor.
    const auto* that = SameClass(this, other);
    return that && HeaderEquals(*that) && Target == that->Target;
}

void rg_QiaolunHuoHuaBianJiKuangCanKaoLei::SaveToStream(ObjectStream& stream) const {
    // The pointer is written as a plain integer.
    stream.WriteInt64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(Target)));
}

void rg_QiaolunHuoHuaBianJiKuangCanKaoLei::LoadFromStream(ObjectStream& stream) {
    // The value is read only to keep the stream in step; Target keeps whatever it held.
    std::int64_t ignored = 0;
    stream.ReadInt64(ignored);
}

// ---- Panel -------------------------------------------------------------------

rg_ChaZhaoTiHuanMianBanLei::rg_ChaZhaoTiHuanMianBanLei() {
    SetUpControls();
}

rg_ChaZhaoTiHuanMianBanLei::~rg_ChaZhaoTiHuanMianBanLei() {
    BeginControlDestruction(*this, m_receiver);
    // The four check boxes go through the same DestroyButtonMember as the buttons, through their
    // rg_QiaolunAnNiu1 base.
    for (rg_QiaolunAnNiu1* button :
         {&ReplaceAllButton, &PasteReplaceButton, &PasteFindButton, &FindNextButton, &FindPreviousButton,
          &ReplaceOnceButton, &RegexReplaceAllButton, &CloseButton, static_cast<rg_QiaolunAnNiu1*>(&WholeWordBox),
          static_cast<rg_QiaolunAnNiu1*>(&MatchCaseBox), static_cast<rg_QiaolunAnNiu1*>(&WordClassBox),
          static_cast<rg_QiaolunAnNiu1*>(&RegexBox)}) {
        DestroyButtonMember(*button);
    }
    // The edit boxes' listeners are detached before the panel's own window is destroyed.
    FindTextBox.DetachListener();
    ReplaceTextBox.DetachListener();
    DestroyWnd();
}

void rg_ChaZhaoTiHuanMianBanLei::SetUpControls() {
    SetBackColour(kPanelColour);
    // The notepad window shows the panel when a command asks for it.
    Hide();
    SetUpButton(ReplaceAllButton, u"全部替换", 500);
    SetUpButton(PasteReplaceButton, nullptr, 501, u"粘贴替换内容");
    SetUpButton(PasteFindButton, nullptr, 501, u"粘贴查找内容");
    SetUpCheckBox(WholeWordBox, u"完整匹配");
    SetUpEditBox(FindTextBox, kFindHint);
    SetUpCheckBox(MatchCaseBox, u"区分大小写");
    SetUpButton(FindNextButton, u"查找下一个", 502);
    SetUpButton(FindPreviousButton, u"查找上一个", 502);
    SetUpButton(ReplaceOnceButton, u"替换一次", 503, u"替换当前选择并继续查找，右击则向上替换查找");
    SetUpEditBox(ReplaceTextBox, kReplaceHint);
    SetUpCheckBox(WordClassBox, u"\\w等于[a-z0-9A-Z]", u"正则部分规则的扩展设置");
    SetUpCheckBox(RegexBox, u"正则查找", u"C++11的 Regex 标准库");
    SetUpButton(RegexReplaceAllButton, u"正则全部替换", 500, u"使用Deelx正则");
    SetUpButton(CloseButton, nullptr, 504, u"关闭面板，也可以按Ctrl+G键");
    // A zero margin and the panel colours let the close icon sit flat in the corner.
    CloseButton.Margin = 0;
    CloseButton.NormalFill = kPanelColour;
    CloseButton.NormalBorder = kPanelColour;
}

void rg_ChaZhaoTiHuanMianBanLei::CopyFrom(const rg_ChaZhaoTiHuanMianBanLei& other) {
    // Copying a panel onto itself returns at once.
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    ReplaceAllButton.CopyFrom(other.ReplaceAllButton);
    PasteReplaceButton.CopyFrom(other.PasteReplaceButton);
    PasteFindButton.CopyFrom(other.PasteFindButton);
    WholeWordBox.CopyFrom(other.WholeWordBox);
    FindTextBox.CopyFrom(other.FindTextBox);
    MatchCaseBox.CopyFrom(other.MatchCaseBox);
    FindNextButton.CopyFrom(other.FindNextButton);
    FindPreviousButton.CopyFrom(other.FindPreviousButton);
    ReplaceOnceButton.CopyFrom(other.ReplaceOnceButton);
    ReplaceTextBox.CopyFrom(other.ReplaceTextBox);
    WordClassBox.CopyFrom(other.WordClassBox);
    RegexBox.CopyFrom(other.RegexBox);
    RegexReplaceAllButton.CopyFrom(other.RegexReplaceAllButton);
    CloseButton.CopyFrom(other.CloseButton);
    SearchPosition = other.SearchPosition;
    TargetEditor.CopyFrom(other.TargetEditor);
    Spare = other.Spare;
    ExclusiveGroup.CopyFrom(other.ExclusiveGroup);
    // The copied group would list the other panel's boxes: it lists ours.
    const bool grouped = ExclusiveGroup.GetMemberCount() > 0;
    ExclusiveGroup.Members.RemoveAll();
    WholeWordBox.RadioGroup = RegexBox.RadioGroup = nullptr;
    if (grouped) {
        for (rg_QiaolunAnNiu1* box :
             {static_cast<rg_QiaolunAnNiu1*>(&WholeWordBox), static_cast<rg_QiaolunAnNiu1*>(&RegexBox)}) {
            ExclusiveGroup.Members.Add(reinterpret_cast<std::intptr_t>(box));
            box->RadioGroup = &ExclusiveGroup;
        }
    }
}

// The write order must match LoadFromStream exactly; any field added or moved has to change in
// both.
void rg_ChaZhaoTiHuanMianBanLei::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    ReplaceAllButton.SaveToStream(stream);
    PasteReplaceButton.SaveToStream(stream);
    PasteFindButton.SaveToStream(stream);
    WholeWordBox.SaveToStream(stream);
    FindTextBox.SaveToStream(stream);
    MatchCaseBox.SaveToStream(stream);
    FindNextButton.SaveToStream(stream);
    FindPreviousButton.SaveToStream(stream);
    ReplaceOnceButton.SaveToStream(stream);
    ReplaceTextBox.SaveToStream(stream);
    WordClassBox.SaveToStream(stream);
    RegexBox.SaveToStream(stream);
    RegexReplaceAllButton.SaveToStream(stream);
    CloseButton.SaveToStream(stream);
    stream.WriteInt32(SearchPosition);
    TargetEditor.SaveToStream(stream);
    stream.WriteInt32(Spare);
    ExclusiveGroup.SaveToStream(stream);
}

void rg_ChaZhaoTiHuanMianBanLei::LoadFromStream(ObjectStream& stream) {
    // Fields are read in the order SaveToStream writes them.
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    ReplaceAllButton.LoadFromStream(stream);
    PasteReplaceButton.LoadFromStream(stream);
    PasteFindButton.LoadFromStream(stream);
    WholeWordBox.LoadFromStream(stream);
    FindTextBox.LoadFromStream(stream);
    MatchCaseBox.LoadFromStream(stream);
    FindNextButton.LoadFromStream(stream);
    FindPreviousButton.LoadFromStream(stream);
    ReplaceOnceButton.LoadFromStream(stream);
    ReplaceTextBox.LoadFromStream(stream);
    WordClassBox.LoadFromStream(stream);
    RegexBox.LoadFromStream(stream);
    RegexReplaceAllButton.LoadFromStream(stream);
    CloseButton.LoadFromStream(stream);
    stream.ReadInt32(SearchPosition);
    TargetEditor.LoadFromStream(stream);
    stream.ReadInt32(Spare);
    ExclusiveGroup.LoadFromStream(stream);
}

int rg_ChaZhaoTiHuanMianBanLei::DesignedWidth() const {
    return DesignedPixels(1045);
}

int rg_ChaZhaoTiHuanMianBanLei::DesignedHeight() const {
    return DesignedPixels(108);
}

void rg_ChaZhaoTiHuanMianBanLei::CreateControls() {
    // The rectangles below are in the same design units as DesignedWidth and DesignedHeight;
    // OnSized later moves CloseButton to the right edge.
    BindEvents();
    CreateChildAtDesign(ReplaceAllButton, *this, 528, 74, 139, 28, 101);
    CreateChildAtDesign(PasteReplaceButton, *this, 961, 47, 21, 21, 102);
    CreateChildAtDesign(PasteFindButton, *this, 292, 47, 21, 21, 103);
    CreateChildAtDesign(WholeWordBox, *this, 128, 74, 96, 28, 104);
    CreateChildAtDesign(FindTextBox, *this, 9, 9, 324, 60, 105);
    CreateChildAtDesign(MatchCaseBox, *this, 8, 74, 115, 28, 106);
    CreateChildAtDesign(FindNextButton, *this, 342, 9, 141, 28, 107);
    CreateChildAtDesign(FindPreviousButton, *this, 342, 41, 141, 28, 108);
    CreateChildAtDesign(ReplaceOnceButton, *this, 869, 74, 133, 28, 109);
    CreateChildAtDesign(ReplaceTextBox, *this, 528, 9, 474, 60, 110);
    CreateChildAtDesign(WordClassBox, *this, 342, 74, 166, 28, 111);
    CreateChildAtDesign(RegexBox, *this, 234, 74, 96, 28, 112);
    CreateChildAtDesign(RegexReplaceAllButton, *this, 675, 74, 187, 28, 113);
    CreateChildAtDesign(CloseButton, *this, 1013, 0, 26, 26, 114);
    // The paste buttons lie over the edit boxes' lower right corners.
    PasteFindButton.BringToTop();
    PasteReplaceButton.BringToTop();
}

void rg_ChaZhaoTiHuanMianBanLei::BindEvents() {
    using P = rg_ChaZhaoTiHuanMianBanLei;
    // These are the panel's own creation, resize and double-click events.
    BindToMember<&P::OnCreated>(Created, m_receiver);
    BindToMember<&P::OnSized>(SizeChanged, m_receiver);
    BindToMember<&P::OnPanelDoubleClicked>(LeftDoubleClick, m_receiver);
    AttachListener();

    // The lambdas capture nothing: owner is cast back to the panel, and each handler does nothing
    // once the panel is being destroyed.
    const auto buttonClicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* panel = static_cast<P*>(owner);
        if (!panel->IsBeingDestroyed()) {
            panel->OnButtonClicked(sender, 0);
        }
        return 0;
    };
    const auto optionClicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* panel = static_cast<P*>(owner);
        if (!panel->IsBeingDestroyed()) {
            panel->OnOptionClicked(sender, 0);
        }
        return 0;
    };
    // Right clicks from every button and check box arrive here, but OnReplaceRightClicked acts
    // only for ReplaceOnceButton.
    const auto rightClicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* panel = static_cast<P*>(owner);
        if (!panel->IsBeingDestroyed()) {
            panel->OnReplaceRightClicked(sender);
        }
        return 0;
    };
    // Keys pressed while a button or check box has focus go straight to the host's hot keys.
    const auto keyPressed = [](CBaseObject* owner, CBaseObject*, std::intptr_t, int key, int modifiers) {
        return static_cast<P*>(owner)->IsBeingDestroyed() ? 0 : DispatchHotKey(key, modifiers);
    };
    for (rg_QiaolunAnNiu1* button : {&ReplaceAllButton, &PasteReplaceButton, &PasteFindButton, &FindNextButton,
                                     &FindPreviousButton, &ReplaceOnceButton, &RegexReplaceAllButton, &CloseButton}) {
        button->Clicked.Bind(buttonClicked, m_receiver);
        button->RightClicked.Bind(rightClicked, m_receiver);
        button->KeyPressed.Bind(keyPressed, m_receiver);
    }
    for (rg_QiaolunXuanZhongKuang1* box : {&WholeWordBox, &MatchCaseBox, &WordClassBox, &RegexBox}) {
        box->Clicked.Bind(optionClicked, m_receiver);
        box->RightClicked.Bind(rightClicked, m_receiver);
        box->KeyPressed.Bind(keyPressed, m_receiver);
    }

    for (rg_edit_box* box : {&FindTextBox, &ReplaceTextBox}) {
        box->ContentChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* panel = static_cast<P*>(owner);
                // Both boxes fire ContentChanged, but only a change of the find text resets the
                // search position; the replace text does not affect where a search starts.
                if (!panel->IsBeingDestroyed() && sender == &panel->FindTextBox) {
                    panel->OnFindTextChanged();
                }
                return 0;
            },
            m_receiver);
        box->KeyDown.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int key, int modifiers) {
                auto* panel = static_cast<P*>(owner);
                return panel->IsBeingDestroyed() ? 0 : panel->OnTextBoxKeyDown(sender, key, modifiers);
            },
            m_receiver);
        box->KeyUp.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int key, int modifiers) {
                auto* panel = static_cast<P*>(owner);
                return panel->IsBeingDestroyed() ? 0 : panel->OnTextBoxKeyUp(sender, key, modifiers);
            },
            m_receiver);
        // The listener is attached so that the key and content events bound above reach the
        // handlers.
        box->AttachListener();
    }
}

void rg_ChaZhaoTiHuanMianBanLei::OnCreated() {
    // The target is the notepad's current editor at creation time; without a notepad parent,
    // Target stays as it was.
    if (auto* notepad = dynamic_cast<rg_DuoBiaoQianJiShiBenZhuChuangKouLei*>(GetParentControl())) {
        TargetEditor.Target = notepad->CurrentEditor();
    }
    for (rg_QiaolunAnNiu1* box :
         {static_cast<rg_QiaolunAnNiu1*>(&WholeWordBox), static_cast<rg_QiaolunAnNiu1*>(&RegexBox)}) {
        // Not AddMember: the two stay check boxes, and both may be off.
        if (ExclusiveGroup.IndexOf(*box) < 0) {
            ExclusiveGroup.Members.Add(reinterpret_cast<std::intptr_t>(box));
        }
        box->RadioGroup = &ExclusiveGroup;
    }
    // Mode 0 loads the saved options and texts. The call after it applies WordClassBox's state
    // from the loaded RegexBox and resets SearchPosition.
    ReadWriteSettings(0, 0);
    OnOptionClicked(nullptr, 1);
}

void rg_ChaZhaoTiHuanMianBanLei::OnSized(int, int) {
    // The close button is kept in the top right corner at every size.
    CloseButton.SetPosition(GetClientWidth() - CloseButton.GetWidth(), 0);
}

void rg_ChaZhaoTiHuanMianBanLei::OnPanelDoubleClicked(int, int, int) {
    // A double click on the panel's background acts like the close button: it hides the panel,
    // relays out the notepad and saves the settings.
    OnButtonClicked(&CloseButton, 0);
}

void rg_ChaZhaoTiHuanMianBanLei::OnFindTextChanged() {
    // After a new find text, the next search starts at the document's start or end rather than at
    // the caret.
    SearchPosition = -1;
}

void rg_ChaZhaoTiHuanMianBanLei::ReadWriteSettings(int mode, int noWrite) {
    if (!HasWindow()) {
        return;
    }
    // The same bindings serve loading and saving; BindMode decides the direction.
    SettingsStore.BindMode = mode;
    SettingsStore.CurrentSection = CWString(kFindPanelSection);
    SettingsStore.BindCheckBox(MatchCaseBox, CWString());
    SettingsStore.BindCheckBox(WholeWordBox, CWString());
    SettingsStore.BindCheckBox(RegexBox, CWString());
    SettingsStore.BindCheckBox(WordClassBox, CWString());
    SettingsStore.BindEditBox(FindTextBox, CWString(u"查找内容"));
    SettingsStore.BindEditBox(ReplaceTextBox, CWString(u"替换内容"));
    // Only saving with noWrite 0 writes the store out; loading only binds.
    if (mode == rg_QiaolunMFCZuJianPeiZhiLei::ModeSave && noWrite == 0) {
        SettingsStore.Save();
    }
}

rg_QiaolunHuoHuaBianJiKuang1* rg_ChaZhaoTiHuanMianBanLei::Editor() const {
    // A reference whose editor has lost its window counts as no editor, which is why every action
    // calls Editor() rather than reading Target.
    rg_QiaolunHuoHuaBianJiKuang1* editor = TargetEditor.Target;
    return editor && editor->HasWindow() ? editor : nullptr;
}

CWString rg_ChaZhaoTiHuanMianBanLei::AdaptLineEnds(const CWString& text) {
    rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
    // In LF mode, for example, "a\r\nb" becomes "a\nb".
    return editor ? find_panel_detail::AdaptLineEnds(text, editor->GetEolMode()) : text;
}

CWString rg_ChaZhaoTiHuanMianBanLei::SearchText() {
    CWString text = AdaptLineEnds(FindTextBox.GetText());
    // The rewrite applies only with both boxes ticked; WordClassBox alone has no effect, and
    // OnOptionClicked disables it while RegexBox is off.
    if (WordClassBox.Checked && RegexBox.Checked) {
        text = RewriteWordClass(text);
    }
    return text;
}

void rg_ChaZhaoTiHuanMianBanLei::Notify(const CWString& text) {
    // The box takes the focus; it goes back to whichever of ours had it.
    CWinControl* focused = nullptr;
    // The editor is checked first, then the two boxes, and the first of them that has focus is
    // remembered.
    for (CWinControl* control : {static_cast<CWinControl*>(Editor()), static_cast<CWinControl*>(&FindTextBox),
                                 static_cast<CWinControl*>(&ReplaceTextBox)}) {
        if (control && control->HasFocus()) {
            focused = control;
            break;
        }
    }
    rg_ui::ShowMessageBox(this, text, CWString(kCaption), MB_OK | MB_ICONEXCLAMATION);
    // The control may have lost its window while the message box was open, so it is checked before
    // the focus goes back.
    if (focused && focused->HasWindow()) {
        focused->SetFocus();
    }
}

int rg_ChaZhaoTiHuanMianBanLei::Find(int backward, int silent) {
    // The first pass starts at the caret or selection. A miss sets SearchPosition to -1, so the
    // second pass starts over at the document's start (forward) or end (backward): one
    // wrap-around. With the caret at 50 of 100 and the only match at 10, a forward search finds
    // nothing from 50 to 100, then finds 10 from 0.
    for (int pass = 0; pass < 2; ++pass) {
        rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
        if (!editor) {
            SearchPosition = -1;
            continue;
        }
        const int length = editor->GetTextLength();
        int start = 0;
        if (SearchPosition == -1) {
            start = backward ? length : 0;
        } else if (editor->HasSelection()) {
            // Forward starts after the selection and backward before it, so a selected match is
            // not found again.
            start = backward ? editor->GetSelectionStart() : editor->GetSelectionEnd();
        } else {
            start = editor->GetCurrentPos();
        }
        SearchPosition = start;
        const int flags = SearchFlags(MatchCaseBox.Checked != 0, WholeWordBox.Checked != 0, RegexBox.Checked != 0);
        int matchEnd = -1;
        // Backward searches toward 0 and forward toward the text's length. FindText answers the
        // match start, -1 for none, or -2 for a refused pattern, and fills matchEnd.
        const int found = editor->FindText(SearchText(), flags, start, backward ? 0 : length, matchEnd);
        if (found == -2) {
            // A pattern the component refuses finds nothing anywhere: no second pass.
            SearchPosition = -1;
            if (!silent) {
                Notify(CWString(kBadPattern) + FindTextBox.GetText());
            }
            return 0;
        }
        // A miss stores -1 here, and that makes the next pass start over.
        SearchPosition = found;
        if (found != -1) {
            // The selected match is what the next Find starts beyond and what ReplaceOnce
            // replaces.
            editor->SetSelection(found, matchEnd);
            return 1;
        }
    }
    // This is reached after two misses, or when there is no editor at all.
    if (!silent) {
        Notify((backward ? CWString(kBackward) : CWString()) + kNotFound + FindTextBox.GetText());
    }
    return 0;
}

void rg_ChaZhaoTiHuanMianBanLei::OnButtonClicked(CBaseObject* sender, int silent) {
    if (sender == &CloseButton) {
        Hide();
        // The notepad relays out once the panel is hidden, then the settings are saved and
        // written.
        if (auto* notepad = dynamic_cast<rg_DuoBiaoQianJiShiBenZhuChuangKouLei*>(GetParentControl())) {
            notepad->LayoutControls();
        }
        ReadWriteSettings(1, 0);
    } else if (sender == &FindNextButton) {
        Find(0, silent);
    } else if (sender == &FindPreviousButton) {
        Find(1, silent);
    } else if (sender == &ReplaceOnceButton) {
        ReplaceOnce();
    } else if (sender == &ReplaceAllButton) {
        ReplaceAll();
    } else if (sender == &RegexReplaceAllButton) {
        RegexReplaceAll();
    } else if (sender == &PasteFindButton) {
        FindTextBox.SetText(rg_ui::GetClipboardText());
    } else if (sender == &PasteReplaceButton) {
        ReplaceTextBox.SetText(rg_ui::GetClipboardText());
    }
}

void rg_ChaZhaoTiHuanMianBanLei::ReplaceOnce() {
    rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
    // Without a selection, a click only searches, so the first click selects a match and the next
    // one replaces it.
    if (!editor || !editor->HasSelection()) {
        OnButtonClicked(&FindNextButton, 0);
        return;
    }
    const int start = editor->GetSelectionStart();
    const CWString replacement = AdaptLineEnds(ReplaceTextBox.GetText());
    editor->ReplaceSelection(replacement);
    // The caret is placed in UTF-8 bytes after the inserted text, so a search from the caret does
    // not match inside the replacement. With a selection at 10 and replacement "中a" (4 bytes), the
    // caret goes to 14. The silent search shows no "找不到：" notice.
    editor->SetCurrentPos(start + static_cast<int>(replacement.ToUtf8().size()));
    OnButtonClicked(&FindNextButton, 1);
}

void rg_ChaZhaoTiHuanMianBanLei::OnReplaceRightClicked(CBaseObject* sender) {
    if (sender != &ReplaceOnceButton) {
        return;
    }
    rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
    if (!editor || !editor->HasSelection()) {
        OnButtonClicked(&FindPreviousButton, 0);
        return;
    }
    const int start = editor->GetSelectionStart();
    editor->ReplaceSelection(ReplaceTextBox.GetText());
    // The caret goes back to the replacement's start, so a backward search continues before it.
    editor->SetCurrentPos(start);
    OnButtonClicked(&FindPreviousButton, 1);
}

std::int32_t rg_ChaZhaoTiHuanMianBanLei::ReplaceAll() {
    rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
    if (!editor) {
        return 0;
    }
    // Whole word and regex need the editor's own matching; plain text is replaced directly in the
    // text.
    if (WholeWordBox.Checked || RegexBox.Checked) {
        return ReplaceEveryFoundMatch(*editor);
    }
    CWString text = editor->GetText();
    std::int32_t replaced = 0;
    // FastReplaceAll ignores case when MatchCaseBox is off. It answers the caret's new position
    // and puts the count in replaced.
    const std::int32_t caret =
        FastReplaceAll(text, AdaptLineEnds(FindTextBox.GetText()), AdaptLineEnds(ReplaceTextBox.GetText()),
                       MatchCaseBox.Checked == 0, editor->GetCurrentPos(), &replaced);
    // The text is replaced whole, then the caret is restored as an empty selection.
    editor->SetText(text);
    editor->SetSelection(caret, caret);
    editor->SetCurrentPos(caret);
    return replaced;
}

// Whole words and regular expressions: the matches are those the panel's own
// search selects, found by it over the whole text, so replacing acts on what
// "查找下一个" shows with the same options. The replacement is inserted as
// typed; "正则全部替换" is the one that expands groups.
std::int32_t rg_ChaZhaoTiHuanMianBanLei::ReplaceEveryFoundMatch(rg_QiaolunHuoHuaBianJiKuang1& editor) {
    // The pattern is the one Find uses, so matches agree with what "查找下一个" selects; an empty
    // pattern replaces nothing.
    const CWString pattern = SearchText();
    if (pattern.IsEmpty()) {
        return 0;
    }
    const int flags = SearchFlags(MatchCaseBox.Checked != 0, WholeWordBox.Checked != 0, RegexBox.Checked != 0);
    std::string text = editor.GetTextUtf8();
    const int length = static_cast<int>(text.size());
    std::vector<ByteRange> matches;
    // The loop runs while from <= length, so an empty match at the very end still counts.
    for (int from = 0; from <= length;) {
        int matchEnd = -1;
        const int found = editor.FindText(pattern, flags, from, length, matchEnd);
        if (found == -2) {
            Notify(CWString(kBadPattern) + FindTextBox.GetText());
            return -1;
        }
        if (found < 0) {
            break;
        }
        matches.push_back({found, matchEnd});
        // After a non-empty match the search continues at its end, so matches never overlap.
        if (matchEnd > found) {
            from = matchEnd;
            continue;
        }
        // An empty match: the next search starts one character on.
        from = found + 1;
        // UTF-8 continuation bytes (10xxxxxx) are skipped so the next search starts on a character
        // boundary; after an empty match at a 3-byte character, from moves from found+1 to
        // found+3.
        while (from < length && (static_cast<unsigned char>(text[static_cast<std::size_t>(from)]) & 0xC0) == 0x80) {
            ++from;
        }
    }
    // The ranges are ascending and do not overlap, as ReplaceRanges requires, and the editor
    // receives the new text in a single SetTextUtf8.
    const int caret =
        ReplaceRanges(text, matches, AdaptLineEnds(ReplaceTextBox.GetText()).ToUtf8(), editor.GetCurrentPos());
    editor.SetTextUtf8(text);
    editor.SetSelection(caret, caret);
    editor.SetCurrentPos(caret);
    // The count includes empty matches.
    return static_cast<std::int32_t>(matches.size());
}

std::int32_t rg_ChaZhaoTiHuanMianBanLei::RegexReplaceAll() {
    rg_QiaolunHuoHuaBianJiKuang1* editor = Editor();
    if (!editor) {
        return 0;
    }
    CWString text = editor->GetText();
    // Multi-line is always on; case is ignored when MatchCaseBox is off.
    const RegexReplaceResult result = find_panel_detail::RegexReplaceAll(text, AdaptLineEnds(FindTextBox.GetText()),
                                                                         AdaptLineEnds(ReplaceTextBox.GetText()),
                                                                         DeelxOptionWord(MatchCaseBox.Checked != 0));
    if (result.Status != RegexStatus::Matched && result.Status != RegexStatus::NoMatch) {
        // Setting the engine's empty answer would wipe the document: it stays.
        CWString notice = CWString(kBadPattern) + FindTextBox.GetText();
        if (!result.ErrorMessage.IsEmpty()) {
            notice += u"\r\n";
            notice += result.ErrorMessage;
        }
        Notify(notice);
        return -1;
    }
    // On NoMatch, text is the editor's own and is set back unchanged.
    editor->SetText(text);
    return result.Replaced;
}

void rg_ChaZhaoTiHuanMianBanLei::OnOptionClicked(CBaseObject* box, int first) {
    // Ticking WholeWordBox or RegexBox unticks the other, and a member is redrawn only when its
    // state changes; unticking a box leaves both off.
    if ((box == &WholeWordBox || box == &RegexBox) && static_cast<rg_QiaolunAnNiu1*>(box)->Checked) {
        for (int i = 0; i < ExclusiveGroup.GetMemberCount(); ++i) {
            rg_QiaolunAnNiu1* member = ExclusiveGroup.GetMember(i);
            const std::int32_t checked = member == box ? 1 : 0;
            if (member && member->Checked != checked) {
                member->Checked = checked;
                member->Redraw();
            }
        }
    }
    // A click on MatchCaseBox or WordClassBox only resets the search position and leaves
    // WordClassBox's enabled state alone.
    if ((box == &MatchCaseBox || box == &WordClassBox) && first != 1) {
        SearchPosition = -1;
        return;
    }
    // WordClassBox is enabled only while RegexBox is ticked.
    WordClassBox.State = RegexBox.Checked ? rg_QiaolunAnNiu1::StateNormal : rg_QiaolunAnNiu1::StateDisabled;
    WordClassBox.Redraw();
    SearchPosition = -1;
}

int rg_ChaZhaoTiHuanMianBanLei::OnTextBoxKeyDown(CBaseObject* sender, int key, int modifiers) {
    // Events from anything other than the two edit boxes are not consumed.
    auto* box = sender == &FindTextBox ? &FindTextBox : sender == &ReplaceTextBox ? &ReplaceTextBox : nullptr;
    if (!box) {
        return 0;
    }
    // Read-only for the time the key is down, so the box types nothing.
    if (IsCtrlFOrH(key, modifiers) || (modifiers == kModifierCtrl && key == VK_RETURN && FindTextBox.IsMultiLine())) {
        // Returning 1 consumes the key down; OnTextBoxKeyUp clears read-only again and, for
        // Ctrl+Enter in the find box, starts the search.
        box->SetReadOnly(true);
        return 1;
    }
    // The hot keys take every Ctrl chord; the box's own editing keys must reach it.
    if (IsTextEditingKey(key, modifiers)) {
        return 0;
    }
    return DispatchHotKey(key, modifiers);
}

int rg_ChaZhaoTiHuanMianBanLei::OnTextBoxKeyUp(CBaseObject* sender, int key, int modifiers) {
    auto* box = sender == &FindTextBox ? &FindTextBox : sender == &ReplaceTextBox ? &ReplaceTextBox : nullptr;
    if (!box) {
        return 0;
    }
    if (IsCtrlFOrH(key, modifiers)) {
        box->SetReadOnly(false);
        return 1;
    }
    // Ctrl+Enter searches forward, with notices, only from the find box; in the replace box it
    // only clears read-only.
    if (modifiers == kModifierCtrl && key == VK_RETURN) {
        box->SetReadOnly(false);
        if (box == &FindTextBox) {
            OnButtonClicked(&FindNextButton, 0);
        }
        return 1;
    }
    // Ctrl let go before the letter or Enter: the box must not stay read-only.
    if ((key == 'F' || key == 'H' || key == VK_RETURN) && box->IsReadOnly()) {
        box->SetReadOnly(false);
    }
    return 0;
}
