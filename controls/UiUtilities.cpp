#include "controls/UiUtilities.h"

#include "base/NumberText.h"
#include "base/ShownName.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/rg_CaiChanLei.h"
#include "core/UiHooks.h"

#include <algorithm>
#include <cstring>

rg_MainWindowAccess* MainWindowPointer = nullptr;

namespace {

// The main window's title before any hint was appended.
CWString g_savedTitle;

constexpr char16_t kVersionToken[] = u"[版本名称]";
constexpr char16_t kVersionText[] = u"3.5.0.0";

// Host of the web search engine whose "www." form OpenAddress shortens; none
// is configured.
constexpr char16_t kSearchHost[] = u"";

// ShellExecuteW's rule: above 32 is success.
constexpr int kShellSuccessAbove = 32;

void ShowInformation(const CWString& text) {
    rg_ui::ShowMessageBox(nullptr, text, CWString::Const(u"信息:"), MB_OK | MB_ICONINFORMATION);
}

// "://www.<host>/" becomes "://<host>/" everywhere in the address.
void ShortenSearchHost(CWString& address) {
    if (kSearchHost[0] == u'\0') {
        return;
    }
    const CWString longForm = CWString(u"://www.") + kSearchHost + u"/";
    const CWString shortForm = CWString(u"://") + kSearchHost + u"/";
    address.Replace(longForm.View(), shortForm.View());
}

} // namespace

namespace ui_utilities_detail {
void ForgetSavedTitle() {
    g_savedTitle.Empty();
}
} // namespace ui_utilities_detail

void SetTitleHint(const CWString& hint, const CWString& waitSeconds) {
    CWinForm* main = MainWindowPointer ? &MainWindowPointer->MainForm() : nullptr;
    if (!main) {
        ShowInformation(CWString::Const(u"还没有设置主窗口指针，无法设置标题提示"));
        return;
    }
    if (g_savedTitle.IsEmpty()) {
        g_savedTitle = main->GetCaption();
    }
    if (hint.IsEmpty()) {
        if (!g_savedTitle.IsEmpty()) {
            main->SetCaption(g_savedTitle);
        }
        return;
    }
    CWString title = g_savedTitle + u" - ";
    if (TextToReal(waitSeconds.View()) > 0) {
        title += u"等待 ";
        title += waitSeconds;
        title += u" 秒后，";
    }
    // The hint often names a file.
    title += ShownName(hint);
    main->SetCaption(title);
}

int OpenAddress(const CWString& address, const CWString& parameters) {
    const bool web = address.Contains(u"://");
    CWString target = address;
    if (web) {
        ShortenSearchHost(target);
    }
    // The opener never builds a command line: the address and the parameters
    // reach the opened program as they are, never through a shell.
    const int result = rg_ui::ShellOpen(target, web ? CWString() : parameters);
    if (result > kShellSuccessAbove) {
        return 1;
    }
    rg_ui::SetClipboardText(address);
    CWString notice = CWString(u"打开失败：") + address + u"\r\n";
    switch (result) {
    case 2:
        notice += u"文件不存在";
        break;
    case 31:
        notice += u"没有能打开它的程序";
        break;
    case rg_ui::kOpenerFailed:
        notice += u"打开程序报告失败";
        break;
    default:
        notice += u"错误代码 ";
        notice.AppendInt(result);
        break;
    }
    notice += u"\r\n\r\n已将该地址复制，请手动到";
    notice += web ? u"浏览器" : u"文件管理器";
    notice += u"粘贴打开！";
    ShowInformation(notice);
    return 0;
}

CWString GetWindowTextOf(int window) {
    const CWinControl* control = CWinControl::FromHandle(window);
    return control ? control->GetCaption() : CWString();
}

void ApplyVersionToTitle(int window) {
    CWinControl* control = CWinControl::FromHandle(window);
    if (!control) {
        return;
    }
    CWString text = control->GetCaption();
    if (text.Replace(kVersionToken, kVersionText) > 0) {
        control->SetCaption(text);
    }
}

namespace {

// Screen rectangle of the client area, and of the whole window: a form's
// frame from its placement (the frame's top-left corner), the other borders
// taken as wide as the left one; child windows have no frame of their own.
rg_JuXingLei ScreenRectangle(const CWinControl& control, bool outer) {
    int left = 0;
    int top = 0;
    control.ClientToScreen(left, top);
    rg_JuXingLei r(left, top, left + control.GetClientWidth(), top + control.GetClientHeight());
    if (outer) {
        if (const auto* form = dynamic_cast<const CWinForm*>(&control)) {
            const WindowPlacement p = form->GetPlacement();
            const int side = std::max(0, r.Left - p.Left);
            if (form->GetShowState() == kShowNormal) {
                r.Left = p.Left;
                r.Top = p.Top;
                r.Right += side;
                r.Bottom += side;
            }
        }
    }
    return r;
}

} // namespace

