// Acts on listed rows while another user of a shared folder swaps the listed
// folder for a link to a private folder of the user's: the acts land on the
// folder that was listed, or on nothing. The user acts as "nobody", the
// other user is a child process of its own uid, in a team folder both may
// write that is not sticky.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileManager.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using rg_ui::seams::RecordedMessageBox;
namespace fs = std::filesystem;

constexpr uid_t kUser = 65534; // "nobody": the user of the program
constexpr const char16_t* kChanged = u"列表读入后这个文件夹有了变化";

using test_support::OtherUser;

class ListedFolderActs : public FileOpsWindowTest {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(2); // files and folders
        // The user's home (and trash) is the user's own.
        fs::permissions(Root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        Own("home");
        Own("program");
    }
    // Gives the tree to the user.
    void Own(const std::string& name) const {
        if (geteuid() != 0) {
            return;
        }
        ASSERT_EQ(lchown(Native(name).c_str(), kUser, kUser), 0);
        for (const auto& entry : fs::recursive_directory_iterator(Native(name))) {
            ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0);
        }
    }
    // Under `at`: team/ (both may write, not sticky) with the user's sub/
    // and out/, and the user's private victim/docs/.
    void MakeTeam(const std::string& at) const {
        MakeFile(at + "/team/sub/report.txt", "listed");
        MakeFile(at + "/team/sub/notes/keep.txt", "listed note");
        MakeFile(at + "/team/out/report.txt", "old out");
        MakeFile(at + "/team/out/notes/keep.txt", "old note");
        MakeFile(at + "/victim/docs/report.txt", "private");
        MakeFile(at + "/victim/docs/notes/keep.txt", "private note");
        MakeFile(at + "/victim/docs/inbox/private.txt", "private inbox");
        MakeFile(at + "/team/sub/inbox/shared.txt", "shared inbox");
        MakeFile(at + "/mine/report.txt", "mine");
        Own(at + "/team/sub");
        Own(at + "/team/out");
        Own(at + "/victim");
        Own(at + "/mine");
        fs::permissions(Native(at + "/victim"), fs::perms::owner_all);
        fs::permissions(Native(at + "/team"), fs::perms::all);
    }
    // Reads `folder` into the list through the read button and its chooser.
    void List(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(folder)}});
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    }
    void SelectAll() {
        std::vector<std::int32_t> rows;
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            rows.push_back(i);
        }
        window.FileList.SelectedRows.Items() = rows;
    }
    // Answers every conflict prompt with "覆盖"; `during` runs at the first one.
    void OverwriteAtPrompts(std::function<void()> during = {}) {
        SetMessagePumpForTests([this, during] {
            if (window.ConflictChoice == -1 && window.TransferStopRequested == 0 &&
                !window.TargetLabel.TagText.IsEmpty()) {
                if (during) {
                    during();
                }
                window.DontAskAgainCheck.Checked = 1;
                window.OnListButton(&window.OverwriteButton, 0);
            }
        });
    }
    std::vector<std::string> Trashed() const {
        const std::string files = std::string(kTrash) + "/files";
        return Exists(files) ? FileTestFolder::Names(files) : std::vector<std::string>{};
    }
    // The summary of a run: the last message box.
    CWString Summary() {
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        return boxes.empty() ? CWString() : boxes.back().Text;
    }
    // Runs "一键归父" as the user; `other` swaps its folder at the first pump
    // where `when` holds. True when it swapped.
    bool GatherSwappingWhen(OtherUser& other, const std::function<bool()>& when) {
        bool swapped = false;
        SetMessagePumpForTests([&] {
            if (!swapped && when()) {
                swapped = true;
                other.Swap();
            }
        });
        {
            Unprivileged nobody;
            window.OnToolButton(&window.Banner, 2);
        }
        SetMessagePumpForTests({});
        return swapped;
    }
};

