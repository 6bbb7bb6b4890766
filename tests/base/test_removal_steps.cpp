// A delete for good and a move to another file system, run once for each
// step they take, in a team folder the user and another user may both write
// (not sticky). Just before that step, when the act's hidden name is there
// (a move's source folder keeps its own name while it is removed: that name
// then), the other user moves what it holds aside and renames the user's
// private folder to it, which they may rename there but never remove (or an
// empty folder, which they may). The user's folder is never emptied, removed or
// added to, under whatever name it ends up; the act removed or moved the
// other user's proj/ and said so, or said why it failed. It never says it
// is done while proj/ is left, another entry holds its target, or the empty
// folder went in proj/'s place.
// Runs in a mount namespace of its own (PrivateMounts).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/KnownFolders.h"
#include "base/NameClaims.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>; // relative path -> bytes, "<folder>" for a folder

// The reasons a failed act may give: the name held another entry, the
// target was taken, the copy was whole but the source changed meanwhile.
const std::set<std::u16string> kReasons = {
    u"这个名称已不是原来的文件",
    u"这个名称已不是原来的文件（换到这个名称下的文件已被移走，未能放回原处）",
    u"同名的文件或文件夹已存在",
    u"已复制到新位置，但原文件无法删除（移动时原文件有了变化）",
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
    const char* hidden; // the hidden name the other user renames a folder into (or the source's own)
    const char* victim; // that folder: the user's team/mywork or away/mine, or the empty team/spare
    bool takesTarget;   // the other user also makes a folder at the move's target name
    std::function<FileResult(const Held&)> run;
    bool moves;                  // done, proj/ is at away/proj
    const char* after = nullptr; // the other user waits until this is there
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
        // The program's notes, outside the world whose steps are counted.
        m_program = (fs::temp_directory_path() / "rg-removal-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(m_program.data()), nullptr);
        SetProgramFolderForTests(NativeToPath(m_program));
    }
    void TearDown() override {
        mounts.UnmountAll();
        SetProgramFolderForTests({});
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        fs::remove_all(m_program, ignored);
    }
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const auto& entry : fs::directory_iterator(m_program))
            notes.push_back(entry.path().filename().string());
        return notes;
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
    // The bytes of every file below the test's folder, under any name (links not followed).
    std::multiset<std::string> AllBytes() const {
        std::multiset<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (!entry.is_symlink() && entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                all.insert(std::string(std::istreambuf_iterator<char>(in), {}));
            }
        }
        return all;
    }
    // Each file of proj/ is somewhere, in the source, its copy or wherever a rename put it.
    testing::AssertionResult NothingOfProjLost() const {
        const std::multiset<std::string> all = AllBytes();
        for (const auto& [name, bytes] : kProj) {
            if (bytes != "<folder>" && all.count(bytes) == 0)
                return testing::AssertionFailure() << "proj/" << name << " is lost";
        }
        return testing::AssertionSuccess();
    }
    // Every entry below the test's folder under one of the acts' hidden names.
    std::vector<std::string> HiddenEntries() const {
        std::vector<std::string> hidden;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.path().filename().string().starts_with(".~yimingfang-"))
                hidden.push_back(entry.path().string());
        }
        return hidden;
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
    std::string m_program;
};