rg_JuXingLei GetWindowRectangle(int window, bool outer, bool relativeToParent) {
    const CWinControl* control = CWinControl::FromHandle(window);
    if (!control || !control->HasWindow()) {
        return {};
    }
    rg_JuXingLei r = ScreenRectangle(*control, outer);
    if (relativeToParent) {
        if (const CWinControl* parent = control->GetParentControl()) {
            const rg_JuXingLei p = ScreenRectangle(*parent, outer);
            r.Left -= p.Left;
            r.Right -= p.Left;
            r.Top -= p.Top;
            r.Bottom -= p.Top;
        }
    }
    return r;
}

int FindUnescaped(const CWString& text, const CWString& what, int start, bool ignoreCase) {
    auto find = [&](int from) {
        return ignoreCase ? text.FindNoCase(what.View(), from) : text.Find(what.View(), from);
    };
    for (int pos = find(start); pos >= 0; pos = find(pos + 1)) {
        if (pos == 0 || text[pos - 1] != u'\\') {
            return pos;
        }
    }
    return -1;
}

int ToggleMenuCheck(int commandId, CWinControl& window) {
    rg_CaiChanLei* menu = window.GetWindowMenu();
    if (!menu || menu->GetItemState(commandId) < 0) {
        return 0;
    }
    menu->SetChecked(commandId, !menu->IsChecked(commandId));
    return menu->IsChecked(commandId) ? 1 : 0;
}

int IsKeyDown(int virtualKey) {
    // The first answer may still report a press since the last call; only the second counts.
    (void)rg_ui::IsKeyDown(virtualKey);
    return rg_ui::IsKeyDown(virtualKey) != 0 ? 1 : 0;
}

int FindBytesBackward(const CMemBlock& data, const CMemBlock& pattern, int start) {
    const int n = pattern.GetSize();
    if (start < 0 || n == 0) {
        return -1;
    }
    const std::uint8_t* bytes = data.GetData();
    const std::uint8_t* needle = pattern.GetData();
    for (int p = std::min(data.GetSize(), start) - n; p >= 0; --p) {
        if (bytes[p] == needle[0] && std::memcmp(bytes + p, needle, static_cast<std::size_t>(n)) == 0) {
            return p;
        }
    }
    return -1;
}

void BringWindowToFront(CWinForm& form) {
    if (!form.HasWindow() || !form.IsVisible()) {
        return;
    }
    // The user asked for the window: it comes to the front and takes the
    // activation (a window behind its owner's window would otherwise stay
    // unseen). Raising is enough for the order: toggling the stay-on-top
    // flag, as Win32 would, makes the window system unmap and map it again.
    form.Activate();
    PumpMessages();
}

namespace {

int HookMessageBox(const CWString& text, const CWString& caption, unsigned type) {
    return rg_ui::ShowMessageBox(nullptr, text, caption, type);
}

int HookOwnedMessageBox(std::intptr_t ownerWindow, const CWString& text, const CWString& caption, unsigned type) {
    const CWinControl* owner = CWinControl::FromHandle(static_cast<int>(ownerWindow));
    return rg_ui::ShowMessageBox(owner, text, caption, type);
}

CWString HookSaveFileDialog(const CWinControl* owner, const SaveFileDialogRequest& request, NamedFile* chosen) {
    rg_ui::FileDialogOptions options;
    options.Title = request.Title;
    options.Filter = request.Filter;
    options.DefaultExtension = request.DefaultExtension;
    options.FileName = request.FileName;
    return rg_ui::ShowSaveFileDialog(owner, options, chosen);
}

bool HookHasMainWindow() {
    return MainWindowPointer != nullptr;
}

} // namespace

void InstallCoreUiHooks() {
    UiHooks hooks;
    hooks.OpenAddress = &OpenAddress;
    hooks.ShowMessageBox = &HookMessageBox;
    hooks.ShowSaveFileDialog = &HookSaveFileDialog;
    hooks.ShowOwnedMessageBox = &HookOwnedMessageBox;
    hooks.HasMainWindow = &HookHasMainWindow;
    hooks.SetTitleHint = &SetTitleHint;
    SetUiHooks(hooks);
}
