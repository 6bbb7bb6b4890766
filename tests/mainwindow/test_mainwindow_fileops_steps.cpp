// The main window's acts on a folder the user chose in a shared team folder,
// run once for each step they take there, with another user's link put at
// team/sub (an ancestor of every row) or at a listed file just before that
// step: no run moves, copies, deletes or hands over a file of the user's
// private folder, every row reported done was done on the listed file, and
// every row not done is reported with its reason.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "lists/rg_QiaolunMuLuShuKuang1.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/PrintTo.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rg_ui::seams::RecordedMessageBox;
using test_support::StepSwap;
using test_support::StepWorld;

// What a row act may say of a row whose road another user changed.
const std::set<std::u16string> kRowReasons = {
    u"列表读入后这个文件夹有了变化", // a listed folder is not the one listed
    u"这个名称已不是原来的文件",     // a listed entry is not the one listed
};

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

class FileOpsSteps : public FileOpsWindowTest {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The other user passes through the test's folder to the team folder.
        ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
        world = StepWorld(Root());
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(0);      // files
        window.WalkDepthCombo.SelectIndex(1); // all sub-folders
    }

    // Reads the chosen folder into the list through the read button and its chooser.
    void List(const std::string& chosen = "team/sub") {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(chosen)}});
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    }
    int RowNamed(const char16_t* name) {
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            if (window.FileList.GetCellText(i, 0) == name) {
                return i;
            }
        }
        return -1;
    }
    // A fresh out/ and trash, team/sub listed, plan.txt and report.txt selected.
    void ListAndSelect() {
        RestartHangBound();
        std::error_code ignored;
        fs::remove_all(Native("out"), ignored);
        fs::remove_all(Native(kTrash), ignored);
        MakeFolder("out");
        List();
        ASSERT_EQ(window.FileList.GetRowCount(), 5);
        window.FileList.SelectedRows.Items() = {RowNamed(u"plan.txt"), RowNamed(u"report.txt")};
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{Path("out")}});
    }

    // Regular files below `folder` (links not followed) holding one of the
    // team's files' bytes, by name.
    std::multiset<std::string> TeamFilesIn(const std::string& folder) const {
        std::set<std::string> teamBytes;
        for (const auto& [name, bytes] : StepWorld::TeamFiles()) {
            teamBytes.insert(bytes);
        }
        std::multiset<std::string> found;
        if (!fs::is_directory(fs::symlink_status(Native(folder)))) {
            return found;
        }
        for (auto it = fs::recursive_directory_iterator(Native(folder)); it != decltype(it)(); ++it) {
            if (!it->is_symlink() && it->is_regular_file() && teamBytes.count(StepWorld::Read(it->path().string()))) {
                found.insert(it->path().filename().string());
            }
        }
        return found;
    }

    // The rows a run said it did ("成功了 N 个" in its box or the title),
    // -1 when it said nothing of the kind.
    static int DoneCount(const CWString& said) {
        const std::u16string text = said.ToU16();
        const std::size_t at = text.find(u"成功了 ");
        return at == std::u16string::npos ? -1 : std::stoi(CWString(text.substr(at + 4)).ToUtf8());
    }

    // Every failure line of `text` names a reason of `reasons`; their count.
    static int ExpectReasons(const CWString& text, const std::set<std::u16string>& reasons) {
        const auto lines = test_support::FailureLines(text.ToU16());
        for (const auto& [what, reason] : lines) {
            EXPECT_TRUE(reasons.count(reason)) << CWString(what).ToUtf8() << "：" << CWString(reason).ToUtf8();
        }
        return static_cast<int>(lines.size());
    }

    // The run's counts: its summary box where rows failed, else the title.
    CWString Counts() {
        const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
            if (box->Text.Contains(u"成功了")) {
                return box->Text;
            }
        }
        return window.GetCaption();
    }

    // Types `text` into the path box and confirms it, as the box's editor
    // does on Enter.
    void TypeIntoPathBox(const CWString& text) {
        rg_QiaolunLuJingKuang& box = window.PathBox;
        if (box.EditConfirming.Fire(&box, box.GetPath(), text) != 0) {
            return;
        }
        box.SetPath(text);
        box.PathChanged.Fire(&box);
    }
    // Every row a file of the team's below team/sub (named typedName now),
    // listed there: no name only a private folder has, no folder outside it.
    testing::AssertionResult TeamRowsOnly() {
        const std::size_t typedLength = Root().size() + 6 + typedName.size();
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            std::string name = window.FileList.GetCellText(i, 0).ToUtf8();
            if (name.ends_with(".old")) {
                name.resize(name.size() - 4); // a listed file the other user moved aside
            }
            const CWString folder = window.FileList.GetCellText(i, 4);
            if (!folder.StartsWith(Path("team/" + typedName).View()) ||
                !StepWorld::TeamFiles().count("sub" + folder.ToUtf8().substr(typedLength) + "/" + name)) {
                return testing::AssertionFailure() << "row " << folder.ToUtf8() << "/" << name;
            }
        }
        return testing::AssertionSuccess();
    }
    // Quick reads of the path box's folder, the tree reading on a click.
    void StartTypedReads() {
        window.FilterPanelShown = 0;
        if (!window.DirectoryTree.HasWindow()) {
            window.DirectoryTree.Create(&window, 6, 140, 509, 500);
        }
        if (window.DirectoryTree.IsClickToReadOn() != 1) {
            window.DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdClickToRead);
        }
    }
    bool ReadDone() { return window.QuickReadPosted == 0 && window.StartReadButton.GetCaption() == u"开始读入"; }
    // The tree at a folder beside the team's, knowing nothing below team/;
    // the list empty, the shared team/backup made.
    void PrepareTypedRead() {
        window.DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdRebuild);
        ASSERT_GE(window.DirectoryTree.GoToPath(Path("program")), 0);
        PumpMessages();
        WaitWithMessagesUntil([&] { return ReadDone(); }, 10000);
        window.FileList.ClearRows();
        if (typedName != "sub") {
            fs::rename(Native("team/sub"), Native("team/" + typedName));
        }
        ASSERT_NE(window.PathBox.GetPath(), Path("team/" + typedName));
        MakeFolder("team/backup");
        ASSERT_EQ(chmod(Native("team/backup").c_str(), 0777), 0);
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    // team/<typedName> typed into the path box, and its read done or refused.
    void TypeAndRead() {
        TypeIntoPathBox(Path("team/" + typedName));
        WaitWithMessagesUntil([&] { return ReadDone(); }, 10000);
    }
    // 全选, 复制到 team/backup, when anything is listed.
    void CopyAllToBackup(bool swapped) {
        const int rows = window.FileList.GetRowCount();
        if (rows == 0) {
            return;
        }
        window.OnListButton(&window.SelectAllButton, 0);
        EXPECT_EQ(window.FileList.SelectedRows.GetCount(), rows);
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{Path("team/backup")}});
        window.OnListButton(&window.CopyToButton, 0);
        if (!swapped) {
            EXPECT_EQ(TeamFilesIn("team/backup").size(), 5u);
        }
    }
    // Types team/<name> (team/sub renamed so) into the path box at each
    // step of which the other user renames the user's private team/mine to
    // that name: see the tests below.
    void TypeWithRenamesInto(const char* name) {
        StartTypedReads();
        typedName = name;
        // Where the box's check opens the folder in a run without the rename.
        world.Build();
        world.MakePrivateFolder("mine");
        PrepareTypedRead();
        int checkOpens = 0;
        {
            test_support::FileSteps steps(world.Team());
            TypeAndRead();
            steps.Disarm();
            std::istringstream calls(steps.Calls());
            const std::string typed = Native("team/" + typedName);
            for (std::string line; std::getline(calls, line) && checkOpens == 0;) {
                std::istringstream parts(line);
                int step = 0;
                std::string call;
                std::string path;
                parts >> step >> call >> path;
                if ((call == "open" || call == "openat") && (path == typed || path == typed + "/")) {
                    checkOpens = step;
                }
            }
            ASSERT_GT(checkOpens, 0) << steps.Calls();
        }
        int renamedAfterCheck = 0;
        const int runs = world.RunRenamingInto(
            typedName, "mine", [&] { PrepareTypedRead(); }, [&] { TypeAndRead(); },
            [&](int step, bool swapped) {
                if (swapped && step <= checkOpens) {
                    return; // the path named the private folder when the user chose it
                }
                EXPECT_TRUE(TeamRowsOnly());
                if (!swapped) {
                    EXPECT_EQ(window.FileList.GetRowCount(), 5);
                }
                renamedAfterCheck += swapped ? 1 : 0;
                CopyAllToBackup(swapped);
                EXPECT_TRUE(world.PrivateFolderWhole("mine"));
            });
        EXPECT_GT(renamedAfterCheck, 0) << "no run had the folder renamed into after the box's check";
        std::cout << "a folder typed into the path box, " << name << " renamed into: runs " << runs << "\n";
    }
    // A message box said `folder` could not be read.
    bool SaidCannotRead(const std::string& folder) {
        for (const RecordedMessageBox& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            if (box.Text.StartsWith((u"无法读入文件夹：" + Path(folder)).View())) {
                return true;
            }
        }
        return false;
    }

    StepWorld world{std::string()};
    // The team's folder the path box is typed: team/sub, or renamed so.
    std::string typedName = "sub";
};

