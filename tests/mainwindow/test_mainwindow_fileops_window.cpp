// The main window's file operations, driven through its handlers as the
// buttons and the file list call them, on a temporary folder and trash.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/FileManager.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Fifo.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using rg_ui::seams::RecordedMessageBox;

// Fixture over FileOpsWindowTest that drives the window the way its buttons and file list do. It
// adds helpers to build rows, set the selection, press buttons and answer conflict prompts. Each
// test starts with an empty list whose five columns are in place, and it leaves its clock, sleeper
// and key-state fakes reset.
class FileOpsWindow : public FileOpsWindowTest {
protected:
    // A fatal failure in the base set-up returns before the window is touched. Columns are added
    // only when the list has none, so an existing set is never duplicated. Column 4 holds the
    // row's folder, as the checks on GetCellText(…, 4) read it.
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        if (window.FileList.GetColumnCount() == 0) {
            for (const char16_t* title : {u"文件名", u"大小", u"时间", u"字数", u"所在文件夹"}) {
                window.FileList.InsertColumn(window.FileList.GetColumnCount(), title);
            }
        }
        // Every test starts from an empty list, so row indexes in Select calls count from 0 for
        // that test alone.
        window.FileList.ClearRows();
    }
    // The clock, sleeper and key-state fakes installed by a test are undone before the base
    // tear-down, so they cannot leak into the next test.
    void TearDown() override {
        ResetClockAndSleeperForTests();
        rg_ui::SetKeyStateForTests({});
        FileOpsWindowTest::TearDown();
    }

    // A row for the file `name` in the test folder `folder`.
    int AddRow(const std::string& folder, const std::string& name) {
        // The name goes in through NativeToPath and the folder goes in as the last argument, which
        // is what the folder column shows. The returned index is the new row's, which the
        // 100,000-row test collects to select them all.
        return window.FileList.AddRow(NativeToPath(name), -1, 0, u"", u"", u"", Path(folder).View());
    }
    // The selection is replaced whole and keeps the given order. Order matters: selecting {2, 0}
    // puts row 2's path first on the clipboard.
    void Select(std::vector<std::int32_t> rows) { window.FileList.SelectedRows.Items() = std::move(rows); }
    // Calls the same handler a click reaches. A nonzero flag picks a variant: 1 on DeleteButton
    // deletes for good, and 1 on ReadButton is the list-selection path.
    void Press(rg_QiaolunAnNiu1& button, int flag = 0) { window.OnListButton(&button, flag); }
    // Reads column 0 of each row in list order, so deleted or renamed rows show directly in the
    // result.
    std::vector<CWString> Names() const {
        std::vector<CWString> names;
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            names.push_back(window.FileList.GetCellText(i, 0));
        }
        return names;
    }
    // Answers every conflict prompt by pressing `button`, ticking "本次不再询问" first when asked.
    int AnswerPrompts(rg_QiaolunAnNiu1& button, bool dontAskAgain) {
        m_prompts = 0;
        // Clearing the target label's path first keeps a panel left over from an earlier run from
        // looking like an open question.
        window.TargetLabel.TagText.Empty();
        SetMessagePumpForTests([this, &button, dontAskAgain] {
            if (window.ConflictChoice == -1 && window.TransferStopRequested == 0 &&
                !window.TargetLabel.TagText.IsEmpty()) {
                ++m_prompts;
                // The tick is set before the press so the choice can cover the rest of the run.
                // With it ticked, three conflicts ask only once.
                window.DontAskAgainCheck.Checked = dontAskAgain ? 1 : 0;
                window.OnListButton(&button, 0);
            }
        });
        return 0;
    }
    // Progress, summaries and failure reasons all end up in the window caption, so most checks
    // read it here.
    CWString Hint() const { return window.GetCaption(); }
    // Adding the pattern and then selecting it by text makes it the displayed pattern that
    // gathering and other acts read.
    void SetPatterns(const CWString& patterns) {
        window.PatternCombo.AddItem(patterns);
        window.PatternCombo.SelectByText(patterns);
    }

    // Count of conflict questions answered by the callback from AnswerPrompts. It is reset each
    // time AnswerPrompts is called.
    int m_prompts = 0;
};

// Every list action with nothing selected shows exactly one notice and starts no run. A run would
// have changed the button's caption to progress, so an unchanged caption proves none began.
TEST_F(FileOpsWindow, NoSelectionGivesEachActionsNotice) {
    struct Case {
        rg_QiaolunAnNiu1* button;
        const char16_t* text;
    } cases[] = {
        {&window.DeleteButton, u"请选择要删除的文件列表"},
        {&window.MoveToButton, u"请选择要移动的文件列表"},
        {&window.CopyToButton, u"请选择要复制的文件列表"},
        {&window.OpenButton, u"请选择要打开的文件列表"},
        {&window.LocateButton, u"请选择要定位的文件列表"},
        {&window.CopyNamesButton, u"请选择要复制名称的文件列表"},
        {&window.CopyPathsButton, u"请选择要复制路径的文件列表"},
        {&window.ExportButton, u"请选择要导出的文件列表"},
        {&window.ReadButton, u"请选择要阅读的文件列表"},
    };
    // The caption is read before the press so a failing assertion can name the button, and so the
    // caption can be compared afterwards.
    for (const Case& c : cases) {
        const CWString caption = c.button->GetCaption();
        Press(*c.button);
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << caption.ToUtf8();
        EXPECT_EQ(boxes[0].Text, CWString(c.text));
        EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
        EXPECT_EQ(boxes[0].Type, 0u); // OK alone, no icon
        EXPECT_EQ(c.button->GetCaption(), caption);
    }
}

// Nine files with one row each. Rows 7 and 2 are selected out of order, and exactly f2 and f7 go
// to the trash, whatever order the selection lists them in.
TEST_F(FileOpsWindow, DeletingAnArbitrarySelectionTrashesExactlyThoseFiles) {
    for (int i = 0; i < 9; ++i) {
        MakeFile("d/f" + std::to_string(i), std::to_string(i));
        AddRow("d", "f" + std::to_string(i));
    }
    Select({7, 2});
    // Scripts the answer to the single confirmation box. The box records type 1, which the check
    // below reads as OK and Cancel.
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    Press(window.DeleteButton);
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"你确定要删除选择的 2 个文件到回收站吗？"));
    EXPECT_EQ(boxes[0].Type, 1u); // OK and Cancel
    // The remaining rows and files keep their order. Seven of nine are left, which is also the
    // count shown in column 0's title.
    EXPECT_EQ(Names(), (std::vector<CWString>{u"f0", u"f1", u"f3", u"f4", u"f5", u"f6", u"f8"}));
    EXPECT_EQ(FileTestFolder::Names("d"), (std::vector<std::string>{"f0", "f1", "f3", "f4", "f5", "f6", "f8"}));
    EXPECT_TRUE(InTrash("f2"));
    EXPECT_TRUE(InTrash("f7"));
    // Column 0's title carries the row count in parentheses: 9 rows minus 2 deleted gives "(7)".
    EXPECT_EQ(window.FileList.GetColumnTitle(0), CWString(u"文件名 (7)"));
    EXPECT_TRUE(Hint().Contains(u"共 2 个文件，删除成功了 2 个。用时 "));
    // After the run the button's caption returns to its plain text and its Progress goes back to
    // 0.
    EXPECT_EQ(window.DeleteButton.GetCaption(), CWString(u"删除"));
    EXPECT_EQ(window.DeleteButton.Progress, 0);
}

// Answering IDCANCEL to the confirmation leaves both the file and its row in place.
TEST_F(FileOpsWindow, CancelledConfirmationDeletesNothing) {
    MakeFile("d/a", "");
    AddRow("d", "a");
    Select({0});
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    Press(window.DeleteButton);
    EXPECT_TRUE(Exists("d/a"));
    EXPECT_EQ(window.FileList.GetRowCount(), 1);
}

