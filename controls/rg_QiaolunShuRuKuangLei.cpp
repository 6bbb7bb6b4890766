/*
 * The program's input and message box: a top-most form with a message line, a text editor, a tool
 * panel of editing buttons, OK and Close buttons, and a prompt-list row. Show resets the form for
 * each call, creates it modal and pumps messages until the window is gone or a newer Show takes
 * over. OK stores the editor text in ResultText and sets Confirmed before it destroys the window.
 * Handlers bound in BindEvents reach the members through Receiver and check IsBeingDestroyed
 * first. SaveToStream and LoadFromStream both walk the children through ForEachChild, so one order
 * serves both directions.
 */
#include "controls/rg_QiaolunShuRuKuangLei.h"

#include "controls/IconButton.h"

#include "base/CMemBlock.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/Dialogs.h"
#include "base/ui/InputState.h"
#include "base/ui/Resources.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/IconButton.h"
#include "controls/InputBoxTexts.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/detail/InputBoxLayout.h"
#include "core/FolderListing.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

namespace {

constexpr char16_t kButtonFont[] = u"微软雅黑, 16, 0, 0, 0, 0, 0";
constexpr char16_t kMessageFont[] = u"微软雅黑, 12, 0, 0, 0, 0, 0";
// When Show gets this exact text as initial text, the editor keeps the text it already has.
constexpr char16_t kKeepEditorText[] = u"-1";
constexpr COLORREF kMessageColour = 0x008000;
constexpr COLORREF kViewBackground = 0xECECEC;
constexpr COLORREF kEditBackground = 0xFFFFFF;
constexpr COLORREF kPromptButtonColour = 0x004488;
// MessageBoxW flags the window layer has no names for; it shows every box modal.
constexpr unsigned kSystemModal = 0x1000;
constexpr unsigned kTaskModal = 0x2000;

// Every tool button gets the same font; only the caption, icon resource and icon size vary.
void PrepareButton(rg_QiaolunAnNiu1& button, const char16_t* caption, int resourceId, int iconSize) {
    PrepareIconButton(button, caption, kButtonFont, resourceId, iconSize);
}

void PreparePromptButton(rg_QiaolunAnNiu1& button, const char16_t* caption) {
    button.SetCaption(CWString::Const(caption));
    button.SetThemeColour(kPromptButtonColour);
}

input_box_detail::ChildRect RectOf(const CWinControl& control) {
    return {control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

void Place(CWinControl& control, const input_box_detail::ChildRect& r) {
    MoveIfChanged(control, r.Left, r.Top, r.Width, r.Height);
}

// Every child in field order; `Box` may be const.
template <typename Box, typename Member> void ForEachChild(Box& box, Member&& member) {
    // This one list sets the order in which SaveToStream writes the children and LoadFromStream
    // reads them; changing it changes the stream layout.
    member(box.ToolPanel);
    member(box.RestoreButton);
    member(box.ClearButton);
    member(box.PasteButton);
    member(box.ImportContentButton);
    member(box.ImportPathButton);
    member(box.OkButton);
    member(box.MessageEdit);
    member(box.MeasurePainter);
    member(box.TextEditor);
    member(box.CloseButton);
    member(box.PromptCombo);
    member(box.AddButton);
    member(box.DeleteButton);
    member(box.ModifyButton);
}

} // namespace

// The box is always top-most, from construction on.
rg_QiaolunShuRuKuangLei::rg_QiaolunShuRuKuangLei() {
    SetTopMost(true);
}

rg_QiaolunShuRuKuangLei::~rg_QiaolunShuRuKuangLei() {
    // Marked first so that handlers checking IsBeingDestroyed ignore messages sent while the
    // window is torn down; Receiver is detached so no event reaches this object afterwards.
    MarkBeingDestroyed();
    Receiver.Detach();
    // The children's windows go with the form's, while every member still exists.
    DestroyWnd();
}

void rg_QiaolunShuRuKuangLei::CopyFrom(const rg_QiaolunShuRuKuangLei& other) {
    // Copying onto itself is a no-op. The children are copied in the same order that ForEachChild
    // uses.
    if (&other == this) {
        return;
    }
    CWinForm::CopyFrom(other);
    PromptInsertMode = other.PromptInsertMode;
    CustomPromptText = other.CustomPromptText;
    PromptListName = other.PromptListName;
    ResultText = other.ResultText;
    Confirmed = other.Confirmed;
    ToolPanel.CopyFrom(other.ToolPanel);
    RestoreButton.CopyFrom(other.RestoreButton);
    ClearButton.CopyFrom(other.ClearButton);
    PasteButton.CopyFrom(other.PasteButton);
    ImportContentButton.CopyFrom(other.ImportContentButton);
    ImportPathButton.CopyFrom(other.ImportPathButton);
    OkButton.CopyFrom(other.OkButton);
    MessageEdit.CopyFrom(other.MessageEdit);
    MeasurePainter.CopyFrom(other.MeasurePainter);
    TextEditor.CopyFrom(other.TextEditor);
    CloseButton.CopyFrom(other.CloseButton);
    PromptCombo.CopyFrom(other.PromptCombo);
    AddButton.CopyFrom(other.AddButton);
    DeleteButton.CopyFrom(other.DeleteButton);
    ModifyButton.CopyFrom(other.ModifyButton);
    SuppressPromptEvent = other.SuppressPromptEvent;
}

void rg_QiaolunShuRuKuangLei::SaveToStream(ObjectStream& stream) const {
    // A stream that is not good gets nothing written, not even the base form's part.
    if (!stream.IsGood()) {
        return;
    }
    CWinForm::SaveToStream(stream);
    stream.WriteInt32(PromptInsertMode);
    stream.WriteText(CustomPromptText.View());
    stream.WriteText(PromptListName.View());
    stream.WriteText(ResultText.View());
    stream.WriteInt32(Confirmed);
    ForEachChild(*this, [&](const CWinControl& c) { c.SaveToStream(stream); });
    stream.WriteInt32(SuppressPromptEvent);
}

void rg_QiaolunShuRuKuangLei::LoadFromStream(ObjectStream& stream) {
    if (!stream.IsGood()) {
        return;
    }
    CWinForm::LoadFromStream(stream);
    stream.ReadInt32(PromptInsertMode);
    stream.ReadText(CustomPromptText);
    stream.ReadText(PromptListName);
    stream.ReadText(ResultText);
    stream.ReadInt32(Confirmed);
    ForEachChild(*this, [&](CWinControl& c) { c.LoadFromStream(stream); });
    stream.ReadInt32(SuppressPromptEvent);
}

// The designed client size is 884 by 610 before DesignedPixels is applied.
int rg_QiaolunShuRuKuangLei::DesignedWidth() const {
    return DesignedPixels(884);
}

int rg_QiaolunShuRuKuangLei::DesignedHeight() const {
    return DesignedPixels(610);
}

void rg_QiaolunShuRuKuangLei::BindEvents() {
    using Box = rg_QiaolunShuRuKuangLei;
    BindToMember<&Box::OnCreated>(ContainerCreated, Receiver);
    BindToMember<&Box::OnSizeChanged>(SizeChanged, Receiver);
    QueryClose.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) { return static_cast<Box*>(owner)->OnCloseQuery(); },
        Receiver);
    // Returns 0 during destruction, so no message is intercepted then.
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t, std::intptr_t lParam) {
            auto* box = static_cast<Box*>(owner);
            return box->IsBeingDestroyed() ? 0 : box->OnPreTranslate(message, lParam);
        },
        Receiver);
    AttachListener();

    // One handler serves all ten buttons; OnButtonClicked tells them apart by sender.
    const auto clicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* box = static_cast<Box*>(owner);
        if (!box->IsBeingDestroyed()) {
            box->OnButtonClicked(sender);
        }
        return 0;
    };
    for (rg_QiaolunAnNiu1* button :
         {&RestoreButton, &ClearButton, &PasteButton, &ImportContentButton, &ImportPathButton, &OkButton, &CloseButton,
          &AddButton, &DeleteButton, &ModifyButton}) {
        button->BindClickEvent(clicked, Receiver);
    }
    TextEditor.FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const std::vector<CWString>& paths) {
            auto* box = static_cast<Box*>(owner);
            if (!box->IsBeingDestroyed()) {
                box->OnFilesDropped(sender, paths);
            }
            return 0;
        },
        Receiver);
    // Attached after FilesDropped is bound, so drops reach OnFilesDropped.
    TextEditor.AttachListener();
    PromptCombo.ItemChosen.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
            auto* box = static_cast<Box*>(owner);
            if (!box->IsBeingDestroyed()) {
                box->OnPromptChosen(sender);
            }
            return 0;
        },
        Receiver);
}

void rg_QiaolunShuRuKuangLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first

    // Control ids run from 101 to 115. The tool buttons are placed inside ToolPanel, so their
    // positions are relative to it.
    CreateChildAtDesign(ToolPanel, *this, 10, 339, 595, 51, 101);
    PrepareButton(RestoreButton, u"恢复", 537, 32);
    CreateChildAtDesign(RestoreButton, ToolPanel, 0, 0, 96, 45, 102);
    PrepareButton(ClearButton, u"清空", 538, 28);
    CreateChildAtDesign(ClearButton, ToolPanel, 101, 0, 96, 45, 103);
    PrepareButton(PasteButton, u"粘贴", 539, 28);
    CreateChildAtDesign(PasteButton, ToolPanel, 202, 0, 96, 45, 104);
    PrepareButton(ImportContentButton, u"导入内容", 540, 28);
    CreateChildAtDesign(ImportContentButton, ToolPanel, 303, 0, 136, 45, 105);
    PrepareButton(ImportPathButton, u"导入路径", 541, 28);
    CreateChildAtDesign(ImportPathButton, ToolPanel, 445, 0, 136, 45, 106);
    PrepareButton(OkButton, u"确定", 542, 28);
    CreateChildAtDesign(OkButton, *this, 611, 339, 96, 45, 107);

    MessageEdit.SetFontText(CWString::Const(kMessageFont));
    MessageEdit.SetMultiLine(true);
    MessageEdit.SetTextColour(kMessageColour);
    MessageEdit.SetBackColour(0xFF000000u);
    MessageEdit.SetBorder(false);
    MessageEdit.SetReadOnly(false);
    CreateChildAtDesign(MessageEdit, *this, 5, 6, 464, 40, 108);

    MeasurePainter.SetFontText(CWString::Const(kMessageFont));
    MeasurePainter.Hide();
    CreateChildAtDesign(MeasurePainter, *this, 493, 86, 136, 32, 109);

    TextEditor.SetWordWrap(true);
    TextEditor.SetFontText(CWString::Const(rg_QiaolunChaoJiBianJiKuang1::kDefaultFontText));
    TextEditor.SetBorder(true);
    TextEditor.SetAcceptFiles(true);
    CreateChildAtDesign(TextEditor, *this, 5, 62, 480, 184, 110);

    // Created with no caption, because Show sets "取消" or "关闭" to fit the mode.
    PrepareButton(CloseButton, nullptr, 543, 28);
    CreateChildAtDesign(CloseButton, *this, 714, 339, 96, 45, 111);

    // Gives the prompt combo icons for items 0 and 1 from resources 544 and 545.
    PromptCombo.SetItemIcon(544, 0);
    PromptCombo.SetItemIcon(545, 1);
    CreateChildAtDesign(PromptCombo, *this, 542, 51, 114, 30, 112);
    PreparePromptButton(AddButton, u"添加");
    CreateChildAtDesign(AddButton, *this, 663, 51, 70, 30, 113);
    PreparePromptButton(DeleteButton, u"删除");
    CreateChildAtDesign(DeleteButton, *this, 817, 51, 70, 30, 114);
    PreparePromptButton(ModifyButton, u"修改");
    CreateChildAtDesign(ModifyButton, *this, 740, 51, 70, 30, 115);
}

