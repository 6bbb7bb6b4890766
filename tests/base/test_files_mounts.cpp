// File acts where mounts matter: a mount inside a folder, a trash that is a
// mount of its own, a move across file systems. Runs in a mount namespace of
// its own (PrivateMounts).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FileSystemPrivate.h"
#include "base/FolderHandle.h"
#include "base/KnownFolders.h"
#include "base/NameClaims.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSteps.h"
#include "tests/support/FuseImage.h"
#include "tests/support/LookAlike.h"
#include "tests/support/PrintFileResult.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class MountedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-mounts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The test's own file system: the trash of its top folder stays inside.
        ASSERT_TRUE(mounts.Tmpfs(m_root, "16m"));
    }
    void TearDown() override {
        mounts.UnmountAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string Native(const std::string& name) const { return m_root + "/" + name; }
    CWString Path(const std::string& name) const { return NativeToPath(Native(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    bool Exists(const std::string& name) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(Native(name), ignored));
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(Native(name)); }
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    PrivateMounts mounts;
    std::string m_root;
};

// Like `rm --one-file-system`: a mount inside the folder (another file system,
// or a bind mount of this one) is left with all its files and counted.
TEST_F(MountedFiles, RemovingATreeNeverCrossesIntoAMountInside) {
    Write("outside/keep.txt", "outside");
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    MakeFolder("tree/bound");
    MakeFolder("tree/sub/small");
    ASSERT_TRUE(mounts.Bind(Native("outside"), Native("tree/bound")));
    ASSERT_TRUE(mounts.Tmpfs(Native("tree/sub/small"), "1m"));
    Write("tree/sub/small/t.txt", "other file system");

    int left = -1;
    const FileResult result = RemoveFolderTree(Path("tree"), &left);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(left, 2);
    EXPECT_EQ(Read("outside/keep.txt"), "outside");
    EXPECT_EQ(Read("tree/bound/keep.txt"), "outside");
    EXPECT_EQ(Read("tree/sub/small/t.txt"), "other file system");
    EXPECT_FALSE(Exists("tree/a.txt"));
    EXPECT_FALSE(Exists("tree/sub/b.txt"));
}

// A home trash that is a mount of its own does not serve the home's file
// system: the file goes to the trash of its own file system, by a rename.
TEST_F(MountedFiles, TrashNeverCopiesIntoAHomeTrashThatIsAMount) {
    MakeFolder("home/.local/share/Trash");
    ASSERT_TRUE(mounts.Tmpfs(Native("home/.local/share/Trash"), "1m"));
    Write("d/a.txt", "bin me");
    Write("d/b.txt", "keep me");
    const char* kept = std::getenv("XDG_DATA_HOME");
    const std::string keptValue = kept ? kept : "";
    setenv("XDG_DATA_HOME", Native("home/.local/share").c_str(), 1);
    const FileResult result = MoveToTrash(Path("d/a.txt"));
    const std::string own = ".Trash-" + std::to_string(getuid());
    const std::string trashed = Read(own + "/files/a.txt");
    // The volume's own trash a mount too: nothing on this file system to rename into.
    MakeFolder(own + "/files");
    ASSERT_TRUE(mounts.Tmpfs(Native(own + "/files"), "1m"));
    const FileResult refused = MoveToTrash(Path("d/b.txt"));
    if (kept)
        setenv("XDG_DATA_HOME", keptValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result);
    EXPECT_EQ(trashed, "bin me");
    EXPECT_TRUE(Exists(own + "/info/a.txt.trashinfo"));
    EXPECT_FALSE(Exists("home/.local/share/Trash/files/a.txt"));
    EXPECT_FALSE(Exists("d/a.txt"));
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(Read("d/b.txt"), "keep me");
    EXPECT_EQ(Names(own + "/files"), std::vector<std::string>{});
    EXPECT_FALSE(Exists(own + "/info/b.txt.trashinfo"));
}

// The user of the trash tests (nobody) and another user of the same file systems.
constexpr uid_t kUser = 65534;
constexpr uid_t kOther = 65533;

class MountedTrash : public MountedFiles {
protected:
    void SetUp() override {
        MountedFiles::SetUp();
        if (const char* kept = std::getenv("XDG_DATA_HOME"))
            m_dataHome = kept;
        // The home lies on the test's own file system; each case's files on another.
        setenv("XDG_DATA_HOME", Native("home/share").c_str(), 1);
        // The program's own files (the notes of names a move claims) go to
        // a folder of the test's, the user's own.
        m_program = (std::filesystem::temp_directory_path() / "rg-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(m_program.data()), nullptr);
        ASSERT_EQ(chown(m_program.c_str(), kUser, kUser), 0);
        SetProgramFolderForTests(NativeToPath(m_program));
    }
    void TearDown() override {
        SetProgramFolderForTests(CWString());
        if (!m_program.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_program, ignored);
        }
        if (m_dataHome)
            setenv("XDG_DATA_HOME", m_dataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        MountedFiles::TearDown();
    }

    // A folder made by `owner` with `mode`.
    void FolderOf(const std::string& name, uid_t owner, mode_t mode) const {
        MakeFolder(name);
        ASSERT_EQ(chmod(Native(name).c_str(), mode), 0) << name;
        ASSERT_EQ(lchown(Native(name).c_str(), owner, owner), 0) << name;
    }
    // A link made by `owner`.
    void LinkOf(const std::string& name, const std::string& target, uid_t owner) const {
        ASSERT_EQ(symlink(target.c_str(), Native(name).c_str()), 0) << name;
        ASSERT_EQ(lchown(Native(name).c_str(), owner, owner), 0) << name;
    }
    // The user's private folder `folder` with `secret.txt` in it.
    void PrivateFile(const std::string& folder) const {
        FolderOf(folder, kUser, 0700);
        Write(folder + "/secret.txt", "private");
        ASSERT_EQ(lchown(Native(folder + "/secret.txt").c_str(), kUser, kUser), 0);
    }
    // Trashes `name` in a child that is the user through and through (its
    // real and effective ids): 0 when it went, else 10 + the status.
    int TrashAsUser(const std::string& name) const {
        return AsUser([&] { return MoveToTrash(Path(name)); });
    }
    // Runs `act` in a child that is the user through and through: 0 when
    // it went, else 10 + the status.
    int AsUser(const std::function<FileResult()>& act) const {
        const std::optional<int> ended = test_support::AsOtherUser(
            kUser,
            [&] {
                const FileResult result = act();
                return result.Ok() ? 0 : 10 + static_cast<int>(result.status);
            },
            std::chrono::seconds(60));
        return ended && WIFEXITED(*ended) ? WEXITSTATUS(*ended) : -1;
    }
    // Where below `folder` an entry is named `name`, links not followed.
    std::vector<std::string> Found(const std::string& folder, const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(folder))) {
            if (entry.path().filename() == name)
                found.push_back(std::filesystem::relative(entry.path(), Native(folder)).string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    void ExpectTheUsersPrivateFolder(const std::string& name) const {
        for (const std::string& folder : {name, name + "/files", name + "/info"}) {
            struct stat st {};
            ASSERT_EQ(lstat(Native(folder).c_str(), &st), 0) << folder;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
            EXPECT_EQ(st.st_uid, kUser) << folder;
            EXPECT_EQ(st.st_mode & 077, 0u) << folder << " is open to others";
        }
    }
    // The mode of `name` (a link's own), -1 when it is missing.
    int ModeOf(const std::string& name) const {
        struct stat st {};
        return lstat(Native(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    std::string m_program; // the program folder, the user's

private:
    std::optional<std::string> m_dataHome;
};

// The trash of a file on a file system other than the home's takes
// $topdir/.Trash/$uid, its files and its info only when each is a real folder
// of the user's alone (made private), else $topdir/.Trash-$uid on the same
// terms, else it refuses and the file stays. Another user who prepared either
// never receives the file.
TEST_F(MountedTrash, TheTrashOfAnotherFileSystemIsTheUsersOwn) {
    const std::string uid = std::to_string(kUser);
    struct Case {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        const char* landsIn; // the trash folder below the top, nullptr: refused
    } const cases[] = {
        {"another's folders under a shared .Trash",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", kOther, 01777);
             FolderOf(top + "/.Trash/" + uid, kOther, 0777);
             FolderOf(top + "/.Trash/" + uid + "/files", kOther, 0777);
             FolderOf(top + "/.Trash/" + uid + "/info", kOther, 0777);
         },
         ".Trash-65534"},
        {"the user's folder there left open, with another's files folder in it",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", 0, 01777);
             FolderOf(top + "/.Trash/" + uid, kUser, 0777);
             FolderOf(top + "/.Trash/" + uid + "/files", kOther, 0777);
         },
         ".Trash-65534"},
        {"a link at the user's name to a folder of the user's",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", 0, 01777);
             FolderOf(top + "/bin", kUser, 0700);
             FolderOf(top + "/bin/files", kUser, 0700);
             FolderOf(top + "/bin/info", kUser, 0700);
             LinkOf(top + "/.Trash/" + uid, "../bin", kOther);
         },
         ".Trash-65534"},
        {"an administrator's .Trash", [&](const std::string& top) { FolderOf(top + "/.Trash", 0, 01777); },
         ".Trash/65534"},
        {"the user's folder there left open to others (left as it is)",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", 0, 01777);
             FolderOf(top + "/.Trash/" + uid, kUser, 0755);
         },
         ".Trash-65534"},
        {"another's .Trash-$uid",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash-" + uid, kOther, 0777);
             FolderOf(top + "/.Trash-" + uid + "/files", kOther, 0777);
             FolderOf(top + "/.Trash-" + uid + "/info", kOther, 0777);
         },
         nullptr},
        {"another's .Trash/$uid and .Trash-$uid",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", kOther, 01777);
             FolderOf(top + "/.Trash/" + uid, kOther, 0777);
             FolderOf(top + "/.Trash-" + uid, kOther, 0777);
         },
         nullptr},
        {"a link at .Trash-$uid to a folder of the user's",
         [&](const std::string& top) {
             FolderOf(top + "/bin", kUser, 0700);
             FolderOf(top + "/bin/files", kUser, 0700);
             FolderOf(top + "/bin/info", kUser, 0700);
             LinkOf(top + "/.Trash-" + uid, "bin", kOther);
         },
         nullptr},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = "disk" + std::to_string(++k);
        MakeFolder(top);
        ASSERT_TRUE(mounts.Tmpfs(Native(top), "1m"));
        c.prepare(top);
        PrivateFile(top + "/mine");

        const int trashed = TrashAsUser(top + "/mine/secret.txt");
        if (c.landsIn) {
            const std::string trash = top + "/" + c.landsIn;
            EXPECT_EQ(trashed, 0);
            EXPECT_EQ(Found(top, "secret.txt"), std::vector<std::string>{std::string(c.landsIn) + "/files/secret.txt"});
            EXPECT_EQ(Read(trash + "/files/secret.txt"), "private");
            EXPECT_NE(Read(trash + "/info/secret.txt.trashinfo").find("Path=" + Native(top) + "/mine/secret.txt\n"),
                      std::string::npos);
            ExpectTheUsersPrivateFolder(trash);
        } else {
            EXPECT_EQ(trashed, 10 + static_cast<int>(FileStatus::NoTrash));
            EXPECT_EQ(Found(top, "secret.txt"), std::vector<std::string>{"mine/secret.txt"});
            EXPECT_EQ(Read(top + "/mine/secret.txt"), "private");
            EXPECT_TRUE(Found(top, "secret.txt.trashinfo").empty());
        }
    }
}

// The other user, holding a folder open from before (a shell's working
// folder inside it): asked later, it reads a name through that folder.
class HeldByTheOtherUser {
public:
    explicit HeldByTheOtherUser(const std::string& folder) {
        int ready[2];
        int ask[2];
        int answer[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(ask), 0);
        EXPECT_EQ(pipe(answer), 0);
        m_child = test_support::StartAsUser(kOther, kOther, {}, [&] {
            close(ready[0]);
            close(ask[1]);
            close(answer[0]);
            const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const char state = held >= 0 ? 'y' : 'n';
            if (write(ready[1], &state, 1) != 1 || held < 0)
                return 3;
            char name[256] = {};
            if (read(ask[0], name, sizeof name - 1) <= 0)
                return 4;
            const int fd = openat(held, name, O_RDONLY);
            char bytes[64];
            const ssize_t got = fd < 0 ? 0 : read(fd, bytes, sizeof bytes);
            return got <= 0 || write(answer[1], bytes, static_cast<size_t>(got)) == got ? 0 : 5;
        });
        close(ready[1]);
        close(ask[0]);
        close(answer[1]);
        char state = 0;
        EXPECT_EQ(read(ready[0], &state, 1), 1);
        EXPECT_EQ(state, 'y') << "the other user could not open " << folder;
        close(ready[0]);
        m_ask = ask[1];
        m_answer = answer[0];
    }
    ~HeldByTheOtherUser() {
        close(m_ask);
        close(m_answer);
    }
    HeldByTheOtherUser(const HeldByTheOtherUser&) = delete;
    HeldByTheOtherUser& operator=(const HeldByTheOtherUser&) = delete;

    // What the other user reads of `name` in the folder held: empty when nothing.
    std::string Read(const std::string& name) {
        EXPECT_EQ(write(m_ask, name.data(), name.size()), static_cast<ssize_t>(name.size()));
        std::string got;
        char bytes[64];
        for (ssize_t n; (n = read(m_answer, bytes, sizeof bytes)) > 0;)
            got.append(bytes, static_cast<size_t>(n));
        m_child.WaitOrKill(std::chrono::seconds(10));
        return got;
    }

private:
    test_support::ChildGuard m_child;
    int m_ask = -1;
    int m_answer = -1;
};

// A trash folder that another user may have had a hand in is used only when
// it, its files and its info are already the user's alone: the user's folder
// another user renamed to the trash's name (its files folder open, the other
// user inside it) is refused as it is, never narrowed, and nothing moves
// there; the other user holding its files folder reads nothing.
TEST_F(MountedTrash, ATrashFolderOpenToOthersIsRefusedAndLeftAsItIs) {
    const std::string uid = std::to_string(kUser);
    const std::string own = ".Trash-" + uid;
    const std::string shared = ".Trash/" + uid;
    struct Case {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        const char* heldByTheOther;                         // a folder the other user holds open, below the top
        const char* landsIn;                                // the trash folder below the top, nullptr: refused
        std::vector<std::pair<std::string, int>> modesKept; // folders below the top
    } const cases[] = {
        {"the user's folder renamed to .Trash-$uid, its files open",
         [&](const std::string& top) {
             FolderOf(top + "/" + own, kUser, 0755);
             FolderOf(top + "/" + own + "/files", kUser, 0755);
             FolderOf(top + "/" + own + "/info", kUser, 0755);
             FolderOf(top + "/" + own + "/files/work", kOther, 0755);
         },
         ".Trash-65534/files",
         nullptr,
         {{own, 0755}, {own + "/files", 0755}, {own + "/info", 0755}}},
        {"a private .Trash-$uid whose files folder is open",
         [&](const std::string& top) {
             FolderOf(top + "/" + own, kUser, 0700);
             FolderOf(top + "/" + own + "/files", kUser, 0755);
             FolderOf(top + "/" + own + "/info", kUser, 0700);
         },
         nullptr,
         nullptr,
         {{own, 0700}, {own + "/files", 0755}}},
        {"the user's folder renamed to .Trash/$uid, and one to .Trash-$uid",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", 0, 01777);
             FolderOf(top + "/" + shared, kUser, 0755);
             FolderOf(top + "/" + shared + "/files", kUser, 0755);
             FolderOf(top + "/" + shared + "/info", kUser, 0755);
             FolderOf(top + "/" + own, kUser, 0755);
         },
         ".Trash/65534/files",
         nullptr,
         {{shared, 0755}, {shared + "/files", 0755}, {own, 0755}}},
        {"the user's folder renamed to .Trash/$uid: .Trash-$uid is made instead",
         [&](const std::string& top) {
             FolderOf(top + "/.Trash", 0, 01777);
             FolderOf(top + "/" + shared, kUser, 0755);
             FolderOf(top + "/" + shared + "/files", kUser, 0755);
         },
         ".Trash/65534/files",
         ".Trash-65534",
         {{shared, 0755}, {shared + "/files", 0755}}},
        {"a link at files to a private folder of the user's",
         [&](const std::string& top) {
             FolderOf(top + "/bin", kUser, 0700);
             FolderOf(top + "/" + own, kUser, 0700);
             FolderOf(top + "/" + own + "/info", kUser, 0700);
             LinkOf(top + "/" + own + "/files", "../bin", kUser);
         },
         nullptr,
         nullptr,
         {{own, 0700}, {"bin", 0700}}},
        {"a trash of the user's alone",
         [&](const std::string& top) {
             FolderOf(top + "/" + own, kUser, 0700);
             FolderOf(top + "/" + own + "/files", kUser, 0700);
             FolderOf(top + "/" + own + "/info", kUser, 0700);
         },
         nullptr,
         ".Trash-65534",
         {{own, 0700}, {own + "/files", 0700}, {own + "/info", 0700}}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = "open" + std::to_string(++k);
        MakeFolder(top);
        ASSERT_TRUE(mounts.Tmpfs(Native(top), "1m"));
        c.prepare(top);
        PrivateFile(top + "/mine");
        std::optional<HeldByTheOtherUser> other;
        if (c.heldByTheOther)
            other.emplace(Native(top + "/" + c.heldByTheOther));

        const int trashed = TrashAsUser(top + "/mine/secret.txt");
        if (other) {
            EXPECT_EQ(other->Read("secret.txt"), "") << "the other user read the trashed file";
        }
        if (c.landsIn) {
            EXPECT_EQ(trashed, 0);
            EXPECT_EQ(Found(top, "secret.txt"), std::vector<std::string>{std::string(c.landsIn) + "/files/secret.txt"});
            ExpectTheUsersPrivateFolder(top + "/" + c.landsIn);
        } else {
            EXPECT_EQ(trashed, 10 + static_cast<int>(FileStatus::NoTrash));
            EXPECT_EQ(Found(top, "secret.txt"), std::vector<std::string>{"mine/secret.txt"});
            EXPECT_TRUE(Found(top, "secret.txt.trashinfo").empty());
        }
        for (const auto& [folder, mode] : c.modesKept)
            EXPECT_EQ(ModeOf(top + "/" + folder), mode) << folder << " had its mode changed";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(top)))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".yimingfang-")) << entry.path();
    }
}

// A FAT stick mounted for its user keeps no modes: every entry shows the
// user's uid and the mount's fixed mode (0755 here), and a chmod does not
// take. Its .Trash-$uid takes the file, the first time and the next; a stick
// mounted for another user is refused, and the folder the attempt made there
// is taken back.
class FatStick : public MountedTrash {
protected:
    void TearDown() override {
        for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        for (auto it = m_sticks.rbegin(); it != m_sticks.rend(); ++it) {
            if (it->second) {
                [[maybe_unused]] const int rc = system(("fusermount -u '" + it->first + "'").c_str());
            } else {
                umount2(it->first.c_str(), MNT_DETACH);
            }
        }
        for (const std::string& loop : m_loops) {
            [[maybe_unused]] const int rc = system(("losetup -d '" + loop + "'").c_str());
        }
        MountedTrash::TearDown();
    }

    // A loop device of the test's own over `image`, detached at the end; "" when none.
    std::string LoopDevice(const std::string& image) {
        FILE* found = popen(("losetup --find --show '" + image + "' 2>/dev/null").c_str(), "r");
        if (!found)
            return {};
        char line[256] = {};
        const bool read = fgets(line, sizeof line, found) != nullptr;
        pclose(found);
        std::string device = read ? line : "";
        while (!device.empty() && (device.back() == '\n' || device.back() == ' '))
            device.pop_back();
        if (!device.empty())
            m_loops.push_back(device);
        return device;
    }

    // `command` mounts through FUSE at `name`; unmounted at the end.
    bool FuseMountedBy(const std::string& command, const std::string& name) {
        if (system((command + " >/dev/null 2>&1").c_str()) != 0)
            return false;
        m_sticks.emplace_back(Native(name), true);
        return true;
    }

