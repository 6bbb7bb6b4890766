// A row the window moved is the entry the move put there. The target is
// another user's shared folder (anyone may write it, not sticky) holding the
// user's private folder mine/; just after the moved file lands there, at
// each step the act takes from then on, the other user renames it aside and
// renames mine/ to its name. A delete for good of the moved row is then
// refused, and mine/ stays whole. 移动到 on one file system and onto
// another (a tmpfs), 一键归父 and 文件归类. Runs in a mount namespace of its
// own.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rg_ui::seams::RecordedMessageBox;
using test_support::StepWorld;

constexpr const char* kPlanBytes = "the moved plan";
constexpr const char* kWorkBytes = "SECRET-work-41c2";

class MovedRowSteps : public FileOpsWindowTest {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        if (geteuid() != 0) {
            GTEST_SKIP() << "acting as two users needs root";
        }
        // The other user passes through the test's folder to the shared folders.
        ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(0);      // files
        window.WalkDepthCombo.SelectIndex(0); // the chosen folder only
        MakeFolder("team");
        MakeFolder("teamfs");
        ASSERT_TRUE(mounts.Tmpfs(Native("teamfs"), "4m"));
    }
    void TearDown() override {
        rg_ui::SetKeyStateForTests({});
        mounts.UnmountAll();
        FileOpsWindowTest::TearDown();
    }

    // `shared` emptied (it may be a mount point) and open to everyone, not
    // sticky; the user's file `source`; the user's private folder `mine`
    // there (0700, holding work.md), which the other user may rename but
    // neither read nor remove.
    void Build(const std::string& shared, const std::string& source, const std::string& mine) {
        std::error_code ignored;
        fs::remove_all(Native("src"), ignored);
        fs::create_directories(Native(shared));
        for (const auto& entry : fs::directory_iterator(Native(shared))) {
            fs::remove_all(entry.path());
        }
        ASSERT_EQ(chmod(Native(shared).c_str(), 0777), 0);
        MakeFile(source, kPlanBytes);
        MakeFile(mine + "/work.md", kWorkBytes);
        ASSERT_EQ(chmod(Native(mine + "/work.md").c_str(), 0600), 0);
        ASSERT_EQ(chmod(Native(mine).c_str(), 0700), 0);
        window.FileList.ClearRows();
        rg_ui::seams::TakeRecordedMessageBoxes();
    }

    // Reads `folder` into the list through the read button and its chooser.
    void List(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(folder)}});
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
        ASSERT_EQ(window.FileList.GetRowCount(), 1) << folder;
        ASSERT_EQ(window.FileList.GetCellText(0, 0), u"plan.txt");
    }

    // The private folder is whole wherever it is now: one real folder below
    // the test's folder, the user's and 0700, holding just work.md with its
    // bytes; no other file holds those bytes (links are not followed).
    testing::AssertionResult PrivateFolderWhole() const {
        std::vector<std::string> found;
        for (auto it = fs::recursive_directory_iterator(Root()); it != decltype(it)(); ++it) {
            struct stat st {};
            if (lstat(it->path().c_str(), &st) != 0) {
                continue;
            }
            if (S_ISREG(st.st_mode) && Read(fs::relative(it->path(), Root()).string()) == kWorkBytes &&
                it->path().filename() != "work.md") {
                return testing::AssertionFailure() << it->path() << " holds the private folder's bytes";
            }
            if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700 || st.st_uid != geteuid()) {
                continue;
            }
            std::vector<std::string> names;
            for (const auto& inside : fs::directory_iterator(it->path())) {
                names.push_back(inside.path().filename().string());
            }
            const std::string work = (it->path() / "work.md").string();
            struct stat file {};
            if (names == std::vector<std::string>{"work.md"} && lstat(work.c_str(), &file) == 0 &&
                S_ISREG(file.st_mode) && StepWorld::Read(work) == kWorkBytes) {
                found.push_back(it->path().string());
            }
        }
        if (found.size() != 1) {
            return testing::AssertionFailure() << "private folders found: " << testing::PrintToString(found);
        }
        return testing::AssertionSuccess();
    }

    // The rows a run said it did ("成功了 N 个"), -1 when it said nothing of the kind.
    static int DoneCount(const CWString& said) {
        const std::u16string text = said.ToU16();
        const std::size_t at = text.find(u"成功了 ");
        return at == std::u16string::npos ? -1 : std::stoi(CWString(text.substr(at + 4)).ToUtf8());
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

    // The step of the rename that puts the moved entry at `landed` (a name
    // below the test's folder), from a run's calls; 0 when there is none.
    int LandingStep(const std::string& calls, const std::string& landed) const {
        std::istringstream lines(calls);
        const std::string tail = " -> " + Native(landed);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            int step = 0;
            std::string call;
            words >> step >> call;
            if (call.starts_with("rename") && line.size() > tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
                return step;
            }
        }
        return 0;
    }

    struct Act {
        const char* name;
        std::string shared;            // the other user's folder the file lands in
        std::string mine;              // the user's private folder there
        std::string source;            // the listed file, the only one of its folder
        std::string landed;            // where the file lands
        std::function<void()> prepare; // after the world is built and listed
        std::function<void()> press;   // the act
        std::function<bool()> said;    // the act said the row was moved
    };

    // Runs `act` once without the other user to find the step its file
    // lands at (the steps counted are those in the shared folder, so nothing
    // the window does elsewhere shifts them), then once for each step after
    // that, the other user's swap
    // just before it, until a run takes no such step; each run ends with a
    // delete for good of the row. The number of runs whose move said done
    // and whose swap came after it: in each, the delete was refused.
    int RunAfterLanding(const Act& act) {
        SCOPED_TRACE(act.name);
        Build(act.shared, act.source, act.mine);
        List(fs::path(act.source).parent_path().string());
        act.prepare();
        int landing = 0;
        {
            test_support::FileSteps steps(Native(act.shared));
            act.press();
            steps.Disarm();
            landing = LandingStep(steps.Calls(), act.landed);
            EXPECT_GT(landing, 0) << "no rename to " << act.landed << " among:\n" << steps.Calls();
        }
        EXPECT_TRUE(act.said());
        EXPECT_EQ(StepWorld::Read(Native(act.landed)), kPlanBytes);
        if (landing == 0) {
            return 0;
        }
        test_support::OtherUsersLinks other(test_support::kOtherUser);
        int refusedAfterDone = 0;
        for (int step = landing + 1; step < landing + 400; ++step) {
            SCOPED_TRACE("swapped before step " + std::to_string(step) + " (landed at " + std::to_string(landing) +
                         ")");
            Build(act.shared, act.source, act.mine);
            List(fs::path(act.source).parent_path().string());
            act.prepare();
            bool renamed = false;
            test_support::FileSteps steps(Native(act.shared));
            steps.Before(step, [&] { renamed = other.RenameInto(Native(act.landed), Native(act.mine)); });
            act.press();
            steps.Disarm();
            if (!steps.Reached()) {
                break; // the act took no step this late
            }
            // The swap happened: the user's folder stood at the name the file landed at.
            if (!renamed) {
                ADD_FAILURE() << "the other user could not rename the private folder in:\n" << steps.Calls();
                break;
            }
            const bool done = act.said();
            rg_ui::seams::TakeRecordedMessageBoxes();
            // The user deletes the row for good.
            if (window.FileList.GetRowCount() != 1) {
                ADD_FAILURE() << "rows: " << window.FileList.GetRowCount();
                break;
            }
            window.FileList.SelectedRows.Items() = {0};
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
            window.OnListButtonRightClick(&window.DeleteButton);
            const CWString deleted = Counts();
            EXPECT_TRUE(PrivateFolderWhole()) << deleted.ToUtf8() << "\n" << steps.Calls();
            if (done) {
                // The row is the moved file, now aside: the name holds the user's folder.
                EXPECT_EQ(DoneCount(deleted), 0) << deleted.ToUtf8();
                const auto lines = test_support::FailureLines(deleted.ToU16());
                EXPECT_EQ(lines.size(), 1u) << deleted.ToUtf8();
                for (const auto& line : lines) {
                    EXPECT_EQ(line.second, u"这个名称已不是原来的文件") << deleted.ToUtf8();
                }
                EXPECT_EQ(StepWorld::Read(Native(act.landed + ".old")), kPlanBytes);
                ++refusedAfterDone;
            }
        }
        std::cout << act.name << ": landed at step " << landing << ", " << refusedAfterDone
                  << " runs swapped after a done move\n";
        return refusedAfterDone;
    }

    // 移动到 of the listed src/plan.txt into `shared`.
    Act MoveTo(const char* name, const std::string& shared) {
        return {name,
                shared,
                shared + "/mine",
                "src/plan.txt",
                shared + "/plan.txt",
                [this, shared] {
                    window.FileList.SelectedRows.Items() = {0};
                    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
                    rg_ui::seams::ScriptFileDialogAnswers({{Path(shared)}});
                },
                [this] { window.OnListButton(&window.MoveToButton, 0); },
                [this] { return DoneCount(Counts()) == 1; }};
    }

    PrivateMounts mounts;
};