// Row 0 is a folder holding a symbolic link to a folder outside it. A permanent delete removes the
// link, not what it points to, and puts nothing in the trash.
TEST_F(FileOpsWindow, PermanentDeleteOfAFolderLeavesLinkedFoldersAlone) {
    MakeFile("outside/keep.txt", "K");
    MakeFile("d/tree/x.txt", "X");
    // The link's target is a native path outside the row's folder. Following it during the delete
    // would empty outside/keep.txt's folder.
    MakeLink("d/tree/out", Native("outside"));
    MakeFile("d/broken", "B");
    AddRow("d", "tree");
    AddRow("d", "broken");
    Select({0});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    // A right click on "删除" deletes for good.
    window.OnListButtonRightClick(&window.DeleteButton);
    EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().at(0).Text,
              CWString(u"你确定要直接删除选择的 1 个文件吗？(删除后无法恢复)"));
    EXPECT_FALSE(Exists("d/tree"));
    EXPECT_EQ(Read("outside/keep.txt"), "K");
    EXPECT_FALSE(Exists(std::string(kTrash) + "/files/tree"));
    EXPECT_EQ(Names(), std::vector<CWString>{u"broken"});
    // "彻底删除" does the same.
    Select({0});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    Press(window.PermanentDeleteButton);
    EXPECT_FALSE(Exists("d/broken"));
    EXPECT_EQ(window.FileList.GetRowCount(), 0);
}

// With the trash unusable, the delete counts 0 successes and the file and its row both stay.
TEST_F(FileOpsWindow, ATrashThatRefusesKeepsTheRow) {
    BreakTrash();
    MakeFile("d/a", "A");
    AddRow("d", "a");
    Select({0});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    Press(window.DeleteButton);
    EXPECT_EQ(Read("d/a"), "A");
    EXPECT_EQ(window.FileList.GetRowCount(), 1);
    EXPECT_TRUE(Hint().Contains(u"删除成功了 0 个"));
}

// Three names exist in both src and dst. Skipping with the tick set asks only once, and nothing
// moves. The panel keeps the first conflict, 'a', since no later question replaced it.
TEST_F(FileOpsWindow, ThreeConflictsSkippedWithDontAskAgainAskOnce) {
    for (const char* name : {"a", "b", "c"}) {
        MakeFile(std::string("src/") + name, "new");
        MakeFile(std::string("dst/") + name, "old");
        AddRow("src", name);
    }
    Select({0, 1, 2});
    // The scripted dialog answer is the chosen destination. The button then remembers it in its
    // TagText, which is checked below.
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.SkipButton, true);
    Press(window.MoveToButton);
    EXPECT_EQ(m_prompts, 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(Read(std::string("src/") + name), "new");
        EXPECT_EQ(Read(std::string("dst/") + name), "old");
    }
    EXPECT_TRUE(Hint().Contains(u"共 3 个文件，移动成功了 0 个。"));
    EXPECT_EQ(window.MoveToButton.GetCaption(), CWString(u"移动到"));
    EXPECT_EQ(window.MoveToButton.TagText, Path("dst"));
    // "old" is 3 bytes, hence "3 B". The "2" after it is the first digit of the file's time, as
    // the fitting-folder test's sample time shows.
    EXPECT_TRUE(window.TargetLabel.GetText().View().starts_with(u"【目的文件名】a  3 B  2"))
        << window.TargetLabel.GetText().ToUtf8();
    EXPECT_TRUE(window.SourceLabel.GetText().View().starts_with(u"【来源文件夹】/"))
        << window.SourceLabel.GetText().ToUtf8();
    EXPECT_TRUE(window.SourceLabel.GetText().Contains(u"/src  3 B  2")) << window.SourceLabel.GetText().ToUtf8();
    // A press on either label shows its file.
    window.TargetLabel.LeftButtonDown.Fire(&window.TargetLabel, 0, 0, 0);
    window.SourceLabel.LeftButtonDown.Fire(&window.SourceLabel, 0, 0, 0);
    EXPECT_EQ(shownItems, (std::vector<std::vector<CWString>>{{Path("dst/a")}, {Path("src/a")}}));
}

// A long source folder is cut in the middle: the folder that tells it apart
// stays readable, and both files show their size and time.
TEST_F(FileOpsWindow, ConflictPanelCutsLongFoldersInTheMiddleAndShowsBothFiles) {
    // Two 60-character folder levels make the path too long for the label. The cut falls in the
    // middle, so the last folder, "dist", stays readable after the "…".
    const std::string deep = "src/" + std::string(60, 'x') + "/" + std::string(60, 'y') + "/dist";
    MakeFile(deep + "/a", "twelve bytes");
    MakeFile("dst/a", "old");
    AddRow(deep, "a");
    Select({0});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.SkipButton, false);
    Press(window.MoveToButton);
    const CWString source = window.SourceLabel.GetText();
    EXPECT_TRUE(source.View().starts_with(u"【来源文件夹】/")) << source.ToUtf8();
    EXPECT_TRUE(source.Contains(u"…/dist  12 B  2")) << source.ToUtf8();
    EXPECT_TRUE(window.TargetLabel.GetText().Contains(u"  3 B  2")) << window.TargetLabel.GetText().ToUtf8();
    // The label's text is cut, but its TagText keeps the whole path, which is what a press on the
    // label reveals.
    EXPECT_EQ(window.SourceLabel.TagText, Path(deep + "/a")) << "the whole path stays behind the label";
}

// Overwrite on a move puts the new file in place and trashes the old target. The row's folder
// column changes to dst.
TEST_F(FileOpsWindow, OverwriteTrashesTheOldTargetOrFailsTheRow) {
    MakeFile("src/b.txt", "new");
    MakeFile("dst/b.txt", "old");
    AddRow("src", "b.txt");
    Select({0});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.OverwriteButton, false);
    Press(window.MoveToButton);
    EXPECT_EQ(Read("dst/b.txt"), "new");
    EXPECT_FALSE(Exists("src/b.txt"));
    EXPECT_EQ(ReadTrashed("b.txt"), "old");
    EXPECT_EQ(window.FileList.GetCellText(0, 4), Path("dst"));
    EXPECT_TRUE(Hint().Contains(u"移动成功了 1 个"));

    // The moved row stays as row 0, so the new row added below is row 1. With the trash broken, an
    // overwrite on a copy fails and both files keep their contents.
    BreakTrash();
    MakeFile("src/c.txt", "new");
    MakeFile("dst/c.txt", "old");
    AddRow("src", "c.txt");
    Select({1});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.OverwriteButton, false);
    Press(window.CopyToButton);
    EXPECT_EQ(Read("dst/c.txt"), "old");
    EXPECT_EQ(Read("src/c.txt"), "new");
    EXPECT_TRUE(Hint().Contains(u"复制成功了 0 个"));
}

// "覆盖" trashes only the file the question was about: another file put at
// the name while the question is up stays where it is, the row fails with
// the reason under the target's path, and the source is untouched.
TEST_F(FileOpsWindow, OverwriteTrashesOnlyTheFileTheQuestionWasAbout) {
    struct Act {
        const char* name;
        rg_QiaolunAnNiu1* button;
        const char16_t* counts;
    } const acts[] = {
        {"copy", &window.CopyToButton, u"共 1 个文件，复制成功了 0 个。"},
        {"move", &window.MoveToButton, u"共 1 个文件，移动成功了 0 个。"},
    };
    int index = 0;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const std::string at = "q" + std::to_string(index++);
        MakeFile(at + "/src/b.txt", "new");
        MakeFile(at + "/dst/b.txt", "asked about");
        MakeFile(at + "/later.txt", "put there meanwhile");
        window.FileList.ClearRows();
        AddRow(at + "/src", "b.txt");
        Select({0});
        rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/dst")}});
        int prompts = 0;
        // The callback renames the asked-about file aside and moves another file to its name. Only
        // then does it press overwrite, so the run must notice the name no longer holds the file
        // it asked about.
        SetMessagePumpForTests([&] {
            if (window.ConflictChoice == -1 && window.TransferStopRequested == 0 &&
                !window.TargetLabel.TagText.IsEmpty()) {
                ++prompts;
                // While the question is up, the name comes to hold another file.
                std::filesystem::rename(Native(at + "/dst/b.txt"), Native(at + "/dst/b.aside"));
                std::filesystem::rename(Native(at + "/later.txt"), Native(at + "/dst/b.txt"));
                window.OnListButton(&window.OverwriteButton, 0);
            }
        });
        // Earlier boxes are drained so the one box read after the press is this run's summary.
        rg_ui::seams::TakeRecordedMessageBoxes();
        Press(*act.button);
        // Removes the callback, so the next act, or a later test step, does not swap files again.
        SetMessagePumpForTests({});
        EXPECT_EQ(prompts, 1);
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].Text.StartsWith(act.counts)) << boxes[0].Text.ToUtf8();
        // The failure summary ends with a heading, the target's path and the reason, joined by a
        // full-width colon and separated by CRLF pairs.
        const CWString listed =
            u"\r\n\r\n失败的文件及原因：\r\n" + Path(at + "/dst/b.txt") + u"：这个名称已不是原来的文件";
        EXPECT_TRUE(boxes[0].Text.EndsWith(listed.View())) << boxes[0].Text.ToUtf8();
        EXPECT_EQ(Read(at + "/dst/b.txt"), "put there meanwhile");
        EXPECT_EQ(Read(at + "/dst/b.aside"), "asked about");
        EXPECT_EQ(FileTestFolder::Names(at + "/dst"), (std::vector<std::string>{"b.aside", "b.txt"}));
        EXPECT_EQ(Read(at + "/src/b.txt"), "new");
        // Nothing reaches the trash: the file the question was about was moved aside, and the file
        // now at the name was never trashed.
        EXPECT_FALSE(Exists(std::string(kTrash) + "/files/b.txt"));
    }
}