    // The names of the program's notes left in its folder.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const auto& entry : std::filesystem::directory_iterator(m_program))
            notes.push_back(entry.path().filename().string());
        return notes;
    }
    // The text of each of the program's notes left in its folder.
    std::vector<std::string> NoteTexts() const {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(m_program)) {
            std::ifstream in(entry.path(), std::ios::binary);
            texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return texts;
    }
    // Every entry below `name` (relative to it) with a file's bytes, a
    // folder's as "<folder>"; `name` a file: its bytes at "". Empty when
    // there is nothing at `name`.
    std::map<std::string, std::string> TreeAt(const std::string& name) const {
        std::map<std::string, std::string> found;
        if (!Exists(name))
            return found;
        if (!std::filesystem::is_directory(Native(name))) {
            found[""] = Read(name);
            return found;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(name))) {
            const std::string at = std::filesystem::relative(entry.path(), Native(name)).string();
            found[at] = entry.is_directory() ? "<folder>" : Read(name + "/" + at);
        }
        return found;
    }
    // killme/ with three files in itself, in sub/ and in sub/deeper/, each
    // written long ago, as a user's files are: an edit now shows in the time.
    std::map<std::string, std::string> WriteKillme() const {
        std::map<std::string, std::string> source;
        for (const char* folder : {"", "sub/", "sub/deeper/"}) {
            for (int k = 1; k <= 3; ++k)
                source[std::string("killme/") + folder + "f" + std::to_string(k) + ".txt"] = folder + std::to_string(k);
        }
        for (const auto& [name, bytes] : source)
            WrittenLongAgo(name, bytes);
        return source;
    }
    void WrittenLongAgo(const std::string& name, const std::string& bytes) const {
        Write(name, bytes);
        std::filesystem::last_write_time(Native(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // A run moving `from` to `to` killed once `killedAt` entries are moved
    // in at the new name, or once its claim number `claim` is made; false
    // when it ended otherwise.
    bool MoveKilled(const std::string& from, const std::string& to, long long killedAt, int claim = 0) const {
        const pid_t child = fork();
        if (child == 0) {
            const FolderMoveSteps steps([&](long long entries, bool) {
                if (entries == killedAt)
                    kill(getpid(), SIGKILL);
                return true;
            });
            int claims = 0;
            SetClaimStepsForTests([&](ClaimStep step, const CWString&) {
                if (step == ClaimStep::Identified && ++claims == claim)
                    kill(getpid(), SIGKILL);
            });
            MoveFileNoReplace(Path(from), Path(to));
            _exit(0);
        }
        const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
        return waited.has_value() && WIFSIGNALED(*waited);
    }

    // A new FAT image in the test's folder.
    // `format`: mkfs.fat's options, such as a cluster size.
    std::string Image(const std::string& name, int kib = 4096, const std::string& format = "") const {
        const std::string image = Native(name);
        EXPECT_EQ(system(("mkfs.fat " + format + " -C '" + image + "' " + std::to_string(kib) + " >/dev/null").c_str()),
                  0);
        return image;
    }
    // The image mounted through fusefat at `name`, its entries shown as
    // `owner`'s with mode 0755.
    bool FuseStick(const std::string& name, uid_t owner, int kib = 4096, const std::string& format = "") {
        MakeFolder(name);
        const std::string image = Image(name + ".img", kib, format);
        const std::string ids = ",uid=" + std::to_string(owner) + ",gid=" + std::to_string(owner);
        if (system(("fusefat -o rw+,allow_other,umask=022" + ids + " '" + image + "' '" + Native(name) +
                    "' >/dev/null 2>&1")
                       .c_str()) != 0)
            return false;
        m_sticks.emplace_back(Native(name), true);
        return true;
    }
    // The image mounted by the kernel at `name` (a loop device), as above;
    // false when the kernel has no vfat.
    bool KernelStick(const std::string& name, uid_t owner) {
        MakeFolder(name);
        const std::string image = Image(name + ".img");
        const std::string ids = "uid=" + std::to_string(owner) + ",gid=" + std::to_string(owner);
        if (system(
                ("mount -t vfat -o loop,umask=022," + ids + " '" + image + "' '" + Native(name) + "' >/dev/null 2>&1")
                    .c_str()) != 0)
            return false;
        m_sticks.emplace_back(Native(name), false);
        return true;
    }

    // A disk through FUSE at `name` that keeps owners, modes and inode
    // numbers, open to every user: "bindfs" over a folder beside it (`under`,
    // else `name`.under), or "ntfs-3g" on an NTFS image, as a data disk is
    // mounted.
    bool KeepingDisk(const std::string& kind, const std::string& name, const std::string& under = {}) {
        MakeFolder(name);
        const std::string point = Native(name);
        std::string command;
        if (kind == "bindfs") {
            const std::string below = under.empty() ? name + ".under" : under;
            MakeFolder(below);
            if (chmod(Native(below).c_str(), 0777) != 0)
                return false;
            command = "bindfs -o allow_other '" + Native(below) + "' '" + point + "'";
        } else {
            const std::string image = point + ".img";
            command = "truncate -s 8M '" + image + "' && mkntfs -F -Q '" + image + "' >/dev/null 2>&1 && ntfs-3g -o " +
                      "permissions,allow_other '" + image + "' '" + point + "'";
        }
        if (system((command + " >/dev/null 2>&1").c_str()) != 0)
            return false;
        m_sticks.emplace_back(point, true);
        return chmod(point.c_str(), 0777) == 0;
    }

    // Unmounts the FUSE mount at `name` served from `image` (a file or a
    // device), once its server has let that go.
    bool Unmounted(const std::string& name, const std::string& image) {
        const auto it = std::find(m_sticks.begin(), m_sticks.end(), std::pair(Native(name), true));
        if (it == m_sticks.end() || !test_support::UnmountedAndReleased(it->first, image))
            return false;
        m_sticks.erase(it);
        return true;
    }

    // Unmounts the stick at `name` (made from `name`.img) and checks its
    // image: true when nothing on it was lost (no cluster left without an entry).
    bool UnmountedAndWhole(const std::string& name) {
        const std::string image = Native(name) + ".img";
        if (!Unmounted(name, image))
            return false;
        const std::string damage = test_support::FatDamage(image);
        std::cout << damage;
        return damage.empty();
    }

    void ExpectItsTrashTakesTheFiles(const std::string& stick) {
        // What makes it a stick: the user's everywhere, modes fixed.
        Write(stick + "/mine/secret.txt", "private");
        Write(stick + "/mine/second.txt", "also");
        ASSERT_EQ(chmod(Native(stick + "/mine").c_str(), 0700) == 0 && ModeOf(stick + "/mine") == 0700, false)
            << "the file system keeps modes";
        ASSERT_EQ(ModeOf(stick + "/mine"), 040755 & 07777);

        EXPECT_EQ(TrashAsUser(stick + "/mine/secret.txt"), 0);
        EXPECT_EQ(TrashAsUser(stick + "/mine/second.txt"), 0) << "the trash it made the first time";
        const std::string trash = stick + "/.Trash-65534";
        EXPECT_EQ(Read(trash + "/files/secret.txt"), "private");
        EXPECT_EQ(Read(trash + "/files/second.txt"), "also");
        EXPECT_NE(Read(trash + "/info/secret.txt.trashinfo").find("Path=" + Native(stick) + "/mine/secret.txt\n"),
                  std::string::npos);
        EXPECT_EQ(Names(stick + "/mine"), std::vector<std::string>{});
        EXPECT_EQ(Names(trash), (std::vector<std::string>{"files", "info"}));
    }
    void ExpectAnothersStickRefused(const std::string& stick) {
        Write(stick + "/mine/secret.txt", "private");
        EXPECT_EQ(TrashAsUser(stick + "/mine/secret.txt"), 10 + static_cast<int>(FileStatus::NoTrash));
        EXPECT_EQ(Read(stick + "/mine/secret.txt"), "private");
        EXPECT_EQ(Names(stick), std::vector<std::string>{"mine"}) << "the refused trash left a folder";
    }

private:
    std::vector<std::pair<std::string, bool>> m_sticks; // mount point, through FUSE
    std::vector<std::string> m_loops;                   // loop devices made here

protected:
    std::vector<std::string> m_views; // FUSE views mounted by any user, let go of at the end
};

// A folder and a file moved off a FAT stick to another file system: the
// stick's entries are known by their device alone, their size and times,
// which it keeps as the copy saw them: both leave the stick whole, and the
// stick is left clean.
TEST_F(FatStick, AFolderAndAFileMoveOffTheStickWhole) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    Write("stick/tree/a.txt", "a");
    Write("stick/tree/sub/b.txt", "b");
    Write("stick/photo.jpg", "jpeg");
    MakeFolder("home");
    for (const char* name : {"tree", "photo.jpg"}) {
        SCOPED_TRACE(name);
        const FileResult result =
            MoveFileNoReplace(Path(std::string("stick/") + name), Path(std::string("home/") + name));
        EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
    }
    EXPECT_EQ(Read("home/tree/a.txt"), "a");
    EXPECT_EQ(Read("home/tree/sub/b.txt"), "b");
    EXPECT_EQ(Read("home/photo.jpg"), "jpeg");
    EXPECT_EQ(Names("stick"), std::vector<std::string>{});
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A save onto the stick is done only once its file reads back as the text:
// where the disk keeps other bytes than were written (as fusefat does once
// it has freed a file's clusters for another write to take, played here by
// a write into the save's own file before it takes the name), the save
// fails, naming the file, and is never said done.
TEST_F(FatStick, ASaveOntoTheStickIsDoneOnlyWhenItsFileReadsBackAsTheText) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser)); // the user's own stick, saved to by the user
    const std::string text(5000, 't');
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept as written" : "kept otherwise");
        const std::string name = kept ? "stick/kept.txt" : "stick/other.txt";
        Write(name, "old");
        if (!kept) {
            SetBeforeClaimForTests([&](const CWString&) {
                for (const std::string& entry : Names("stick")) {
                    if (entry.starts_with(".~yimingfang-save-")) {
                        // In place: fusefat loses a truncated file's clusters.
                        const int fd = open(Native("stick/" + entry).c_str(), O_WRONLY | O_CLOEXEC);
                        ASSERT_GE(fd, 0);
                        ASSERT_EQ(pwrite(fd, "dir entry bytes", 15, 100), 15);
                        close(fd);
                    }
                }
            });
        }
        // 0 done; 1 failed with EIO, naming the file that holds what the disk kept; 2 otherwise.
        const std::optional<int> ended = test_support::AsOtherUser(
            kUser,
            [&] {
                const FileResult result = WriteFileAtomicallyIfStill(Path(name), text, LookUpName(Path(name)));
                return result.Ok() ? 0 : result.errorNumber == EIO && result.path == Path(name) ? 1 : 2;
            },
            std::chrono::seconds(60));
        SetBeforeClaimForTests({});
        ASSERT_TRUE(ended && WIFEXITED(*ended));
        EXPECT_EQ(WEXITSTATUS(*ended), kept ? 0 : 1);
        EXPECT_EQ(Read(name).size(), text.size());
        EXPECT_EQ(Read(name) == text, kept);
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// fusefat changes neither a file's size nor its times when it is written in
// place: a file on the stick so written while it moves to another disk,
// after its copy and before the source goes, stays in the source as
// written, moved alone or in a folder, and the move says so, as it does
// where the times tell a write. So it does written through the descriptor
// a program holds, once before each step of the removal, up to the last
// look before its unlink: only a write in the instant after that goes.
TEST_F(FatStick, AFileWrittenInPlaceWhileItMovesOffTheStickStaysAsWritten) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    MakeFolder("home");
    Write("stick/photo.jpg", "jpeg");
    Write("stick/tree/b.txt", "b");
    Write("stick/tree/sub/a.txt", "old a");
    struct Case {
        const char* moved;
        const char* written;
        const char16_t* said;
        std::vector<std::string> leftInFolder; // of the folder moved
    } const cases[] = {
        {"photo.jpg", "photo.jpg", u"读入时文件有了变化", {}},
        {"tree", "tree/sub/a.txt", u"已复制到新位置，但原文件无法删除（移动时原文件有了变化）", {"sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        const std::string written = Native(std::string("stick/") + c.written);
        struct stat before {
        }, after{};
        ASSERT_EQ(stat(written.c_str(), &before), 0);
        bool wrote = false;
        // Once the copy is whole under its hidden name, before it takes its own.
        SetBeforeClaimForTests([&](const CWString&) {
            const std::vector<std::string> names = Names("home");
            if (wrote || std::none_of(names.begin(), names.end(),
                                      [](const std::string& n) { return n.starts_with(".~yimingfang-copy-"); }))
                return;
            const int fd = open(written.c_str(), O_WRONLY | O_CLOEXEC);
            wrote = fd >= 0 && pwrite(fd, "NEW", 3, 0) == 3;
            if (fd >= 0)
                close(fd);
        });
        const FileResult result =
            MoveFileNoReplace(Path(std::string("stick/") + c.moved), Path(std::string("home/") + c.moved));
        SetBeforeClaimForTests({});
        ASSERT_TRUE(wrote);
        EXPECT_FALSE(result.Ok()) << "said done with the file written gone";
        EXPECT_EQ(FileFailureReason(result).ToU16(), c.said);
        EXPECT_EQ(Read(std::string("stick/") + c.written).substr(0, 3), "NEW") << "the file as written is lost";
        if (stat(written.c_str(), &after) == 0) {
            EXPECT_EQ(std::pair(after.st_size, after.st_mtim.tv_sec), std::pair(before.st_size, before.st_mtim.tv_sec))
                << "the stick told the write by the file's size or time";
        }
        if (c.leftInFolder.empty()) {
            EXPECT_FALSE(Exists(std::string("home/") + c.moved)) << "its copy stayed";
        } else {
            EXPECT_EQ(Exists(std::string("stick/") + c.moved) ? Names(std::string("stick/") + c.moved)
                                                              : std::vector<std::string>{},
                      c.leftInFolder);
            EXPECT_EQ(Read("home/tree/b.txt"), "b");
            EXPECT_EQ(Read("home/tree/sub/a.txt"), "old a");
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("during the removal: ") + c.moved);
        // In a folder of the stick: its root holds a fixed number of entries,
        // and every run takes new ones.
        const std::string stick = Native("stick/steps");
        const std::string written = Native(std::string("stick/steps/") + c.written);
        bool wrote = false;
        int kept = 0;
        FileResult result;
        const int runs = test_support::RunAtEveryStep(
            m_root,
            [&] {
                wrote = false;
                std::filesystem::remove_all(Native(std::string("home/") + c.moved));
                std::filesystem::remove_all(Native("stick/steps/tree"));
                std::filesystem::remove(Native("stick/steps/photo.jpg"));
                MakeFolder("stick/steps");
                ASSERT_EQ(Names("stick/steps"), std::vector<std::string>{});
                Write("stick/steps/photo.jpg", "jpeg");
                Write("stick/steps/tree/b.txt", "b");
                Write("stick/steps/tree/sub/a.txt", "old a");
            },
            [&] {
                result = MoveFileNoReplace(Path(std::string("stick/steps/") + c.moved),
                                           Path(std::string("home/") + c.moved));
            },
            [&] {
                // Once the copy has its name, while the file has one: its
                // own, or, moved alone, the one the removal took for it. (A
                // descriptor opened before that rename, written through,
                // leaves a stray entry on fusefat.)
                struct stat st {};
                const std::string at = stat(written.c_str(), &st) == 0 ? written
                                       : c.leftInFolder.empty()
                                           ? test_support::EntryStartingWith(stick, ".~yimingfang-remove-")
                                           : std::string();
                if (at.empty() || !Exists(std::string("home/") + c.moved))
                    return;
                const int fd = open(at.c_str(), O_WRONLY | O_CLOEXEC);
                wrote = fd >= 0 && pwrite(fd, "NEW", 3, 0) == 3;
                if (fd >= 0)
                    close(fd);
            },
            [&](int step, bool, const test_support::FileSteps& steps) {
                SCOPED_TRACE("written before step " + std::to_string(step) + (wrote ? "" : " (not written)"));
                if (!wrote) {
                    EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
                    return;
                }
                // The step was the file's own unlink: written in that instant,
                // it went; the folder it was in, read once more, stays and
                // the move says why.
                std::string taken;
                const std::string calls = "\n" + steps.Calls();
                const std::size_t at = calls.find("\n" + std::to_string(step) + " unlinkat ");
                if (at != std::string::npos)
                    taken = calls.substr(at + 1, calls.find('\n', at + 1) - at - 1);
                if (taken.ends_with(" " + written) || taken.find("/.~yimingfang-remove-") != std::string::npos) {
                    if (!c.leftInFolder.empty()) {
                        EXPECT_EQ(FileFailureReason(result).ToU16(), c.said);
                    }
                    return;
                }
                ++kept;
                EXPECT_FALSE(result.Ok()) << "said done with the file written gone";
                EXPECT_EQ(FileFailureReason(result).ToU16(), c.said);
                EXPECT_EQ(Read(std::string("stick/steps/") + c.written).substr(0, 3), "NEW")
                    << "the file as written is lost";
                EXPECT_EQ(Names("stick/steps"), (std::vector<std::string>{"photo.jpg", "tree"}))
                    << "gone, or left under a hidden name";
                if (c.leftInFolder.empty()) {
                    EXPECT_FALSE(Exists(std::string("home/") + c.moved)) << "its copy stayed";
                } else {
                    const std::string left = std::string("stick/steps/") + c.moved;
                    EXPECT_EQ(Exists(left) ? Names(left) : std::vector<std::string>{}, c.leftInFolder);
                    EXPECT_EQ(Read("home/tree/b.txt"), "b");
                    EXPECT_EQ(Read("home/tree/sub/a.txt"), "old a");
                }
            });
        std::cout << c.moved << ": runs " << runs << ", kept " << kept << "\n";
        EXPECT_GT(kept, 0) << "no write came during the removal";
    }
}

// A move on a stick claims the new name with an empty file, then renames the
// file over it. A program that opens the claimed name in between and writes
// there keeps what it wrote: nothing is renamed over it, the file moving
// stays whole where the failure says (its own name, or beside it when it
// was going back there), and the move fails. So too where the move puts back
// a source written while it moved off the stick, and where a disk that
// keeps inode numbers refuses the no-replace rename and links.
TEST_F(FatStick, AWriteIntoTheNameAMoveClaimsStaysAndTheFileMovingStaysWhole) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* claimed;  // where the record is written, once claimed
        bool changedAsItGoes; // the source is written in place as its removal begins
        const char* keptAt;   // where the file moving stays
        const char* keptAs;   // what it holds there
        const char* atTarget; // what the target name holds
        const char16_t* said;
        bool refusing = false; // made to refuse the flag and links
    } const cases[] = {
        {"within the stick", "stick/a/log.txt", "stick/b/log.txt", "stick/b/log.txt", false, "stick/a/log.txt",
         "old line\n", "record\n", u"同名的文件或文件夹已存在"},
        // Its copy, whole, stays too: the source changed since.
        {"off the stick, put back", "stick/c/log.txt", "home/log.txt", "stick/c/log.txt", true, "stick/c/log (1).txt",
         "NEW line\n", "old line\n", u"已复制到新位置，但原文件无法删除（同名的文件或文件夹已存在），留下的文件在 "},
        {"on a disk that keeps numbers", "plain/a/log.txt", "plain/b/log.txt", "plain/b/log.txt", false,
         "plain/a/log.txt", "old line\n", "record\n", u"同名的文件或文件夹已存在", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"stick/a", "stick/b", "stick/c", "home", "plain/a", "plain/b"})
            MakeFolder(folder);
        Write(c.from, "old line\n");
        bool changed = false, wrote = false;
        SetClaimStepsForTests([&](ClaimStep step, const CWString& target) {
            if (step != ClaimStep::Identified)
                return;
            // The source, while the removal claims the hidden name it takes it
            // aside to: the removal finds it changed and puts it back.
            const std::string name = std::filesystem::path(target.ToUtf8()).filename().string();
            if (c.changedAsItGoes && !changed && name.starts_with(".~yimingfang-remove-")) {
                const int fd = open(Native(c.from).c_str(), O_WRONLY | O_CLOEXEC);
                changed = fd >= 0 && pwrite(fd, "NEW", 3, 0) == 3;
                if (fd >= 0)
                    close(fd);
            }
            if (target != Path(c.claimed) || wrote)
                return;
            const int fd = open(Native(c.claimed).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            wrote = fd >= 0 && write(fd, "record\n", 7) == 7;
            if (fd >= 0)
                close(fd);
        });
        SetNoReplaceRefusalForTests(c.refusing ? NoReplaceRefusal::FlagAndLinks : NoReplaceRefusal::None);
        const FileResult result = MoveFileNoReplace(Path(c.from), Path(c.to));
        SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
        SetClaimStepsForTests({});
        ASSERT_TRUE(wrote) << "the name was never claimed";
        ASSERT_EQ(changed, c.changedAsItGoes);
        EXPECT_EQ(Read(c.claimed), "record\n") << "the write into the claimed name is lost";
        EXPECT_EQ(Read(c.keptAt), c.keptAs) << "the file moving is not where the failure says";
        EXPECT_FALSE(result.Ok()) << "said done";
        EXPECT_EQ(Read(c.to), c.atTarget);
        const std::string keptAt(c.keptAt);
        EXPECT_EQ(result.path, keptAt == c.from ? CWString() : Path(keptAt));
        EXPECT_EQ(FileFailureReason(result).ToU16(), c.said + result.path.ToU16());
        for (const char* folder : {"stick/a", "stick/b", "stick/c", "home", "plain/a", "plain/b"}) {
            for (const std::string& name : Names(folder)) {
                EXPECT_FALSE(name.starts_with(".~yimingfang-")) << folder << "/" << name;
                const std::string at = std::string(folder) + "/" + name;
                EXPECT_TRUE(at == c.claimed || at == keptAt || at == c.to) << "left: " << at;
            }
        }
        for (const char* folder : {"stick/a", "stick/b", "stick/c", "home", "plain/a", "plain/b"})
            std::filesystem::remove_all(Native(folder));
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A sparse file (a disk image that uses next to no room) copied or moved:
// onto a FAT stick, which holds no holes, whole with its bytes; from a disk
// that does not tell its holes (ntfs-3g, bindfs) onto a disk smaller than
// its length, with its runs of zeros left as holes, as `cp` leaves them.
TEST_F(FatStick, ASparseFileLandsWholeOnAStickAndWithItsHolesFromADiskThatHidesThem) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null && command -v bindfs "
                     ">/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "fusefat, mkfs.fat, bindfs or ntfs-3g missing (apt-get install fusefat dosfstools bindfs ntfs-3g)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    ASSERT_TRUE(KeepingDisk("bindfs", "view"));
    ASSERT_TRUE(KeepingDisk("ntfs-3g", "ntfs"));
    MakeFolder("small");
    ASSERT_TRUE(mounts.Tmpfs(Native("small"), "1m"));
    struct Case {
        const char* from;
        const char* to;
        off_t length;
        bool keepsHoles;
    } const cases[] = {
        {"disk", "stick", off_t{2} << 20, false},
        {"view", "small", off_t{64} << 20, true},
        {"ntfs", "small", off_t{64} << 20, true},
    };
    MakeFolder("disk");
    for (const Case& c : cases) {
        for (const bool move : {true, false}) {
            SCOPED_TRACE(std::string(c.from) + " to " + c.to + (move ? ", moved" : ", copied"));
            const std::string source = std::string(c.from) + "/disk.img";
            const std::string target = std::string(c.to) + (move ? "/moved.img" : "/copied.img");
            {
                const int fd = open(Native(source).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(pwrite(fd, "boot", 4, 0), 4);
                ASSERT_EQ(pwrite(fd, "middle", 6, c.length / 2), 6);
                ASSERT_EQ(ftruncate(fd, c.length), 0); // a hole at the end too
                close(fd);
            }
            const FileResult result = TransferNoReplace(Path(source), Path(target), move);
            EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
            const bool sourceStayed = Exists(source);
            std::filesystem::remove(Native(source));
            struct stat st {};
            if (!result.Ok() || stat(Native(target).c_str(), &st) != 0)
                continue;
            EXPECT_EQ(sourceStayed, !move);
            EXPECT_EQ(st.st_size, c.length);
            if (c.keepsHoles) {
                EXPECT_LE(st.st_blocks * 512, 256 << 10) << "the holes were written as data";
            }
            const int fd = open(Native(target).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            char bytes[8] = {};
            EXPECT_EQ(pread(fd, bytes, 4, 0), 4);
            EXPECT_EQ(std::string(bytes, 4), "boot");
            EXPECT_EQ(pread(fd, bytes, 8, c.length / 2 - 1), 8);
            EXPECT_EQ(std::string(bytes, 8), std::string("\0middle\0", 8));
            EXPECT_EQ(pread(fd, bytes, 8, c.length - 8), 8);
            EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
            close(fd);
            std::filesystem::remove(Native(target));
        }
    }
}

TEST_F(FatStick, ThroughFuse) {
    // The tools come with scripts/packages.txt; only a machine without FUSE
    // (a container without the device) cannot run this.
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    ASSERT_TRUE(FuseStick("other stick", 0));
    ExpectItsTrashTakesTheFiles("stick");
    ExpectAnothersStickRefused("other stick");
}

// fusefat renames no folder over another, not even over an empty one of
// ours, and empties a folder it renames: a folder there is moved, renamed
// and trashed as a new folder its entries move into, with all it holds. A
// folder or a file never replaces what is at the target: a file, an empty
// folder or a folder with files there refuses the act, and both stay as they
// were. A folder with a mount inside stays whole where it was. Nothing on
// the stick is lost on the way.
TEST_F(FatStick, FoldersAndFilesMoveWithoutReplacingThroughFuse) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    const auto makeTree = [&](const std::string& at) {
        Write(at + "/a.txt", "a");
        Write(at + "/sub/b.txt", "b");
        Write(at + "/sub/deeper/c.txt", "c");
        MakeFolder(at + "/empty");
    };
    const auto expectTree = [&](const std::string& at) {
        if (!Exists(at + "/empty")) {
            ADD_FAILURE() << at << " or what it held is missing";
            return;
        }
        EXPECT_EQ(Names(at), (std::vector<std::string>{"a.txt", "empty", "sub"})) << at;
        EXPECT_EQ(Read(at + "/a.txt"), "a") << at;
        EXPECT_EQ(Read(at + "/sub/b.txt"), "b") << at;
        EXPECT_EQ(Read(at + "/sub/deeper/c.txt"), "c") << at;
        EXPECT_EQ(Names(at + "/empty"), std::vector<std::string>{}) << at;
    };
    const std::string stick = Native("stick");
    MakeFolder("stick/other");

    // By path, and from a held folder as a listed entry.
    struct Act {
        const char* what;
        const char* into; // the folder below the stick it goes to
        std::function<FileResult(const std::string& from, const std::string& to)> act; // below the test's folder
    } const acts[] = {
        {"moved", "other",
         [&](const std::string& from, const std::string& to) { return MoveFileNoReplace(Path(from), Path(to)); }},
        {"renamed", "",
         [&](const std::string& from, const std::string& to) {
             return RenameNoReplace(Path(from), NativeToPath(to.substr(to.rfind('/') + 1)).View());
         }},
        {"held-moved", "other",
         [&](const std::string& from, const std::string& to) {
             FolderHandle source, target;
             FileIdentity listed;
             const CWString name = NativeToPath(from.substr(from.rfind('/') + 1));
             if (!GetEntryIdentity(Path(from), listed) || !source.Open(Path(from.substr(0, from.rfind('/')))) ||
                 !target.Open(Path(to.substr(0, to.rfind('/')))))
                 return FileResult{FileStatus::Failed, 0};
             return target.TransferIn(source, name.View(), NativeToPath(to.substr(to.rfind('/') + 1)).View(), true,
                                      &listed);
         }},
        {"held-renamed", "",
         [&](const std::string& from, const std::string& to) {
             FolderHandle folder;
             FileIdentity listed;
             if (!GetEntryIdentity(Path(from), listed) || !folder.Open(Path(from.substr(0, from.rfind('/')))))
                 return FileResult{FileStatus::Failed, 0};
             return folder.Rename(NativeToPath(from.substr(from.rfind('/') + 1)).View(),
                                  NativeToPath(to.substr(to.rfind('/') + 1)).View(), nullptr, &listed);
         }},
    };
    // Each kind of entry, to each kind of taken name, then to a free one.
    for (const bool folder : {true, false}) {
        for (const Act& act : acts) {
            const std::string name = act.what + std::string(folder ? "" : ".txt");
            SCOPED_TRACE(name);
            const std::string from = "stick/" + name;
            const std::string into = act.into[0] ? "stick/" + std::string(act.into) : std::string("stick");
            folder ? makeTree(from) : Write(from, "f");
            const auto expectMover = [&](const std::string& at) {
                if (folder)
                    expectTree(at);
                else
                    EXPECT_EQ(Read(at), "f") << at;
            };
            Write(into + "/file", "there");
            MakeFolder(into + "/empty");
            Write(into + "/full/x.txt", "x");
            for (const char* taken : {"file", "empty", "full"}) {
                SCOPED_TRACE(std::string("onto ") + taken);
                EXPECT_EQ(AsUser([&] { return act.act(from, into + "/" + taken); }),
                          10 + static_cast<int>(FileStatus::AlreadyExists));
                expectMover(from);
            }
            EXPECT_EQ(Read(into + "/file"), "there");
            EXPECT_EQ(Names(into + "/empty"), std::vector<std::string>{});
            EXPECT_EQ(Names(into + "/full"), std::vector<std::string>{"x.txt"});
            EXPECT_EQ(Read(into + "/full/x.txt"), "x");

            const std::string to = into + "/" + name + "-there";
            EXPECT_EQ(AsUser([&] { return act.act(from, to); }), 0);
            EXPECT_FALSE(Exists(from));
            expectMover(to);
            std::filesystem::remove_all(Native(into + "/file"));
            std::filesystem::remove_all(Native(into + "/empty"));
            std::filesystem::remove_all(Native(into + "/full"));
        }
    }
    // The stick's own trash takes a folder and a file, each with its info.
    makeTree("stick/mine/folder");
    Write("stick/mine/file.txt", "f");
    EXPECT_EQ(TrashAsUser("stick/mine/folder"), 0);
    EXPECT_EQ(TrashAsUser("stick/mine/file.txt"), 0);
    EXPECT_EQ(Names("stick/mine"), std::vector<std::string>{});
    expectTree("stick/.Trash-65534/files/folder");
    EXPECT_EQ(Read("stick/.Trash-65534/files/file.txt"), "f");
    EXPECT_NE(Read("stick/.Trash-65534/info/folder.trashinfo").find("Path=" + stick + "/mine/folder\n"),
              std::string::npos);

    // A mount inside cannot go along: the folder stays whole, nothing is made.
    makeTree("stick/mounted");
    ASSERT_TRUE(mounts.Tmpfs(Native("stick/mounted/sub"), "1m"));
    Write("stick/mounted/sub/t.txt", "t");
    EXPECT_EQ(AsUser([&] { return MoveFileNoReplace(Path("stick/mounted"), Path("stick/other/mounted")); }),
              10 + static_cast<int>(FileStatus::Failed));
    EXPECT_EQ(Names("stick/mounted"), (std::vector<std::string>{"a.txt", "empty", "sub"}));
    EXPECT_EQ(Read("stick/mounted/a.txt"), "a");
    EXPECT_EQ(Read("stick/mounted/sub/t.txt"), "t");
    EXPECT_EQ(Names("stick/other"),
              (std::vector<std::string>{"held-moved-there", "held-moved.txt-there", "moved-there", "moved.txt-there"}));
    ASSERT_EQ(umount2(Native("stick/mounted/sub").c_str(), MNT_DETACH), 0);
    // From another file system: copied beside its name, then given it.
    makeTree("outside");
    ASSERT_EQ(lchown(Native("outside").c_str(), kUser, kUser), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("outside")))
        ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0) << entry.path();
    EXPECT_EQ(AsUser([&] { return MoveFileNoReplace(Path("outside"), Path("stick/other/from outside")); }), 0);
    expectTree("stick/other/from outside");
    EXPECT_FALSE(Exists("outside"));
    // Only its case changed, on a stick that tells no case apart.
    EXPECT_EQ(AsUser([&] { return RenameNoReplace(Path("stick/mounted"), u"Mounted"); }), 0);
    expectTree("stick/Mounted");

    EXPECT_EQ(Names("stick"),
              (std::vector<std::string>{".Trash-65534", "Mounted", "held-renamed-there", "held-renamed.txt-there",
                                        "mine", "other", "renamed-there", "renamed.txt-there"}));
    EXPECT_TRUE(UnmountedAndWhole("stick")) << "the stick's image lost what a folder held";
}