// The listed folder is swapped right after the listing: each act fails its
// rows, a file row and two folder rows, with the reason, and nothing of the
// user's private folder is removed, trashed, replaced or copied anywhere.
TEST_F(ListedFolderActs, ActsOnRowsOfAFolderSwappedForALinkFailAndTouchNothingElse) {
    struct Act {
        const char* name;
        std::function<void()> press;
        const char16_t* counts;
    } const acts[] = {
        {"delete for good", [&] { window.OnListButtonRightClick(&window.DeleteButton); },
         u"共 3 个文件，删除成功了 0 个。"},
        {"delete to the trash", [&] { window.OnListButton(&window.DeleteButton, 0); },
         u"共 3 个文件，删除成功了 0 个。"},
        {"copy with overwrite", [&] { window.OnListButton(&window.CopyToButton, 0); },
         u"共 3 个文件，复制成功了 0 个。"},
        {"move with overwrite", [&] { window.OnListButton(&window.MoveToButton, 0); },
         u"共 3 个文件，移动成功了 0 个。"},
    };
    int index = 0;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const std::string at = "act" + std::to_string(index++);
        MakeTeam(at);
        const std::string team = Native(at + "/team");
        OtherUser other(team);
        {
            Unprivileged nobody;
            List(at + "/team/sub");
        }
        ASSERT_EQ(window.FileList.GetRowCount(), 3);
        other.Swap();
        SelectAll();
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/team/out")}});
        OverwriteAtPrompts();
        {
            Unprivileged nobody;
            act.press();
        }
        SetMessagePumpForTests({});
        const CWString summary = Summary();
        EXPECT_TRUE(summary.StartsWith(act.counts)) << summary.ToUtf8();
        for (const char* name : {"report.txt", "notes", "inbox"}) {
            const CWString line = Path(at + "/team/sub/" + name) + u"：" + kChanged;
            EXPECT_TRUE(summary.Contains(line.View())) << summary.ToUtf8();
        }
        EXPECT_EQ(Read(at + "/victim/docs/report.txt"), "private");
        EXPECT_EQ(Read(at + "/victim/docs/notes/keep.txt"), "private note");
        EXPECT_EQ(Read(at + "/victim/docs/inbox/private.txt"), "private inbox");
        EXPECT_EQ(Read(at + "/team/out/report.txt"), "old out");
        EXPECT_EQ(Read(at + "/team/out/notes/keep.txt"), "old note");
        EXPECT_EQ(Read(at + "/team/sub.old/report.txt"), "listed");
        EXPECT_EQ(Trashed(), std::vector<std::string>{});
        EXPECT_EQ(window.FileList.GetRowCount(), 3);
    }
}