// A failed row says what really stopped it: a folder cannot go into its own
// sub-folder, and "覆盖" without a trash leaves the old file where it is.
TEST_F(FileOpsWindow, FailedCopiesAndMovesSayTheTrueReason) {
    BreakTrash();
    MakeFile("w/src/inner/x.txt", "x");
    MakeFile("o/b.txt", "new");
    MakeFile("dst/b.txt", "old");
    struct Act {
        const char* name;
        rg_QiaolunAnNiu1* button;
        std::string failed; // the row's file
        std::string chosen; // the folder chosen for it
        const char16_t* counts;
        const char16_t* reason;
    } const acts[] = {
        {"copy into itself", &window.CopyToButton, "w/src", "w/src/inner", u"共 1 个文件，复制成功了 0 个。",
         u"不能把文件夹复制或移动到它自己里面"},
        {"move into itself", &window.MoveToButton, "w/src", "w/src/inner", u"共 1 个文件，移动成功了 0 个。",
         u"不能把文件夹复制或移动到它自己里面"},
        {"overwrite without a trash", &window.CopyToButton, "o/b.txt", "dst", u"共 1 个文件，复制成功了 0 个。",
         u"已有的同名文件无法移到回收站：这个位置没有可用的回收站"},
        {"a row's folder that is a file", &window.CopyToButton, "o/b.txt/a", "dst", u"共 1 个文件，复制成功了 0 个。",
         u"路径中的某一级不是文件夹"},
    };
    // Each act starts with a single row. AddRow splits the failing path into its parent folder and
    // file name.
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        window.FileList.ClearRows();
        const std::filesystem::path failed(act.failed);
        // For "o/b.txt/a" the folder is "o/b.txt", a file, so a folder level on the path is not a
        // folder.
        AddRow(failed.parent_path().string(), failed.filename().string());
        Select({0});
        rg_ui::seams::ScriptFileDialogAnswers({{Path(act.chosen)}});
        AnswerPrompts(window.OverwriteButton, false);
        rg_ui::seams::TakeRecordedMessageBoxes();
        Press(*act.button);
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].Text.StartsWith(act.counts)) << boxes[0].Text.ToUtf8();
        const CWString listed = u"\r\n\r\n失败的文件及原因：\r\n" + Path(act.failed) + u"：" + act.reason;
        EXPECT_TRUE(boxes[0].Text.EndsWith(listed.View())) << boxes[0].Text.ToUtf8();
    }
    // After all four acts, the inner folder holds only its own file and neither b.txt changed.
    EXPECT_EQ(FileTestFolder::Names("w/src/inner"), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(Read("dst/b.txt"), "old");
    EXPECT_EQ(Read("o/b.txt"), "new");
}

// A name of 250 bytes still goes to the trash, under a shorter trash name.
TEST_F(FileOpsWindow, OverwriteAndDeleteTakeNamesTooLongForATrashInfoName) {
    const std::string name = std::string(246, 'n') + ".txt";
    MakeFile("src/" + name, "new");
    MakeFile("dst/" + name, "old");
    AddRow("src", name);
    Select({0});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.OverwriteButton, false);
    Press(window.CopyToButton);
    EXPECT_EQ(Read("dst/" + name), "new");
    EXPECT_TRUE(Hint().Contains(u"复制成功了 1 个")) << Hint().ToUtf8();
    // A copied row keeps its source folder, so row 0 still names src/ and the delete removes the
    // source file.
    Select({0});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    Press(window.DeleteButton);
    EXPECT_FALSE(Exists("src/" + name));
    EXPECT_TRUE(Hint().Contains(u"删除成功了 1 个")) << Hint().ToUtf8();
    EXPECT_EQ(FileTestFolder::Names(std::string(kTrash) + "/files").size(), 2u);
}

// The auto-rename picks the first free number. "a.txt" with "a (1).txt" taken becomes "a (2).txt".
// "README", which has no extension, gets the number at its end.
TEST_F(FileOpsWindow, AutoRenameGivesTheNextFreeNameAndTheRowShowsIt) {
    MakeFile("src/a.txt", "new");
    MakeFile("src/README", "readme");
    MakeFile("dst/a.txt", "old");
    MakeFile("dst/a (1).txt", "old1");
    MakeFile("dst/README", "old readme");
    AddRow("src", "a.txt");
    AddRow("src", "README");
    Select({0, 1});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.AutoRenameButton, false);
    Press(window.MoveToButton);
    // Two conflicts with the tick unset give two questions.
    EXPECT_EQ(m_prompts, 2);
    EXPECT_EQ(Read("dst/a (2).txt"), "new");
    EXPECT_EQ(Read("dst/README (1)"), "readme");
    EXPECT_EQ(Read("dst/a.txt"), "old");
    EXPECT_EQ(Names(), (std::vector<CWString>{u"a (2).txt", u"README (1)"}));
    EXPECT_EQ(window.FileList.GetCellText(0, 4), Path("dst"));
}

