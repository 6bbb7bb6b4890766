// The acts of a held folder on a listed entry (rename, move within and across
// file systems, copy, trash, delete for good), run once for each step they
// take in a shared team folder, with another user's link put at the entry
// (team/sub/docs/report.txt) or at team/sub just before that step: each act
// is done on the listed file, or fails with its reason and leaves the other
// user's link at its name; never is the link acted on in the file's place.
// A run of renames in one folder is counted in the calls it makes.
// Runs in a mount namespace of its own (PrivateMounts).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrintFileResult.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StepWorld.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::StepSwap;
using test_support::StepWorld;

// What an act may say of an entry whose road another user changed.
const std::set<std::u16string> kReasons = {
    u"列表读入后这个文件夹有了变化",
    u"这个名称已不是原来的文件",
};

// The folders an act works in, opened and the entry listed before the run.
struct Held {
    FolderHandle docs; // team/sub/docs, the listed entry's folder
    FolderHandle out;  // out/, on the team's file system
    FolderHandle away; // away/, another file system
    FileIdentity listed;
};

struct Act {
    const char* name;
    std::function<FileResult(const Held&)> run;
    // Where the done act leaves the team's report (below the test's folder;
    // its folder may be aside as sub.old after the swap of team/sub), or none.
    std::vector<std::string> lands;
    bool keeps; // the report stays in team/ as well (a copy)
};

class ListedEntrySteps : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rg-listed-entry-steps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // A file system of its own: its trash is its top folder's, and away/ is another one again.
        ASSERT_TRUE(mounts.Tmpfs(m_root, "16m"));
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        for (const char* folder : {"out", "away"})
            ASSERT_TRUE(fs::create_directory(m_root + "/" + folder));
        ASSERT_TRUE(mounts.Tmpfs(m_root + "/away", "4m"));
        world = StepWorld(m_root);
    }
    void TearDown() override {
        mounts.UnmountAll();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string Trash() const { return m_root + "/.Trash-" + std::to_string(geteuid()); }

    // Regular files at or below `folder` (links not followed) holding the team's report.
    static int TeamReportsIn(const std::string& folder) {
        int found = 0;
        if (fs::is_regular_file(fs::symlink_status(folder)))
            return StepWorld::Read(folder) == "team report";
        if (!fs::is_directory(fs::symlink_status(folder)))
            return 0;
        for (auto it = fs::recursive_directory_iterator(folder); it != decltype(it)(); ++it)
            found +=
                !it->is_symlink() && it->is_regular_file() && StepWorld::Read(it->path().string()) == "team report";
        return found;
    }
    // Entries below `folder` (links not followed) whose name says an act left them half done.
    static std::vector<std::string> Leftovers(const std::string& folder) {
        std::vector<std::string> found;
        if (!fs::is_directory(fs::symlink_status(folder)))
            return found;
        for (auto it = fs::recursive_directory_iterator(folder); it != decltype(it)(); ++it) {
            if (it->path().filename().string().starts_with(".~yimingfang-"))
                found.push_back(it->path().string());
        }
        return found;
    }

    PrivateMounts mounts;
    std::string m_root;
    StepWorld world{std::string()};
};

TEST_F(ListedEntrySteps, EachActDoesTheListedFileOrFailsAndLeavesTheLinkAtItsName) {
    const Act acts[] = {
        {"rename",
         [](const Held& h) { return h.docs.Rename(u"report.txt", u"renamed.txt", nullptr, &h.listed); },
         {"team/sub/docs/renamed.txt", "team/sub.old/docs/renamed.txt"},
         false},
        {"move within the file system",
         [](const Held& h) { return h.out.TransferIn(h.docs, u"report.txt", u"report.txt", true, &h.listed); },
         {"out/report.txt"},
         false},
        {"move across file systems",
         [](const Held& h) { return h.away.TransferIn(h.docs, u"report.txt", u"report.txt", true, &h.listed); },
         {"away/report.txt"},
         false},
        {"copy",
         [](const Held& h) { return h.out.TransferIn(h.docs, u"report.txt", u"report.txt", false, &h.listed); },
         {"out/report.txt"},
         true},
        {"trash", [](const Held& h) { return h.docs.Trash(u"report.txt", &h.listed); }, {}, false},
        {"delete for good", [](const Held& h) { return h.docs.Remove(u"report.txt", nullptr, &h.listed); }, {}, false},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        const bool trashes = std::string(act.name) == "trash";
        Held held;
        FileResult result;
        test_support::ShownBySwap refused;
        const std::vector<int> runs = world.RunEverySwap(
            [&] {
                std::error_code ignored;
                fs::remove_all(Trash(), ignored);
                for (const char* folder : {"out", "away"}) {
                    for (const auto& entry : fs::directory_iterator(m_root + "/" + folder))
                        fs::remove_all(entry.path());
                }
                FolderHandle team;
                ASSERT_TRUE(team.Open(NativeToPath(world.Team())).Ok());
                ASSERT_TRUE(held.docs.OpenBelow(team, u"sub/docs", false).Ok());
                ASSERT_TRUE(held.out.Open(NativeToPath(m_root + "/out")).Ok());
                ASSERT_TRUE(held.away.Open(NativeToPath(m_root + "/away")).Ok());
                ASSERT_TRUE(held.docs.EntryIdentity(u"report.txt", held.listed).Ok());
            },
            [&] { result = act.run(held); },
            [&](const StepSwap& swap, int, bool swapped) {
                const bool entrySwapped = swapped && swap.entry == test_support::kSwapEntry.entry;
                const int inTeam = TeamReportsIn(world.Team());
                int landed = 0;
                for (const std::string& place : act.lands)
                    landed += TeamReportsIn(world.Native(place));
                const int trashed = TeamReportsIn(Trash());
                EXPECT_EQ(Leftovers(m_root), std::vector<std::string>{});
                if (result.Ok()) {
                    // The listed file itself, where the act puts it; a link in
                    // its place would have left it behind in team/.
                    EXPECT_EQ(landed, act.lands.empty() ? 0 : 1);
                    EXPECT_EQ(trashed, trashes ? 1 : 0);
                    EXPECT_EQ(inTeam, act.keeps || std::string(act.name) == "rename" ? 1 : 0);
                    EXPECT_FALSE(entrySwapped);
                    return;
                }
                const CWString reason = FileFailureReason(result);
                ++refused[swap.name];
                EXPECT_TRUE(swapped) << reason.ToUtf8();
                EXPECT_TRUE(kReasons.count(reason.ToU16())) << reason.ToUtf8();
                // Untouched in team/ (aside as report.txt.old after the swap), nothing anywhere else.
                EXPECT_EQ(inTeam, 1);
                EXPECT_EQ(landed, 0);
                EXPECT_EQ(trashed, 0);
                if (trashes && fs::is_directory(Trash() + "/info")) {
                    EXPECT_TRUE(fs::is_empty(Trash() + "/info")) << "an info file of nothing trashed";
                }
                if (entrySwapped) {
                    // The other user's link is back at its name, and nothing took its place elsewhere.
                    struct stat link {};
                    EXPECT_EQ(lstat(world.Native("team/sub/docs/report.txt").c_str(), &link), 0);
                    EXPECT_TRUE(S_ISLNK(link.st_mode));
                    if (!act.lands.empty()) {
                        EXPECT_FALSE(fs::exists(fs::symlink_status(world.Native(act.lands[0]))));
                    }
                }
            });
        // The link at the entry's name is refused by every act; the held
        // folder goes on below a swapped ancestor.
        EXPECT_TRUE(test_support::EachShown(refused, {test_support::kSwapEntry}));
        std::cout << act.name << ": runs " << testing::PrintToString(runs) << ", refused "
                  << testing::PrintToString(refused) << "\n";
    }
}