// The read walks the folders it listed from the folders that listed them:
// team/sub, swapped for a link to the user's private folder once the read
// has listed team/sub/aaa, still gives team/sub/docs from the team/sub it
// holds, and the rows are known as the folders read. Acts on every row
// afterwards fail each with the reason and touch nothing of the private
// folder.
TEST_F(ListedFolderActs, ActsAfterAReadWhoseFolderAboveWasSwappedTouchNothingElse) {
    struct Act {
        const char* name;
        std::function<void()> press;
        const char16_t* counts;
    } const acts[] = {
        {"delete for good", [&] { window.OnListButtonRightClick(&window.DeleteButton); },
         u"共 4 个文件，删除成功了 0 个。"},
        {"copy to", [&] { window.OnListButton(&window.CopyToButton, 0); }, u"共 4 个文件，复制成功了 0 个。"},
        {"move to", [&] { window.OnListButton(&window.MoveToButton, 0); }, u"共 4 个文件，移动成功了 0 个。"},
    };
    // The window's settings outlive it: the next test reads as SetUp chose.
    struct Restore {
        rg_ZhuChuangKouLei& window;
        ~Restore() {
            window.TypeCombo.SelectIndex(2);
            window.WalkDepthCombo.SelectIndex(0);
        }
    } restore{window};
    window.TypeCombo.SelectIndex(0);      // files
    window.WalkDepthCombo.SelectIndex(1); // every level below
    int index = 0;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const std::string at = "above" + std::to_string(index++);
        MakeFile(at + "/team/sub/aaa/a1.txt", "a1");
        MakeFile(at + "/team/sub/aaa/a2.txt", "a2");
        MakeFile(at + "/team/sub/docs/report.txt", "shared report");
        MakeFile(at + "/team/sub/docs/plan.txt", "shared plan");
        MakeFile(at + "/victim/docs/report.txt", "private");
        MakeFile(at + "/victim/docs/plan.txt", "private plan");
        MakeFile(at + "/victim/docs/private.txt", "private too");
        MakeFile(at + "/victim/aaa/a1.txt", "private a1");
        MakeFile(at + "/victim/aaa/a2.txt", "private a2");
        MakeFolder(at + "/team/out");
        Own(at + "/team/sub");
        Own(at + "/team/out");
        Own(at + "/victim");
        fs::permissions(Native(at + "/victim"), fs::perms::owner_all);
        fs::permissions(Native(at + "/team"), fs::perms::all);
        OtherUser other(Native(at + "/team"), "sub", "../victim");
        const CWString aaa = Path(at + "/team/sub/aaa");
        bool swapped = false;
        SetMessagePumpForTests([&] {
            if (!swapped && window.ReadingFolder == aaa) {
                swapped = true;
                other.Swap();
            }
        });
        {
            Unprivileged nobody;
            List(at + "/team");
        }
        SetMessagePumpForTests({});
        ASSERT_TRUE(swapped) << "the read never listed team/sub/aaa";
        ASSERT_EQ(window.FileList.GetRowCount(), 4);
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            EXPECT_NE(window.FileList.GetCellText(i, 0), CWString(u"private.txt")) << "a private file was listed";
        }
        SelectAll();
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/team/out")}});
        OverwriteAtPrompts();
        {
            Unprivileged nobody;
            act.press();
        }
        SetMessagePumpForTests({});
        const CWString summary = Summary();
        EXPECT_TRUE(summary.StartsWith(act.counts)) << summary.ToUtf8();
        for (const char* name : {"aaa/a1.txt", "aaa/a2.txt", "docs/report.txt", "docs/plan.txt"}) {
            const CWString line = Path(at + "/team/sub/" + name) + u"：" + kChanged;
            EXPECT_TRUE(summary.Contains(line.View())) << summary.ToUtf8();
        }
        EXPECT_EQ(Names(at + "/victim/docs"), (std::vector<std::string>{"plan.txt", "private.txt", "report.txt"}));
        EXPECT_EQ(Read(at + "/victim/docs/report.txt"), "private");
        EXPECT_EQ(Read(at + "/victim/docs/plan.txt"), "private plan");
        EXPECT_EQ(Read(at + "/victim/aaa/a1.txt"), "private a1");
        EXPECT_EQ(Read(at + "/victim/aaa/a2.txt"), "private a2");
        EXPECT_EQ(Names(at + "/team/out"), std::vector<std::string>{});
        EXPECT_EQ(Read(at + "/team/sub.old/docs/report.txt"), "shared report");
        EXPECT_EQ(Trashed(), std::vector<std::string>{});
    }
}

