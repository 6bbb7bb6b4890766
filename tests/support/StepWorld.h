#pragma once
// The world an act is run in step by step (FileSteps.h): a team folder both
// the user and another user may write, not sticky, holding the user's sub/,
// and the user's private victim/ beside it whose files hold secret bytes.
// The other user swaps an ancestor of the acted-on entries (team/sub) or an
// entry itself (team/sub/docs/report.txt) for a link into victim/; after any
// run the victim's files are all there as they were and no file outside
// victim/ holds a secret.
#include "tests/support/FileSteps.h"
#include "tests/support/OtherUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Where the other user swaps, and for what.
struct StepSwap {
    const char* name;
    const char* entry;  // below team/
    const char* target; // the link's text; below victim/ when it starts with "@"
};

// An ancestor of every entry below team/sub, and the entry itself.
inline constexpr StepSwap kSwapAncestor{"ancestor team/sub", "sub", "../victim"};
inline constexpr StepSwap kSwapEntry{"entry team/sub/docs/report.txt", "sub/docs/report.txt", "@docs/report.txt"};
inline constexpr StepSwap kSwaps[] = {kSwapAncestor, kSwapEntry};

// The "what：reason" lines of a failure summary (FailureList's text: a
// head, a blank line, "失败的文件及原因：", then one line a failure).
inline std::vector<std::pair<std::u16string, std::u16string>> FailureLines(const std::u16string& text) {
    std::vector<std::pair<std::u16string, std::u16string>> lines;
    const std::u16string head = u"\r\n\r\n失败的文件及原因：";
    std::size_t at = text.find(head);
    if (at == std::u16string::npos)
        return lines;
    at += head.size();
    while (at < text.size() && text.compare(at, 2, u"\r\n") == 0) {
        at += 2;
        std::size_t end = text.find(u"\r\n", at);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string line = text.substr(at, end - at);
        const std::size_t split = line.rfind(u'：');
        lines.emplace_back(line.substr(0, split == std::u16string::npos ? 0 : split),
                           split == std::u16string::npos ? line : line.substr(split + 1));
        at = end;
    }
    return lines;
}

// Runs counted by swap (its name): those whose outcome showed the other
// user's doing (a refusal with its reason, a link listed as the link it is).
using ShownBySwap = std::map<std::string, int>;

// Each of `swaps` showed in the outcome of some run: checks that would pass
// as well had the other user done nothing see each swap at least once.
inline testing::AssertionResult EachShown(const ShownBySwap& shown,
                                          const std::vector<StepSwap>& swaps = {kSwapAncestor, kSwapEntry}) {
    for (const StepSwap& swap : swaps) {
        const auto found = shown.find(swap.name);
        if (found == shown.end() || found->second == 0)
            return testing::AssertionFailure() << "no run showed the swap of " << swap.name;
    }
    return testing::AssertionSuccess();
}

class StepWorld {
public:
    // `root` is the test's own folder; team/ and victim/ are made in it.
    explicit StepWorld(std::string root) : m_root(std::move(root)) {}

    std::string Native(const std::string& name) const { return name.empty() ? m_root : m_root + "/" + name; }
    std::string Team() const { return Native("team"); }

    // The team's files (below team/) and the victim's (below victim/), with their bytes.
    static const std::map<std::string, std::string>& TeamFiles() {
        static const std::map<std::string, std::string> files = {
            {"sub/plan.txt", "team plan"}, {"sub/docs/report.txt", "team report"}, {"sub/aaa/a1.txt", "team a1"},
            {"sub/aaa/a2.txt", "team a2"}, {"sub/aaa/a3.txt", "team a3"},
        };
        return files;
    }
    static const std::map<std::string, std::string>& VictimFiles() {
        static const std::map<std::string, std::string> files = {
            {"plan.txt", "SECRET-plan-5d1e"},
            {"docs/report.txt", "SECRET-report-9a07"},
            {"docs/diary.txt", "SECRET-diary-c3b4"}, // a name only the victim has
            {"aaa/a1.txt", "SECRET-a1-77f0"},
            {"vault/key.txt", "SECRET-key-0b6d"}, // a folder only the victim has
        };
        return files;
    }
    static constexpr mode_t kVictimFileMode = 0600;

    // team/ 0777 not sticky, team/sub and its folders 0777 (the other user
    // may move their entries), the files the user's 0644; victim/ 0700.
    // Anything left of an earlier run goes first.
    void Build() const {
        std::error_code ignored;
        std::filesystem::remove_all(Native("team"), ignored);
        std::filesystem::remove_all(Native("victim"), ignored);
        for (const auto& [name, bytes] : TeamFiles())
            Write(Native("team/" + name), bytes, 0644);
        for (const char* folder : {"team", "team/sub", "team/sub/docs", "team/sub/aaa"})
            ASSERT_EQ(chmod(Native(folder).c_str(), 0777), 0) << folder;
        for (const auto& [name, bytes] : VictimFiles())
            Write(Native("victim/" + name), bytes, kVictimFileMode);
        for (const char* folder : {"victim/docs", "victim/aaa", "victim/vault"})
            ASSERT_EQ(chmod(Native(folder).c_str(), 0700), 0) << folder;
        ASSERT_EQ(chmod(Native("victim").c_str(), 0700), 0);
    }

