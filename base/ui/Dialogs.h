#pragma once
// Message boxes and the common dialogs. Each goes through the seams of
// UiSeams.h first, and on a screenless platform (offscreen, minimal) it never
// blocks: it answers as if the default button had been pressed.

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstdint>
#include <vector>

class CWinControl;

// MessageBoxW types and results.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_TOPMOST = 0x40000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace rg_ui {

// MessageBoxW: `owner` may be nullptr. Returns IDOK, IDCANCEL, IDYES, ...
int ShowMessageBox(const CWinControl* owner, const CWString& text, const CWString& caption, unsigned type = MB_OK);
// The same with the buttons captioned by the caller, in the type's order
// (MB_YESNOCANCEL: yes, no, cancel; an empty text keeps the usual one); the
// answers stay IDYES, IDNO, IDCANCEL and the default and Esc buttons stay.
int ShowMessageBox(const CWinControl* owner, const CWString& text, const CWString& caption, unsigned type,
                   const std::vector<CWString>& buttonTexts);
// The answer of pressing Enter on a box of this type.
int DefaultMessageBoxAnswer(unsigned type) noexcept;

struct FileDialogOptions {
    CWString Title;
    // "description|*.x;*.y|description|*.*", as the program writes filters.
    CWString Filter;
    int FilterIndex = 1; // 1-based, as OPENFILENAME counts
    CWString InitialFolder;
    CWString FileName;
    // Appended (without ".") to a saved name that has no extension.
    CWString DefaultExtension;
    bool MultiSelect = false;
    bool OverwritePrompt = true;
};

// The chosen files (full paths); empty when cancelled.
std::vector<CWString> ShowOpenFileDialog(const CWinControl* owner, const FileDialogOptions& options);
// The chosen file; empty when cancelled. A typed name is one name, quotes
// and all; one that cannot name a file is refused with why, and a name taken
// in any form (a link to nothing included) is asked about first. `chosen`
// (optional) learns what the name held when the user chose it, the very
// look-up the overwrite question was asked about, so a save can tell a
// name that changed after the question.
CWString ShowSaveFileDialog(const CWinControl* owner, const FileDialogOptions& options, NamedFile* chosen = nullptr);
// The folder chooser: the chosen folder, empty when cancelled. Scripted like
// the file dialogs (the first path of an answer; an empty answer cancels).
CWString ShowFolderDialog(const CWinControl* owner, const CWString& title, const CWString& initialFolder);
// The program's own folder browser, installed once at start-up by a layer
// above: every ShowFolderDialog then shows it (scripted answers of tests
// still come first). It returns the empty text when the user cancels.
using FolderBrowserFunction = CWString (*)(const CWinControl* owner, const CWString& title,
                                           const CWString& initialFolder);
void InstallFolderBrowser(FolderBrowserFunction browser);
// "desc|*.x;*.y|all|*.*" -> "desc (*.x *.y);;all (*)"; exposed for tests.
CWString FileDialogFilterToQt(const CWString& filter);

// Font dialog: starts from `fontText`, writes the chosen FontText back.
// False when cancelled (fontText unchanged).
bool ShowFontDialog(const CWinControl* owner, CWString& fontText);

// Print dialog, then prints the plain text in the given font. False when
// cancelled or when the job failed.
bool PrintPlainText(const CWinControl* owner, const CWString& text, const CWString& fontText, const CWString& jobName);

} // namespace rg_ui