// A name with no room left for " (1)" cannot be numbered: the row fails
// with that reason, and the run ends (in a bounded copy of the test, so a
// run that loops instead fails this test alone).
TEST_F(FileOpsWindow, AutoRenameOfANameWithNoRoomForANumberFailsTheRow) {
    std::string name;
    for (int i = 0; i < 84; ++i) {
        name += "名"; // 252 bytes
    }
    for (rg_QiaolunAnNiu1* button : {&window.CopyToButton, &window.MoveToButton}) {
        SCOPED_TRACE(button->GetCaption().ToUtf8());
        MakeFile("src/" + name, "new");
        MakeFile("dst/" + name, "old");
        window.FileList.ClearRows();
        AddRow("src", name);
        Select({0});
        rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
        rg_ui::seams::TakeRecordedMessageBoxes();
        AnswerPrompts(window.AutoRenameButton, false);
        // The act runs under RunBounded with a 60-second limit. Its outcome comes back as one
        // string: the prompt count, a newline, then the last box's text, which is split apart
        // again below.
        const std::optional<std::string> said = test_support::RunBounded(
            [&] {
                Press(*button);
                const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                return std::to_string(m_prompts) + "\n" + (boxes.empty() ? "" : boxes.back().Text.ToUtf8());
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(said.has_value());
        const std::size_t end = said->find('\n');
        // Exactly one question: the failed rename ends the row instead of asking again.
        EXPECT_EQ(said->substr(0, end), "1") << "prompts";
        const std::string box = said->substr(end + 1);
        EXPECT_NE(box.find(Path("src/" + name).ToUtf8()), std::string::npos) << box;
        EXPECT_NE(box.find("加上编号后名称太长"), std::string::npos) << box;
        EXPECT_EQ(Read("src/" + name), "new");
        EXPECT_EQ(Read("dst/" + name), "old");
        // dst still holds only the old file; no numbered copy was left behind.
        EXPECT_EQ(FileTestFolder::Names("dst").size(), 1u);
    }
}

// The question for b is answered with the panel's close button. a was already copied, b keeps its
// old file, and c is never reached. The count is 1 of 3.
TEST_F(FileOpsWindow, CloseEndsTheRunKeepingWhatWasDone) {
    MakeFile("src/a", "1");
    MakeFile("src/b", "2");
    MakeFile("src/c", "3");
    MakeFile("dst/b", "old");
    for (const char* name : {"a", "b", "c"}) {
        AddRow("src", name);
    }
    Select({0, 1, 2});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.ConflictCloseButton, false);
    Press(window.CopyToButton);
    EXPECT_EQ(Read("dst/a"), "1");
    EXPECT_EQ(Read("dst/b"), "old");
    EXPECT_FALSE(Exists("dst/c"));
    EXPECT_TRUE(Hint().Contains(u"共 3 个文件，复制成功了 1 个。"));
    // A copied row keeps its folder.
    EXPECT_EQ(window.FileList.GetCellText(0, 4), Path("src"));
}

// "dir " with a trailing blank and "dir" are different folders. The row's folder is used as given,
// so the blank one's file moves and the plain one's stays.
TEST_F(FileOpsWindow, FoldersWithBlanksAreNeverTrimmedAndMissingFilesAreListed) {
    MakeFile("dir /a", "blank");
    MakeFile("dir/a", "plain");
    MakeFolder("dst");
    AddRow("dir ", "a");
    AddRow("dir ", "gone");
    Select({0, 1});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    // The missing file is listed in the input box at the end; close it when it shows.
    int inputBoxes = 0;
    // The missing file "gone" is listed in the program's input box at the end. The callback closes
    // the box as soon as it has a window, so the run can return, and counts how often it showed.
    SetMessagePumpForTests([&inputBoxes] {
        rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
        if (box.HasWindow()) {
            ++inputBoxes;
            box.Close();
        }
    });
    Press(window.MoveToButton);
    EXPECT_EQ(Read("dst/a"), "blank");
    EXPECT_EQ(Read("dir/a"), "plain");
    EXPECT_EQ(inputBoxes, 1);
    EXPECT_TRUE(Hint().Contains(u"共 2 个文件，移动成功了 1 个。"));
}

// An empty dialog answer stands for a cancelled browser. The button's caption and the file stay as
// they were.
TEST_F(FileOpsWindow, CancelledFolderBrowserChangesNothing) {
    MakeFile("src/a", "");
    AddRow("src", "a");
    Select({0});
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    Press(window.MoveToButton);
    EXPECT_EQ(window.MoveToButton.GetCaption(), CWString(u"移动到"));
    EXPECT_TRUE(Exists("src/a"));
}

// The folder browser opens where the user is: the button's last folder,
// else the folder the path box shows, else the tree's folder.
TEST_F(FileOpsWindow, FolderBrowserOpensAtTheRememberedElseTheShownFolder) {
    MakeFile("src/a", "");
    MakeFolder("shown");
    MakeFolder("last");
    AddRow("src", "a");
    struct Case {
        const char* name;
        CWString remembered;
        CWString shown;
        CWString opensAt;
    };
    const Case cases[] = {
        {"remembered", Path("last"), Path("shown"), Path("last")},
        {"path_box", CWString(), Path("shown"), Path("shown")},
        {"missing_path_box_folder_takes_the_tree", CWString(), Path("gone"), window.TreeSelectedPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.MoveToButton.TagText = c.remembered;
        window.PathBox.SetPath(c.shown);
        Select({0});
        // Dialogs recorded by an earlier case are drained so each case sees exactly its own
        // browser.
        rg_ui::seams::TakeRecordedFileDialogs();
        rg_ui::seams::ScriptFileDialogAnswers({{}});
        Press(window.MoveToButton);
        const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].Folder, c.opensAt);
    }
}

// 101 rows, with 100 selected first: they open with no question, one opener call each.
TEST_F(FileOpsWindow, OpeningAHundredRowsNeedsNoConfirmationAndMoreDo) {
    for (int i = 0; i < 101; ++i) {
        AddRow("d", "f" + std::to_string(i));
    }
    std::vector<std::int32_t> rows;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(i);
    }
    Select(rows);
    Press(window.OpenButton);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(rg_ui::seams::TakeRecordedOpenerCalls().size(), 100u);
    // The 101st row pushes past 100, so a question is shown. Cancelling it opens nothing.
    rows.push_back(100);
    Select(rows);
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    Press(window.OpenButton);
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              CWString(u"即将要打开 101 个文件，大量的打开操作很可能会引起系统崩溃。确认继续这样做吗？"));
    EXPECT_TRUE(rg_ui::seams::TakeRecordedOpenerCalls().empty());
    // "复制路径" never asks.
    Press(window.CopyPathsButton);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
}

// The clock moves one progress interval at each reading, so each row's progress reaches the
// caption. A press during a run asks it to stop once the current row is done.
TEST_F(FileOpsWindow, ASecondPressStopsARunAfterTheCurrentRow) {
    for (int i = 0; i < 5; ++i) {
        MakeFile("d/f" + std::to_string(i), "");
        AddRow("d", "f" + std::to_string(i));
    }
    // Every row's progress is shown: the clock moves on an interval at each reading.
    std::uint64_t now = 0;
    SetClockForTests([&now] { return now += kProgressIntervalMs; });
    Select({0, 1, 2, 3, 4});
    // "打开": pressed again once two files were opened.
    int pumps = 0;
    SetMessagePumpForTests([this, &pumps] {
        // By the third pump two of five files are opened, which the caption shows as 40%. The stop
        // press lets the current row finish, giving 3 opener calls.
        if (++pumps == 3) {
            EXPECT_EQ(window.OpenButton.GetCaption(), CWString(u"40%"));
            Press(window.OpenButton);
        }
    });
    Press(window.OpenButton);
    EXPECT_EQ(rg_ui::seams::TakeRecordedOpenerCalls().size(), 3u);
    EXPECT_TRUE(Hint().Contains(u"共 5 个文件，打开成功了 3 个。"));
    EXPECT_EQ(window.OpenButton.GetCaption(), CWString(u"打开"));
    // "删除": the second press shows "停止中" until the current row is done.
    pumps = 0;
    CWString stopping;
    // The second press comes at the second pump. The caption is read right after it, while the run
    // is still going.
    SetMessagePumpForTests([this, &pumps, &stopping] {
        if (++pumps == 2) {
            Press(window.DeleteButton);
            stopping = window.DeleteButton.GetCaption();
        }
    });
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    Press(window.DeleteButton);
    EXPECT_EQ(stopping, CWString(u"停止中"));
    // Two files were deleted before the stop took effect, and they are f3 and f4, so this run
    // takes the selected rows from the end.
    EXPECT_EQ(FileTestFolder::Names("d"), (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_EQ(window.DeleteButton.GetCaption(), CWString(u"删除"));
}

// What reaches the main window's widget while a run goes: every change of its
// title, and a chain of key presses, each posted as the one before arrives,
// with the clock reading at each arrival.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    // Posting rather than sending puts the key behind whatever the run is doing, so its arrival
    // time shows when the queue was last served.
    void PostKey() {
        QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier));
    }
    // Returning true for the F24 key stops it reaching the window's own handlers. Every other
    // event passes on untouched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange) {
            titles.push_back(m_window->windowTitle().toStdString());
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F24) {
            keysAt.push_back(TickCount64());
            PostKey();
            return true;
        }
        return false;
    }
    std::vector<std::string> titles;
    std::vector<std::uint64_t> keysAt;

private:
    QWidget* m_window;
};