TEST_F(RemovalSteps, AnActRemovesOnlyWhatItCheckedAndNeverThePrivateFolderPutAtItsHiddenName) {
    const auto deleteForGood = [](const Held& h) { return h.team.Remove(u"proj", nullptr, &h.listed); };
    const auto move = [](const Held& h) { return h.away.TransferIn(h.team, u"proj", u"proj", true, &h.listed); };
    const Act acts[] = {
        {"delete for good", ".~yimingfang-remove-", "team/mywork", false, deleteForGood, false},
        {"delete for good, an empty folder put there", ".~yimingfang-remove-", "team/spare", false, deleteForGood,
         false},
        // A move's source keeps its name while it is removed: the user's
        // folder is put at that name instead.
        {"move across file systems, its source removed", "proj", "team/mywork", false, move, true, "away/proj"},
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
        int refused = 0;   // runs that failed with a reason, the folder renamed in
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
                if (act.after && !fs::exists(fs::symlink_status(Native(act.after))))
                    return;
                const std::string hidden = test_support::EntryStartingWith(Native(victimFolder), act.hidden);
                if (hidden.empty() || renamed)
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
                // A move loses nothing of proj/, however its removal ended: once it began, the copy stays.
                if (act.moves) {
                    EXPECT_TRUE(NothingOfProjLost());
                }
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

// A delete for good whose entry cannot be held at its hidden name (the
// process out of descriptors) puts it back; where the user made a new
// folder at the name meanwhile it lands beside it, and the failure says
// where, so the row follows it and nothing reads as gone.
TEST_F(RemovalSteps, AnEntryThatCouldNotBeHeldAndWentBackBesideItsNameIsSaidWhere) {
    FolderHandle team;
    FileIdentity listed;
    FileResult result;
    std::vector<int> filling; // every descriptor free below the limit, while the act goes on
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    int saidBeside = 0;
    const int runs = test_support::RunAtEveryStep(
        m_root,
        [&] {
            Build();
            ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
            ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
        },
        [&] { result = team.Remove(u"proj", nullptr, &listed); },
        [&] {
            if (test_support::EntryStartingWith(Native("team"), ".~yimingfang-remove-").empty() ||
                fs::exists(fs::symlink_status(Native("team/proj"))))
                return;
            ASSERT_TRUE(fs::create_directory(Native("team/proj")));
            std::ofstream(Native("team/proj/new.txt"), std::ios::binary) << "made anew";
            rlimit lowered = limit;
            lowered.rlim_cur = 512;
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                filling.push_back(fd);
        },
        [&](int step, bool swapped) {
            for (const int fd : filling)
                close(fd);
            filling.clear();
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
            SCOPED_TRACE("proj/ made anew before step " + std::to_string(step) + (swapped ? "" : " (not yet hidden)"));
            EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
            if (!fs::exists(Native("team/proj (1)")))
                return;
            EXPECT_FALSE(result.Ok());
            EXPECT_EQ(result.path.ToUtf8(), Native("team/proj (1)")) << FileFailureReason(result).ToUtf8();
            saidBeside += result.path.ToUtf8() == Native("team/proj (1)") ? 1 : 0;
            EXPECT_EQ(TreeOf(Native("team/proj")), (Tree{{"new.txt", "made anew"}})) << "the user's new folder";
        });
    std::cout << "held out of descriptors: runs " << runs << ", said beside " << saidBeside << "\n";
    EXPECT_GT(saidBeside, 0) << "no run put proj/ back beside the new one";
}

// The user's own programs write into a folder while it moves to another
// file system, once before each step the move takes, through what they hold
// open: a download lands in a folder the copy may have listed already, an
// editor saves a note anew over the file the copy took, a program writes
// into the file it holds. What the copy did not take as it is now stays in
// the source, with the folders that hold it, and the move says so; a move
// said done left nothing behind, and nothing is lost. (Only a write in the
// instant before a file's last unlink goes with it, as with any mover.)
TEST_F(RemovalSteps, AMoveRemovesOnlyWhatItsCopyTookAsItWas) {
    struct Writing {
        const char* name;
        const char* file;  // below proj/
        const char* bytes; // what it holds once written
        bool inPlace;
        // Through the folder proj/sub and the file proj/b.txt held open;
        // true when it landed in a file that had a name then.
        std::function<bool(int sub, int b)> write;
    };
    const auto writeNew = [](int dir, const char* name, const std::string& bytes) {
        const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool wrote = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        return wrote;
    };
    const Writing writings[] = {
        {"a file put in a folder being moved", "sub/new.txt", "downloaded", false,
         [&](int sub, int) { return writeNew(sub, "new.txt", "downloaded"); }},
        {"a note saved anew over the one copied", "sub/c.txt", "saved again", false,
         [&](int sub, int) {
             return writeNew(sub, "c.txt.swp", "saved again") && renameat(sub, "c.txt.swp", sub, "c.txt") == 0;
         }},
        // The same size: only the change time tells.
        {"a file written in place", "b.txt", "TEAM B", true,
         [](int, int b) {
             struct stat st {};
             return pwrite(b, "TEAM B", 6, 0) == 6 && fstat(b, &st) == 0 && st.st_nlink > 0;
         }},
    };
    for (const Writing& w : writings) {
        SCOPED_TRACE(w.name);
        FolderHandle team;
        FolderHandle away;
        FileIdentity listed;
        int sub = -1;
        int b = -1;
        bool landed = false;
        int kept = 0;
        FileResult result;
        const auto closeHeld = [&] {
            if (sub >= 0)
                close(sub);
            if (b >= 0)
                close(b);
            sub = b = -1;
        };
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                landed = false;
                closeHeld();
                Build();
                ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
                sub = open(Native("team/proj/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                b = open(Native("team/proj/b.txt").c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(sub, 0);
                ASSERT_GE(b, 0);
            },
            [&] { result = away.TransferIn(team, u"proj", u"proj", true, &listed); }, [&] { landed = w.write(sub, b); },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("written before step " + std::to_string(step) + (landed ? "" : " (nowhere to write)"));
                const int failed = test_support::StepWorld::FailedParts();
                const std::string calls = steps.Calls();
                const std::string unlink = "\n" + std::to_string(step) + " unlinkat ";
                const bool lastInstant = w.inPlace && ("\n" + calls).find(unlink) != std::string::npos;
                const std::multiset<std::string> all = AllBytes();
                for (const auto& [name, bytes] : kProj) {
                    if (bytes != "<folder>" && !(landed && name == w.file)) {
                        EXPECT_GT(all.count(bytes), 0u) << "proj/" << name << " is lost";
                    }
                }
                if (landed && !lastInstant) {
                    EXPECT_GT(all.count(w.bytes), 0u) << "proj/" << w.file << " as written is lost";
                }
                EXPECT_TRUE(result.Ok() || result.status == FileStatus::SourceKept)
                    << FileFailureReason(result).ToUtf8();
                Tree moved = kProj;
                if (landed)
                    moved[w.file] = w.bytes;
                if (result.Ok()) {
                    EXPECT_EQ(Names("team"), (std::set<std::string>{"mywork", "spare"})) << "left behind";
                    if (!lastInstant) {
                        EXPECT_EQ(TreeOf(Native("away/proj")), moved);
                    }
                } else if (result.status == FileStatus::SourceKept) {
                    ++kept;
                    EXPECT_EQ(FileFailureReason(result).ToU16(),
                              u"已复制到新位置，但原文件无法删除（移动时原文件有了变化）");
                    // The copy, as it was taken: a file changed while it was copied is left out.
                    Tree copy = TreeOf(Native("away/proj"));
                    Tree taken = kProj;
                    const auto copied = copy.find(w.file);
                    if (copied != copy.end()) {
                        EXPECT_TRUE(kProj.count(w.file) && copied->second == kProj.at(w.file))
                            << "the copy of what the write changed: " << copied->second;
                        copy.erase(copied);
                    }
                    taken.erase(w.file);
                    EXPECT_EQ(copy, taken);
                    EXPECT_EQ(test_support::StepWorld::Read(Native("team/proj/") + w.file), w.bytes)
                        << "kept at its name";
                    // Nothing but what was written stays, and the folders that hold it.
                    EXPECT_EQ(TreeOf(Native("team/proj")).size(),
                              std::string(w.file).find('/') == std::string::npos ? 1u : 2u);
                }
                if (test_support::StepWorld::FailedParts() > failed)
                    ADD_FAILURE() << "the steps of that run:\n" << calls;
            });
        closeHeld();
        std::cout << w.name << ": runs " << runs << ", source kept " << kept << "\n";
        EXPECT_GT(runs, 10);
        EXPECT_GT(kept, 0) << "no write came while the move was under way";
    }
}

// A move's removal takes the hidden name it freed in a folder again for the
// folder's next file, and only where the no-replace rename took it: another's
// file put at that name since is never replaced nor removed, and the file
// takes a fresh name instead. Before each step every hidden name the act has
// taken so far and freed gets another's file.
TEST_F(RemovalSteps, AHiddenNameTakenAgainNeverReplacesWhatWasPutThereSince) {
    struct Way {
        const char* name;
        NoReplaceRefusal refusal;
    };
    const Way ways[] = {{"the no-replace rename", NoReplaceRefusal::None},
                        {"a plain rename where the no-replace one is refused", NoReplaceRefusal::Flag}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SetNoReplaceRefusalForTests(way.refusal);
        FolderHandle team;
        FolderHandle away;
        FileIdentity listed;
        FileResult result;
        int watch = -1;
        std::map<int, std::string> folders;     // a watch's folder
        std::map<std::string, std::string> put; // another's files, by path
        int putAny = 0;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                if (watch >= 0)
                    close(watch);
                folders.clear();
                put.clear();
                Build();
                watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
                ASSERT_GE(watch, 0);
                for (const char* folder : {"team/proj", "team/proj/sub", "team/proj/sub/deeper"}) {
                    const int wd = inotify_add_watch(watch, Native(folder).c_str(), IN_MOVED_TO);
                    ASSERT_GE(wd, 0);
                    folders[wd] = Native(folder);
                }
                ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
            },
            [&] { result = away.TransferIn(team, u"proj", u"proj", true, &listed); },
            [&] {
                alignas(inotify_event) char buffer[8192];
                for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
                    for (ssize_t at = 0; at < n;) {
                        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                        const std::string name = event->len ? event->name : "";
                        if (name.starts_with(".~yimingfang-remove-") && folders.count(event->wd))
                            put.emplace(folders[event->wd] + "/" + name, "");
                    }
                }
                for (auto& [path, bytes] : put) {
                    if (!bytes.empty())
                        continue;
                    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    if (fd < 0)
                        continue; // a file aside there right now
                    bytes = "another's " + std::to_string(++putAny);
                    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                    close(fd);
                }
            },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("another's files put before step " + std::to_string(step));
                const int failed = test_support::StepWorld::FailedParts();
                for (const auto& [path, bytes] : put) {
                    if (!bytes.empty()) {
                        EXPECT_EQ(test_support::StepWorld::Read(path), bytes) << path << " was replaced or removed";
                    }
                }
                EXPECT_TRUE(NothingOfProjLost());
                EXPECT_EQ(TreeOf(Native("away/proj")), kProj);
                // Each file went: the name taken meanwhile stopped none.
                for (const auto& [name, bytes] : kProj) {
                    if (bytes != "<folder>") {
                        EXPECT_FALSE(fs::exists(fs::symlink_status(Native("team/proj/" + name)))) << name << " stayed";
                    }
                }
                EXPECT_TRUE(result.Ok() || result.status == FileStatus::SourceKept)
                    << FileFailureReason(result).ToUtf8();
                if (test_support::StepWorld::FailedParts() > failed)
                    ADD_FAILURE() << "the steps of that run:\n" << steps.Calls();
            });
        if (watch >= 0)
            close(watch);
        SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
        std::cout << way.name << ": runs " << runs << ", another's files put " << putAny << "\n";
        EXPECT_GT(runs, 10);
        EXPECT_GT(putAny, 0) << "no hidden name was free to put a file at";
    }
}