TEST_F(MovedRowSteps, MovingToASharedFolderOnThisFileSystem) {
    EXPECT_GT(RunAfterLanding(MoveTo("移动到, one file system", "team")), 0);
}

TEST_F(MovedRowSteps, MovingToASharedFolderOnAnotherFileSystem) {
    EXPECT_GT(RunAfterLanding(MoveTo("移动到, across file systems", "teamfs")), 0);
}

// 一键归父 of team/: team/sub/plan.txt, the listed row, lands in team/.
TEST_F(MovedRowSteps, GatheringIntoASharedFolder) {
    window.PatternCombo.AddItem(CWString(u"*.txt"));
    window.PatternCombo.SelectByText(CWString(u"*.txt")); // never the private folder's work.md
    rg_ui::SetKeyStateForTests([](int) { return 0; });    // moving, not copying
    const Act gather{"一键归父",
                     "team",
                     "team/mine",
                     "team/sub/plan.txt",
                     "team/plan.txt",
                     [this] {
                         rg_ui::seams::ScriptFileDialogAnswers({{Path("team")}});
                         rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
                     },
                     [this] { window.OnToolButton(&window.Banner, 2); },
                     [this] {
                         const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                         return !boxes.empty() && boxes.back().Text.Contains(u"移动了 1 个文件");
                     }};
    EXPECT_GT(RunAfterLanding(gather), 0);
}