// The user's folder seen also through a bindfs view of it: a file there is
// one file by two roads, and a folder cannot go into its own sub-folder by
// the other road. The trash never takes the file the act keeps (it goes
// back, and its info file with it), and a folder's move or copy into itself
// is refused with nothing made, either way round.
TEST_F(FatStick, ThroughABindfsViewAFileIsNotReplacedByItselfNorAFolderMovedIntoItself) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(KeepingDisk("bindfs", "view")) << "bindfs could not mount";
    Write("view.under/ov/x.txt", "the only copy");
    Write("view.under/proj/sub/a.txt", "a");
    const auto hold = [&](FolderHandle& folder, const std::string& name) {
        EXPECT_TRUE(folder.Open(Path(name)).Ok()) << name;
    };
    FolderHandle ov, viewOv;
    hold(ov, "view.under/ov");
    hold(viewOv, "view/ov");
    EXPECT_EQ(ov.OverlapWith(u"x.txt", viewOv, u"x.txt").status, FileStatus::SameFile);
    EXPECT_EQ(viewOv.OverlapWith(u"x.txt", ov, u"x.txt").status, FileStatus::SameFile);
    // The trash, asked to keep the view's file, took it by the other road.
    EXPECT_EQ(ov.Trash(u"x.txt", nullptr, &viewOv, u"x.txt").status, FileStatus::SameFile);
    EXPECT_EQ(Read("view.under/ov/x.txt"), "the only copy");
    EXPECT_EQ(Found("home/share", "x.txt"), std::vector<std::string>{});
    EXPECT_EQ(Found("home/share", "x.txt.trashinfo"), std::vector<std::string>{});

    struct Case {
        const char* what;
        const char* from; // the folder that holds `proj`
        const char* into; // its sub-folder by the other road
        bool move;
    } const cases[] = {
        {"moved from the view", "view", "view.under/proj/sub", true},
        {"copied from the view", "view", "view.under/proj/sub", false},
        {"moved into the view", "view.under", "view/proj/sub", true},
        {"copied into the view", "view.under", "view/proj/sub", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderHandle from, into;
        hold(from, c.from);
        hold(into, c.into);
        EXPECT_EQ(into.OverlapWith(u"proj", from, u"proj").status, FileStatus::IntoItself);
        EXPECT_EQ(into.TransferIn(from, u"proj", u"proj", c.move).status, FileStatus::IntoItself);
        EXPECT_EQ(Names("view.under/proj/sub"), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(Names("view.under"), (std::vector<std::string>{"ov", "proj"}));
    }
}

// A FUSE view vouched for by nobody is never a road to the user's folder:
// one mounted by another user (their daemon shows what it likes, whatever
// source it names), or one whose source in the mount table is reached now
// through a link (another user swapped it, or a folder above it, after the
// mount). The view shows the other user's empty report.txt, of the number
// the user's own has on another disk: a move of the user's file into the
// view finds the name taken, and the user's file stays as it was, never
// "there already". The user's own view of the folder is one road to it,
// whether the kernel takes the source's road in one call or part by part.
TEST_F(FatStick, AViewNobodyVouchesForIsNeverTheUsersOwnFolder) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    // bindfs of `source` at the new folder `name`, its mount owned by
    // `owner` in the mount table (libfuse names the real uid there).
    const auto view = [&](uid_t owner, const std::string& source, const std::string& name) {
        MakeFolder(name);
        const std::string point = Native(name);
        const pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) == 0 && setresgid(owner, 0, 0) == 0 && setresuid(owner, 0, 0) == 0) {
                const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
                execlp("bindfs", "bindfs", "-o", "allow_other", source.c_str(), point.c_str(), nullptr);
            }
            _exit(127);
        }
        const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::seconds(30));
        if (!waited || !WIFEXITED(*waited) || WEXITSTATUS(*waited) != 0)
            return false;
        m_views.push_back(point);
        return true;
    };
    MakeFolder("theirdisk");
    ASSERT_TRUE(mounts.Tmpfs(Native("theirdisk"), "1m"));
    ASSERT_EQ(chown(Native("theirdisk").c_str(), kOther, kOther), 0);
    MakeFolder("home/docs");

    enum class Swap { None, Source, Above };
    struct Case {
        const char* what;
        uid_t owner;
        Swap swap;
        bool same; // the view is a road to the user's folder
    } const cases[] = {
        {"the user's view, its source swapped for a link to the user's folder", 0, Swap::Source, false},
        {"the user's view, a folder above its source swapped for a link", 0, Swap::Above, false},
        {"another user's view, its source swapped for a link to the user's folder", kOther, Swap::Source, false},
        {"another user's view of the user's folder itself", kOther, Swap::None, false},
        {"the user's view of the user's folder itself", 0, Swap::None, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(++k);
        const std::string theirs = "theirdisk/" + n + "/docs";
        const std::string at = "view" + n;
        const std::optional<int> made = test_support::AsOtherUser(
            kOther,
            [&] {
                std::error_code error;
                std::filesystem::create_directories(Native(theirs), error);
                return error ? 1 : 0;
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(made && WIFEXITED(*made) && WEXITSTATUS(*made) == 0);
        ASSERT_TRUE(test_support::MakeOfOneNumber(Native("home/docs/report.txt"), Native(theirs + "/report.txt"), false,
                                                  "quarterly figures", ""));
        ASSERT_EQ(chown(Native(theirs + "/report.txt").c_str(), kOther, kOther), 0);
        ASSERT_TRUE(view(c.owner, Native(c.swap == Swap::None ? "home/docs" : theirs), at)) << "bindfs could not mount";
        const std::optional<int> swapped = test_support::AsOtherUser(
            kOther,
            [&] {
                const std::string moved = c.swap == Swap::Above ? Native("theirdisk/" + n) : Native(theirs);
                const std::string target = c.swap == Swap::Above ? Native("home") : Native("home/docs");
                return c.swap == Swap::None || (rename(moved.c_str(), (moved + ".old").c_str()) == 0 &&
                                                symlink(target.c_str(), moved.c_str()) == 0)
                           ? 0
                           : 1;
            },
            std::chrono::seconds(30));
        ASSERT_TRUE(swapped && WIFEXITED(*swapped) && WEXITSTATUS(*swapped) == 0);
        // As the other user made it: the table's source leads to the
        // user's folder, the view shows an entry of the user's file's number.
        struct stat mine {
        }, shown{}, source{};
        ASSERT_EQ(stat(Native("home/docs/report.txt").c_str(), &mine), 0);
        ASSERT_EQ(stat(Native(at + "/report.txt").c_str(), &shown), 0);
        ASSERT_EQ(stat(Native(c.swap == Swap::None ? "home/docs" : theirs).c_str(), &source), 0);
        ASSERT_EQ(shown.st_ino, mine.st_ino);
        ASSERT_EQ(source.st_dev, mine.st_dev);

        FolderHandle docs, into;
        ASSERT_TRUE(docs.Open(Path("home/docs")).Ok());
        ASSERT_TRUE(into.Open(Path(at)).Ok());
        const FileStatus overlap = c.same ? FileStatus::SameFile : FileStatus::Ok;
        for (const bool oneCall : {true, false}) {
            SCOPED_TRACE(oneCall ? "the source's road in one call" : "the source's road part by part");
            rg_fs_detail::TakeWholeRoadsInOneCall(oneCall);
            EXPECT_EQ(into.OverlapWith(u"report.txt", docs, u"report.txt").status, overlap);
            EXPECT_EQ(docs.OverlapWith(u"report.txt", into, u"report.txt").status, overlap);
        }
        rg_fs_detail::TakeWholeRoadsInOneCall(true);
        EXPECT_EQ(into.TransferIn(docs, u"report.txt", u"report.txt", true).status, FileStatus::AlreadyExists);
        EXPECT_EQ(Read("home/docs/report.txt"), "quarterly figures");
        EXPECT_EQ(Read(at + "/report.txt"), c.swap == Swap::None ? "quarterly figures" : "");
    }
}

// A bindfs view of a folder whose path holds a space: the mount table names
// the view's source "bindfs", so nothing there tells which folder it shows.
// A folder copied into its own sub-folder by the other road is one copy of
// the tree as it was when the copy began: nothing the copy made is copied
// again. Moved so, it is refused as into itself, with nothing made. By a
// held folder and by a path, either way round.
TEST_F(FatStick, ThroughAViewOfAFolderTheMountTableDoesNotNameAFolderIsNeverCopiedIntoItself) {
    ASSERT_EQ(system("command -v bindfs >/dev/null"), 0) << "bindfs missing (apt-get install bindfs)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    const std::string real = "my folder";
    ASSERT_TRUE(KeepingDisk("bindfs", "view", real)) << "bindfs could not mount";
    {
        std::ifstream table("/proc/self/mountinfo");
        std::string line;
        bool named = false;
        while (std::getline(table, line)) {
            if (line.find(" " + Native("view") + " ") != std::string::npos)
                named = line.find(" - fuse.bindfs bindfs ") != std::string::npos;
        }
        ASSERT_TRUE(named) << "the mount table now names the view's source: this case is another";
    }
    const std::map<std::string, std::string> tree = {
        {"a.txt", "a"},
        {"b.txt", "b"},
        {"sub", "<folder>"},
        {"sub/c.txt", "c"},
        {"sub/deeper", "<folder>"},
        {"sub/deeper/d.txt", "d"},
        {"other", "<folder>"},
        {"other/e.txt", "e"},
    };
    // What is below `folder`, a folder as "<folder>"; one too deep to read ends it.
    const auto below = [&](const std::string& folder) {
        std::map<std::string, std::string> found;
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(Native(folder), error), end;
        for (; !error && it != end; it.increment(error)) {
            const bool isFolder = it->is_directory(error);
            if (error)
                break;
            const std::string relative = it->path().lexically_relative(Native(folder)).string();
            found[relative] = isFolder ? "<folder>" : Read(folder + "/" + relative);
        }
        if (error)
            found["<unreadable>"] = error.message();
        return found;
    };
    struct Case {
        const char* what;
        bool fromTheView; // else into it
        bool move;
        bool byPath;
    } const cases[] = {
        {"copied from the view", true, false, false},
        {"copied into the view", false, false, false},
        {"copied from the view by its path", true, false, true},
        {"copied into the view by its path", false, false, true},
        {"moved from the view", true, true, false},
        {"moved into the view", false, true, false},
        {"moved from the view by its path", true, true, true},
        {"moved into the view by its path", false, true, true},
    };
    // A folder of its own each: the view may show a name's former entry a while.
    std::vector<std::string> folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "proj" + std::to_string(folders.size() + 1);
        folders.push_back(name);
        for (const auto& [inside, bytes] : tree) {
            if (bytes == "<folder>")
                MakeFolder(real + "/" + name + "/" + inside);
            else
                Write(real + "/" + name + "/" + inside, bytes);
        }
        const std::string from = c.fromTheView ? "view" : real;
        const std::string into = (c.fromTheView ? real : "view") + "/" + name + "/sub";
        FileResult result;
        if (c.byPath) {
            const CWString source = Path(from + "/" + name), target = Path(into + "/" + name);
            result = c.move ? MoveFileNoReplace(source, target) : TransferNoReplace(source, target, false);
        } else {
            FolderHandle fromFolder, intoFolder;
            ASSERT_TRUE(fromFolder.Open(Path(from)).Ok());
            ASSERT_TRUE(intoFolder.Open(Path(into)).Ok());
            const CWString folder = NativeToPath(name);
            result = intoFolder.TransferIn(fromFolder, folder.View(), folder.View(), c.move);
        }
        if (c.move) {
            EXPECT_EQ(result.status, FileStatus::IntoItself) << testing::PrintToString(result);
            EXPECT_EQ(below(real + "/" + name), tree);
        } else {
            auto copied = tree;
            for (const auto& [inside, bytes] : tree)
                copied["sub/" + name + "/" + inside] = bytes;
            copied["sub/" + name] = "<folder>";
            EXPECT_TRUE(result.Ok()) << testing::PrintToString(result);
            EXPECT_EQ(below(real + "/" + name), copied);
        }
        EXPECT_EQ(Names(real), folders);
    }
}

// Only fusefat numbers its entries anew; ntfs-3g and bindfs keep their
// inode numbers, and there an entry is known by its own. The other user of
// a shared folder on such a disk renames the listed `proj` aside and the
// user's private `mywork` to `proj`: a delete for good, a move and a copy of
// the listed `proj` are refused untouched, and `mywork` stays whole. A
// listed folder and file nobody swapped go, and say so.
TEST_F(FatStick, OnAFuseDiskThatKeepsInodeNumbersAFolderSwappedAfterTheListingIsRefused) {
    ASSERT_EQ(system("command -v bindfs >/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "bindfs or ntfs-3g missing (apt-get install bindfs ntfs-3g)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    // Each act on the listed `proj` in the held team folder, as the user.
    struct Act {
        const char* what;
        std::function<FileResult(const FolderHandle& team, const FileIdentity& listed)> act;
    } const acts[] = {
        {"deleted for good",
         [](const FolderHandle& team, const FileIdentity& listed) { return team.Remove(u"proj", nullptr, &listed); }},
        {"moved", [](const FolderHandle& team,
                     const FileIdentity& listed) { return team.TransferIn(team, u"proj", u"moved", true, &listed); }},
        {"copied",
         [](const FolderHandle& team, const FileIdentity& listed) {
             return team.TransferIn(team, u"proj", u"copied", false, &listed);
         }},
    };
    int disks = 0;
    for (const std::string kind : {"bindfs", "ntfs-3g"}) {
        SCOPED_TRACE(kind);
        const std::string disk = "disk" + std::to_string(++disks);
        ASSERT_TRUE(KeepingDisk(kind, disk)) << kind << " could not mount";
        const std::string team = disk + "/team";
        FolderOf(team, kOther, 0777);
        // The listed entries of the team folder, as the user's listing saw them.
        const auto listed = [&](const std::string& name) {
            std::vector<FolderEntry> entries;
            ListOptions options;
            options.identities = true;
            EXPECT_TRUE(ListFolderEntries(Path(team), NativeToPath(name).View(), entries, options).Ok());
            return entries.size() == 1 ? entries[0].identity : FileIdentity{};
        };
        const auto removeAsUser = [&](const std::string& name, const FileIdentity& identity) {
            return AsUser([&] {
                FolderHandle folder;
                if (const FileResult opened = folder.Open(Path(team)); !opened.Ok())
                    return opened;
                return folder.Remove(NativeToPath(name).View(), nullptr, &identity);
            });
        };

        // Nobody swapped them: they go, and the removal says so.
        PrivateFile(team + "/plain");
        Write(team + "/plain.txt", "plain");
        ASSERT_EQ(lchown(Native(team + "/plain.txt").c_str(), kUser, kUser), 0);
        EXPECT_EQ(removeAsUser("plain", listed("plain")), 0);
        EXPECT_EQ(removeAsUser("plain.txt", listed("plain.txt")), 0);
        EXPECT_EQ(Names(team), std::vector<std::string>{});

        for (const Act& act : acts) {
            SCOPED_TRACE(act.what);
            PrivateFile(team + "/proj");
            PrivateFile(team + "/mywork");
            Write(team + "/mywork/more.txt", "mine too");
            ASSERT_EQ(lchown(Native(team + "/mywork/more.txt").c_str(), kUser, kUser), 0);
            const FileIdentity proj = listed("proj");
            ASSERT_NE(proj, FileIdentity{});
            const std::optional<int> swapped = test_support::AsOtherUser(
                kOther,
                [&] {
                    return rename(Native(team + "/proj").c_str(), Native(team + "/proj.aside").c_str()) == 0 &&
                                   rename(Native(team + "/mywork").c_str(), Native(team + "/proj").c_str()) == 0
                               ? 0
                               : 1;
                },
                std::chrono::seconds(60));
            ASSERT_TRUE(swapped && WIFEXITED(*swapped) && WEXITSTATUS(*swapped) == 0)
                << "the other user swapped nothing";
            ASSERT_EQ(Names(team), (std::vector<std::string>{"proj", "proj.aside"}));
            ASSERT_EQ(ModeOf(team + "/proj"), 0700);

            EXPECT_EQ(AsUser([&] {
                          FolderHandle folder;
                          if (const FileResult opened = folder.Open(Path(team)); !opened.Ok())
                              return opened;
                          return act.act(folder, proj);
                      }),
                      10 + static_cast<int>(FileStatus::NameChanged));
            EXPECT_EQ(Names(team), (std::vector<std::string>{"proj", "proj.aside"}));
            EXPECT_EQ(Names(team + "/proj"), (std::vector<std::string>{"more.txt", "secret.txt"}));
            EXPECT_EQ(Read(team + "/proj/secret.txt"), "private");
            EXPECT_EQ(Read(team + "/proj/more.txt"), "mine too");
            std::filesystem::remove_all(Native(team + "/proj"));
            std::filesystem::remove_all(Native(team + "/proj.aside"));
        }
    }
}

// A file and a folder with a sub-folder, and a file with two names in it,
// moved off a disk that keeps inode numbers (bindfs, ntfs-3g) to another
// file system: both land whole, leave the disk and say so. Neither disk takes a rename's no-replace flag, so the
// source's removal renames each file aside by a plain rename to a hidden name
// of its own and unlinks only that; a file held before that rename, and one
// unlinked, answers there that nothing is there any more: that is the file
// gone, never another file taken for it.
TEST_F(FatStick, OnAFuseDiskThatKeepsInodeNumbersAFolderAndAFileMoveOffWhole) {
    ASSERT_EQ(system("command -v bindfs >/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "bindfs or ntfs-3g missing (apt-get install bindfs ntfs-3g)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    int disks = 0;
    for (const std::string kind : {"bindfs", "ntfs-3g"}) {
        SCOPED_TRACE(kind);
        const std::string disk = "disk" + std::to_string(++disks);
        ASSERT_TRUE(KeepingDisk(kind, disk)) << kind << " could not mount";
        const std::string home = "home" + std::to_string(disks);
        Write(disk + "/dir/a.txt", "a");
        Write(disk + "/dir/sub/b.txt", "b");
        // A second name of a.txt: what the copy took too, though the first
        // name's removal changed it as this name shows it.
        ASSERT_EQ(link(Native(disk + "/dir/a.txt").c_str(), Native(disk + "/dir/sub/also-a.txt").c_str()), 0);
        Write(disk + "/photo.jpg", "jpeg");
        MakeFolder(home);
        for (const char* name : {"photo.jpg", "dir"}) {
            SCOPED_TRACE(name);
            const FileResult result = MoveFileNoReplace(Path(disk + "/" + name), Path(home + "/" + name));
            EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
        }
        EXPECT_EQ(Read(home + "/photo.jpg"), "jpeg");
        EXPECT_EQ(Read(home + "/dir/a.txt"), "a");
        EXPECT_EQ(Read(home + "/dir/sub/b.txt"), "b");
        EXPECT_EQ(Names(home), (std::vector<std::string>{"dir", "photo.jpg"}));
        EXPECT_EQ(Names(home + "/dir"), (std::vector<std::string>{"a.txt", "sub"}));
        EXPECT_EQ(Read(home + "/dir/sub/also-a.txt"), "a");
        EXPECT_EQ(Names(disk), std::vector<std::string>{});
    }
}

// A log file moved off a disk that refuses the rename's no-replace flag
// (bindfs, ntfs-3g) while the user's log program keeps it open: the file
// goes aside by a plain rename and its hidden name is unlinked, which the
// daemon turns into a rename to ".fuse_hidden…", its link count kept; the
// move is done all the same and the copy stays. A line appended just before
// its name goes, through the disk or (bindfs) under it, where the disk's
// cache cannot see it, keeps the file at its name as written, the copy
// gone: only a write after the last look could be lost.
TEST_F(FatStick, AFileHeldOpenByItsWriterMovesOffAFuseDiskWholeOrStaysAsWritten) {
    ASSERT_EQ(system("command -v bindfs >/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "bindfs or ntfs-3g missing (apt-get install bindfs ntfs-3g)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    enum class Append { None, ThroughTheDisk, UnderTheDisk };
    struct Case {
        const char* what;
        Append append;
    } const cases[] = {
        {"held open", Append::None},
        {"a line appended through the disk", Append::ThroughTheDisk},
        {"a line appended under the disk's cache", Append::UnderTheDisk},
    };
    int disks = 0;
    for (const std::string kind : {"bindfs", "ntfs-3g"}) {
        SCOPED_TRACE(kind);
        const std::string disk = "disk" + std::to_string(++disks);
        ASSERT_TRUE(KeepingDisk(kind, disk)) << kind << " could not mount";
        const std::string home = "home" + std::to_string(disks);
        MakeFolder(home);
        for (const Case& c : cases) {
            if (c.append == Append::UnderTheDisk && kind != "bindfs")
                continue;
            SCOPED_TRACE(c.what);
            Write(disk + "/app.log", "line 1\n");
            const int log = open(Native(disk + "/app.log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_GE(log, 0);
            bool appended = false;
            SetBeforeOldNameGoesForTests([&](const CWString& old) {
                if (c.append == Append::None || old != Path(disk + "/app.log") || appended)
                    return;
                appended = true;
                if (c.append == Append::ThroughTheDisk) {
                    EXPECT_EQ(write(log, "line 2\n", 7), 7);
                } else {
                    std::ofstream(Native(disk + ".under/app.log"), std::ios::binary | std::ios::app) << "line 2\n";
                }
            });
            const FileResult result = MoveFileNoReplace(Path(disk + "/app.log"), Path(home + "/app.log"));
            SetBeforeOldNameGoesForTests({});
            const bool moved = c.append == Append::None;
            EXPECT_EQ(appended, !moved) << "the old name went without a plain rename";
            EXPECT_EQ(result.status, moved ? FileStatus::Ok : FileStatus::ChangedWhileRead)
                << FileFailureReason(result).ToUtf8();
            EXPECT_EQ(Read(home + "/app.log"), moved ? "line 1\n" : "<missing>");
            EXPECT_EQ(Read(disk + "/app.log"), moved ? "<missing>" : "line 1\nline 2\n");
            close(log);
            std::vector<std::string> left;
            for (const std::string& name : Names(disk)) {
                // The daemon's own hidden name goes once it has the close.
                if (name != "app.log" && !name.starts_with(".fuse_hidden"))
                    left.push_back(name);
            }
            EXPECT_EQ(left, std::vector<std::string>{}) << "left under a hidden name";
            std::filesystem::remove(Native(disk + "/app.log"));
            std::filesystem::remove(Native(home + "/app.log"));
        }
    }
}

// A folder moved off a disk that keeps inode numbers (bindfs, ntfs-3g), or
// deleted there for good, while another program holds one of its files open,
// only to read it: the daemon keeps that file, unlinked, under a hidden name
// of its own (".fuse_hidden…") until it is closed, so the folder holding it
// cannot go yet. The act is done and says so, naming the file still held;
// that hidden name is never touched (the other program reads on), and the
// folders that hold only it stay at their names, nothing of ours left. A
// ".fuse_hidden…" name there before the act is not the act's own: the
// folder stays as before, and the act does not say done.
TEST_F(FatStick, AFolderWhoseFileAnotherProgramHoldsOpenLeavesAFuseDiskAndSaysThatFileIsHeld) {
    ASSERT_EQ(system("command -v bindfs >/dev/null && command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null"),
              0)
        << "bindfs or ntfs-3g missing (apt-get install bindfs ntfs-3g)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    // Each act on `proj` in the folder `at`, moving it to `home`.
    struct Act {
        const char* what;
        bool moves;
        std::function<FileResult(const std::string& at, const std::string& home)> act;
    };
    const auto listedIn = [&](const FolderHandle& folder) {
        FileIdentity listed;
        EXPECT_TRUE(folder.EntryIdentity(u"proj", listed).Ok());
        return listed;
    };
    const Act acts[] = {
        {"moved by its path", true,
         [&](const std::string& at, const std::string& home) {
             return MoveFileNoReplace(Path(at + "/proj"), Path(home + "/proj"));
         }},
        {"moved from its listed folder", true,
         [&](const std::string& at, const std::string& home) {
             FolderHandle from;
             FolderHandle to;
             EXPECT_TRUE(from.Open(Path(at)).Ok());
             EXPECT_TRUE(to.Open(Path(home)).Ok());
             const FileIdentity listed = listedIn(from);
             return to.TransferIn(from, u"proj", u"proj", true, &listed);
         }},
        {"deleted for good from its listed folder", false,
         [&](const std::string& at, const std::string&) {
             FolderHandle folder;
             EXPECT_TRUE(folder.Open(Path(at)).Ok());
             const FileIdentity listed = listedIn(folder);
             return folder.Remove(u"proj", nullptr, &listed);
         }},
        {"deleted for good from its folder, unlisted", false,
         [&](const std::string& at, const std::string&) {
             FolderHandle folder;
             EXPECT_TRUE(folder.Open(Path(at)).Ok());
             return folder.Remove(u"proj");
         }},
        {"deleted for good by its path", false,
         [&](const std::string& at, const std::string&) { return RemoveFolderTree(Path(at + "/proj")); }},
    };
    // What lies below `folder`, relative to it.
    const auto below = [&](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(folder)))
            names.push_back(std::filesystem::relative(entry.path(), Native(folder)).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    int disks = 0;
    int runs = 0;
    for (const std::string kind : {"bindfs", "ntfs-3g"}) {
        SCOPED_TRACE(kind);
        const std::string disk = "disk" + std::to_string(++disks);
        ASSERT_TRUE(KeepingDisk(kind, disk)) << kind << " could not mount";
        for (const Act& act : acts) {
            for (const std::string held : {"held.txt", "sub/held.txt"}) {
                for (const bool hiddenBefore : {false, true}) {
                    SCOPED_TRACE(std::string(act.what) + ", " + held + (hiddenBefore ? ", hidden before" : ""));
                    // A folder of each run's own: a hidden name goes only once the daemon has the close.
                    const std::string at = disk + "/run" + std::to_string(++runs);
                    const std::string home = "home" + std::to_string(runs);
                    MakeFolder(home);
                    Write(at + "/proj/a.txt", "a");
                    Write(at + "/proj/sub/b.txt", "b");
                    Write(at + "/proj/" + held, "read by another program");
                    const int reader = open(Native(at + "/proj/" + held).c_str(), O_RDONLY | O_CLOEXEC);
                    ASSERT_GE(reader, 0);
                    if (hiddenBefore) {
                        // Removed by another hand while read: the daemon's name is there before the act.
                        ASSERT_EQ(unlink(Native(at + "/proj/" + held).c_str()), 0);
                    }
                    const std::vector<std::string> before = below(at + "/proj");

                    const FileResult result = act.act(at, home);
                    const std::string reason = FileFailureReason(result).ToUtf8();

                    char bytes[64] = {};
                    EXPECT_EQ(pread(reader, bytes, sizeof bytes, 0), 23) << "the held file was touched";
                    EXPECT_EQ(std::string(bytes), "read by another program");
                    if (act.moves && !hiddenBefore) {
                        EXPECT_EQ(Read(home + "/proj/a.txt"), "a");
                        EXPECT_EQ(Read(home + "/proj/sub/b.txt"), "b");
                        EXPECT_EQ(Read(home + "/proj/" + held), "read by another program");
                    }
                    if (hiddenBefore) {
                        EXPECT_FALSE(result.Ok()) << reason;
                        EXPECT_FALSE(result.StillOpenElsewhere()) << reason;
                        EXPECT_TRUE(Exists(at + "/proj"));
                    } else {
                        EXPECT_TRUE(result.Ok()) << reason;
                        EXPECT_TRUE(result.StillOpenElsewhere()) << reason;
                        EXPECT_EQ(result.path, Path(at + "/proj/" + held)) << reason;
                        EXPECT_NE(reason.find(Native(at + "/proj/" + held)), std::string::npos) << reason;
                        EXPECT_NE(reason.find("另一个程序"), std::string::npos) << reason;
                        // Only the daemon's hidden name is left, where the held file was, and the folders holding it.
                        std::vector<std::string> left = below(at + "/proj");
                        ASSERT_EQ(left.size(), held == "held.txt" ? 1u : 2u) << testing::PrintToString(left);
                        const std::string hidden = left.back();
                        EXPECT_EQ(std::filesystem::path(hidden).parent_path(),
                                  std::filesystem::path(held).parent_path());
                        EXPECT_TRUE(std::filesystem::path(hidden).filename().string().starts_with(".fuse_hidden"))
                            << hidden;
                        for (const std::string& name : before) {
                            EXPECT_NE(name, hidden) << "a name there before the act";
                        }
                    }
                    for (const std::string& name : below(at))
                        EXPECT_EQ(name.find(".~yimingfang-"), std::string::npos) << "left under a hidden name";
                    close(reader);
                }
            }
        }
    }
}

// fusefat numbers its entries anew, so there a listed entry is known by
// its kind, and a file by its size and time as well: a file put at a listed
// file's name (of another size, or of the same size and another time) or a
// folder put there is refused untouched. A listed folder and file deleted
// for good go and say so, though the stick answers for a removed folder as
// it would for one still there.
TEST_F(FatStick, OnAFatStickThroughFuseAListedEntryIsKnownByWhatTheListingSaw) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    const auto listed = [&](const std::string& name) {
        std::vector<FolderEntry> entries;
        ListOptions options;
        options.identities = true;
        EXPECT_TRUE(ListFolderEntries(Path("stick"), NativeToPath(name).View(), entries, options).Ok());
        return entries.size() == 1 ? entries[0].identity : FileIdentity{};
    };
    const auto removeAsUser = [&](const std::string& name, const FileIdentity& identity) {
        return AsUser([&] {
            FolderHandle stick;
            if (const FileResult opened = stick.Open(Path("stick")); !opened.Ok())
                return opened;
            return stick.Remove(NativeToPath(name).View(), nullptr, &identity);
        });
    };
    const auto setTime = [&](const std::string& name, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Native(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };

    Write("stick/folder/a.txt", "a");
    Write("stick/folder/sub/b.txt", "b");
    Write("stick/file.txt", "file");
    EXPECT_EQ(removeAsUser("folder", listed("folder")), 0);
    EXPECT_EQ(removeAsUser("file.txt", listed("file.txt")), 0);
    EXPECT_EQ(Names("stick"), std::vector<std::string>{});

    struct Case {
        const char* what;
        std::function<void()> putThere; // at "stick/notes.txt", after the listing
    } const cases[] = {
        {"a file of another size", [&] { Write("stick/notes.txt", "another, longer text"); }},
        {"a file of the same size and another time",
         [&] {
             Write("stick/notes.txt", "NOTES");
             setTime("stick/notes.txt", 1'600'000'000);
         }},
        {"a folder", [&] { MakeFolder("stick/notes.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("stick/notes.txt", "notes");
        setTime("stick/notes.txt", 1'500'000'000);
        const FileIdentity notes = listed("notes.txt");
        ASSERT_NE(notes, FileIdentity{});
        ASSERT_EQ(rename(Native("stick/notes.txt").c_str(), Native("stick/notes.aside").c_str()), 0);
        c.putThere();
        EXPECT_EQ(removeAsUser("notes.txt", notes), 10 + static_cast<int>(FileStatus::NameChanged));
        EXPECT_EQ(Names("stick"), (std::vector<std::string>{"notes.aside", "notes.txt"}));
        std::filesystem::remove_all(Native("stick/notes.txt"));
        std::filesystem::remove_all(Native("stick/notes.aside"));
    }

    // Numbered anew between the listing and the act (the kernel forgot the
    // entries, the stick numbers them again), and stamped anew by the
    // stick's own rename of each act: still the entries listed.
    Write("stick/renumbered/a.txt", "a");
    Write("stick/renumbered.txt", "file");
    Write("stick/moved.txt", "moved");
    MakeFolder("stick/into");
    for (const char* name : {"renumbered", "renumbered.txt", "moved.txt"})
        setTime(std::string("stick/") + name, 1'500'000'000);
    const FileIdentity folder = listed("renumbered");
    const FileIdentity file = listed("renumbered.txt");
    const FileIdentity moved = listed("moved.txt");
    const auto numberedAnew = [&] {
        FileIdentity now[3];
        return GetEntryIdentity(Path("stick/renumbered"), now[0]) && now[0].inode != folder.inode &&
               GetEntryIdentity(Path("stick/renumbered.txt"), now[1]) && now[1].inode != file.inode &&
               GetEntryIdentity(Path("stick/moved.txt"), now[2]) && now[2].inode != moved.inode;
    };
    // The kernel forgets the entries it holds no more; the stick hears of it
    // a moment later: ask again until it has.
    for (int tries = 0; tries < 200 && !numberedAnew(); ++tries) {
        std::ofstream("/proc/sys/vm/drop_caches") << "2\n";
        if (tries > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(numberedAnew()) << "the stick kept its numbers (root may write /proc/sys/vm/drop_caches)";
    EXPECT_EQ(removeAsUser("renumbered", folder), 0);
    EXPECT_EQ(removeAsUser("renumbered.txt", file), 0);
    EXPECT_EQ(AsUser([&] {
                  FolderHandle stick, into;
                  if (!stick.Open(Path("stick")).Ok() || !into.Open(Path("stick/into")).Ok())
                      return FileResult{FileStatus::Failed, 0};
                  return into.TransferIn(stick, u"moved.txt", u"moved.txt", true, &moved);
              }),
              0);
    EXPECT_EQ(Names("stick"), std::vector<std::string>{"into"});
    EXPECT_EQ(Read("stick/into/moved.txt"), "moved");
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// What a FUSE mount's type says is kept by its device number only until a
// mount comes or goes: a stick's number, freed when it is unmounted, goes
// to the next disk mounted from its device (a stick formatted anew), and a
// disk that keeps inode numbers there is told anew: a folder swapped in
// after the listing is refused. The device is a loop device of the test's
// own, so the number is the test's: no other mount can take it meanwhile.
TEST_F(FatStick, ADiskMountedWithTheNumberOfAStickUnmountedIsToldAnew) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkntfs >/dev/null && command -v ntfs-3g >/dev/null "
                     "&& command -v losetup >/dev/null"),
              0)
        << "fusefat, ntfs-3g or losetup missing (apt-get install fusefat ntfs-3g util-linux)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    const auto deviceOf = [&](const std::string& name) {
        struct stat st {};
        return stat(Native(name).c_str(), &st) == 0 ? st.st_dev : dev_t{0};
    };
    const std::string image = Native("stick.img");
    ASSERT_EQ(system(("truncate -s 8M '" + image + "' && mkfs.fat '" + image + "' >/dev/null").c_str()), 0);
    const std::string device = LoopDevice(image);
    ASSERT_FALSE(device.empty()) << "no loop device for " << image;
    // fusefat on the block device, as a stick is mounted: its number is the device's.
    MakeFolder("stick");
    ASSERT_TRUE(FuseMountedBy("fusefat -o rw+,allow_other,umask=022,blkdev,fsname=" + device + ",subtype=fusefat '" +
                                  device + "' '" + Native("stick") + "'",
                              "stick"));
    const dev_t stick = deviceOf("stick");
    {
        FolderHandle held; // told by its type: a stick
        ASSERT_TRUE(held.Open(Path("stick")).Ok());
    }
    ASSERT_TRUE(Unmounted("stick", device));
    // Formatted anew as NTFS and mounted through ntfs-3g, which keeps inode numbers.
    MakeFolder("disk");
    ASSERT_TRUE(FuseMountedBy("mkntfs -F -Q '" + device + "' >/dev/null 2>&1 && ntfs-3g -o permissions,allow_other '" +
                                  device + "' '" + Native("disk") + "'",
                              "disk"));
    ASSERT_EQ(chmod(Native("disk").c_str(), 0777), 0);
    ASSERT_EQ(deviceOf("disk"), stick) << "the disk has the stick's device number";

    MakeFolder("disk/proj");
    Write("disk/mywork/secret.txt", "private");
    FileIdentity listed;
    ASSERT_TRUE(GetEntryIdentity(Path("disk/proj"), listed));
    ASSERT_EQ(rename(Native("disk/proj").c_str(), Native("disk/proj.aside").c_str()), 0);
    ASSERT_EQ(rename(Native("disk/mywork").c_str(), Native("disk/proj").c_str()), 0);
    FolderHandle disk;
    ASSERT_TRUE(disk.Open(Path("disk")).Ok());
    EXPECT_EQ(disk.Remove(u"proj", nullptr, &listed).status, FileStatus::NameChanged);
    EXPECT_EQ(Read("disk/proj/secret.txt"), "private");
}

// fusefat's rename stamps the time of the move on a file put in another
// folder: a file moved or trashed within the stick, in a folder moved there,
// or moved onto it from another disk keeps its own times, as a move keeps
// them everywhere else. A photo renamed by its time afterwards is named by
// the day it was taken.
TEST_F(FatStick, MovedAndTrashedFilesKeepTheirTimesThroughFuse) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    MakeFolder("stick/there");
    // An even second long past: FAT keeps write times to two seconds.
    const struct timespec taken[2] = {{1'577'934'246, 0}, {1'577'934'246, 0}};
    const auto timesOf = [&](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(lstat(Native(name).c_str(), &st), 0) << name;
        return std::pair(st.st_mtim.tv_sec, st.st_atim.tv_sec);
    };
    const auto photo = [&](const std::string& name) {
        Write(name, "jpeg");
        EXPECT_EQ(utimensat(AT_FDCWD, Native(name).c_str(), taken, 0), 0) << name;
        return timesOf(name);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // where each is made, where the act puts it
        std::function<FileResult()> act;
        std::pair<std::string, std::string> folder = {}; // the folder moved, and where to
    } const cases[] = {
        {"moved to another folder",
         {{"stick/a.jpg", "stick/there/a.jpg"}},
         [&] { return MoveFileNoReplace(Path("stick/a.jpg"), Path("stick/there/a.jpg")); }},
        {"moved from a held folder",
         {{"stick/b.jpg", "stick/there/b.jpg"}},
         [&] {
             FolderHandle source, target;
             FileIdentity listed;
             if (!GetEntryIdentity(Path("stick/b.jpg"), listed) || !source.Open(Path("stick")) ||
                 !target.Open(Path("stick/there")))
                 return FileResult{FileStatus::Failed, 0};
             return target.TransferIn(source, u"b.jpg", u"b.jpg", true, &listed);
         }},
        {"in a folder moved to another folder",
         {{"stick/album/c.jpg", "stick/there/album/c.jpg"}, {"stick/album/sub/d.jpg", "stick/there/album/sub/d.jpg"}},
         [&] { return MoveFileNoReplace(Path("stick/album"), Path("stick/there/album")); },
         {"stick/album", "stick/there/album"}},
        {"trashed",
         {{"stick/e.jpg", "stick/.Trash-65534/files/e.jpg"}},
         [&] { return MoveToTrash(Path("stick/e.jpg")); }},
        {"moved onto the stick",
         {{"outside/f.jpg", "stick/there/f.jpg"}},
         [&] { return MoveFileNoReplace(Path("outside/f.jpg"), Path("stick/there/f.jpg")); }},
        {"in a folder moved onto the stick",
         {{"outside/trip/g.jpg", "stick/there/trip/g.jpg"}},
         [&] { return MoveFileNoReplace(Path("outside/trip"), Path("stick/there/trip")); },
         {"outside/trip", "stick/there/trip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<long, long>> before;
        for (const auto& [from, to] : c.files)
            before.push_back(photo(from));
        if (!c.folder.first.empty()) {
            ASSERT_EQ(utimensat(AT_FDCWD, Native(c.folder.first).c_str(), taken, 0), 0);
            before.push_back(timesOf(c.folder.first));
        }
        if (Exists("outside")) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("outside")))
                ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0) << entry.path();
            ASSERT_EQ(lchown(Native("outside").c_str(), kUser, kUser), 0);
        }
        ASSERT_EQ(AsUser(c.act), 0);
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const auto& [from, to] = c.files[i];
            EXPECT_FALSE(Exists(from)) << from;
            EXPECT_EQ(Read(to), "jpeg") << to;
            EXPECT_EQ(timesOf(to), before[i]) << to << " took the time of the move";
        }
        if (!c.folder.first.empty()) {
            EXPECT_EQ(timesOf(c.folder.second).first, before.back().first) << "the folder's own time";
        }
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A folder on the stick moves entry by entry, and says after each how many
// have moved. Stopped part way, also inside a folder within, every entry
// moved so far goes back where it was, the move fails saying so, and
// nothing is left at the new name; not stopped, it counts every entry.
TEST_F(FatStick, AFolderMoveCountsItsEntriesAndAStopPutsThemAllBackThroughFuse) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    MakeFolder("stick/there");
    // Listed in any order: a.txt b.txt c.txt sub (sub/d.txt sub/e.txt).
    // Made once and kept while a stop puts it back: fusefat frees the
    // clusters of a file it truncates (a file written over), so nothing on
    // the stick is ever written over here.
    const auto makeTree = [&] {
        if (Exists("stick/album"))
            return;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/e.txt"})
            Write(std::string("stick/album/") + name, name);
    };
    const auto expectTree = [&](const std::string& at) {
        if (!Exists(at + "/sub")) {
            ADD_FAILURE() << at << " or what it held is missing";
            return;
        }
        EXPECT_EQ(Names(at), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "sub"})) << at;
        EXPECT_EQ(Names(at + "/sub"), (std::vector<std::string>{"d.txt", "e.txt"})) << at;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/e.txt"})
            EXPECT_EQ(Read(at + "/" + name), name) << at;
    };
    constexpr int kEntries = 6; // five files and the folder within
    for (const int stopAfter : {1, 2, 4, 5, 0}) {
        SCOPED_TRACE("stopped after " + std::to_string(stopAfter));
        makeTree();
        // In the child: 0 when the move went as asked and the steps counted
        // up one by one to the stop, then down as entries went back.
        const int ended = AsUser([&] {
            std::vector<std::pair<long long, bool>> seen;
            FileResult result;
            {
                const FolderMoveSteps steps([&](long long entries, bool goingBack) {
                    seen.emplace_back(entries, goingBack);
                    return stopAfter == 0 || goingBack || entries < stopAfter;
                });
                result = MoveFileNoReplace(Path("stick/album"), Path("stick/there/album"));
            }
            std::vector<std::pair<long long, bool>> expected;
            for (long long k = 1; k <= (stopAfter == 0 ? kEntries : stopAfter); ++k)
                expected.emplace_back(k, false);
            if (stopAfter != 0 && seen.size() <= expected.size())
                return FileResult{FileStatus::Failed, EINVAL}; // no entry went back
            for (std::size_t k = expected.size(); stopAfter != 0 && k < seen.size(); ++k)
                expected.emplace_back(seen[k].first, true);
            if (stopAfter != 0 && expected.back().first != 0)
                return FileResult{FileStatus::Failed, ERANGE}; // not all went back
            if (!std::equal(expected.begin(), expected.end(), seen.begin(), seen.end()))
                return FileResult{FileStatus::NameChanged, 0};
            if (stopAfter == 0)
                return result;
            return result.status == FileStatus::Failed && result.errorNumber == ECANCELED
                       ? FileResult{}
                       : FileResult{FileStatus::SameFile, result.errorNumber};
        });
        EXPECT_EQ(ended, 0);
        if (stopAfter == 0) {
            EXPECT_FALSE(Exists("stick/album"));
            expectTree("stick/there/album");
        } else {
            expectTree("stick/album");
            EXPECT_EQ(Names("stick/there"), std::vector<std::string>{}) << "something left at the new name";
        }
    }
    EXPECT_EQ(FileFailureReason({FileStatus::Failed, ECANCELED}), CWString(u"已停止，已移动的部分都放回了原处"));

    // Moved onto the stick, the copy is made at its name from the start
    // (the stick loses entries as it renames): nothing moves entry by entry
    // there, so there is no step to stop at, and the folder goes whole.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/e.txt"})
        Write(std::string("outside/album/") + name, name);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("outside")))
        ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0) << entry.path();
    ASSERT_EQ(lchown(Native("outside").c_str(), kUser, kUser), 0);
    EXPECT_EQ(AsUser([&] {
                  long long steps = 0;
                  const FolderMoveSteps stop([&](long long, bool) { return ++steps < 0; });
                  const FileResult result = MoveFileNoReplace(Path("outside/album"), Path("stick/there/from outside"));
                  return steps == 0 ? result : FileResult{FileStatus::Failed, EINVAL};
              }),
              0);
    EXPECT_FALSE(Exists("outside/album"));
    expectTree("stick/there/from outside");
    EXPECT_EQ(Names("stick/there"), (std::vector<std::string>{"album", "from outside"}));
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// Stopped while a folder on the stick moves entry by entry, an entry that
// cannot go back (a file saved at its name in the folder meanwhile) stays
// whole at the new name, and the move says why it failed, never that all
// went back, nor that the new name was taken.
TEST_F(FatStick, AStoppedFolderMoveSaysWhenAnEntryCouldNotGoBackThroughFuse) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    Write("stick/album/a.txt", "a.txt");
    Write("stick/album/b.txt", "b.txt");
    MakeFolder("stick/there");
    std::string moved; // the entry that moved before the stop
    FileResult result;
    {
        const FolderMoveSteps steps([&](long long entries, bool goingBack) {
            if (goingBack || entries != 1)
                return true;
            const std::vector<std::string> there = Names("stick/there/album");
            if (there.size() == 1) {
                moved = there[0];
                Write("stick/album/" + moved, "saved meanwhile");
            }
            return false;
        });
        result = MoveFileNoReplace(Path("stick/album"), Path("stick/there/album"));
    }
    ASSERT_FALSE(moved.empty()) << "no entry had moved at the stop";
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.errorNumber, ECANCELED) << FileFailureReason(result).ToUtf8();
    EXPECT_NE(result.status, FileStatus::AlreadyExists) << FileFailureReason(result).ToUtf8();
    EXPECT_EQ(Read("stick/there/album/" + moved), moved) << "the entry that could not go back";
    EXPECT_EQ(Read("stick/album/" + moved), "saved meanwhile");
    const std::string other = moved == "a.txt" ? "b.txt" : "a.txt";
    EXPECT_EQ(Read("stick/album/" + other), other);
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// Where a move claims the new name with an empty file of its own and then
// renames over it (a FAT stick through FUSE, or a file system that neither
// renames without replacing nor links), a run killed at any point of a
// claim leaves, once the next run swept, no empty file under a real name:
// each file is whole at its old name or at its new one, and the sweep's own
// look at the file system's clock leaves nothing either. What the name holds
// by then that is not the claim as noted stays as it is: the user's own
// empty file put there with its own time, or the moved file itself, empty.
TEST_F(FatStick, AMoveKilledWhileItClaimsANameLeavesNoEmptyFileThere) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    MakeFolder("plain");
    ASSERT_EQ(chown(Native("plain").c_str(), kUser, kUser), 0);
    // An even second long past: the user's own file's time (FAT keeps two-second steps).
    const struct timespec ownTime[2] = {{978'307'200, 0}, {978'307'200, 0}};
    // A file of the user's (the stick shows every entry as the user's, and takes no owner).
    const auto userMade = [&](const std::string& name, const std::string& bytes) {
        Write(name, bytes);
        if (!name.starts_with("stick/")) {
            ASSERT_EQ(lchown(Native(name).c_str(), kUser, kUser), 0) << name;
        }
    };
    const auto emptyFiles = [&](const std::string& folder) {
        std::vector<std::string> empty;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(folder))) {
            if (entry.is_regular_file() && entry.file_size() == 0)
                empty.push_back(std::filesystem::relative(entry.path(), Native(folder)).string());
        }
        std::sort(empty.begin(), empty.end());
        return empty;
    };

    enum class Then { Nothing, OwnFileThere, SweptByAMove };
    struct Case {
        const char* where;        // the folder the move takes place in
        bool refusing;            // made to refuse the flag and links (fusefat refuses them itself)
        bool folder;              // a folder moved entry by entry, killed at its second file's claim
        ClaimStep killedAt;       // where the run is killed
        Then then;                // what happens before the next run sweeps
        bool emptySource = false; // the file moved is empty
    };
    const Case cases[] = {
        {"stick", false, false, ClaimStep::Noted, Then::Nothing},
        {"stick", false, false, ClaimStep::Made, Then::Nothing},
        {"stick", false, false, ClaimStep::Identified, Then::Nothing},
        {"stick", false, false, ClaimStep::RenamedOver, Then::Nothing},
        {"stick", false, false, ClaimStep::Made, Then::OwnFileThere},
        {"stick", false, false, ClaimStep::Identified, Then::OwnFileThere},
        {"stick", false, false, ClaimStep::RenamedOver, Then::Nothing, true},
        {"stick", false, false, ClaimStep::Identified, Then::SweptByAMove},
        {"stick", false, true, ClaimStep::Made, Then::Nothing},
        {"stick", false, true, ClaimStep::Identified, Then::Nothing},
        {"stick", false, true, ClaimStep::RenamedOver, Then::Nothing},
        {"plain", true, false, ClaimStep::Noted, Then::Nothing},
        {"plain", true, false, ClaimStep::Made, Then::Nothing},
        {"plain", true, false, ClaimStep::Identified, Then::Nothing},
        {"plain", true, false, ClaimStep::RenamedOver, Then::Nothing},
        {"plain", true, false, ClaimStep::Made, Then::OwnFileThere},
        {"plain", true, false, ClaimStep::Identified, Then::OwnFileThere},
        {"plain", true, false, ClaimStep::RenamedOver, Then::Nothing, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where << (c.folder ? ", a folder" : ", a file") << ", killed at step "
                                        << static_cast<int>(c.killedAt) << ", then " << static_cast<int>(c.then)
                                        << (c.emptySource ? ", an empty file" : ""));
        // Fresh names each run: fusefat frees the clusters of a file written over.
        const std::string k = std::to_string(++run);
        const std::string from = std::string(c.where) + "/" + (c.folder ? "album" : "photo") + k;
        const std::string into = std::string(c.where) + "/there" + k;
        const std::string to = into + "/" + (c.folder ? "album" : "photo") + k;
        const std::vector<std::string> files =
            c.folder ? std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"} : std::vector<std::string>{""};
        const auto bytesOf = [&](const std::string& file) { return c.emptySource ? std::string() : "jpeg " + file; };
        for (const std::string& folder : c.folder ? std::vector{into, from} : std::vector{into}) {
            MakeFolder(folder);
            if (c.refusing) {
                ASSERT_EQ(lchown(Native(folder).c_str(), kUser, kUser), 0);
            }
        }
        for (const std::string& file : files)
            userMade(file.empty() ? from : from + "/" + file, bytesOf(file));

        // The move, killed at the step; the name it was claiming then.
        const std::optional<int> ended = test_support::AsOtherUser(
            kUser,
            [&] {
                SetNoReplaceRefusalForTests(c.refusing ? NoReplaceRefusal::FlagAndLinks : NoReplaceRefusal::None);
                int claims = 0;
                SetClaimStepsForTests([&](ClaimStep step, const CWString&) {
                    claims += step == ClaimStep::Noted ? 1 : 0;
                    if (step == c.killedAt && claims == (c.folder ? 2 : 1))
                        kill(getpid(), SIGKILL);
                });
                MoveFileNoReplace(Path(from), Path(to));
                return 0;
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(ended && WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL)
            << "the move was not killed at the step: " << ended.value_or(-1);
        // The entries moved before the one killed, and that one after its rename.
        const std::size_t moved = (c.folder ? 1 : 0) + (c.killedAt == ClaimStep::RenamedOver ? 1 : 0);
        std::vector<std::string> inTarget;
        if (Exists(to)) {
            if (!c.folder)
                inTarget.push_back("");
            else
                inTarget = Names(to);
        }
        ASSERT_EQ(inTarget.size(), moved + (c.killedAt == ClaimStep::Made || c.killedAt == ClaimStep::Identified))
            << "what the killed move left at the new name";
        std::string claimed; // the claim the kill left standing, "" for none
        for (const std::string& file : inTarget) {
            const std::string at = file.empty() ? to : to + "/" + file;
            if (Exists(file.empty() ? from : from + "/" + file))
                claimed = at;
        }
        if (c.killedAt == ClaimStep::Made || c.killedAt == ClaimStep::Identified) {
            ASSERT_FALSE(claimed.empty());
            EXPECT_EQ(Read(claimed), "") << "the claim is an empty file";
        }
        if (c.then == Then::OwnFileThere) {
            ASSERT_EQ(unlink(Native(claimed).c_str()), 0);
            userMade(claimed, "");
            ASSERT_EQ(utimensat(AT_FDCWD, Native(claimed).c_str(), ownTime, 0), 0);
        }

        // The next run sweeps: at its start, or before a folder moves entry by entry.
        const std::string next = std::string(c.where) + "/next" + k;
        if (c.then == Then::SweptByAMove)
            userMade(next + "/n.jpg", "n");
        EXPECT_EQ(AsUser([&] {
                      if (c.then != Then::SweptByAMove) {
                          SweepNameClaimsOfEndedRuns();
                          return FileResult{};
                      }
                      return MoveFileNoReplace(Path(next), Path(into + "/next"));
                  }),
                  0);

        // Each file whole in one place, and no empty file under a real name
        // but the user's own or the empty file moved.
        for (const std::string& file : files) {
            const std::string old = file.empty() ? from : from + "/" + file;
            const std::string now = file.empty() ? to : to + "/" + file;
            if (!Exists(old)) {
                EXPECT_EQ(Read(now), bytesOf(file)) << now;
                continue;
            }
            EXPECT_EQ(Read(old), bytesOf(file)) << old;
            if (Exists(now)) {
                EXPECT_TRUE(c.then == Then::OwnFileThere && now == claimed) << now << " is left";
            }
        }
        std::vector<std::string> allowedEmpty;
        if (c.then == Then::OwnFileThere)
            allowedEmpty.push_back(claimed.substr(into.size() + 1));
        if (c.emptySource)
            allowedEmpty.push_back(to.substr(into.size() + 1));
        EXPECT_EQ(emptyFiles(into), allowedEmpty) << "an empty file under a real name, or the user's own gone";
        std::vector<std::string> expected = {to.substr(into.size() + 1)};
        if (c.then == Then::SweptByAMove)
            expected.push_back("next");
        if (!Exists(to))
            expected.erase(expected.begin());
        EXPECT_EQ(Names(into), expected) << "nothing else in the folder, no hidden name";
        EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// fusefat frees another file's clusters when it removes a name whose
// directory entries cross from one of its folder's clusters into the next,
// as a rename does: a copy or a move onto the stick renames nothing there.
// Folders of many entries, with names of every length up to 60 and files
// held open by the user's programs, arrive byte for byte, and the stick
// stays sound.
TEST_F(FatStick, ManyEntriesCopiedOrMovedOntoTheStickArriveByteForByteAndLeaveItSound) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    // fusefat reads a folder through for each name it looks up: the
    // largest case spreads its entries over folders of a hundred.
    struct Case {
        bool move;
        int files;
        int perFolder;
    } const cases[] = {{false, 50, 50}, {true, 50, 50}, {false, 200, 200}, {true, 2000, 100}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.move ? "moved, " : "copied, ") + std::to_string(c.files) + " files");
        const std::string stick = "stick" + std::to_string(++run);
        ASSERT_TRUE(FuseStick(stick, 0, c.files > 500 ? 32768 : 8192));
        // Names of 1 to 60 characters, told apart by their leading number.
        std::map<std::string, std::string> model;
        const std::string source = "many" + std::to_string(run);
        for (int i = 0; i < c.files; ++i) {
            std::string tag;
            for (int n = i;; n /= 36) {
                tag.insert(tag.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
                if (n < 36)
                    break;
            }
            const std::size_t length = std::max<std::size_t>(tag.size(), 1 + i % 60);
            const std::string folder = c.files == c.perFolder ? "" : "d" + std::to_string(i / c.perFolder) + "/";
            const std::string name =
                folder + (length == tag.size() ? tag : tag + "~" + std::string(length - tag.size() - 1, 'a' + i % 26));
            model[name] = "file " + name + "\n" + std::string(static_cast<std::size_t>(i % 7) * 300, 'x');
        }
        model["sub/inner.txt"] = "inner";
        for (const auto& [name, bytes] : model)
            Write(source + "/" + name, bytes);
        std::vector<std::ifstream> held;
        for (const auto& [name, bytes] : model) {
            if (held.size() < 3 || name == "sub/inner.txt")
                held.emplace_back(Native(source + "/" + name));
        }
        const std::string target = stick + "/arrived";
        const FileResult result = c.move ? MoveFileNoReplace(Path(source), Path(target))
                                         : TransferNoReplace(Path(source), Path(target), false);
        EXPECT_TRUE(result.Ok()) << static_cast<int>(result.status) << " " << result.errorNumber;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(target)))
            names.push_back(std::filesystem::relative(entry.path(), Native(target)).string());
        std::vector<std::string> expected = {"sub"};
        for (const auto& [name, bytes] : model) {
            expected.push_back(name);
            if (const std::size_t slash = name.find('/');
                slash != std::string::npos && name.compare(0, 4, "sub/") != 0 &&
                std::find(expected.begin(), expected.end(), name.substr(0, slash)) == expected.end())
                expected.push_back(name.substr(0, slash));
        }
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "the stick holds just what was copied";
        int differ = 0;
        for (const auto& [name, bytes] : model)
            differ += Read(target + "/" + name) == bytes ? 0 : 1;
        EXPECT_EQ(differ, 0) << "files that are not their source's bytes";
        EXPECT_EQ(Exists(source), !c.move);
        held.clear();
        EXPECT_TRUE(UnmountedAndWhole(stick));
    }
}

// A folder copied onto the stick that holds a folder of the copy's own name
// is asked nothing of the stick: only a view of another disk can show the
// copy inside its source, and a name made and removed there to ask would
// meet the daemon's fault on a name across two clusters of its folder.
TEST_F(FatStick, AFolderHoldingOneOfItsOwnNameArrivesWholeAndLeavesTheStickSound) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "copied");
        const std::string stick = move ? "stick2" : "stick1";
        ASSERT_TRUE(FuseStick(stick, 0, 8192, "-s 1 -S 512"));
        const std::string source = move ? "from2/Backup" : "from1/Backup";
        std::map<std::string, std::string> model;
        for (int i = 0; i < 47; ++i) {
            const std::string name = "file-number-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "-abc.txt";
            model[name] = "bytes of " + name;
        }
        model["Backup/inner.txt"] = "inner";
        for (const auto& [name, bytes] : model)
            Write(source + "/" + name, bytes);
        const std::string target = stick + "/Backup";
        const FileResult result =
            move ? MoveFileNoReplace(Path(source), Path(target)) : TransferNoReplace(Path(source), Path(target), false);
        EXPECT_TRUE(result.Ok()) << static_cast<int>(result.status) << " " << result.errorNumber;
        for (const auto& [name, bytes] : model)
            EXPECT_EQ(Read(target + "/" + name), bytes) << name;
        EXPECT_EQ(Names(target).size(), 48U);
        EXPECT_EQ(Exists(source), !move);
        EXPECT_TRUE(UnmountedAndWhole(stick));
    }
}

