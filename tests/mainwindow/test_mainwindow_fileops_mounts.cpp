// The main window's file operations where mounts matter: a permanent delete
// of a folder holding a mount, a move across file systems into a folder with
// partial copies of a killed move. Runs in a mount namespace of its own.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "tests/mainwindow/TrashTestFolder.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class MountedFileOps : public TrashTestFolder {
protected:
    void SetUp() override {
        TrashTestFolder::SetUp();
        MakeFolder("program");
        SetProgramFolderForTests(Path("program"));
        rg_ui::seams::ScriptMessageBoxAnswers({});
        ASSERT_TRUE(window.CreateForm());
        MainWindowPointer = &window;
        ui_utilities_detail::ForgetSavedTitle();
        if (window.FileList.GetColumnCount() == 0) {
            for (const char16_t* title : {u"文件名", u"大小", u"时间", u"字数", u"所在文件夹"}) {
                window.FileList.InsertColumn(window.FileList.GetColumnCount(), title);
            }
        }
        window.FileList.ClearRows();
    }
    void TearDown() override {
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        SetProgramFolderForTests(CWString());
        window.Close();
        mounts.UnmountAll();
        TrashTestFolder::TearDown();
    }
    void AddRow(const std::string& folder, const std::string& name) {
        window.FileList.AddRow(NativeToPath(name), -1, 0, u"", u"", u"", Path(folder).View());
    }

    PrivateMounts mounts;
    rg_ZhuChuangKouLei window;
};

TEST_F(MountedFileOps, PermanentDeleteLeavesAMountInsideAndSaysSo) {
    MakeFile("outside/keep.txt", "outside");
    MakeFile("d/tree/a.txt", "a");
    MakeFolder("d/tree/bound");
    ASSERT_TRUE(mounts.Bind(Native("outside"), Native("d/tree/bound")));
    AddRow("d", "tree");
    window.FileList.SelectedRows.Items() = {0};
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    window.OnListButton(&window.PermanentDeleteButton, 0);
    const CWString hint = window.GetCaption();
    EXPECT_TRUE(hint.Contains(u"删除成功了 0 个")) << hint.ToUtf8();
    EXPECT_TRUE(hint.Contains(u"1 个挂载的文件夹属于其他文件系统，未删除")) << hint.ToUtf8();
    EXPECT_EQ(Read("outside/keep.txt"), "outside");
    EXPECT_FALSE(Exists("d/tree/a.txt"));
    EXPECT_EQ(window.FileList.GetRowCount(), 1) << "the row of what was left stays";
}

TEST_F(MountedFileOps, MoveAcrossFileSystemsReportsPartialCopiesItRemoved) {
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    const std::string partial = "other/.~yimingfang-copy-" + std::to_string(dead) + "-1-00000000.tmp";
    MakeFile(partial, std::string(8192, 'x'));
    MakeFile("src/a.txt", "moved");
    AddRow("src", "a.txt");
    window.FileList.SelectedRows.Items() = {0};
    rg_ui::seams::ScriptFileDialogAnswers({{Path("other")}});
    window.OnListButton(&window.MoveToButton, 0);
    const CWString hint = window.GetCaption();
    EXPECT_TRUE(hint.Contains(u"移动成功了 1 个")) << hint.ToUtf8();
    EXPECT_TRUE(hint.Contains(u"清除了 1 个中断的移动或复制留下的临时副本")) << hint.ToUtf8();
    EXPECT_EQ(Read("other/a.txt"), "moved");
    EXPECT_FALSE(Exists(partial));
}

} // namespace
