// Acts on listed rows while another user of a shared folder plants or swaps
// an entry of it: a link to a private file of the user's. A listed link is
// copied as a link; an entry swapped after the listing fails its act with
// the reason, and the user's private file is neither touched nor read. The
// user acts as "nobody", the other user is a child process of its own uid,
// in a team folder both may write that is not sticky.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/MappedNamesRule.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/OtherUser.h"
#include "tests/support/Unprivileged.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534; // "nobody": the user of the program
constexpr const char16_t* kChanged = u"这个名称已不是原来的文件";
// The other user's link, from the team folder and from a folder below it.
constexpr const char* kLinkTarget = "../victim/docs/report.txt";
constexpr const char* kDeeperLinkTarget = "../../victim/docs/report.txt";

using test_support::OtherUser;

// The other user puts a link to the user's private file at `entry`,
// moving aside what is there.
bool PlantLink(const std::string& entry, const char* target) {
    if (access(entry.c_str(), F_OK) == 0 && rename(entry.c_str(), (entry + ".old").c_str()) != 0) {
        return false;
    }
    return symlink(target, entry.c_str()) == 0;
}

class ListedEntryActs : public FileOpsWindowTest {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(2); // files and folders
        window.PatternCombo.AddItem(CWString(u"*.*"));
        window.PatternCombo.SelectByText(CWString(u"*.*"));
        fs::permissions(Root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        Own("home");
        Own("program");
    }
    void TearDown() override {
        rg_ui::SetKeyStateForTests({});
        FileOpsWindowTest::TearDown();
    }
    // Gives the tree to the user.
    void Own(const std::string& name) const {
        if (geteuid() != 0) {
            return;
        }
        ASSERT_EQ(lchown(Native(name).c_str(), kUser, kUser), 0);
        if (!fs::is_directory(fs::symlink_status(Native(name)))) {
            return;
        }
        for (const auto& entry : fs::recursive_directory_iterator(Native(name))) {
            ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0);
        }
    }
    // Under `at`: the user's team/ (both may write, not sticky) with
    // team/sub/, the user's out/, and the user's private victim/docs/ whose
    // report.txt others could read if they reached it. Its access time lies
    // in the past, so any read of it moves it (relatime).
    void MakeTeam(const std::string& at) const {
        MakeFile(at + "/team/notes.txt", "notes");
        MakeFile(at + "/team/sub/a.txt", "first");
        MakeFolder(at + "/out");
        MakeFile(at + "/victim/docs/report.txt", "private");
        Own(at);
        fs::permissions(Native(at + "/victim"), fs::perms::owner_all);
        fs::permissions(Native(at + "/team"), fs::perms::all);
        fs::permissions(Native(at + "/team/sub"), fs::perms::all);
        const struct timespec times[2] = {{946684800, 0}, {0, UTIME_OMIT}}; // 2000-01-01
        ASSERT_EQ(utimensat(AT_FDCWD, Native(at + "/victim/docs/report.txt").c_str(), times, 0), 0);
    }
    // Reads `folder` into the list as the user, through the read button.
    void List(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(folder)}});
        Unprivileged nobody;
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    }
    void SelectAll() {
        std::vector<std::int32_t> rows;
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            rows.push_back(i);
        }
        window.FileList.SelectedRows.Items() = rows;
    }
    int RowOf(const char16_t* name) {
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            if (window.FileList.GetCellText(i, 0) == name) {
                return i;
            }
        }
        return -1;
    }
    // The private file was neither read (its access time stayed) nor
    // changed, and no file outside victim/ holds its bytes.
    void ExpectPrivateFileUntouched(const std::string& at) const {
        struct stat st {};
        ASSERT_EQ(stat(Native(at + "/victim/docs/report.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 946684800) << "the private file was read";
        EXPECT_EQ(Read(at + "/victim/docs/report.txt"), "private");
        EXPECT_EQ(Names(at + "/victim/docs"), std::vector<std::string>{"report.txt"});
        for (auto it = fs::recursive_directory_iterator(Native(at)); it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().filename() == "victim") {
                it.disable_recursion_pending();
            } else if (it->is_regular_file() && !it->is_symlink()) {
                EXPECT_NE(Read(fs::relative(it->path(), Native("")).string()), "private") << it->path();
            }
        }
        const std::string trashed = std::string(kTrash) + "/files";
        EXPECT_EQ(Exists(trashed) ? Names(trashed) : std::vector<std::string>{}, std::vector<std::string>{});
    }
    // What the other user reads through `entry`: nothing of the user's.
    static std::string ReadAsOtherUser(const std::string& entry) {
        std::string got;
        int pipes[2];
        EXPECT_EQ(pipe(pipes), 0);
        const auto status = test_support::AsOtherUser(
            test_support::kOtherUser,
            [&] {
                close(pipes[0]);
                const int fd = open(entry.c_str(), O_RDONLY);
                char bytes[64];
                const ssize_t n = fd < 0 ? 0 : read(fd, bytes, sizeof bytes);
                return n > 0 && write(pipes[1], bytes, static_cast<std::size_t>(n)) == n ? 0 : 1;
            },
            std::chrono::seconds(10));
        close(pipes[1]);
        char bytes[64];
        for (ssize_t n; (n = read(pipes[0], bytes, sizeof bytes)) > 0;) {
            got.append(bytes, static_cast<std::size_t>(n));
        }
        close(pipes[0]);
        EXPECT_TRUE(status.has_value());
        return got;
    }
    std::string LinkTarget(const std::string& entry) const {
        char target[256] = {};
        const ssize_t n = readlink(Native(entry).c_str(), target, sizeof target - 1);
        return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
    }
};

// The other user's link, planted before the listing, shows as a row; "复制到"
// of every row copies it as a link with the same target, beside the user's
// plain file: no copy of the private file is made anywhere.
TEST_F(ListedEntryActs, ALinkPlantedBeforeTheListingIsCopiedAsALink) {
    MakeTeam("p");
    {
        OtherUser other([team = Native("p/team")] { return PlantLink(team + "/report.txt", kLinkTarget); });
        other.Swap();
    }
    List("p/team");
    ASSERT_GE(RowOf(u"report.txt"), 0);
    ASSERT_GE(RowOf(u"notes.txt"), 0);
    window.FileList.SelectedRows.Items() = {RowOf(u"report.txt"), RowOf(u"notes.txt")};
    rg_ui::seams::ScriptFileDialogAnswers({{Path("p/out")}});
    {
        Unprivileged nobody;
        window.OnListButton(&window.CopyToButton, 0);
    }
    EXPECT_TRUE(window.GetCaption().Contains(u"复制成功了 2 个")) << window.GetCaption().ToUtf8();
    ASSERT_TRUE(fs::is_symlink(Native("p/out/report.txt")));
    EXPECT_EQ(LinkTarget("p/out/report.txt"), kLinkTarget);
    EXPECT_EQ(Read("p/out/notes.txt"), "notes");
    EXPECT_EQ(ReadAsOtherUser(Native("p/out/report.txt")), "");
    ExpectPrivateFileUntouched("p");
}

// The user's plain file, swapped for the other user's link after it was
// listed: each act fails its row with the reason, leaves the link where it
// is, and neither reads nor touches the private file it names.
TEST_F(ListedEntryActs, ActsOnAFileSwappedForALinkAfterTheListingFailWithTheReason) {
    // Lists team/ as the user, then lets the other user swap report.txt.
    const auto listThenSwap = [this](const std::string& at) {
        List(at + "/team");
        ASSERT_GE(RowOf(u"report.txt"), 0);
        OtherUser other([team = Native(at + "/team")] { return PlantLink(team + "/report.txt", kLinkTarget); });
        other.Swap();
        window.FileList.SelectedRows.Items() = {RowOf(u"report.txt")};
    };
    struct Act {
        const char* name;
        // Runs the act under `at`; the text that should say why it failed.
        std::function<CWString(const std::string& at)> run;
        // The link stays at this entry.
        const char* link;
        const char* target;
        // What out/ holds after it: the other rows' copies, if any.
        std::vector<std::string> out = {};
    } const acts[] = {
        {"copy",
         [&](const std::string& at) {
             listThenSwap(at);
             rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/out")}});
             return PressAsUser(window.CopyToButton, false);
         },
         "team/report.txt", kLinkTarget},
        {"move",
         [&](const std::string& at) {
             listThenSwap(at);
             rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/out")}});
             return PressAsUser(window.MoveToButton, false);
         },
         "team/report.txt", kLinkTarget},
        {"delete for good",
         [&](const std::string& at) { return listThenSwap(at), PressAsUser(window.DeleteButton, true); },
         "team/report.txt", kLinkTarget},
        {"delete to the trash",
         [&](const std::string& at) { return listThenSwap(at), PressAsUser(window.DeleteButton, false); },
         "team/report.txt", kLinkTarget},
        {"rename in place",
         [&](const std::string& at) {
             listThenSwap(at);
             rg_ui::seams::TakeRecordedMessageBoxes();
             Unprivileged nobody;
             window.RenameByCellEdit(&window.FileList, RowOf(u"report.txt"), u"report.txt", u"renamed.txt");
             return LastBox();
         },
         "team/report.txt", kLinkTarget},
        {"classification's copy of the list",
         [&](const std::string& at) {
             listThenSwap(at);
             window.OnToolButton(&window.Banner, 1);
             rg_WenJianGuiLeiChuangKouLei& classify = window.ClassifyWindow;
             EXPECT_TRUE(classify.HasWindow());
             classify.UseFolderCheck.Checked = 0;
             classify.SimulateCheck.Checked = 0;
             classify.TemplateCombo.SelectByText(Path(at + "/out") + u"/[文件名]");
             SetMessagePumpForTests([] {
                 if (rg_QiaolunShuRuKuangLei& summary = GetProgramInputBox(); summary.HasWindow()) {
                     summary.DestroyWnd();
                 }
             });
             {
                 Unprivileged nobody;
                 classify.CopyRunButton.Clicked.Fire(&classify.CopyRunButton);
             }
             SetMessagePumpForTests({});
             return classify.Report;
         },
         "team/report.txt",
         kLinkTarget,
         {"notes.txt", "sub"}},
        {"gathering's copy",
         [&](const std::string& at) {
             // Swapped once the file listed before it has been copied.
             MakeFile(at + "/team/sub/report.txt", "listed");
             Own(at + "/team/sub/report.txt");
             OtherUser other(
                 [sub = Native(at + "/team/sub")] { return PlantLink(sub + "/report.txt", kDeeperLinkTarget); });
             bool swapped = false;
             SetMessagePumpForTests([&] {
                 if (!swapped && Exists(at + "/team/a.txt")) {
                     swapped = true;
                     other.Swap();
                 }
             });
             rg_ui::SetKeyStateForTests([](int key) { return key == VK_CONTROL ? 0x8000 : 0; });
             rg_ui::seams::TakeRecordedMessageBoxes();
             rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/team")}});
             rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
             {
                 Unprivileged nobody;
                 window.OnToolButton(&window.Banner, 2);
             }
             SetMessagePumpForTests({});
             rg_ui::SetKeyStateForTests({});
             EXPECT_TRUE(swapped);
             EXPECT_EQ(Read(at + "/team/a.txt"), "first");
             return LastBox();
         },
         "team/sub/report.txt", kDeeperLinkTarget},
    };
    int index = 0;
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const std::string at = "act" + std::to_string(index++);
        MakeTeam(at);
        MakeFile(at + "/team/report.txt", "listed");
        Own(at + "/team/report.txt");
        const CWString said = act.run(at);
        EXPECT_TRUE(said.Contains(kChanged)) << said.ToUtf8();
        EXPECT_EQ(LinkTarget(at + "/" + act.link), act.target);
        EXPECT_EQ(Names(at + "/out"), act.out);
        ExpectPrivateFileUntouched(at);
    }
}