// A folder moved onto the stick is made at its name from the start, in the
// user's sight. A move that fails part way (a pipe the stick cannot hold)
// takes its copy away again, the source whole; but a file another program
// saved into the new folder meanwhile stays, with what was copied, and the
// move says the folder was copied only in part.
TEST_F(FatStick, AFailedMoveOntoTheStickKeepsWhatAnotherProgramSavedInItsNewFolder) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a file saved into the new folder" : "nothing else there");
        const std::string from = saved ? "photos2" : "photos1";
        const std::string to = "stick/" + from;
        Write(from + "/a.jpg", "jpeg a");
        Write(from + "/b.jpg", "jpeg b");
        ASSERT_EQ(mkfifo(Native(from + "/z.pipe").c_str(), 0644), 0);
        SetClaimStepsForTests([&](ClaimStep step, const CWString&) {
            if (saved && step == ClaimStep::Identified && !Exists(to + "/notes.txt"))
                Write(to + "/notes.txt", "the editor's");
        });
        const FileResult result = MoveFileNoReplace(Path(from), Path(to));
        SetClaimStepsForTests({});
        EXPECT_EQ(Read(from + "/a.jpg"), "jpeg a") << "the source is whole";
        EXPECT_EQ(Read(from + "/b.jpg"), "jpeg b");
        if (!saved) {
            EXPECT_FALSE(result.Ok());
            EXPECT_FALSE(Exists(to)) << "the copy goes";
            continue;
        }
        EXPECT_EQ(result.status, FileStatus::PartlyCopied) << FileFailureReason(result).ToUtf8();
        EXPECT_EQ(Read(to + "/notes.txt"), "the editor's");
        for (const std::string& name : Names(to)) {
            if (name != "notes.txt") {
                EXPECT_EQ(Read(to + "/" + name), Read(from + "/" + name)) << "a whole copy";
            }
        }
    }
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A move on a stick killed at its claim, and not waited for yet by its
// parent, is a zombie: it has ended, and the next run's sweep (the program
// started again within a second) takes its claim back at once, the file
// where it was. A run that still goes, waiting at the same step, keeps its
// claim until it ends.
TEST_F(FatStick, AKilledRunNotWaitedForYetHasEndedForTheNextRunsSweep) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", kUser));
    const auto sweep = [] {
        SweepNameClaimsOfEndedRuns();
        return FileResult{};
    };
    struct Case {
        const char* what;
        bool killed;
    } const cases[] = {
        {"killed at its claim, not waited for yet", true},
        {"waiting at its claim", false},
    };
    std::vector<std::string> claims;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string k = std::to_string(++run);
        const std::string from = "stick/photo" + k + ".jpg";
        const std::string to = "stick/there" + k + "/photo" + k + ".jpg";
        Write(from, "jpeg " + k);
        MakeFolder("stick/there" + k);
        claims.push_back(to);
        const CWString claimed = Path(to);
        int atClaim[2];
        ASSERT_EQ(pipe(atClaim), 0);
        test_support::ChildGuard mover = test_support::StartAsUser(kUser, kUser, {}, [&] {
            close(atClaim[0]);
            // The move's own claim; a sweep at its start claims hidden names too.
            SetClaimStepsForTests([&](ClaimStep step, const CWString& target) {
                if (step != ClaimStep::Identified || target != claimed)
                    return;
                if (c.killed)
                    kill(getpid(), SIGKILL);
                const char byte = 'c';
                [[maybe_unused]] const ssize_t told = write(atClaim[1], &byte, 1);
                pause(); // until killed
            });
            MoveFileNoReplace(Path(from), Path(to));
            return 0;
        });
        close(atClaim[1]);
        if (c.killed) {
            siginfo_t ended{};
            ASSERT_EQ(waitid(P_PID, static_cast<id_t>(mover.Pid()), &ended, WEXITED | WNOWAIT), 0);
            ASSERT_EQ(ended.si_code, CLD_KILLED) << "the move was not killed at its claim";
        } else {
            char byte = 0;
            ASSERT_EQ(read(atClaim[0], &byte, 1), 1) << "the move did not reach its claim";
        }
        close(atClaim[0]);
        ASSERT_EQ(Read(to), "") << "the claim";

        EXPECT_EQ(AsUser(sweep), 0);
        EXPECT_EQ(Read(from), "jpeg " + k);
        EXPECT_EQ(Exists(to), !c.killed) << (c.killed ? "the ended run's claim stayed" : "the going run's claim went");
        EXPECT_EQ(Notes().empty(), c.killed);
        mover.Kill();
    }
    // Once it has ended, the run that went on has its claim taken back too.
    EXPECT_EQ(AsUser(sweep), 0);
    for (const std::string& claim : claims)
        EXPECT_FALSE(Exists(claim)) << claim;
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A move from the disk onto a FAT stick killed while it copies leaves its
// partial copy at its new name, which no mark there tells from another
// entry: the next run's sweep removes it by its run's notes, the source
// whole. What stays: the copy of a run that still goes (until it is killed
// too), and of a killed run's copy that came to hold what its source does
// not, all but the file it was writing.
TEST_F(FatStick, AMoveKilledWhileItCopiesOntoTheStickLeavesNoPartialCopy) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    constexpr rlim_t kStoppedAt = 64 << 10;
    ASSERT_TRUE(FuseStick("stick", 0));
    MakeFolder("stick/there");
    const std::map<std::string, std::string> source = {
        {"album/a.txt", "a"},
        {"album/b.txt", "b"},
        {"album/sub/big.bin", std::string(4 * kStoppedAt, 'b')},
        {"album/sub/c.txt", "c"},
    };
    for (const auto& [name, bytes] : source)
        Write(name, bytes);
    // A move to `to` stopped (alive) once a file it writes reaches the limit.
    const auto stoppedMove = [&](const std::string& to) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, [](int) { raise(SIGSTOP); });
            const struct rlimit limit { kStoppedAt, kStoppedAt };
            setrlimit(RLIMIT_FSIZE, &limit);
            MoveFileNoReplace(Path("album"), Path(to));
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(status)) << "the move ended before it was stopped: " << status;
        EXPECT_TRUE(Exists(to + "/sub/big.bin")) << "stopped part way through sub/big.bin, at its name";
        return pid;
    };
    const auto killed = [](pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    };

    killed(stoppedMove("stick/there/dead"));
    killed(stoppedMove("stick/there/changed"));
    Write("stick/there/changed/mine.txt", "the user's");
    const pid_t live = stoppedMove("stick/there/live");

    SweepNameClaimsOfEndedRuns();
    EXPECT_EQ(Names("stick/there"), (std::vector<std::string>{"changed", "live"})) << "only the killed run's copy goes";
    EXPECT_EQ(Read("stick/there/changed/mine.txt"), "the user's");
    EXPECT_FALSE(Exists("stick/there/changed/sub/big.bin"))
        << "the file it was writing goes: it holds only its source's first bytes";
    killed(live);
    SweepNameClaimsOfEndedRuns();
    EXPECT_EQ(Names("stick/there"), std::vector<std::string>{"changed"})
        << "the run that went on is gone now, and its copy";
    for (const auto& [name, bytes] : source)
        EXPECT_EQ(Read(name), bytes) << "the source is whole";
    EXPECT_EQ(Names("album"), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A folder moved from the disk onto a FAT stick is made at its new name and
// each file written into its claim there (the stick loses entries as it
// renames). A run killed then leaves part of the copy at the new name: the
// next run's start removes the file it was writing while that holds only its
// source's first bytes, and the folder while each file in it is byte for
// byte its source's and it holds nothing the source does not, the source
// whole. A file the user put in the new folder since, or one rewritten in
// place (fusefat keeps its size and time), makes it no copy: it stays as it
// is. A file's copy killed while it was written goes too.
TEST_F(FatStick, AMoveKilledWhileItCopiesAtItsNewNameLeavesNothingOfIt) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    std::map<std::string, std::string> source = WriteKillme();
    source["killfile.txt"] = "a single file";
    WrittenLongAgo("killfile.txt", source["killfile.txt"]);
    constexpr int kFiles = 9;
    // What the user does in the new folder before the next run.
    enum class Hand { None, PutsAFile, RewritesAMovedFile };
    struct Case {
        int claim; // killed once this claim of a name is made (an empty file there)
        Hand user;
        const char* moved = "killme";
    } const cases[] = {{1, Hand::None},
                       {3, Hand::None},
                       {5, Hand::None},
                       {kFiles, Hand::None},
                       {5, Hand::PutsAFile},
                       {5, Hand::RewritesAMovedFile},
                       {1, Hand::None, "killfile.txt"}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " killed at claim " + std::to_string(c.claim) +
                     (c.user == Hand::PutsAFile            ? ", the user's file put in"
                      : c.user == Hand::RewritesAMovedFile ? ", a moved file rewritten at its size"
                                                           : ""));
        const std::string there = "stick/there" + std::to_string(++run);
        MakeFolder(there);
        ASSERT_TRUE(MoveKilled(c.moved, there + "/" + c.moved, 0, c.claim)) << "the move was not killed";
        EXPECT_EQ(Names(there), std::vector<std::string>{c.moved}) << "the copy, at its name, nothing hidden";
        std::map<std::string, std::string> moved; // what the new folder held before the next run
        if (c.user == Hand::PutsAFile)
            Write(there + "/killme/mine.txt", "the user's");
        if (c.user == Hand::RewritesAMovedFile) {
            // The same size, and fusefat keeps the time too: only the bytes tell the edit.
            bool rewritten = false;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(there + "/killme"))) {
                const auto size = entry.is_regular_file() ? entry.file_size() : 0;
                if (!rewritten && size > 0) {
                    // In place, as an editor of fixed records writes (fusefat loses a truncated file's clusters).
                    std::fstream(entry.path(), std::ios::binary | std::ios::in | std::ios::out)
                        << std::string(static_cast<std::size_t>(size), 'X');
                    rewritten = true;
                }
            }
            ASSERT_TRUE(rewritten) << "no moved file in the new folder";
        }
        if (c.user != Hand::None) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(there + "/killme"))) {
                std::ifstream in(entry.path(), std::ios::binary);
                // The empty claim the run was killed at is its own, and goes.
                if (entry.is_regular_file() && entry.file_size() > 0)
                    moved[std::filesystem::relative(entry.path(), Native(there)).string()] =
                        std::string(std::istreambuf_iterator<char>(in), {});
            }
        }

        SweepNameClaimsOfEndedRuns(); // the next run's start

        if (c.user != Hand::None) {
            EXPECT_EQ(Names(there), std::vector<std::string>{"killme"}) << "nothing hidden";
            for (const auto& [name, bytes] : moved)
                EXPECT_EQ(Read(there + "/" + name), bytes) << "the new folder stays as it is";
        } else {
            EXPECT_EQ(Names(there), std::vector<std::string>{}) << "the copy goes";
        }
        for (const auto& [name, bytes] : source)
            EXPECT_EQ(Read(name), bytes) << "the source is whole";
        EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A file's copy onto the stick is written into its own claim at the name.