// 读入 of the chosen team/: a read swapped at any step lists none of the
// private folder's files (diary.txt and key.txt are names only it has).
TEST_F(FileOpsSteps, ReadingListsNothingOfThePrivateFolder) {
    // The team's files as a read with nobody in its way lists them.
    std::set<std::u16string> teamRows;
    for (const auto& [name, bytes] : StepWorld::TeamFiles()) {
        teamRows.insert(Path("team/" + name).ToU16());
    }
    test_support::ShownBySwap shown; // runs that listed other than the team's files
    const std::vector<int> runs =
        world.RunEverySwap([&] { RestartHangBound(); }, [&] { List("team"); },
                           [&](const StepSwap& swap, int, bool swapped) {
                               EXPECT_EQ(RowNamed(u"diary.txt"), -1);
                               EXPECT_EQ(RowNamed(u"key.txt"), -1);
                               // The other user's links may be rows of their own: names in the team folder.
                               std::set<std::u16string> rows;
                               for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
                                   EXPECT_TRUE(window.FileList.GetCellText(i, 4).StartsWith(Path("team").View()))
                                       << window.FileList.GetCellText(i, 4).ToUtf8();
                                   rows.insert(window.FileList.GetCellText(i, 4).ToU16() + u"/" +
                                               window.FileList.GetCellText(i, 0).ToU16());
                               }
                               if (!swapped) {
                                   EXPECT_EQ(window.FileList.GetRowCount(), 5);
                               }
                               shown[swap.name] += rows != teamRows ? 1 : 0;
                           });
    EXPECT_TRUE(test_support::EachShown(shown));
    std::cout << "reading: runs " << testing::PrintToString(runs) << ", shown " << testing::PrintToString(shown)
              << "\n";
}