void rg_QiaolunShuRuKuangLei::OnCreated() {
    // Sized to its five buttons, the hidden ones included.
    ToolPanel.SetSize(ImportPathButton.GetLeft() + ImportPathButton.GetWidth(), ImportPathButton.GetHeight());
    // The editor takes the focus, so typing goes to it as soon as the form opens.
    TextEditor.SetFocus();
}

void rg_QiaolunShuRuKuangLei::OnSizeChanged(int width, int height) {
    using namespace input_box_detail;
    LayoutInput in;
    in.ClientWidth = width;
    in.ClientHeight = height;
    in.Margin = ScaleByDpi(5);
    // The message width leaves out both margins and 2 more pixels; with a margin of 5, a width of
    // 884 is measured at 872.
    in.MessageHeight = CountDisplayLines(MessageEdit.GetText(), width - 2 * in.Margin - 2, nullptr, &MeasurePainter,
                                         static_cast<int>(height * 0.8));
    in.PromptRowVisible = PromptCombo.IsVisible();
    in.PromptCombo = RectOf(PromptCombo);
    in.AddButton = RectOf(AddButton);
    in.ModifyButton = RectOf(ModifyButton);
    in.DeleteButton = RectOf(DeleteButton);
    in.ToolPanel = RectOf(ToolPanel);
    in.OkButton = RectOf(OkButton);
    in.CloseButton = RectOf(CloseButton);
    const Layout out = ComputeLayout(in);
    Place(MessageEdit, out.Message);
    // A hidden prompt row is not placed, so its controls keep their old rectangles.
    if (in.PromptRowVisible) {
        Place(PromptCombo, out.PromptCombo);
        Place(AddButton, out.AddButton);
        Place(ModifyButton, out.ModifyButton);
        Place(DeleteButton, out.DeleteButton);
    }
    Place(TextEditor, out.Editor);
    Place(ToolPanel, out.ToolPanel);
    Place(CloseButton, out.CloseButton);
    Place(OkButton, out.OkButton);
}

