/*
 * Runs the modal folder browser. CreateControls lets the base form bind events, then places the
 * tree, prompt, four buttons and path box at designed rectangles. ShowModal resets the result,
 * keeps the prompt, initial path and font size, opens the window and pumps messages until it is
 * gone. OnShown then goes to the initial path once, sets the prompt font and gives a long prompt
 * room at the tree's expense. Tree selections fill the path box, and the window closes only
 * through RequestClose, which posts WM_CLOSE; ResultPath is what ShowModal returns.
 */
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"

#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/IconButton.h"
#include "controls/OwnerDrawnFrame.h"
#include "text/PathText.h"

#include <algorithm>

namespace {

using Browser = rg_QiaolunLiuLanWenJianGaLei;

// A function-local static, so the hook exists on first use and is shared by every browser; an
// empty function means no hook.
rg_QiaolunLiuLanWenJianGaLei::ShownHook& ShownHookForTests() {
    static rg_QiaolunLiuLanWenJianGaLei::ShownHook hook;
    return hook;
}

// Font text shared by the OK, Cancel and New buttons; the paste button passes its own smaller one.
constexpr char16_t kButtonFont[] = u"微软雅黑, 15, 0, 0, 0, 0, 0";
// Shared tooltip of the paste button and the path box.
constexpr char16_t kPathTip[] = u"可以直接粘贴文件夹地址，再点击确定";

} // namespace

rg_QiaolunLiuLanWenJianGaLei::rg_QiaolunLiuLanWenJianGaLei() {
    SetCaption(CWString(u"选择文件夹"));
}

rg_QiaolunLiuLanWenJianGaLei::~rg_QiaolunLiuLanWenJianGaLei() {
    // Every handler bound with m_receiver checks IsBeingDestroyed before acting, so messages that
    // arrive during teardown reach no half-destroyed member.
    BeginControlDestruction(*this, m_receiver);
}

int rg_QiaolunLiuLanWenJianGaLei::DesignedWidth() const {
    return DesignedPixels(562);
}

int rg_QiaolunLiuLanWenJianGaLei::DesignedHeight() const {
    return DesignedPixels(606);
}

void rg_QiaolunLiuLanWenJianGaLei::BindEvents() {
    // OnShown runs on each Shown event, so its one-time work guards itself by clearing
    // InitialPath.
    BindToMember<&Browser::OnShown>(CWinContainer::Shown, m_receiver);
    // Every window message goes to OnPreTranslate, which acts only on a pre-translate record for a
    // bare Esc; 0 is the result for everything it leaves alone.
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t, std::intptr_t lParam) {
            auto* browser = static_cast<Browser*>(owner);
            return browser->IsBeingDestroyed() ? 0 : browser->OnPreTranslate(message, lParam);
        },
        m_receiver);
    AttachListener();
    BindToMember<&Browser::OnSelectionChanged>(DirectoryTree.SelectionChanged, m_receiver);
    BindToMember<&Browser::OnFilesDropped>(DirectoryTree.FilesDropped, m_receiver);
    // One click handler serves all four buttons. OnButtonClicked tells them apart by sender, and
    // any sender other than paste, OK or new folder counts as cancel.
    const auto clicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* browser = static_cast<Browser*>(owner);
        if (!browser->IsBeingDestroyed()) {
            browser->OnButtonClicked(sender);
        }
        return 0;
    };
    for (rg_QiaolunAnNiu1* button : {&OkButton, &CancelButton, &NewFolderButton, &PasteButton}) {
        button->BindClickEvent(clicked, m_receiver);
    }
    // Enter in the path box is "确定".
    PathEdit.KeyDown.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int key, int modifiers) {
            auto* browser = static_cast<Browser*>(owner);
            // Only a plain Enter with no modifier counts. The handler returns 1 only when it acted
            // and 0 otherwise.
            if (key != VK_RETURN || modifiers != 0 || browser->IsBeingDestroyed()) {
                return 0;
            }
            browser->OnOk();
            return 1;
        },
        m_receiver);
    PathEdit.AttachListener();
}

void rg_QiaolunLiuLanWenJianGaLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first
    // Check boxes are turned off before the tree is created, because the browser picks one folder,
    // not a ticked set.
    DirectoryTree.TreeBox.CheckBoxes = 0;
    // Arguments are the designed left, top, width and height, then the control id; the ids match
    // the numbers noted on the header's members.
    CreateChildAtDesign(DirectoryTree, *this, 7, 64, 544, 424, 101);
    // The tree box's canvas is registered as a drop target only after it has a handle, so dropped
    // items reach OnFilesDropped through the tree's FilesDropped event.
    DirectoryTree.TreeBox.DropMember.RegisterWindow(DirectoryTree.TreeBox.Canvas.GetHandle());

    // With word wrap a long prompt spans several lines, and OnShown measures that wrapped height
    // to grow the label.
    PromptLabel.SetWordWrap(true);
    PromptLabel.SetFontText(CWString(u"微软雅黑, 13, 0, 0, 0, 0, 0"));
    PromptLabel.SetTooltip(CWString(u"选择文件夹后点击确定"));
    CreateChildAtDesign(PromptLabel, *this, 7, 6, 544, 58, 102);

    // Each button gets its caption, font, an icon resource number and icon size before it is
    // created. The paste button has no caption and shows only its icon and tooltip.
    PrepareIconButton(OkButton, u"确定", kButtonFont, 542, 28);
    CreateChildAtDesign(OkButton, *this, 263, 542, 136, 48, 103);
    PrepareIconButton(CancelButton, u"取消", kButtonFont, 543, 28);
    CreateChildAtDesign(CancelButton, *this, 415, 542, 136, 48, 104);
    PrepareIconButton(NewFolderButton, u"新建", kButtonFont, 550, 32);
    CreateChildAtDesign(NewFolderButton, *this, 7, 542, 136, 48, 105);
    PrepareIconButton(PasteButton, nullptr, u"微软雅黑, 11, 0, 0, 0, 0, 0", 539, 16);
    PasteButton.SetTooltip(CWString::Const(kPathTip));
    CreateChildAtDesign(PasteButton, *this, 519, 497, 32, 32, 106);

    PathEdit.SetMultiLine(false);
    PathEdit.SetFontText(CWString(u"微软雅黑, 13, 0, 0, 0, 0, 0"));
    PathEdit.SetTooltip(CWString::Const(kPathTip));
    CreateChildAtDesign(PathEdit, *this, 7, 497, 513, 32, 107);
}

CWString rg_QiaolunLiuLanWenJianGaLei::ShowModal(const CWString& prompt, const CWString& initialPath,
                                                 int promptFontSize, const CWinControl* owner) {
    // The state is reset before the window exists, so a reused browser never returns an earlier
    // result; OnShown reads InitialPath and PromptFontSize later.
    PromptLabel.SetText(prompt);
    ResultPath = CWString();
    InitialPath = initialPath;
    PromptFontSize = promptFontSize;
    // A browser its owner could cover would be lost, with the owner's read
    // or run waiting on it.
    if (!CreateModalForm(owner)) {
        return {};
    }
    Show();
    WaitWithMessagesUntil([&] { return !HasWindow() || !CanPumpMessages(); }, -1);
    if (HasWindow()) {
        // Messages no longer flow (the program is quitting): nothing can close it.
        DestroyWnd();
    }
    // Empty unless OnOk accepted a folder before the close.
    return ResultPath;
}

void rg_QiaolunLiuLanWenJianGaLei::OnShown() {
    // InitialPath is cleared before use, so a later Shown event does not navigate again and undo
    // what the user picked.
    if (!InitialPath.IsEmpty()) {
        const CWString path = InitialPath;
        InitialPath = CWString();
        DirectoryTree.GoToPath(path);
    }
    // Builds the designed font text with only the size replaced; for example, 16 gives "微软雅黑, 16,
    // 0, 0, 0, 0, 0".
    if (PromptFontSize != 0) {
        CWString font(u"微软雅黑, ");
        font.AppendInt(PromptFontSize);
        font += u", 0, 0, 0, 0, 0";
        PromptLabel.SetFontText(font);
    }
    // A prompt longer than its designed lines (the gather run's takes three)
    // pushes the tree down instead of running under it.
    const int needed = PromptLabel.GetTextHeight();
    if (needed > PromptLabel.GetHeight()) {
        // The label grows by at most half the tree's height. Example: label 58, text 120 and tree
        // 424 pixels give grow = min(62, 212) = 62, so the label becomes 120 high and the tree
        // moves down 62 and shrinks to 362.
        const int grow = std::min(needed - PromptLabel.GetHeight(), DirectoryTree.GetHeight() / 2);
        PromptLabel.SetSize(PromptLabel.GetWidth(), PromptLabel.GetHeight() + grow);
        DirectoryTree.Move(DirectoryTree.GetLeft(), DirectoryTree.GetTop() + grow, DirectoryTree.GetWidth(),
                           DirectoryTree.GetHeight() - grow);
    }
    // The hook runs last, so a test sees the tree already navigated and the prompt already laid
    // out.
    if (ShownHookForTests()) {
        ShownHookForTests()(*this);
    }
}

void rg_QiaolunLiuLanWenJianGaLei::SetShownHookForTests(ShownHook hook) {
    // This replaces the hook for every browser, not just one; an empty function turns it off.
    ShownHookForTests() = std::move(hook);
}

