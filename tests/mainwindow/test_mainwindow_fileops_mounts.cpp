// The main window's file operations where mounts matter: a permanent delete
// of a folder holding a mount, a move across file systems into a folder with
// partial copies of a killed move, copies, moves and gathering onto a full
// disk. Runs in a mount namespace of its own.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FreeNameTransfer.h"
#include "mainwindow/detail/FileOperations.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "tests/mainwindow/FailureSummaryChecks.h"
#include "tests/mainwindow/MappedNamesRule.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/mainwindow/TrashTestFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FuseImage.h"
#include "tests/support/LookAlike.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Unprivileged.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    // A FAT image of 4 MiB through fusefat at `folder`, unmounted when the
    // guard goes.
    struct StickMount {
        std::string point;
        StickMount() = default;
        explicit StickMount(std::string at) : point(std::move(at)) {}
        StickMount(const StickMount&) = delete;
        StickMount& operator=(const StickMount&) = delete;
        StickMount(StickMount&& other) noexcept : point(std::exchange(other.point, {})) {}
        ~StickMount() {
            if (!point.empty()) {
                [[maybe_unused]] const int rc = system(("fusermount -u '" + point + "'").c_str());
            }
        }
        bool Mounted() const { return !point.empty(); }
    };
    StickMount MountFatStick(const std::string& folder) {
        MakeFolder(folder);
        const std::string image = Native(folder + ".img");
        if (system(("mkfs.fat -C '" + image + "' 4096 >/dev/null").c_str()) != 0 ||
            system(("fusefat -o rw+ '" + image + "' '" + Native(folder) + "' >/dev/null 2>&1").c_str()) != 0) {
            return {};
        }
        return StickMount(Native(folder));
    }
    void AddRow(const std::string& folder, const std::string& name) {
        window.FileList.AddRow(NativeToPath(name), -1, 0, u"", u"", u"", Path(folder).View());
    }
    // The one row folder/name sent by `button` to the folder `chosen`, each
    // taken name asked about answered with 覆盖: how many were asked.
    int PressOverwritingEachName(rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button, const std::string& folder,
                                 const std::string& name, const std::string& chosen) {
        window.FileList.ClearRows();
        AddRow(folder, name);
        window.FileList.SelectedRows.Items() = {0};
        int prompts = 0;
        window.TargetLabel.TagText.Empty();
        SetMessagePumpForTests([&] {
            if (window.ConflictChoice == -1 && window.TransferStopRequested == 0 &&
                !window.TargetLabel.TagText.IsEmpty()) {
                ++prompts;
                window.OnListButton(&window.OverwriteButton, 0);
            }
        });
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptFileDialogAnswers({{Path(chosen)}});
        window.OnListButton(&(window.*button), 0);
        SetMessagePumpForTests({});
        return prompts;
    }
    // No file under a real name below `folder` is a part of its source, and
    // no temporary of ours is left there.
    void ExpectOnlyWholeFiles(const std::string& folder, const std::string& sourceFolder) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(folder))) {
            const std::string relative = std::filesystem::relative(entry.path(), Native(folder)).string();
            EXPECT_NE(entry.path().filename().string().rfind(".~yimingfang-", 0), 0u) << relative;
            if (entry.is_regular_file()) {
                // Sizes, not megabytes of bytes, in the message.
                const std::string copied = Read(folder + "/" + relative);
                const std::string whole = Read(sourceFolder + "/" + relative);
                EXPECT_TRUE(copied == whole)
                    << relative << " is not whole: " << copied.size() << " of " << whole.size() << " bytes";
            }
        }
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

// A move across file systems killed part way (in a child process) leaves its
// partial copy in the target folder; the next 移动到 into it removes that,
// and says so. A file another put at a dead copy's name stays, uncounted.
TEST_F(MountedFileOps, MoveAcrossFileSystemsReportsPartialCopiesItRemoved) {
    constexpr rlim_t kKilledAt = 64 << 10;
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    MakeFile("src/big.bin", std::string(4 * kKilledAt, 'b'));
    pid_t killed = -1;
    const std::optional<int> ended = test_support::KilledAtFileSize(
        kKilledAt, [&] { MoveFileNoReplace(Path("src/big.bin"), Path("other/big.bin")); }, &killed);
    ASSERT_TRUE(ended && WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL) << ended.value_or(-1);
    const std::string partial =
        "other/" + std::filesystem::directory_iterator(Native("other"))->path().filename().string();
    ASSERT_TRUE(partial.starts_with("other/.~yimingfang-copy-")) << partial;
    const std::string foreign = "other/.~yimingfang-copy-" + std::to_string(killed) + "-9-00000000.tmp";
    MakeFile(foreign, "put here by another");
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
    EXPECT_EQ(Read(foreign), "put here by another");
    EXPECT_EQ(Read("src/big.bin").size(), 4 * kKilledAt);
}