// A move looks at each file it moves by a name twice: its removal, before
// it takes the file aside and once it is aside. The copy opens a file its
// folder's listing names as one and looks through what it opened.
TEST_F(RemovalSteps, AMoveLooksAtEachOfItsFilesByANameTwice) {
    Build();
    FolderHandle team;
    FolderHandle away;
    FileIdentity listed;
    ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
    ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
    ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
    test_support::FileSteps steps(m_root);
    const FileResult result = away.TransferIn(team, u"proj", u"proj", true, &listed);
    steps.Disarm();
    ASSERT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
    EXPECT_EQ(TreeOf(Native("away/proj")), kProj);
    // A file's own name or the hidden one it took, never a folder's.
    const std::string proj = Native("team/proj/");
    const auto file = [&](std::string_view name) {
        if (!name.starts_with(proj))
            return false;
        const auto folder = kProj.find(std::string(name.substr(proj.size())));
        return folder == kProj.end() || folder->second != "<folder>";
    };
    int looks = 0;
    for (const char* call : {"stat", "lstat", "fstatat", "statx"})
        looks += steps.Taken(call, file);
    const int files = static_cast<int>(
        std::count_if(kProj.begin(), kProj.end(), [](const auto& entry) { return entry.second != "<folder>"; }));
    EXPECT_EQ(looks, 2 * files) << steps.Calls();
}

// A move whose source cannot go once its copy holds the target name keeps
// one, the untouched source: the other user renames proj/ aside and their
// empty folder to its name, and, at the target, the copy aside and the
// user's own mine/ to the target's name, before each step. The clean-up
// removes the copy it made, known by what it was made as, never what holds
// the target's name by then: mine/ stays whole.
TEST_F(RemovalSteps, AMoveThatKeepsItsSourceRemovesOnlyItsOwnCopy) {
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    FolderHandle team;
    FolderHandle away;
    FileIdentity listed;
    FileResult result;
    ino_t mine = 0;
    bool swapped = false;
    int keptOne = 0;
    const int runs = test_support::RunAtEveryStep(
        m_root,
        [&] {
            swapped = false;
            Build();
            ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
            ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
            ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
            struct stat st {};
            ASSERT_EQ(lstat(Native("away/mine").c_str(), &st), 0);
            mine = st.st_ino;
        },
        [&] { result = away.TransferIn(team, u"proj", u"proj", true, &listed); },
        [&] {
            // Only once the copy holds the target's name.
            if (!fs::exists(fs::symlink_status(Native("away/proj"))))
                return;
            swapped = other.RenameInto(Native("away/proj"), Native("away/mine")) &&
                      other.RenameInto(Native("team/proj"), Native("team/spare"));
        },
        [&](int step, bool) {
            SCOPED_TRACE("swapped before step " + std::to_string(step) + (swapped ? "" : " (not yet)"));
            const std::string now = Find("away", mine);
            EXPECT_EQ(TreeOf(now.empty() ? Native("away/mine") : now), kPrivate) << "mine";
            EXPECT_TRUE(NothingOfProjLost());
            if (swapped && now == Native("away/proj") && result.status == FileStatus::NameChanged)
                ++keptOne;
        });
    std::cout << "a move keeping its source: runs " << runs << ", kept one " << keptOne << "\n";
    EXPECT_GT(runs, 10);
    EXPECT_GT(keptOne, 0) << "no run reached the clean-up with mine/ at the target's name";
}

// A move's source removal finds a file it took aside under its hidden name
// written since (so it stays) and its own name taken meanwhile (a new file
// saved there), once before each step: that file cannot go back to its
// name. It goes beside it, to a free " (k)" name, never left under the
// hidden name; the move says the source was kept, why and where, and
// nothing is lost. For a folder's file and a single file.
TEST_F(RemovalSteps, AFileThatCannotGoBackToItsNameIsSaidSo) {
    struct Move {
        const char* name;
        const char* folder; // held as the source's folder, below team/
        const char16_t* entry;
        const char* moved; // its copy, below away/
    } const moves[] = {{"a folder", "team", u"proj", "proj/b.txt"}, {"a single file", "team/proj", u"b.txt", "b.txt"}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        FolderHandle from;
        FolderHandle away;
        FileIdentity listed;
        FileResult result;
        std::string written; // the bytes written into the file under its hidden name
        std::string beside;  // the first free name beside its own name
        int said = 0;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                written.clear();
                beside.clear();
                Build();
                ASSERT_TRUE(from.Open(NativeToPath(Native(m.folder))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(from.EntryIdentity(m.entry, listed).Ok());
            },
            [&] { result = away.TransferIn(from, m.entry, m.entry, true, &listed); },
            [&] {
                for (const auto& entry : fs::recursive_directory_iterator(Native("team"))) {
                    const std::string name = entry.path().filename().string();
                    if (entry.is_symlink() || !entry.is_regular_file() || !name.starts_with(".~yimingfang-remove-"))
                        continue;
                    const std::string bytes = test_support::StepWorld::Read(entry.path().string());
                    for (const auto& [path, was] : kProj) {
                        if (was != bytes)
                            continue;
                        std::ofstream(entry.path(), std::ios::binary | std::ios::app) << "!";
                        std::ofstream(entry.path().parent_path() / fs::path(path).filename(), std::ios::binary)
                            << "saved anew";
                        written = bytes + "!";
                        const fs::path own = fs::path(path).filename();
                        beside =
                            (entry.path().parent_path() / (own.stem().string() + " (1)" + own.extension().string()))
                                .string();
                        return;
                    }
                }
            },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("written before step " + std::to_string(step) + (written.empty() ? " (not yet)" : ""));
                const bool lastInstant =
                    ("\n" + steps.Calls()).find("\n" + std::to_string(step) + " unlinkat ") != std::string::npos;
                const std::multiset<std::string> all = AllBytes();
                for (const auto& [name, bytes] : kProj) {
                    if (bytes != "<folder>" && bytes + "!" != written) {
                        EXPECT_GT(all.count(bytes), 0u) << "proj/" << name << " is lost";
                    }
                }
                if (written.empty()) {
                    EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
                    return;
                }
                EXPECT_EQ(all.count("saved anew"), 1u) << "the file saved anew is lost";
                // Written in the instant before its unlink, it went, as with
                // any mover; the file saved anew stays, as the copy never took it.
                if (lastInstant) {
                    EXPECT_TRUE(result.Ok() || result.status == FileStatus::SourceKept)
                        << FileFailureReason(result).ToUtf8();
                    return;
                }
                ++said;
                EXPECT_FALSE(result.Ok()) << "said done with the file written left behind";
                // Its source not at its name, the copy stays.
                EXPECT_EQ(test_support::StepWorld::Read(Native("away/") + m.moved), "team b") << "the copy went";
                EXPECT_EQ(all.count(written), 1u) << "the file written is lost";
                const std::u16string reason = FileFailureReason(result).ToU16();
                const std::u16string why =
                    u"已复制到新位置，但原文件无法删除（同名的文件或文件夹已存在），留下的文件在 ";
                ASSERT_TRUE(reason.starts_with(why)) << FileFailureReason(result).ToUtf8();
                const std::string place = CWString(reason.substr(why.size())).ToUtf8();
                EXPECT_EQ(place, beside) << "the first free name beside its own";
                EXPECT_EQ(test_support::StepWorld::Read(place), written) << "what stays is where the move says";
                EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
            });
        std::cout << m.name << ": runs " << runs << ", said " << said << "\n";
        EXPECT_GT(runs, 5);
        EXPECT_GT(said, 0) << "no run found the file under its hidden name";
    }
}

