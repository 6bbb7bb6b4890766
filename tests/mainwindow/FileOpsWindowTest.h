#pragma once
// The main window over a temporary folder and trash, for tests that drive
// its file operations: the program folder inside the test folder, message
// boxes and file dialogs scripted, the opener and the folder shows recorded,
// the list's buttons captioned as the form gives them. A question the test
// did not answer (a conflict prompt, the input box) fails the test and is
// closed, and a test that runs past a hang's bound fails and stops its run,
// so a broken act fails its own test quickly and the tests after it run.

#include "base/FileManager.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/mainwindow/TrashTestFolder.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

class FileOpsWindowTest : public TrashTestFolder {
protected:
    // The text of the last message box shown since the last call.
    static CWString LastBox() {
        const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        return boxes.empty() ? CWString() : boxes.back().Text;
    }
    // Presses a list button as the user ("nobody"), answering OK to its
    // questions (a right press: the delete for good); the run's summary.
    CWString PressAsUser(rg_QiaolunAnNiu1& button, bool rightPress) {
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        Unprivileged nobody;
        if (rightPress) {
            window.OnListButtonRightClick(&button);
        } else {
            window.OnListButton(&button, 0);
        }
        return LastBox();
    }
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
        m_started = std::chrono::steady_clock::now();
        m_overran = false;
        SetPumpWatchForTests([this] { CloseWhatIsLeftWaiting(); });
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
        SetPumpWatchForTests({});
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

    // Far past what any of these tests takes: only a hang comes here.
    static constexpr std::chrono::seconds kHangBound{120};
    // The bound counted anew from here: a test that runs an act many times
    // over bounds each run, however many runs a loaded machine makes slow.
    void RestartHangBound() { m_started = std::chrono::steady_clock::now(); }

private:
    // After each pump, the test's own answers given: what still waits there
    // is a question the test did not expect.
    void CloseWhatIsLeftWaiting() {
        if (!m_overran && std::chrono::steady_clock::now() - m_started > kHangBound) {
            m_overran = true;
            ADD_FAILURE() << "the test ran past " << kHangBound.count() << " s: its run is stopped";
        }
        if (m_overran) {
            window.TransferStopRequested = 1;
            window.DeleteStopRequested = 1;
            window.ListActionStopRequested = 1;
        }
        if (window.ConflictPanel.IsVisible() && window.ConflictChoice == -1 && window.TransferStopRequested == 0) {
            ADD_FAILURE() << "a conflict prompt the test did not expect: " << window.TargetLabel.TagText.ToUtf8()
                          << " from " << window.SourceLabel.TagText.ToUtf8();
            window.OnListButton(&window.ConflictCloseButton, 0);
        }
        if (rg_QiaolunShuRuKuangLei& box = GetProgramInputBox(); box.HasWindow()) {
            ADD_FAILURE() << "an input box the test did not expect: " << box.MessageEdit.GetText().ToUtf8() << "\n"
                          << box.TextEditor.GetText().ToUtf8();
            box.Close();
        }
    }

    std::chrono::steady_clock::time_point m_started;
    bool m_overran = false;

    static bool RecordShowItems(const std::vector<CWString>& paths) {
        shownItems.push_back(paths);
        return true;
    }
};