// 复制到 into a shared team folder (anyone may write there, it is not
// sticky) after another user renamed the user's folder there, whose files
// they may not remove, to the name a dead copy's temporary would have: the
// copy sweeps the team folder, leaves that folder with every file, and the
// title counts no removal.
TEST_F(MountedFileOps, CopyToATeamFolderLeavesTheFolderAnotherUserPutAtACopysName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    constexpr uid_t kOther = 65533;
    const pid_t dead = test_support::GonePid();
    ASSERT_GT(dead, 0);
    const std::string taken = "team/.~yimingfang-copy-" + std::to_string(dead) + "-0-00000000.tmp";
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    MakeFolder("team");
    ASSERT_EQ(chmod(Native("team").c_str(), 0777), 0);
    MakeFile("src/a.txt", "copied");
    {
        Unprivileged user;
        MakeFile("team/project/report.txt", "the user's report");
        MakeFile("team/project/sub/notes.txt", "the user's notes");
    }
    const std::optional<int> renamed = test_support::AsOtherUser(
        kOther,
        [&] {
            if (unlink(Native("team/project/report.txt").c_str()) == 0 || errno != EACCES)
                return 3; // they could remove it themselves: the test would mean nothing
            return rename(Native("team/project").c_str(), Native(taken).c_str()) == 0 ? 0 : 4;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(renamed && WIFEXITED(*renamed) && WEXITSTATUS(*renamed) == 0) << renamed.value_or(-1);

    AddRow("src", "a.txt");
    window.FileList.SelectedRows.Items() = {0};
    rg_ui::seams::ScriptFileDialogAnswers({{Path("team")}});
    {
        Unprivileged user;
        window.OnListButton(&window.CopyToButton, 0);
    }
    const CWString hint = window.GetCaption();
    EXPECT_TRUE(hint.Contains(u"复制成功了 1 个")) << hint.ToUtf8();
    EXPECT_FALSE(hint.Contains(u"清除了")) << hint.ToUtf8();
    EXPECT_EQ(Read("team/a.txt"), "copied");
    EXPECT_EQ(Read(taken + "/report.txt"), "the user's report");
    EXPECT_EQ(Read(taken + "/sub/notes.txt"), "the user's notes");
}

// The user's folder seen also through a bindfs view of it. 移动到 and 复制到
// of a file from the view onto its own folder, 覆盖 pressed at any question:
// refused as the file itself before a question is asked, the file still
// there, nothing in the trash. A folder moved or copied from the view into
// its own sub-folder: refused as into itself, nothing made.
TEST_F(MountedFileOps, ThroughABindfsViewNothingIsReplacedByItselfNorMovedIntoItself) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    MakeFile("real/ov/x.txt", "the only copy");
    MakeFile("real/proj/sub/a.txt", "a");
    MakeFolder("view");
    ASSERT_EQ(system(("bindfs '" + Native("real") + "' '" + Native("view") + "' >/dev/null 2>&1").c_str()), 0);
    const StickMount view(Native("view"));
    constexpr const char16_t* kItself = u"来源和目标是同一个文件";
    constexpr const char16_t* kIntoItself = u"不能把文件夹复制或移动到它自己里面";
    struct Act {
        const char* what;
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        std::string folder; // the row's
        std::string name;
        std::string chosen; // the folder chosen for it
        const char16_t* counts;
        const char16_t* reason;
        int asked; // the one file is asked about as any taken name is; 覆盖 is what is refused
    } const acts[] = {
        {"a file moved onto itself", &rg_ZhuChuangKouLei::MoveToButton, "view/ov", "x.txt", "real/ov",
         u"共 1 个文件，移动成功了 0 个。", kItself, 1},
        {"a file copied onto itself", &rg_ZhuChuangKouLei::CopyToButton, "view/ov", "x.txt", "real/ov",
         u"共 1 个文件，复制成功了 0 个。", kItself, 1},
        {"a folder moved into itself", &rg_ZhuChuangKouLei::MoveToButton, "view", "proj", "real/proj/sub",
         u"共 1 个文件，移动成功了 0 个。", kIntoItself, 0},
        {"a folder copied into itself", &rg_ZhuChuangKouLei::CopyToButton, "view", "proj", "real/proj/sub",
         u"共 1 个文件，复制成功了 0 个。", kIntoItself, 0},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.what);
        const int prompts = PressOverwritingEachName(act.button, act.folder, act.name, act.chosen);

        EXPECT_EQ(prompts, act.asked);
        ExpectFailureSummary(act.counts, {{Path(act.folder + "/" + act.name), act.reason}});
        EXPECT_EQ(Read("real/ov/x.txt"), "the only copy");
        EXPECT_FALSE(Exists(std::string(kTrash) + "/files/x.txt"));
        EXPECT_FALSE(Exists(std::string(kTrash) + "/info/x.txt.trashinfo"));
        EXPECT_EQ(Names("real"), (std::vector<std::string>{"ov", "proj"}));
        EXPECT_EQ(Names("real/ov"), std::vector<std::string>{"x.txt"});
        EXPECT_EQ(Names("real/proj/sub"), std::vector<std::string>{"a.txt"});
    }
}