// A single file moved to another file system while a program writes into it
// through the descriptor it holds, once before each step the move takes:
// written after its copy began, it stays in the source as written, its copy
// goes and the move says why; nothing is lost. (Only a write in the instant
// before its last unlink goes with it, as with any mover.)
TEST_F(RemovalSteps, AFileWrittenWhileItMovesStaysWhole) {
    FolderHandle proj;
    FolderHandle away;
    FileIdentity listed;
    int b = -1;
    bool landed = false;
    int stayed = 0;
    FileResult result;
    const int runs = test_support::RunAtEveryStep(
        m_root,
        [&] {
            landed = false;
            if (b >= 0)
                close(b);
            Build();
            ASSERT_TRUE(proj.Open(NativeToPath(Native("team/proj"))).Ok());
            ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
            ASSERT_TRUE(proj.EntryIdentity(u"b.txt", listed).Ok());
            b = open(Native("team/proj/b.txt").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(b, 0);
        },
        [&] { result = away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed); },
        [&] {
            struct stat st {};
            landed = pwrite(b, "TEAM B", 6, 0) == 6 && fstat(b, &st) == 0 && st.st_nlink > 0;
        },
        [&](int step, bool, const test_support::FileSteps& steps) {
            SCOPED_TRACE("written before step " + std::to_string(step));
            const std::string calls = "\n" + steps.Calls();
            const bool lastInstant = calls.find("\n" + std::to_string(step) + " unlinkat ") != std::string::npos;
            if (landed && !lastInstant) {
                EXPECT_EQ(AllBytes().count("TEAM B"), 1u) << "b.txt as written is lost";
            }
            if (!landed) {
                EXPECT_EQ(AllBytes().count("team b"), 1u) << "b.txt is lost";
            }
            if (result.Ok()) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(Native("team/proj/b.txt"))));
            } else {
                ++stayed;
                EXPECT_EQ(FileFailureReason(result).ToU16(), u"读入时文件有了变化");
                EXPECT_EQ(test_support::StepWorld::Read(Native("team/proj/b.txt")), "TEAM B");
                EXPECT_EQ(Names("away"), std::set<std::string>{"mine"}) << "its copy went";
            }
        });
    if (b >= 0)
        close(b);
    std::cout << "a file written while it moves: runs " << runs << ", stayed " << stayed << "\n";
    EXPECT_GT(runs, 5);
    EXPECT_GT(stayed, 0) << "no write came while the move was under way";
}

// A single file moved to another file system that the user removes once
// before each step, as a file inside a moving folder may be: once its copy
// holds the target, the move is done, since the copy is all there is of it;
// before, the move fails and leaves nothing at the target. Also where the
// file system refuses the rename's no-replace flag.
TEST_F(RemovalSteps, ASingleFileTheUserRemovesWhileItMovesLeavesTheMoveDoneOnceCopied) {
    for (const NoReplaceRefusal refusal : {NoReplaceRefusal::None, NoReplaceRefusal::Flag}) {
        SCOPED_TRACE(refusal == NoReplaceRefusal::None ? "no-replace rename" : "no-replace rename refused");
        FolderHandle proj;
        FolderHandle away;
        FileIdentity listed;
        FileResult result;
        int done = 0;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                Build();
                ASSERT_TRUE(proj.Open(NativeToPath(Native("team/proj"))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(proj.EntryIdentity(u"b.txt", listed).Ok());
            },
            [&] {
                SetNoReplaceRefusalForTests(refusal);
                result = away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
                SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
            },
            [&] { unlink(Native("team/proj/b.txt").c_str()); },
            [&](int step, bool) {
                SCOPED_TRACE("removed before step " + std::to_string(step));
                const bool copied = test_support::StepWorld::Read(Native("away/b.txt")) == "team b";
                EXPECT_EQ(result.Ok(), copied) << FileFailureReason(result).ToUtf8();
                const std::set<std::string> expected =
                    copied ? std::set<std::string>{"b.txt", "mine"} : std::set<std::string>{"mine"};
                EXPECT_EQ(Names("away"), expected);
                EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
                done += result.Ok() ? 1 : 0;
            });
        std::cout << "a file removed while it moves: runs " << runs << ", done " << done << "\n";
        EXPECT_GT(runs, 5);
        EXPECT_GT(done, 0);

        // Renamed away instead, it was not removed: the move is never said
        // done while the source is still there under its new name, and the
        // user's bytes stay somewhere.
        int refused = 0;
        test_support::RunAtEveryStep(
            m_root,
            [&] {
                Build();
                ASSERT_TRUE(proj.Open(NativeToPath(Native("team/proj"))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(proj.EntryIdentity(u"b.txt", listed).Ok());
            },
            [&] {
                SetNoReplaceRefusalForTests(refusal);
                result = away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
                SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
            },
            [&] { rename(Native("team/proj/b.txt").c_str(), Native("team/proj/b renamed.txt").c_str()); },
            [&](int step, bool) {
                SCOPED_TRACE("renamed before step " + std::to_string(step));
                const bool kept = test_support::StepWorld::Read(Native("team/proj/b renamed.txt")) == "team b";
                const bool copied = test_support::StepWorld::Read(Native("away/b.txt")) == "team b";
                EXPECT_TRUE(kept || copied) << "the user's bytes are gone";
                if (kept) {
                    EXPECT_FALSE(result.Ok()) << "said done while the source stays under its new name";
                }
                EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
                refused += kept && !result.Ok() ? 1 : 0;
            });
        EXPECT_GT(refused, 0);
    }
}

// Where the disk refuses the rename's no-replace flag (a bindfs view) a name
// goes aside by a plain rename and only that hidden name is unlinked, on a
// look the view's cache cannot answer. The user's editor saves a file anew
// (a temporary renamed over its name) under the view, where the view's
// cache does not see it, once before each step of a folder's and a file's
// move off the view, a file's move within it (by a new link) and a file's
// delete for good: the save is never lost, nor the folder's other file,
// nothing is left under a hidden name, and an act that fails says why. A
// move whose copy had read the file before the save keeps that copy at its
// target: the file it moved is not at its name any more, and the copy is
// all there is of it.
TEST_F(RemovalSteps, OnAViewThatRefusesNoReplaceAFileSavedOverTheNameIsNeverUnlinked) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    const std::string view = Native("view");
    const std::string under = Native("view.under");
    ASSERT_TRUE(fs::create_directory(view));
    ASSERT_TRUE(fs::create_directory(under));
    ASSERT_EQ(system(("bindfs '" + under + "' '" + view + "' >/dev/null 2>&1").c_str()), 0) << "bindfs could not mount";
    struct Unmount {
        std::string point;
        ~Unmount() { [[maybe_unused]] const int rc = system(("fusermount -u '" + point + "'").c_str()); }
    } const unmount{view};
    struct Act {
        const char* name;
        const char* saved; // the file saved anew, below the view
        std::function<FileResult(const FileIdentity& listed)> run;
        const char* copied = nullptr; // where a move off the view copies that file to, below the test's folder
    };
    const Act acts[] = {
        {"a folder moved off the view", "proj/a.txt",
         [&](const FileIdentity&) {
             return MoveFileNoReplace(NativeToPath(view + "/proj"), NativeToPath(Native("away/proj")));
         },
         "away/proj/a.txt"},
        {"a file moved off the view", "proj/a.txt",
         [&](const FileIdentity&) {
             return MoveFileNoReplace(NativeToPath(view + "/proj/a.txt"), NativeToPath(Native("away/a.txt")));
         },
         "away/a.txt"},
        {"a file moved within the view", "proj/a.txt",
         [&](const FileIdentity&) {
             return MoveFileNoReplace(NativeToPath(view + "/proj/a.txt"), NativeToPath(view + "/a.txt"));
         }},
        {"a file deleted for good", "proj/a.txt",
         [&](const FileIdentity& listed) {
             FolderHandle proj;
             const FileResult opened = proj.Open(NativeToPath(view + "/proj"));
             return opened.Ok() ? proj.Remove(u"a.txt", nullptr, &listed) : opened;
         }},
        {"a file trashed", "proj/a.txt",
         [&](const FileIdentity& listed) {
             FolderHandle proj;
             const FileResult opened = proj.Open(NativeToPath(view + "/proj"));
             return opened.Ok() ? proj.Trash(u"a.txt", &listed) : opened;
         }},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        FileIdentity listed;
        FileResult result;
        bool saved = false;
        bool afterItsCopy = false; // the save came once the move's copy of the file was whole
        int unlinks = 0;
        int done = 0;
        int keptCopies = 0;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                saved = false;
                afterItsCopy = false;
                // Through the view, so its cache knows what is there.
                for (const auto& entry : fs::directory_iterator(view))
                    fs::remove_all(entry.path());
                for (const auto& entry : fs::directory_iterator(Native("away")))
                    fs::remove_all(entry.path());
                ASSERT_TRUE(fs::create_directory(view + "/proj"));
                std::ofstream(view + "/proj/a.txt", std::ios::binary) << "team a";
                std::ofstream(view + "/proj/b.txt", std::ios::binary) << "team b";
                FolderHandle proj;
                ASSERT_TRUE(proj.Open(NativeToPath(view + "/proj")).Ok());
                ASSERT_TRUE(proj.EntryIdentity(u"a.txt", listed).Ok());
            },
            [&] { result = act.run(listed); },
            [&] {
                const std::string at = under + "/" + act.saved;
                if (act.copied) {
                    // Under its hidden name or the target's, as the copy made it.
                    for (const auto& entry : fs::recursive_directory_iterator(Native("away"))) {
                        std::ifstream in(entry.path(), std::ios::binary);
                        afterItsCopy =
                            afterItsCopy || (entry.is_regular_file() &&
                                             std::string(std::istreambuf_iterator<char>(in), {}) == "team a");
                    }
                }
                std::ofstream(at + ".swp", std::ios::binary) << "saved anew";
                saved = rename((at + ".swp").c_str(), at.c_str()) == 0;
            },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("saved before step " + std::to_string(step) + (saved ? "" : " (nowhere to save)"));
                const int failed = test_support::StepWorld::FailedParts();
                const std::string calls = steps.Calls();
                if (("\n" + calls).find("\n" + std::to_string(step) + " unlinkat ") != std::string::npos)
                    ++unlinks;
                const std::multiset<std::string> all = AllBytes();
                if (saved) {
                    EXPECT_GT(all.count("saved anew"), 0u) << "the file saved anew is lost";
                }
                EXPECT_GT(all.count("team b"), 0u) << "b.txt is lost";
                if (saved && afterItsCopy) {
                    ++keptCopies;
                    EXPECT_EQ(test_support::StepWorld::Read(under + "/" + act.saved), "saved anew")
                        << "the save is not at its name";
                    EXPECT_EQ(test_support::StepWorld::Read(Native(act.copied)), "team a")
                        << "the move's copy went, and with it the only whole copy of the file it moved";
                }
                EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
                done += result.Ok() ? 1 : 0;
                if (!result.Ok()) {
                    EXPECT_TRUE(kReasons.count(FileFailureReason(result).ToU16()) ||
                                result.status == FileStatus::ChangedWhileRead)
                        << FileFailureReason(result).ToUtf8();
                }
                if (test_support::StepWorld::FailedParts() > failed)
                    ADD_FAILURE() << "the steps of that run:\n" << calls;
            });
        std::cout << act.name << ": runs " << runs << ", done " << done << ", saved just before an unlink " << unlinks
                  << ", saved once its copy was whole " << keptCopies << "\n";
        EXPECT_GT(runs, 5);
        EXPECT_GT(done, 0) << "the act never went through";
        EXPECT_GT(unlinks, 0) << "no save came just before an unlink";
        if (act.copied) {
            EXPECT_GT(keptCopies, 0) << "no save came once the copy was whole";
        }
    }
}

} // namespace

