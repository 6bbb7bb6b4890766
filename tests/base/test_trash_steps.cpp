// The trash of a file system other than the home's (its top folder's
// .Trash-<uid>), run once for each step it takes in a shared team folder,
// with another user's link put at team/sub (an ancestor) or at the file
// itself just before that step: the team's file goes to the trash or stays
// with the reason said, and no file of the user's private folder goes there.
// Runs in a mount namespace of its own (PrivateMounts).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/KnownFolders.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::StepSwap;
using test_support::StepWorld;

// What the trash may say of a file whose road another user changed.
const std::set<std::u16string> kReasons = {
    u"列表读入后这个文件夹有了变化",
    u"这个名称已不是原来的文件",
    u"路径中的某一级不是文件夹",
};

class TrashSteps : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rg-trash-steps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // A file system of its own, so its trash is the top folder's, not the home's.
        ASSERT_TRUE(mounts.Tmpfs(m_root, "16m"));
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        world = StepWorld(m_root);
    }
    void TearDown() override {
        mounts.UnmountAll();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Regular files (links not followed) below `folder` holding the team's report.
    int TeamReportsIn(const std::string& folder) const {
        int found = 0;
        if (!fs::is_directory(fs::symlink_status(folder)))
            return 0;
        for (auto it = fs::recursive_directory_iterator(folder); it != decltype(it)(); ++it)
            found +=
                !it->is_symlink() && it->is_regular_file() && StepWorld::Read(it->path().string()) == "team report";
        return found;
    }

    PrivateMounts mounts;
    std::string m_root;
    StepWorld world{std::string()};
};

TEST_F(TrashSteps, TheTeamsFileGoesToTheTrashOrStaysWithItsReason) {
    struct Act {
        const char* name;
        std::function<FileResult()> trash;
    };
    // The folder the user chose (team/sub/docs) held, its entry trashed:
    // the road below the choice is the program's own.
    const Act acts[] = {
        {"from the folder held",
         [&] {
             FolderHandle team;
             FolderHandle folder;
             FileResult opened = team.Open(NativeToPath(world.Team()));
             if (opened.Ok())
                 opened = folder.OpenBelow(team, u"sub/docs", false);
             return opened.Ok() ? folder.Trash(u"report.txt") : opened;
         }},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        FileResult result;
        test_support::ShownBySwap shown;
        const std::vector<int> runs = world.RunEverySwap(
            [&] {
                std::error_code ignored;
                fs::remove_all(m_root + "/.Trash-" + std::to_string(geteuid()), ignored);
            },
            [&] { result = act.trash(); },
            [&](const StepSwap& swap, int, bool swapped) {
                const int trashed = TeamReportsIn(m_root + "/.Trash-" + std::to_string(geteuid()));
                if (result.Ok()) {
                    // The team's report went, or the other user's link that
                    // held its name by then (the report stays aside in team/).
                    EXPECT_EQ(trashed + TeamReportsIn(world.Team()), 1);
                    EXPECT_TRUE(trashed == 1 || (swapped && swap.entry == test_support::kSwapEntry.entry));
                    shown[swap.name] += trashed == 0 ? 1 : 0;
                    return;
                }
                ++shown[swap.name];
                EXPECT_TRUE(swapped) << FileFailureReason(result).ToUtf8();
                EXPECT_TRUE(kReasons.count(FileFailureReason(result).ToU16())) << FileFailureReason(result).ToUtf8();
                EXPECT_EQ(trashed, 0);
                EXPECT_EQ(TeamReportsIn(world.Team()), 1);
            });
        EXPECT_TRUE(test_support::EachShown(shown));
        std::cout << act.name << ": runs " << testing::PrintToString(runs) << ", shown "
                  << testing::PrintToString(shown) << "\n";
    }
}

} // namespace
