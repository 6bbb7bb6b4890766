// A row whose entry is gone and whose inode number a new folder of the
// user's took. The other user's proj/ in a team folder both may write (not
// sticky) is listed as a row; the other user removes it, the user makes a
// folder of their own beside it, which takes its number (as ext4 gives it
// to the next entry made there), and the other user renames that folder to
// proj: no race is needed. Every act on the row is refused with its reason,
// and the user's folder stays whole. So too where proj/ is private (0700)
// and the folder that took its number is another private one of the other
// user's: neither may the user read. On an ext4 disk of the test's own, in
// a mount namespace of its own: one whose inodes keep birth times, and one
// whose inodes have no room for them (-I 128), where the generation each
// inode gets when made tells the entries apart.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ui/CWinForm.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/MappedNamesRule.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534; // "nobody": the user of the program
constexpr const char16_t* kChanged = u"这个名称已不是原来的文件";

// The disk's inode size in bytes.
class ReusedNumberActs : public FileOpsWindowTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        if (geteuid() != 0) {
            GTEST_SKIP() << "acting as two users needs root";
        }
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(2); // files and folders
        window.PatternCombo.AddItem(CWString(u"*.*"));
        window.PatternCombo.SelectByText(CWString(u"*.*"));
        ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
        for (const char* mine : {"home", "program"}) {
            Own(mine);
        }
        // The team's disk, and the user's folder on the disk the test's folder is on.
        MakeFolder("disk");
        ASSERT_TRUE(mounts.Ext4(Native("disk.img"), Native("disk"), "16M", GetParam()));
        MakeFolder("elsewhere");
        Own("elsewhere");
    }
    void TearDown() override {
        mounts.UnmountAll();
        FileOpsWindowTest::TearDown();
    }
    // Gives `name` and all below it to the user.
    void Own(const std::string& name) const {
        ASSERT_EQ(lchown(Native(name).c_str(), kUser, kUser), 0);
        if (fs::is_directory(fs::symlink_status(Native(name)))) {
            for (const auto& entry : fs::recursive_directory_iterator(Native(name))) {
                ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0);
            }
        }
    }
    // Under `at` on the disk: team/ (0777, not sticky) holding the other
    // user's proj/ with their plan.txt; the user's out/.
    void MakeTeam(const std::string& at) const {
        MakeFile(at + "/team/proj/plan.txt", "their plan");
        MakeFolder(at + "/out");
        Own(at + "/out");
        ASSERT_EQ(chmod(Native(at + "/team").c_str(), 0777), 0);
        for (const char* theirs : {"/team/proj", "/team/proj/plan.txt"}) {
            ASSERT_EQ(lchown(Native(at + theirs).c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
        }
    }
    // Reads `folder` into the list as the user, through the read button.
    void List(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(folder)}});
        Unprivileged nobody;
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    }
    // The user's folder at `folder`: the user's real folder of inode
    // `inode`, holding just a.txt and b.txt with their bytes.
    testing::AssertionResult UsersFolderWhole(const std::string& folder, ino_t inode) const {
        struct stat st {};
        if (lstat(Native(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_ino != inode ||
            st.st_uid != kUser) {
            return testing::AssertionFailure() << folder << " is no longer the user's folder";
        }
        if (Names(folder) != std::vector<std::string>{"a.txt", "b.txt"} || Read(folder + "/a.txt") != "mine a" ||
            Read(folder + "/b.txt") != "mine b") {
            return testing::AssertionFailure() << folder << " holds " << testing::PrintToString(Names(folder));
        }
        return testing::AssertionSuccess();
    }

    using Fill = std::function<void(const std::string& folder)>;
    using Whole = std::function<testing::AssertionResult(const std::string& folder, ino_t inode)>;
    // Runs each act on the row proj of a fresh team folder, once its number
    // went to a folder that `fill` filled: one of the user's, or with
    // `theirsPrivate` (proj/ private too) one made here as root that `fill`
    // makes the other user's, private. `whole` checks that folder at proj.
    void EveryActIsRefused(bool theirsPrivate, const Fill& fill, const Whole& whole) {
        CWinForm form;
        ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
        rg_WenJianGaiMingJieMianLei page;
        page.FileList = &window.FileList;
        auto rule = std::make_unique<MappedNamesRule>();
        rule->names = {{u"proj", u"renamed"}};
        page.Panels[RenameNumbering] = std::move(rule);
        ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));

        struct Act {
            const char* name;
            // Runs the act on the selected row proj of `at`/team; what it said.
            std::function<CWString(const std::string& at)> run;
        } const acts[] = {
            {"delete for good", [&](const std::string&) { return PressAsUser(window.DeleteButton, true); }},
            {"delete to the trash", [&](const std::string&) { return PressAsUser(window.DeleteButton, false); }},
            {"move on the disk",
             [&](const std::string& at) {
                 rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/out")}});
                 return PressAsUser(window.MoveToButton, false);
             }},
            {"move onto another disk",
             [&](const std::string&) {
                 rg_ui::seams::ScriptFileDialogAnswers({{Path("elsewhere")}});
                 return PressAsUser(window.MoveToButton, false);
             }},
            {"copy",
             [&](const std::string& at) {
                 rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/out")}});
                 return PressAsUser(window.CopyToButton, false);
             }},
            {"rename run",
             [&](const std::string&) {
                 rg_ui::seams::TakeRecordedMessageBoxes();
                 rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
                 Unprivileged nobody;
                 page.RenameButton.Clicked.Fire(&page.RenameButton);
                 return LastBox();
             }},
            {"a name typed over the row",
             [&](const std::string&) {
                 rg_ui::seams::TakeRecordedMessageBoxes();
                 Unprivileged nobody;
                 window.RenameByCellEdit(&window.FileList, 0, u"proj", u"renamed");
                 return LastBox();
             }},
        };
        test_support::OtherUsersLinks other(test_support::kOtherUser);
        int index = 0;
        for (const Act& act : acts) {
            SCOPED_TRACE(act.name);
            const std::string at = "disk/act" + std::to_string(index++);
            MakeTeam(at);
            if (theirsPrivate) {
                ASSERT_EQ(chmod(Native(at + "/team/proj/plan.txt").c_str(), 0600), 0);
                ASSERT_EQ(chmod(Native(at + "/team/proj").c_str(), 0700), 0);
            }
            List(at + "/team");
            ASSERT_EQ(window.FileList.GetRowCount(), 1);
            ASSERT_EQ(window.FileList.GetCellText(0, 0), u"proj");
            window.FileList.SelectedRows.Items() = {0};
            ino_t taken = 0;
            std::string why;
            {
                std::optional<Unprivileged> nobody;
                if (!theirsPrivate) {
                    nobody.emplace();
                }
                taken = test_support::PutNumberTakerAt(other, Native(at + "/team/proj"), {"plan.txt"}, fill, why);
            }
            ASSERT_NE(taken, 0u) << why;
            const CWString said = act.run(at);
            EXPECT_TRUE(said.Contains(kChanged)) << said.ToUtf8();
            EXPECT_TRUE(whole(at + "/team/proj", taken));
            EXPECT_EQ(Names(at + "/team"), std::vector<std::string>{"proj"});
            EXPECT_EQ(Names(at + "/out"), std::vector<std::string>{});
            EXPECT_EQ(Names("elsewhere"), std::vector<std::string>{});
            for (const std::string& trash : {std::string(kTrash) + "/files", std::string("disk/.Trash-65534/files")}) {
                EXPECT_EQ(Exists(trash) ? Names(trash) : std::vector<std::string>{}, std::vector<std::string>{});
            }
        }
    }

    PrivateMounts mounts;
};