// The user's programs while a folder moves to another file system, once
// before each step the move takes: one working in the folder writes a file
// through the folder it holds open, a sync client looks for the folder by
// its path and makes it again when it is missing, then saves a file there
// by path. The folder is reachable at its name until the move removed it;
// nothing is ever left under a hidden name, and what the move keeps is at
// the folder's name, or where the failure says.
TEST_F(RemovalSteps, AMovingFolderStaysAtItsNameAndKeepsWhatIsWrittenThere) {
    const auto writeNew = [](int dir, const char* name, const std::string& bytes) {
        const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool wrote = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        return wrote;
    };
    FolderHandle team;
    FolderHandle away;
    FileIdentity listed;
    FileResult result;
    int proj = -1;
    bool throughHold = false; // held.txt landed in the folder held
    bool byPath = false;      // bypath.txt landed at team/proj
    bool missing = false;     // the sync client found no team/proj
    int kept = 0;
    const int runs = test_support::RunAtEveryStep(
        m_root,
        [&] {
            throughHold = byPath = missing = false;
            if (proj >= 0)
                close(proj);
            Build();
            ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
            ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
            ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
            proj = open(Native("team/proj").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(proj, 0);
        },
        [&] { result = away.TransferIn(team, u"proj", u"proj", true, &listed); },
        [&] {
            throughHold = writeNew(proj, "held.txt", "through the folder held");
            missing = !fs::exists(fs::symlink_status(Native("team/proj")));
            if (missing)
                fs::create_directory(Native("team/proj"));
            const int folder = open(Native("team/proj").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            byPath = folder >= 0 && writeNew(folder, "bypath.txt", "by its path");
            if (folder >= 0)
                close(folder);
        },
        [&](int step, bool swapped) {
            SCOPED_TRACE("written before step " + std::to_string(step) + (missing ? " (the folder was missing)" : ""));
            EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
            EXPECT_TRUE(NothingOfProjLost());
            EXPECT_TRUE(result.Ok() || result.status == FileStatus::SourceKept) << FileFailureReason(result).ToUtf8();
            // Missing only once the move removed it: never while it moved.
            EXPECT_FALSE(missing && !result.Ok()) << "the folder could not be reached while it moved";
            EXPECT_TRUE(byPath || !swapped) << "no file could be saved at the folder's path";
            const std::multiset<std::string> all = AllBytes();
            const std::pair<bool, std::pair<const char*, const char*>> written[] = {
                {throughHold, {"held.txt", "through the folder held"}}, {byPath, {"bypath.txt", "by its path"}}};
            for (const auto& [landed, file] : written) {
                if (landed) {
                    EXPECT_EQ(all.count(file.second), 1u) << file.first << " is lost";
                }
            }
            if (result.status != FileStatus::SourceKept)
                return;
            // What the copy did not take stays at the folder's name, or where the failure says.
            ++kept;
            const std::string place =
                result.path.IsEmpty() ? Native("team/proj") : std::string(PathToNative(result.path.View()));
            for (const auto& [landed, file] : written) {
                if (landed && test_support::StepWorld::Read(Native("away/proj/") + file.first) != file.second) {
                    EXPECT_EQ(test_support::StepWorld::Read(place + "/" + file.first), file.second)
                        << FileFailureReason(result).ToUtf8();
                }
            }
        });
    if (proj >= 0)
        close(proj);
    std::cout << "a folder written to while it moves: runs " << runs << ", kept " << kept << "\n";
    EXPECT_GT(runs, 10);
    EXPECT_GT(kept, 0) << "no write came while the move was under way";
}

// The user's program deletes or renames a file of a folder while the folder
// is copied to another file system, once before each step the move takes:
// the move fails, nothing is lost, and the failure names the entry that
// went, not the folder, which is there.
TEST_F(RemovalSteps, AnEntryThatWentWhileItsFolderWasCopiedIsNamed) {
    struct Going {
        const char* name;
        std::function<bool()> go;
    } const goings[] = {
        {"deleted", [&] { return unlink(Native("team/proj/sub/deeper/d.txt").c_str()) == 0; }},
        {"renamed",
         [&] {
             return rename(Native("team/proj/sub/deeper/d.txt").c_str(), Native("team/proj/sub/d2.txt").c_str()) == 0;
         }},
    };
    for (const Going& g : goings) {
        SCOPED_TRACE(g.name);
        FolderHandle team;
        FolderHandle away;
        FileIdentity listed;
        FileResult result;
        bool gone = false;
        int named = 0;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                gone = false;
                Build();
                ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
                ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
                ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
            },
            [&] { result = away.TransferIn(team, u"proj", u"proj", true, &listed); }, [&] { gone = g.go(); },
            [&](int step, bool) {
                SCOPED_TRACE("gone before step " + std::to_string(step));
                if (result.status != FileStatus::NotFound)
                    return;
                ++named;
                EXPECT_TRUE(gone);
                EXPECT_EQ(result.path.ToUtf8(), Native("team/proj/sub/deeper/d.txt"));
                EXPECT_EQ(TreeOf(Native("team/proj")).count("a.txt"), 1u) << "the folder stays";
                EXPECT_EQ(Names("away"), std::set<std::string>{"mine"}) << "its copy went";
            });
        std::cout << "an entry " << g.name << " while its folder is copied: runs " << runs << ", named " << named
                  << "\n";
        EXPECT_GT(runs, 10);
        EXPECT_GT(named, 0) << "no run failed on the entry that went";
    }
}