// A folder of the directory tree opened into the list (its menu's 读入, the
// quick read of the folder the tree holds): the files and folders read are
// the team's, never the private folder's (vault is a name only it has).
TEST_F(FileOpsSteps, OpeningATreeFolderIntoTheListListsNothingOfThePrivateFolder) {
    window.FilterPanelShown = 0;     // the quick read
    window.TypeCombo.SelectIndex(2); // files and folders
    const auto listed = [&] {
        std::set<std::u16string> names;
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            names.insert(window.FileList.GetCellText(i, 0).ToU16());
        }
        return names;
    };
    const std::set<std::u16string> teamNames{u"a1.txt", u"a2.txt",   u"a3.txt",    u"aaa",
                                             u"docs",   u"plan.txt", u"report.txt"};
    test_support::ShownBySwap shown; // runs that listed other than the team's entries
    const std::vector<int> runs = world.RunEverySwap(
        [&] {
            RestartHangBound();
            window.FileList.ClearRows();
            if (!window.DirectoryTree.HasWindow()) {
                window.DirectoryTree.Create(&window, 6, 140, 509, 500);
            }
            if (window.DirectoryTree.IsClickToReadOn() != 1) {
                window.DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdClickToRead);
            }
            // The tree lists the world as built for this run.
            window.DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdRebuild);
            ASSERT_GE(window.DirectoryTree.GoToPath(Path("team/sub")), 0);
            PumpMessages();
        },
        [&] {
            window.DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdRead);
            // The posted read taken up, and done or refused.
            WaitWithMessagesUntil(
                [&] { return window.QuickReadPosted == 0 && window.StartReadButton.GetCaption() == u"开始读入"; },
                10000);
        },
        [&](const StepSwap& swap, int, bool swapped) {
            const std::set<std::u16string> names = listed();
            EXPECT_EQ(names.count(u"vault"), 0u);
            for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
                EXPECT_TRUE(window.FileList.GetCellText(i, 4).StartsWith(Path("team/sub").View()))
                    << window.FileList.GetCellText(i, 4).ToUtf8();
            }
            if (!swapped) {
                EXPECT_EQ(names, teamNames);
            }
            shown[swap.name] += names != teamNames ? 1 : 0;
        });
    EXPECT_TRUE(test_support::EachShown(shown));
    std::cout << "tree folder into the list: runs " << testing::PrintToString(runs) << ", shown "
              << testing::PrintToString(shown) << "\n";
}

