// The directory tree's acts on folders of a shared team folder, run once for
// each step they take there, with another user's link put at team/sub (an
// ancestor) or at a file inside the acted-on folder just before that step:
// no run renames, trashes, makes anything in or lists the user's private
// folder, and an act that does not do what was asked says why.
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/PrintTo.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace directory_tree_test;
using test_support::StepSwap;
using test_support::StepWorld;
using Tree = rg_QiaolunMuLuShuKuang1;
namespace fs = std::filesystem;

// What the tree may say of a folder whose road another user changed.
const std::set<std::u16string> kReasons = {
    u"列表读入后这个文件夹有了变化",
    u"这个名称已不是原来的文件",
};

class DirectoryTreeSteps : public testing::Test {
protected:
    void SetUp() override {
        rg_ui::seams::ScriptMessageBoxAnswers({});
        ASSERT_TRUE(host.CreateForm());
        host.Show();
        // The other user passes through the test's folder to the team folder.
        ASSERT_EQ(chmod(world.root.c_str(), 0755), 0);
        steps = StepWorld(world.root);
    }
    void TearDown() override {
        tree.reset();
        host.DestroyWnd();
        rg_ui::seams::StopScriptingMessageBoxes();
    }

    // A fresh tree over the world as built, with `folder` found (its parents
    // listed) and made current; its node.
    int TreeAt(const std::string& folder) {
        tree.reset();
        std::error_code ignored;
        fs::remove_all(world.Native("home/.local/share/Trash"), ignored);
        tree = std::make_unique<Tree>();
        tree->TreeBox.NoIndexJobs = 1;
        EXPECT_TRUE(tree->Create(&host, 0, 0, 400, 540));
        EXPECT_TRUE(WaitWithMessagesUntil([&] { return tree->IsFilled == 1; }, kDeadlineMs));
        const int node = tree->FindPath(world.Path(folder));
        EXPECT_GE(node, 0) << folder;
        if (node >= 0) {
            tree->TreeBox.SetCurrentNode(node);
        }
        rg_ui::seams::TakeRecordedMessageBoxes();
        return node;
    }
    // The one box an act showed, or empty; its reason (after the last line
    // break) is one of kReasons and it starts with `start`.
    CWString ExpectRefusal(std::u16string_view start) {
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        EXPECT_LE(boxes.size(), 1u);
        if (boxes.empty()) {
            return {};
        }
        const std::u16string text = boxes.back().Text.ToU16();
        EXPECT_TRUE(text.starts_with(start)) << boxes.back().Text.ToUtf8();
        EXPECT_TRUE(kReasons.count(text.substr(text.rfind(u"\r\n") + 2))) << boxes.back().Text.ToUtf8();
        return boxes.back().Text;
    }
    // The real folder (sub, or sub.old once the other user moved it aside) holding `name` below team/sub.
    bool InTeamSub(const std::string& name) const {
        for (const std::string sub : {"team/sub", "team/sub.old"}) {
            struct stat st {};
            struct stat parent {};
            if (lstat(world.Native(sub).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode) &&
                lstat(world.Native(sub + "/" + name).c_str(), &st) == 0) {
                return true;
            }
        }
        return false;
    }

    World world;
    HostForm host;
    std::unique_ptr<Tree> tree;
    StepWorld steps{std::string()};
    int node = -1;
};