// A delete for good killed before each step it takes (a child process runs
// it and is killed there), then the next run starts: what the killed run
// had not removed yet is back at its name, or beside it where the user made
// a new entry at that name meanwhile, as a killed rm -r leaves the rest at
// their names. Nothing stays under the hidden name, nothing was removed that
// the delete did not reach, and the notes are dropped.
TEST_F(RemovalSteps, ADeleteForGoodKilledAtAnyStepLeavesNothingHiddenOnceTheNextRunStarts) {
    for (const bool takenMeanwhile : {false, true}) {
        SCOPED_TRACE(takenMeanwhile ? "proj/ made anew meanwhile" : "the name free");
        int hiddenRuns = 0;
        int step = 1;
        for (; step < 400; ++step) {
            SCOPED_TRACE("killed before step " + std::to_string(step));
            Build();
            FolderHandle team;
            FileIdentity listed;
            ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
            ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
            const pid_t child = fork();
            if (child == 0) {
                test_support::FileSteps steps(m_root);
                steps.Before(step, [] { kill(getpid(), SIGKILL); });
                team.Remove(u"proj", nullptr, &listed);
                _exit(0);
            }
            const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
            ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
            const int status = *waited;
            if (!WIFSIGNALED(status))
                break; // the delete took fewer steps: it ended
            const std::string hidden = test_support::EntryStartingWith(Native("team"), ".~yimingfang-remove-");
            hiddenRuns += hidden.empty() ? 0 : 1;
            const Tree before = hidden.empty() ? TreeOf(Native("team/proj")) : TreeOf(hidden);
            if (takenMeanwhile && !fs::exists(Native("team/proj"))) {
                ASSERT_TRUE(fs::create_directory(Native("team/proj")));
                std::ofstream(Native("team/proj/new.txt"), std::ios::binary) << "made anew";
            }

            SweepNameClaimsOfEndedRuns(); // the next run's start

            EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
            EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
            const bool moved = takenMeanwhile && !hidden.empty();
            const std::string at = Native(moved ? "team/proj (1)" : "team/proj");
            if (before.count("<none>") == 0) {
                EXPECT_EQ(TreeOf(at), before) << "what the killed run left, at " << at;
            }
            for (const auto& [name, bytes] : TreeOf(at)) {
                if (name != "<none>") {
                    EXPECT_TRUE(kProj.count(name) && kProj.at(name) == bytes) << name << " is not proj's";
                }
            }
            if (moved) {
                EXPECT_EQ(TreeOf(Native("team/proj")), (Tree{{"new.txt", "made anew"}})) << "the user's new folder";
            }
            std::set<std::string> expected = {"mywork", "spare"};
            if (fs::exists(at))
                expected.insert(fs::path(at).filename().string());
            if (moved)
                expected.insert("proj");
            EXPECT_EQ(Names("team"), expected);
            EXPECT_EQ(TreeOf(Native("team/mywork")), kPrivate);
        }
        std::cout << (takenMeanwhile ? "taken meanwhile" : "name free") << ": steps " << step << ", hidden "
                  << hiddenRuns << "\n";
        EXPECT_GT(step, 5);
        EXPECT_GT(hiddenRuns, 3) << "no kill left anything under the hidden name";
    }
}

// What a removal cannot take (a mount inside) goes back to its name, taken
// meanwhile, or to a numbered name beside it: a long name loses the end of
// its stem, never half a character, so that the number and the extension
// fit. Only where no name can be had is it left under the hidden name, and
// the failure says where.
TEST_F(RemovalSteps, WhatCannotGoBackToItsTakenNameGoesBesideItOrIsSaidWhere) {
    const std::string picture = "\xe5\x9b\xbe", piece = "\xe7\x89\x87"; // 图片
    std::vector<std::string> allNumbered;
    for (int k = 1; k <= 10000; ++k)
        allNumbered.push_back("proj (" + std::to_string(k) + ")");
    struct Case {
        const char* what;
        std::string name;               // the folder deleted for good
        std::vector<std::string> taken; // taken beside it too
        std::string beside;             // where it lands; "" for the hidden name
    } const cases[] = {
        {"a short name", "proj.d", {}, "proj (1).d"},
        {"255 bytes, a character that would be cut goes whole",
         std::string(243, 'x') + picture + piece + ".jpg",
         {},
         std::string(243, 'x') + picture + " (1).jpg"},
        {"255 bytes, the first numbered name taken",
         std::string(251, 'y') + ".bin",
         {std::string(247, 'y') + " (1).bin"},
         std::string(247, 'y') + " (2).bin"},
        {"an extension too long to keep",
         "a." + std::string(250, 'e'),
         {},
         ("a." + std::string(250, 'e')).substr(0, 251) + " (1)"},
        {"every numbered name taken", "proj", allNumbered, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        FolderHandle team;
        FileIdentity listed;
        FileResult result;
        bool madeAnew = false; // a folder made at the name while the delete ran
        int landed = 0;
        int slowRuns = 0; // runs that took thousands of names: a few do
        const std::u16string name = NativeToPath(c.name).ToU16();
        // The mount inside, where the put-back left it.
        const auto unmountIn = [&](const std::string& folder) {
            if (fs::exists(folder + "/mnt"))
                umount2((folder + "/mnt").c_str(), MNT_DETACH);
        };
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                madeAnew = false;
                Build();
                fs::rename(Native("team/proj"), Native("team/" + c.name));
                ASSERT_TRUE(fs::create_directory(Native("team/" + c.name + "/mnt")));
                ASSERT_TRUE(mounts.Tmpfs(Native("team/" + c.name + "/mnt"), "1m"));
                ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
                ASSERT_TRUE(team.EntryIdentity(name, listed).Ok());
            },
            [&] { result = team.Remove(name, nullptr, &listed); },
            [&] {
                if (madeAnew || test_support::EntryStartingWith(Native("team"), ".~yimingfang-remove-").empty() ||
                    fs::exists(Native("team/" + c.name)) || (c.taken.size() > 100 && slowRuns >= 3))
                    return;
                madeAnew = true;
                slowRuns += c.taken.size() > 100 ? 1 : 0;
                fs::create_directory(Native("team/" + c.name));
                for (const std::string& taken : c.taken)
                    fs::create_directory(Native("team/" + taken));
            },
            [&](int step, bool) {
                SCOPED_TRACE("made anew before step " + std::to_string(step));
                const std::string hidden = test_support::EntryStartingWith(Native("team"), ".~yimingfang-remove-");
                const std::string reason = FileFailureReason(result).ToUtf8();
                const std::string beside = c.beside.empty() ? hidden : Native("team/" + c.beside);
                const bool there = fs::exists(beside + "/mnt");
                for (const std::string& at : {Native("team/" + c.name), beside, hidden})
                    unmountIn(at);
                if (!madeAnew || result.Ok())
                    return;
                ++landed;
                EXPECT_TRUE(there) << "not at " << beside << ": " << reason;
                if (c.beside.empty()) {
                    EXPECT_EQ(result.status, FileStatus::KeptHidden) << reason;
                    EXPECT_NE(reason.find(hidden), std::string::npos) << reason << " does not say " << hidden;
                    return;
                }
                EXPECT_EQ(hidden, "") << reason;
                EXPECT_EQ(result.path.ToUtf8(), beside) << reason;
            });
        std::cout << c.what << ": runs " << runs << ", landed " << landed << "\n";
        EXPECT_GT(runs, 3);
        EXPECT_GT(landed, 0) << "no run made the name anew while the delete ran";
    }
}

