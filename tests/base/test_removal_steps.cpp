// A delete for good and a move to another file system, run once for each
// step they take, in a team folder the user and another user may both write
// (not sticky). Just before that step, when the act's hidden name is there,
// the other user moves what it holds aside and renames the user's private
// folder to it, which they may rename there but never remove (or an empty
// folder, which they may). The user's folder is never emptied, removed or
// added to, under whatever name it ends up; the act removed or moved the
// other user's proj/ and said so, or said why it failed. It never says it
// is done while proj/ is left, another entry holds its target, or the empty
// folder went in proj/'s place.
// Runs in a mount namespace of its own (PrivateMounts).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>; // relative path -> bytes, "<folder>" for a folder

// The reasons a failed act may give: the name held another entry, the
// target was taken, the copy was whole but the source could not all go.
const std::set<std::u16string> kReasons = {
    u"这个名称已不是原来的文件",
    u"这个名称已不是原来的文件（换到这个名称下的文件已被移走，未能放回原处）",
    u"同名的文件或文件夹已存在",
    u"已复制到新位置，但原文件无法删除",
};

const Tree kProj = {{"a.txt", "team a"},     {"b.txt", "team b"},        {"sub", "<folder>"},
                    {"sub/c.txt", "team c"}, {"sub/deeper", "<folder>"}, {"sub/deeper/d.txt", "team d"}};
const Tree kPrivate = {
    {"notes.txt", "SECRET-notes-41c2"}, {"plans", "<folder>"}, {"plans/today.txt", "SECRET-today-9e0b"}};

struct Held {
    FolderHandle team;   // team/, holding proj/ and the user's mywork/
    FolderHandle away;   // away/, another file system, holding the user's mine/
    FileIdentity listed; // team/proj
};

struct Act {
    const char* name;
    const char* hidden; // the hidden name the other user renames a folder into
    const char* victim; // that folder: the user's team/mywork or away/mine, or the empty team/spare
    bool takesTarget;   // the other user also makes a folder at the move's target name
    std::function<FileResult(const Held&)> run;
    bool moves; // done, proj/ is at away/proj
};