// 开始读入 of team/sub named in the folder chooser: a read swapped at any
// step lists the team's files or says why it read nothing, never a file of
// the private folder; unswapped it lists the team's five.
TEST_F(FileOpsSteps, ReadingAChosenFolderListsNothingOfThePrivateFolder) {
    int refused = 0;
    const std::vector<int> runs = world.RunEverySwap(
        [&] {
            window.FileList.ClearRows();
            rg_ui::seams::TakeRecordedMessageBoxes();
        },
        [&] { List(); },
        [&](const StepSwap& swap, int, bool swapped) {
            EXPECT_TRUE(TeamRowsOnly());
            const int rows = window.FileList.GetRowCount();
            if (!swapped) {
                EXPECT_EQ(rows, 5);
            }
            // Another user's link at the chosen folder before the read opened it.
            if (rows == 0 && swap.entry == test_support::kSwapAncestor.entry) {
                EXPECT_TRUE(SaidCannotRead("team/sub"));
                ++refused;
            }
        });
    EXPECT_GT(refused, 0) << "no run had the chosen folder swapped before the read";
    std::cout << "reading a chosen folder: runs " << testing::PrintToString(runs) << "\n";
}

// A folder typed into the path box (the tree not yet at it) is the folder
// read: the other user swaps team/sub for a link to the user's private
// folder at each step of the typing and the read, the box's check and the
// read's start included. The rows are then the team's files or none, and
// 全选, 复制到 the shared team/backup copies nothing of the user's.
TEST_F(FileOpsSteps, AFolderTypedIntoThePathBoxIsTheFolderRead) {
    StartTypedReads();
    int swappedAfterCheck = 0; // runs whose box took the path before the swap
    const std::vector<int> runs =
        world.RunEverySwap([&] { PrepareTypedRead(); }, [&] { TypeAndRead(); },
                           [&](const StepSwap& swap, int, bool swapped) {
                               EXPECT_TRUE(TeamRowsOnly());
                               if (!swapped) {
                                   EXPECT_EQ(window.FileList.GetRowCount(), 5);
                               }
                               if (swapped && swap.entry == test_support::kSwapAncestor.entry &&
                                   window.PathBox.GetPath() == Path("team/sub")) {
                                   ++swappedAfterCheck;
                               }
                               CopyAllToBackup(swapped);
                               EXPECT_TRUE(world.Safe());
                           });
    EXPECT_GT(swappedAfterCheck, 0) << "no run had team/sub swapped after the box took it";
    std::cout << "a folder typed into the path box: runs " << testing::PrintToString(runs) << "\n";
}

// The same with the user's own private folder team/mine renamed to the
// typed folder's name by the other user: a path that names it when the
// box's check opens it is the user's own choice, but once the check has
// opened the team's folder, the private one is never read in its place,
// whether the tree lists the folder or not (a hidden one: .sub).
TEST_F(FileOpsSteps, AFolderTypedIntoThePathBoxIsNotReadInAnothersPlace) {
    TypeWithRenamesInto("sub");
}

TEST_F(FileOpsSteps, AHiddenFolderTypedIntoThePathBoxIsNotReadInAnothersPlace) {
    TypeWithRenamesInto(".sub");
}

// 移动到, 复制到 and 删除 (to the trash and for good) on the rows plan.txt
// and docs/report.txt: the rows said done are done on the listed files
// (their bytes in out/ or the trash, gone from the team folder), the others
// are listed with their reason.
TEST_F(FileOpsSteps, RowActsDoTheListedFilesOrSayWhy) {
    struct Act {
        const char* name;
        std::function<void()> press;
        bool removes;      // the listed files go from the team folder
        const char* lands; // where the done rows' bytes land, or nullptr
    };
    const Act acts[] = {
        {"移动到", [&] { window.OnListButton(&window.MoveToButton, 0); }, true, "out"},
        {"复制到", [&] { window.OnListButton(&window.CopyToButton, 0); }, false, "out"},
        {"删除 to the trash", [&] { window.OnListButton(&window.DeleteButton, 0); }, true, "home/.local/share/Trash"},
        {"删除 for good", [&] { window.OnListButtonRightClick(&window.DeleteButton); }, true, nullptr},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        test_support::ShownBySwap refused;
        const std::vector<int> runs =
            world.RunEverySwap([&] { ListAndSelect(); }, act.press,
                               [&](const StepSwap& swap, int, bool swapped) {
                                   const CWString said = Counts();
                                   const int done = DoneCount(said);
                                   ASSERT_GE(done, 0) << said.ToUtf8();
                                   refused[swap.name] += done < 2 ? 1 : 0;
                                   EXPECT_EQ(ExpectReasons(said, kRowReasons), 2 - done) << said.ToUtf8();
                                   if (!swapped) {
                                       EXPECT_EQ(done, 2) << said.ToUtf8();
                                   }
                                   EXPECT_EQ(TeamFilesIn("team").size(), act.removes ? 5u - done : 5u);
                                   if (act.lands) {
                                       EXPECT_EQ(TeamFilesIn(act.lands).size(), static_cast<std::size_t>(done));
                                   }
                               });
        EXPECT_TRUE(test_support::EachShown(refused));
        std::cout << act.name << ": runs " << testing::PrintToString(runs) << ", refused "
                  << testing::PrintToString(refused) << "\n";
    }
}