// The same where the viewed folder's path holds a space: the mount table
// names the view's source "bindfs", and nothing before the act tells that
// the sub-folder is the folder's own. 复制到 of the folder from the view
// into its sub-folder by the other road says it copied it, and there is one
// copy of the tree as it was, nothing nested in it; 移动到 of it is refused
// as into itself with nothing made.
TEST_F(MountedFileOps, ThroughAViewOfAFolderWithASpaceInItsPathAFolderIsCopiedOnceNotIntoItself) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    const std::map<std::string, std::string> tree = {
        {"a.txt", "a"}, {"sub/b.txt", "b"}, {"sub/deeper/c.txt", "c"}, {"other/d.txt", "d"}};
    MakeFolder("view");
    MakeFolder("my folder");
    ASSERT_EQ(system(("bindfs '" + Native("my folder") + "' '" + Native("view") + "' >/dev/null 2>&1").c_str()), 0);
    const StickMount view(Native("view"));
    // Every file below `folder`, by its path there.
    const auto files = [&](const std::string& folder) {
        std::map<std::string, std::string> found;
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(Native(folder), error), end;
        for (; !error && it != end; it.increment(error)) {
            const std::string relative = it->path().lexically_relative(Native(folder)).string();
            if (it->is_regular_file(error))
                found[relative] = Read(folder + "/" + relative);
        }
        if (error)
            found["<unreadable>"] = error.message();
        return found;
    };
    struct Act {
        const char* what;
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        const char* name;
    } const acts[] = {
        {"copied", &rg_ZhuChuangKouLei::CopyToButton, "proj1"},
        {"moved", &rg_ZhuChuangKouLei::MoveToButton, "proj2"},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.what);
        const std::string name = act.name;
        for (const auto& [inside, bytes] : tree)
            MakeFile("my folder/" + name + "/" + inside, bytes);
        PressOverwritingEachName(act.button, "view", name, "my folder/" + name + "/sub");

        std::map<std::string, std::string> expected = tree;
        std::vector<std::string> inSub = {"b.txt", "deeper"};
        if (act.button == &rg_ZhuChuangKouLei::CopyToButton) {
            const CWString hint = window.GetCaption();
            EXPECT_TRUE(hint.Contains(u"复制成功了 1 个")) << hint.ToUtf8();
            for (const auto& [inside, bytes] : tree)
                expected["sub/" + name + "/" + inside] = bytes;
            inSub.push_back(name);
        } else {
            ExpectFailureSummary(u"共 1 个文件，移动成功了 0 个。",
                                 {{Path("view/" + name), u"不能把文件夹复制或移动到它自己里面"}});
        }
        EXPECT_EQ(files("my folder/" + name), expected);
        EXPECT_EQ(Names("my folder/" + name + "/sub"), inSub);
    }
}

// Another user's disk holds a file and a folder alike the user's own on
// another disk in inode number, kind, size and times, as two sticks or a
// cloned disk can. They are two: 移动到 and 复制到 of the file with 覆盖
// pressed put it in place of theirs, which goes to the trash; a folder
// moves and copies into the look-alike folder; 文件归类 and 一键归父 put the
// file beside theirs under a numbered name, and the row follows it there.
TEST_F(MountedFileOps, EntriesOnlyAlikeOnTwoDisksAreTwo) {
    const std::string mineBytes = "the user's own, 37 bytes of its words";
    const std::string theirBytes(mineBytes.size(), '\0');
    const auto makeDisks = [&] {
        mounts.UnmountAll();
        for (const char* disk : {"mine", "theirs"}) {
            std::filesystem::remove_all(Native(disk));
            MakeFolder(disk);
            ASSERT_TRUE(mounts.Tmpfs(Native(disk), "1m"));
        }
        MakeFolder("mine/ov");
        MakeFolder("theirs/ov");
        ASSERT_TRUE(test_support::MakeLookAlikeFiles(Native("mine/ov/x.txt"), Native("theirs/ov/x.txt"), mineBytes,
                                                     theirBytes));
        ASSERT_TRUE(test_support::MakeOfOneNumber(Native("mine/proj"), Native("theirs/dest"), true));
        MakeFile("mine/proj/a.txt", "a");
        MakeFile("theirs/dest/b.txt", "b");
        ASSERT_TRUE(test_support::LookAlikeTimes(Native("mine/proj"), Native("theirs/dest")));
    };
    const auto expectRow = [&](const std::string& folder, const std::string& name) {
        EXPECT_EQ(window.FileList.GetCellText(0, 4), Path(folder));
        EXPECT_EQ(window.FileList.GetCellText(0, 0), NativeToPath(name));
    };

    struct Act {
        const char* what;
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        std::string folder; // the row's
        std::string name;
        std::string chosen; // the folder chosen for it
        const char16_t* counts;
        int asked; // the one taken name is asked about, and 覆盖 pressed
    } const acts[] = {
        {"a file moved onto its look-alike", &rg_ZhuChuangKouLei::MoveToButton, "mine/ov", "x.txt", "theirs/ov",
         u"共 1 个文件，移动成功了 1 个。", 1},
        {"a file copied onto its look-alike", &rg_ZhuChuangKouLei::CopyToButton, "mine/ov", "x.txt", "theirs/ov",
         u"共 1 个文件，复制成功了 1 个。", 1},
        {"a folder moved into its look-alike", &rg_ZhuChuangKouLei::MoveToButton, "mine", "proj", "theirs/dest",
         u"共 1 个文件，移动成功了 1 个。", 0},
        {"a folder copied into its look-alike", &rg_ZhuChuangKouLei::CopyToButton, "mine", "proj", "theirs/dest",
         u"共 1 个文件，复制成功了 1 个。", 0},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.what);
        makeDisks();
        const int prompts = PressOverwritingEachName(act.button, act.folder, act.name, act.chosen);

        EXPECT_EQ(prompts, act.asked);
        EXPECT_TRUE(window.GetCaption().Contains(act.counts)) << window.GetCaption().ToUtf8();
        const bool moved = act.button == &rg_ZhuChuangKouLei::MoveToButton;
        if (act.name == "x.txt") {
            EXPECT_EQ(Read("theirs/ov/x.txt"), mineBytes);
            EXPECT_EQ(Names("theirs/ov"), std::vector<std::string>{"x.txt"});
            EXPECT_EQ(Exists("mine/ov/x.txt"), !moved);
        } else {
            EXPECT_EQ(Read("theirs/dest/proj/a.txt"), "a");
            EXPECT_EQ(Read("theirs/dest/b.txt"), "b");
            EXPECT_EQ(Exists("mine/proj"), !moved);
        }
        if (moved)
            expectRow(act.chosen, act.name);
    }

    // 文件归类 by "theirs/ov/[文件名]" from the main list.
    makeDisks();
    window.FileList.ClearRows();
    AddRow("mine/ov", "x.txt");
    window.OnToolButton(&window.Banner, 1);
    rg_WenJianGuiLeiChuangKouLei& classify = window.ClassifyWindow;
    ASSERT_TRUE(classify.HasWindow());
    classify.UseFolderCheck.Checked = 0;
    classify.SimulateCheck.Checked = 0;
    classify.TemplateCombo.SelectByText(Path("theirs/ov") + u"/[文件名]");
    SetMessagePumpForTests([] {
        if (rg_QiaolunShuRuKuangLei& summary = GetProgramInputBox(); summary.HasWindow())
            summary.DestroyWnd();
    });
    classify.MoveRunButton.Clicked.Fire(&classify.MoveRunButton);
    SetMessagePumpForTests({});
    EXPECT_EQ(classify.ClassifiedCount, 1);
    EXPECT_EQ(Read("theirs/ov/x.txt"), theirBytes);
    EXPECT_EQ(Read("theirs/ov/x (1).txt"), mineBytes);
    EXPECT_FALSE(Exists("mine/ov/x.txt"));
    expectRow("theirs/ov", "x (1).txt");

    // 一键归父's move and copy into theirs/ov.
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "gathered by a move" : "gathered by a copy");
        makeDisks();
        FolderHandle from;
        ASSERT_TRUE(from.Open(Path("mine/ov")).Ok());
        fileops_detail::FileGatherer gatherer(Path("theirs/ov"), !move);
        CWString got;
        EXPECT_EQ(gatherer.Gather(from, CWString(u"x.txt"), got).status, FileStatus::Ok);
        EXPECT_EQ(got, CWString(u"x (1).txt"));
        EXPECT_EQ(Read("theirs/ov/x.txt"), theirBytes);
        EXPECT_EQ(Read("theirs/ov/x (1).txt"), mineBytes);
    }
}