// A file written while it moves to another file system stays in the source,
// and the move removes its own copy again. A run killed before each step of
// that removal leaves, once the next run started, no copy at the target
// (not even put back from its hidden name) and the source as written.
TEST_F(RemovalSteps, AMoveKilledWhileItRemovesItsOwnCopyLeavesNoCopyOnceTheNextRunStarts) {
    FolderHandle proj;
    FolderHandle away;
    FileIdentity listed;
    int b = -1;
    const auto build = [&] {
        if (b >= 0)
            close(b);
        Build();
        ASSERT_TRUE(proj.Open(NativeToPath(Native("team/proj"))).Ok());
        ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
        ASSERT_TRUE(proj.EntryIdentity(u"b.txt", listed).Ok());
        b = open(Native("team/proj/b.txt").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(b, 0);
    };
    const auto write = [&] { ASSERT_EQ(pwrite(b, "TEAM B", 6, 0), 6); };
    // The last step before which a write makes the move keep its source:
    // the copy has its name by then, and goes from there.
    int written = 0;
    for (int step = 1; step < 100; ++step) {
        build();
        test_support::FileSteps steps(m_root);
        steps.Before(step, write);
        const FileResult result = away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
        steps.Disarm();
        if (!steps.Reached())
            break;
        if (result.status == FileStatus::ChangedWhileRead && Names("away") == std::set<std::string>{"mine"})
            written = step;
    }
    ASSERT_GT(written, 0) << "no write made the move keep its source";
    int hiddenRuns = 0;
    int step = written + 1;
    for (; step < written + 100; ++step) {
        SCOPED_TRACE("written before step " + std::to_string(written) + ", killed before step " + std::to_string(step));
        build();
        const pid_t child = fork();
        if (child == 0) {
            test_support::FileSteps steps(m_root);
            steps.Before(written, [&] {
                write();
                steps.Before(step, [] { kill(getpid(), SIGKILL); });
            });
            away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
            _exit(0);
        }
        const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
        ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
        const int status = *waited;
        if (!WIFSIGNALED(status))
            break; // the move took fewer steps: it ended
        const bool hidden = !test_support::EntryStartingWith(Native("away"), ".~yimingfang-remove-").empty();
        hiddenRuns += hidden ? 1 : 0;

        SweepNameClaimsOfEndedRuns(); // the next run's start

        EXPECT_EQ(HiddenEntries(), std::vector<std::string>{}) << "left under a hidden name";
        EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
        EXPECT_EQ(test_support::StepWorld::Read(Native("team/proj/b.txt")), "TEAM B");
        if (hidden) {
            EXPECT_EQ(Names("away"), std::set<std::string>{"mine"}) << "the copy is back at the target";
        } else if (Names("away").count("b.txt")) {
            // Killed before its removal began: the copy stays whole, as a copy.
            EXPECT_EQ(test_support::StepWorld::Read(Native("away/b.txt")), "team b");
        }
    }
    if (b >= 0)
        close(b);
    std::cout << "written before step " << written << ": killed up to step " << step << ", hidden " << hiddenRuns
              << "\n";
    EXPECT_GT(hiddenRuns, 0) << "no kill came while the copy was under its hidden name";
}

// The same kill, the copy on a disk of its own (a folder both users may
// write), and then another user's hand before the next run starts: they
// remove the copy from its hidden name, let the user's next private file
// take its number, and rename that file to the hidden name. The start never
// removes the user's file: on a disk without birth times its generation
// tells it from the copy, and it stays as it is; through a FUSE view that
// shows neither (bindfs of ext4), and for a note of an older run, which kept
// no generation, nothing tells but what it holds, and it goes back to the
// copy's name. Without that hand the copy goes where its generation proves
// it the run's, and goes back to its name where nothing proves it: its
// bytes are the source's before the write, not the source's now.
TEST_F(RemovalSteps, AKilledMovesOwnCopyAsideGoesOnlyWhereTheStartProvesItTheRuns) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    ASSERT_TRUE(fs::create_directory(Native("small")));
    ASSERT_TRUE(mounts.Ext4(Native("small.img"), Native("small"), "8M", 128));
    ASSERT_TRUE(fs::create_directory(Native("disk")));
    ASSERT_TRUE(mounts.Ext4(Native("disk.img"), Native("disk"), "8M"));
    ASSERT_TRUE(fs::create_directory(Native("disk/under")));
    ASSERT_EQ(chmod(Native("disk/under").c_str(), 0777), 0);
    ASSERT_TRUE(fs::create_directory(Native("view")));
    ASSERT_TRUE(mounts.Bindfs(Native("disk/under"), Native("view")));
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    const std::string mine = "SECRET-mine-5b0e";
    struct Case {
        const char* name;
        bool hand;        // the other user's
        bool olderNote;   // the note as an older run wrote it, without a generation
        const char* left; // what the target holds after the start: "mine", "copy" at b.txt, "" nothing
        bool aside;       // the user's file stays at the hidden name
    };
    struct Disk {
        const char* name;
        const char* target; // the folder the copy lands in
        std::vector<Case> cases;
    } const disks[] = {
        {"128-byte inodes",
         "small/away",
         {{"the user's file at the hidden name", true, false, "mine", true},
          {"an older note", true, true, "mine", false},
          {"the copy itself", false, false, "", false}}},
        {"a bindfs view",
         "view/away",
         {{"the user's file at the hidden name", true, false, "mine", false},
          {"the copy itself", false, false, "copy", false}}},
    };
    for (const Disk& d : disks) {
        SCOPED_TRACE(d.name);
        const std::string target = Native(d.target);
        FolderHandle proj;
        FolderHandle away;
        FileIdentity listed;
        int b = -1;
        const auto build = [&] {
            if (b >= 0)
                close(b);
            Build();
            fs::remove_all(target);
            ASSERT_TRUE(fs::create_directory(target));
            ASSERT_EQ(chmod(target.c_str(), 0777), 0);
            ASSERT_TRUE(proj.Open(NativeToPath(Native("team/proj"))).Ok());
            ASSERT_TRUE(away.Open(NativeToPath(target)).Ok());
            ASSERT_TRUE(proj.EntryIdentity(u"b.txt", listed).Ok());
            b = open(Native("team/proj/b.txt").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(b, 0);
        };
        const auto write = [&] { ASSERT_EQ(pwrite(b, "TEAM B", 6, 0), 6); };
        // The last step before which a write makes the move keep its source,
        // looked for from the last step of a whole move down.
        build();
        int written = 0;
        {
            test_support::FileSteps steps(m_root);
            ASSERT_TRUE(away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed).Ok());
            written = steps.Taken();
        }
        for (; written > 0; --written) {
            build();
            test_support::FileSteps steps(m_root);
            steps.Before(written, write);
            const FileResult result = away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
            steps.Disarm();
            if (steps.Reached() && result.status == FileStatus::ChangedWhileRead && fs::is_empty(target))
                break;
        }
        ASSERT_GT(written, 0) << "no write made the move keep its source";
        // The step right after the copy's rename aside (the last call that
        // tried it: a FUSE disk may refuse the first): killed before it, the
        // run leaves the copy under its hidden name.
        int kill = 0;
        {
            build();
            test_support::FileSteps steps(m_root);
            steps.Before(written, write);
            away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
            steps.Disarm();
            std::istringstream calls(steps.Calls());
            for (std::string line; std::getline(calls, line);) {
                if (line.find(" " + target + "/b.txt -> " + target + "/.~yimingfang-remove-") != std::string::npos)
                    kill = std::stoi(line) + 1;
            }
            ASSERT_GT(kill, 0) << "the copy never went aside:\n" << steps.Calls();
        }
        std::cout << d.name << ": written before step " << written << ", killed before step " << kill << "\n";
        for (const Case& c : d.cases) {
            SCOPED_TRACE(std::string(c.name) + ", killed before step " + std::to_string(kill));
            build();
            const pid_t child = fork();
            if (child == 0) {
                test_support::FileSteps steps(m_root);
                steps.Before(written, [&] {
                    write();
                    steps.Before(kill, [] { ::kill(getpid(), SIGKILL); });
                });
                away.TransferIn(proj, u"b.txt", u"b.txt", true, &listed);
                _exit(0);
            }
            const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
            ASSERT_TRUE(waited.has_value() && WIFSIGNALED(*waited)) << "the run was not killed";
            const std::string hidden = test_support::EntryStartingWith(target, ".~yimingfang-remove-");
            ASSERT_FALSE(hidden.empty()) << "the copy is not under its hidden name";
            const ino_t number = test_support::InodeAt(hidden);
            FileIdentity seen;
            ASSERT_TRUE(GetEntryIdentity(NativeToPath(hidden), seen));
            ASSERT_EQ(seen.bornNs, FileIdentity::kNotSeen) << "no birth time tells the copy";
            if (c.hand) {
                ASSERT_TRUE(other.Remove(hidden));
                std::string taker;
                std::vector<std::string> others;
                for (int k = 0; k < 64 && taker.empty(); ++k) {
                    const std::string made = target + "/mine" + std::to_string(k) + ".txt";
                    std::ofstream(made, std::ios::binary) << mine;
                    ASSERT_EQ(chmod(made.c_str(), 0600), 0);
                    if (test_support::InodeAt(made) == number)
                        taker = made;
                    else
                        others.push_back(made);
                }
                for (const std::string& made : others)
                    fs::remove(made);
                ASSERT_FALSE(taker.empty()) << "no file of the user's took the number " << number;
                ASSERT_TRUE(other.RenameInto(hidden, taker));
                ASSERT_TRUE(test_support::EntrySeenAt(hidden, number));
            }
            if (c.olderNote) {
                for (const std::string& name : Notes()) {
                    const std::string path = m_program + "/" + name;
                    std::string text = test_support::StepWorld::Read(path);
                    // "remove <birth> copy <generation>": the generation goes.
                    const std::size_t removal = text.find("\nremove ");
                    const std::size_t at = text.find(" copy ", removal);
                    if (removal == std::string::npos || at == std::string::npos)
                        continue;
                    text.erase(at + 5, text.find('\n', at) - at - 5);
                    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
                }
            }

            SweepNameClaimsOfEndedRuns(); // the next run's start

            EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
            EXPECT_EQ(test_support::StepWorld::Read(Native("team/proj/b.txt")), "TEAM B");
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(target))
                left.push_back(entry.path().filename().string());
            const std::string expected = c.aside ? fs::path(hidden).filename().string() : "b.txt";
            if (std::string(c.left).empty()) {
                EXPECT_EQ(left, std::vector<std::string>{}) << "the copy went";
                continue;
            }
            EXPECT_EQ(left, std::vector<std::string>{expected});
            EXPECT_EQ(test_support::InodeAt(target + "/" + expected), number);
            EXPECT_EQ(test_support::StepWorld::Read(target + "/" + expected),
                      std::string(c.left) == "mine" ? mine : "team b");
        }
        if (b >= 0)
            close(b);
    }
}