// A run of renames through one folder, each of a listed entry, as a rename
// run over many rows in one folder makes them: each is refused were another
// entry at its name, yet past the first renames one look over the folder's
// names stands in for the look at each name before its rename. Counted in
// the calls on the old names, which a look at each would make one a rename.
// On the test's tmpfs, and on the disk that holds the temporary folder,
// whose device (a real disk's, with a major number) must match as well.
TEST_F(ListedEntrySteps, ARunOfRenamesInOneFolderLooksOverItsNamesOnce) {
    constexpr int kRenames = 80;
    std::string onDisk = (fs::path(m_root).parent_path() / "rg-rename-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(onDisk.data()), nullptr);
    struct Removed {
        std::string folder;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{onDisk};
    for (const std::string& folder : {m_root + "/run", onDisk + "/run"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(fs::create_directory(folder));
        const auto name = [](const char* stem, int i) { return stem + std::to_string(100 + i); };
        for (int i = 0; i < kRenames; ++i)
            std::ofstream(folder + "/" + name("old", i)) << i;
        FolderHandle held;
        ASSERT_TRUE(held.Open(NativeToPath(folder)).Ok());
        std::vector<FileIdentity> listed(kRenames);
        for (int i = 0; i < kRenames; ++i)
            ASSERT_TRUE(held.EntryIdentity(NativeToPath(name("old", i)).View(), listed[i]).Ok());

        test_support::FileSteps steps(folder);
        for (int i = 0; i < kRenames; ++i) {
            FileStamp stamp;
            const FileResult renamed = held.Rename(NativeToPath(name("old", i)).View(),
                                                   NativeToPath(name("new", i)).View(), &stamp, &listed[i]);
            EXPECT_TRUE(renamed.Ok()) << i << ": " << FileFailureReason(renamed).ToUtf8();
            EXPECT_NE(stamp, FileStamp{}) << i;
        }
        steps.Disarm();

        const auto onOldName = [&](std::string_view path) { return path.starts_with(folder + "/old"); };
        int looks = 0; // at the old names, before their renames
        for (const char* call : {"fstatat", "statx", "lstat", "stat"})
            looks += steps.Taken(call, onOldName);
        const int renames = steps.Taken("renameat2", onOldName) + steps.Taken("renameat", onOldName);
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        std::cout << folder << " (device " << major(st.st_dev) << ":" << minor(st.st_dev) << "): renames " << renames
                  << ", looks at the old names " << looks << ", steps " << steps.Taken() << "\n";
        EXPECT_EQ(renames, kRenames) << steps.Calls();
        EXPECT_LE(looks, kRenames / 2) << steps.Calls();
        for (int i = 0; i < kRenames; ++i) {
            EXPECT_FALSE(fs::exists(folder + "/" + name("old", i)));
            EXPECT_EQ(StepWorld::Read(folder + "/" + name("new", i)), std::to_string(i));
        }
    }
}

// A listed folder of the other user's, gone, its number taken by a new
// folder of the user's that the other user then put at its name (a disk
// like ext4 gives a freed number to the next entry made): the look at the
// name tells the two apart by their birth times wherever the listing and
// the look both saw one, and a delete for good of the listed entry leaves
// the user's folder. Where either lacks a birth time the device and number
// decide, as they did before.
TEST_F(ListedEntrySteps, ANumberGivenToALaterEntryIsNotTheListedEntry) {
    ASSERT_TRUE(fs::create_directory(m_root + "/disk"));
    ASSERT_TRUE(mounts.Ext4(m_root + "/disk.img", m_root + "/disk"));
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    struct Case {
        const char* name;
        bool reused;     // the number went to the user's new folder
        bool listedBorn; // the listing saw the birth time
        bool isListed;   // what the look at the name finds is the listed entry
    } const cases[] = {
        {"the listed entry itself", false, true, true},
        {"a later entry that took its number", true, true, false},
        {"a later entry, listed without a birth time", true, false, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string team = m_root + "/disk/team" + std::to_string(index++);
        ASSERT_TRUE(fs::create_directories(team + "/proj"));
        ASSERT_EQ(chmod(team.c_str(), 0777), 0);
        ASSERT_EQ(chown((team + "/proj").c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
        FolderHandle folder;
        ASSERT_TRUE(folder.Open(NativeToPath(team)).Ok());
        std::vector<FolderEntry> rows;
        ListOptions options;
        options.identities = true;
        ASSERT_TRUE(folder.List(NamePatternList(u"*"), rows, options).Ok());
        ASSERT_EQ(rows.size(), 1u);
        FileIdentity listed = rows[0].identity;
        ASSERT_NE(listed.bornNs, FileIdentity::kNotSeen) << "ext4 keeps birth times";
        FileStamp stamped;
        ASSERT_TRUE(folder.Stamp(u"proj", stamped).Ok());
        if (!c.listedBorn) {
            listed.bornNs = FileIdentity::kNotSeen;
            stamped.bornNs = FileIdentity::kNotSeen;
        }
        if (c.reused) {
            std::string why;
            const ino_t taken = test_support::PutNumberTakerAt(
                other, team + "/proj", {}, [](const std::string& mine) { std::ofstream(mine + "/work.md") << "mine"; },
                why);
            ASSERT_EQ(taken, listed.inode) << why;
        }
        FileIdentity now;
        ASSERT_TRUE(folder.EntryIdentity(u"proj", now).Ok());
        EXPECT_EQ(now.inode, listed.inode);
        EXPECT_EQ(now == listed, c.isListed);
        FileIdentity lookWithoutBirth = now;
        lookWithoutBirth.bornNs = FileIdentity::kNotSeen;
        EXPECT_TRUE(lookWithoutBirth == listed);
        FileStamp restamped;
        ASSERT_TRUE(folder.Stamp(u"proj", restamped).Ok());
        EXPECT_EQ(folder.IsSameFile(stamped, restamped), c.isListed);
        const FileResult looked = folder.IsListedEntry(u"proj", listed);
        EXPECT_EQ(looked.status, c.isListed ? FileStatus::Ok : FileStatus::NameChanged);
        if (c.reused && !c.isListed) {
            const FileResult removed = folder.Remove(u"proj", nullptr, &listed);
            EXPECT_EQ(removed.status, FileStatus::NameChanged);
            EXPECT_EQ(StepWorld::Read(team + "/proj/work.md"), "mine");
        }
    }
}

} // namespace

// The same on an ext4 disk whose inodes have no room for birth times (-I
// 128, as on old disks and small images), where the generation each inode
// gets when made tells the entries apart: a folder and a file listed, gone,
// and their numbers given to new entries put at their names. The listing
// reads a folder's or a regular file's generation there, and no FIFO's or
// device's: it holds (O_PATH) the first entry that shows the disk keeps
// them, then asks each entry's handle by name, opening none; where the disk
// keeps birth times it asks and opens nothing.
TEST_F(ListedEntrySteps, ANumberGivenToALaterEntryIsNotTheListedEntryWithoutBirthTimes) {
    struct Entry {
        const char* name;
        std::function<bool(const std::string& path)> make;
        bool generation; // where the disk keeps no birth times
    } const entries[] = {
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }, true},
        {"file.txt",
         [](const std::string& path) {
             std::ofstream(path) << "theirs";
             return fs::is_regular_file(path);
         },
         true},
        {"fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }, false},
        {"device", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
         false},
    };
    constexpr int kMore = 12; // more files beside them, "more0.txt"...
    for (const int inodeBytes : {256, 128}) {
        SCOPED_TRACE("inodes of " + std::to_string(inodeBytes) + " bytes");
        const std::string disk = m_root + "/disk" + std::to_string(inodeBytes);
        const std::string team = disk + "/team";
        ASSERT_TRUE(fs::create_directory(disk));
        ASSERT_TRUE(mounts.Ext4(disk + ".img", disk, "16M", inodeBytes));
        ASSERT_TRUE(fs::create_directory(team));
        for (const Entry& entry : entries)
            ASSERT_TRUE(entry.make(team + "/" + entry.name)) << entry.name;
        for (int k = 0; k < kMore; ++k)
            std::ofstream(team + "/more" + std::to_string(k) + ".txt") << "more";
        FolderHandle folder;
        ASSERT_TRUE(folder.Open(NativeToPath(team)).Ok());
        std::vector<FolderEntry> rows;
        ListOptions options;
        options.identities = true;
        test_support::FileSteps steps(team);
        ASSERT_TRUE(folder.List(NamePatternList(u"*"), rows, options).Ok());
        steps.Disarm();
        ASSERT_EQ(rows.size(), std::size(entries) + kMore);
        const bool births = inodeBytes == 256;
        // Its entries; the listing's own open of the folder ("team/.") is none.
        const auto inTeam = [&](std::string_view p) { return p.starts_with(team + "/") && p != team + "/."; };
        EXPECT_LE(steps.Taken("openat", inTeam) + steps.Taken("open", inTeam), births ? 0 : 1) << steps.Calls();
        // By name: every entry after the first that showed a generation.
        const int handles = steps.Taken("name_to_handle_at", inTeam);
        EXPECT_TRUE(births ? handles == 0 : handles >= kMore - 1 && handles < int(std::size(entries)) + kMore)
            << steps.Calls();
        for (const FolderEntry& row : rows) {
            if (row.name.View().starts_with(u"more")) {
                EXPECT_EQ(row.identity.generation != FileIdentity::kNotSeen, !births) << row.name.ToUtf8();
            }
        }
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name);
            const std::string path = team + "/" + entry.name;
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const FolderEntry& r) { return r.name == NativeToPath(entry.name); });
            ASSERT_NE(row, rows.end());
            const FileIdentity listed = row->identity;
            EXPECT_EQ(listed.bornNs != FileIdentity::kNotSeen, births);
            EXPECT_EQ(listed.generation != FileIdentity::kNotSeen, !births && entry.generation);
            const auto onPath = [&](std::string_view p) { return p == path; };
            if (!entry.generation) {
                EXPECT_EQ(steps.Taken("openat", onPath) + steps.Taken("open", onPath), 0) << steps.Calls();
            }
            if (births || !entry.generation)
                continue; // a birth time in the same clock tick is another matter (see above)
            const std::u16string name(NativeToPath(entry.name).View());
            FileStamp stamped;
            ASSERT_TRUE(folder.Stamp(name, stamped).Ok());
            // The number freed goes to the next entry of its kind made beside it.
            ASSERT_EQ(std::remove(path.c_str()), 0);
            std::string taker;
            std::vector<std::string> others;
            for (int k = 0; k < 64 && taker.empty(); ++k) {
                const std::string made = path + ".new" + std::to_string(k);
                ASSERT_TRUE(entry.make(made));
                if (test_support::InodeAt(made) == listed.inode)
                    taker = made;
                else
                    others.push_back(made);
            }
            for (const std::string& other : others)
                std::remove(other.c_str());
            ASSERT_FALSE(taker.empty()) << "no new entry took the number " << listed.inode;
            if (fs::is_directory(taker))
                std::ofstream(taker + "/mine.txt") << "mine";
            ASSERT_EQ(rename(taker.c_str(), path.c_str()), 0);

            FileIdentity now;
            ASSERT_TRUE(folder.EntryIdentity(name, now).Ok());
            EXPECT_EQ(now.inode, listed.inode);
            EXPECT_FALSE(now == listed);
            FileStamp restamped;
            ASSERT_TRUE(folder.Stamp(name, restamped).Ok());
            EXPECT_FALSE(folder.IsSameFile(stamped, restamped));
            EXPECT_EQ(folder.IsListedEntry(name, listed).status, FileStatus::NameChanged);
            EXPECT_EQ(folder.Remove(name, nullptr, &listed).status, FileStatus::NameChanged);
            EXPECT_EQ(test_support::InodeAt(path), listed.inode) << "the new entry stays";
        }
    }
}