// The folder chosen as the target is held from the choice on: swapped while
// the conflict question is up, "覆盖" trashes and writes in the chosen folder
// itself, never in the folder the link names.
TEST_F(ListedFolderActs, AChosenTargetSwappedDuringTheQuestionIsStillTheOneWrittenTo) {
    MakeTeam("t");
    OtherUser other(Native("t/team"));
    {
        Unprivileged nobody;
        List("t/mine");
    }
    ASSERT_EQ(window.FileList.GetRowCount(), 1);
    SelectAll();
    rg_ui::seams::ScriptFileDialogAnswers({{Path("t/team/sub")}});
    OverwriteAtPrompts([&] {
        static bool once = false;
        if (!once) {
            once = true;
            other.Swap();
        }
    });
    {
        Unprivileged nobody;
        window.OnListButton(&window.CopyToButton, 0);
    }
    SetMessagePumpForTests({});
    EXPECT_TRUE(window.GetCaption().Contains(u"复制成功了 1 个")) << window.GetCaption().ToUtf8();
    EXPECT_EQ(Read("t/victim/docs/report.txt"), "private");
    EXPECT_EQ(Read("t/team/sub.old/report.txt"), "mine");
    EXPECT_EQ(Trashed(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(ReadTrashed("report.txt"), "listed");
}

// The other acts that take a row's folder check it before they act: each
// fails the row with the reason, and none opens, shows, renames or reads
// anything of the folder the link names.
TEST_F(ListedFolderActs, OtherActsOnRowsOfASwappedFolderFailWithTheReason) {
    MakeTeam("o");
    OtherUser other(Native("o/team"));
    {
        Unprivileged nobody;
        List("o/team/sub");
    }
    ASSERT_EQ(window.FileList.GetRowCount(), 3);
    int reportRow = -1;
    for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
        if (window.FileList.GetCellText(i, 0) == u"report.txt") {
            reportRow = i;
        }
    }
    ASSERT_GE(reportRow, 0);
    other.Swap();
    const auto press = [this, reportRow](rg_QiaolunAnNiu1& button) {
        window.FileList.SelectedRows.Items() = {reportRow};
        window.OnListButton(&button, 0);
    };
    struct Act {
        const char* name;
        std::function<void()> act;
    } const acts[] = {
        {"open", [&] { press(window.OpenButton); }},
        {"locate", [&] { press(window.LocateButton); }},
        {"export", [&] { press(window.ExportButton); }},
        {"read", [&] { press(window.ReadButton); }},
        {"open the row", [&] { window.OpenListItem(&window.FileList, reportRow); }},
        {"locate the row", [&] { window.LocateListItem(&window.FileList, reportRow); }},
        {"rename in place",
         [&] { window.RenameByCellEdit(&window.FileList, reportRow, u"report.txt", u"renamed.txt"); }},
    };
    const CWString line = Path("o/team/sub/report.txt") + u"：" + kChanged;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::TakeRecordedOpenerCalls();
        shownItems.clear();
        {
            Unprivileged nobody;
            act.act();
        }
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        const bool said = std::any_of(boxes.begin(), boxes.end(), [&](const RecordedMessageBox& box) {
            return box.Text.Contains(line.View()) || box.Text.Contains(kChanged);
        });
        EXPECT_TRUE(said) << boxes.size() << " boxes: " << (boxes.empty() ? "" : boxes.back().Text.ToUtf8());
        EXPECT_TRUE(rg_ui::seams::TakeRecordedOpenerCalls().empty());
        for (const std::vector<CWString>& shown : shownItems) {
            for (const CWString& path : shown) {
                EXPECT_FALSE(path.Contains(u"report.txt")) << path.ToUtf8();
            }
        }
        EXPECT_EQ(Read("o/victim/docs/report.txt"), "private");
        EXPECT_FALSE(Exists("o/victim/docs/renamed.txt"));
    }
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window.GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    for (int i = 0; i < notepad->DocumentCount(); ++i) {
        EXPECT_FALSE(notepad->DocumentAt(i)->Path.Contains(u"report.txt")) << notepad->DocumentAt(i)->Path.ToUtf8();
    }
}