int rg_QiaolunShuRuKuangLei::OnPreTranslate(unsigned message, std::intptr_t record) {
    // Only acts while the editor is read-only, which is the message-view mode.
    if (message != kPreTranslateMessage || record == 0 || !TextEditor.IsReadOnly()) {
        return 0;
    }
    // Only read: Esc and Enter close it, as they close every message box.
    const auto& input = *reinterpret_cast<const WindowMessage*>(record);
    if (input.Message != WM_KEYDOWN || (input.WParam != VK_ESCAPE && input.WParam != VK_RETURN) ||
        input.Modifiers > 0) {
        return 0;
    }
    // Closing goes through WM_CLOSE, so QueryClose runs as it would for any other close;
    // kContainerMark is returned to tell the caller the key was handled here.
    PostMessage(WM_CLOSE);
    return static_cast<int>(kContainerMark);
}

int rg_QiaolunShuRuKuangLei::OnCloseQuery() {
    // A read-only box, or text equal to SavedText, closes without asking.
    if (TextEditor.IsReadOnly() || TextEditor.GetText() == TextEditor.SavedText) {
        return 0;
    }
    const int answer = rg_ui::ShowMessageBox(this, CWString::Const(u"内容已经修改，确认要放弃？"),
                                             CWString::Const(u"信息:"), MB_OKCANCEL | kSystemModal | kTaskModal);
    // Returns 1 when the user cancels discarding the edited text, and 0 when they accept it.
    return answer == IDCANCEL ? 1 : 0;
}

void rg_QiaolunShuRuKuangLei::OnButtonClicked(CBaseObject* sender) {
    if (sender == &RestoreButton) {
        TextEditor.SetText(TextEditor.SavedText);
    } else if (sender == &ClearButton) {
        TextEditor.SetText(CWString());
    } else if (sender == &PasteButton) {
        TextEditor.SetText(rg_ui::GetClipboardText());
    } else if (sender == &OkButton) {
        // Confirmed and ResultText are set before DestroyWnd, because destroying the window ends
        // Show's wait. Close only destroys the window, so Confirmed stays at the 0 that Show set.
        Confirmed = 1;
        ResultText = TextEditor.GetText();
        DestroyWnd();
    } else if (sender == &CloseButton) {
        DestroyWnd();
    } else if (sender == &AddButton) {
        OnAddPrompt();
    } else if (sender == &ModifyButton) {
        OnModifyPrompt();
    } else if (sender == &DeleteButton) {
        OnDeletePrompt();
    }
}