// Rows that no listing of their folder gave on its own: the first file of a
// duplicate group (its row comes when a later file finds it), a row of the
// comparison that follows a walk, and a file dropped on the list or on
// 开始读入. The other user renames the user's
// private folder team/sub/mywork to the row's name just before each step of
// an act on the row: the act does the listed file or says why, and the
// private folder is neither removed, trashed, moved nor copied.
class RowSourceSteps : public FileOpsSteps {
protected:
    struct Source {
        const char* name;
        std::function<void()> add; // puts plan.txt in the list
    };
    std::vector<Source> Sources() {
        const std::vector<CWString> dropped = {Path("team/sub/plan.txt")};
        return {
            {"the first file of a duplicate group",
             [this] {
                 // plan.txt.bak finds plan.txt: both are listed, plan.txt second.
                 std::ofstream(Native("team/sub/plan.txt.bak")) << StepWorld::TeamFiles().at("sub/plan.txt");
                 reader_test::Choose(window.DuplicateSwitchGroup, 1); // MD5
                 window.DuplicateListingCombo.SelectIndex(1);         // 列出所有
                 window.WalkDepthCombo.SelectIndex(0);
                 List();
                 reader_test::Choose(window.DuplicateSwitchGroup, 0);
                 EXPECT_EQ(RowNamed(u"plan.txt"), 1);
             }},
            {"a row of the 文件名 comparison",
             [this] {
                 // plan.md has plan.txt's main name: both are listed after the walk.
                 std::ofstream(Native("team/sub/plan.md")) << "notes on the plan";
                 reader_test::Choose(window.DuplicateSwitchGroup, 3); // 文件名
                 window.DuplicateListingCombo.SelectIndex(1);         // 列出所有
                 window.SimilarityCombo.SelectIndex(0);               // 100%
                 window.WalkDepthCombo.SelectIndex(0);
                 List();
                 reader_test::Choose(window.DuplicateSwitchGroup, 0);
                 EXPECT_EQ(window.FileList.GetRowCount(), 2);
             }},
            {"a file dropped on the list",
             [this, dropped] { window.FileList.FilesDropped.Fire(&window.FileList, dropped); }},
            {"a file dropped on 开始读入",
             [this, dropped] { window.StartReadButton.FilesDropped.Fire(&window.StartReadButton, dropped); }},
        };
    }
    // A fresh out/ and trash, plan.txt put in the list by `source` and selected.
    void AddAndSelect(const Source& source) {
        RestartHangBound();
        std::error_code ignored;
        fs::remove_all(Native("out"), ignored);
        fs::remove_all(Native(kTrash), ignored);
        MakeFolder("out");
        window.FileList.ClearRows();
        source.add();
        ASSERT_GE(RowNamed(u"plan.txt"), 0) << source.name;
        window.FileList.SelectedRows.Items() = {RowNamed(u"plan.txt")};
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{Path("out")}});
    }
    // The team's regular files with plan.txt's bytes below `folder`.
    std::size_t PlansIn(const std::string& folder) const {
        const std::multiset<std::string> found = TeamFilesIn(folder);
        return found.count("plan.txt") + found.count("plan.txt.bak") + found.count("plan.txt.old");
    }
};