// "复制名称", "复制路径" and "导出" of 100,000 rows: the title follows the run
// at the reporter's rate, never once per row, and keys reach the window all
// along. Time here is the test clock, which moves on a millisecond at each
// reading, so the run takes as long in it as the program looks at the time.
TEST_F(FileOpsWindow, LongCopiesAndExportsShowProgressAtABoundedRateAndTakeKeys) {
    // Repainting is off while the 100,000 rows are added and on again before the runs. The fake
    // clock adds 1 ms per reading, is atomic, and starts high so differences never wrap.
    constexpr int kRows = 100000;
    window.FileList.SetAutoRepaint(0);
    std::vector<std::int32_t> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(AddRow("d", "f" + std::to_string(i) + ".txt"));
    }
    window.FileList.SetAutoRepaint(1);
    std::atomic<std::uint64_t> now = 1000000;
    SetClockForTests([&now] { return ++now; });
    WindowWatch watch(rg_ui::detail::ControlAccess::Widget(window));
    struct Case {
        rg_QiaolunAnNiu1* button;
        const char* op;
    } cases[] = {
        {&window.CopyNamesButton, "复制名称"}, {&window.CopyPathsButton, "复制路径"}, {&window.ExportButton, "导出"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Select(rows);
        watch.titles.clear();
        watch.keysAt.clear();
        // The first key of the chain is posted before the press. Its arrival marks the first time
        // the run serves the queue.
        watch.PostKey();
        const std::uint64_t started = now;
        Press(*c.button);
        const std::uint64_t ended = now;
        // Drops the one key still pending from the chain, so it cannot keep posting into the next
        // case.
        QCoreApplication::removePostedEvents(rg_ui::detail::ControlAccess::Widget(window), QEvent::KeyPress);
        const std::string op = c.op;
        // The first row at once, then at most one a reporter's interval, and the final count.
        ASSERT_GE(watch.titles.size(), 2u);
        // One title per interval of fake time, plus the first row's and the final summary. For
        // example, 5000 ms at a 250 ms interval allows 22.
        EXPECT_LE(watch.titles.size(), (ended - started) / kProgressIntervalMs + 2)
            << "in " << ended - started << " ms";
        EXPECT_TRUE(watch.titles.front().ends_with(" - " + op + "文件 (100000:100000) f0.txt")) << watch.titles.front();
        EXPECT_TRUE(watch.titles.back().find(" - 共 100000 个文件，" + op + "成功了 100000 个。") != std::string::npos)
            << watch.titles.back();
        EXPECT_TRUE(std::any_of(watch.titles.begin() + 1, watch.titles.end() - 1, [&](const std::string& t) {
            return t.find(op + "文件 (100000:") != std::string::npos;
        })) << "no progress between the first row and the end";
        // A key waits at most a second for the window, from the press to the end of the run.
        ASSERT_FALSE(watch.keysAt.empty()) << "no key reached the window during the run";
        // The longest gap covers press to first key, each key to the next, and last key to end of
        // run. None may pass 1000 fake ms.
        std::uint64_t longestWait = watch.keysAt.front() - started;
        for (std::size_t k = 1; k < watch.keysAt.size(); ++k) {
            longestWait = std::max(longestWait, watch.keysAt[k] - watch.keysAt[k - 1]);
        }
        longestWait = std::max(longestWait, ended - watch.keysAt.back());
        EXPECT_LE(longestWait, 1000u);
        EXPECT_EQ(c.button->GetCaption().ToUtf8(), op);
    }
    // After all three cases the clipboard still holds the paths from "复制路径", so "导出" did not
    // overwrite the clipboard.
    EXPECT_TRUE(rg_ui::GetClipboardText().View().starts_with((Path("d/f0.txt") + u"\r\n" + Path("d/f1.txt")).View()));
}

// Copying names drops only the last extension: "b.tar.gz" becomes "b.tar" and "README" stays
// whole. Lines are joined by CRLF with no trailing one.
TEST_F(FileOpsWindow, CopyNamesAndPathsGoToTheClipboard) {
    for (const char* name : {"a.txt", "b.tar.gz", "README"}) {
        AddRow("d", name);
    }
    Select({0, 1, 2});
    Press(window.CopyNamesButton);
    EXPECT_EQ(rg_ui::GetClipboardText(), CWString(u"a\r\nb.tar\r\nREADME"));
    Select({2, 0});
    Press(window.CopyPathsButton);
    // The paths follow the selection's order, {2, 0}, so README's path comes first.
    EXPECT_EQ(rg_ui::GetClipboardText(), Path("d/README") + u"\r\n" + Path("d/a.txt"));
    EXPECT_TRUE(Hint().Contains(u"共 2 个文件，复制路径成功了 2 个。"));
}

// "发票_\u202Efdp.exe" draws as "发票_exe.pdf". Where the window shows the
// name (title hint, conflict panel) the control is spelt out; the cell, the
// label's file and the clipboard keep the real name.
TEST_F(FileOpsWindow, BidiNamesAreShownSpeltOutAndCopiedAsTheyAre) {
    const std::string name = "\u53d1\u7968_\u202efdp.exe";
    const CWString real(u"发票_\u202Efdp.exe");
    const CWString shown(u"发票_〈U+202E〉fdp.exe");
    MakeFile("src/" + name, "new");
    MakeFile("dst/" + name, "old");
    AddRow("src", name);
    Select({0});
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.SkipButton, false);
    Press(window.CopyToButton);
    EXPECT_EQ(m_prompts, 1);
    // The label may cut the name in the middle to fit; what it shows is spelt out.
    EXPECT_TRUE(window.TargetLabel.GetText().View().starts_with(u"【目的文件名】发票_〈"))
        << window.TargetLabel.GetText().ToUtf8();
    EXPECT_FALSE(HasBidiControls(window.TargetLabel.GetText().View()));
    EXPECT_EQ(window.TargetLabel.TagText, Path("dst/" + name));
    EXPECT_EQ(window.FileList.GetCellText(0, 0), real);

    Press(window.CopyPathsButton);
    EXPECT_EQ(rg_ui::GetClipboardText(), Path("src/" + name));
    Press(window.CopyNamesButton);
    // Copying the name drops ".exe" as the last extension, and the control character is kept.
    EXPECT_EQ(rg_ui::GetClipboardText(), CWString(u"发票_\u202Efdp"));
    // Calls SetTitleHint directly with the raw name, to show the title spells out the control too.
    SetTitleHint(u"删除文件 (1:1) " + real, CWString());
    EXPECT_TRUE(Hint().EndsWith(u" - 删除文件 (1:1) " + shown)) << Hint().ToUtf8();
}

// Rows are selected as {1, 0}, so "b" is written first. Two exports in the same second still make
// two files, and each holds the same text.
TEST_F(FileOpsWindow, ExportWritesTheSelectedPathsAndShowsTheFile) {
    AddRow("d", "甲.txt");
    AddRow("d", "b");
    Select({1, 0});
    Press(window.ExportButton);
    Press(window.ExportButton);
    const std::vector<std::string> files = FileTestFolder::Names("program/导出");
    ASSERT_EQ(files.size(), 2u); // the second export of the same second did not replace the first
    // Starts with the UTF-8 byte-order mark. Paths are in native form, joined by CRLF, with none
    // after the last.
    const std::string expected = "\xEF\xBB\xBF" + Native("d/b") + "\r\n" + Native("d/甲.txt");
    for (const std::string& file : files) {
        EXPECT_EQ(Read("program/导出/" + file), expected);
    }
    ASSERT_EQ(shownItems.size(), 2u);
    // Each export reveals its file. The first revealed path exists on disk.
    EXPECT_TRUE(PathExists(shownItems[0].at(0)));
}

// A plain file sits where the export folder would go, so the export file cannot be written. The
// failure names the export file's own path, and nothing is revealed.
TEST_F(FileOpsWindow, ExportThatCannotBeWrittenSaysSoAndShowsNothing) {
    MakeFile("program/导出", "a file in the way");
    AddRow("d", "a");
    Select({0});
    Press(window.ExportButton);
    EXPECT_TRUE(shownItems.empty());
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The export file is what failed: its path and why, in the failure summary.
    EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"共 1 个文件，导出成功了 0 个。")) << boxes[0].Text.ToUtf8();
    // The failed entry is a file inside program/导出 ending in ".txt", so only its start and its end
    // are checked.
    EXPECT_TRUE(boxes[0].Text.Contains(u"\r\n\r\n失败的文件及原因：\r\n" + Path("program/导出") + u"/"))
        << boxes[0].Text.ToUtf8();
    EXPECT_TRUE(boxes[0].Text.EndsWith(u".txt：路径中的某一级不是文件夹")) << boxes[0].Text.ToUtf8();
    EXPECT_TRUE(Hint().Contains(u"导出成功了 0 个"));
}