// 文件归类 and 一键归父 of a file through a bindfs view into the folder the
// view shows: the file is there already (归类 counts it done, 归父 says it is
// the file itself), and no numbered copy of it is made.
TEST_F(MountedFileOps, ThroughABindfsViewSortingAndGatheringFindTheFileInPlace) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    MakeFile("real/ov/x.txt", "the only copy");
    MakeFolder("view");
    ASSERT_EQ(system(("bindfs '" + Native("real") + "' '" + Native("view") + "' >/dev/null 2>&1").c_str()), 0);
    const StickMount view(Native("view"));
    FolderHandle from;
    ASSERT_TRUE(from.Open(Path("view/ov")).Ok());
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        HeldTargetFolder held;
        CWString used;
        EXPECT_EQ(CopyOrMoveToFreeNameAt(from, CWString(u"x.txt"), Path("real/ov/x.txt"), move, used, held).status,
                  FileStatus::Ok);
        EXPECT_EQ(used, Path("real/ov/x.txt"));
        fileops_detail::FileGatherer gatherer(Path("real/ov"), !move);
        CWString got;
        EXPECT_EQ(gatherer.Gather(from, CWString(u"x.txt"), got).status, FileStatus::SameFile);
        EXPECT_EQ(Names("real/ov"), std::vector<std::string>{"x.txt"});
        EXPECT_EQ(Read("real/ov/x.txt"), "the only copy");
    }
}

// Two files of one size and time on a FAT stick, whose entries fusefat
// numbers as it looks them up: neither is taken for the other. 文件归类 and
// 一键归父 of one into the other's folder put it beside under a numbered name.
TEST_F(MountedFileOps, OnAFatStickTwoFilesAlikeInSizeAndTimeAreTwo) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    StickMount stick = MountFatStick("stick");
    ASSERT_TRUE(stick.Mounted());
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "sorted" : "gathered");
            std::filesystem::remove_all(Native("stick/a"));
            std::filesystem::remove_all(Native("stick/b"));
            MakeFile("stick/a/x.txt", "mine");
            MakeFile("stick/b/x.txt", "else");
            for (const char* file : {"stick/a/x.txt", "stick/b/x.txt"})
                ASSERT_EQ(utimensat(AT_FDCWD, Native(file).c_str(), times, 0), 0);
            FolderHandle from;
            ASSERT_TRUE(from.Open(Path("stick/a")).Ok());
            CWString used;
            if (i == 0) {
                HeldTargetFolder held;
                EXPECT_EQ(
                    CopyOrMoveToFreeNameAt(from, CWString(u"x.txt"), Path("stick/b/x.txt"), move, used, held).status,
                    FileStatus::Ok);
                EXPECT_EQ(used, Path("stick/b/x (1).txt"));
            } else {
                fileops_detail::FileGatherer gatherer(Path("stick/b"), !move);
                EXPECT_EQ(gatherer.Gather(from, CWString(u"x.txt"), used).status, FileStatus::Ok);
                EXPECT_EQ(used, CWString(u"x (1).txt"));
            }
            EXPECT_EQ(Read("stick/b/x.txt"), "else");
            EXPECT_EQ(Read("stick/b/x (1).txt"), "mine");
            EXPECT_EQ(Exists("stick/a/x.txt"), !move);
        }
    }
}