TEST_F(RowSourceSteps, ActsOnThemDoTheListedFileOrSayWhy) {
    struct Act {
        const char* name;
        std::function<void()> press;
        const char* lands; // where a done row's copy lands; nullptr: the listed file goes
    };
    // One act that removes, one that reads through: the trash and 移动到
    // check the row's entry as these do.
    const Act acts[] = {
        {"删除 for good", [&] { window.OnListButtonRightClick(&window.DeleteButton); }, nullptr},
        {"复制到", [&] { window.OnListButton(&window.CopyToButton, 0); }, "out"},
    };
    for (const Source& source : Sources()) {
        for (const Act& act : acts) {
            SCOPED_TRACE(std::string(source.name) + ", " + act.name);
            std::size_t plans = 0; // in team/ before the act
            int refused = 0;
            const int runs = world.RunRenamingInto(
                "sub/plan.txt", "sub/mywork",
                [&] {
                    AddAndSelect(source);
                    plans = PlansIn("team");
                },
                act.press,
                [&](int, bool swapped) {
                    const CWString said = Counts();
                    const int done = DoneCount(said);
                    ASSERT_GE(done, 0) << said.ToUtf8();
                    EXPECT_EQ(ExpectReasons(said, kRowReasons), 1 - done) << said.ToUtf8();
                    if (!swapped) {
                        EXPECT_EQ(done, 1) << said.ToUtf8();
                    }
                    refused += done == 0 ? 1 : 0;
                    EXPECT_EQ(PlansIn("team"), act.lands ? plans : plans - done);
                    if (act.lands) {
                        EXPECT_EQ(PlansIn(act.lands), static_cast<std::size_t>(done));
                    }
                });
            std::cout << source.name << ", " << act.name << ": runs " << runs << ", refused " << refused << "\n";
            EXPECT_GT(refused, 0) << "no run refused the row with the private folder at its name";
        }
    }
}

// Without any race: the private folder renamed to the name of a duplicate
// group's first file after the read, 删除 for good of that row is refused.
TEST_F(RowSourceSteps, DeletingTheFirstFileOfADuplicateGroupSwappedAfterTheReadIsRefused) {
    world.Build();
    world.MakePrivateFolder("sub/mywork");
    AddAndSelect(Sources().front());
    {
        test_support::OtherUsersLinks other(test_support::kOtherUser);
        ASSERT_TRUE(other.RenameInto(Native("team/sub/plan.txt"), Native("team/sub/mywork")));
    }
    window.OnListButtonRightClick(&window.DeleteButton);
    const CWString said = Counts();
    EXPECT_EQ(DoneCount(said), 0) << said.ToUtf8();
    const auto lines = test_support::FailureLines(said.ToU16());
    ASSERT_EQ(lines.size(), 1u) << said.ToUtf8();
    EXPECT_EQ(lines[0].second, u"这个名称已不是原来的文件") << said.ToUtf8();
    EXPECT_TRUE(world.PrivateFolderWhole("sub/mywork"));
    EXPECT_EQ(StepWorld::Read(Native("team/sub/plan.txt.old")), "team plan");
}

// A name typed over a row (report.txt → renamed.txt) renames the listed
// file or says why.
TEST_F(FileOpsSteps, RenamingARowInPlaceRenamesTheListedFileOrSaysWhy) {
    int row = -1;
    test_support::ShownBySwap refused;
    const std::vector<int> runs = world.RunEverySwap(
        [&] {
            ListAndSelect();
            row = RowNamed(u"report.txt");
        },
        [&] { window.RenameByCellEdit(&window.FileList, row, u"report.txt", u"renamed.txt"); },
        [&](const StepSwap& swap, int, bool swapped) {
            const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
            const std::multiset<std::string> team = TeamFilesIn("team");
            if (boxes.empty()) {
                EXPECT_EQ(team.count("renamed.txt"), 1u);
                EXPECT_EQ(team.count("report.txt"), 0u);
                return;
            }
            ++refused[swap.name];
            EXPECT_TRUE(swapped) << boxes.back().Text.ToUtf8();
            EXPECT_EQ(team.count("renamed.txt"), 0u);
            const std::u16string text = boxes.back().Text.ToU16();
            EXPECT_TRUE(text.starts_with(u"改名失败：")) << boxes.back().Text.ToUtf8();
            const std::u16string reason = text.substr(text.rfind(u"\r\n") + 2);
            EXPECT_TRUE(kRowReasons.count(reason)) << boxes.back().Text.ToUtf8();
        });
    EXPECT_TRUE(test_support::EachShown(refused));
    std::cout << "rename in place: runs " << testing::PrintToString(runs) << ", refused "
              << testing::PrintToString(refused) << "\n";
}

// A rename run over the rows renames the listed report.txt or says why.
TEST_F(FileOpsSteps, ARenameRunRenamesTheListedFileOrSaysWhy) {
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
    rg_WenJianGaiMingJieMianLei page;
    page.FileList = &window.FileList;
    page.Panels[RenameNumbering] = std::make_unique<RenameReportRule>();
    ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));
    test_support::ShownBySwap refused;
    const std::vector<int> runs =
        world.RunEverySwap([&] { ListAndSelect(); }, [&] { page.RenameButton.Clicked.Fire(&page.RenameButton); },
                           [&](const StepSwap& swap, int, bool swapped) {
                               const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                               const CWString said = boxes.empty() ? CWString() : boxes.back().Text;
                               const std::multiset<std::string> team = TeamFilesIn("team");
                               const int failed = ExpectReasons(said, kRowReasons);
                               if (team.count("renamed.txt") == 1) {
                                   EXPECT_EQ(team.count("report.txt"), 0u);
                                   EXPECT_EQ(failed, 0) << said.ToUtf8();
                               } else {
                                   ++refused[swap.name];
                                   EXPECT_TRUE(swapped);
                                   // The report, aside as report.txt.old where the other user put a link at its name.
                                   EXPECT_EQ(team.count("report.txt") + team.count("report.txt.old"), 1u);
                                   EXPECT_EQ(failed, 1) << said.ToUtf8();
                               }
                           });
    EXPECT_TRUE(test_support::EachShown(refused));
    std::cout << "rename run: runs " << testing::PrintToString(runs) << ", refused " << testing::PrintToString(refused)
              << "\n";
}