// Killed part way through a file larger than any sweep otherwise reads, it
// still goes at the next start, its source whole: no truncated copy stays
// under the user's name. Killed before the claim was made, the name may hold
// a file of the user's that refused it: that stays, however empty.
TEST_F(FatStick, ACopyKilledWhileItWritesIntoItsNameGoesWhateverItsSizeButNeverTheUsersFile) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    constexpr rlim_t kStoppedAt = 80 << 20; // past the 64 MiB a sweep reads of a copied tree
    // Room for the stick and the large file (the test's own disk is small).
    MakeFolder("big");
    ASSERT_TRUE(mounts.Tmpfs(Native("big"), "400m"));
    ASSERT_TRUE(FuseStick("big/stick", 0, 200 * 1024));
    const std::string big = std::string(kStoppedAt + (1 << 20), 'v');
    WrittenLongAgo("big/video.mp4", big);
    WrittenLongAgo("big/notes.txt", "the source's notes");

    // Stopped by the file size limit while it writes video.mp4 at its name.
    MakeFolder("big/stick/cut");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        const struct rlimit limit { kStoppedAt, kStoppedAt };
        setrlimit(RLIMIT_FSIZE, &limit);
        MoveFileNoReplace(Path("big/video.mp4"), Path("big/stick/cut/video.mp4"));
        _exit(0);
    }
    const std::optional<int> cut = test_support::WaitOrKill(child, std::chrono::minutes(3));
    ASSERT_TRUE(cut && WIFSIGNALED(*cut)) << "the move was not killed while it wrote";
    ASSERT_EQ(std::filesystem::file_size(Native("big/stick/cut/video.mp4")), kStoppedAt) << "the copy, cut";

    // Killed once noted, the user's own empty file having just taken the name.
    MakeFolder("big/stick/taken");
    const pid_t noted = fork();
    if (noted == 0) {
        SetClaimStepsForTests([&](ClaimStep step, const CWString&) {
            if (step != ClaimStep::Noted)
                return;
            const int own = open(Native("big/stick/taken/notes.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            const struct timespec longAgo[2] = {{978'307'200, 0}, {978'307'200, 0}};
            futimens(own, longAgo);
            close(own);
            kill(getpid(), SIGKILL);
        });
        MoveFileNoReplace(Path("big/notes.txt"), Path("big/stick/taken/notes.txt"));
        _exit(0);
    }
    const std::optional<int> ended = test_support::WaitOrKill(noted, std::chrono::minutes(1));
    ASSERT_TRUE(ended && WIFSIGNALED(*ended)) << "the move was not killed once noted";

    SweepNameClaimsOfEndedRuns(); // the next run's start
    EXPECT_EQ(Names("big/stick/cut"), std::vector<std::string>{}) << "the cut copy goes";
    EXPECT_EQ(Names("big/stick/taken"), std::vector<std::string>{"notes.txt"}) << "the user's file stays";
    EXPECT_EQ(Read("big/stick/taken/notes.txt"), "");
    EXPECT_EQ(Read("big/video.mp4"), big) << "the source is whole";
    EXPECT_EQ(Read("big/notes.txt"), "the source's notes");
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
    EXPECT_TRUE(UnmountedAndWhole("big/stick"));
}

// The next run's start proves the copy of a killed move onto the stick
// the run's, then removes it: a file the user saves there at
// any step of that stays where it was saved, with the folders that hold it,
// and none of what the sweep took for the copy's is left half-removed or
// hidden; the source stays whole.
TEST_F(FatStick, AFileSavedInAKilledMovesNewFolderWhileTheStartRemovesItStays) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    const std::map<std::string, std::string> source = WriteKillme();
    // Killed part way, once sub/ is in the new folder (the save goes there):
    // at the claim of the sixth file it writes.
    constexpr int kKilledAtClaim = 6;
    const std::string there = "stick/saved";
    const std::string saved = there + "/killme/sub/mine.txt";
    bool wrote = false;
    int keptAlone = 0; // saved once the check was done: the pieces went, the file stayed
    const int runs = test_support::RunAtEveryStep(
        Native(there),
        [&] {
            wrote = false;
            std::filesystem::remove_all(Native(there));
            MakeFolder(there);
            ASSERT_TRUE(MoveKilled("killme", there + "/killme", 0, kKilledAtClaim)) << "the move was not killed";
            ASSERT_EQ(Names(there), std::vector<std::string>{"killme"}) << "the copy, at its name";
        },
        [&] { SweepNameClaimsOfEndedRuns(); }, // the next run's start
        [&] {
            // Into the folder the run made, while it is there.
            if (!Exists(there + "/killme/sub"))
                return;
            std::ofstream(Native(saved), std::ios::binary) << "the user's";
            wrote = true;
        },
        [&](int step, bool, const test_support::FileSteps& steps) {
            const std::string calls = "\n" + steps.Calls();
            const std::size_t at = calls.find("\n" + std::to_string(step) + " ");
            SCOPED_TRACE("saved before step " +
                         (at == std::string::npos ? std::to_string(step)
                                                  : calls.substr(at + 1, calls.find('\n', at + 1) - at - 1)) +
                         (wrote ? "" : " (not saved)"));
            for (const auto& [name, bytes] : source)
                EXPECT_EQ(Read(name), bytes) << "the source is whole";
            EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
            if (!wrote) {
                EXPECT_EQ(Names(there), std::vector<std::string>{}) << "the copy goes";
                return;
            }
            EXPECT_EQ(Names(there), std::vector<std::string>{"killme"}) << "nothing hidden";
            EXPECT_EQ(Read(saved), "the user's") << "the user's file is lost";
            // What stays of the copy's is whole: as it was moved there.
            int moved = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(there))) {
                const std::string name = std::filesystem::relative(entry.path(), Native(there)).string();
                if (!entry.is_regular_file() || name == "killme/sub/mine.txt")
                    continue;
                ++moved;
                EXPECT_EQ(Read(there + "/" + name), source.at(name)) << name;
            }
            keptAlone += moved == 0 ? 1 : 0;
        });
    std::cout << "runs " << runs << ", the file alone kept " << keptAlone << "\n";
    EXPECT_GT(keptAlone, 0) << "no file was saved between the check and the removal";
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A move onto a FAT stick whose source is renamed away once it is copied
// keeps the source and removes its copy again, which the stick takes aside
// entry by entry (a folder) or by claiming the hidden name first (a file).
// A run killed before each step of that removal leaves, once the next run
// started, nothing of the copy at its name nor under a hidden one, the
// source whole where it went, and the user's file beside the copy as it was.
// Killed before the removal began, the copy stays whole, as a copy. Renamed
// away as the copy begins instead, and killed while the copy is being made
// at its name, nothing of the copy is left either (it holds its source's
// first bytes), or, killed once it was whole, it stays whole, as a copy.
TEST_F(FatStick, AMoveKilledWhileItRemovesItsOwnCopyFromTheStickLeavesNothingOfIt) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    // In a folder of the stick: its root holds a fixed number of entries.
    MakeFolder("stick/runs");
    struct Case {
        const char* moved;
        std::map<std::string, std::string> files; // below the entry moved ("": the file itself)
    } const cases[] = {
        {"album", {{"a.jpg", "jpeg a"}, {"b.jpg", "jpeg b"}, {"sub/c.jpg", "jpeg c"}, {"sub/d.jpg", "jpeg d"}}},
        {"photo.jpg", {{"", "jpeg photo"}}},
    };
    int run = 0;
    for (const Case& c : cases) {
        std::map<std::string, std::string> whole; // the source as a tree shows it
        std::string from, away, into, to;
        const auto build = [&] {
            // Fresh names each run: fusefat frees the clusters of a file written over.
            const std::string k = std::to_string(++run);
            from = "src" + k + "/" + c.moved;
            away = "src" + k + "/" + c.moved + ".old";
            into = "stick/runs/there" + k;
            to = into + "/" + c.moved;
            for (const auto& [name, bytes] : c.files)
                Write(name.empty() ? from : from + "/" + name, bytes);
            Write(into + "/mine.txt", "the user's");
            whole = TreeAt(from);
        };
        // Another program renames the source away (once it is gone, nothing).
        const auto renameAway = [&] { rename(Native(from).c_str(), Native(away).c_str()); };
        // The last step before which that makes the move keep its source: the
        // copy has its name by then, and goes from there. Looked for from the
        // last step of a whole move down.
        build();
        int renamed = 0;
        {
            test_support::FileSteps steps(m_root);
            ASSERT_TRUE(MoveFileNoReplace(Path(from), Path(to)).Ok());
            renamed = steps.Taken();
        }
        for (; renamed > 0; --renamed) {
            build();
            test_support::FileSteps steps(m_root);
            steps.Before(renamed, renameAway);
            const FileResult result = MoveFileNoReplace(Path(from), Path(to));
            steps.Disarm();
            if (steps.Reached() && result.status == FileStatus::NameChanged &&
                Names(into) == std::vector<std::string>{"mine.txt"})
                break;
        }
        ASSERT_GT(renamed, 0) << c.moved << ": no rename made the move keep its source";
        // The calls a move takes, one a line ("12 openat /path"), renamed away before step `at`.
        const auto calls = [&](int at) {
            build();
            test_support::FileSteps steps(m_root);
            steps.Before(at, renameAway);
            MoveFileNoReplace(Path(from), Path(to));
            steps.Disarm();
            std::vector<std::string> lines;
            std::istringstream text(steps.Calls());
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            std::filesystem::remove_all(Native(into));
            return lines;
        };
        // Renamed away as the copy's name is first made (the copy is made at
        // its name on the stick), and killed before each step until the copy
        // is taken aside: part of the copy, or all of it, is at its name.
        int early = 0, hidden = 0;
        for (const std::string& line : calls(renamed)) {
            if ((line.find(" mkdirat " + Native(to)) != std::string::npos ||
                 line.find(" openat " + Native(to)) != std::string::npos) &&
                line.ends_with(Native(to))) {
                early = std::stoi(line);
                break;
            }
        }
        ASSERT_GT(early, 0) << c.moved << ": no step made the copy's name";
        // The copy's last step at its name: it is whole after that, and stays
        // as a copy (its source kept where it went).
        for (const std::string& line : calls(early)) {
            if (line.find(Native(to)) != std::string::npos)
                hidden = std::stoi(line);
        }
        ASSERT_GT(hidden, early + 1) << c.moved << ": no step came while the copy was made";
        int removing = 0;
        int step = early + 1;
        for (; step < renamed + 1000; ++step) {
            // The hidden steps, then those after the copy was taken (the rename as it had its name).
            const bool whileHidden = step <= hidden;
            if (!whileHidden && step <= renamed)
                step = renamed + 1;
            const int at = whileHidden ? early : renamed;
            SCOPED_TRACE(std::string(c.moved) + ": renamed away before step " + std::to_string(at) +
                         ", killed before step " + std::to_string(step));
            build();
            const pid_t child = fork();
            if (child == 0) {
                test_support::FileSteps steps(m_root);
                const auto killed = [] { kill(getpid(), SIGKILL); };
                std::function<void()> watch;
                if (whileHidden || c.files.contains("")) {
                    steps.Before(at, [&] {
                        renameAway();
                        steps.Before(step, killed);
                    });
                } else {
                    // A folder: renamed away once the move holds it to
                    // remove it, found by that call (the steps before it may
                    // differ run by run), and killed as many steps on.
                    watch = [&] {
                        const std::string taken = steps.Calls();
                        const std::size_t line = taken.rfind('\n', taken.size() - 2);
                        const std::string call = taken.substr(line == std::string::npos ? 0 : line + 1);
                        if (call.find(" openat " + Native(from) + "/.\n") == std::string::npos) {
                            steps.Before(steps.Taken() + 1, watch);
                            return;
                        }
                        renameAway();
                        steps.Before(steps.Taken() + 1 + (step - renamed), killed);
                    };
                    steps.Before(1, watch);
                }
                MoveFileNoReplace(Path(from), Path(to));
                _exit(0);
            }
            const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
            ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
            ASSERT_TRUE(WIFSIGNALED(*waited) || !whileHidden) << "the move ended while its copy was hidden";
            if (!WIFSIGNALED(*waited))
                break; // the move took fewer steps: it ended
            // The removal of the copy had begun: its note stands.
            const std::vector<std::string> left = NoteTexts();
            const bool begun = std::any_of(left.begin(), left.end(), [](const std::string& text) {
                // "remove <birth> copy <generation>"
                const std::size_t removal = text.find("\nremove ");
                return removal != std::string::npos && text.find(" copy ", removal) != std::string::npos;
            });
            removing += begun ? 1 : 0;

            SweepNameClaimsOfEndedRuns(); // the next run's start

            EXPECT_EQ(NoteTexts(), std::vector<std::string>{}) << "the notes are dropped";
            EXPECT_FALSE(Exists(from));
            EXPECT_EQ(TreeAt(away), whole) << "the source is whole where it went";
            EXPECT_EQ(Read(into + "/mine.txt"), "the user's");
            if (begun) {
                EXPECT_EQ(Names(into), std::vector<std::string>{"mine.txt"}) << "something of the copy is left";
            } else if (Exists(to)) {
                // Killed once it was whole, and before its removal began: a copy.
                std::vector<std::string> both = {c.moved, "mine.txt"};
                std::sort(both.begin(), both.end());
                EXPECT_EQ(Names(into), both);
                EXPECT_EQ(TreeAt(to), whole) << "a copy that stays is whole, as a copy";
            } else {
                EXPECT_EQ(Names(into), std::vector<std::string>{"mine.txt"}) << "left under a hidden name";
            }
            std::filesystem::remove_all(Native(into));
        }
        std::cout << c.moved << ": renamed away before step " << early << ", killed up to step " << hidden
                  << "; renamed away before step " << renamed << ", killed up to step " << step
                  << ", during the removal " << removing << "\n";
        EXPECT_GT(removing, 0) << c.moved << ": no kill came while the copy was being removed";
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A move onto a FAT stick whose source is renamed away once the copy has
// its name removes that copy again: a folder goes aside entry by entry, a
// file by claiming a hidden name first. A run killed once the first entry
// went aside (or the claim is made) leaves the rest at the copy's name, of
// the kind and time noted. The next start removes it while each file there
// holds its source's bytes; where the user rewrote one of them in place
// (its size, and the stick keeps its time: only the bytes tell), it stays
// whole as it is, the hidden part gone. The source is whole where it went.
TEST_F(FatStick, TheRestOfAKilledMovesOwnCopyGoesOnlyWhileItHoldsItsSourcesBytes) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    MakeFolder("stick/runs");
    struct Case {
        const char* moved;
        std::map<std::string, std::string> files; // below the entry moved ("": the file itself)
        long long entries;                        // the entries the copy holds (a folder; 0: a file)
    } const cases[] = {
        {"album", {{"a.jpg", "jpeg a"}, {"b.jpg", "jpeg b"}, {"sub/c.jpg", "jpeg c"}, {"sub/d.jpg", "jpeg d"}}, 5},
        {"photo.jpg", {{"", "jpeg photo"}}, 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        for (const bool rewritten : {false, true}) {
            SCOPED_TRACE(std::string(c.moved) + (rewritten ? ", a file of its copy rewritten" : ""));
            const std::string k = std::to_string(++run);
            const std::string from = "src" + k + "/" + c.moved;
            const std::string away = from + ".old";
            const std::string into = "stick/runs/there" + k;
            const std::string to = into + "/" + c.moved;
            for (const auto& [name, bytes] : c.files)
                Write(name.empty() ? from : from + "/" + name, bytes);
            Write(into + "/mine.txt", "the user's");
            const std::map<std::string, std::string> whole = TreeAt(from);
            const pid_t child = fork();
            if (child == 0) {
                // Another program renames the source away once the copy has
                // its name: a folder once the move holds it to remove it.
                const auto renameAway = [&] { rename(Native(from).c_str(), Native(away).c_str()); };
                test_support::FileSteps steps(m_root);
                std::function<void()> watch = [&] {
                    const std::string calls = steps.Calls();
                    const std::size_t line = calls.rfind('\n', calls.size() - 2);
                    const std::string call = calls.substr(line == std::string::npos ? 0 : line + 1);
                    if (call.find(" openat " + Native(from) + "/.\n") != std::string::npos)
                        renameAway();
                    else
                        steps.Before(steps.Taken() + 1, watch);
                };
                if (c.entries > 0)
                    steps.Before(1, watch);
                // The copy is made at its name; its first entry going aside is the first step counted.
                const FolderMoveSteps entries([&](long long moved, bool goingBack) {
                    if (c.entries > 0 && !goingBack && moved == 1)
                        kill(getpid(), SIGKILL);
                    return true;
                });
                SetClaimStepsForTests([&](ClaimStep step, const CWString& target) {
                    if (c.entries == 0 && step == ClaimStep::RenamedOver && target == Path(to))
                        renameAway();
                    if (c.entries == 0 && step == ClaimStep::Identified &&
                        target.ToUtf8().find("/.~yimingfang-remove-") != std::string::npos)
                        kill(getpid(), SIGKILL);
                });
                MoveFileNoReplace(Path(from), Path(to));
                _exit(0);
            }
            const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
            ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
            ASSERT_TRUE(WIFSIGNALED(*waited)) << "the run was not killed: " << *waited;
            const std::vector<std::string> notes = NoteTexts();
            ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& text) {
                const std::size_t removal = text.find("\nremove ");
                return removal != std::string::npos && text.find(" copy ", removal) != std::string::npos;
            })) << "killed before its copy began to go";
            ASSERT_EQ(Names(into).size(), 3u) << "the copy's rest, its hidden part and the user's file";
            std::map<std::string, std::string> left = TreeAt(to);
            if (rewritten) {
                const auto file = std::find_if(left.begin(), left.end(),
                                               [](const auto& entry) { return entry.second != "<folder>"; });
                ASSERT_NE(file, left.end()) << "no file of the copy left at its name";
                const std::string path = file->first.empty() ? to : to + "/" + file->first;
                struct stat before {};
                ASSERT_EQ(stat(Native(path).c_str(), &before), 0);
                file->second = std::string(file->second.size(), 'X');
                // In place, as an editor of fixed records writes (fusefat loses a truncated file's clusters).
                std::fstream(Native(path), std::ios::binary | std::ios::in | std::ios::out) << file->second;
                struct stat after {};
                ASSERT_EQ(stat(Native(path).c_str(), &after), 0);
                ASSERT_EQ(after.st_size, before.st_size);
                ASSERT_TRUE(after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                            after.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
                    << "the stick shows the edit in the time";
                ASSERT_EQ(Read(path), file->second);
            }

            SweepNameClaimsOfEndedRuns(); // the next run's start

            EXPECT_EQ(NoteTexts(), std::vector<std::string>{}) << "the notes are dropped";
            EXPECT_EQ(TreeAt(away), whole) << "the source is whole where it went";
            EXPECT_EQ(Read(into + "/mine.txt"), "the user's");
            if (rewritten) {
                std::vector<std::string> both = {c.moved, "mine.txt"};
                std::sort(both.begin(), both.end());
                EXPECT_EQ(Names(into), both) << "the copy holding the edit went, or something is hidden";
                EXPECT_EQ(TreeAt(to), left) << "the copy holding the user's edit stays as it is";
            } else {
                EXPECT_EQ(Names(into), std::vector<std::string>{"mine.txt"}) << "something of the copy is left";
            }
        }
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

// A folder deleted for good on a FAT stick goes aside entry by entry into
// a folder made at its hidden name, each file (as a file deleted there)
// through a claim of its name: an empty file made there first. A run killed
// at any step leaves, once the next run's start swept, what it had not
// removed yet at its own name, byte for byte (or nothing, when all was
// gone): never in two pieces, one beside the name, nor with an empty claim
// among its files, nor anything hidden, nor a note. Where the user made a new
// entry at the name since, or wrote a file anew in what was left there (under
// the name of one that had gone aside), what had gone goes beside it, whole,
// and theirs stays as it is. The folder beside it is untouched.
TEST_F(FatStick, ADeleteForGoodKilledAtAnyStepLeavesOneEntryAtItsNameOnceTheNextRunStarts) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    ASSERT_TRUE(FuseStick("stick", 0));
    using Tree = std::map<std::string, std::string>; // path below the stick -> bytes, "<folder>" for a folder
    const Tree keep = {{"keep", "<folder>"},
                       {"keep/notes.txt", "kept notes"},
                       {"keep/plans", "<folder>"},
                       {"keep/plans/today.txt", "kept today"}};
    struct Case {
        const char* name;   // the entry deleted
        const char* beside; // its name beside a new one
        Tree entry;         // what it holds, "" for a file itself
        std::string anew;   // "" for the file the user makes at its name, else the file in the folder made there
    } const cases[] = {
        {"proj",
         "proj (1)",
         {{"", "<folder>"},
          {"a.txt", "proj a"},
          {"b.txt", "proj b"},
          {"sub", "<folder>"},
          {"sub/c.txt", "proj c"},
          {"sub/d.txt", "proj d"}},
         "new.txt"},
        {"proj.txt", "proj (1).txt", {{"", "proj file"}}, ""},
    };
    // Every entry below `top` (the stick, or one entry of it), links not followed.
    const auto treeOf = [&](const std::string& top) {
        Tree tree;
        const auto kept = [&](const std::string& name) {
            const std::string path = name.empty() ? top : top + "/" + name;
            tree[name] =
                std::filesystem::is_directory(std::filesystem::symlink_status(Native(path))) ? "<folder>" : Read(path);
        };
        if (!Exists(top))
            return tree;
        kept("");
        if (tree[""] == "<folder>") {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(top)))
                kept(std::filesystem::relative(entry.path(), Native(top)).string());
        }
        return tree;
    };
    // `tree` as the entries of the stick below `name`.
    const auto below = [](const std::string& name, const Tree& tree) {
        Tree at;
        for (const auto& [path, bytes] : tree)
            at[path.empty() ? name : name + "/" + path] = bytes;
        return at;
    };

    for (const Case& c : cases) {
        for (const bool hand : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (hand ? ", the user's hand after the kill" : ", left as the kill left it"));
            int step = 1, hiddenRuns = 0, split = 0, writtenRuns = 0;
            for (; step < 400; ++step) {
                SCOPED_TRACE("killed before step " + std::to_string(step));
                for (const auto& entry : std::filesystem::directory_iterator(Native("stick")))
                    std::filesystem::remove_all(entry.path());
                for (const auto& [path, bytes] : below("stick", below(c.name, c.entry)))
                    bytes == "<folder>" ? MakeFolder(path) : Write(path, bytes);
                for (const auto& [path, bytes] : below("stick", keep))
                    bytes == "<folder>" ? MakeFolder(path) : Write(path, bytes);
                // Made long ago, as a user's folder is: a folder made now shows it in its time.
                const struct timespec old[2] = {{978'307'200, 0}, {978'307'200, 0}};
                for (const auto& [path, bytes] : below(std::string("stick/") + c.name, c.entry)) {
                    ASSERT_EQ(utimensat(AT_FDCWD, Native(path).c_str(), old, 0), 0) << path;
                }
                FolderHandle stick;
                FileIdentity listed;
                const CWString name = NativeToPath(c.name);
                ASSERT_TRUE(stick.Open(Path("stick")).Ok());
                ASSERT_TRUE(stick.EntryIdentity(name.View(), listed).Ok());
                const pid_t child = fork();
                if (child == 0) {
                    test_support::FileSteps steps(Native("stick"));
                    steps.Before(step, [] { kill(getpid(), SIGKILL); });
                    stick.Remove(name.View(), nullptr, &listed);
                    _exit(0);
                }
                const std::optional<int> waited = test_support::WaitOrKill(child, std::chrono::minutes(2));
                ASSERT_TRUE(waited.has_value()) << "the run neither ended nor was killed in time";
                if (!WIFSIGNALED(*waited))
                    break; // the delete took fewer steps: it ended
                // What the run left, at its name and under the hidden name:
                // a claim's empty file is none of it, the file it was to take
                // is still there.
                const std::string hidden = test_support::EntryStartingWith(Native("stick"), ".~yimingfang-remove-");
                Tree left, pieces[2];
                for (int k = 0; k < 2; ++k) {
                    const std::string piece = k == 0 ? c.name : std::filesystem::path(hidden).filename().string();
                    for (const auto& [path, bytes] : piece.empty() ? Tree{} : treeOf("stick/" + piece)) {
                        if (!bytes.empty())
                            left[path] = pieces[k][path] = bytes;
                    }
                }
                hiddenRuns += hidden.empty() ? 0 : 1;
                split += !hidden.empty() && Exists(std::string("stick/") + c.name) ? 1 : 0;
                // The user makes a new entry at a free name, or writes a file
                // anew in what is left at the name, where one had gone aside.
                const std::string at = std::string("stick/") + c.name;
                const bool made = hand && !Exists(at);
                std::string written;
                for (const auto& [path, bytes] : hand && !made ? pieces[1] : Tree{}) {
                    if (written.empty() && !path.empty() && bytes != "<folder>" && !Exists(at + "/" + path))
                        written = path;
                }
                writtenRuns += written.empty() ? 0 : 1;
                if (made)
                    Write(at + (c.anew.empty() ? "" : "/" + c.anew), "made anew");
                if (!written.empty())
                    Write(at + "/" + written, "the user's");
                // Every other time the folder is given back the time it showed, as a copy kept with its times would.
                const bool sameTime = !written.empty() && writtenRuns % 2 == 0;
                if (sameTime) {
                    ASSERT_EQ(utimensat(AT_FDCWD, Native(at).c_str(), old, 0), 0);
                }

                SweepNameClaimsOfEndedRuns(); // the next run's start

                Tree expected = keep;
                expected[""] = "<folder>"; // the stick
                if (made)
                    expected.merge(below(c.name, c.anew.empty() ? Tree{{"", "made anew"}}
                                                                : Tree{{"", "<folder>"}, {c.anew, "made anew"}}));
                if (written.empty()) {
                    expected.merge(below(made ? c.beside : c.name, left));
                } else if (sameTime) {
                    // Taken for the folder: the rest goes in, never over theirs, which keeps its name.
                    Tree put = left, aside = {{"", "<folder>"}, {written, left.at(written)}};
                    for (auto folder = std::filesystem::path(written).parent_path(); !folder.empty();
                         folder = folder.parent_path())
                        aside[folder.string()] = "<folder>";
                    put[written] = "the user's";
                    expected.merge(below(c.name, put));
                    expected.merge(below(c.beside, aside));
                } else {
                    // What is left there is no longer known for the folder: what had gone goes beside it.
                    pieces[0][written] = "the user's";
                    expected.merge(below(c.name, pieces[0]));
                    expected.merge(below(c.beside, pieces[1]));
                }
                EXPECT_EQ(treeOf("stick"), expected)
                    << "what was left at one name, none hidden, no claim, nothing else changed";
                for (const auto& [path, bytes] : left)
                    EXPECT_TRUE(c.entry.count(path) && c.entry.at(path) == bytes) << path << " is not the entry's";
                EXPECT_EQ(Notes(), std::vector<std::string>{}) << "the notes are dropped";
                if (HasFailure())
                    return;
            }
            std::cout << c.name << (hand ? ", the user's hand" : "") << ": steps " << step << ", hidden " << hiddenRuns
                      << ", in two pieces " << split << ", a file written anew " << writtenRuns << "\n";
            EXPECT_GT(hiddenRuns, 1) << "no kill left anything under the hidden name";
            if (c.entry.size() > 1) {
                EXPECT_GT(split, 3) << "no kill left the folder in two pieces";
                EXPECT_TRUE(!hand || writtenRuns > 3) << "no file written anew where one had gone aside";
            }
        }
    }
    EXPECT_TRUE(UnmountedAndWhole("stick"));
}