// On a disk without birth times, a file's number given to a new file at its
// name while the folder is listed, before each of the listing's steps on a
// file (its handle asked by name, its look): a row is taken for the new file
// only where it saw the new file whole, as it does when the number went
// before the listing reached the name; a row that saw the file listed is
// never taken for the new one (a look from one and a generation from the
// other would be).
TEST_F(ListedEntrySteps, ANumberGivenAgainWhileItsFolderIsListedIsNeverTakenForTheNewFile) {
    const std::string disk = m_root + "/disk";
    const std::string team = disk + "/team";
    ASSERT_TRUE(fs::create_directory(disk));
    ASSERT_TRUE(mounts.Ext4(disk + ".img", disk, "16M", 128));
    const std::string theirs = "theirs", mine = "mine, longer";
    constexpr int kFiles = 6;
    // Lists the folder made anew, `before` run before step `at` (0: none);
    // the calls it took, one line each ("<step> <call> <path>").
    const auto list = [&](int at, const std::function<void()>& before, std::vector<FolderEntry>& rows,
                          std::vector<std::string>& calls) {
        fs::remove_all(team);
        ASSERT_TRUE(fs::create_directory(team));
        for (int k = 0; k < kFiles; ++k)
            std::ofstream(team + "/f" + std::to_string(k) + ".txt") << theirs;
        FolderHandle folder;
        ASSERT_TRUE(folder.Open(NativeToPath(team)).Ok());
        ListOptions options;
        options.identities = true;
        test_support::FileSteps steps(team);
        if (at > 0)
            steps.Before(at, before);
        rows.clear();
        ASSERT_TRUE(folder.List(NamePatternList(u"*"), rows, options).Ok());
        steps.Disarm();
        EXPECT_TRUE(at == 0 || steps.Reached());
        std::istringstream lines(steps.Calls());
        calls.clear();
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
    };
    std::vector<FolderEntry> rows;
    std::vector<std::string> calls;
    list(0, nullptr, rows, calls);
    ASSERT_EQ(rows.size(), std::size_t{kFiles});
    int swaps = 0, byName = 0;
    std::set<std::string> reached; // the files a step named before this one
    for (const std::string& line : calls) {
        std::istringstream parts(line);
        int at = 0;
        std::string call, path;
        parts >> at >> call >> path;
        if (!path.starts_with(team + "/f"))
            continue;
        SCOPED_TRACE(line);
        byName += call == "name_to_handle_at" ? 1 : 0;
        const bool first = reached.insert(path).second;
        bool taken = false;
        // The file goes, and the next file made beside it takes its number.
        const auto giveAgain = [&] {
            const ino_t number = test_support::InodeAt(path);
            std::remove(path.c_str());
            std::vector<std::string> others;
            for (int k = 0; k < 64 && !taken; ++k) {
                const std::string made = path + ".new" + std::to_string(k);
                std::ofstream(made) << mine;
                if (test_support::InodeAt(made) == number)
                    taken = std::rename(made.c_str(), path.c_str()) == 0;
                else
                    others.push_back(made);
            }
            for (const std::string& other : others)
                std::remove(other.c_str());
        };
        std::vector<std::string> unused;
        list(at, giveAgain, rows, unused);
        ASSERT_TRUE(taken) << "no new file took the number";
        ++swaps;
        const CWString name = NativeToPath(fs::path(path).filename().string());
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const FolderEntry& r) { return r.name == name; });
        ASSERT_NE(row, rows.end());
        FolderHandle folder;
        ASSERT_TRUE(folder.Open(NativeToPath(team)).Ok());
        FileIdentity now;
        ASSERT_TRUE(folder.EntryIdentity(name.View(), now).Ok());
        ASSERT_EQ(now.inode, row->identity.inode);
        EXPECT_NE(row->identity.generation, FileIdentity::kNotSeen);
        if (row->identity == now) {
            EXPECT_EQ(row->identity.size, std::int64_t(mine.size())) << "the row of the file listed is the new one's";
        }
        if (first) {
            EXPECT_TRUE(row->identity == now) << "the new file at the name before any step is not the row's";
        }
    }
    EXPECT_GT(byName, kFiles / 2) << "the handles were not asked by name";
    EXPECT_GE(swaps, 2 * kFiles);
}

