// What the notepad does as another process's target: the handle file, the
// link server and message 1991, and the ".txt" association of a standalone
// notepad.
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include "base/CMemBlock.h"
#include "base/DesktopEntry.h"
#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/ui/WinDefs.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadLinkFiles.h"
#include "notepad/NotepadTexts.h"

namespace {

// kPassPaths and kRaiseOnly are the only wParam codes TakePassedText acts on; any other code is
// ignored.
constexpr int kPassPaths = 35;
constexpr int kRaiseOnly = 1;
constexpr unsigned kTitleBarRightButtonDown = 164; // WM_NCRBUTTONDOWN

} // namespace

CWString NotepadLinkFolder() {
    return GetUserFolder() + CWString::Const(u"/ini");
}

CWString NotepadHandleFilePath() {
    return NotepadLinkFolder() + CWString::Const(u"/已活动的主窗口句柄.txt");
}

CWString NotepadPassedTextPath() {
    return NotepadLinkFolder() + CWString::Const(u"/传递文本.txt");
}

CWString NotepadLinkSocketPath() {
    return NotepadLinkFolder() + CWString::Const(u"/notepad.sock");
}

// The handle is stored as decimal text. The folder is created first so that a fresh user folder
// can still receive the file.
void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::WriteInstanceWindowHandle(int handle) {
    CreateFolderWithParents(NotepadLinkFolder());
    CWString digits;
    digits.AppendInt(handle);
    // Failures are not reported.
    WriteFileAtomically(NotepadHandleFilePath(), CMemBlock::FromText(digits.View()).View());
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::StartLinkServer() {
    m_linkServer.Listen(NotepadLinkSocketPath(), GetHandle(), kInstanceLinkMessage);
}

// Returns 1 only for kPassPaths, even when no text could be read. It returns 0 for kRaiseOnly and
// for unknown codes. A window of 0 skips the raise, so code 1 with window 0 does nothing.
int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::TakePassedText(int code, int window, CWString& text) {
    if (code != kPassPaths && code != kRaiseOnly) {
        return 0;
    }
    if (window != 0) {
        // A handle that does not map to a CWinForm gives null here, so nothing is shown.
        if (auto* form = dynamic_cast<CWinForm*>(CWinControl::FromHandle(window))) {
            form->Show();
            BringWindowToFront(*form);
        }
    }
    if (code == kRaiseOnly) {
        return 0;
    }
    const CWString path = NotepadPassedTextPath();
    CMemBlock bytes;
    // A missing file gives no text; one that cannot be read is left in place
    // rather than deleted with the paths it carries.
    if (!ReadFileBytes(path, bytes).Ok()) {
        return 1;
    }
    text = bytes.ToText();
    // The file is removed only after a successful read, so a later message does not open the same
    // paths again.
    RemoveFile(path);
    return 1;
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OnInstanceMessage(unsigned message, std::uintptr_t wParam,
                                                             std::intptr_t lParam) {
    if (message == kTitleBarRightButtonDown) {
        const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
        // The menu opens 3 pixels right of and below the cursor.
        TrackMainMenu(cursor.x + 3, cursor.y + 3);
        return 1;
    }
    if (message != kInstanceLinkMessage) {
        return 0;
    }
    CWString text;
    // wParam carries the code and lParam the window handle, both narrowed to int.
    if (TakePassedText(static_cast<int>(wParam), static_cast<int>(lParam), text) == 1) {
        // The passed text holds one path per CRLF-separated line, and each item is trimmed before
        // opening.
        OpenFiles(SplitTrimmedItems(text, u"\r\n"));
    }
    return 0;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ApplyDefaultForTxt(bool on) {
    const CWString id = CWString::Const(kNotepadDesktopEntryId);
    const CWString mimeType = CWString::Const(u"text/plain");
    if (!on) {
        UninstallDefaultApplication(id, mimeType); // failures are silent
        return;
    }
    // The executable path is quoted for the desktop entry's Exec line. "%f" asks the launcher for
    // a single file path.
    const CWString exec = QuoteDesktopExecArgument(GetExecutablePath()) + CWString::Const(u" %f");
    InstallDefaultApplication(id, CWString::Const(u"巧纶·多标签记事本"), exec, mimeType);
}