TEST_F(FatStick, ThroughTheKernel) {
    ASSERT_EQ(system("command -v mkfs.fat >/dev/null"), 0) << "mkfs.fat missing (apt-get install dosfstools)";
    if (!KernelStick("stick", kUser))
        GTEST_SKIP() << "the kernel here mounts no vfat";
    ASSERT_TRUE(KernelStick("other stick", kOther));
    ExpectItsTrashTakesTheFiles("stick");
    ExpectAnothersStickRefused("other stick");
}

// The top folder of a file's trash is the mount point of the file's own
// mount, found from the mount: not the folder a link in the home leads to on
// another file system (a shared folder whose other members could then take
// the trash), and for a bind mount of the home's file system the bind mount's
// point, where a rename can reach.
TEST_F(MountedTrash, TheTrashsTopFolderIsTheMountPointOfTheFilesMount) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* trashed; // the path the user trashes
        const char* landsIn;
    } const cases[] = {
        {"another file system reached through a link in the home",
         [&] {
             MakeFolder("shared disk");
             ASSERT_TRUE(mounts.Tmpfs(Native("shared disk"), "1m"));
             FolderOf("shared disk/team", kOther, 0777);
             LinkOf("home/team", "../shared disk/team", kUser);
         },
         "home/team/f.txt", "shared disk/.Trash-65534"},
        {"a bind mount of the home's file system",
         [&] {
             FolderOf("bound source", kUser, 0755);
             FolderOf("bound source/team", kUser, 0700);
             MakeFolder("bound");
             ASSERT_TRUE(mounts.Bind(Native("bound source"), Native("bound")));
         },
         "bound/team/f.txt", "bound/.Trash-65534"},
    };
    FolderOf("home", kUser, 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        Write(c.trashed, "mine");
        ASSERT_EQ(lchown(Native(c.trashed).c_str(), kUser, kUser), 0);

        EXPECT_EQ(TrashAsUser(c.trashed), 0);
        EXPECT_EQ(Read(std::string(c.landsIn) + "/files/f.txt"), "mine");
        EXPECT_NE(Read(std::string(c.landsIn) + "/info/f.txt.trashinfo").find("Path=" + Native(c.trashed) + "\n"),
                  std::string::npos);
        EXPECT_FALSE(Exists(c.trashed));
        ExpectTheUsersPrivateFolder(c.landsIn);
    }
    EXPECT_TRUE(Found("shared disk/team", "f.txt").empty()) << "nothing is left in the shared folder";
    EXPECT_FALSE(Exists("shared disk/team/.Trash-65534"));
}