// A user's acts that a root-owned read-only folder refuses (CI runs as root,
// who passes every permission check, so the acts run as "nobody"): each
// failed row is named in the summary with "没有权限".
TEST_F(FileOpsWindow, ActsARootOwnedReadOnlyFolderRefusesSayWhy) {
    namespace fs = std::filesystem;
    // The root must be traversable by others so the unprivileged user can reach the folders below
    // it.
    fs::permissions(Root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    MakeFile("src/a.txt", "a");
    MakeFile("ro/x.txt", "x");
    MakeFile("gro/sub/g.txt", "g");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(Native("ro"), readOnly);
    fs::permissions(Native("gro"), readOnly);
    // gro/sub is writable, but gro is not. Gathering must take g.txt out of sub and fails only at
    // putting it into gro.
    fs::permissions(Native("gro/sub"), fs::perms::all);
    // A trash of nobody's own, so the trash move itself meets the folder.
    for (const char* folder : {"home", "home/.local", "home/.local/share"}) {
        fs::permissions(Native(folder), fs::perms::all);
    }
    SetPatterns(u"*.*");
    struct Act {
        const char* name;
        std::function<void()> press;
        const char16_t* counts;
        std::string failed;
        const char16_t* reason;
    } const acts[] = {
        {"copy", [&] { Press(window.CopyToButton); }, u"共 1 个文件，复制成功了 0 个。", "src/a.txt", u"没有权限"},
        {"move", [&] { Press(window.MoveToButton); }, u"共 1 个文件，移动成功了 0 个。", "src/a.txt", u"没有权限"},
        {"delete", [&] { Press(window.DeleteButton); }, u"共 1 个文件，删除成功了 0 个。", "ro/x.txt",
         u"无法移到回收站：没有权限"},
        {"permanent delete", [&] { Press(window.DeleteButton, 1); }, u"共 1 个文件，删除成功了 0 个。", "ro/x.txt",
         u"没有权限"},
        {"gather", [&] { window.OnToolButton(&window.Banner, 2); }, u"移动了 0 个文件！失败 1 个。", "gro/sub/g.txt",
         u"没有权限"},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        window.FileList.ClearRows();
        const std::string folder = fs::path(act.failed).parent_path().string();
        AddRow(folder, fs::path(act.failed).filename().string());
        Select({0});
        // Every act but gathering is pointed at ro, and gathering at gro. Two OKs cover the
        // delete's question and any later box that asks.
        rg_ui::seams::ScriptFileDialogAnswers({{Path(act.name == std::string("gather") ? "gro" : "ro")}});
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::TakeRecordedMessageBoxes();
        {
            // The unprivileged scope ends before the boxes are read and before the checks touch
            // the files.
            Unprivileged nobody;
            act.press();
        }
        std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        // Deletes show a question before the summary. Dropping it leaves the summary as the only
        // box expected.
        if (!boxes.empty() && boxes[0].Text.StartsWith(u"你确定要")) {
            boxes.erase(boxes.begin()); // the delete's question
        }
        // A wrong box count is recorded and the act is skipped, so the remaining acts still
        // report.
        if (boxes.size() != 1u) {
            ADD_FAILURE() << boxes.size() << " boxes instead of the summary";
            continue; // the other acts still tell what they show
        }
        EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(boxes[0].Text.StartsWith(act.counts)) << boxes[0].Text.ToUtf8();
        const CWString listed = u"\r\n\r\n失败的文件及原因：\r\n" + Path(act.failed) + u"：" + act.reason;
        EXPECT_TRUE(boxes[0].Text.EndsWith(listed.View())) << boxes[0].Text.ToUtf8();
    }
    // Every act failed, so each file still has its contents and the read-only folders hold exactly
    // what they had.
    EXPECT_EQ(Read("src/a.txt"), "a");
    EXPECT_EQ(Read("ro/x.txt"), "x");
    EXPECT_EQ(Read("gro/sub/g.txt"), "g");
    EXPECT_EQ(FileTestFolder::Names("ro"), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(FileTestFolder::Names("gro"), std::vector<std::string>{"sub"});
}

// Flag 1 opens the row in an already open notepad without moving focus. The list keeps the focus
// it had before the press.
TEST_F(FileOpsWindow, ReadOpensTheNotepadWithoutTakingTheFocus) {
    MakeFile("d/a.txt", "hello");
    AddRow("d", "a.txt");
    // Flag 1 comes from the list's selection while the notepad is open already.
    window.Show();
    ASSERT_NE(window.GetNotepadWindow(), nullptr);
    window.Activate();
    window.FileList.SetFocus();
    // Pumping lets the activation and the focus change take effect before HasFocus is asserted.
    PumpMessages();
    ASSERT_TRUE(window.FileList.HasFocus());
    Select({0});
    Press(window.ReadButton, 1);
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window.NotepadWindow;
    ASSERT_NE(notepad, nullptr);
    ASSERT_EQ(notepad->DocumentCount(), 1);
    EXPECT_EQ(notepad->DocumentAt(0)->Path, Path("d/a.txt"));
    // NoEditorFocus stays 0, and the editor still does not have focus.
    EXPECT_EQ(notepad->NoEditorFocus, 0);
    ASSERT_NE(notepad->CurrentEditor(), nullptr);
    EXPECT_FALSE(notepad->CurrentEditor()->HasFocus());
    EXPECT_TRUE(window.FileList.HasFocus());
    EXPECT_TRUE(Hint().Contains(u"共 1 个文件，阅读成功了 1 个。"));
}
// "阅读" counts only the files the notepad opened. One it refuses is counted
// as failed, with its reason in the title and, when the user pressed
// "阅读", in the failure summary; following the selection shows no box.
TEST_F(FileOpsWindow, ReadCountsOnlyWhatTheNotepadOpened) {
    namespace fs = std::filesystem;
    // Opens up the root and d for the unprivileged reader. locked.txt gets no permissions at all,
    // and pipe.txt is a FIFO, which is not a regular file.
    fs::permissions(Root(), fs::perms::all);
    MakeFile("d/a.txt", "hello");
    MakeFile("d/locked.txt", "secret");
    fs::permissions(Native("d"), fs::perms::all);
    fs::permissions(Native("d/locked.txt"), fs::perms::none);
    ASSERT_TRUE(test_support::MakeFifo(Native("d/pipe.txt")));
    fs::permissions(Native("d/pipe.txt"), fs::perms::all);
    for (const char* name : {"a.txt", "locked.txt", "pipe.txt"}) {
        AddRow("d", name);
    }
    struct Case {
        const char* name;
        std::vector<std::int32_t> rows;
        int flag;
        const char16_t* counts;
        const char16_t* failure; // in the title; nullptr: none
        const char* failedFile;
        const char16_t* reason;
    } const cases[] = {
        {"readable", {0}, 0, u"共 1 个文件，阅读成功了 1 个。", nullptr, "", u""},
        {"unreadable",
         {1},
         0,
         u"共 1 个文件，阅读成功了 0 个。",
         u"（失败 1 个：locked.txt：没有权限）",
         "d/locked.txt",
         u"没有权限"},
        {"fifo",
         {2},
         0,
         u"共 1 个文件，阅读成功了 0 个。",
         u"（失败 1 个：pipe.txt：不是普通文件）",
         "d/pipe.txt",
         u"不是普通文件"},
        {"unreadable after a readable one",
         {0, 1},
         0,
         u"共 2 个文件，阅读成功了 1 个。",
         u"（失败 1 个：locked.txt：没有权限）",
         "d/locked.txt",
         u"没有权限"},
        {"following the selection",
         {1},
         1,
         u"共 1 个文件，阅读成功了 0 个。",
         u"（失败 1 个：locked.txt：没有权限）",
         "",
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.rows);
        rg_ui::seams::TakeRecordedMessageBoxes();
        bool released = false;
        {
            // FifoRescue watches the FIFO during the press. Rescued reports it had to release a
            // read left waiting on it, which must not happen.
            Unprivileged nobody; // root reads any file
            test_support::FifoRescue watch(Native("d/pipe.txt"));
            Press(window.ReadButton, c.flag);
            released = watch.Rescued();
        }
        EXPECT_FALSE(released) << "the read waited on the FIFO for a writer";
        EXPECT_TRUE(Hint().Contains(c.counts)) << Hint().ToUtf8();
        // A failed read adds its reason to the end of the title. A clean read adds no failure text
        // at all.
        if (c.failure) {
            EXPECT_TRUE(Hint().EndsWith(c.failure)) << Hint().ToUtf8();
        } else {
            EXPECT_FALSE(Hint().Contains(u"失败")) << Hint().ToUtf8();
        }
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        // An empty failed file marks the cases that show no box: the readable one, and flag 1,
        // which follows the selection.
        if (*c.failedFile == '\0') {
            EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes, the first: " << boxes[0].Text.ToUtf8();
            continue;
        }
        // The notepad's refusal must reach the user only through this summary, never as a box of
        // its own.
        ASSERT_EQ(boxes.size(), 1u) << "one summary, and no box of the notepad's own";
        EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(boxes[0].Text.StartsWith(c.counts)) << boxes[0].Text.ToUtf8();
        const CWString listed = u"\r\n\r\n失败的文件及原因：\r\n" + Path(c.failedFile) + u"：" + c.reason;
        EXPECT_TRUE(boxes[0].Text.EndsWith(listed.View())) << boxes[0].Text.ToUtf8();
    }
    // Gives the locked file its permissions back at the end.
    fs::permissions(Native("d/locked.txt"), fs::perms::owner_all);
}

// Before the window shows, a selection change opens no notepad. Once shown, one selected row opens
// its file.
TEST_F(FileOpsWindow, AnOpenNotepadFollowsTheOneSelectedRow) {
    MakeFile("d/a.txt", "A");
    MakeFile("d/b.txt", "B");
    AddRow("d", "a.txt");
    AddRow("d", "b.txt");
    // No notepad yet: a selection opens none.
    Select({0});
    window.FileList.RaiseSelectionChanged();
    EXPECT_EQ(window.NotepadWindow, nullptr);

    window.Show();
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window.GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    Select({1});
    window.FileList.RaiseSelectionChanged();
    ASSERT_EQ(notepad->DocumentCount(), 1);
    EXPECT_EQ(notepad->DocumentAt(0)->Path, Path("d/b.txt"));
    // Two rows, or a hidden notepad: nothing more is opened.
    Select({0, 1});
    window.FileList.RaiseSelectionChanged();
    notepad->Hide();
    Select({0});
    window.FileList.RaiseSelectionChanged();
    EXPECT_EQ(notepad->DocumentCount(), 1);
    notepad->Show();
    window.FileList.RaiseSelectionChanged();
    ASSERT_EQ(notepad->DocumentCount(), 2);
    EXPECT_EQ(notepad->DocumentAt(1)->Path, Path("d/a.txt"));
}

// RenameByCellEdit returns 1 when it keeps the old name. b.txt already exists, and "x/y" and ".."
// are refused, so each gives 1, leaves the files alone and puts a failure in the title.
TEST_F(FileOpsWindow, InPlaceRenameRenamesOrKeepsTheOldName) {
    MakeFile("d/a.txt", "A");
    MakeFile("d/b.txt", "B");
    AddRow("d", "a.txt");
    EXPECT_EQ(window.RenameByCellEdit(&window.FileList, 0, u"a.txt", u"b.txt"), 1);
    EXPECT_EQ(Read("d/b.txt"), "B");
    EXPECT_EQ(window.RenameByCellEdit(&window.FileList, 0, u"a.txt", u"x/y"), 1);
    EXPECT_EQ(window.RenameByCellEdit(&window.FileList, 0, u"a.txt", u".."), 1);
    EXPECT_EQ(Read("d/a.txt"), "A");
    EXPECT_TRUE(Hint().Contains(u"改名失败"));
    // A free plain name is taken and returns 0.
    EXPECT_EQ(window.RenameByCellEdit(&window.FileList, 0, u"a.txt", u"c.txt"), 0);
    EXPECT_EQ(Read("d/c.txt"), "A");
    // Another sender is not the file list.
    EXPECT_EQ(window.RenameByCellEdit(&window.SkipButton, 0, u"c.txt", u"e.txt"), 0);
    EXPECT_TRUE(Exists("d/c.txt"));
}

// A row without a folder names no file: the edit never reaches "/" + name.
TEST_F(FileOpsWindow, InPlaceRenameRefusesARowWithoutAFolder) {
    MakeFile("d/a.txt", "A");
    // The name cell read from "/" would be this file.
    window.FileList.AddRow(NativeToPath(Native("d/a.txt").substr(1)), -1, 0, u"", u"", u"", u"");
    EXPECT_EQ(window.RenameByCellEdit(&window.FileList, 0, window.FileList.GetCellText(0, 0), u"moved.txt"), 1);
    EXPECT_EQ(Read("d/a.txt"), "A");
    EXPECT_FALSE(Exists("d/moved.txt"));
}

// "复制到" of a folder claims the target folder by making it: a folder made
// under that name between the check and the copy is never merged into or
// written over. To a free name the row fails; "自动改名" takes the next name.
TEST_F(FileOpsWindow, FolderCopyNeverMergesIntoAFolderMadeMeanwhile) {
    struct Case {
        const char* what;
        bool conflict;     // the first name is taken before the run: "自动改名" is asked
        const char* raced; // the name taken just before the copy's own act
        const char* copiedTo;
        const char16_t* hint;
    };
    // In the auto-rename case, "tree" is taken beforehand, so the question is asked. "tree (1)" is
    // raced, and the copy ends up in "tree (2)".
    const Case cases[] = {
        {"free name", false, "dst/tree", nullptr, u"复制成功了 0 个"},
        {"automatic renaming", true, "dst/tree (1)", "dst/tree (2)", u"复制成功了 1 个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile("src/tree/same.txt", "mine");
        MakeFile("src/tree/sub/deep.txt", "deep");
        MakeFolder("dst");
        if (c.conflict) {
            MakeFile("dst/tree/old.txt", "old");
        }
        window.FileList.ClearRows();
        AddRow("src", "tree");
        Select({0});
        const std::string raced = c.raced;
        // The hook fires only when the path is the raced one and only the first time, since after
        // that the folder exists.
        SetBeforeClaimForTests([this, raced](const CWString& path) {
            if (path == Path(raced) && !Exists(raced)) {
                MakeFile(raced + "/same.txt", "theirs");
            }
        });
        rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
        AnswerPrompts(window.AutoRenameButton, false);
        Press(window.CopyToButton);
        // The hook is cleared right after the press so the cleanup below runs untouched. Both
        // folders are removed so the next case starts clean.
        SetBeforeClaimForTests({});
        EXPECT_EQ(Read(raced + "/same.txt"), "theirs");
        EXPECT_EQ(FileTestFolder::Names(raced), std::vector<std::string>{"same.txt"});
        if (c.copiedTo) {
            EXPECT_EQ(Read(std::string(c.copiedTo) + "/same.txt"), "mine");
            EXPECT_EQ(Read(std::string(c.copiedTo) + "/sub/deep.txt"), "deep");
        }
        EXPECT_TRUE(Hint().Contains(c.hint)) << Hint().ToUtf8();
        EXPECT_EQ(Read("src/tree/same.txt"), "mine");
        std::filesystem::remove_all(Native("dst"));
        std::filesystem::remove_all(Native("src"));
    }
}

// Row-level actions take a row index directly and need no selection. Open passes the row's full
// path to the opener, and locate reveals it.
TEST_F(FileOpsWindow, RowActionsOpenAndLocateTheRowsFile) {
    MakeFile("d/a.txt", "");
    AddRow("d", "a.txt");
    window.OpenListItem(&window.FileList, 0);
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, Path("d/a.txt"));
    window.LocateListItem(&window.FileList, 0);
    ASSERT_EQ(shownItems.size(), 1u);
    EXPECT_EQ(shownItems[0], std::vector<CWString>{Path("d/a.txt")});
}

// The pointer on the delete button shows PermanentDeleteButton. It stays while the pointer is
// inside either button and hides once it is inside neither.
TEST_F(FileOpsWindow, PermanentDeleteButtonShowsWhileThePointerIsOnEitherButton) {
    window.Show();
    window.DeleteButton.Hovered.Fire(&window.DeleteButton);
    EXPECT_TRUE(window.PermanentDeleteButton.IsVisible());
    // Straight down from "删除" onto "彻底删除": it stays.
    window.DeleteButton.MouseInside = 0;
    window.PermanentDeleteButton.MouseInside = 1;
    window.DeleteButton.Left.Fire(&window.DeleteButton);
    EXPECT_TRUE(window.PermanentDeleteButton.IsVisible());
    window.PermanentDeleteButton.MouseInside = 0;
    window.PermanentDeleteButton.Left.Fire(&window.PermanentDeleteButton);
    EXPECT_FALSE(window.PermanentDeleteButton.IsVisible());
    // Other buttons neither show nor hide it.
    window.CopyToButton.Hovered.Fire(&window.CopyToButton);
    EXPECT_FALSE(window.PermanentDeleteButton.IsVisible());
}

// With no selection set, pressing the button selects every row in order.
TEST_F(FileOpsWindow, SelectAllSelectsEveryRow) {
    for (int i = 0; i < 4; ++i) {
        AddRow("d", "f" + std::to_string(i));
    }
    Press(window.SelectAllButton);
    EXPECT_EQ(window.FileList.SelectedRows.Items(), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// Tool slot 3 toggles the rename panel, returns 0, and prefixes its caption with ✅ while the panel
// is shown. A caption can also pick its slot, as "筛选面板" picks slot 4.
TEST_F(FileOpsWindow, ToolButtonsTogglePanelsAndCaptions) {
    EXPECT_EQ(window.OnToolButton(&window.Banner, 3), 0);
    EXPECT_EQ(window.RenamePanelShown, 1);
    EXPECT_EQ(window.ToolSlotCaptions[3], CWString(u"✅改名面板"));
    window.OnToolButton(&window.Banner, 3);
    EXPECT_EQ(window.RenamePanelShown, 0);
    EXPECT_EQ(window.ToolSlotCaptions[3], CWString(u"改名面板"));
    window.OnToolButtonCaption(u"筛选面板");
    EXPECT_EQ(window.FilterPanelShown, 1);
    EXPECT_EQ(window.ToolSlotCaptions[4], CWString(u"✅筛选面板"));
    // Another sender, or an unknown index, does nothing.
    window.OnToolButton(&window.FileList, 4);
    window.OnToolButton(&window.Banner, 9);
    EXPECT_EQ(window.FilterPanelShown, 1);
    // "文件统计": created once, then only brought to the front.
    window.OnToolButton(&window.Banner, 0);
    ASSERT_TRUE(window.StatisticsWindow.HasWindow());
    const int handle = window.StatisticsWindow.GetHandle();
    window.OnToolButton(&window.Banner, 0);
    EXPECT_EQ(window.StatisticsWindow.GetHandle(), handle);
    window.StatisticsWindow.Close();
    window.OnToolButton(&window.Banner, 0);
    EXPECT_TRUE(window.StatisticsWindow.HasWindow());
    window.StatisticsWindow.Close();
}

// Gathering moves each *.txt from the chosen folder's sub-folders into it and numbers repeated
// names. It leaves files at the top level alone, does not follow the link out of the tree, and
// keeps the emptied sub-folders.
TEST_F(FileOpsWindow, GatheringLosesNothingAndLeavesTopFilesAlone) {
    MakeFile("top/keep.txt", "top");
    MakeFile("top/one/x.txt", "1");
    MakeFile("top/two/deeper/x.txt", "2");
    MakeFile("top/two/skip.dat", "no match");
    MakeFile("outside/x.txt", "outside");
    MakeLink("top/link", Native("outside"));
    SetPatterns(u"*.txt");
    // The title before the run is kept, so the run can be shown to leave no file's progress
    // behind.
    const CWString plainTitle = Hint();
    rg_ui::seams::ScriptFileDialogAnswers({{Path("top")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    window.OnToolButton(&window.Banner, 2);
    EXPECT_EQ(Hint(), plainTitle) << "no file's progress left in the title";
    EXPECT_EQ(window.PatternCombo.GetDisplayedText(), CWString(u"*.txt"));
    EXPECT_EQ(Read("top/keep.txt"), "top");
    // Directory order decides which one keeps the plain name; both are there.
    EXPECT_EQ((std::set<std::string>{Read("top/x.txt"), Read("top/x (1).txt")}), (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(Read("top/two/skip.dat"), "no match");
    EXPECT_EQ(Read("outside/x.txt"), "outside");
    EXPECT_FALSE(Exists("top/one/x.txt"));
    EXPECT_TRUE(Exists("top/one")); // emptied sub-folders stay
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"移动了 2 个文件！")) << boxes[0].Text.ToUtf8();
    EXPECT_EQ(boxes[0].Type, 0x40u);
    // After the run, GatherFolder holds the chosen folder with a trailing "/", and the state and
    // slot caption are back to idle.
    EXPECT_EQ(window.GatherFolder, Path("top") + u"/");
    EXPECT_EQ(window.GatherState, 0);
    EXPECT_EQ(window.ToolSlotCaptions[2], CWString(u"一键归父"));
    const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].Title.StartsWith(
        u"移动所选文件夹下所有子目录中\"*.txt\"文件到该文件夹下。\r\n当前是移动，如需复制，请按下Ctrl键"));
}

TEST_F(FileOpsWindow, GatheringWithCtrlCopiesAndKeepsTheSources) {
    MakeFile("top/a/x.txt", "1");
    MakeFile("top/b/x.txt", "2");
    SetPatterns(u"*.*");
    // The fake key state reports 0x8000 for key 0x11 and 0 for any other. The run then copies, as
    // GatherCopies and the untouched sources show.
    rg_ui::SetKeyStateForTests([](int key) { return key == 0x11 ? 0x8000 : 0; });
    rg_ui::seams::ScriptFileDialogAnswers({{Path("top")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    window.OnToolButton(&window.Banner, 2);
    EXPECT_EQ(window.GatherCopies, 1);
    EXPECT_EQ(Read("top/a/x.txt"), "1");
    EXPECT_EQ(Read("top/b/x.txt"), "2");
    // Directory order decides which one keeps the plain name; both are there.
    EXPECT_EQ((std::set<std::string>{Read("top/x.txt"), Read("top/x (1).txt")}), (std::set<std::string>{"1", "2"}));
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().at(0).Text.StartsWith(u"复制了 2 个文件！"));
    EXPECT_TRUE(
        rg_ui::seams::TakeRecordedFileDialogs().at(0).Title.Contains(u"当前是复制，如需移动，请不要按下Ctrl键"));
}

// Which same-named file keeps the plain name follows the walk: sub-folders
// in name order after upper-casing, each one's files before its own
// sub-folders. Made with the first name last (neither sorted nor reversed),
// so neither ext4's hash order nor tmpfs's reverse creation order passes.
TEST_F(FileOpsWindow, GatheringTakesSubfoldersInNameOrder) {
    const std::vector<std::string> folders = {"a10", "A2", "b", "_c", "中"};
    for (std::size_t i = 1; i <= folders.size(); ++i) {
        MakeFile("top/" + folders[i % folders.size()] + "/x.txt", folders[i % folders.size()]);
    }
    MakeFile("top/A2/Z/x.txt", "A2/Z");
    MakeFile("top/A2/y/x.txt", "A2/y");
    SetPatterns(u"*.txt");
    rg_ui::seams::ScriptFileDialogAnswers({{Path("top")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    window.OnToolButton(&window.Banner, 2);
    const std::vector<std::string> expected = {"a10", "A2", "A2/y", "A2/Z", "b", "_c", "中"};
    std::vector<std::string> gathered{Read("top/x.txt")};
    for (std::size_t k = 1; k < expected.size(); ++k) {
        gathered.push_back(Read("top/x (" + std::to_string(k) + ").txt"));
    }
    EXPECT_EQ(gathered, expected);
}

// A cancelled browser says so in the title and leaves the state idle. An empty folder runs and
// reports 0 moved.
TEST_F(FileOpsWindow, GatheringCancelledOrEmptySaysSo) {
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    window.OnToolButton(&window.Banner, 2);
    EXPECT_TRUE(Hint().Contains(u"没有选择文件夹"));
    EXPECT_EQ(window.GatherState, 0);
    MakeFolder("empty");
    rg_ui::seams::ScriptFileDialogAnswers({{Path("empty")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    window.OnToolButton(&window.Banner, 2);
    EXPECT_TRUE(Hint().Contains(u"移动了 0 个文件！"));
}

// A source folder that fits the panel's line is shown whole: only what does
// not fit is cut, and the line as drawn stays within the label.
TEST_F(FileOpsWindow, ConflictPanelShowsAFittingFolderWhole) {
    MakeFile("src/a", "twelve bytes");
    MakeFile("dst/a", "old");
    AddRow("src", "a");
    Select({0});
    // The folder made to fit whatever the temporary folder's path: the label
    // widened, where it must be, to the line with a time's room to spare.
    const int needed =
        window.SourceLabel.GetTextWidth(u"【来源文件夹】" + Path("src") + u"  12 B  2000-00-00 00:00:00  ") + 8;
    if (needed > window.SourceLabel.GetClientWidth()) {
        window.SourceLabel.SetSize(window.SourceLabel.GetWidth() + needed - window.SourceLabel.GetClientWidth(),
                                   window.SourceLabel.GetHeight());
    }
    ASSERT_GE(window.SourceLabel.GetClientWidth(), needed);
    rg_ui::seams::ScriptFileDialogAnswers({{Path("dst")}});
    AnswerPrompts(window.SkipButton, false);
    Press(window.MoveToButton);
    const CWString source = window.SourceLabel.GetText();
    EXPECT_TRUE(source.View().starts_with((u"【来源文件夹】" + Path("src") + u"  12 B  2").View())) << source.ToUtf8();
    EXPECT_FALSE(source.Contains(u"…")) << source.ToUtf8();
    EXPECT_LE(window.SourceLabel.GetTextWidth(source), window.SourceLabel.GetClientWidth()) << source.ToUtf8();
    const CWString target = window.TargetLabel.GetText();
    EXPECT_TRUE(target.View().starts_with(u"【目的文件名】a  3 B  2")) << target.ToUtf8();
    EXPECT_LE(window.TargetLabel.GetTextWidth(target), window.TargetLabel.GetClientWidth()) << target.ToUtf8();
}

} // namespace