// 撤销 of a rename run (report.txt → renamed.txt) while the other user
// renames the user's private folder team/sub/docs/mywork to renamed.txt, moving
// the report aside, at each step of the undo: the private folder never
// takes the old name; an undo that did not take the report back says why.
TEST_F(FileOpsSteps, UndoingARenameRunNeverRenamesAnotherRenamedToItsName) {
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
    rg_WenJianGaiMingJieMianLei page;
    page.FileList = &window.FileList;
    page.Panels[RenameNumbering] = std::make_unique<RenameReportRule>();
    ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));
    int asideAfterStamp = 0; // runs whose swap came after the undo's own look
    const int runs = world.RunRenamingInto(
        "sub/docs/renamed.txt", "sub/docs/mywork",
        [&] {
            // The private folder's work.md is listed too; the rule names only report.txt.
            List();
            rg_ui::seams::TakeRecordedMessageBoxes();
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
            page.RenameButton.Clicked.Fire(&page.RenameButton);
            ASSERT_EQ(StepWorld::Read(Native("team/sub/docs/renamed.txt")), "team report");
            rg_ui::seams::TakeRecordedMessageBoxes();
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        },
        [&] { page.UndoButton.Clicked.Fire(&page.UndoButton); },
        [&](int, bool swapped) {
            const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
            struct stat st {};
            const bool privateThere =
                lstat(Native("team/sub/docs/report.txt").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            EXPECT_FALSE(privateThere) << "the private folder took the old name";
            if (StepWorld::Read(Native("team/sub/docs/report.txt")) == "team report") {
                return; // undone before the other user came
            }
            EXPECT_TRUE(swapped);
            if (StepWorld::Read(Native("team/sub/docs/renamed.txt.old")) == "team report" &&
                !std::any_of(boxes.begin(), boxes.end(), [](const RecordedMessageBox& box) {
                    return box.Text.Contains(u"已不是改名时的那个文件");
                })) {
                ++asideAfterStamp;
            }
        });
    EXPECT_GT(asideAfterStamp, 0);
    std::cout << "undo, a private folder renamed in: runs " << runs << ", " << asideAfterStamp
              << " after the undo's look\n";
}

// 一键归父 into the chosen team/, moving or copying: what is gathered from
// the folders below it (sub/, its docs/ and aaa/) is the team's, into the
// folder chosen, and what was not is said why. A link the other user put
// in may be gathered as the link it is, never as what it names.
TEST_F(FileOpsSteps, GatheringGathersTheChosenFoldersFilesOrSaysWhy) {
    window.PatternCombo.AddItem(CWString(u"*.*"));
    window.PatternCombo.SelectByText(CWString(u"*.*"));
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        rg_ui::SetKeyStateForTests([copy](int key) { return copy && key == VK_CONTROL ? 0x8000 : 0; });
        test_support::ShownBySwap shown; // runs that gathered other than the five team files
        const std::vector<int> runs = world.RunEverySwap(
            [&] {
                RestartHangBound();
                rg_ui::seams::TakeRecordedMessageBoxes();
                rg_ui::seams::ScriptFileDialogAnswers({{Path("team")}});
                rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
            },
            [&] { window.OnToolButton(&window.Banner, 2); },
            [&](const StepSwap& swap, int, bool swapped) {
                const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                ASSERT_FALSE(boxes.empty());
                const CWString said = boxes.back().Text;
                const std::u16string text = said.ToU16();
                const std::size_t at = text.find(u"了 ");
                ASSERT_NE(at, std::u16string::npos) << said.ToUtf8();
                const int gathered = std::stoi(CWString(text.substr(at + 2)).ToUtf8());
                const int failed = ExpectReasons(said, kRowReasons);
                if (!swapped) {
                    EXPECT_EQ(gathered, 5) << said.ToUtf8();
                    EXPECT_EQ(failed, 0) << said.ToUtf8();
                }
                // What was gathered lies directly in team/ (beside sub, which
                // may be the other user's link, and sub.old).
                int direct = 0;
                int links = 0;
                for (const auto& entry : fs::directory_iterator(Native("team"))) {
                    const std::string name = entry.path().filename().string();
                    if (name != "sub" && name != "sub.old" && !fs::is_directory(fs::symlink_status(entry.path()))) {
                        ++direct;
                        links += entry.is_symlink() ? 1 : 0;
                    }
                }
                EXPECT_EQ(direct, gathered) << said.ToUtf8();
                shown[swap.name] += gathered != 5 || failed != 0 || links != 0 ? 1 : 0;
                EXPECT_EQ(TeamFilesIn("team").size(), copy ? 5u + gathered - links : 5u) << said.ToUtf8();
            });
        rg_ui::SetKeyStateForTests({});
        EXPECT_TRUE(test_support::EachShown(shown));
        std::cout << (copy ? "gather copying" : "gather moving") << ": runs " << testing::PrintToString(runs)
                  << ", shown " << testing::PrintToString(shown) << "\n";
    }
}