// Moves across file systems killed part way, a file's and then a folder's,
// each in a child process: each next move into the same folder removes what
// the one before left (the folder's move the file's partial copy, the last
// move the folder's), and only that. A name of a dead writer that holds what no copy made
// there (another's file), a live writer's, this run's, a moved file's rename
// temporary and a save's stay.
TEST_F(MountedFiles, MoveAcrossFileSystemsSweepsPartialCopiesOfDeadMoves) {
    constexpr rlim_t kKilledAt = 64 << 10;
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    Write("big.bin", std::string(4 * kKilledAt, 'b'));
    Write("tree/a.txt", "a");
    Write("tree/sub/big.bin", std::string(4 * kKilledAt, 'b'));
    for (const char* source : {"big.bin", "tree"}) {
        const std::optional<int> ended = test_support::KilledAtFileSize(
            kKilledAt, [&] { MoveFileNoReplace(Path(source), Path(std::string("other/") + source)); });
        ASSERT_TRUE(ended.has_value()) << "the move did not end within two minutes";
        ASSERT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL) << source << " was not killed: " << *ended;
        const std::vector<std::string> left = Names("other");
        ASSERT_EQ(left.size(), 1u) << "the killed move left its partial copy, the one before it none";
        EXPECT_EQ(std::filesystem::is_directory(Native("other/" + left[0])), std::string(source) == "tree");
    }
    const std::vector<std::string> partial = Names("other");

    const pid_t dead = test_support::GonePid();
    ASSERT_GT(dead, 0);
    const std::string d = std::to_string(dead);
    const std::string prefix = "other/.~yimingfang-";
    Write(prefix + "copy-" + d + "-1-00000000.tmp", "another's, at a dead copy's name");
    Write(prefix + "copy-" + d + "-2-00000000.tmp/sub/half", "another's folder");
    Write(prefix + "copy-" + std::to_string(getpid()) + "-3-00000000.tmp", "this run's");
    Write(prefix + "copy-1-4-00000000.tmp", "a live writer's");
    Write(prefix + d + "-5-00000000.tmp", "a file on its way to a new name");
    Write(prefix + "save-" + d + "-6-00000000.tmp", "the saves' own");
    const std::vector<std::string> all = Names("other");
    std::vector<std::string> kept;
    std::set_difference(all.begin(), all.end(), partial.begin(), partial.end(), std::back_inserter(kept));
    ASSERT_EQ(kept.size(), 6u);
    kept.push_back("a.txt");
    std::sort(kept.begin(), kept.end());
    Write("a.txt", "moved");
    TakeRemovedPartialCopies();

    ASSERT_TRUE(MoveFileNoReplace(Path("a.txt"), Path("other/a.txt")).Ok());
    EXPECT_EQ(TakeRemovedPartialCopies(), 1);
    EXPECT_EQ(Names("other"), kept);
    EXPECT_EQ(Read("other/a.txt"), "moved");
    EXPECT_EQ(Read("big.bin").size(), 4 * kKilledAt) << "a killed move keeps its source";
    EXPECT_EQ(Read("tree/sub/big.bin").size(), 4 * kKilledAt);
}

// A move across file systems killed part way through a folder leaves its
// partial tree; what someone put inside it meanwhile (a folder of files, a
// link) is no part of the copy: the next move's sweep removes the copy's own
// files from the tree and leaves those, and with them the tree, uncounted.
// Where files keep no marks (ramfs) the sweep removes nothing at all.
TEST_F(MountedFiles, ASweepRemovesOnlyWhatAKilledMoveMadeInsideItsTree) {
    constexpr rlim_t kKilledAt = 64 << 10;
    Write("tree/a.txt", "a");
    Write("tree/sub/big.bin", std::string(4 * kKilledAt, 'b'));
    MakeFolder("marks");
    ASSERT_TRUE(mounts.Tmpfs(Native("marks"), "1m"));
    MakeFolder("plain");
    ASSERT_TRUE(mounts.Ramfs(Native("plain")));
    for (const std::string folder : {"marks", "plain"}) {
        SCOPED_TRACE(folder);
        const std::optional<int> ended =
            test_support::KilledAtFileSize(kKilledAt, [&] { MoveFileNoReplace(Path("tree"), Path(folder + "/tree")); });
        ASSERT_TRUE(ended && WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL) << ended.value_or(-1);
        const std::vector<std::string> left = Names(folder);
        ASSERT_EQ(left.size(), 1u);
        const std::string partial = folder + "/" + left[0];
        const std::vector<std::string> copied = Names(partial + "/sub");
        ASSERT_FALSE(copied.empty()) << "the kill came part way through sub/big.bin";
        if (folder == "marks") {
            Write(partial + "/sub/theirs/keep.txt", "put inside by someone");
            ASSERT_EQ(symlink("../a.txt", Native(partial + "/sub/link").c_str()), 0);
        }
        Write("b.txt", "moved");
        TakeRemovedPartialCopies();

        ASSERT_TRUE(MoveFileNoReplace(Path("b.txt"), Path(folder + "/b.txt")).Ok());
        EXPECT_EQ(TakeRemovedPartialCopies(), 0);
        EXPECT_EQ(Names(folder), (std::vector<std::string>{left[0], "b.txt"}));
        if (folder == "marks") {
            EXPECT_EQ(Names(partial), std::vector<std::string>{"sub"});
            EXPECT_EQ(Names(partial + "/sub"), (std::vector<std::string>{"link", "theirs"}));
            EXPECT_EQ(Read(partial + "/sub/theirs/keep.txt"), "put inside by someone");
        } else {
            EXPECT_EQ(Names(partial + "/sub"), copied) << "nothing is swept where nothing is marked";
        }
    }
}