// A rename run that renamed the first row to a new name and the second to
// the first's name, undone: each row is its own entry again, and acts on
// both land, as on any listed row.
TEST_F(ListedEntryActs, AnUndoneRenameRunLeavesEachRowItsOwnEntry) {
    MakeFile("u/one.txt", "one");
    MakeFile("u/two.txt", "two, longer");
    Own("u");
    List("u");
    ASSERT_EQ(window.FileList.GetRowCount(), 2);
    const CWString first = window.FileList.GetCellText(0, 0);
    ChainRenamePage chain;
    ASSERT_TRUE(chain.Create(window.FileList, u"three.txt"));
    rg_WenJianGaiMingJieMianLei& page = chain.page;
    rg_ui::seams::TakeRecordedMessageBoxes();
    {
        Unprivileged nobody;
        page.RenameButton.Clicked.Fire(&page.RenameButton);
    }
    ASSERT_EQ(Names("u"), (std::vector<std::string>{first.ToUtf8(), "three.txt"}));
    ASSERT_EQ(page.RenameLog.size(), 2u) << LastBox().ToUtf8();
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    {
        Unprivileged nobody;
        page.UndoButton.Clicked.Fire(&page.UndoButton);
    }
    const CWString undone = LastBox();
    EXPECT_TRUE(undone.StartsWith(u"撤销改名全部成功（撤销了 2 个改名）")) << undone.ToUtf8();
    EXPECT_EQ(Read("u/one.txt"), "one");
    EXPECT_EQ(Read("u/two.txt"), "two, longer");

    SelectAll();
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
    {
        Unprivileged nobody;
        window.OnListButtonRightClick(&window.DeleteButton);
    }
    const CWString deleted = window.GetCaption();
    EXPECT_TRUE(deleted.Contains(u"共 2 个文件，删除成功了 2 个")) << deleted.ToUtf8() << "\n" << LastBox().ToUtf8();
    EXPECT_EQ(Names("u"), std::vector<std::string>{});
    EXPECT_EQ(window.FileList.GetRowCount(), 0);
}

} // namespace
