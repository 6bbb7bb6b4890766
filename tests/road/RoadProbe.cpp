/*
 * Readies this process for the unshown copies of the program's windows that tell the road tests
 * where controls lie, and undoes that again. It also gives the helpers those tests share: a
 * control's offset in its top-level window, a folder's files as name to bytes, and typing into an
 * edit box. SetUpProbes must run before any probe window is made. TypeIntoEdit reads its result
 * back through CopiedAfter, which presses keys again until the clipboard matches.
 */
#include "tests/road/RoadProbe.h"

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinControl.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/ProgramTexts.h"
#include "tests/support/TestFiles.h"

#include <algorithm>

namespace road {

void SetUpProbes(const std::filesystem::path& probeFolder) {
    std::filesystem::create_directories(probeFolder);
    SetProgramFolderForTests(NativeToPath(probeFolder.string()));
    RegisterIconResources();
    ResetIconCacheForTests();
    InstallCoreUiHooks();
    ProductName = CWString(u"巧纶·易名坊");
    rg_ui::seams::ScriptMessageBoxAnswers({});
    rg_ui::seams::RecordOpenerCalls(true);
    SettingsStore.Load(NativeToPath((probeFolder / "软件配置.ini").string()), rg_QiaolunPeiZhiLei::LoadWithFallback);
    DisplayScale = 1.0;
}

void TearDownProbes() {
    MainWindowPointer = nullptr;
    ui_utilities_detail::ForgetSavedTitle();
    rg_ui::seams::StopScriptingMessageBoxes();
    rg_ui::seams::RecordOpenerCalls(false);
    SettingsStore.Reset();
    SettingsStore.KeyCache.Clear();
    SetProgramFolderForTests(CWString());
}

Rect InWindow(const CWinControl& control) {
    Rect r{0, 0, control.GetWidth(), control.GetHeight()};
    // Adds each child window's own offset going up through its parents and stops at the top-level
    // window. For example, an edit at (5,3) in a panel at (100,40) gives (105,43).
    for (const CWinControl* c = &control; c && c->IsChildWindow(); c = c->GetParentControl()) {
        r.x += c->GetLeft();
        r.y += c->GetTop();
    }
    return r;
}

std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

std::string CopiedAfter(const std::string& keys, const std::string& want, int timeoutMs) {
    std::string text;
    WaitWithMessagesUntil(
        [&] {
            // The keys are pressed again on every round, so a copy the program makes late is still
            // caught.
            Key(keys);
            text = ClipboardText(2000);
            return text == want;
        },
        timeoutMs);
    return text;
}

std::string TypeIntoEdit(const Rect& frame, const Rect& r, const std::string& text) {
    std::string copied;
    // Up to three tries; only the last one waits the full kWaitMs.
    for (int attempt = 1; attempt <= 3 && copied != text; ++attempt) {
        Click(frame.x + r.CentreX(), frame.y + r.CentreY());
        Key("ctrl+a");
        // Empty text types nothing that could replace the selection, so BackSpace clears it.
        if (text.empty())
            Key("BackSpace");
        // Line by line: xdotool types "\n" as a key no edit box takes for Return.
        for (size_t start = 0; start < text.size();) {
            // For "ab\ncd" it types "ab", presses Return, then types "cd"; a trailing "\n" ends
            // the loop after its Return.
            const size_t end = std::min(text.find('\n', start), text.size());
            Type(text.substr(start, end - start));
            if (end < text.size())
                Key("Return");
            start = end + 1;
        }
        Key("ctrl+a");
        copied = CopiedAfter("ctrl+c", text, attempt < 3 ? 5000 : kWaitMs);
    }
    return copied;
}

} // namespace road