// A folder moved to another file system, its run killed before each step it
// takes, then the next run starts: no file is left under a hidden name, in
// the source as its removal left it nor at the target, nothing of proj/ is
// lost, and each of its files is at its name in the source or in the whole
// copy at the target; the notes are dropped. Where the user edited the copy
// meanwhile, a file the removal had taken aside is no file of the copy any
// more: it stays where it is.
TEST_F(RemovalSteps, AFolderMoveKilledAtAnyStepLeavesNothingHiddenOnceTheNextRunStarts) {
    int aside = 0; // kills that left a file of the source under a hidden name
    int step = 1;
    for (; step < 1000; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        Build();
        FolderHandle team;
        FolderHandle away;
        FileIdentity listed;
        ASSERT_TRUE(team.Open(NativeToPath(Native("team"))).Ok());
        ASSERT_TRUE(away.Open(NativeToPath(Native("away"))).Ok());
        ASSERT_TRUE(team.EntryIdentity(u"proj", listed).Ok());
        const pid_t child = fork();
        if (child == 0) {
            test_support::FileSteps steps(m_root);
            steps.Before(step, [] { kill(getpid(), SIGKILL); });
            away.TransferIn(team, u"proj", u"proj", true, &listed);
            _exit(0);
        }
        const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
        ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
        if (!WIFSIGNALED(*waited))
            break; // the move took fewer steps: it ended
        const std::vector<std::string> before = HiddenEntries();
        const bool left = std::any_of(before.begin(), before.end(), [&](const std::string& path) {
            return path.starts_with(Native("team/proj/")) && path.find("/.~yimingfang-remove-") != std::string::npos;
        });
        aside += left ? 1 : 0;
        // Every other time, the user edits the copy first: what went aside is then no file of it, and stays.
        const bool edited = left && aside % 2 == 0;
        if (edited) {
            for (const auto& entry : fs::recursive_directory_iterator(Native("away/proj"))) {
                if (entry.is_regular_file())
                    std::ofstream(entry.path(), std::ios::binary) << "edited";
            }
        }

        SweepNameClaimsOfEndedRuns(); // the next run's start

        std::vector<std::string> after = HiddenEntries();
        std::sort(after.begin(), after.end());
        std::vector<std::string> stays = edited ? before : std::vector<std::string>{};
        std::sort(stays.begin(), stays.end());
        EXPECT_EQ(after, stays) << "left under a hidden name";
        EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
        if (edited)
            continue;
        EXPECT_TRUE(NothingOfProjLost());
        const Tree source = TreeOf(Native("team/proj"));
        const Tree copy = TreeOf(Native("away/proj"));
        for (const auto& [name, bytes] : kProj) {
            if (bytes == "<folder>")
                continue;
            const bool inSource = source.count(name) && source.at(name) == bytes;
            EXPECT_TRUE(inSource || (copy.count(name) && copy.at(name) == bytes)) << name << " is at neither name";
        }
        if (copy.count("<none>") == 0) {
            EXPECT_EQ(copy, kProj) << "the copy at the target is whole";
        }
        EXPECT_EQ(TreeOf(Native("team/mywork")), kPrivate);
    }
    std::cout << "steps " << step << ", a file left aside " << aside << "\n";
    EXPECT_GT(step, 20);
    EXPECT_GT(aside, 0) << "no kill came while a file of the source was under a hidden name";
}