TEST_F(DirectoryTreeSteps, RenamingAFolderRenamesTheTeamsOrSaysWhy) {
    test_support::ShownBySwap refused;
    const std::vector<int> runs = steps.RunEverySwap(
        [&] {
            node = TreeAt("team/sub/docs");
            ASSERT_EQ(tree->TreeBox.StartLabelEdit(node, -1), 1);
            tree->TreeBox.LabelEditBox.SetText(CWString(u"renamed"));
        },
        [&] { tree->TreeBox.CommitLabelEdit(); },
        [&](const StepSwap& swap, int, bool swapped) {
            if (ExpectRefusal(u"改名失败：docs → renamed\r\n").IsEmpty()) {
                EXPECT_TRUE(InTeamSub("renamed"));
                EXPECT_FALSE(InTeamSub("docs"));
            } else {
                ++refused[swap.name];
                EXPECT_TRUE(swapped);
                EXPECT_TRUE(InTeamSub("docs"));
            }
        });
    // A link at a file inside the folder leaves its rename as it is.
    EXPECT_TRUE(test_support::EachShown(refused, {test_support::kSwapAncestor}));
    std::cout << "rename: runs " << testing::PrintToString(runs) << ", refused " << testing::PrintToString(refused)
              << "\n";
}

TEST_F(DirectoryTreeSteps, ANewFolderIsMadeInTheTeamsFolderOrSaysWhy) {
    test_support::ShownBySwap refused;
    const std::vector<int> runs =
        steps.RunEverySwap([&] { node = TreeAt("team/sub/docs"); }, [&] { tree->OnMenuCommand(Tree::kCmdNewFolder); },
                           [&](const StepSwap& swap, int, bool swapped) {
                               if (ExpectRefusal(u"创建文件夹失败：").IsEmpty()) {
                                   EXPECT_TRUE(InTeamSub("docs/新文件夹1"));
                               } else {
                                   ++refused[swap.name];
                                   EXPECT_TRUE(swapped);
                                   EXPECT_FALSE(InTeamSub("docs/新文件夹1"));
                               }
                           });
    EXPECT_TRUE(test_support::EachShown(refused, {test_support::kSwapAncestor}));
    std::cout << "new folder: runs " << testing::PrintToString(runs) << ", refused " << testing::PrintToString(refused)
              << "\n";
}

TEST_F(DirectoryTreeSteps, TrashingAFolderTrashesTheTeamsOrSaysWhy) {
    // Refused below a swapped ancestor; the team's report trashed aside
    // beside the other user's link put at its name.
    test_support::ShownBySwap shown;
    const std::vector<int> runs = steps.RunEverySwap(
        [&] {
            node = TreeAt("team/sub/docs");
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        },
        [&] { tree->OnMenuCommand(Tree::kCmdDelete); },
        [&](const StepSwap& swap, int, bool swapped) {
            const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
            ASSERT_GE(boxes.size(), 1u); // the question
            const std::u16string trashed = u"无法移到回收站，文件夹未删除：";
            if (boxes.size() == 1) {
                EXPECT_FALSE(InTeamSub("docs"));
                // The team's report went with its folder (aside as
                // report.txt.old when the other user put a link at its name).
                int reports = 0;
                for (const char* name : {"report.txt", "report.txt.old"}) {
                    const std::string path = world.Native("home/.local/share/Trash/files/docs/") + name;
                    const bool report =
                        fs::is_regular_file(fs::symlink_status(path)) && StepWorld::Read(path) == "team report";
                    reports += report;
                    shown[swap.name] += report && std::string(name) == "report.txt.old";
                }
                EXPECT_EQ(reports, 1);
                return;
            }
            ++shown[swap.name];
            EXPECT_TRUE(swapped);
            EXPECT_TRUE(InTeamSub("docs"));
            const std::u16string text = boxes.back().Text.ToU16();
            EXPECT_TRUE(text.starts_with(trashed)) << boxes.back().Text.ToUtf8();
            EXPECT_TRUE(kReasons.count(text.substr(text.rfind(u"\r\n") + 2))) << boxes.back().Text.ToUtf8();
        });
    EXPECT_TRUE(test_support::EachShown(shown));
    std::cout << "trash: runs " << testing::PrintToString(runs) << ", shown " << testing::PrintToString(shown) << "\n";
}