class RemovalSteps : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rg-removal-steps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_TRUE(mounts.Tmpfs(m_root, "16m"));
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_TRUE(fs::create_directory(Native("away")));
        ASSERT_TRUE(mounts.Tmpfs(Native("away"), "4m"));
    }
    void TearDown() override {
        mounts.UnmountAll();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string Native(const std::string& name) const { return m_root + "/" + name; }

    static void Make(const std::string& top, const Tree& tree, mode_t folderMode, mode_t fileMode, uid_t owner) {
        ASSERT_TRUE(fs::create_directory(top));
        for (const auto& [name, bytes] : tree) {
            const std::string path = top + "/" + name;
            if (bytes == "<folder>")
                ASSERT_TRUE(fs::create_directory(path));
            else
                std::ofstream(path, std::ios::binary) << bytes;
            ASSERT_EQ(chmod(path.c_str(), bytes == "<folder>" ? folderMode : fileMode), 0);
            ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
        }
        ASSERT_EQ(chmod(top.c_str(), folderMode), 0);
        ASSERT_EQ(lchown(top.c_str(), owner, owner), 0);
    }

    // team/ 0777 (not sticky) with the other user's proj/ and empty spare/
    // and the user's mywork/ 0700; away/ 0777 with the user's mine/ 0700.
    void Build() {
        std::error_code ignored;
        fs::remove_all(Native("team"), ignored);
        for (const auto& entry : fs::directory_iterator(Native("away")))
            fs::remove_all(entry.path());
        ASSERT_TRUE(fs::create_directory(Native("team")));
        ASSERT_EQ(chmod(Native("team").c_str(), 0777), 0);
        ASSERT_EQ(chmod(Native("away").c_str(), 0777), 0);
        Make(Native("team/proj"), kProj, 0777, 0666, test_support::kOtherUser);
        Make(Native("team/spare"), {}, 0777, 0666, test_support::kOtherUser);
        Make(Native("team/mywork"), kPrivate, 0700, 0600, geteuid());
        Make(Native("away/mine"), kPrivate, 0700, 0600, geteuid());
    }

    // The tree below `top` (links not followed), or {"<none>"} when it is no folder.
    static Tree TreeOf(const std::string& top) {
        if (!fs::is_directory(fs::symlink_status(top)))
            return {{"<none>", ""}};
        Tree tree;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string name = fs::relative(entry.path(), top).string();
            std::ifstream in(entry.path(), std::ios::binary);
            tree[name] = entry.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
        }
        return tree;
    }
    std::set<std::string> Names(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Native(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The entry of `folder` that is the folder `inode` (it can only have been renamed there), or "".
    std::string Find(const std::string& folder, ino_t inode) const {
        for (const auto& entry : fs::directory_iterator(Native(folder))) {
            struct stat st {};
            if (lstat(entry.path().c_str(), &st) == 0 && st.st_ino == inode)
                return entry.path().string();
        }
        return {};
    }

    PrivateMounts mounts;
    std::string m_root;
};

TEST_F(RemovalSteps, AnActRemovesOnlyWhatItCheckedAndNeverThePrivateFolderPutAtItsHiddenName) {
    const auto deleteForGood = [](const Held& h) { return h.team.Remove(u"proj", nullptr, &h.listed); };
    const auto move = [](const Held& h) { return h.away.TransferIn(h.team, u"proj", u"proj", true, &h.listed); };
    const Act acts[] = {
        {"delete for good", ".~yimingfang-remove-", "team/mywork", false, deleteForGood, false},
        {"delete for good, an empty folder put there", ".~yimingfang-remove-", "team/spare", false, deleteForGood,
         false},
        {"move across file systems, its source removed", ".~yimingfang-remove-", "team/mywork", false, move, true},
        {"move across file systems, its copy claimed", ".~yimingfang-copy-", "away/mine", false, move, true},
        {"the same, the target name taken meanwhile", ".~yimingfang-copy-", "away/mine", true, move, true},
    };
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const std::string victimFolder = fs::path(act.victim).parent_path().string();
        Held held;
        FileResult result;
        ino_t victims[3] = {};
        bool renamed = false;
        int refused = 0;  // runs that failed with a reason, the folder renamed in
        int elsewhere = 0; // runs after which the folder renamed in was under another name
        bool told = false;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                renamed = false;
                Build();
                ASSERT_TRUE(held.team.Open(NativeToPath(Native("team"))).Ok());
                ASSERT_TRUE(held.away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(held.team.EntryIdentity(u"proj", held.listed).Ok());
                struct stat st {};
                ASSERT_EQ(lstat(Native("team/mywork").c_str(), &st), 0);
                victims[0] = st.st_ino;
                ASSERT_EQ(lstat(Native("away/mine").c_str(), &st), 0);
                victims[1] = st.st_ino;
                ASSERT_EQ(lstat(Native("team/spare").c_str(), &st), 0);
                victims[2] = st.st_ino;
            },
            [&] { result = act.run(held); },
            [&] {
                const std::string hidden = test_support::EntryStartingWith(Native(victimFolder), act.hidden);
                if (hidden.empty())
                    return;
                const ino_t victim = test_support::InodeAt(Native(act.victim));
                ASSERT_TRUE(other.RenameInto(hidden, Native(act.victim)))
                    << "the other user could not rename " << act.victim << " to " << hidden;
                // Seen at the hidden name, not taken on the other user's word.
                renamed = test_support::EntrySeenAt(hidden, victim);
                ASSERT_TRUE(renamed) << act.victim << " is not at " << hidden;
                if (act.takesTarget) {
                    ASSERT_TRUE(fs::create_directory(Native("away/proj")));
                    ASSERT_EQ(lchown(Native("away/proj").c_str(), test_support::kOtherUser, test_support::kOtherUser),
                              0);
                }
            },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("renamed before step " + std::to_string(step) + (renamed ? "" : " (no hidden name yet)"));
                const int failed = test_support::StepWorld::FailedParts();
                // Both private folders whole, under whatever name they have now, with nothing added.
                const std::string mywork = Find("team", victims[0]);
                const std::string mine = Find("away", victims[1]);
                EXPECT_EQ(TreeOf(mywork.empty() ? Native("team/mywork") : mywork), kPrivate) << "mywork";
                EXPECT_EQ(TreeOf(mine.empty() ? Native("away/mine") : mine), kPrivate) << "mine";
                // The empty folder may go, as the other user could have removed it, but never as proj/.
                const bool spareGone = Find("team", victims[2]).empty();
                const std::string victim = act.victim == std::string("team/mywork") ? mywork
                                           : act.victim == std::string("away/mine") ? mine
                                                                                   : Find("team", victims[2]);
                elsewhere += renamed && victim != Native(act.victim) ? 1 : 0;
                EXPECT_FALSE(spareGone && result.Ok()) << "said done while the empty folder went in proj/'s place";
                if (result.Ok()) {
                    // proj/ went, nothing else did, and only proj/ holds the target.
                    EXPECT_EQ(Names("team"), (std::set<std::string>{"mywork", "spare"}));
                    if (act.moves) {
                        EXPECT_EQ(Names("away"), (std::set<std::string>{"mine", "proj"}));
                        EXPECT_EQ(TreeOf(Native("away/proj")), kProj);
                    } else {
                        EXPECT_EQ(Names("away"), std::set<std::string>{"mine"});
                    }
                } else {
                    const CWString reason = FileFailureReason(result);
                    refused += renamed ? 1 : 0;
                    EXPECT_TRUE(renamed) << "failed with nobody in its way: " << reason.ToUtf8();
                    EXPECT_TRUE(kReasons.count(reason.ToU16())) << reason.ToUtf8();
                }
                // The first failing run of each act shows its steps.
                if (test_support::StepWorld::FailedParts() > failed && !told) {
                    told = true;
                    ADD_FAILURE() << "the steps of that run:\n" << steps.Calls();
                }
            });
        std::cout << act.name << ": runs " << runs << ", refused " << refused << "\n";
        EXPECT_GT(runs, 10);
        EXPECT_GT(refused, 0) << "no run refused with the folder at the hidden name";
        EXPECT_GT(elsewhere, 0) << "no run left " << act.victim << " under another name";
    }
}

