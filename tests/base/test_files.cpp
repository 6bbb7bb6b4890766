#include "base/DesktopEntry.h"
#include "base/FileContent.h"
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/KnownFolders.h"
#include "base/NameClaims.h"
#include "base/OleDate.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrintFileResult.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The program's own files (the notes of names a move claims) go to a folder of the test's.
        m_program = (std::filesystem::temp_directory_path() / "rg-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(m_program.data()), nullptr);
        SetProgramFolderForTests(NativeToPath(m_program));
    }
    void TearDown() override {
        SetProgramFolderForTests(CWString());
        chmod(m_root.c_str(), 0700);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        std::filesystem::remove_all(m_program, ignored);
    }

    // Native path of a name inside the folder (bytes as given).
    std::string Native(const std::string& name) const { return m_root + "/" + name; }
    CWString Path(std::u16string_view name) const { return NativeToPath(m_root) + u"/" + name; }

    void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
        const int fd = open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    std::string Read(const std::string& name) const {
        std::string bytes;
        const int fd = open(Native(name).c_str(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<size_t>(n));
        close(fd);
        return bytes;
    }
    bool Exists(const std::string& name) const {
        struct stat st {};
        return lstat(Native(name).c_str(), &st) == 0;
    }
    void MakeFolder(const std::string& name) const { ASSERT_EQ(mkdir(Native(name).c_str(), 0755), 0) << name; }
    void MakeLink(const std::string& target, const std::string& name) const {
        ASSERT_EQ(symlink(target.c_str(), Native(name).c_str()), 0) << name;
    }
    // Names in the folder, sorted.
    std::vector<std::string> Names(const std::string& folder = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? m_root : Native(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A new folder on another file system than the temporary folder (/dev/shm
    // usually is one); empty when there is none.
    std::string OtherFileSystemFolder() const {
        std::string other = "/dev/shm/rg-files-XXXXXX";
        if (mkdtemp(other.data()) == nullptr)
            return {};
        struct stat a {
        }, b{};
        stat(m_root.c_str(), &a);
        stat(other.c_str(), &b);
        if (a.st_dev == b.st_dev) {
            rmdir(other.c_str());
            return {};
        }
        return other;
    }

    // Moves the test's folder to where files keep user attributes: the build
    // folder when the temporary folder's refuse them (tmpfs before Linux 6.6).
    void UseFolderWhereFilesTakeMarks() {
        if (TakesUserAttributes(m_root))
            return;
        TearDown();
        std::string pattern = (std::filesystem::current_path() / "rg-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_TRUE(TakesUserAttributes(m_root)) << "neither the temporary nor the build folder keeps user attributes";
    }
    static bool TakesUserAttributes(const std::string& folder) {
        const std::string probe = folder + "/probe";
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool takes = fd >= 0 && fsetxattr(fd, "user.probe", "1", 1, 0) == 0;
        if (fd >= 0)
            close(fd);
        unlink(probe.c_str());
        return takes;
    }
    // Puts on a hand-made temporary the mark a save gives its own while it writes them.
    void MarkAsUnfinished(const std::string& name) const {
        ASSERT_EQ(setxattr(Native(name).c_str(), "user.yimingfang.unfinished", "1", 1, 0), 0) << name;
    }

    std::string m_root;
    std::string m_program; // the program folder
};

TEST(FileNameCodec, RoundTripsEveryNameOnDisk) {
    struct Row {
        const char* what;
        std::string bytes;
        std::u16string text;
    };
    const Row rows[] = {
        {"ascii", "a.txt", u"a.txt"},
        {"chinese", "\xE6\x94\xB9\xE5\x90\x8D", u"改名"},
        {"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"latin1 byte", "caf\xE9", u"caf\xDCE9"},
        {"truncated sequence", "a\xE6\x94", u"a\xDCE6\xDC94"},
        {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"empty", "", u""},
    };
    // The buffer form is fed the rows one after another, each into what the
    // one before left, longer or shorter.
    std::string reused = "a name longer than any row below";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(NativeToPath(row.bytes), CWString(row.text));
        EXPECT_EQ(PathToNative(row.text), row.bytes);
        PathToNative(row.text, reused);
        EXPECT_EQ(reused, row.bytes);
    }
}

TEST_F(FilesTest, MoveOntoAnExistingNameFailsAndKeepsBothFiles) {
    Write("a.txt", "first");
    Write("b.txt", "second");
    const FileResult result = MoveFileNoReplace(Path(u"a.txt"), Path(u"b.txt"));
    EXPECT_EQ(result.status, FileStatus::AlreadyExists);
    EXPECT_EQ(Read("a.txt"), "first");
    EXPECT_EQ(Read("b.txt"), "second");
}

TEST_F(FilesTest, MoveOntoItselfFailsWithoutHarm) {
    Write("a.txt", "bytes");
    EXPECT_EQ(MoveFileNoReplace(Path(u"a.txt"), Path(u"a.txt")).status, FileStatus::SameFile);
    EXPECT_EQ(MoveFileNoReplace(Path(u"a.txt"), NativeToPath(m_root) + u"//a.txt").status, FileStatus::SameFile);
    EXPECT_EQ(Read("a.txt"), "bytes");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(FilesTest, MoveCreatesNothingWhenTheSourceIsMissing) {
    EXPECT_EQ(MoveFileNoReplace(Path(u"none"), Path(u"b")).status, FileStatus::NotFound);
    EXPECT_TRUE(Names().empty());
}

TEST_F(FilesTest, CopyWithoutOverwriteLeavesTheTargetAlone) {
    Write("a.txt", "new bytes");
    Write("b.txt", "old");
    EXPECT_EQ(CopyFileTo(Path(u"a.txt"), Path(u"b.txt"), true).status, FileStatus::AlreadyExists);
    EXPECT_EQ(Read("b.txt"), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"})); // no temporary left behind
}

TEST_F(FilesTest, CopyWithOverwriteReplacesAndKeepsModeAndTime) {
    Write("a.txt", "new bytes", 0640);
    Write("b.txt", "old");
    const struct timespec times[2] = {{1000000000, 0}, {1500000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("a.txt").c_str(), times, 0), 0);

    ASSERT_TRUE(CopyFileTo(Path(u"a.txt"), Path(u"b.txt"), false));
    ASSERT_TRUE(CopyFileTo(Path(u"a.txt"), Path(u"c.txt"), true));
    for (const char* name : {"b.txt", "c.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(name), "new bytes");
        struct stat st {};
        ASSERT_EQ(stat(Native(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
        EXPECT_EQ(st.st_mtim.tv_nsec, 250000000);
    }
    EXPECT_TRUE(CopyFileTo(Path(u"a.txt"), Path(u"a.txt"), false)); // onto itself: nothing changes
    EXPECT_EQ(Read("a.txt"), "new bytes");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(FilesTest, CaseOnlyRenameKeepsTheFile) {
    Write("a.txt", "bytes");
    ASSERT_TRUE(RenameNoReplace(Path(u"a.txt"), u"A.txt"));
    EXPECT_EQ(Names(), std::vector<std::string>{"A.txt"});
    EXPECT_EQ(Read("A.txt"), "bytes");
}

// a.txt and A.txt as two links of one file look like one entry seen through a
// case-insensitive mount: the rename goes through a temporary name, its second
// step fails, and the file gets its old name back.
TEST_F(FilesTest, CaseOnlyRenameThatCannotFinishPutsTheNameBack) {
    Write("a.txt", "bytes");
    ASSERT_EQ(link(Native("a.txt").c_str(), Native("A.txt").c_str()), 0);
    EXPECT_EQ(RenameNoReplace(Path(u"a.txt"), u"A.txt").status, FileStatus::AlreadyExists);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.txt", "a.txt"}));
    EXPECT_EQ(Read("a.txt"), "bytes");
}

TEST_F(FilesTest, InvalidNewNamesFailAndKeepTheFile) {
    Write("a.txt", "bytes");
    MakeFolder("b");
    struct Row {
        const char* what;
        std::u16string name;
    };
    const Row rows[] = {
        {"empty", u""},
        {"dot", u"."},
        {"dot dot", u".."},
        {"slash", u"b/a.txt"},
        {"256 bytes", std::u16string(256, u'n')},
        {"258 bytes in 86 characters",
         [] {
             std::u16string s;
             for (int i = 0; i < 86; ++i)
                 s += u'名';
             return s;
         }()},
        {"embedded NUL", std::u16string(u"a\0b", 3)},
        {"tab", u"a\tb"},
        {"line feed", u"a\nb"},
        {"unit separator", u"a\x1F"
                           u"b"},
        {"DEL", u"a\x7F"
                u"b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(IsValidNewName(row.name));
        EXPECT_EQ(RenameNoReplace(Path(u"a.txt"), row.name).status, FileStatus::InvalidName);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b"}));
        EXPECT_EQ(Read("a.txt"), "bytes");
    }
    EXPECT_TRUE(IsValidNewName(std::u16string(255, u'n')));
    // Visible neighbours of the control characters are ordinary names.
    for (const std::u16string_view name : {u" a", u"a~b",
                                           u"a\x80"
                                           u"b",
                                           u"a\uFFFD", u"a␉b"}) {
        EXPECT_TRUE(IsValidNewName(name));
    }
    EXPECT_EQ(MoveFileNoReplace(Path(u"a.txt"), Path(u"b/")).status, FileStatus::InvalidName);
}

TEST_F(FilesTest, NameThatIsNotUtf8ListsMovesAndMovesBack) {
    const std::string raw = "caf\xE9 \xFF.txt";
    Write(raw, "latin-1 name");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*.txt", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, CWString(u"caf\xDCE9 \xDCFF.txt"));
    EXPECT_EQ(entries[0].size, 12);

    const CWString listed = Path(entries[0].name.View());
    ASSERT_TRUE(MoveFileNoReplace(listed, Path(u"renamed.txt")));
    EXPECT_EQ(Names(), std::vector<std::string>{"renamed.txt"});
    ASSERT_TRUE(MoveFileNoReplace(Path(u"renamed.txt"), listed));
    EXPECT_EQ(Names(), std::vector<std::string>{raw});
    EXPECT_EQ(Read(raw), "latin-1 name");
}

TEST_F(FilesTest, ListingMatchesPatternsAsTheWindowsSearchDid) {
    const std::vector<std::string> all = {"a.txt", "B.TXT",    "c.jpg",  "D.JPG",   "abc",      "axc.md",
                                          "aXc",   "notes.md", "readme", ".hidden", "x.txt.bak"};
    for (const std::string& name : all)
        Write(name, "");
    MakeFolder("folder.md");
    struct Row {
        const char* what;
        std::u16string patterns;
        std::vector<std::string> expected;
    };
    std::vector<std::string> everything = all;
    everything.push_back("folder.md");
    std::sort(everything.begin(), everything.end());
    const Row rows[] = {
        {"two extensions, any case", u"*.TXT|*.jpg", {"B.TXT", "D.JPG", "a.txt", "c.jpg"}},
        {"question mark and star", u"a?c*", {"aXc", "abc", "axc.md"}},
        {"star dot star, names without a dot too", u"*.*", everything},
        {"plain star", u"*", everything},
        {"blanks and empty pieces", u" *.md | ", {"axc.md", "folder.md", "notes.md"}},
        {"final dot star matches no extension", u"readme.*", {"readme"}},
        {"repeated patterns list a name once", u"*.txt|*.TXT|a.*", {"B.TXT", "a.txt"}},
        {"empty list", u" | ", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<FolderEntry> entries;
        ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), row.patterns, entries));
        std::vector<std::string> names;
        for (const FolderEntry& e : entries)
            names.push_back(e.name.ToUtf8());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.expected);
    }
}

TEST_F(FilesTest, ListingGivesAttributesSizesAndKinds) {
    Write("data.bin", std::string(3000, 'x'));
    Write(".hidden", "h");
    Write("locked", "r", 0444);
    MakeFolder("sub");
    MakeLink("sub", "link");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*", entries));
    ASSERT_EQ(entries.size(), 5u);
    auto find = [&](std::u16string_view name) {
        return *std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == name; });
    };
    EXPECT_EQ(find(u"data.bin").size, 3000);
    EXPECT_EQ(find(u"data.bin").attributes, kAttrNormal);
    EXPECT_EQ(find(u".hidden").attributes, kAttrHidden);
    EXPECT_EQ(find(u"locked").attributes, kAttrReadOnly);
    EXPECT_EQ(find(u"sub").attributes, kAttrFolder);
    EXPECT_EQ(find(u"link").attributes, kAttrSymlink | kAttrLinkToFolder);

    ListOptions foldersOnly;
    foldersOnly.kind = ListKind::FoldersOnly;
    std::vector<FolderEntry> folders;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*", folders, foldersOnly));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, u"sub");

    ListOptions namesOnly;
    namesOnly.kind = ListKind::FilesOnly;
    namesOnly.details = false;
    std::vector<FolderEntry> files;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"*", files, namesOnly));
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].writeTime.ToOleDate(), kMissingFileTime); // not asked for

    EXPECT_EQ(ListFolderEntries(Path(u"missing"), u"*", files).status, FileStatus::NotFound);
    EXPECT_EQ(files.size(), 4u);
}

TEST_F(FilesTest, SymlinkLoopIsNeitherFollowedNorRecursed) {
    MakeFolder("d");
    Write("d/f.txt", "x");
    MakeLink(".", "d/self");
    MakeLink("..", "d/up");

    ListOptions foldersOnly;
    foldersOnly.kind = ListKind::FoldersOnly;
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolderEntries(Path(u"d"), u"*", entries, foldersOnly));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(GetPathAttributes(Path(u"d/self")), kAttrSymlink | kAttrLinkToFolder);

    ASSERT_TRUE(RemoveFolderTree(Path(u"d")));
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(std::filesystem::exists(m_root));
}

TEST_F(FilesTest, RemovingAFolderLeavesTheTargetsOfItsLinksAlone) {
    MakeFolder("outside");
    Write("outside/keep.txt", "keep");
    MakeFolder("doomed");
    MakeFolder("doomed/inner");
    Write("doomed/inner/gone.txt", "gone");
    MakeLink(Native("outside"), "doomed/inner/to-outside");
    MakeLink(Native("outside/keep.txt"), "doomed/file-link");

    ASSERT_TRUE(RemoveFolderTree(Path(u"doomed")));
    EXPECT_EQ(Names(), std::vector<std::string>{"outside"});
    EXPECT_EQ(Read("outside/keep.txt"), "keep");

    // A path that is itself a link loses only the link.
    MakeLink("outside", "alias");
    ASSERT_TRUE(RemoveFolderTree(Path(u"alias")));
    EXPECT_EQ(Names(), std::vector<std::string>{"outside"});
    EXPECT_EQ(Read("outside/keep.txt"), "keep");
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndKeepsMode) {
    Write("settings.ini", "old", 0600);
    ASSERT_TRUE(WriteFileAtomically(Path(u"settings.ini"), std::string_view("new content")));
    EXPECT_EQ(Read("settings.ini"), "new content");
    struct stat st {};
    ASSERT_EQ(stat(Native("settings.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteFileAtomically(Path(u"fresh.ini"), std::string_view("")));
    EXPECT_EQ(Read("fresh.ini"), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"fresh.ini", "settings.ini"}));
}

TEST_F(FilesTest, AtomicWriteKeepsTheOldFileWhenTheWriteFails) {
    Write("settings.ini", "old");
    // A file size limit makes the write itself fail, for root too.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const FileResult result = WriteFileAtomically(Path(u"settings.ini"), std::string(4096, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.status, FileStatus::NoSpace);
    EXPECT_EQ(Read("settings.ini"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(FilesTest, AtomicWriteIntoAReadOnlyFolderFails) {
    Write("settings.ini", "old", 0666);
    ASSERT_EQ(chmod(m_root.c_str(), 0555), 0);
    {
        Unprivileged user;
        EXPECT_EQ(WriteFileAtomically(Path(u"settings.ini"), std::string_view("new")).status, FileStatus::AccessDenied);
    }
    chmod(m_root.c_str(), 0700);
    EXPECT_EQ(Read("settings.ini"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(FilesTest, FileTimesComeBackAsLocalOleDates) {
    Write("a.txt", "x");
    // 2021-03-04 05:06:07.5 UTC is 13:06:07.5 in CST-8.
    const struct timespec times[2] = {{1614834367, 500000000}, {1614834367, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("a.txt").c_str(), times, 0), 0);
    const double expected = 44259 + (13 * 3600 + 6 * 60 + 7.5) / 86400.0;

    FileTimes got{};
    ASSERT_TRUE(GetPathTimes(Path(u"a.txt"), got));
    EXPECT_NEAR(got.write, expected, 1e-7);
    EXPECT_NEAR(got.access, expected, 1e-7);
    EXPECT_GT(got.creation, 44000); // birth or change time: now

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(m_root), u"a.txt", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].writeTime.ToOleDate(), expected, 1e-7);

    EXPECT_FALSE(GetPathTimes(Path(u"missing"), got));
    EXPECT_EQ(got.creation, kMissingFileTime);
    EXPECT_EQ(got.write, kMissingFileTime);
    EXPECT_EQ(got.access, kMissingFileTime);
}

// Files dated past what nanoseconds since 1970 hold in 64 bits (after 2262,
// before 1677) are listed and known like any other: their times held at
// the ends of the range, never the mark of a time not seen. A tmpfs keeps
// any time (ext4 none before 1901).
TEST_F(FilesTest, FilesDatedFarOutAreListedAndKnown) {
    std::string folder = "/dev/shm/rg-times-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        folder = m_root;
    struct Removed {
        std::string path;
        ~Removed() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const removed{folder == m_root ? std::string() : folder};
    struct Row {
        const char* name;
        std::time_t seconds;
        std::int64_t held;
    } const rows[] = {
        {"2300.txt", 10'413'792'000, INT64_MAX},                   // 2300-01-01
        {"1600.txt", -11'676'096'000, FileIdentity::kNotSeen + 1}, // 1600-01-01
    };
    for (const Row& row : rows) {
        const std::string path = folder + "/" + row.name;
        ASSERT_EQ(close(open(path.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
        const struct timespec times[2] = {{row.seconds, 5}, {row.seconds, 5}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        ASSERT_EQ(st.st_mtim.tv_sec, row.seconds) << "the file system did not keep the time";
    }
    std::vector<FolderEntry> entries;
    ListOptions options;
    options.identities = true;
    ASSERT_TRUE(ListFolderEntries(NativeToPath(folder), u"*", entries, options));
    ASSERT_EQ(entries.size(), 2u);
    FolderHandle held;
    ASSERT_TRUE(held.Open(NativeToPath(folder)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CWString path = NativeToPath(folder + "/" + row.name);
        const auto listed = std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
            return entry.name == NativeToPath(row.name);
        });
        ASSERT_NE(listed, entries.end());
        EXPECT_EQ(listed->identity.modifiedNs, row.held);
        FileIdentity entry;
        ASSERT_TRUE(GetEntryIdentity(path, entry));
        EXPECT_EQ(entry.modifiedNs, row.held);
        FileIdentity inFolder;
        ASSERT_TRUE(held.EntryIdentity(NativeToPath(row.name).View(), inFolder));
        EXPECT_EQ(inFolder.modifiedNs, row.held);
        EXPECT_EQ(inFolder, listed->identity);
        const NamedFile named = LookUpName(path);
        EXPECT_TRUE(named.file);
        EXPECT_EQ(named.modifiedNs, row.held);
    }
}

TEST_F(FilesTest, QueriesTellFilesFoldersAndLinksApart) {
    Write("f", "12345");
    MakeFolder("d");
    MakeLink("d", "ld");
    MakeLink("nowhere", "dangling");
    EXPECT_TRUE(PathIsFolder(Path(u"d")));
    EXPECT_TRUE(PathIsFolder(Path(u"ld")));
    EXPECT_FALSE(PathIsFolder(Path(u"f")));
    EXPECT_TRUE(PathExists(Path(u"dangling")));
    EXPECT_FALSE(PathExists(Path(u"missing")));
    EXPECT_EQ(GetPathSize(Path(u"f")), 5);
    EXPECT_EQ(GetPathSize(Path(u"missing")), -1);
    EXPECT_EQ(GetPathAttributes(Path(u"missing")), kInvalidAttributes);
    EXPECT_TRUE(IsSameFile(Path(u"d"), Path(u"ld")));
    EXPECT_FALSE(IsSameFile(Path(u"d"), Path(u"f")));

    ASSERT_TRUE(CreateFolderWithParents(Path(u"x/y/z")));
    EXPECT_TRUE(PathIsFolder(Path(u"x/y/z")));
    EXPECT_TRUE(CreateFolderWithParents(Path(u"x/y/z/")));
    EXPECT_EQ(CreateFolderWithParents(Path(u"f/sub")).status, FileStatus::NotAFolder);
    // A new folder is only ever one the caller made itself.
    EXPECT_TRUE(CreateNewFolder(Path(u"x/new/")));
    EXPECT_EQ(CreateNewFolder(Path(u"x/new")).status, FileStatus::AlreadyExists);
    EXPECT_EQ(CreateNewFolder(Path(u"dangling")).status, FileStatus::AlreadyExists);
    EXPECT_EQ(CreateNewFolder(Path(u"x/gone/new")).status, FileStatus::NotFound);
    EXPECT_EQ(RemoveFile(Path(u"d")).status, FileStatus::IsAFolder);
    EXPECT_TRUE(RemoveFile(Path(u"f")));
    EXPECT_FALSE(PathExists(Path(u"f")));
}

// Moves between two file systems go through copy and delete; the temporary
// folder and /dev/shm usually lie on different ones.
TEST_F(FilesTest, MoveAcrossFileSystemsCopiesTheTreeAndLinks) {
    const std::string other = OtherFileSystemFolder();
    if (other.empty())
        GTEST_SKIP() << "no /dev/shm on a file system of its own";
    MakeFolder("tree");
    MakeFolder("tree/sub");
    Write("tree/sub/f.txt", "payload", 0600);
    MakeLink("../sub", "tree/sub/loop");
    Write("single.txt", "one");
    const CWString otherPath = NativeToPath(other);

    EXPECT_TRUE(MoveFileNoReplace(Path(u"tree"), otherPath + u"/tree"));
    EXPECT_TRUE(MoveFileNoReplace(Path(u"single.txt"), otherPath + u"/single.txt"));
    Write("again.txt", "two");
    EXPECT_EQ(MoveFileNoReplace(Path(u"again.txt"), otherPath + u"/single.txt").status, FileStatus::AlreadyExists);

    EXPECT_EQ(Names(), std::vector<std::string>{"again.txt"});
    char link[64] = {};
    EXPECT_GT(readlink((other + "/tree/sub/loop").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "../sub");
    std::vector<std::string> moved;
    for (const auto& e : std::filesystem::directory_iterator(other))
        moved.push_back(e.path().filename().string());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"single.txt", "tree"})); // no temporary left behind
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A folder whose removal stops part way (a read-only sub-folder) after the
// copy: the target is complete and the source is reported as kept.
TEST_F(FilesTest, MoveAcrossFileSystemsReportsASourceItCouldNotRemove) {
    const std::string other = OtherFileSystemFolder();
    if (other.empty())
        GTEST_SKIP() << "no /dev/shm on a file system of its own";
    chmod(m_root.c_str(), 0777);
    chmod(other.c_str(), 0777);
    MakeFolder("tree");
    MakeFolder("tree/locked");
    Write("tree/locked/f.txt", "payload", 0644);
    Write("tree/loose.txt", "loose", 0644);
    chmod(Native("tree").c_str(), 0777);
    chmod(Native("tree/locked").c_str(), 0555);
    const CWString target = NativeToPath(other) + u"/tree";
    FileResult result;
    {
        Unprivileged user;
        result = MoveFileNoReplace(Path(u"tree"), target);
    }
    EXPECT_EQ(result.status, FileStatus::SourceKept);
    EXPECT_EQ(Read("tree/locked/f.txt"), "payload") << "what could not be removed stays";
    std::ifstream copied(other + "/tree/locked/f.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "payload");
    EXPECT_TRUE(std::filesystem::exists(other + "/tree/loose.txt"));
    chmod(Native("tree/locked").c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A move reads its source without giving it a new access time where the
// file is the user's own (a file it keeps shows the time it had), and reads
// a file of another owner, who alone may ask that, as any reader does.
TEST_F(FilesTest, MoveAcrossFileSystemsLeavesAccessTimesAloneAndReadsAnotherOwnersFiles) {
    const std::string other = OtherFileSystemFolder();
    ASSERT_FALSE(other.empty()) << "no /dev/shm on a file system of its own";
    ASSERT_EQ(chmod(m_root.c_str(), 0777), 0);
    ASSERT_EQ(chmod(other.c_str(), 0777), 0);
    {
        Unprivileged user;
        MakeFolder("own");
        MakeFolder("own/locked");
        Write("own/locked/kept.txt", "kept");
        Write("own/loose.txt", "loose");
        MakeFolder("shared");
    }
    Write("shared/roots.txt", "root's", 0644); // another owner's, readable by all
    // An access time older than the last write: any plain read sets it anew.
    const struct timespec times[2] = {{978307200, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("own/locked/kept.txt").c_str(), times, 0), 0);
    ASSERT_EQ(chmod(Native("own/locked").c_str(), 0555), 0);
    FileResult own;
    FileResult shared;
    {
        Unprivileged user;
        own = MoveFileNoReplace(Path(u"own"), NativeToPath(other) + u"/own");
        shared = MoveFileNoReplace(Path(u"shared"), NativeToPath(other) + u"/shared");
    }
    EXPECT_EQ(own.status, FileStatus::SourceKept) << "its locked folder's file cannot go";
    struct stat st {};
    ASSERT_EQ(stat(Native("own/locked/kept.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec) << "the move's read gave the kept file a new access time";
    EXPECT_EQ(Read("own/locked/kept.txt"), "kept");
    ASSERT_TRUE(shared.Ok()) << FileFailureReason(shared).ToUtf8();
    std::ifstream copied(other + "/shared/roots.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "root's");
    EXPECT_FALSE(std::filesystem::exists(Native("shared")));
    ASSERT_EQ(chmod(Native("own/locked").c_str(), 0755), 0);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// A moved tree's files keep their modes whatever masks the target puts on
// new files: the user's umask, or a default ACL on the target folder.
TEST_F(FilesTest, MoveAcrossFileSystemsKeepsEachFilesModeWhateverMasksNewFiles) {
    const std::string other = OtherFileSystemFolder();
    ASSERT_FALSE(other.empty()) << "no /dev/shm on a file system of its own";
    ASSERT_EQ(chmod(m_root.c_str(), 0777), 0);
    ASSERT_EQ(chmod(other.c_str(), 0777), 0);
    const mode_t modes[] = {0644, 0600, 0755, 0666, 0777, 0640, 0444, 0400, 0500};
    // As setfacl -d -m u::rwx,g::-,o::- writes it: version 2, then each
    // entry's tag, permissions and id (owner 1, group 4, others 0x20).
    const unsigned char defaultAcl[] = {2, 0, 0,    0,    1,    0,    7,    0, 0xff, 0xff, 0xff, 0xff, 4,    0,
                                        0, 0, 0xff, 0xff, 0xff, 0xff, 0x20, 0, 0,    0,    0xff, 0xff, 0xff, 0xff};
    int round = 0;
    for (const bool withAcl : {false, true}) {
        for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
            SCOPED_TRACE(std::string(withAcl ? "a default ACL" : "no ACL") + ", umask 0" + std::to_string(mask / 8) +
                         std::to_string(mask % 8));
            const std::string into = other + "/into" + std::to_string(++round);
            ASSERT_EQ(mkdir(into.c_str(), 0777), 0);
            ASSERT_EQ(chmod(into.c_str(), 0777), 0);
            if (withAcl) {
                ASSERT_EQ(setxattr(into.c_str(), "system.posix_acl_default", defaultAcl, sizeof defaultAcl, 0), 0)
                    << strerror(errno);
            }
            FileResult moved;
            {
                Unprivileged user; // the owner's own bits bind it: it must keep the copy its own to mark
                const mode_t was = umask(0);
                MakeFolder("tree");
                for (const mode_t mode : modes)
                    Write("tree/f" + std::to_string(mode), "x", mode);
                umask(mask);
                moved = MoveFileNoReplace(Path(u"tree"), NativeToPath(into) + u"/tree");
                umask(was);
            }
            ASSERT_TRUE(moved.Ok()) << FileFailureReason(moved).ToUtf8();
            for (const mode_t mode : modes) {
                struct stat st {};
                ASSERT_EQ(stat((into + "/tree/f" + std::to_string(mode)).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode) << "f" << mode;
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

// File systems that refuse RENAME_NOREPLACE, and hard links too: the
// fallbacks move files and folders and never replace what holds the name.
// A save replaces only what an ordinary write could change, and the new file
// keeps the old one's mode.
TEST_F(FilesTest, AtomicWriteRefusesAFileAnOrdinaryWriteCouldNotChange) {
    struct Row {
        const char* name;
        mode_t mode;
        bool written;
    };
    const Row rows[] = {
        {"read-only for all", 0444, false},
        {"read-only for the owner", 0400, false},
        {"writable for the owner", 0640, true},
        {"writable, executable", 0750, true},
    };
    ASSERT_EQ(chmod(m_root.c_str(), 0777), 0);
    Unprivileged user; // root writes any file: the files belong to an ordinary user
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("settings.ini", "old");
        ASSERT_EQ(chmod(Native("settings.ini").c_str(), row.mode), 0);
        const FileResult result = WriteFileAtomically(Path(u"settings.ini"), std::string_view("new"));
        EXPECT_EQ(result.Ok(), row.written);
        if (!row.written) {
            EXPECT_EQ(result.status, FileStatus::AccessDenied);
            EXPECT_EQ(result.errorNumber, EACCES);
        }
        EXPECT_EQ(Read("settings.ini"), row.written ? "new" : "old");
        struct stat st {};
        ASSERT_EQ(stat(Native("settings.ini").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"}) << "no temporary left";
        ASSERT_EQ(unlink(Native("settings.ini").c_str()), 0);
    }
}

// A write under a name that must be new never replaces what holds the name,
// and a name too long for the file system says so.
TEST_F(FilesTest, AtomicWriteOfANewFileNeverReplaces) {
    Write("taken.txt", "taken");
    MakeLink("nowhere", "dangling");
    EXPECT_EQ(WriteNewFileAtomically(Path(u"taken.txt"), "new", 3).status, FileStatus::AlreadyExists);
    EXPECT_EQ(WriteNewFileAtomically(Path(u"dangling"), "new", 3).status, FileStatus::AlreadyExists);
    // A name taken while the temporary file was written.
    SetBeforeClaimForTests([this](const CWString&) { Write("raced.txt", "first"); });
    EXPECT_EQ(WriteNewFileAtomically(Path(u"raced.txt"), "new", 3).status, FileStatus::AlreadyExists);
    SetBeforeClaimForTests({});
    const std::u16string longName = std::u16string(256, u'n');
    const FileResult tooLong = WriteNewFileAtomically(Path(longName), "new", 3);
    EXPECT_EQ(tooLong.status, FileStatus::InvalidName);
    EXPECT_EQ(tooLong.errorNumber, ENAMETOOLONG);
    EXPECT_TRUE(WriteNewFileAtomically(Path(u"fresh.txt"), "new", 3));
    EXPECT_EQ(Read("taken.txt"), "taken");
    EXPECT_EQ(Read("raced.txt"), "first");
    EXPECT_EQ(Read("fresh.txt"), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "fresh.txt", "raced.txt", "taken.txt"}));
}

// A checked write replaces only the file it was given: a name that holds
// something else already, or is made to just before the rename (another
// file renamed over it, a link put in its place), is left as it is then,
// with nothing written anywhere and no temporary left. A link it was given
// is written through and kept.
TEST_F(FilesTest, ACheckedWriteReplacesOnlyTheFileItWasGiven) {
    struct Row {
        const char* name;
        bool early; // changed before the write starts, else just before its rename
        std::function<void()> change;
        std::map<std::string, std::string> after; // the folder afterwards; a link's entry is "-> target"
    };
    const auto swapFile = [this] {
        Write("other.txt", "someone else's");
        ASSERT_EQ(rename(Native("other.txt").c_str(), Native("page.txt").c_str()), 0);
    };
    const auto swapLink = [this] {
        ASSERT_EQ(rename(Native("page.txt").c_str(), Native("page.old").c_str()), 0);
        MakeLink("victim.txt", "page.txt");
    };
    const std::map<std::string, std::string> swappedFile = {{"page.txt", "someone else's"},
                                                            {"victim.txt", "not yours"}};
    const std::map<std::string, std::string> swappedLink = {
        {"page.old", "read"}, {"page.txt", "-> victim.txt"}, {"victim.txt", "not yours"}};
    const Row rows[] = {
        {"left as it was", false, nullptr, {{"page.txt", "new"}, {"victim.txt", "not yours"}}},
        {"another file renamed over it before", true, swapFile, swappedFile},
        {"another file renamed over it just before the rename", false, swapFile, swappedFile},
        {"a link put in its place before", true, swapLink, swappedLink},
        {"a link put in its place just before the rename", false, swapLink, swappedLink},
    };
    // With the exchange, and without it (a file system without renameat2's
    // flags), where the check is made once more right before the replace.
    for (const NoReplaceRefusal refusal : {NoReplaceRefusal::None, NoReplaceRefusal::Flag})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (refusal == NoReplaceRefusal::None ? "" : ", without the exchange"));
            SetNoReplaceRefusalForTests(refusal);
            for (const std::string& name : Names())
                ASSERT_EQ(unlink(Native(name).c_str()), 0);
            Write("page.txt", "read");
            Write("victim.txt", "not yours");
            const NamedFile read = LookUpName(Path(u"page.txt"));
            ASSERT_TRUE(read.exists && read.file && !read.link);
            if (row.change && row.early)
                row.change();
            if (row.change && !row.early)
                SetBeforeClaimForTests([&](const CWString&) { row.change(); });
            NamedFile written;
            const FileResult result = WriteFileAtomicallyIfStill(Path(u"page.txt"), "new", read, &written);
            SetBeforeClaimForTests({});
            SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
            EXPECT_EQ(result.status, row.change ? FileStatus::NameChanged : FileStatus::Ok);
            std::map<std::string, std::string> now;
            for (const std::string& name : Names()) {
                char target[256] = {};
                now[name] = readlink(Native(name).c_str(), target, sizeof target - 1) > 0 ? std::string("-> ") + target
                                                                                          : Read(name);
            }
            EXPECT_EQ(now, row.after);
            if (result.Ok()) {
                const NamedFile after = LookUpName(Path(u"page.txt"));
                EXPECT_TRUE(after.identity == written.identity) << "what the write says the name holds now";
                EXPECT_FALSE(after.identity == read.identity);
            }
        }

    // Given a link to a file, the write goes into that file and the link stays.
    MakeLink("victim.txt", "through.txt");
    const NamedFile link = LookUpName(Path(u"through.txt"));
    ASSERT_TRUE(link.exists && link.link && link.file);
    EXPECT_TRUE(WriteFileAtomicallyIfStill(Path(u"through.txt"), "through", link));
    EXPECT_EQ(Read("victim.txt"), "through");
    char target[256] = {};
    EXPECT_GT(readlink(Native("through.txt").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "victim.txt");
    // A name that must be free, taken meanwhile.
    EXPECT_EQ(WriteFileAtomicallyIfStill(Path(u"victim.txt"), "x", NamedFile()).status, FileStatus::NameChanged);
    EXPECT_EQ(Read("victim.txt"), "through");
}

// A file read by its name is opened once: the bytes and the file they are
// tied to are one. A name pointed at another file only for the open (and put
// back) is said not to have held what was read, and the file read is the
// one a later checked write compares against.
TEST_F(FilesTest, AFileReadByItsNameIsTiedToTheFileItsBytesCameFrom) {
    struct Row {
        const char* name;
        bool link;            // "page.txt" is a link to "mine.txt", else the file itself
        const char* openedAt; // what the name comes to just for the open; nullptr: left alone
        const char* bytes;
        bool nameHeld;
    };
    const Row rows[] = {
        {"a file left alone", false, nullptr, "mine", true},
        {"a link left alone", true, nullptr, "mine", true},
        {"a link pointed elsewhere for the open", true, "theirs.txt", "theirs", false},
        {"a file swapped for a link for the open", false, "theirs.txt", "theirs", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::string& name : Names())
            ASSERT_EQ(unlink(Native(name).c_str()), 0);
        Write(row.link ? "mine.txt" : "page.txt", "mine");
        Write("theirs.txt", "theirs");
        if (row.link)
            MakeLink("mine.txt", "page.txt");
        if (row.openedAt) {
            SetBeforeOpenForTests([&](const CWString&) {
                ASSERT_EQ(rename(Native("page.txt").c_str(), Native("kept").c_str()), 0);
                MakeLink(row.openedAt, "page.txt");
            });
        }
        WholeFileBytes bytes;
        NamedFile read;
        bool nameHeld = !row.nameHeld;
        const FileResult result = bytes.OpenNamed(Path(u"page.txt"), read, nameHeld);
        SetBeforeOpenForTests({});
        if (row.openedAt) {
            ASSERT_EQ(unlink(Native("page.txt").c_str()), 0);
            ASSERT_EQ(rename(Native("kept").c_str(), Native("page.txt").c_str()), 0);
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(std::string(bytes.View()), row.bytes);
        EXPECT_EQ(nameHeld, row.nameHeld);
        FileIdentity identity;
        const std::u16string_view from = row.openedAt ? u"theirs.txt" : row.link ? u"mine.txt" : u"page.txt";
        ASSERT_TRUE(GetFileIdentity(Path(from), identity));
        EXPECT_TRUE(read.exists && read.file);
        EXPECT_TRUE(read.identity == identity) << "the file the bytes came from";
        const FileStatus written = WriteFileAtomicallyIfStill(Path(u"page.txt"), "new", read).status;
        EXPECT_EQ(written, row.nameHeld ? FileStatus::Ok : FileStatus::NameChanged);
    }
}

// A file that changes under every read is not read: tied to nothing, so a
// checked write never takes it for the file it was given.
TEST_F(FilesTest, AFileReadByItsNameThatFailsIsTiedToNothing) {
    Write("page.txt", "grows");
    SetBeforeReadForTests([this] { std::ofstream(Native("page.txt"), std::ios::binary | std::ios::app) << "+"; });
    WholeFileBytes bytes;
    NamedFile read;
    bool nameHeld = true;
    const FileResult result = bytes.OpenNamed(Path(u"page.txt"), read, nameHeld);
    SetBeforeReadForTests({});
    EXPECT_EQ(result.status, FileStatus::ChangedWhileRead);
    EXPECT_FALSE(nameHeld);
    EXPECT_FALSE(read.exists || read.file || read.link);
    EXPECT_TRUE(read.identity == FileIdentity());
}

// Between a checked write's swap, which found another file at the name, and
// its swap back, the name changes again. Whatever the swaps leave at the
// write's hidden temporary name that is not the write's own is never
// removed, nor left where a later run's sweep of temporaries would remove
// it: it gets the name itself when that is free, else " (1)" beside it. A
// swap back that fails is a failure, and so is a write that set a file
// aside; `setAside` says where that file is.
TEST_F(FilesTest, ACheckedWriteKeepsEveryFileItsSwapsMeet) {
    struct Row {
        const char* name;
        std::function<void()> between; // after the swap, before the swap back
        FileResult result;
        std::map<std::string, std::string> after;
        const char16_t* setAside; // empty: nothing set aside
    };
    const Row rows[] = {
        {"nothing between", nullptr, {FileStatus::NameChanged, 0}, {{"page.txt", "someone else's"}}, u""},
        {"the swap back fails: the name is gone",
         [this] { ASSERT_EQ(unlink(Native("page.txt").c_str()), 0); },
         {FileStatus::Failed, ENOENT},
         {{"page.txt", "someone else's"}},
         u"page.txt"},
        {"a third file comes between",
         [this] {
             Write("third.txt", "a third");
             ASSERT_EQ(rename(Native("third.txt").c_str(), Native("page.txt").c_str()), 0);
         },
         {FileStatus::Failed, EBUSY},
         {{"page (1).txt", "a third"}, {"page.txt", "someone else's"}},
         u"page (1).txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::string& name : Names())
            ASSERT_EQ(unlink(Native(name).c_str()), 0);
        Write("page.txt", "read");
        const NamedFile read = LookUpName(Path(u"page.txt"));
        SetBeforeClaimForTests([this](const CWString&) {
            Write("other.txt", "someone else's");
            ASSERT_EQ(rename(Native("other.txt").c_str(), Native("page.txt").c_str()), 0);
        });
        if (row.between)
            SetBetweenSwapsForTests([&](const CWString&) { row.between(); });
        CWString setAside = u"untouched";
        const FileResult result = WriteFileAtomicallyIfStill(Path(u"page.txt"), "new", read, nullptr, &setAside);
        SetBeforeClaimForTests({});
        SetBetweenSwapsForTests({});
        EXPECT_EQ(result.status, row.result.status);
        EXPECT_EQ(result.errorNumber, row.result.errorNumber);
        std::map<std::string, std::string> now;
        for (const std::string& name : Names())
            now[name] = Read(name);
        EXPECT_EQ(now, row.after) << "no file removed, none left at a hidden name";
        EXPECT_EQ(setAside, *row.setAside ? Path(row.setAside) : CWString());
    }
}

TEST_F(FilesTest, FallbacksForFileSystemsWithoutTheNoReplaceFlagNeverOverwrite) {
    for (const NoReplaceRefusal refusal : {NoReplaceRefusal::Flag, NoReplaceRefusal::FlagAndLinks}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        Write("a.txt", "a");
        Write("b.txt", "b");
        MakeFolder("d");
        MakeFolder("e");
        Write("e/inside", "e");
        SetNoReplaceRefusalForTests(refusal);
        EXPECT_EQ(RenameNoReplace(Path(u"a.txt"), u"b.txt").status, FileStatus::AlreadyExists);
        EXPECT_EQ(RenameNoReplace(Path(u"d"), u"e").status, FileStatus::AlreadyExists);
        EXPECT_EQ(RenameNoReplace(Path(u"a.txt"), u"e").status, FileStatus::AlreadyExists);
        EXPECT_TRUE(RenameNoReplace(Path(u"a.txt"), u"c.txt"));
        EXPECT_TRUE(RenameNoReplace(Path(u"d"), u"f"));
        EXPECT_TRUE(RenameNoReplace(Path(u"c.txt"), u"C.txt")) << "case only";
        SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
        EXPECT_EQ(Names(), (std::vector<std::string>{"C.txt", "b.txt", "e", "f"}));
        EXPECT_EQ(Read("C.txt"), "a");
        EXPECT_EQ(Read("b.txt"), "b");
        EXPECT_EQ(Read("e/inside"), "e");
        std::filesystem::remove_all(m_root + "/e");
        std::filesystem::remove_all(m_root + "/f");
        std::filesystem::remove(m_root + "/b.txt");
        std::filesystem::remove(m_root + "/C.txt");
    }
}

// Takes the name `path` with what `take` makes there, just before the
// program's own act on that name (once).
class NameTakenFirst {
public:
    NameTakenFirst(const CWString& path, std::function<void()> take) {
        SetBeforeClaimForTests([path, take = std::move(take), this](const CWString& claimed) {
            if (claimed == path && !m_taken) {
                m_taken = true;
                take();
            }
        });
    }
    ~NameTakenFirst() { SetBeforeClaimForTests({}); }
    bool Taken() const { return m_taken; }

private:
    bool m_taken = false;
};

// A name taken between the check and the act, where the file system refuses
// the no-replace flag: the link and the placeholder fallbacks refuse it too.
TEST_F(FilesTest, NoReplaceFallbacksRefuseANameTakenJustBeforeTheirAct) {
    struct Case {
        NoReplaceRefusal refusal;
        bool folder;
    };
    for (const Case c : {Case{NoReplaceRefusal::Flag, false}, Case{NoReplaceRefusal::FlagAndLinks, false},
                         Case{NoReplaceRefusal::FlagAndLinks, true}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.refusal) << (c.folder ? " folder" : " file"));
        if (c.folder) {
            MakeFolder("src");
            Write("src/mine", "mine");
        } else {
            Write("src", "mine");
        }
        SetNoReplaceRefusalForTests(c.refusal);
        FileResult result;
        {
            NameTakenFirst intruder(Path(u"dst"), [this] { Write("dst", "theirs"); });
            result = RenameNoReplace(Path(u"src"), u"dst");
            EXPECT_TRUE(intruder.Taken());
        }
        SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
        EXPECT_EQ(result.status, FileStatus::AlreadyExists);
        EXPECT_EQ(Read("dst"), "theirs");
        EXPECT_EQ(Read(c.folder ? "src/mine" : "src"), "mine");
        EXPECT_EQ(Names(), (std::vector<std::string>{"dst", "src"}));
        std::filesystem::remove_all(m_root + "/src");
        std::filesystem::remove(m_root + "/dst");
    }
}

// Where the file system refuses the no-replace flag a file moves by a new
// link and an unlink of its old name: what another put at the old name once
// the link was made is never unlinked. The new link goes again while the
// file keeps another name (the rename fails as a name that changed); as the
// file's only name left it stays, the move done.
TEST_F(FilesTest, AMoveByANewLinkUnlinksNoEntryPutAtTheOldNameMeanwhile) {
    struct Case {
        const char* what;
        bool keptAside; // the user's file renamed aside before theirs came, or theirs renamed over it
        FileStatus status;
        std::vector<std::string> names;
    } const cases[] = {
        {"the user's file renamed aside", true, FileStatus::NameChanged, {"a.txt", "aside.txt"}},
        {"theirs renamed over the old name", false, FileStatus::Ok, {"a.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("a.txt", "mine");
        SetNoReplaceRefusalForTests(NoReplaceRefusal::Flag);
        bool came = false;
        SetBeforeOldNameGoesForTests([&](const CWString& old) {
            EXPECT_EQ(old, Path(u"a.txt"));
            came = true;
            if (c.keptAside) {
                ASSERT_EQ(rename(Native("a.txt").c_str(), Native("aside.txt").c_str()), 0);
            }
            Write("theirs.tmp", "theirs");
            ASSERT_EQ(rename(Native("theirs.tmp").c_str(), Native("a.txt").c_str()), 0);
        });
        const FileResult result = RenameNoReplace(Path(u"a.txt"), u"b.txt");
        SetBeforeOldNameGoesForTests({});
        SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
        EXPECT_TRUE(came);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Read("a.txt"), "theirs");
        EXPECT_EQ(Read(c.keptAside ? "aside.txt" : "b.txt"), "mine");
        for (const std::string& name : Names())
            std::filesystem::remove(m_root + "/" + name);
    }
}

// A copy claims its target by making it: a file or folder that appears under
// the name just before is never merged into or written over, and nothing of
// the copy is left behind.
TEST_F(FilesTest, CopyNeverMergesIntoOrReplacesANameTakenJustBefore) {
    MakeFolder("tree");
    MakeFolder("tree/sub");
    Write("tree/same.txt", "mine");
    Write("tree/sub/deep.txt", "deep");
    MakeLink("../same.txt", "tree/sub/link");
    Write("file.txt", "mine");
    struct Case {
        const char16_t* source;
        bool takeWithFolder;
    };
    for (const Case c :
         {Case{u"tree", true}, Case{u"tree", false}, Case{u"file.txt", true}, Case{u"file.txt", false}}) {
        SCOPED_TRACE(testing::Message() << CWString(c.source).ToUtf8() << (c.takeWithFolder ? " / folder" : " / file"));
        MakeFolder("out");
        FileResult result;
        {
            NameTakenFirst intruder(Path(u"out/copy"), [this, &c] {
                if (c.takeWithFolder) {
                    MakeFolder("out/copy");
                    Write("out/copy/same.txt", "theirs");
                } else {
                    Write("out/copy", "theirs");
                }
            });
            result = TransferNoReplace(Path(c.source), Path(u"out/copy"), false);
            EXPECT_TRUE(intruder.Taken());
        }
        EXPECT_EQ(result.status, FileStatus::AlreadyExists);
        EXPECT_EQ(Read(c.takeWithFolder ? "out/copy/same.txt" : "out/copy"), "theirs");
        EXPECT_EQ(Names("out"), std::vector<std::string>{"copy"});
        if (c.takeWithFolder) {
            EXPECT_EQ(Names("out/copy"), std::vector<std::string>{"same.txt"});
        }
        std::filesystem::remove_all(m_root + "/out");
    }
    // With the name free: the whole tree, links as links, and no temporary.
    MakeFolder("out");
    ASSERT_TRUE(TransferNoReplace(Path(u"tree"), Path(u"out/copy"), false));
    ASSERT_TRUE(TransferNoReplace(Path(u"file.txt"), Path(u"out/file.txt"), false));
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"copy", "file.txt"}));
    EXPECT_EQ(Read("out/copy/sub/deep.txt"), "deep");
    char link[64] = {};
    EXPECT_GT(readlink(Native("out/copy/sub/link").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "../same.txt");
    EXPECT_EQ(TransferNoReplace(Path(u"tree"), Path(u"tree/sub/again"), false).status, FileStatus::IntoItself);
    EXPECT_FALSE(Exists("tree/sub/again"));
}

// A copy whose process is killed part way through a big file leaves no
// partial file under a real name, deep in a copied folder or copied alone:
// each name holds its source whole or is absent, and the bytes written lie in
// a hidden temporary. The kill comes at a fixed byte: a file size limit stops
// the write that crosses it, and the child kills itself there.
TEST_F(FilesTest, ACopyKilledPartWayLeavesNoPartialFileUnderARealName) {
    UseFolderWhereFilesTakeMarks();
    constexpr rlim_t kKilledAt = 1 << 20;
    const std::string big(4 << 20, 'b');
    MakeFolder("src");
    MakeFolder("src/tree");
    MakeFolder("src/tree/sub");
    Write("src/tree/a.txt", "a");
    Write("src/tree/sub/big.bin", big);
    Write("src/tree/sub/z.txt", "z");
    struct Case {
        const char* name;
        std::string source; // below "src"
    } const cases[] = {{"folder copy", "tree"}, {"file copy", "tree/sub/big.bin"}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = "out" + std::to_string(++k);
        MakeFolder(out);
        const std::string name = std::filesystem::path(c.source).filename().string();
        // A copy that never reaches the limit is killed here and fails below.
        const std::optional<int> ended = test_support::KilledAtFileSize(kKilledAt, [&] {
            TransferNoReplace(NativeToPath(Native("src/" + c.source)), NativeToPath(Native(out + "/" + name)), false);
        });
        ASSERT_TRUE(ended.has_value()) << "the copy did not end within two minutes";
        const int status = *ended;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy was not killed: " << status;

        int partial = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(out))) {
            if (!entry.is_regular_file())
                continue;
            const std::string relative = std::filesystem::relative(entry.path(), Native(out)).string();
            if (entry.path().filename().string().starts_with(".~yimingfang-copy-")) {
                EXPECT_EQ(entry.file_size(), kKilledAt) << relative << " is not where the copy was killed";
                ++partial;
                continue;
            }
            const std::string origin = "src/" + (name == "tree" ? relative : c.source);
            const std::string copied = Read(out + "/" + relative), whole = Read(origin);
            // Sizes, not megabytes of bytes, in the message.
            EXPECT_TRUE(copied == whole) << relative << " is partial: " << copied.size() << " of " << whole.size()
                                         << " bytes";
        }
        EXPECT_EQ(partial, 1) << "the kill came part way through big.bin";
        EXPECT_FALSE(Exists(out + "/" + (name == "tree" ? "tree/sub/big.bin" : name)));

        // The next copy into the folder removes the partial copy the killed
        // one left there, and counts it; one deep in a copied folder stays
        // there with the files copied whole, until the next start.
        TakeRemovedPartialCopies();
        ASSERT_TRUE(
            TransferNoReplace(NativeToPath(Native("src/tree/a.txt")), NativeToPath(Native(out + "/a.txt")), false));
        EXPECT_EQ(TakeRemovedPartialCopies(), name == "tree" ? 0 : 1);
        if (name != "tree") {
            EXPECT_EQ(Names(out), std::vector<std::string>{"a.txt"});
        }

        // The next start removes the one deep in the copied folder, and only
        // that (the files copied whole were checked byte for byte above).
        std::map<std::string, std::string> whole;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(out))) {
            const std::string relative = std::filesystem::relative(entry.path(), Native(out)).string();
            if (!entry.path().filename().string().starts_with(".~yimingfang-"))
                whole[relative] = entry.is_directory() ? "<folder>" : std::to_string(entry.file_size()) + " bytes";
        }
        SweepNameClaimsOfEndedRuns();
        std::map<std::string, std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Native(out))) {
            const std::string relative = std::filesystem::relative(entry.path(), Native(out)).string();
            left[relative] = entry.is_directory() ? "<folder>" : std::to_string(entry.file_size()) + " bytes";
        }
        EXPECT_EQ(left, whole) << "what the copy left hidden is gone, what it copied whole stays";
        EXPECT_TRUE(std::filesystem::is_empty(m_program)) << "the notes are dropped";
    }
}

// A shared team folder (anyone may write there, it is not sticky): another
// user renames the user's folder, whose files they may not remove, to the
// name a dead copy's temporary would have. The user's next copy into the
// team folder sweeps it for partial copies and leaves that folder whole,
// counting nothing: no copy of the user's made it.
TEST_F(FilesTest, ACopysSweepLeavesAFolderAnotherUserPutAtACopysName) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    UseFolderWhereFilesTakeMarks();
    constexpr uid_t kOther = 65533;
    const pid_t dead = test_support::GonePid();
    ASSERT_GT(dead, 0);
    const std::string taken = ".~yimingfang-copy-" + std::to_string(dead) + "-0-00000000.tmp";
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    MakeFolder("team");
    ASSERT_EQ(chmod(Native("team").c_str(), 0777), 0);
    Write("source.txt", "copied");
    {
        Unprivileged user;
        MakeFolder("team/project");
        MakeFolder("team/project/sub");
        Write("team/project/report.txt", "the user's report");
        Write("team/project/sub/notes.txt", "the user's notes");
    }
    const std::optional<int> renamed = test_support::AsOtherUser(
        kOther,
        [&] {
            if (unlink(Native("team/project/report.txt").c_str()) == 0 || errno != EACCES)
                return 3; // they could remove it themselves: the test would mean nothing
            return rename(Native("team/project").c_str(), Native("team/" + taken).c_str()) == 0 ? 0 : 4;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(renamed && WIFEXITED(*renamed) && WEXITSTATUS(*renamed) == 0) << renamed.value_or(-1);
    {
        Unprivileged user;
        TakeRemovedPartialCopies();
        EXPECT_TRUE(TransferNoReplace(Path(u"source.txt"), Path(u"team/source.txt"), false));
        EXPECT_EQ(TakeRemovedPartialCopies(), 0);
    }
    EXPECT_EQ(Read("team/" + taken + "/report.txt"), "the user's report");
    EXPECT_EQ(Read("team/" + taken + "/sub/notes.txt"), "the user's notes");
    EXPECT_EQ(Read("team/source.txt"), "copied");
    EXPECT_EQ(Names("team"), (std::vector<std::string>{taken, "source.txt"}));
}

TEST_F(FilesTest, FolderHandleRenamesAndTellsFilesApart) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(NativeToPath(m_root) + u"/"));
    FileStamp renamed;
    ASSERT_TRUE(folder.Rename(u"a.txt", u"x.txt", &renamed));
    EXPECT_EQ(folder.Rename(u"b.txt", u"x.txt").status, FileStatus::AlreadyExists);
    EXPECT_EQ(folder.Rename(u"b.txt", u"../b.txt").status, FileStatus::InvalidName);
    EXPECT_EQ(folder.Rename(u"..", u"up").status, FileStatus::InvalidName);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.txt", "x.txt"}));

    FileStamp now;
    ASSERT_TRUE(folder.Stamp(u"x.txt", now));
    EXPECT_TRUE(folder.IsSameFile(renamed, now));
    FileStamp other;
    ASSERT_TRUE(folder.Stamp(u"b.txt", other));
    EXPECT_FALSE(folder.IsSameFile(renamed, other));
    EXPECT_EQ(folder.Stamp(u"gone.txt", other).status, FileStatus::NotFound);

    FolderHandle missing;
    EXPECT_EQ(missing.Open(Path(u"nowhere")).status, FileStatus::NotFound);
    EXPECT_EQ(missing.Stamp(u"x.txt", other).status, FileStatus::NotFound);
}

// A rename of a listed entry that finds another one at the new name (put at
// the old name just before the rename) takes it back to the old name; where
// that name is taken again by then, it stays and the reason says so.
TEST_F(FilesTest, FolderHandleTakesBackWhatARenameTookInPlaceOfTheListedEntry) {
    struct Hook {
        explicit Hook(std::function<void(const CWString&)> hook) { SetAfterRenameForTests(std::move(hook)); }
        ~Hook() { SetAfterRenameForTests({}); }
    };
    for (const bool nameTakenAgain : {false, true}) {
        SCOPED_TRACE(nameTakenAgain ? "the old name taken again" : "the old name free");
        for (const auto& entry : std::filesystem::directory_iterator(m_root))
            std::filesystem::remove_all(entry.path());
        Write("a.txt", "mine");
        FolderHandle folder;
        ASSERT_TRUE(folder.Open(NativeToPath(m_root)));
        FileIdentity listed;
        ASSERT_TRUE(folder.EntryIdentity(u"a.txt", listed));
        // What the rename took is made another's: the listed file aside, a
        // link in its place, as if swapped just before the rename.
        const Hook swaps([&](const CWString&) {
            ASSERT_EQ(rename(Native("b.txt").c_str(), Native("a.txt.old").c_str()), 0);
            MakeLink("/etc/passwd", "b.txt");
            if (nameTakenAgain)
                Write("a.txt", "another's");
        });
        FileStamp stamp;
        const FileResult result = folder.Rename(u"a.txt", u"b.txt", &stamp, &listed);
        EXPECT_EQ(result.status, FileStatus::NameChanged);
        EXPECT_EQ(Read("a.txt.old"), "mine");
        struct stat link {};
        if (nameTakenAgain) {
            EXPECT_EQ(result.errorNumber, EEXIST);
            EXPECT_EQ(FileFailureReason(result).ToUtf8(),
                      CWString(u"这个名称已不是原来的文件（换到这个名称下的文件已被移走，未能放回原处）").ToUtf8());
            EXPECT_EQ(Read("a.txt"), "another's");
            EXPECT_EQ(lstat(Native("b.txt").c_str(), &link), 0);
        } else {
            EXPECT_EQ(result.errorNumber, 0);
            EXPECT_EQ(FileFailureReason(result).ToUtf8(), CWString(u"这个名称已不是原来的文件").ToUtf8());
            EXPECT_FALSE(Exists("b.txt"));
            EXPECT_EQ(lstat(Native("a.txt").c_str(), &link), 0);
        }
        EXPECT_TRUE(S_ISLNK(link.st_mode));
    }
}

// The user's listed file moved away and another user's link put at its name
// in a shared folder: the rename of the listed entry says the name changed
// and leaves the link at its name, both where it may move the link (and
// takes it back) and where the folder's sticky bit refuses it; the file
// still listed there is renamed and stamped.
TEST_F(FilesTest, FolderHandleRenamesOnlyTheListedEntryInASharedFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    constexpr uid_t kOther = 65533;
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    struct Row {
        const char* name;
        mode_t mode; // the shared folder's
        bool swapped;
    };
    const Row rows[] = {
        {"the file listed", 0777, false},
        {"another user's link, the folder not sticky", 0777, true},
        {"another user's link, the folder sticky", 01777, true},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string team = "team" + std::to_string(index++);
        MakeFolder(team);
        ASSERT_EQ(chmod(Native(team).c_str(), row.mode), 0);
        FolderHandle folder;
        FileIdentity listed;
        {
            Unprivileged user;
            Write(team + "/a.txt", "mine");
            ASSERT_TRUE(folder.Open(Path(CWString::FromUtf8(team).View())));
            ASSERT_TRUE(folder.EntryIdentity(u"a.txt", listed));
            if (row.swapped) {
                ASSERT_EQ(rename(Native(team + "/a.txt").c_str(), Native(team + "/a.txt.old").c_str()), 0);
            }
        }
        if (row.swapped) {
            const std::optional<int> planted = test_support::AsOtherUser(
                kOther, [&] { return symlink("a.txt.old", Native(team + "/a.txt").c_str()) == 0 ? 0 : 3; },
                std::chrono::seconds(60));
            ASSERT_TRUE(planted && WIFEXITED(*planted) && WEXITSTATUS(*planted) == 0) << planted.value_or(-1);
        }
        FileStamp stamp;
        FileResult result;
        {
            Unprivileged user;
            result = folder.Rename(u"a.txt", u"b.txt", &stamp, &listed);
        }
        if (!row.swapped) {
            ASSERT_TRUE(result.Ok()) << FileFailureReason(result).ToUtf8();
            FileStamp now;
            ASSERT_TRUE(folder.Stamp(u"b.txt", now));
            EXPECT_EQ(stamp, now);
            EXPECT_EQ(Read(team + "/b.txt"), "mine");
            continue;
        }
        EXPECT_EQ(FileFailureReason(result).ToUtf8(), CWString(u"这个名称已不是原来的文件").ToUtf8());
        EXPECT_EQ(stamp, FileStamp{});
        struct stat link {};
        EXPECT_EQ(lstat(Native(team + "/a.txt").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        EXPECT_EQ(link.st_uid, kOther);
        EXPECT_EQ(Names(team), (std::vector<std::string>{"a.txt", "a.txt.old"}));
    }
}

// A run of many renames through one handle: a file put at a listed name
// before the run is refused untouched (never renamed and moved back), also
// past the renames after which one look over the folder's names stands in
// for the look at each; one put there during the run goes back to its name.
TEST_F(FilesTest, FolderHandleRunOfRenamesRefusesAnEntryPutAtAListedName) {
    constexpr int kFiles = 80;
    MakeFolder("run");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(Path(u"run")));
    std::vector<FileIdentity> listed(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        Write("run/f" + std::to_string(i), "listed");
        ASSERT_TRUE(folder.EntryIdentity(CWString::FromUtf8("f" + std::to_string(i)).View(), listed[i]));
    }
    // Before the run: f5 (looked at one by one) and f60 (past the one look).
    const auto swap = [&](int i) {
        const std::string name = "run/f" + std::to_string(i);
        ASSERT_EQ(rename(Native(name).c_str(), Native(name + ".old").c_str()), 0);
        Write(name, "another");
    };
    swap(5);
    swap(60);
    struct stat before {};
    ASSERT_EQ(lstat(Native("run/f60").c_str(), &before), 0);
    for (int i = 0; i < kFiles; ++i) {
        if (i == 70)
            swap(70); // during the run, after the one look
        const CWString from = CWString::FromUtf8("f" + std::to_string(i));
        FileStamp stamp;
        const FileResult result = folder.Rename(from.View(), (from + u".new").View(), &stamp, &listed[i]);
        if (i == 5 || i == 60 || i == 70) {
            EXPECT_EQ(result.status, FileStatus::NameChanged) << i;
            EXPECT_EQ(Read("run/f" + std::to_string(i)), "another") << i;
        } else {
            EXPECT_TRUE(result.Ok()) << i << ": " << FileFailureReason(result).ToUtf8();
        }
    }
    struct stat after {};
    ASSERT_EQ(lstat(Native("run/f60").c_str(), &after), 0);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the entry put at f60 was renamed and moved back";
}

// A held folder renames inside itself, also where the file system refuses
// the no-replace flag: never in whatever folder its path comes to by then.
TEST_F(FilesTest, FolderHandleRenamesInTheFolderItHoldsWhereTheFlagIsRefused) {
    ASSERT_TRUE(std::filesystem::create_directory(Native("held")));
    Write("held/a.txt", "held");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(Path(u"held")));
    ASSERT_EQ(rename(Native("held").c_str(), Native("moved").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(Native("held")));
    Write("held/a.txt", "another's");
    SetNoReplaceRefusalForTests(NoReplaceRefusal::Flag);
    const FileResult renamed = folder.Rename(u"a.txt", u"x.txt");
    const FileResult taken = folder.Rename(u"x.txt", u"x.txt");
    SetNoReplaceRefusalForTests(NoReplaceRefusal::None);
    EXPECT_EQ(renamed.status, FileStatus::Ok);
    EXPECT_EQ(taken.status, FileStatus::SameFile);
    EXPECT_EQ(Names("moved"), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(Read("moved/x.txt"), "held");
    EXPECT_EQ(Names("held"), std::vector<std::string>{"a.txt"});
}

// Killed saves leave temporaries; the next save into the folder removes the
// ones whose writer is gone or that are old, never a live writer's, and
// only those that still carry the mark of an unfinished write: a file at
// such a name without it was put there by an exchange, and stays.
TEST_F(FilesTest, AtomicWriteRemovesTemporariesOfDeadWriters) {
    UseFolderWhereFilesTakeMarks();
    const pid_t dead = test_support::GonePid();
    ASSERT_GT(dead, 0);
    const std::string deadTemp = ".~yimingfang-save-" + std::to_string(dead) + "-0-00000000.tmp";
    const std::string liveTemp = ".~yimingfang-save-" + std::to_string(getppid()) + "-0-00000000.tmp";
    const std::string oldTemp = ".~yimingfang-save-" + std::to_string(getppid()) + "-1-00000000.tmp";
    const std::string ownTemp = ".~yimingfang-save-" + std::to_string(getpid()) + "-9-00000000.tmp";
    const std::string moveTemp = ".~yimingfang-" + std::to_string(dead) + "-0-00000000.tmp";
    const std::string swappedIn = ".~yimingfang-save-" + std::to_string(dead) + "-1-00000000.tmp";
    const std::string oldSwappedIn = ".~yimingfang-save-" + std::to_string(getppid()) + "-2-00000000.tmp";
    for (const std::string& name : {deadTemp, liveTemp, oldTemp, ownTemp, moveTemp}) {
        Write(name, "partial");
        MarkAsUnfinished(name);
    }
    Write(swappedIn, "a user's file");
    Write(oldSwappedIn, "a user's old file");
    const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native(oldTemp).c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, Native(oldSwappedIn).c_str(), old, 0), 0);

    ASSERT_TRUE(WriteFileAtomically(Path(u"settings.ini"), std::string_view("new")));
    std::vector<std::string> left{liveTemp, moveTemp, ownTemp, swappedIn, oldSwappedIn, "settings.ini"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(), left);
}

// Saves killed part way, each in a child process, and then a save of this
// process into the same folder, which sweeps what the dead left. A save
// killed while it writes leaves its own temporary: it goes. A checked write
// killed between its two exchanges leaves the file that came to the name
// meanwhile (a user's, or one another save wrote) at its temporary's name:
// that stays, since it is not the killed write's own.
TEST_F(FilesTest, ASweepRemovesOnlyWhatAKilledSaveWroteItself) {
    UseFolderWhereFilesTakeMarks();
    constexpr rlim_t kKilledAt = 64 << 10;
    struct Row {
        const char* name;
        std::function<void(const std::string& folder)> save; // in the child, which dies in it
        std::map<std::string, std::string> after;            // every hidden name shown as "<hidden>"
    };
    const auto killedBetweenSwaps = [this](const std::string& folder, std::function<void()> cameToName) {
        const CWString page = NativeToPath(Native(folder + "/page.txt"));
        const NamedFile read = LookUpName(page);
        SetBeforeClaimForTests([&](const CWString&) { cameToName(); });
        SetBetweenSwapsForTests([](const CWString&) { kill(getpid(), SIGKILL); });
        WriteFileAtomicallyIfStill(page, "new", read);
    };
    const Row rows[] = {
        {"killed while it writes",
         [this](const std::string& folder) {
             std::signal(SIGXFSZ, [](int) { kill(getpid(), SIGKILL); });
             const struct rlimit limit { kKilledAt, kKilledAt };
             setrlimit(RLIMIT_FSIZE, &limit);
             WriteFileAtomically(NativeToPath(Native(folder + "/page.txt")), std::string(4 * kKilledAt, 'n'));
         },
         {{"page.txt", "old"}, {"settings.ini", "swept"}}},
        {"killed between the exchanges: a user's file came",
         [&](const std::string& folder) {
             killedBetweenSwaps(folder, [&] {
                 Write(folder + "/mine.txt", "a user's");
                 ASSERT_EQ(rename(Native(folder + "/mine.txt").c_str(), Native(folder + "/page.txt").c_str()), 0);
             });
         },
         {{"<hidden>", "a user's"}, {"page.txt", "new"}, {"settings.ini", "swept"}}},
        {"killed between the exchanges: another save's file came",
         [&](const std::string& folder) {
             killedBetweenSwaps(folder, [&] {
                 ASSERT_TRUE(WriteFileAtomically(NativeToPath(Native(folder + "/page.txt")), "another save's"));
             });
         },
         {{"<hidden>", "another save's"}, {"page.txt", "new"}, {"settings.ini", "swept"}}},
    };
    int k = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder of its own: a process sweeps a folder once.
        const std::string folder = "row" + std::to_string(++k);
        MakeFolder(folder);
        Write(folder + "/page.txt", "old");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            row.save(folder);
            _exit(0);
        }
        const std::optional<int> ended = test_support::WaitOrKill(child, std::chrono::seconds(120));
        ASSERT_TRUE(ended.has_value()) << "the save did not end within two minutes";
        ASSERT_TRUE(WIFSIGNALED(*ended) && WTERMSIG(*ended) == SIGKILL) << "the save was not killed: " << *ended;
        ASSERT_EQ(Names(folder).size(), 2u) << "the killed save left one temporary beside the page";

        ASSERT_TRUE(WriteFileAtomically(NativeToPath(Native(folder + "/settings.ini")), "swept"));
        std::map<std::string, std::string> now;
        for (const std::string& name : Names(folder)) {
            const std::string bytes = Read(folder + "/" + name);
            now[name.starts_with(".~yimingfang-") ? "<hidden>" : name] = bytes.size() > 100 ? "<partial>" : bytes;
        }
        EXPECT_EQ(now, row.after);
    }
}

// A FAT image mounted through fusefat: case-insensitive, and each spelling of
// a name gets its own inode number there.
TEST_F(FilesTest, CaseOnlyRenameOnAFuseFatMount) {
    // The tools come with scripts/packages.txt; only a machine without FUSE
    // (a container without the device) cannot run this.
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no /dev/fuse on this machine";
    const std::string image = Native("fat.img");
    MakeFolder("mnt");
    const std::string mount = Native("mnt");
    ASSERT_EQ(system(("mkfs.fat -C '" + image + "' 2048 >/dev/null").c_str()), 0);
    ASSERT_EQ(system(("fusefat -o rw+ '" + image + "' '" + mount + "' >/dev/null 2>&1").c_str()), 0)
        << "fusefat could not mount";
    struct Unmount {
        std::string path;
        ~Unmount() { [[maybe_unused]] const int rc = system(("fusermount -u '" + path + "'").c_str()); }
    } unmount{mount};
    Write("mnt/a.txt", "bytes");
    Write("mnt/b.txt", "other");
    const CWString folder = NativeToPath(mount);
    EXPECT_TRUE(RenameNoReplace(folder + u"/a.txt", u"A.txt"));
    EXPECT_EQ(RenameNoReplace(folder + u"/A.txt", u"B.TXT").status, FileStatus::AlreadyExists);
    EXPECT_EQ(Names("mnt"), (std::vector<std::string>{"A.txt", "b.txt"}));
    EXPECT_EQ(Read("mnt/A.txt"), "bytes");
    EXPECT_EQ(Read("mnt/b.txt"), "other");

    // No stable inode numbers there: size and modification time tell files apart.
    Write("mnt/c.txt", "longer text");
    FolderHandle handle;
    ASSERT_TRUE(handle.Open(folder));
    FileStamp renamed, again, other;
    ASSERT_TRUE(handle.Rename(u"A.txt", u"d.txt", &renamed));
    ASSERT_TRUE(handle.Stamp(u"d.txt", again));
    ASSERT_TRUE(handle.Stamp(u"c.txt", other));
    EXPECT_TRUE(handle.IsSameFile(renamed, again));
    EXPECT_FALSE(handle.IsSameFile(renamed, other));
}

TEST_F(FilesTest, ProgramFolderCanBeReplacedForTests) {
    SetProgramFolderForTests(CWString());
    const CWString real = GetProgramFolder();
    EXPECT_FALSE(real.IsEmpty());
    SetProgramFolderForTests(NativeToPath(m_root) + u"/");
    EXPECT_EQ(GetProgramFolder(), NativeToPath(m_root));
    SetProgramFolderForTests(CWString());
    EXPECT_EQ(GetProgramFolder(), real);
    EXPECT_EQ(ApplyLongPathPrefix(Path(std::u16string(300, u'x'))), Path(std::u16string(300, u'x')));
}

TEST_F(FilesTest, TrashMovesTheFileIntoTheUsersTrash) {
    const std::string dataHome = Native("data");
    MakeFolder("data");
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    Write("old.txt", "bin me");
    const FileResult result = MoveToTrash(Path(u"old.txt"));
    Write("old.txt", "and me");
    const FileResult second = MoveToTrash(Path(u"old.txt"));
    // Names on disk are bytes: one that is not UTF-8 goes too, its Path= escaped.
    Write("caf\xE9", "x");
    const FileResult escaped = MoveToTrash(Path(u"caf\xDCE9"));
    unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(result);
    ASSERT_TRUE(second);
    ASSERT_TRUE(escaped);
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_EQ(Read("data/Trash/files/old.txt"), "bin me");
    EXPECT_EQ(Read("data/Trash/files/old.txt (2)"), "and me");
    const std::string info = Read("data/Trash/info/old.txt.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + m_root + "/old.txt\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(info.size(),
              std::string("[Trash Info]\nPath=" + m_root + "/old.txt\nDeletionDate=2024-01-01T00:00:00\n").size());
    EXPECT_NE(Read("data/Trash/info/caf\xE9.trashinfo").find("Path=" + m_root + "/caf%E9\n"), std::string::npos);
    EXPECT_FALSE(Exists("caf\xE9"));
}

// The trash name is cut to leave room for ".trashinfo" and kept unique; the
// info file keeps the whole original path.
TEST_F(FilesTest, TrashTakesNamesUpTo255Bytes) {
    struct Case {
        const char* what;
        std::string name;
    };
    std::string cjk;
    for (int i = 0; i < 85; ++i)
        cjk += "\xE6\x96\x87"; // 255 bytes of "文"
    const Case cases[] = {
        {"245 bytes", std::string(245, 'a')},
        {"255 bytes with an extension", std::string(251, 'b') + ".txt"},
        {"255 bytes of three-byte characters", cjk},
        {"not UTF-8", std::string(250, 'c') + "\xE9\xE9\xE9\xE9\xE9"},
    };
    MakeFolder("data");
    setenv("XDG_DATA_HOME", Native("data").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 2; ++round) {
            Write(c.name, "round " + std::to_string(round));
            EXPECT_TRUE(MoveToTrash(NativeToPath(Native(c.name))));
            EXPECT_FALSE(Exists(c.name));
        }
    }
    unsetenv("XDG_DATA_HOME");
    const std::vector<std::string> files = Names("data/Trash/files");
    ASSERT_EQ(files.size(), 2 * std::size(cases));
    int infosNamingOriginals = 0;
    for (const std::string& name : files) {
        EXPECT_LE(name.size() + std::string(".trashinfo").size(), 255u) << name;
        const std::string info = Read("data/Trash/info/" + name + ".trashinfo");
        for (const Case& c : cases) {
            std::string escaped;
            for (const unsigned char ch : c.name) {
                static const char hex[] = "0123456789ABCDEF";
                escaped +=
                    ch < 0x80 ? std::string(1, static_cast<char>(ch)) : std::string{'%', hex[ch >> 4], hex[ch & 15]};
            }
            if (info.find("Path=" + m_root + "/" + escaped + "\n") != std::string::npos)
                ++infosNamingOriginals;
        }
    }
    EXPECT_EQ(infosNamingOriginals, 2 * static_cast<int>(std::size(cases)));
    EXPECT_TRUE(Exists("data/Trash/files/" + std::string(237, 'b') + " (2).txt")) << "short extension kept";
}

TEST_F(FilesTest, ATrashThatCannotBeSetUpRefusesAndKeepsTheFile) {
    // Qt's own trash moved such a file to "./files/" and reported success.
    MakeFolder("data");
    Write("data/Trash", "a file where the trash folder should be");
    setenv("XDG_DATA_HOME", Native("data").c_str(), 1);
    Write("keep.txt", "stay");
    const FileResult result = MoveToTrash(Path(u"keep.txt"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(result);
    EXPECT_EQ(Read("keep.txt"), "stay");
    EXPECT_EQ(MoveToTrash(Path(u"missing")).status, FileStatus::NotFound);
}

TEST_F(FilesTest, DefaultApplicationsNeverWriteOverAListTheyCouldNotRead) {
    const std::string list = "[Default Applications]\ntext/plain=other.desktop;\n";
    chmod(m_root.c_str(), 0777);
    MakeFolder("data");
    MakeFolder("data/applications");
    MakeFolder("config");
    for (const char* folder : {"data", "data/applications", "config"})
        chmod(Native(folder).c_str(), 0777);
    Write("config/mimeapps.list", list, 0200); // the folder lets it be replaced, not read
    Write("data/applications/x.desktop", "[Desktop Entry]\n", 0666);
    setenv("XDG_DATA_HOME", Native("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Native("config").c_str(), 1);
    FileResult installed;
    FileResult uninstalled;
    {
        Unprivileged user;
        installed =
            InstallDefaultApplication(CWString(u"x.desktop"), CWString(u"x"), CWString(u"x"), CWString(u"text/plain"));
        uninstalled = UninstallDefaultApplication(CWString(u"x.desktop"), CWString(u"text/plain"));
    }
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(installed.status, FileStatus::AccessDenied);
    EXPECT_EQ(uninstalled.status, FileStatus::AccessDenied);
    chmod(Native("config/mimeapps.list").c_str(), 0600);
    EXPECT_EQ(Read("config/mimeapps.list"), list);
    EXPECT_EQ(Read("data/applications/x.desktop"), "[Desktop Entry]\n") << "kept while the list is unread";
}

} // namespace