// 彻底删除, 删除, 移动到 (on the disk and onto another), 复制到, a rename
// run and a name typed over the row: each refuses the row with the reason,
// and the user's folder at its name stays whole, nothing landing anywhere.
TEST_P(ReusedNumberActs, EveryActOnARowWhoseNumberAFolderOfTheUsersTookIsRefused) {
    EveryActIsRefused(
        false,
        [](const std::string& folder) {
            std::ofstream(folder + "/a.txt") << "mine a";
            std::ofstream(folder + "/b.txt") << "mine b";
        },
        [this](const std::string& folder, ino_t inode) { return UsersFolderWhole(folder, inode); });
}

// The same where the user may read neither the listed proj/ nor the folder
// that took its number, another private one of the other user's: each act
// refuses the row with the reason, and their folder stays whole.
TEST_P(ReusedNumberActs, EveryActOnAPrivateRowWhoseNumberAnotherPrivateFolderTookIsRefused) {
    EveryActIsRefused(
        true,
        [](const std::string& folder) {
            const std::string secret = folder + "/secret.txt";
            std::ofstream(secret) << "their secret";
            for (const std::string& theirs : {secret, folder}) {
                EXPECT_EQ(chown(theirs.c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
            }
            EXPECT_EQ(chmod(secret.c_str(), 0600), 0);
            EXPECT_EQ(chmod(folder.c_str(), 0700), 0);
        },
        [this](const std::string& folder, ino_t inode) {
            struct stat st {};
            if (lstat(Native(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_ino != inode ||
                st.st_uid != test_support::kOtherUser || (st.st_mode & 07777) != 0700) {
                return testing::AssertionFailure() << folder << " is no longer the other user's private folder";
            }
            if (Names(folder) != std::vector<std::string>{"secret.txt"} ||
                Read(folder + "/secret.txt") != "their secret") {
                return testing::AssertionFailure() << folder << " holds " << testing::PrintToString(Names(folder));
            }
            return testing::AssertionSuccess();
        });
}

INSTANTIATE_TEST_SUITE_P(Disks, ReusedNumberActs, testing::Values(256, 128),
                         [](const testing::TestParamInfo<int>& disk) {
                             return disk.param == 256 ? std::string("WithBirthTimes")
                                                      : std::string("WithoutBirthTimes");
                         });

} // namespace