// The other user renames the user's private folder team/sub/mywork to docs
// just before each step of 删除 of the node docs: the private folder is
// never trashed; the team's docs goes to the trash, or stays and the tree
// says why.
TEST_F(DirectoryTreeSteps, TrashingAFolderNeverTrashesAnotherRenamedToItsName) {
    int refused = 0;
    const int runs = steps.RunRenamingInto(
        "sub/docs", "sub/mywork",
        [&] {
            node = TreeAt("team/sub/docs");
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        },
        [&] { tree->OnMenuCommand(Tree::kCmdDelete); },
        [&](int, bool swapped) {
            const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
            ASSERT_GE(boxes.size(), 1u); // the question
            const auto reportIn = [&](const std::string& folder) {
                return StepWorld::Read(world.Native(folder + "/report.txt")) == "team report";
            };
            if (boxes.size() == 1) {
                EXPECT_TRUE(reportIn("home/.local/share/Trash/files/docs"));
                return;
            }
            ++refused;
            EXPECT_TRUE(swapped);
            EXPECT_TRUE(reportIn("team/sub/docs") || reportIn("team/sub/docs.old"));
            const std::u16string text = boxes.back().Text.ToU16();
            EXPECT_TRUE(text.starts_with(u"无法移到回收站，文件夹未删除：")) << boxes.back().Text.ToUtf8();
            EXPECT_TRUE(kReasons.count(text.substr(text.rfind(u"\r\n") + 2))) << boxes.back().Text.ToUtf8();
        });
    std::cout << "trash, a private folder renamed in: runs " << runs << ", refused " << refused << "\n";
    EXPECT_GT(refused, 0) << "no run refused with the private folder at the name";
}

// Renaming team/sub/docs renames the team's folder, never the user's
// private one renamed to its name meanwhile.
TEST_F(DirectoryTreeSteps, RenamingAFolderNeverRenamesAnotherRenamedToItsName) {
    int refused = 0;
    const int runs = steps.RunRenamingInto(
        "sub/docs", "sub/mywork",
        [&] {
            node = TreeAt("team/sub/docs");
            ASSERT_EQ(tree->TreeBox.StartLabelEdit(node, -1), 1);
            tree->TreeBox.LabelEditBox.SetText(CWString(u"renamed"));
        },
        [&] { tree->TreeBox.CommitLabelEdit(); },
        [&](int, bool swapped) {
            const bool privateRenamed = InTeamSub(std::string("renamed/") + StepWorld::kWorkFile);
            EXPECT_FALSE(privateRenamed) << "the private folder took the new name";
            if (ExpectRefusal(u"改名失败：docs → renamed\r\n").IsEmpty()) {
                EXPECT_TRUE(InTeamSub("renamed/report.txt"));
            } else {
                ++refused;
                EXPECT_TRUE(swapped);
                EXPECT_TRUE(InTeamSub("docs.old/report.txt"));
            }
        });
    std::cout << "rename, a private folder renamed in: runs " << runs << ", refused " << refused << "\n";
    EXPECT_GT(refused, 0) << "no run refused with the private folder at the name";
}

// A new folder made in team/sub/docs and named at once (新文件夹, then
// "renamed" typed over it): at each step the other user moves the new folder
// aside and renames the user's private folder team/sub/docs/mywork to its
// name. The node is the folder the making gave: the private folder never
// takes the typed name; when the other user came after the making, the
// rename is refused with its reason.
TEST_F(DirectoryTreeSteps, ANewFolderNamedAtOnceNeverRenamesAnotherRenamedToItsName) {
    int swappedAfterMaking = 0;
    const int runs = steps.RunRenamingInto(
        "sub/docs/新文件夹1", "sub/docs/mywork", [&] { node = TreeAt("team/sub/docs"); },
        [&] {
            tree->OnMenuCommand(Tree::kCmdNewFolder);
            if (tree->TreeBox.LabelEditBox.IsVisible()) {
                tree->TreeBox.LabelEditBox.SetText(CWString(u"renamed"));
                tree->TreeBox.CommitLabelEdit();
            }
        },
        [&](int, bool swapped) {
            EXPECT_FALSE(InTeamSub(std::string("docs/renamed/") + StepWorld::kWorkFile))
                << "the private folder took the new name";
            // The folder made, moved aside by the other user after its making.
            if (swapped && fs::is_directory(fs::symlink_status(world.Native("team/sub/docs/新文件夹1.old")))) {
                ++swappedAfterMaking;
                EXPECT_FALSE(ExpectRefusal(u"改名失败：新文件夹1 → renamed\r\n").IsEmpty());
                EXPECT_TRUE(InTeamSub(std::string("docs/新文件夹1/") + StepWorld::kWorkFile));
            } else {
                rg_ui::seams::TakeRecordedMessageBoxes();
            }
        });
    EXPECT_GT(swappedAfterMaking, 0);
    std::cout << "new folder named at once, a private folder renamed in: runs " << runs << ", " << swappedAfterMaking
              << " after the making\n";
}