// "复制到" and "移动到" of a folder onto a disk too small for it: the row fails
// with its reason in the summary; the copy keeps only whole files and says
// so, the move leaves the target empty and the source whole.
TEST_F(MountedFileOps, AFullDiskFailsTheRowWithItsReasonAndLeavesNoHalfFile) {
    const std::string one(1024, '1');
    const std::string two(3'000'000, '2');
    struct Act {
        const char* name;
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        const char16_t* counts;
        const char16_t* reason;
        bool copied; // the copy's folder stays with its whole files
    } const acts[] = {
        {"copy", &rg_ZhuChuangKouLei::CopyToButton, u"共 1 个文件，复制成功了 0 个。",
         u"磁盘空间不足（文件夹只复制了一部分，留下的都是完整的文件）", true},
        {"move", &rg_ZhuChuangKouLei::MoveToButton, u"共 1 个文件，移动成功了 0 个。", u"磁盘空间不足", false},
    };
    int k = 0;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        std::filesystem::remove_all(Native("src"));
        MakeFile("src/tree/one.txt", one);
        MakeFile("src/tree/two.bin", two);
        const std::string full = "full" + std::to_string(++k);
        MakeFolder(full);
        ASSERT_TRUE(mounts.Tmpfs(Native(full), "1m"));
        window.FileList.ClearRows();
        AddRow("src", "tree");
        window.FileList.SelectedRows.Items() = {0};
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptFileDialogAnswers({{Path(full)}});
        window.OnListButton(&(window.*act.button), 0);

        EXPECT_TRUE(window.GetCaption().Contains(act.counts)) << window.GetCaption().ToUtf8();
        ExpectFailureSummary(act.counts, {{Path("src/tree"), act.reason}});
        ExpectOnlyWholeFiles(full, "src");
        EXPECT_FALSE(Exists(full + "/tree/two.bin"));
        EXPECT_EQ(Exists(full + "/tree"), act.copied);
        if (act.copied) {
            EXPECT_TRUE(Read(full + "/tree/one.txt") == one);
        }
        EXPECT_TRUE(Read("src/tree/two.bin") == two) << "the source stays whole";
        EXPECT_EQ(window.FileList.GetCellText(0, 4), Path("src")) << "a failed move leaves the row where it was";
    }
}

// A folder moved or trashed on a FAT stick through FUSE goes entry by entry,
// about a tenth of a second each: the window answers meanwhile, its title
// says how many entries have gone, and 停止 stops the act there. What moved
// goes back, the row fails saying so and stays where it was.
TEST_F(MountedFileOps, AFolderMovedOrTrashedOnAFatStickShowsHowFarItIsAndStops) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    StickMount stick = MountFatStick("stick");
    ASSERT_TRUE(stick.Mounted());
    std::vector<std::string> photos;
    for (int i = 0; i < 8; ++i) {
        photos.push_back("p" + std::to_string(i) + ".jpg");
        MakeFile("stick/album/" + photos.back(), "jpeg");
    }
    MakeFolder("stick/there");
    struct Act {
        const char* what;
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        const char16_t* progress; // what the title says after the first entry
        const char16_t* counts;
        const char16_t* reason;
        const char16_t* idle;
    } const acts[] = {
        {"moved", &rg_ZhuChuangKouLei::MoveToButton, u"album：已移动 1 项", u"共 1 个文件，移动成功了 0 个。",
         u"已停止，已移动的部分都放回了原处", u"移动到"},
        {"trashed", &rg_ZhuChuangKouLei::DeleteButton, u"album：已移入回收站 1 项", u"共 1 个文件，删除成功了 0 个。",
         u"无法移到回收站：已停止，已移动的部分都放回了原处", u"删除"},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.what);
        rg_QiaolunAnNiu1& button = window.*act.button;
        window.FileList.ClearRows();
        AddRow("stick", "album");
        window.FileList.SelectedRows.Items() = {0};
        // Each time the window answers during the act: 停止 at the first that shows entries gone.
        std::vector<CWString> shown;
        SetMessagePumpForTests([&] {
            const CWString title = window.GetCaption();
            if (shown.empty() && title.Contains(act.progress)) {
                shown.push_back(title);
                window.OnListButton(&button, 0);
            }
        });
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptFileDialogAnswers({{Path("stick/there")}});
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        window.OnListButton(&button, 0);
        SetMessagePumpForTests({});

        EXPECT_EQ(shown.size(), 1u) << "the window did not answer while the folder went";
        EXPECT_TRUE(window.GetCaption().Contains(act.counts)) << window.GetCaption().ToUtf8();
        std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().Text.Contains(Path("stick/album") + u"：" + act.reason)) << boxes.back().Text.ToUtf8();
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(Native("stick/album")))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, photos);
        EXPECT_TRUE(std::filesystem::is_empty(Native("stick/there"))) << "something was left at the new name";
        EXPECT_FALSE(Exists("stick/.Trash-0/files/album"));
        EXPECT_FALSE(Exists("stick/.Trash-0/info/album.trashinfo"));
        EXPECT_EQ(window.FileList.GetRowCount(), 1);
        EXPECT_EQ(window.FileList.GetCellText(0, 4), Path("stick"));
        EXPECT_EQ(button.GetCaption(), CWString(act.idle));
    }
    stick.point.clear();
    ASSERT_TRUE(test_support::UnmountedAndReleased(Native("stick"), Native("stick.img")));
    EXPECT_EQ(test_support::FatDamage(Native("stick.img")), "");
}