void rg_QiaolunShuRuKuangLei::OnFilesDropped(CBaseObject* sender, const std::vector<CWString>& paths) {
    if (sender != &TextEditor) {
        return;
    }
    rg_QiaolunWenBenShuZuLei dropped;
    dropped.Clear(static_cast<std::int32_t>(paths.size()));
    for (const CWString& path : paths) {
        dropped.Append(path);
    }
    // Ctrl held while dropping passes namesOnly to ExpandDroppedFolders.
    const bool namesOnly = rg_ui::IsKeyDown(VK_CONTROL) != 0;
    std::int32_t folderChoice = 0;
    CWString text;
    ExpandDroppedFolders(folderChoice, dropped, text, CWString::Const(u"*.*"), GetHandle(), namesOnly);
    // Reading whole trees showed progress in the main window's title.
    if (folderChoice == 2 && MainWindowPointer) {
        SetTitleHint(CWString());
    }
    // The expanded text replaces the whole editor content.
    TextEditor.SetText(text);
}

void rg_QiaolunShuRuKuangLei::ShowNotice(const CWString& text, const CWString& caption) {
    // The platform gives the focus back to the window that had it when the box closes.
    rg_ui::ShowMessageBox(this, text, caption, MB_ICONINFORMATION);
}

int rg_QiaolunShuRuKuangLei::Show(const CWString& initialText, const CWString& message, const CWString& title,
                                  CWString* result, const CWString& presetList, const CWString& comboLabel,
                                  const CWString& listName) {
    // `result` may be the very object passed as initialText.
    const CWString initial = initialText;
    const bool editMode = result != nullptr;
    // Each call gets a new session number, so a waiting earlier call can see that it was replaced.
    const std::uint64_t session = ++m_session;

    // Destroying any open window ends an earlier Show's wait; that call then sees a different
    // session and returns 0.
    DestroyWnd();
    MessageEdit.SetText(message);
    Confirmed = 0;
    if (initial != kKeepEditorText) {
        TextEditor.SetText(initial);
    }
    // In edit mode the initial text is kept for Restore and for the close-time change check; in
    // view mode it is cleared.
    TextEditor.SavedText = editMode ? initial : CWString();
    CWString caption = title;
    if (caption.IsEmpty()) {
        caption = CWString::Const(editMode ? u"输入：" : u"信息：");
    }
    SetCaption(caption);

    // The two import buttons are hidden on every Show.
    ImportContentButton.Hide();
    ImportPathButton.Hide();
    OkButton.CWinControl::Show(editMode);
    ToolPanel.CWinControl::Show(editMode);
    TextEditor.SetBackColour(editMode ? kEditBackground : kViewBackground);
    TextEditor.SetReadOnly(!editMode);
    CloseButton.SetCaption(CWString::Const(editMode ? u"取消" : u"关闭"));
    CWinControl::Show(true);
    PreparePromptRow(presetList, comboLabel, listName);

    // Over the window the user is in, which waits with its caller.
    if (!CreateModalForm()) {
        // When the modal form cannot be created, Show returns 0 without touching result.
        return 0;
    }
    // The wait ends when the window is gone, a newer session has started or messages can no longer
    // be pumped.
    WaitWithMessagesUntil([&] { return !HasWindow() || m_session != session || !CanPumpMessages(); }, -1);
    if (m_session != session) {
        // A later Show destroyed this one's window and owns the dialog now.
        return 0;
    }
    if (HasWindow()) {
        // Messages no longer flow (the program is quitting): nothing can close it.
        DestroyWnd();
        Confirmed = 0;
    }
    // result is written only when OK was pressed, so it keeps its old value otherwise.
    if (Confirmed == 1 && result) {
        *result = ResultText;
    }
    return Confirmed;
}

rg_QiaolunShuRuKuangLei& GetProgramInputBox() {
    // Built on its first use and shared by every ShowInputBox call.
    static rg_QiaolunShuRuKuangLei box;
    return box;
}

int ShowInputBox(const CWString& initialText, const CWString& message, const CWString& title, CWString* result, int,
                 int, int, int, int, int, const CWString& presetList, const CWString& comboLabel, int,
                 const CWString& listName) {
    // The unnamed int parameters are ignored.
    return GetProgramInputBox().Show(initialText, message, title, result, presetList, comboLabel, listName);
}