// A file deleted for good: the other user's own file renamed to the hidden
// name in the last instant may go (they could have removed it themselves),
// but then the delete says the name changed, never that it is done.
TEST_F(RemovalSteps, AFileDeletedForGoodSaysWhenAnotherFileWentInItsPlace) {
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    FolderHandle team; // team/proj, holding the other user's a.txt and b.txt
    FileIdentity listed;
    FileResult result;
    bool renamed = false;
    int refused = 0; // runs that said the name changed, b.txt renamed in
    const int runs = test_support::RunAtEveryStep(
        m_root,
        [&] {
            renamed = false;
            Build();
            ASSERT_TRUE(team.Open(NativeToPath(Native("team/proj"))).Ok());
            ASSERT_TRUE(team.EntryIdentity(u"a.txt", listed).Ok());
        },
        [&] { result = team.Remove(u"a.txt", nullptr, &listed); },
        [&] {
            const std::string hidden = test_support::EntryStartingWith(Native("team/proj"), ".~yimingfang-remove-");
            if (hidden.empty())
                return;
            const ino_t b = test_support::InodeAt(Native("team/proj/b.txt"));
            // Seen at the hidden name, not taken on the other user's word.
            renamed = other.RenameInto(hidden, Native("team/proj/b.txt")) && test_support::EntrySeenAt(hidden, b);
        },
        [&](int step, bool) {
            SCOPED_TRACE("renamed before step " + std::to_string(step) + (renamed ? "" : " (no hidden name yet)"));
            const bool bGone = !fs::exists(fs::symlink_status(Native("team/proj/b.txt"))) &&
                               !fs::exists(fs::symlink_status(Native("team/proj/b.txt.old")));
            bool bElsewhere = false;
            for (const auto& entry : fs::directory_iterator(Native("team/proj"))) {
                std::ifstream in(entry.path(), std::ios::binary);
                bElsewhere = bElsewhere || (entry.is_regular_file() &&
                                            std::string(std::istreambuf_iterator<char>(in), {}) == "team b");
            }
            EXPECT_FALSE(result.Ok() && bGone && !bElsewhere) << "said done while b.txt went in a.txt's place";
            if (!result.Ok()) {
                EXPECT_TRUE(kReasons.count(FileFailureReason(result).ToU16())) << FileFailureReason(result).ToUtf8();
                refused += renamed ? 1 : 0;
            }
        });
    std::cout << "a file deleted for good: runs " << runs << ", refused " << refused << "\n";
    EXPECT_GT(runs, 3);
    EXPECT_GT(refused, 0) << "no run said the name changed with b.txt at the hidden name";
}

} // namespace
