#pragma once
// The main window over a temporary folder and trash, for tests that drive
// its file operations: the program folder inside the test folder, message
// boxes and file dialogs scripted, the opener and the folder shows recorded,
// the list's buttons captioned as the form gives them.

#include "base/FileManager.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/mainwindow/TrashTestFolder.h"

#include <gtest/gtest.h>

#include <vector>

class FileOpsWindowTest : public TrashTestFolder {
protected:
    void SetUp() override {
        TrashTestFolder::SetUp();
        MakeFolder("program");
        SetProgramFolderForTests(Path("program"));
        SetShowItemsHandlerForTests(RecordShowItems);
        shownItems.clear();
        rg_ui::seams::RecordOpenerCalls(true);
        rg_ui::seams::ScriptMessageBoxAnswers({});
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::TakeRecordedFileDialogs();
        ASSERT_TRUE(window.CreateForm());
        MainWindowPointer = &window;
        ui_utilities_detail::ForgetSavedTitle();
        const char16_t* captions[] = {u"导出", u"复制名称", u"复制路径", u"阅读", u"定位",
                                      u"打开", u"复制到",   u"移动到",   u"删除", u"全选"};
        for (int i = 0; i < rg_ZhuChuangKouLei::kListButtonCount; ++i) {
            if (window.ListButton(i)->GetCaption().IsEmpty()) {
                window.ListButton(i)->SetCaption(captions[i]);
            }
        }
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        rg_ui::seams::RecordOpenerCalls(false);
        SetShowItemsHandlerForTests(nullptr);
        SetProgramFolderForTests(CWString());
        window.Close();
        TrashTestFolder::TearDown();
    }

    // What the desktop was asked to show, one entry a call.
    static inline std::vector<std::vector<CWString>> shownItems;

    rg_ZhuChuangKouLei window;

private:
    static bool RecordShowItems(const std::vector<CWString>& paths) {
        shownItems.push_back(paths);
        return true;
    }
};