void rg_QiaolunLiuLanWenJianGaLei::OnSelectionChanged(int, int, int) {
    // Every selection in the tree overwrites whatever was typed in the path box.
    PathEdit.SetText(DirectoryTree.GetSelectedPath());
}

void rg_QiaolunLiuLanWenJianGaLei::OnFilesDropped(rg_WenBenShuZuLei& paths) {
    // Only the first dropped path counts, and the tree goes to the folder that holds it, not to
    // the item itself.
    if (paths.GetCount() > 0) {
        DirectoryTree.GoToPath(GetParentPath(paths.GetAt(0)));
    }
}

void rg_QiaolunLiuLanWenJianGaLei::OnButtonClicked(CBaseObject* sender) {
    if (sender == &PasteButton) {
        // Paste puts the clipboard text in the box and also tries to go there in the tree; when
        // the tree finds nothing, the text stays for OK to check.
        PathEdit.SetText(rg_ui::GetClipboardText());
        DirectoryTree.GoToPath(PathEdit.GetText());
    } else if (sender == &OkButton) {
        OnOk();
    } else if (sender == &NewFolderButton) {
        DirectoryTree.NewFolder();
    } else {
        // The cancel button closes without touching ResultPath, which ShowModal had set to empty.
        RequestClose();
    }
}

void rg_QiaolunLiuLanWenJianGaLei::OnOk() {
    const CWString typed = PathEdit.GetText();
    // An empty box acts as a cancel, so ResultPath stays empty.
    if (typed.IsEmpty()) {
        ResultPath = CWString();
        RequestClose();
        return;
    }
    CWString tested = typed;
    // Trailing slashes are dropped for the test, but the last character never is, so "/" stays the
    // root. For example, "/home/a//" is tested as "/home/a", while ResultPath keeps the text as
    // typed.
    while (tested.GetLength() > 1 && tested.Last() == u'/') {
        tested.Truncate(tested.GetLength() - 1);
    }
    // Relative text never passes: only text starting with "/" is checked as a folder. tested is
    // never empty here, because typed is not empty and the loop keeps one character.
    const bool absolute = tested[0] == u'/';
    if (absolute && PathIsFolder(tested)) {
        ResultPath = typed;
        RequestClose();
        return;
    }
    // Closing here would hand the caller a folder the user did not choose.
    const CWString text =
        (absolute && PathExists(tested) ? CWString(u"请选择文件夹，而不是文件：") : CWString(u"文件夹不存在：")) +
        ShownName(typed);
    // After the warning the window stays open, so the user can correct the path.
    rg_ui::ShowMessageBox(this, text, CWString(u"信息:"), MB_OK | MB_ICONWARNING);
}

void rg_QiaolunLiuLanWenJianGaLei::RequestClose() {
    // Posting instead of destroying lets the current handler return first; the close then ends
    // ShowModal's wait.
    PostMessage(WM_CLOSE);
}

int rg_QiaolunLiuLanWenJianGaLei::OnPreTranslate(unsigned message, std::intptr_t record) {
    // Only the pre-translate notification carries a WindowMessage record in its last argument, and
    // a zero record is ignored.
    if (message != kPreTranslateMessage || record == 0) {
        return 0;
    }
    const auto& input = *reinterpret_cast<const WindowMessage*>(record);
    // Only a bare Esc key-down qualifies; any modifier leaves the key alone.
    if (input.Message != WM_KEYDOWN || input.WParam != VK_ESCAPE || input.Modifiers > 0) {
        return 0;
    }
    // The label editor's Esc ends the edit only.
    if (DirectoryTree.TreeBox.LabelEditBox.HasWindow() && input.Window == DirectoryTree.TreeBox.LabelEditBox.GetHandle()) {
        return 0;
    }
    RequestClose();
    // kContainerMark is returned only when the Esc was acted on; every other path returns 0.
    return static_cast<int>(kContainerMark);
}

CWString ShowFolderBrowser(const CWString& prompt, const CWString& initialPath, int fallBack,
                           const CWinControl* owner) {
    // A fresh browser is used for each call and destroyed on return, so no state carries over
    // between calls.
    rg_QiaolunLiuLanWenJianGaLei browser;
    const CWString answer = browser.ShowModal(prompt, initialPath, 0, owner);
    // A font size of 0 keeps the designed prompt font. An accepted folder is never empty, so only
    // a cancel or a failed creation reaches the initialPath fallback.
    return answer.IsEmpty() && fallBack != 0 ? initialPath : answer;
}

CWString ShowFolderBrowserFor(const CWinControl* owner, const CWString& title, const CWString& initialPath) {
    // The title becomes the prompt, and fallBack 0 makes a cancel give empty text.
    return ShowFolderBrowser(title, initialPath, 0, owner);
}
