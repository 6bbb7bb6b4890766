#pragma once
// Calls from the core library up into the user interface. The core links no
// window code: the layer that owns the windows installs these hooks once at
// start-up. Without a hook the call fails quietly (0, IDCANCEL-like 0, or an
// empty text), which is also what headless tests get.

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstdint>

class CWinControl;

// What the save-file dialog is asked to show.
struct SaveFileDialogRequest {
    CWString Title;
    CWString Filter;           // "description|*.x;*.y|description|*.*"
    CWString DefaultExtension; // without "."
    CWString FileName;         // initial name or path, may be empty
};

struct UiHooks {
    // OpenAddress: 1 opened, 0 failed (it shows its own notice).
    int (*OpenAddress)(const CWString& address, const CWString& parameters) = nullptr;
    // A message box without owner; the button pressed (IDOK, IDYES, ...).
    int (*ShowMessageBox)(const CWString& text, const CWString& caption, unsigned type) = nullptr;
    // The modal save-file dialog; the chosen full path, empty when cancelled.
    // `chosen` learns what the name held when it was chosen (and asked about).
    CWString (*ShowSaveFileDialog)(const CWinControl* owner, const SaveFileDialogRequest& request,
                                   NamedFile* chosen) = nullptr;
    // A message box owned by the window with that handle (0: no owner); the button pressed.
    int (*ShowOwnedMessageBox)(std::intptr_t ownerWindow, const CWString& text, const CWString& caption,
                               unsigned type) = nullptr;
    // MainWindowPointer is set.
    bool (*HasMainWindow)() = nullptr;
    // The main window's title hint (SetTitleHint): an empty hint puts the kept title back.
    void (*SetTitleHint)(const CWString& hint, const CWString& waitText) = nullptr;
};

// Replaces every hook at once (a default-constructed set removes them).
void SetUiHooks(const UiHooks& hooks);
UiHooks GetUiHooks();

namespace ui_hooks {
int OpenAddress(const CWString& address, const CWString& parameters);
int ShowMessageBox(const CWString& text, const CWString& caption, unsigned type);
CWString ShowSaveFileDialog(const CWinControl* owner, const SaveFileDialogRequest& request,
                            NamedFile* chosen = nullptr);
int ShowOwnedMessageBox(std::intptr_t ownerWindow, const CWString& text, const CWString& caption, unsigned type);
bool HasMainWindow();
void SetTitleHint(const CWString& hint, const CWString& waitText);
} // namespace ui_hooks