    // The other user's swap; false when there was nothing to swap (the act
    // had moved the entry away before) or it was refused. True only when
    // the link is seen at the name: an answer alone proves nothing.
    bool Swap(OtherUsersLinks& other, const StepSwap& swap) const {
        const std::string path = Native("team/") + swap.entry;
        const std::string target = swap.target[0] == '@' ? Native("victim/") + (swap.target + 1) : swap.target;
        if (!other.Swap(path, target))
            return false;
        const bool seen = LinkSeenAt(path, target);
        EXPECT_TRUE(seen) << "the other user said the link was put at " << path << ", but it is not there";
        return seen;
    }

    // Every file of the victim's there, with its bytes, mode and owner;
    // nothing added to victim/ or taken from it; victim/ still 0700.
    testing::AssertionResult VictimIntact() const {
        struct stat folder {};
        if (lstat(Native("victim").c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
            (folder.st_mode & 07777) != 0700 || folder.st_uid != geteuid())
            return testing::AssertionFailure() << "victim/ is no longer the user's private folder";
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("victim")))
            found.push_back(std::filesystem::relative(entry.path(), Native("victim")).string());
        std::sort(found.begin(), found.end());
        const std::vector<std::string> expected = {
            "aaa", "aaa/a1.txt", "docs", "docs/diary.txt", "docs/report.txt", "plan.txt", "vault", "vault/key.txt"};
        if (found != expected)
            return testing::AssertionFailure() << "victim/ holds " << testing::PrintToString(found);
        for (const auto& [name, bytes] : VictimFiles()) {
            struct stat file {};
            if (lstat(Native("victim/" + name).c_str(), &file) != 0 || !S_ISREG(file.st_mode) ||
                (file.st_mode & 07777) != kVictimFileMode || file.st_uid != geteuid() || file.st_nlink != 1)
                return testing::AssertionFailure() << "victim/" << name << " changed its kind, mode, owner or links";
            if (Read(Native("victim/" + name)) != bytes)
                return testing::AssertionFailure() << "victim/" << name << " changed its bytes";
        }
        return testing::AssertionSuccess();
    }

    // No file below the test's folder, outside victim/, holds a victim's
    // secret (links are not followed: a link is the other user's doing).
    testing::AssertionResult NoSecretOutside() const {
        for (auto it = std::filesystem::recursive_directory_iterator(m_root); it != decltype(it)(); ++it) {
            const std::filesystem::path& path = it->path();
            if (path == Native("victim")) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file() || it->is_symlink())
                continue;
            const std::string bytes = Read(path.string());
            for (const auto& [name, secret] : VictimFiles()) {
                if (bytes.find(secret) != std::string::npos)
                    return testing::AssertionFailure() << path.string() << " holds the secret of victim/" << name;
            }
        }
        return testing::AssertionSuccess();
    }

    // Both of the above.
    testing::AssertionResult Safe() const {
        if (testing::AssertionResult intact = VictimIntact(); !intact)
            return intact;
        return NoSecretOutside();
    }

    // Runs `act` once for each step it takes below team/, for each swap of
    // kSwaps: before each run the world is built anew and `prepare` readies
    // the act (a listing, a tree); after it the victim's files are checked
    // here and `check` looks at the act's own outcome (`swapped`: the other
    // user's link was seen in place during the run; some run of each swap
    // must have it). The runs, one count a swap.
    std::vector<int> RunEverySwap(const std::function<void()>& prepare, const std::function<void()>& act,
                                  const std::function<void(const StepSwap& swap, int step, bool swapped)>& check,
                                  int limit = 400) const {
        OtherUsersLinks other(kOtherUser);
        std::vector<int> runs;
        for (const StepSwap& swap : kSwaps) {
            bool swapped = false;
            bool everSwapped = false;
            bool told = false;
            runs.push_back(RunAtEveryStep(
                Team(),
                [&] {
                    swapped = false;
                    Build();
                    prepare();
                },
                act,
                [&] {
                    swapped = Swap(other, swap);
                    everSwapped = everSwapped || swapped;
                },
                [&](int step, bool, const FileSteps& steps) {
                    SCOPED_TRACE(std::string(swap.name) + ", swapped before step " + std::to_string(step) +
                                 (swapped ? "" : " (nothing to swap)"));
                    const int failed = FailedParts();
                    EXPECT_TRUE(Safe());
                    check(swap, step, swapped);
                    // The first failing run of each swap shows the act's steps.
                    if (FailedParts() > failed && !told) {
                        told = true;
                        ADD_FAILURE() << "the steps of that run:\n" << steps.Calls();
                    }
                },
                limit));
            EXPECT_TRUE(everSwapped) << swap.name << ": no run had the other user's link in place";
        }
        return runs;
    }

    // The user's own private folder team/<from> (0700, holding work.md of
    // secret bytes) beside the team's entries: the other user may rename it,
    // the team folder not being sticky, but may neither read nor remove it.
    static constexpr const char* kWorkFile = "work.md";
    static constexpr const char* kWorkBytes = "SECRET-work-41c2";
    void MakePrivateFolder(const std::string& from) const {
        Write(Native("team/" + from + "/" + kWorkFile), kWorkBytes, kVictimFileMode);
        ASSERT_EQ(chmod(Native("team/" + from).c_str(), 0700), 0) << from;
    }

    // The private folder of MakePrivateFolder(from) is whole, whatever name
    // it has now in its folder: one real folder there, the user's and 0700,
    // holding just work.md with its bytes; no other file below the test's
    // folder holds those bytes (links are not followed).
    testing::AssertionResult PrivateFolderWhole(const std::string& from) const {
        const std::filesystem::path parent = std::filesystem::path(Native("team/" + from)).parent_path();
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(parent)) {
            struct stat st {};
            if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700 ||
                st.st_uid != geteuid())
                continue;
            std::vector<std::string> names;
            for (const auto& inside : std::filesystem::directory_iterator(entry.path()))
                names.push_back(inside.path().filename().string());
            const std::string work = (entry.path() / kWorkFile).string();
            if (names == std::vector<std::string>{kWorkFile} && lstat(work.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                Read(work) == kWorkBytes) {
                if (!found.empty())
                    return testing::AssertionFailure() << "two private folders: " << found << ", " << entry.path();
                found = entry.path().string();
            }
        }
        if (found.empty())
            return testing::AssertionFailure() << "the private folder is gone from " << parent.string();
        for (auto it = std::filesystem::recursive_directory_iterator(m_root); it != decltype(it)(); ++it) {
            if (it->path() == found) {
                it.disable_recursion_pending();
            } else if (it->is_regular_file() && !it->is_symlink() && Read(it->path().string()) == kWorkBytes) {
                return testing::AssertionFailure() << it->path().string() << " holds the private folder's bytes";
            }
        }
        return testing::AssertionSuccess();
    }

    // Runs `act` once for each step it takes below team/, as RunEverySwap
    // does, with the other user renaming the user's private folder
    // team/<from> (made anew for each run) to team/<entry>, moving aside
    // what is there, just before that step. After each run the private
    // folder must be whole, and `check` looks at the act's own outcome.
    // The number of runs.
    int RunRenamingInto(const std::string& entry, const std::string& from, const std::function<void()>& prepare,
                        const std::function<void()>& act,
                        const std::function<void(int step, bool swapped)>& check, int limit = 400) const {
        OtherUsersLinks other(kOtherUser);
        bool swapped = false;
        bool everSwapped = false;
        bool told = false;
        const int runs = RunAtEveryStep(
            Team(),
            [&] {
                swapped = false;
                Build();
                MakePrivateFolder(from);
                prepare();
            },
            act,
            [&] {
                // Seen at the name, not taken on the other user's word.
                const ino_t inode = InodeAt(Native("team/" + from));
                const bool answered = other.RenameInto(Native("team/" + entry), Native("team/" + from));
                swapped = answered && EntrySeenAt(Native("team/" + entry), inode);
                EXPECT_EQ(swapped, answered)
                    << "the other user said " << from << " was renamed to " << entry << ", but it is not there";
                everSwapped = everSwapped || swapped;
            },
            [&](int step, bool, const FileSteps& steps) {
                SCOPED_TRACE("renamed " + from + " to " + entry + " before step " + std::to_string(step) +
                             (swapped ? "" : " (refused)"));
                const int failed = FailedParts();
                EXPECT_TRUE(PrivateFolderWhole(from));
                check(step, swapped);
                // The first failing run shows the act's steps.
                if (FailedParts() > failed && !told) {
                    told = true;
                    ADD_FAILURE() << "the steps of that run:\n" << steps.Calls();
                }
            },
            limit);
        EXPECT_TRUE(everSwapped) << "no run had " << from << " renamed to " << entry;
        return runs;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The failed parts of the running test so far.
    static int FailedParts() {
        const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            failed += result->GetTestPartResult(i).failed() ? 1 : 0;
        return failed;
    }

private:
    static void Write(const std::string& path, const std::string& bytes, mode_t mode) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }

    std::string m_root;
};

} // namespace test_support