// 移动到 another file system of a folder whose source cannot all go: one
// holding a mount is copied whole, keeps the mount and says the copy was
// made and why the source stays; one on a read-only mount is refused with
// its reason before anything is copied. Either row stays where it was.
TEST_F(MountedFileOps, AMoveWhoseSourceCannotGoSaysWhetherACopyWasMade) {
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    MakeFile("src/tree/a.txt", "a");
    MakeFolder("src/tree/mnt");
    ASSERT_TRUE(mounts.Tmpfs(Native("src/tree/mnt"), "1m"));
    MakeFile("src/tree/mnt/m.txt", "mounted");
    MakeFile("rosrc/tree/a.txt", "read-only a");
    MakeFolder("ro");
    ASSERT_TRUE(mounts.ReadOnlyBind(Native("rosrc"), Native("ro")));
    struct Case {
        const char* folder;
        const char16_t* reason;
        bool copied;
    } const cases[] = {
        {"src", u"已复制到新位置，但原文件无法删除（原文件夹里有挂载点）", true},
        {"ro", u"文件系统只读", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::remove_all(Native("other/tree"));
        window.FileList.ClearRows();
        AddRow(c.folder, "tree");
        window.FileList.SelectedRows.Items() = {0};
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptFileDialogAnswers({{Path("other")}});
        window.OnListButton(&window.MoveToButton, 0);

        ExpectFailureSummary(u"共 1 个文件，移动成功了 0 个。", {{Path(c.folder + std::string("/tree")), c.reason}});
        EXPECT_EQ(Exists("other/tree"), c.copied);
        if (c.copied) {
            EXPECT_EQ(Read("other/tree/a.txt"), "a");
            EXPECT_EQ(Read("other/tree/mnt/m.txt"), "mounted");
        }
        EXPECT_EQ(Read(c.folder + std::string(c.copied ? "/tree/mnt/m.txt" : "/tree/a.txt")),
                  c.copied ? "mounted" : "read-only a");
        EXPECT_EQ(window.FileList.GetCellText(0, 4), Path(c.folder)) << "the row stays where it was";
    }
}

// A folder on a bindfs view or an NTFS disk (ntfs-3g) moved off it, or
// deleted there for good, while another program holds one of its files open
// only to read it: the disk's daemon keeps that file, unlinked, under a
// hidden name of its own until it is closed, so its folder cannot go yet.
// The row is done and counted so, and the summary says which file another
// program still holds and why its folder stays. The target is whole; the
// disk keeps only the folders and the daemon's name for the file held,
// which the other program reads on.
TEST_F(MountedFileOps, AFolderWhoseFileAnotherProgramHoldsOpenIsDoneAndTheSummarySaysWhichFileIsHeld) {
    ASSERT_EQ(system("command -v bindfs >/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "bindfs or ntfs-3g missing (apt-get install bindfs ntfs-3g)";
    MakeFolder("real");
    MakeFolder("view");
    ASSERT_EQ(system(("bindfs '" + Native("real") + "' '" + Native("view") + "' >/dev/null 2>&1").c_str()), 0);
    const StickMount view(Native("view"));
    MakeFolder("ntfs");
    const std::string image = Native("ntfs.img");
    ASSERT_EQ(system(("truncate -s 8M '" + image + "' && mkntfs -F -Q '" + image + "' >/dev/null 2>&1 && ntfs-3g -o " +
                      "permissions '" + image + "' '" + Native("ntfs") + "' >/dev/null 2>&1")
                         .c_str()),
              0);
    const StickMount ntfs(Native("ntfs"));
    int runs = 0;
    for (const std::string disk : {"view", "ntfs"}) {
        for (const bool move : {true, false}) {
            SCOPED_TRACE(disk + (move ? ": moved" : ": deleted for good"));
            // A folder of each run's own: the daemon's name goes only once it has the close.
            const std::string at = disk + "/run" + std::to_string(++runs);
            const std::string target = "moved" + std::to_string(runs);
            MakeFile(at + "/proj/a.txt", "a");
            MakeFile(at + "/proj/sub/held.txt", "read by another program");
            const int reader = open(Native(at + "/proj/sub/held.txt").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            window.FileList.ClearRows();
            AddRow(at, "proj");
            window.FileList.SelectedRows.Items() = {0};
            rg_ui::seams::TakeRecordedMessageBoxes();
            if (move) {
                MakeFolder(target);
                rg_ui::seams::ScriptFileDialogAnswers({{Path(target)}});
                window.OnListButton(&window.MoveToButton, 0);
            } else {
                rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
                window.OnListButton(&window.PermanentDeleteButton, 0);
            }

            const CWString counts = move ? u"共 1 个文件，移动成功了 1 个。" : u"共 1 个文件，删除成功了 1 个。";
            EXPECT_TRUE(window.GetCaption().Contains(counts)) << window.GetCaption().ToUtf8();
            ExpectSummaryWithNotes(
                counts, {},
                {{Path(at + "/proj"), u"已完成，但另一个程序仍打开着 " + Path(at + "/proj/sub/held.txt") +
                                          u"：它关闭前磁盘把它留在一个隐藏的名称下，所以它所在的"
                                          u"文件夹留在了原处"}},
                move ? 0 : 1);
            char bytes[64] = {};
            EXPECT_EQ(pread(reader, bytes, sizeof bytes, 0), 23) << "the held file was touched";
            EXPECT_EQ(std::string(bytes), "read by another program");
            EXPECT_EQ(Names(at), std::vector<std::string>{"proj"});
            EXPECT_EQ(Names(at + "/proj"), std::vector<std::string>{"sub"});
            const std::vector<std::string> left = Names(at + "/proj/sub");
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(left[0].starts_with(".fuse_hidden")) << left[0];
            if (move) {
                EXPECT_EQ(Read(target + "/proj/a.txt"), "a");
                EXPECT_EQ(Read(target + "/proj/sub/held.txt"), "read by another program");
                EXPECT_EQ(window.FileList.GetCellText(0, 4), Path(target)) << "the row follows the folder";
            } else {
                EXPECT_EQ(window.FileList.GetRowCount(), 0) << "the row of what was deleted goes";
            }
            close(reader);
        }
    }
}

// Gathering onto a full disk: the file that does not fit fails with its
// reason, the others are gathered, and nothing half written is left.
TEST_F(MountedFileOps, GatheringOntoAFullDiskSaysWhichFileFailedAndWhy) {
    MakeFolder("top");
    ASSERT_TRUE(mounts.Tmpfs(Native("top"), "1m"));
    MakeFolder("top/sub");
    ASSERT_TRUE(mounts.Tmpfs(Native("top/sub"), "8m"));
    const std::string big(3'000'000, 'b');
    MakeFile("top/sub/big.bin", big);
    MakeFile("top/sub/small.txt", "small");
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    rg_ui::seams::ScriptFileDialogAnswers({{Path("top")}});
    rg_ui::seams::TakeRecordedMessageBoxes();
    window.OnToolButton(&window.Banner, 2);

    ExpectFailureSummary(u"移动了 1 个文件！失败 1 个。", {{Path("top/sub/big.bin"), u"磁盘空间不足"}});
    EXPECT_EQ(Read("top/small.txt"), "small");
    EXPECT_FALSE(Exists("top/big.bin"));
    EXPECT_TRUE(Read("top/sub/big.bin") == big) << "the source stays whole";
    for (const auto& entry : std::filesystem::directory_iterator(Native("top"))) {
        EXPECT_NE(entry.path().filename().string().rfind(".~yimingfang-", 0), 0u) << entry.path();
    }
}

// On a FAT stick through FUSE, which numbers its entries anew, a rename run
// is undone file by file, each known by what the undo's look saw of it; the
// rows are then their own entries again, and a delete for good of both lands.
TEST_F(MountedFileOps, ARenameRunOnAFatStickIsUndone) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    StickMount stick = MountFatStick("stick");
    ASSERT_TRUE(stick.Mounted());
    MakeFile("stick/one.txt", "one");
    MakeFile("stick/two.txt", "two, longer");
    reader_test::PrepareForReading(window);
    window.FilterPanelShown = 1;
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    rg_ui::seams::ScriptFileDialogAnswers({{Path("stick")}});
    window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    ASSERT_EQ(window.FileList.GetRowCount(), 2);
    const CWString first = window.FileList.GetCellText(0, 0);
    ChainRenamePage chain;
    ASSERT_TRUE(chain.Create(window.FileList, u"three.txt"));
    rg_WenJianGaiMingJieMianLei& page = chain.page;
    rg_ui::seams::TakeRecordedMessageBoxes();
    page.RenameButton.Clicked.Fire(&page.RenameButton);
    ASSERT_EQ(page.RenameLog.size(), 2u);
    ASSERT_TRUE(Exists("stick/three.txt"));

    // The stick numbers the renamed entries anew once the kernel forgets them.
    FileIdentity renamed[2];
    ASSERT_TRUE(GetEntryIdentity(Path("stick/three.txt"), renamed[0]));
    ASSERT_TRUE(GetEntryIdentity(Path("stick/" + first.ToUtf8()), renamed[1]));
    const auto numberedAnew = [&] {
        FileIdentity now[2];
        return GetEntryIdentity(Path("stick/three.txt"), now[0]) && now[0].inode != renamed[0].inode &&
               GetEntryIdentity(Path("stick/" + first.ToUtf8()), now[1]) && now[1].inode != renamed[1].inode;
    };
    // The stick hears that the kernel forgot them a moment later: ask again until it has.
    for (int tries = 0; tries < 200 && !numberedAnew(); ++tries) {
        std::ofstream("/proc/sys/vm/drop_caches") << "2\n";
        if (tries > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(numberedAnew()) << "the stick kept its numbers (root may write /proc/sys/vm/drop_caches)";

    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    page.UndoButton.Clicked.Fire(&page.UndoButton);
    std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().Text.StartsWith(u"撤销改名全部成功（撤销了 2 个改名）")) << boxes.back().Text.ToUtf8();
    EXPECT_EQ(Read("stick/one.txt"), "one");
    EXPECT_EQ(Read("stick/two.txt"), "two, longer");
    EXPECT_FALSE(Exists("stick/three.txt"));

    window.FileList.SelectedRows.Items() = {0, 1};
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
    window.OnListButton(&window.PermanentDeleteButton, 0);
    const CWString hint = window.GetCaption();
    EXPECT_TRUE(hint.Contains(u"共 2 个文件，删除成功了 2 个")) << hint.ToUtf8();
    EXPECT_TRUE(std::filesystem::is_empty(Native("stick")));
    stick.point.clear();
    ASSERT_TRUE(test_support::UnmountedAndReleased(Native("stick"), Native("stick.img")));
    EXPECT_EQ(test_support::FatDamage(Native("stick.img")), "");
}

// A rename run on a FAT stick, and its undo, let go of the stick's folder
// once done, also where the rule looked at the rows' files (a time rule):
// no descriptor of the program points into the stick, so it unmounts. The
// undo still takes the names back, and still refuses what another folder
// made at the folder's path holds.
TEST_F(MountedFileOps, ARenameRunAndItsUndoLetGoOfTheSticksFolder) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    StickMount stick = MountFatStick("stick");
    ASSERT_TRUE(stick.Mounted());
    // The descriptors of this process that point into the stick.
    const auto heldOnStick = [&] {
        std::vector<std::string> held;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && (target == Native("stick") || target.starts_with(Native("stick") + "/")))
                held.push_back(target);
        }
        return held;
    };
    struct Case {
        const char* folder;
        int function; // a rule that looks at the rows' files
        const char16_t* pattern;
        bool swapped; // another folder at the path before the undo
    } const cases[] = {
        {"stick/photos", RenameTime, u"[文件名] [年]", false},
        {"stick/swapped", RenameTime, u"[文件名] [年]", true},
        {"stick/numbered", RenameNumbering, u"[文件名] [文件大小]", false},
    };
    for (const Case& c : cases) {
        const std::string photos = c.folder;
        SCOPED_TRACE(photos);
        const bool swap = c.swapped;
        MakeFile(photos + "/one.txt", "one");
        MakeFile(photos + "/two.txt", "two, longer");
        window.FileList.ClearRows();
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.PatternCombo.AddItem(CWString(u"*.*"));
        window.PatternCombo.SelectByText(CWString(u"*.*"));
        rg_ui::seams::ScriptFileDialogAnswers({{Path(photos)}});
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
        ASSERT_EQ(window.FileList.GetRowCount(), 2);
        CWinForm form;
        ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
        rg_WenJianGaiMingJieMianLei page;
        page.FileList = &window.FileList;
        ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));
        page.FunctionBox.SelectIndex(c.function);
        page.SwitchFunction(&page.FunctionBox);
        rg_QiaolunJieMianDouXieLei& rule = page.GetActivePanel();
        (c.function == RenameTime ? dynamic_cast<rg_WenJianGaiMingShiJianLei&>(rule).TimeTemplateCombo
                                  : dynamic_cast<rg_WenJianGaiMingBianHaoLei&>(rule).TemplateCombo)
            .EditBox.SetText(CWString(c.pattern));
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        page.PreviewButton.Clicked.Fire(&page.PreviewButton);
        EXPECT_EQ(heldOnStick(), std::vector<std::string>{}) << "after the preview";
        page.RenameButton.Clicked.Fire(&page.RenameButton);
        ASSERT_EQ(page.RenameLog.size(), 2u);
        const std::vector<std::string> renamed = Names(photos);
        ASSERT_EQ(renamed.size(), 2u);
        EXPECT_NE(renamed, (std::vector<std::string>{"one.txt", "two.txt"}));
        EXPECT_EQ(heldOnStick(), std::vector<std::string>{}) << "after the rename run";

        if (swap) {
            // Another folder at the path (fusefat renames no folder that
            // holds anything: the renamed files go aside one by one), with
            // another file at a renamed file's new name.
            MakeFolder(photos + " aside");
            for (const std::string& name : renamed)
                ASSERT_EQ(rename(Native(photos + "/" + name).c_str(), Native(photos + " aside/" + name).c_str()), 0);
            ASSERT_EQ(rmdir(Native(photos).c_str()), 0);
            MakeFile(photos + "/" + renamed[0], "not the renamed file");
        }
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        rg_ui::seams::TakeRecordedMessageBoxes();
        page.UndoButton.Clicked.Fire(&page.UndoButton);
        const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(heldOnStick(), std::vector<std::string>{}) << "after the undo";
        if (!swap) {
            EXPECT_TRUE(boxes.back().Text.StartsWith(u"撤销改名全部成功（撤销了 2 个改名）"))
                << boxes.back().Text.ToUtf8();
            EXPECT_EQ(Names(photos), (std::vector<std::string>{"one.txt", "two.txt"}));
            EXPECT_EQ(Read(photos + "/one.txt"), "one");
        } else {
            EXPECT_FALSE(boxes.back().Text.StartsWith(u"撤销改名全部成功")) << boxes.back().Text.ToUtf8();
            EXPECT_EQ(Names(photos), std::vector<std::string>{renamed[0]});
            EXPECT_EQ(Read(photos + "/" + renamed[0]), "not the renamed file");
            EXPECT_EQ(Names(photos + " aside"), renamed);
        }
    }
    stick.point.clear();
    const bool unmounted = system(("fusermount -u '" + Native("stick") + "' 2>/dev/null").c_str()) == 0;
    EXPECT_TRUE(unmounted) << "the stick is busy";
    if (!unmounted) {
        [[maybe_unused]] const int rc = system(("fusermount -u -z '" + Native("stick") + "'").c_str());
    }
}

} // namespace
