#pragma once
// A notepad window in a temporary program folder, with message boxes, file
// dialogs and the opener scripted, and helpers for files and typing.

#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace notepad_test {

namespace fs = std::filesystem;

inline CWString PathText(const fs::path& path) {
    return CWString::FromUtf8(path.string());
}

class NotepadWindowTest : public testing::Test {
protected:
    // Standalone windows (Embedded 0) are made by the tests that need them.
    virtual int EmbeddedFlag() const { return 1; }

    void SetUp() override {
        char pattern[] = "/tmp/notepad_window_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        SetProgramFolderForTests(PathText(dir));
        InstallCoreUiHooks();
        rg_ui::seams::ScriptMessageBoxAnswers({});
        rg_ui::seams::ScriptFileDialogAnswers({});
        rg_ui::seams::RecordOpenerCalls(true);
        window = std::make_unique<rg_DuoBiaoQianJiShiBenZhuChuangKouLei>();
        window->Embedded = EmbeddedFlag();
        ASSERT_TRUE(window->CreateForm());
        window->Show();
        PumpMessages();
    }
    void TearDown() override {
        window.reset();
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        rg_ui::seams::RecordOpenerCalls(false);
        SetProgramFolderForTests(CWString());
        fs::remove_all(dir);
    }

    rg_JiShiBenWenDang& Open(const fs::path& path) {
        window->OpenFiles({PathText(path)});
        PumpMessages();
        return *window->CurrentDocument();
    }
    // Types at the end of the text, as a user would: the document becomes modified.
    void TypeAtEnd(rg_JiShiBenWenDang& document, const char* utf8) {
        constexpr unsigned SCI_ADDTEXT = 2001;
        constexpr unsigned SCI_DOCUMENTEND = 2318;
        document.Editor.SendEditor(SCI_DOCUMENTEND);
        document.Editor.SendEditor(SCI_ADDTEXT, std::strlen(utf8), utf8);
        PumpMessages();
    }

    fs::path dir;
    std::unique_ptr<rg_DuoBiaoQianJiShiBenZhuChuangKouLei> window;
};

} // namespace notepad_test
