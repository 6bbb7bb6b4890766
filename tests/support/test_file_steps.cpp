// The step fixture counts the program's calls on names in its world, and the
// other user's swap lands just before the step asked for.
#include "base/FileNameCodec.h"
#include "base/FolderHandle.h"
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-steps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // team/ (everyone may write, not sticky) holds sub/a and sub/b;
    // victim/ is the user's own, 0700.
    void Build() const {
        std::error_code ignored;
        std::filesystem::remove_all(m_root + "/team", ignored);
        std::filesystem::remove_all(m_root + "/victim", ignored);
        ASSERT_EQ(mkdir((m_root + "/team").c_str(), 0777), 0);
        ASSERT_EQ(chmod((m_root + "/team").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((m_root + "/team/sub").c_str(), 0777), 0);
        ASSERT_EQ(chmod((m_root + "/team/sub").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((m_root + "/team/sub/a").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_root + "/team/sub/b").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_root + "/victim").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((m_root + "/victim/b").c_str(), 0700), 0);
    }

    std::string m_root;
};

TEST_F(FileStepsTest, CountsOnlyTheWorldsNamesAndSwapsJustBeforeTheStepAskedFor) {
    Build();
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    const std::string world = m_root + "/team";
    FolderHandle team;
    ASSERT_TRUE(team.Open(NativeToPath(world)).Ok());
    struct stat outside {};
    std::vector<int> taken;
    const int runs = test_support::RunAtEveryStep(
        world, [&] {},
        [&] {
            stat("/", &outside); // not in the world: no step
            FolderHandle sub;
            FolderHandle b;
            taken.push_back(sub.OpenBelow(team, u"sub", false).Ok() && b.OpenBelow(sub, u"b", false).Ok());
        },
        [&] { ASSERT_TRUE(other.Swap(world + "/sub", "../victim")) << "the other user could not swap"; },
        [&](int step, bool swapped) {
            // Swapped before the first step, the road meets the other user's
            // link; before the second, the first has opened the real sub.
            if (swapped)
                EXPECT_EQ(taken.back(), step == 2) << "step " << step;
            else
                EXPECT_TRUE(taken.back()) << "step " << step;
            // The next run starts from the world as built.
            std::error_code ignored;
            std::filesystem::remove(world + "/sub", ignored);
            std::filesystem::rename(world + "/sub.old", world + "/sub", ignored);
        });
    EXPECT_EQ(runs, 3); // two steps, and one run past them
}

TEST_F(FileStepsTest, TheOtherUserIsAnotherUid) {
    Build();
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    ASSERT_TRUE(other.Swap(m_root + "/team/sub", "../victim"));
    struct stat link {};
    ASSERT_EQ(lstat((m_root + "/team/sub").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_NE(link.st_uid, geteuid());
    // A folder the other user may not write is not theirs to swap.
    EXPECT_FALSE(other.Swap(m_root + "/victim/b", "x"));
}

// A name reached through an open folder's /proc entry is a step on that
// name, as one given relative to the descriptor is; the steps are counted
// by call and name; the other user's doing is seen at the name itself.
TEST_F(FileStepsTest, CountsANameReachedThroughAnOpenFolderAndSeesTheSwapAtTheName) {
    Build();
    const std::string world = m_root + "/team";
    const int sub = open((world + "/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sub, 0);
    const std::string through = "/proc/self/fd/" + std::to_string(sub);
    test_support::FileSteps steps(world);
    struct stat st {};
    EXPECT_EQ(stat((through + "/a").c_str(), &st), 0);
    EXPECT_EQ(fstatat(sub, "b", &st, 0), 0);
    EXPECT_EQ(stat(through.c_str(), &st), 0);
    steps.Disarm();
    close(sub);
    EXPECT_EQ(steps.Taken(), 3) << steps.Calls();
    const auto below = [&](const char* name) {
        return [&, name](std::string_view path) { return path == world + "/sub/" + name; };
    };
    EXPECT_EQ(steps.Taken("stat", below("a")), 1) << steps.Calls();
    EXPECT_EQ(steps.Taken("fstatat", below("b")), 1) << steps.Calls();
    EXPECT_EQ(steps.Taken("stat", below("b")), 0) << steps.Calls();
    EXPECT_EQ(steps.Taken("", [&](std::string_view path) { return path == world + "/sub"; }), 1) << steps.Calls();

    test_support::OtherUsersLinks other(test_support::kOtherUser);
    const ino_t a = test_support::InodeAt(world + "/sub/a");
    EXPECT_FALSE(test_support::LinkSeenAt(world + "/sub/b", "../victim"));
    ASSERT_TRUE(other.Swap(world + "/sub/b", "../victim"));
    EXPECT_TRUE(test_support::LinkSeenAt(world + "/sub/b", "../victim"));
    EXPECT_FALSE(test_support::LinkSeenAt(world + "/sub/b", "../elsewhere"));
    EXPECT_FALSE(test_support::EntrySeenAt(world + "/sub/c", a));
    ASSERT_TRUE(other.RenameInto(world + "/sub/c", world + "/sub/a"));
    EXPECT_TRUE(test_support::EntrySeenAt(world + "/sub/c", a));
    EXPECT_FALSE(test_support::EntrySeenAt(world + "/sub/b", a));
    EXPECT_EQ(test_support::InodeAt(world + "/sub/a"), 0u);
}

} // namespace