// "一键归父" holds the folder chosen for it: swapped for a link once chosen,
// nothing is gathered from or into the folder the link names, and the run
// says why.
TEST_F(ListedFolderActs, GatheringIntoAChosenFolderSwappedOnceChosenGathersNothing) {
    MakeTeam("g");
    OtherUser other(Native("g/team"));
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    rg_ui::seams::ScriptFileDialogAnswers({{Path("g/team/sub")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    ASSERT_TRUE(GatherSwappingWhen(other, [] { return true; }));
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().Text.Contains(kChanged)) << boxes.back().Text.ToUtf8();
    EXPECT_TRUE(boxes.back().Text.StartsWith(u"移动了 0 个文件！失败 1 个。")) << boxes.back().Text.ToUtf8();
    EXPECT_EQ(Read("g/victim/docs/inbox/private.txt"), "private inbox");
    EXPECT_FALSE(Exists("g/victim/docs/private.txt"));
    EXPECT_FALSE(Exists("g/victim/docs/shared.txt"));
    EXPECT_EQ(Read("g/team/sub.old/inbox/shared.txt"), "shared inbox");
}

// "一键归父" walks the sub-folders it listed: team/sub, swapped for a link to
// the user's private folder once the first file of team/out (walked before
// it) has arrived, is not walked, and the run says why; team/out's files are
// gathered all the same, moved or copied.
TEST_F(ListedFolderActs, GatheringSkipsASubfolderSwappedForALinkWhileItRuns) {
    struct Run {
        const char* at;
        bool copy;
        const char16_t* counts;
    } const runs[] = {
        {"gm", false, u"移动了 2 个文件！失败 1 个。"},
        {"gc", true, u"复制了 2 个文件！失败 1 个。"},
    };
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    for (const Run& run : runs) {
        SCOPED_TRACE(run.at);
        MakeTeam(run.at);
        const std::string at = run.at;
        OtherUser other(Native(at + "/team"));
        rg_ui::SetKeyStateForTests([&run](int key) { return run.copy && key == VK_CONTROL ? 0x8000 : 0; });
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/team")}});
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        const bool swapped = GatherSwappingWhen(other, [&] { return Exists(at + "/team/report.txt"); });
        rg_ui::SetKeyStateForTests({});
        ASSERT_TRUE(swapped);
        const CWString summary = Summary();
        EXPECT_TRUE(summary.StartsWith(run.counts)) << summary.ToUtf8();
        const CWString line = Path(at + "/team/sub") + u"：" + kChanged;
        EXPECT_TRUE(summary.Contains(line.View())) << summary.ToUtf8();
        EXPECT_EQ(Read(at + "/team/report.txt"), "old out");
        EXPECT_EQ(Read(at + "/team/keep.txt"), "old note");
        EXPECT_EQ(Exists(at + "/team/out/report.txt"), run.copy);
        EXPECT_EQ(Read(at + "/victim/docs/report.txt"), "private");
        EXPECT_EQ(Read(at + "/victim/docs/notes/keep.txt"), "private note");
        EXPECT_EQ(Read(at + "/victim/docs/inbox/private.txt"), "private inbox");
        EXPECT_EQ(Names(at + "/team"), (std::vector<std::string>{"keep.txt", "out", "report.txt", "sub", "sub.old"}));
    }
}

// The chosen folder swapped for a link while the gather runs (once its first
// file has arrived): the files after it still land in the folder chosen,
// never in the folder the link names.
TEST_F(ListedFolderActs, GatheringIntoAChosenFolderSwappedWhileItRunsFillsTheChosenOne) {
    MakeTeam("w");
    OtherUser other(Native("w/team"));
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    rg_ui::seams::ScriptFileDialogAnswers({{Path("w/team/sub")}});
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    ASSERT_TRUE(GatherSwappingWhen(other, [this] { return Exists("w/team/sub/shared.txt"); }));
    const CWString summary = Summary();
    EXPECT_TRUE(summary.StartsWith(u"移动了 2 个文件！")) << summary.ToUtf8();
    EXPECT_EQ(Read("w/team/sub.old/shared.txt"), "shared inbox");
    EXPECT_EQ(Read("w/team/sub.old/keep.txt"), "listed note");
    EXPECT_EQ(Names("w/victim/docs"), (std::vector<std::string>{"inbox", "notes", "report.txt"}));
}

// A rule that names the row "report.txt" "renamed.txt" and leaves the rest.
class RenameReportRule : public rg_QiaolunJieMianDouXieLei {
public:
    std::int32_t PrepareRule(std::int32_t) override { return 0; }
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override {
        if (record.OriginalName == u"report.txt") {
            record.NameStem = CWString(u"renamed.txt");
            record.Extension.Empty();
        }
        return 0;
    }
};

// A rename run over the rows renames in the folder that was listed or not
// at all.
TEST_F(ListedFolderActs, ARenameRunOnRowsOfASwappedFolderRenamesNothing) {
    MakeTeam("r");
    OtherUser other(Native("r/team"));
    {
        Unprivileged nobody;
        List("r/team/sub");
    }
    ASSERT_EQ(window.FileList.GetRowCount(), 3);
    other.Swap();
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
    rg_WenJianGaiMingJieMianLei page;
    page.FileList = &window.FileList;
    page.Panels[RenameNumbering] = std::make_unique<RenameReportRule>();
    ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));
    rg_ui::seams::TakeRecordedMessageBoxes();
    {
        Unprivileged nobody;
        page.RenameButton.Clicked.Fire(&page.RenameButton);
    }
    const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().Text.Contains(kChanged)) << boxes.back().Text.ToUtf8();
    EXPECT_EQ(Read("r/victim/docs/report.txt"), "private");
    EXPECT_FALSE(Exists("r/victim/docs/renamed.txt"));
    EXPECT_EQ(Read("r/team/sub.old/report.txt"), "listed");
    EXPECT_EQ(window.FileList.GetCellText(0, 0), CWString(u"report.txt"));
}

} // namespace