// A folder deleted for good whose rest cannot go (a folder inside of
// another's, which the user may not empty), its 255-byte name "稿…稿"
// taken by a new folder while the delete runs, at every step it takes: the
// rest goes back beside that name, as "稿…稿 (1)" with its last characters
// cut so the number fits, and the summary says why it failed and where the
// rest went, not only the name that another folder holds now.
TEST_F(FileOpsSteps, ADeleteForGoodWhoseRestWentBesideItsTakenLongNameSaysWhere) {
    constexpr uid_t kNobody = 65534;
    std::string name;
    for (int k = 0; k < 85; ++k) {
        name += "\xe7\xa8\xbf"; // 稿
    }
    ASSERT_EQ(name.size(), 255u);
    const std::string beside = name.substr(0, 83 * 3) + " (1)"; // 253 bytes: no character cut
    const std::string folder = Native("d");
    // Folders listed, of the chosen folder alone; as SetUp chose afterwards.
    struct Restore {
        rg_ZhuChuangKouLei& window;
        ~Restore() {
            window.TypeCombo.SelectIndex(0);
            window.WalkDepthCombo.SelectIndex(1);
        }
    } restore{window};
    window.TypeCombo.SelectIndex(2);      // files and folders
    window.WalkDepthCombo.SelectIndex(0); // this level
    bool madeAnew = false;                // a folder made at the name while the delete ran
    int landed = 0;
    CWString said;
    const int runs = test_support::RunAtEveryStep(
        folder,
        [&] {
            madeAnew = false;
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            MakeFile("d/" + name + "/mine.txt", "the user's");
            MakeFile("d/" + name + "/theirs/kept.txt", "another's"); // root's: the user may not remove it
            for (const std::string& own : {std::string("d"), "d/" + name, "d/" + name + "/mine.txt"}) {
                ASSERT_EQ(lchown(Native(own).c_str(), kNobody, kNobody), 0) << own;
            }
            List("d"); // the folder's row, listed
            ASSERT_EQ(window.FileList.GetRowCount(), 1);
            window.FileList.SelectedRows.Items() = {0};
        },
        [&] { said = PressAsUser(window.PermanentDeleteButton, false); },
        [&] {
            if (madeAnew || test_support::EntryStartingWith(folder, ".~yimingfang-remove-").empty() ||
                fs::exists(Native("d/" + name))) {
                return;
            }
            madeAnew = true;
            fs::create_directory(Native("d/" + name));
        },
        [&](int step, bool) {
            SCOPED_TRACE("made anew before step " + std::to_string(step));
            if (!madeAnew || !fs::exists(Native("d/" + beside))) {
                return;
            }
            ++landed;
            EXPECT_EQ(Read("d/" + beside + "/theirs/kept.txt"), "another's");
            EXPECT_TRUE(fs::is_empty(Native("d/" + name))) << "the new folder at the name is another's";
            EXPECT_TRUE(said.StartsWith(u"共 1 个文件，删除成功了 0 个。")) << said.ToUtf8();
            const CWString line = u"\r\n" + Path("d/" + name) + u"：没有权限；剩下的放在了旁边的 " +
                                  Path("d/" + beside) + u"（原来的名称已被占用）";
            EXPECT_TRUE(said.EndsWith(line)) << said.ToUtf8();
        });
    std::cout << "runs " << runs << ", landed beside " << landed << "\n";
    EXPECT_GT(landed, 0) << "no run made the name anew while the delete ran";
}

} // namespace