// Expanding team/sub lists the team's folders, never the private one's
// (vault is a name only it has), or leaves the node unexpanded and says why.
TEST_F(DirectoryTreeSteps, ExpandingAFolderListsOnlyTheTeamsFoldersOrSaysWhy) {
    test_support::ShownBySwap refused;
    const std::vector<int> runs =
        steps.RunEverySwap([&] { node = TreeAt("team/sub"); }, [&] { tree->ExpandFolderNode(node); },
                           [&](const StepSwap& swap, int, bool swapped) {
                               const std::vector<std::string> children = ChildTexts(tree->TreeBox, node);
                               if (ExpectRefusal(u"无法展开文件夹：").IsEmpty()) {
                                   EXPECT_EQ(children, (std::vector<std::string>{"aaa", "docs"}));
                               } else {
                                   ++refused[swap.name];
                                   EXPECT_TRUE(swapped);
                                   EXPECT_EQ(children, std::vector<std::string>{"+"}) << "the node stays as it was";
                               }
                           });
    // A link at a file two levels down leaves the expand as it is.
    EXPECT_TRUE(test_support::EachShown(refused, {test_support::kSwapAncestor}));
    std::cout << "expand: runs " << testing::PrintToString(runs) << ", refused " << testing::PrintToString(refused)
              << "\n";
}

// Expanding a folder of many sub-folders reads each one's expand mark from
// the folder held, through one open of it from there: no road by its path,
// no handle of its own. Counted in the calls on the sub-folders' names: the
// listing's look at each and that open, where a handle of its own and a
// read by its path would take a third.
TEST_F(DirectoryTreeSteps, ExpandingAFolderOpensEachSubfolderOnceFromTheHeldFolderForItsMark) {
    constexpr int kFolders = 40;
    std::vector<std::string> names;
    for (int i = 0; i < kFolders; ++i) {
        names.push_back("f" + std::to_string(100 + i));
        // Every other one holds a folder of its own, and shows the mark.
        world.Folder("team/wide/" + names.back() + (i % 2 == 0 ? "/inner" : ""));
    }
    node = TreeAt("team/wide");
    ASSERT_GE(node, 0);
    const std::string wide = world.Native("team/wide");
    test_support::FileSteps counted(wide);
    tree->ExpandFolderNode(node);
    counted.Disarm();
    EXPECT_EQ(ExpectRefusal(u""), CWString());
    ASSERT_EQ(ChildTexts(tree->TreeBox, node), names);
    for (int i = 0; i < kFolders; ++i) {
        const int child = ChildNamed(tree->TreeBox, node, CWString::FromUtf8(names[i]).View());
        EXPECT_EQ(ChildTexts(tree->TreeBox, child).size(), i % 2 == 0 ? 1u : 0u) << names[i] << ": its mark";
    }
    const int onSubfolders = counted.Taken("", [&](std::string_view name) { return name.starts_with(wide + "/f"); });
    std::cout << "expand of " << kFolders << " sub-folders: steps " << counted.Taken() << ", on the sub-folders "
              << onSubfolders << "\n";
    EXPECT_LE(onSubfolders, 2 * kFolders) << counted.Calls();
}

} // namespace