// A folder moved or copied to another file system, and moved back, carries
// nothing of the program's once the act is done: no entry of it, at any
// depth, has an attribute of ours, whatever road the act took. The user
// runs each act on a team folder of another user's, holding entries only
// others may read (so their copies are the user's, which the user may not
// read) beside entries of the user's own, read-only ones among them.
TEST_F(MountedFiles, AFolderMovedOrCopiedAcrossDisksKeepsNoMarkOfTheProgram) {
    constexpr uid_t kUser = 65534, kOther = 65533;
    MakeFolder("away");
    ASSERT_TRUE(mounts.Tmpfs(Native("away"), "4m"));
    for (const std::string folder : {"here", "away/there"}) {
        MakeFolder(folder);
        ASSERT_EQ(chown(Native(folder).c_str(), kUser, kUser), 0);
    }
    // Every entry below `top` that carries an attribute of ours, with its names.
    const auto marked = [&](const std::string& top) {
        std::vector<std::string> found;
        const auto look = [&](const std::string& path) {
            char names[4096];
            const ssize_t n = llistxattr(path.c_str(), names, sizeof names);
            for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
                if (std::string_view(names + at).starts_with("user.yimingfang"))
                    found.push_back(path + " " + (names + at));
            }
        };
        look(Native(top));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(top)))
            look(entry.path().string());
        return found;
    };
    const auto build = [&](const std::string& at) {
        const auto give = [&](const std::string& name, uid_t owner, mode_t mode) {
            ASSERT_EQ(lchown(Native(at + "/team/" + name).c_str(), owner, owner), 0) << name;
            ASSERT_EQ(chmod(Native(at + "/team/" + name).c_str(), mode), 0) << name;
        };
        Write(at + "/team/a.txt", "a");
        Write(at + "/team/sub/deeper/d.txt", "d");
        MakeFolder(at + "/team/sub/empty");
        Write(at + "/team/box/in.txt", "only others read this");
        Write(at + "/team/theirs.txt", "theirs");
        Write(at + "/team/ro.txt", "read only");
        ASSERT_EQ(symlink("a.txt", Native(at + "/team/link").c_str()), 0);
        ASSERT_EQ(lchown(Native(at + "/team/link").c_str(), kUser, kUser), 0);
        for (const char* name : {"a.txt", "sub", "sub/deeper", "sub/deeper/d.txt", "sub/empty"})
            give(name, kUser, std::string_view(name).ends_with(".txt") ? 0644 : 0755);
        give("ro.txt", kUser, 0444);
        give("sub/empty", kUser, 0555);
        give("box/in.txt", kOther, 0066);
        give("box", kOther, 0077);
        give("theirs.txt", kOther, 0066);
        give("", kOther, 0777);
    };
    struct Road {
        const char* what;
        bool move;
        bool held;              // through FolderHandle, else by paths
        bool sandboxed = false; // a filter refuses removexattrat (EPERM), as an allow-list does
    } const roads[] = {
        {"moved by its path", true, false},
        {"moved from a held folder", true, true},
        {"copied by its path", false, false},
        {"copied from a held folder", false, true},
        {"moved by its path in a sandbox", true, false, true},
    };
    const auto act = [&](const Road& road, const std::string& from, const std::string& to) {
        return test_support::AsOtherUser(
            kUser,
            [&] {
                if (road.sandboxed) {
                    constexpr std::uint32_t kRemoveXattrAt = 466;
                    sock_filter program[] = {
                        {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
                        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, kRemoveXattrAt},
                        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | EPERM},
                        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
                    };
                    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
                    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0)
                        return 4;
                }
                const std::filesystem::path source(Native(from)), target(Native(to));
                FileResult result;
                if (!road.held) {
                    result = road.move ? MoveFileNoReplace(Path(from), Path(to))
                                       : TransferNoReplace(Path(from), Path(to), false);
                } else {
                    FolderHandle out, in;
                    if (!out.Open(NativeToPath(source.parent_path().string())).Ok() ||
                        !in.Open(NativeToPath(target.parent_path().string())).Ok())
                        return 3;
                    result = in.TransferIn(out, NativeToPath(source.filename().string()).ToU16(),
                                           NativeToPath(target.filename().string()).ToU16(), road.move);
                }
                return result.Ok() ? 0 : 10 + static_cast<int>(result.status);
            },
            std::chrono::seconds(60));
    };
    for (const Road& road : roads) {
        for (const auto& [from, to] : {std::pair{"here", "away/there"}, std::pair{"away/there", "here"}}) {
            SCOPED_TRACE(std::string(road.what) + " from " + from + " to " + to);
            for (const std::string folder : {"here", "away/there"}) {
                std::filesystem::remove_all(Native(folder + "/team"));
                std::filesystem::remove_all(Native(folder + "/moved"));
            }
            build(from);
            const std::string moved = std::string(to) + "/moved";
            const std::optional<int> ended = act(road, std::string(from) + "/team", moved);
            ASSERT_TRUE(ended && WIFEXITED(*ended)) << ended.value_or(-1);
            EXPECT_EQ(WEXITSTATUS(*ended), 0);
            EXPECT_EQ(Read(moved + "/box/in.txt"), "only others read this");
            EXPECT_EQ(Read(moved + "/theirs.txt"), "theirs");
            EXPECT_EQ(Read(moved + "/sub/deeper/d.txt"), "d");
            EXPECT_TRUE(std::filesystem::is_directory(Native(moved + "/sub/empty")));
            EXPECT_EQ(Exists(std::string(from) + "/team"), !road.move);
            EXPECT_EQ(marked(moved), std::vector<std::string>{});
            for (const auto& [name, mode] : {std::pair{"box", 0077u}, std::pair{"box/in.txt", 0066u},
                                             std::pair{"ro.txt", 0444u}, std::pair{"sub/empty", 0555u}}) {
                struct stat st {};
                ASSERT_EQ(lstat(Native(moved + "/" + name).c_str(), &st), 0) << name;
                EXPECT_EQ(st.st_mode & 07777, mode) << name << " keeps its source's mode";
                EXPECT_EQ(st.st_uid, kUser) << name;
            }
        }
    }
}

// Where files keep no user attributes, a save cannot mark its temporary as
// its own unfinished write: saves work there all the same, and the sweep
// removes no temporary, since it cannot tell a killed save's own from a file
// an exchange put at its name.
TEST_F(MountedFiles, WhereFilesKeepNoMarkSavesWorkAndTheSweepRemovesNothing) {
    MakeFolder("plain");
    ASSERT_TRUE(mounts.Ramfs(Native("plain")));
    Write("plain/page.txt", "old");
    ASSERT_NE(setxattr(Native("plain/page.txt").c_str(), "user.probe", "1", 1, 0), 0);
    ASSERT_EQ(errno, EOPNOTSUPP) << "the file system keeps user attributes: the test means nothing here";
    // A save killed while it writes, and a file at a dead writer's temporary's name.
    // A save that never reaches the limit is killed here and fails below.
    pid_t child = -1;
    const std::optional<int> ended = test_support::KilledAtFileSize(
        4096, [&] { WriteFileAtomically(Path("plain/page.txt"), std::string(1 << 20, 'n')); }, &child);
    ASSERT_TRUE(ended.has_value()) << "the save did not end within two minutes";
    const int status = *ended;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed: " << status;
    const std::string swappedIn = ".~yimingfang-save-" + std::to_string(child) + "-99-00000000.tmp";
    Write("plain/" + swappedIn, "a user's");

    const NamedFile read = LookUpName(Path("plain/page.txt"));
    EXPECT_TRUE(WriteFileAtomicallyIfStill(Path("plain/page.txt"), "checked", read).Ok());
    EXPECT_EQ(Read("plain/page.txt"), "checked");
    EXPECT_TRUE(WriteFileAtomically(Path("plain/settings.ini"), std::string_view("new")).Ok());
    EXPECT_EQ(Read("plain/settings.ini"), "new");
    EXPECT_EQ(Read("plain/" + swappedIn), "a user's");
    EXPECT_EQ(Names("plain").size(), 4u) << "the killed save's temporary, the file at a temporary's name, two saved";
}

// A copy or move that runs out of room never leaves a truncated file under a
// real name, at the top or deep inside a folder: a file is whole or absent.
// A folder copy goes on past what fails and says it kept whole files only; a
// move leaves the target as it was and the source whole.
TEST_F(MountedFiles, AFullDiskLeavesNoTruncatedFileUnderARealName) {
    const std::string one(1024, '1');
    const std::string two(3'000'000, '2');
    struct Case {
        const char* name;
        const char* source; // below "src"
        bool move;
        FileStatus status;
        bool targetStays; // the target name holds what was copied whole
    } const cases[] = {
        {"folder copy", "tree", false, FileStatus::PartlyCopied, true},
        {"folder move", "tree", true, FileStatus::NoSpace, false},
        {"file copy", "tree/sub/two.bin", false, FileStatus::NoSpace, false},
        {"file move", "tree/sub/two.bin", true, FileStatus::NoSpace, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Native("src"));
        Write("src/tree/one.txt", one);
        Write("src/tree/sub/two.bin", two);
        Write("src/tree/sub/three.txt", "3");
        const std::string full = "full" + std::to_string(++k);
        MakeFolder(full);
        ASSERT_TRUE(mounts.Tmpfs(Native(full), "1m"));
        const std::string name = std::filesystem::path(c.source).filename().string();

        const FileResult result =
            TransferNoReplace(Path(std::string("src/") + c.source), Path(full + "/" + name), c.move);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.errorNumber, ENOSPC);
        // Every file under a real name is whole, and none of ours is left half written.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(full))) {
            const std::string relative = std::filesystem::relative(entry.path(), Native(full)).string();
            EXPECT_EQ(entry.path().filename().string().rfind(".~yimingfang-", 0), std::string::npos) << relative;
            if (entry.is_regular_file()) {
                const std::string origin = name == "tree" ? "src/" + relative : std::string("src/") + c.source;
                // Sizes, not megabytes of bytes, in the message.
                const std::string copied = Read(full + "/" + relative), whole = Read(origin);
                EXPECT_TRUE(copied == whole)
                    << relative << " is not whole: " << copied.size() << " of " << whole.size() << " bytes";
            }
        }
        EXPECT_FALSE(Exists(full + "/tree/sub/two.bin"));
        EXPECT_EQ(Exists(full + "/" + name), c.targetStays);
        if (c.targetStays) {
            // The room two.bin's leftovers gave back took the small files.
            EXPECT_TRUE(Read(full + "/tree/one.txt") == one);
            EXPECT_EQ(Read(full + "/tree/sub/three.txt"), "3");
        }
        EXPECT_TRUE(Read("src/tree/sub/two.bin") == two) << "the source stays whole";
        EXPECT_TRUE(Read("src/tree/one.txt") == one);
    }
}

// A move between held folders on two file systems of a folder that cannot be
// read whole fails and leaves nothing under the target name, even where what
// it copied cannot be taken back (a read-only folder): the source stays whole.
TEST_F(MountedFiles, AFailedMoveBetweenHeldFoldersLeavesNothingUnderTheTargetName) {
    Write("src/tree/a.txt", "a");
    Write("src/tree/ro/b.txt", "b");
    Write("src/tree/zz-locked/c.txt", "c");
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    ASSERT_EQ(lchown(m_root.c_str(), 65534, 65534), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    ASSERT_EQ(chmod(Native("src/tree/ro").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Native("src/tree/zz-locked").c_str(), 0), 0);
    {
        Unprivileged nobody;
        FolderHandle from;
        FolderHandle into;
        ASSERT_TRUE(from.Open(Path("src")).Ok());
        ASSERT_TRUE(into.Open(Path("other")).Ok());
        const FileResult result = into.TransferIn(from, u"tree", u"tree", true);
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.errorNumber, EACCES);
    }
    EXPECT_FALSE(Exists("other/tree"));
    for (const std::string& name : Names("other"))
        EXPECT_EQ(name.rfind(".~yimingfang-copy-", 0), 0u) << name << ": only a marked partial copy may stay";
    EXPECT_EQ(Read("src/tree/a.txt"), "a");
    EXPECT_EQ(Read("src/tree/ro/b.txt"), "b");
    EXPECT_EQ(Read("src/tree/zz-locked/c.txt"), "c");
}

// A move to another file system whose source cannot all go. One that may not
// leave its folder (a folder the user may not write, a read-only mount) is
// refused before anything is copied, a folder as a file, by a path or
// between held folders: the target gets nothing. A folder holding a mount
// is copied whole, keeps the mount, and says the copy was made and why the
// source stays.
TEST_F(MountedFiles, AMoveWhoseSourceCannotGoIsRefusedFirstOrSaysWhyItStays) {
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    Write("locked/tree/a.txt", "locked a");
    Write("locked/file.txt", "locked file");
    Write("rosrc/tree/a.txt", "read-only a");
    Write("rosrc/file.txt", "read-only file");
    MakeFolder("ro");
    ASSERT_TRUE(mounts.ReadOnlyBind(Native("rosrc"), Native("ro")));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Native("locked")))
        ASSERT_EQ(chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644), 0);
    ASSERT_EQ(chmod(Native("locked").c_str(), 0555), 0); // the user may read it, not take from it
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);

    struct Case {
        const char* name;
        const char* source; // below the test's folder
        bool unprivileged;
        bool held; // between held folders, as the lists move, else by paths
        int error;
        const char16_t* reason;
    } const cases[] = {
        {"a folder in a folder the user may not write", "locked/tree", true, false, EACCES, u"没有权限"},
        {"the same between held folders", "locked/tree", true, true, EACCES, u"没有权限"},
        {"a file there", "locked/file.txt", true, true, EACCES, u"没有权限"},
        {"a folder on a read-only mount", "ro/tree", false, false, EROFS, u"文件系统只读"},
        {"the same between held folders", "ro/tree", false, true, EROFS, u"文件系统只读"},
        {"a file there", "ro/file.txt", false, true, EROFS, u"文件系统只读"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.source);
        const std::string name = std::filesystem::path(c.source).filename().string();
        const std::string folder = std::filesystem::path(c.source).parent_path().string();
        FileResult result;
        {
            std::optional<Unprivileged> nobody;
            if (c.unprivileged)
                nobody.emplace();
            if (c.held) {
                FolderHandle from;
                FolderHandle into;
                ASSERT_TRUE(from.Open(Path(folder)).Ok());
                ASSERT_TRUE(into.Open(Path("other")).Ok());
                result = into.TransferIn(from, NativeToPath(name).View(), NativeToPath(name).View(), true);
            } else {
                result = MoveFileNoReplace(Path(c.source), Path("other/" + name));
            }
        }
        EXPECT_EQ(result.errorNumber, c.error);
        EXPECT_EQ(FileFailureReason(result), CWString(c.reason));
        EXPECT_EQ(Names("other"), std::vector<std::string>{}) << "nothing is copied";
        EXPECT_TRUE(Exists(c.source));
    }
    EXPECT_EQ(Read("locked/tree/a.txt"), "locked a");
    EXPECT_EQ(Read("ro/file.txt"), "read-only file");

    // A mount inside stays where it is: the copy is whole, and the move says so.
    Write("tree/a.txt", "a");
    MakeFolder("tree/mnt");
    ASSERT_TRUE(mounts.Tmpfs(Native("tree/mnt"), "1m"));
    Write("tree/mnt/m.txt", "mounted");
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "between held folders" : "by paths");
        FileResult result;
        if (held) {
            FolderHandle from;
            FolderHandle into;
            ASSERT_TRUE(from.Open(Path("")).Ok());
            ASSERT_TRUE(into.Open(Path("other")).Ok());
            result = into.TransferIn(from, u"tree", u"moved", true);
        } else {
            result = MoveFileNoReplace(Path("tree"), Path("other/moved"));
        }
        EXPECT_EQ(result.status, FileStatus::SourceKept);
        EXPECT_EQ(FileFailureReason(result), CWString(u"已复制到新位置，但原文件无法删除（原文件夹里有挂载点）"));
        EXPECT_EQ(Read("other/moved/a.txt"), "a");
        EXPECT_EQ(Read("other/moved/mnt/m.txt"), "mounted");
        EXPECT_EQ(Read("tree/mnt/m.txt"), "mounted") << "the mount stays";
        std::filesystem::remove_all(Native("other/moved"));
        Write("tree/a.txt", "a");
    }
}

// A folder holding two names of one file moves to another file system whole
// and says so: the removal of the first name changes the file as the second
// name shows it, and that change is the move's own.
TEST_F(MountedFiles, AFolderHoldingTwoNamesOfOneFileMovesWhole) {
    MakeFolder("other");
    ASSERT_TRUE(mounts.Tmpfs(Native("other"), "1m"));
    Write("tree/a.txt", "both");
    ASSERT_EQ(link(Native("tree/a.txt").c_str(), Native("tree/b.txt").c_str()), 0);
    const FileResult result = MoveFileNoReplace(Path("tree"), Path("other/tree"));
    EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
    EXPECT_EQ(Read("other/tree/a.txt"), "both");
    EXPECT_EQ(Read("other/tree/b.txt"), "both");
    EXPECT_FALSE(Exists("tree"));
}

// Two disks (two sticks, a cloned image, another user's disk) each with a
// file and a folder alike in inode number, kind, size and times: two
// entries. Neither file is the other, and a folder moves or copies into its
// look-alike, by a held folder or by its path.
TEST_F(MountedFiles, EntriesOnlyAlikeOnTwoDisksAreTwo) {
    for (const char* disk : {"mine", "theirs"}) {
        MakeFolder(disk);
        ASSERT_TRUE(mounts.Tmpfs(Native(disk), "1m"));
    }
    MakeFolder("mine/ov");
    MakeFolder("theirs/ov");
    ASSERT_TRUE(test_support::MakeLookAlikeFiles(Native("mine/ov/x.txt"), Native("theirs/ov/x.txt"), "the user's own",
                                                 std::string(14, '\0')));
    FolderHandle mineOv, theirsOv;
    ASSERT_TRUE(mineOv.Open(Path("mine/ov")).Ok());
    ASSERT_TRUE(theirsOv.Open(Path("theirs/ov")).Ok());
    EXPECT_EQ(theirsOv.OverlapWith(u"x.txt", mineOv, u"x.txt").status, FileStatus::Ok);
    EXPECT_EQ(mineOv.OverlapWith(u"x.txt", theirsOv, u"x.txt").status, FileStatus::Ok);

    struct Case {
        const char* what;
        bool move;
        bool held; // by held folders, else by paths
    } const cases[] = {
        {"copied", false, true},
        {"moved", true, true},
        {"moved by its path", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Native("mine/proj"));
        std::filesystem::remove_all(Native("theirs/dest"));
        ASSERT_TRUE(test_support::MakeOfOneNumber(Native("mine/proj"), Native("theirs/dest"), true));
        Write("mine/proj/a.txt", "a");
        Write("theirs/dest/b.txt", "b");
        ASSERT_TRUE(test_support::LookAlikeTimes(Native("mine/proj"), Native("theirs/dest")));
        FileResult result;
        if (c.held) {
            FolderHandle from, into;
            ASSERT_TRUE(from.Open(Path("mine")).Ok());
            ASSERT_TRUE(into.Open(Path("theirs/dest")).Ok());
            EXPECT_EQ(into.OverlapWith(u"proj", from, u"proj").status, FileStatus::Ok);
            result = into.TransferIn(from, u"proj", u"proj", c.move);
        } else {
            result = MoveFileNoReplace(Path("mine/proj"), Path("theirs/dest/proj"));
        }
        EXPECT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
        EXPECT_EQ(Read("theirs/dest/proj/a.txt"), "a");
        EXPECT_EQ(Read("theirs/dest/b.txt"), "b");
        EXPECT_EQ(Exists("mine/proj"), !c.move);
    }
}

// A sparse file (a disk image that uses next to no room) moved or copied to
// a small disk takes its holes along: it arrives whole, using about the
// room its data does, where copying its holes as zeros would fill the disk.
TEST_F(MountedFiles, ASparseFileIsMovedAndCopiedWithItsHoles) {
    constexpr off_t kLength = off_t{64} << 20; // more than both disks hold
    MakeFolder("small");
    ASSERT_TRUE(mounts.Tmpfs(Native("small"), "1m"));
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const std::string name = move ? "moved.img" : "copied.img";
        Write("disk.img", "");
        {
            const int fd = open(Native("disk.img").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, "boot", 4, 0), 4);
            ASSERT_EQ(pwrite(fd, "middle", 6, kLength / 2), 6);
            ASSERT_EQ(ftruncate(fd, kLength), 0); // a hole at the end too
            close(fd);
        }
        const FileResult result = TransferNoReplace(Path("disk.img"), Path("small/" + name), move);
        ASSERT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
        EXPECT_EQ(Exists("disk.img"), !move);
        struct stat st {};
        ASSERT_EQ(stat(Native("small/" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, kLength);
        EXPECT_LE(st.st_blocks * 512, 256 << 10) << "the holes were written as data";
        const int fd = open(Native("small/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char bytes[8] = {};
        EXPECT_EQ(pread(fd, bytes, 4, 0), 4);
        EXPECT_EQ(std::string(bytes, 4), "boot");
        EXPECT_EQ(pread(fd, bytes, 8, kLength / 2 - 1), 8);
        EXPECT_EQ(std::string(bytes, 8), std::string("\0middle\0", 8));
        EXPECT_EQ(pread(fd, bytes, 8, kLength - 8), 8);
        EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
        close(fd);
        std::filesystem::remove(Native("disk.img"));
    }
}

} // namespace