// 文件归类 of the listed src/plan.txt by "[父路径]/1/[文件名]" into the
// shared src/1/ that is there already.
TEST_F(MovedRowSteps, ClassifyingIntoASharedFolder) {
    window.OnToolButton(&window.Banner, 1);
    rg_WenJianGuiLeiChuangKouLei& classify = window.ClassifyWindow;
    ASSERT_TRUE(classify.HasWindow());
    classify.BatchSizeCombo.SelectByText(CWString(u"100"));
    classify.SimulateCheck.Checked = 0;
    classify.UseFolderCheck.Checked = 0;
    classify.TemplateCombo.SelectByText(CWString(u"[父路径]/1/[文件名]"));
    CWString summary;
    const Act classifying{"文件归类",
                          "src/1",
                          "src/1/mine",
                          "src/plan.txt",
                          "src/1/plan.txt",
                          [&] {
                              rg_ui::seams::TakeRecordedMessageBoxes();
                              summary.Empty();
                          },
                          [&] {
                              // The report closed as it comes, its text kept.
                              SetMessagePumpForTests([&] {
                                  rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
                                  if (box.HasWindow()) {
                                      summary = box.MessageEdit.GetText();
                                      box.DestroyWnd();
                                  }
                              });
                              classify.MoveRunButton.Clicked.Fire(&classify.MoveRunButton);
                              SetMessagePumpForTests({});
                          },
                          [&] { return classify.ClassifiedCount == 1; }};
    EXPECT_GT(RunAfterLanding(classifying), 0);
}

} // namespace