// On a disk without birth times, another user's folder renamed away just
// before a step of the look that lists it or names it, and back at once
// after: where the look found the name and its hold then missed it, the
// generation is unknown, and an unknown one matches no other entry. The
// other user then frees the number, lets the user's next private folder
// take it and puts that at the row's name: the look at the name and a
// delete for good of the row refuse it, and the user's folder stays.
TEST_F(ListedEntrySteps, AGenerationTheHoldMissedIsNeverTakenForALaterEntrys) {
    const std::string disk = m_root + "/disk";
    const std::string team = disk + "/team";
    ASSERT_TRUE(fs::create_directory(disk));
    ASSERT_TRUE(mounts.Ext4(disk + ".img", disk, "16M", 128));
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    const std::string proj = team + "/proj", away = team + "/proj.away";
    struct Road {
        const char* name;
        std::function<bool(const FolderHandle& folder, FileIdentity& listed)> look;
    } const roads[] = {
        {"the listing",
         [](const FolderHandle& folder, FileIdentity& listed) {
             std::vector<FolderEntry> rows;
             ListOptions options;
             options.identities = true;
             if (!folder.List(NamePatternList(u"*"), rows, options).Ok() || rows.size() != 1)
                 return false;
             listed = rows[0].identity;
             return true;
         }},
        {"a look at the name",
         [](const FolderHandle& folder, FileIdentity& listed) { return folder.EntryIdentity(u"proj", listed).Ok(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        int missed = 0; // runs whose look found proj and read no generation
        int step = 1;
        for (; step < 100; ++step) {
            SCOPED_TRACE("renamed away before step " + std::to_string(step));
            fs::remove_all(team);
            ASSERT_TRUE(fs::create_directory(team));
            ASSERT_EQ(chmod(team.c_str(), 0777), 0);
            ASSERT_TRUE(fs::create_directory(proj));
            ASSERT_EQ(chown(proj.c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
            FolderHandle folder;
            ASSERT_TRUE(folder.Open(NativeToPath(team)).Ok());
            FileIdentity listed;
            bool found = false;
            bool isAway = false;
            {
                test_support::FileSteps steps(team);
                steps.Before(step, [&] {
                    isAway = std::rename(proj.c_str(), away.c_str()) == 0;
                    steps.Before(step + 1, [&] { isAway = isAway && std::rename(away.c_str(), proj.c_str()) != 0; });
                });
                found = road.look(folder, listed);
                steps.Disarm();
                if (!steps.Reached())
                    break;
            }
            if (isAway) {
                ASSERT_EQ(std::rename(away.c_str(), proj.c_str()), 0);
            }
            if (!found)
                continue; // gone when it was looked at: no row
            ASSERT_EQ(listed.inode, test_support::InodeAt(proj));
            const FileIdentity copy = listed;
            EXPECT_TRUE(copy == listed) << "a look is the same as itself";
            if (listed.generation >= 0)
                continue; // read: told apart elsewhere
            ++missed;
            std::string why;
            const ino_t taken = test_support::PutNumberTakerAt(
                other, proj, {}, [](const std::string& mine) { std::ofstream(mine + "/work.md") << "mine"; }, why);
            ASSERT_EQ(taken, listed.inode) << why;
            EXPECT_EQ(folder.IsListedEntry(u"proj", listed).status, FileStatus::NameChanged);
            EXPECT_EQ(folder.Remove(u"proj", nullptr, &listed).status, FileStatus::NameChanged);
            EXPECT_EQ(StepWorld::Read(proj + "/work.md"), "mine") << "the user's folder stays";
        }
        std::cout << road.name << ": steps " << step << ", the hold missed " << missed << "\n";
        EXPECT_GT(missed, 0) << "no run made the hold miss the name its look found";
    }
}

// The same for entries the user may not read, on a disk without birth
// times: the other user's private folder and file in a team folder both may
// write (not sticky), listed by the user. Whoever then takes a number
// freed there, the other user with another private entry or the user, the
// entry at the name is not the listed one: a rename, a move, a trash and a
// delete for good of the listed entry refuse it, untouched. The listed
// entries themselves are acted on as the user may act on them: both are
// renamed beside their names, the file is moved, trashed and removed; the
// folder, whose ".." only its owner may change and whose entries only its
// owner may list, is neither moved nor trashed nor removed, and the act
// says why.
TEST_F(ListedEntrySteps, AnEntryTheUserMayNotReadIsToldFromOneThatTookItsNumber) {
    const std::string disk = m_root + "/disk";
    ASSERT_TRUE(fs::create_directory(disk));
    ASSERT_TRUE(mounts.Ext4(disk + ".img", disk, "16M", 128));
    const uid_t user = 65534; // Unprivileged's
    const auto content = [&](uid_t owner) { return owner == user ? "mine" : "theirs"; };
    struct Entry {
        const char* name;
        bool folder; // holding the file "inside.txt"
    } const entries[] = {{"proj", true}, {"plan.txt", false}};
    // Makes `entry` at `path`, of `owner`'s, private or open to all.
    const auto make = [&](const Entry& entry, const std::string& path, uid_t owner, bool open) {
        const std::string file = entry.folder ? path + "/inside.txt" : path;
        if (entry.folder && mkdir(path.c_str(), 0700) != 0)
            return false;
        std::ofstream(file) << content(owner);
        return chown(file.c_str(), owner, owner) == 0 && chmod(file.c_str(), open ? 0644 : 0600) == 0 &&
               chown(path.c_str(), owner, owner) == 0 &&
               chmod(path.c_str(), entry.folder ? (open ? 0755 : 0700) : (open ? 0644 : 0600)) == 0;
    };
    struct Taker {
        const char* name;
        uid_t owner; // 0: nothing took the number, the listed entry is still there
        bool open;
    } const takers[] = {
        {"the listed entry itself", 0, false},
        {"a private entry of the other user's took its number", test_support::kOtherUser, false},
        {"an entry of the user's took its number", user, true},
    };
    struct Act {
        const char* name;
        std::function<FileResult(const FolderHandle& team, const FolderHandle& out, std::u16string_view name,
                                 const FileIdentity& listed)>
            run;
        // The folder a done act leaves the listed entry in, below the act's ("" for none).
        const char* lands;
        // What it says of the listed folder and file still at their names.
        FileStatus folder;
        FileStatus file;
    } const acts[] = {
        {"rename",
         [](const FolderHandle& team, const FolderHandle&, std::u16string_view name, const FileIdentity& listed) {
             return team.Rename(name, std::u16string(name) + u".renamed", nullptr, &listed);
         },
         "team", FileStatus::Ok, FileStatus::Ok},
        {"move on the disk",
         [](const FolderHandle& team, const FolderHandle& out, std::u16string_view name, const FileIdentity& listed) {
             return out.TransferIn(team, name, name, true, &listed);
         },
         "out", FileStatus::AccessDenied, FileStatus::Ok},
        {"trash",
         [](const FolderHandle& team, const FolderHandle&, std::u16string_view name, const FileIdentity& listed) {
             return team.Trash(name, &listed);
         },
         "../.Trash-65534/files", FileStatus::AccessDenied, FileStatus::Ok},
        {"delete for good",
         [](const FolderHandle& team, const FolderHandle&, std::u16string_view name, const FileIdentity& listed) {
             return team.Remove(name, nullptr, &listed);
         },
         "", FileStatus::AccessDenied, FileStatus::Ok},
    };
    // The names in `folder`, none where it is not there.
    const auto namesIn = [](const std::string& folder) {
        std::set<std::string> names;
        if (fs::is_directory(folder)) {
            for (const auto& it : fs::directory_iterator(folder))
                names.insert(it.path().filename().string());
        }
        return names;
    };
    int index = 0;
    for (const Act& act : acts) {
        for (const Entry& entry : entries) {
            for (const Taker& taker : takers) {
                SCOPED_TRACE(std::string(act.name) + " of " + entry.name + ", " + taker.name);
                const std::string at = disk + "/at" + std::to_string(index++);
                const std::string path = at + "/team/" + entry.name;
                for (const char* folder : {"", "/team", "/out"}) {
                    ASSERT_EQ(mkdir((at + folder).c_str(), 0777), 0);
                    ASSERT_EQ(chmod((at + folder).c_str(), 0777), 0);
                }
                ASSERT_TRUE(make(entry, path, test_support::kOtherUser, false));
                const std::u16string name(NativeToPath(entry.name).View());
                FolderHandle team;
                FolderHandle out;
                FileIdentity listed;
                {
                    Unprivileged nobody;
                    ASSERT_TRUE(team.Open(NativeToPath(at + "/team")).Ok());
                    ASSERT_TRUE(out.Open(NativeToPath(at + "/out")).Ok());
                    std::vector<FolderEntry> rows;
                    ListOptions options;
                    options.identities = true;
                    ASSERT_TRUE(team.List(NamePatternList(u"*"), rows, options).Ok());
                    ASSERT_EQ(rows.size(), 1u);
                    listed = rows[0].identity;
                }
                ASSERT_EQ(listed.bornNs, FileIdentity::kNotSeen) << "the disk keeps no birth times";
                // Read all the same: the user may not read the entry, but may have its handle.
                EXPECT_NE(listed.generation, FileIdentity::kNotSeen);
                EXPECT_NE(listed.generation, FileIdentity::kUnreadable);
                if (taker.owner != 0) {
                    // The number freed goes to the next entry of its kind made beside it.
                    ASSERT_EQ(fs::remove_all(path), entry.folder ? 2u : 1u);
                    std::string made;
                    std::vector<std::string> others;
                    for (int k = 0; k < 64 && made.empty(); ++k) {
                        const std::string next = path + ".new" + std::to_string(k);
                        ASSERT_TRUE(make(entry, next, taker.owner, taker.open));
                        if (test_support::InodeAt(next) == listed.inode)
                            made = next;
                        else
                            others.push_back(next);
                    }
                    for (const std::string& other : others)
                        fs::remove_all(other);
                    ASSERT_FALSE(made.empty()) << "no new entry took the number " << listed.inode;
                    ASSERT_EQ(rename(made.c_str(), path.c_str()), 0);
                }
                const std::string lands = *act.lands ? at + "/" + act.lands : "";
                const std::set<std::string> before = namesIn(lands);
                FileResult done;
                {
                    Unprivileged nobody;
                    done = act.run(team, out, name, listed);
                }
                const FileStatus expected = taker.owner != 0 ? FileStatus::NameChanged
                                            : entry.folder   ? act.folder
                                                             : act.file;
                EXPECT_EQ(done.status, expected) << done.errorNumber;
                const bool gone = expected == FileStatus::Ok;
                EXPECT_EQ(test_support::InodeAt(path), gone ? 0 : listed.inode) << "what is at the name";
                std::vector<ino_t> landed;
                for (const std::string& added : namesIn(lands)) {
                    if (!before.contains(added))
                        landed.push_back(test_support::InodeAt(lands + "/" + added));
                }
                EXPECT_EQ(landed, gone && !lands.empty() ? std::vector<ino_t>{listed.inode} : std::vector<ino_t>{});
                EXPECT_EQ(Leftovers(at), std::vector<std::string>{});
                if (!gone) {
                    EXPECT_EQ(StepWorld::Read(entry.folder ? path + "/inside.txt" : path),
                              content(taker.owner != 0 ? taker.owner : test_support::kOtherUser));
                }
            }
        }
    }
}

// Where no file handle is given (a filter of calls, as a sandbox may set),
// the generation of an entry the user may not read stays unknown, and an
// unknown one is never taken for a read one: an entry of the user's that
// took the number of the other user's private folder or file is not the
// listed entry, and a rename or a delete for good refuses it, untouched.
// The listed entries themselves are acted on as the user may: nothing tells
// them from what was listed, their generation as unknown now as then. Run
// in a child process, which keeps the filter to itself.
TEST_F(ListedEntrySteps, WithoutFileHandlesAnUnknownGenerationIsNeverTakenForAReadOne) {
    const std::string disk = m_root + "/disk";
    ASSERT_TRUE(fs::create_directory(disk));
    ASSERT_TRUE(mounts.Ext4(disk + ".img", disk, "16M", 128));
    struct Entry {
        const char* name;
        bool folder; // holding the file "inside.txt"
    } const entries[] = {{"proj", true}, {"plan.txt", false}};
    // Makes `entry` at `path`: the other user's, private, or the user's, open.
    const auto make = [](const Entry& entry, const std::string& path, bool theirs) {
        const uid_t owner = theirs ? test_support::kOtherUser : 65534;
        const std::string file = entry.folder ? path + "/inside.txt" : path;
        if (entry.folder && mkdir(path.c_str(), 0700) != 0)
            return false;
        std::ofstream(file) << (theirs ? "theirs" : "mine");
        return chown(file.c_str(), owner, owner) == 0 && chmod(file.c_str(), theirs ? 0600 : 0644) == 0 &&
               chown(path.c_str(), owner, owner) == 0 &&
               chmod(path.c_str(), entry.folder ? (theirs ? 0700 : 0755) : (theirs ? 0600 : 0644)) == 0;
    };
    struct Act {
        const char* name;
        std::function<FileResult(const FolderHandle& team, std::u16string_view name, const FileIdentity& listed)> run;
        // What it says of the listed folder and file still at their names.
        FileStatus folder;
        FileStatus file;
    } const acts[] = {
        {"rename",
         [](const FolderHandle& team, std::u16string_view name, const FileIdentity& listed) {
             return team.Rename(name, std::u16string(name) + u".renamed", nullptr, &listed);
         },
         FileStatus::Ok, FileStatus::Ok},
        {"delete for good",
         [](const FolderHandle& team, std::u16string_view name, const FileIdentity& listed) {
             return team.Remove(name, nullptr, &listed);
         },
         FileStatus::AccessDenied, FileStatus::Ok},
    };
    // One line a run: what the listing saw of the entry's generation, what
    // the act said, and what is left at the name.
    std::string expected;
    for (const Act& act : acts) {
        for (const Entry& entry : entries) {
            for (const bool taken : {false, true}) {
                const FileStatus says = taken ? FileStatus::NameChanged : entry.folder ? act.folder : act.file;
                std::ostringstream line;
                line << act.name << " of " << entry.name << (taken ? ", its number taken" : "") << ": unknown, "
                     << testing::PrintToString(says) << ", "
                     << (says == FileStatus::Ok ? "none left" : "the same number left") << "\n";
                expected += line.str();
            }
        }
    }
    ASSERT_EQ(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()), 1)
        << "a child of a process with threads may not allocate";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    test_support::ChildGuard child(fork());
    if (child.Pid() == 0) {
        close(report[0]);
        sock_filter program[] = {
            {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
            {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, static_cast<std::uint32_t>(SYS_name_to_handle_at)},
            {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | EOPNOTSUPP},
            {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
        };
        const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0)
            _exit(3);
        std::string said;
        int index = 0;
        for (const Act& act : acts) {
            for (const Entry& entry : entries) {
                for (const bool taken : {false, true}) {
                    const std::string at = disk + "/at" + std::to_string(index++);
                    const std::string path = at + "/team/" + entry.name;
                    for (const char* folder : {"", "/team"}) {
                        if (mkdir((at + folder).c_str(), 0777) != 0 || chmod((at + folder).c_str(), 0777) != 0)
                            _exit(4);
                    }
                    if (!make(entry, path, true))
                        _exit(5);
                    const std::u16string name(NativeToPath(entry.name).View());
                    FolderHandle team;
                    std::vector<FolderEntry> rows;
                    {
                        Unprivileged nobody;
                        ListOptions options;
                        options.identities = true;
                        if (!team.Open(NativeToPath(at + "/team")).Ok() ||
                            !team.List(NamePatternList(u"*"), rows, options).Ok() || rows.size() != 1)
                            _exit(6);
                    }
                    const FileIdentity listed = rows[0].identity;
                    if (taken) {
                        // The number freed goes to the next entry of its kind made beside it.
                        fs::remove_all(path);
                        std::string made;
                        for (int k = 0; k < 64 && made.empty(); ++k) {
                            const std::string next = path + ".new" + std::to_string(k);
                            if (!make(entry, next, false))
                                _exit(7);
                            if (test_support::InodeAt(next) == listed.inode)
                                made = next;
                        }
                        for (int k = 0; k < 64; ++k) {
                            if (path + ".new" + std::to_string(k) != made)
                                fs::remove_all(path + ".new" + std::to_string(k));
                        }
                        if (made.empty() || rename(made.c_str(), path.c_str()) != 0)
                            _exit(8);
                    }
                    FileResult done;
                    {
                        Unprivileged nobody;
                        done = act.run(team, name, listed);
                    }
                    const ino_t left = test_support::InodeAt(path);
                    std::ostringstream line;
                    line << act.name << " of " << entry.name << (taken ? ", its number taken" : "") << ": "
                         << (listed.generation == FileIdentity::kUnreadable ? "unknown"
                                                                            : std::to_string(listed.generation))
                         << ", " << testing::PrintToString(done.status) << ", "
                         << (left == 0              ? "none left"
                             : left == listed.inode ? "the same number left"
                                                    : "another number left")
                         << "\n";
                    said += line.str();
                }
            }
        }
        _exit(write(report[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 9);
    }
    close(report[1]);
    // The report is far smaller than a pipe holds: it is there once the child has ended.
    const std::optional<int> status = child.WaitOrKill(std::chrono::seconds(60));
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the child's status " << *status;
    EXPECT_EQ(said, expected);
}

namespace {

// A bindfs view of an ext4 disk, which passes the disk's inode numbers on and
// shows no birth time nor generation: a listed file, gone, and its number
// given to a folder of the user's (holding a file), a link or a FIFO made
// in its place. Nothing but the kind tells that entry from the listed file;
// each act on the listed file refuses it, untouched.
TEST_F(ListedEntrySteps, OnAViewThatKeepsInodeNumbersAnEntryOfAnotherKindAtTheNumberIsNotTheListedFile) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    const std::string disk = m_root + "/disk";
    const std::string view = m_root + "/view";
    ASSERT_TRUE(fs::create_directory(disk));
    ASSERT_TRUE(fs::create_directory(view));
    ASSERT_TRUE(mounts.Ext4(disk + ".img", disk));
    ASSERT_EQ(system(("bindfs '" + disk + "' '" + view + "' >/dev/null 2>&1").c_str()), 0) << "bindfs could not mount";
    struct Unmount {
        std::string point;
        ~Unmount() { [[maybe_unused]] const int rc = system(("fusermount -u '" + point + "'").c_str()); }
    } const unmount{view};
    struct Kind {
        const char* name;
        std::function<bool(const std::string& path)> make;
    } const kinds[] = {
        {"a folder",
         [](const std::string& path) {
             if (mkdir(path.c_str(), 0755) != 0)
                 return false;
             std::ofstream(path + "/mine.txt") << "mine";
             return true;
         }},
        {"a link", [](const std::string& path) { return symlink("mine.txt", path.c_str()) == 0; }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
    };
    struct Act {
        const char* name;
        std::function<FileResult(const Held& h)> run;
    } const acts[] = {
        {"a look", [](const Held& h) { return h.docs.IsListedEntry(u"report.txt", h.listed); }},
        {"a rename", [](const Held& h) { return h.docs.Rename(u"report.txt", u"renamed.txt", nullptr, &h.listed); }},
        {"a delete for good", [](const Held& h) { return h.docs.Remove(u"report.txt", nullptr, &h.listed); }},
        {"a move to another disk",
         [](const Held& h) { return h.away.TransferIn(h.docs, u"report.txt", u"report.txt", true, &h.listed); }},
    };
    int run = 0;
    for (const Kind& kind : kinds) {
        for (const Act& act : acts) {
            SCOPED_TRACE(std::string(act.name) + " of the listed file, its number given to " + kind.name);
            // Through the view, so its cache knows what is there.
            const std::string docs = view + "/docs" + std::to_string(++run);
            const std::string path = docs + "/report.txt";
            ASSERT_TRUE(fs::create_directory(docs));
            std::ofstream(path) << "team report";
            for (const auto& entry : fs::directory_iterator(m_root + "/away"))
                fs::remove_all(entry.path());
            Held h;
            ASSERT_TRUE(h.docs.Open(NativeToPath(docs)).Ok());
            ASSERT_TRUE(h.away.Open(NativeToPath(m_root + "/away")).Ok());
            std::vector<FolderEntry> rows;
            ListOptions options;
            options.identities = true;
            ASSERT_TRUE(h.docs.List(NamePatternList(u"*"), rows, options).Ok());
            ASSERT_EQ(rows.size(), 1u);
            h.listed = rows[0].identity;
            ASSERT_EQ(h.listed.inode, test_support::InodeAt(disk + "/docs" + std::to_string(run) + "/report.txt"))
                << "the view shows the disk's own numbers";
            // The number freed goes to the next entry made beside it.
            ASSERT_EQ(std::remove(path.c_str()), 0);
            std::string taker;
            for (int k = 0; k < 64 && taker.empty(); ++k) {
                const std::string made = path + ".new" + std::to_string(k);
                ASSERT_TRUE(kind.make(made));
                if (test_support::InodeAt(made) == h.listed.inode)
                    taker = made;
            }
            ASSERT_FALSE(taker.empty()) << "no new entry took the number " << h.listed.inode;
            ASSERT_EQ(rename(taker.c_str(), path.c_str()), 0);
            for (const auto& entry : fs::directory_iterator(docs)) {
                if (entry.path().filename().string().starts_with("report.txt.new"))
                    fs::remove_all(entry.path());
            }
            struct stat before {};
            ASSERT_EQ(lstat(path.c_str(), &before), 0);

            const FileResult result = act.run(h);

            EXPECT_EQ(result.status, FileStatus::NameChanged) << FileFailureReason(result).ToUtf8();
            struct stat after {};
            EXPECT_EQ(lstat(path.c_str(), &after), 0) << "the entry at the name went";
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            if (S_ISDIR(before.st_mode)) {
                EXPECT_EQ(StepWorld::Read(path + "/mine.txt"), "mine");
            }
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(docs))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"report.txt"});
            EXPECT_TRUE(fs::is_empty(m_root + "/away")) << "something was moved";
        }
    }
}

} // namespace
