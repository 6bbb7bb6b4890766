#pragma once
// The notepad window on the X server as a user meets it: shown and waited
// for, a file opened into it, and what the user sees of it grabbed from the
// screen and kept as a build artifact.

#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinControl.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

#include <stdlib.h>

namespace notepad_test {

inline bool WaitFor(const std::function<bool()>& condition) {
    return WaitWithMessagesUntil(condition, 10000);
}

// A new folder under /tmp named after `name`, made the program's folder,
// with the program's hooks for the window installed; empty when it could
// not be made.
inline std::filesystem::path TemporaryProgramFolder(const std::string& name) {
    std::string pattern = "/tmp/" + name + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    SetProgramFolderForTests(CWString::FromUtf8(pattern));
    InstallCoreUiHooks();
    return pattern;
}

// Closes every page without a box, ends the window and the scripting, and
// removes the program's folder `dir`.
inline void CloseOnScreen(rg_DuoBiaoQianJiShiBenZhuChuangKouLei& window, const std::filesystem::path& dir) {
    rg_ui::seams::ScriptMessageBoxAnswers({}); // whatever is left closes without a box
    window.CloseAllDocuments(0);
    window.DestroyWnd();
    rg_ui::seams::StopScriptingMessageBoxes();
    rg_ui::seams::StopScriptingFileDialogs();
    SetProgramFolderForTests(CWString());
    std::filesystem::remove_all(dir);
}

// The window as the program opens it within itself; false when it was not
// made or never came on screen.
inline bool ShowOnScreen(rg_DuoBiaoQianJiShiBenZhuChuangKouLei& window) {
    window.Embedded = 1;
    if (!window.CreateForm()) {
        return false;
    }
    window.Show();
    return WaitFor([&] { return window.IsShownOnScreen(); });
}

// Opens `file` as a user does; false when its page did not become the
// current one.
inline bool OpenOnScreen(rg_DuoBiaoQianJiShiBenZhuChuangKouLei& window, const std::filesystem::path& file) {
    window.OpenFiles({CWString::FromUtf8(file.string())});
    const CWString name = CWString::FromUtf8(file.filename().string());
    return WaitFor([&] { return window.CurrentDocument() && window.CurrentDocument()->Path.EndsWith(name); });
}

// False when the picture is empty or could not be written.
inline bool KeepShot(const QImage& shot, const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    return !shot.isNull() && shot.save(QString::fromStdString((folder / name).string()));
}

// False when nothing could be grabbed or written.
inline bool KeepWindowShot(const CWinControl& window, const std::filesystem::path& folder, const std::string& name) {
    int left = 0;
    int top = 0;
    window.ClientToScreen(left, top);
    return KeepShot(QGuiApplication::primaryScreen()
                        ->grabWindow(0, left, top, window.GetClientWidth(), window.GetClientHeight())
                        .toImage(),
                    folder, name);
}

} // namespace notepad_test
