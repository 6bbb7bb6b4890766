// The one road to a folder below a held one: through no link another user
// owns, never out of the held folder, and for a listed folder through no link
// at all; the same whether the kernel takes the road in one call or part by
// part.
#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/FolderHandle.h"
#include "base/FolderProbe.h"
#include "tests/support/PrintFileResult.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOther = 65533;

class FolderRoad : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        rg_fs_detail::TakeWholeRoadsInOneCall(GetParam());
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-road-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // held/a/b, held/a/file, held/a/own -> b (the user's), held/a/theirs
        // -> b (another user's), held/a/out -> the private folder beside held.
        for (const char* folder : {"/held", "/held/a", "/held/a/b", "/private"})
            ASSERT_EQ(mkdir((m_root + folder).c_str(), 0700), 0);
        ASSERT_EQ(close(open((m_root + "/held/a/file").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
        ASSERT_EQ(symlink("b", (m_root + "/held/a/own").c_str()), 0);
        ASSERT_EQ(symlink("b", (m_root + "/held/a/theirs").c_str()), 0);
        // As root the test may give the link away; as an ordinary user a link
        // another user owns cannot be made, and the row that needs it says so.
        m_theirs = lchown((m_root + "/held/a/theirs").c_str(), kOther, kOther) == 0 || geteuid() != 0;
        ASSERT_EQ(symlink("../../private", (m_root + "/held/a/out").c_str()), 0);
        ASSERT_TRUE(m_held.Open(NativeToPath(m_root + "/held")).Ok());
    }
    void TearDown() override {
        rg_fs_detail::TakeWholeRoadsInOneCall(true);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    FileIdentity IdentityOf(const std::string& relative) const {
        rg_fs_detail::EntryStat st{};
        EXPECT_EQ(rg_fs_detail::LookAt(AT_FDCWD, (m_root + "/held/" + relative).c_str(), &st, 0), 0) << relative;
        return rg_fs_detail::IdentityOf(st);
    }

    std::string m_root;
    bool m_theirs = false;
    FolderHandle m_held;
};

struct RoadRow {
    const char* name;
    const char16_t* relative;
    FileStatus below;  // OpenBelow, which follows the user's own links
    FileStatus listed; // OpenListedBelow with the identity of held/a/b
};

TEST_P(FolderRoad, ReachesOnlyWhatLiesBelowTheHeldFolderWithoutAnotherUsersLink) {
    ASSERT_TRUE(m_theirs) << "the test could not give a link to another user";
    const FileIdentity b = IdentityOf("a/b");
    const RoadRow rows[] = {
        {"a plain road", u"a/b", FileStatus::Ok, FileStatus::Ok},
        {"the user's own link", u"a/own", FileStatus::Ok, FileStatus::FolderChanged},
        {"another user's link", u"a/theirs", FileStatus::NotAFolder, FileStatus::FolderChanged},
        {"the user's link out of the held folder", u"a/out", FileStatus::Ok, FileStatus::FolderChanged},
        {"a file on the road", u"a/file/x", FileStatus::NotAFolder, FileStatus::FolderChanged},
        {"a file at the end", u"a/file", FileStatus::NotAFolder, FileStatus::FolderChanged},
        {"up and back", u"a/../a/b", FileStatus::InvalidName, FileStatus::InvalidName},
        {"an empty part", u"a//b", FileStatus::InvalidName, FileStatus::InvalidName},
        {"a dot", u"a/./b", FileStatus::InvalidName, FileStatus::InvalidName},
        {"from the root", u"/tmp", FileStatus::InvalidName, FileStatus::InvalidName},
        {"a missing folder", u"a/none", FileStatus::NotFound, FileStatus::NotFound},
        {"another folder listed", u"a", FileStatus::Ok, FileStatus::FolderChanged},
    };
    for (const RoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        FolderHandle below;
        EXPECT_EQ(below.OpenBelow(m_held, row.relative, false).status, row.below);
        EXPECT_EQ(below.IsOpen(), row.below == FileStatus::Ok);
        FolderHandle listed;
        EXPECT_EQ(listed.OpenListedBelow(m_held, row.relative, b).status, row.listed);
        EXPECT_EQ(listed.IsOpen(), row.listed == FileStatus::Ok);
        if (listed.IsOpen()) {
            EXPECT_EQ(listed.Identity(), b);
            EXPECT_EQ(listed.Path(), m_held.Path() + u"/" + row.relative);
        }
    }
}

TEST_P(FolderRoad, MakesMissingFoldersButNeverThroughAnotherUsersLink) {
    ASSERT_TRUE(m_theirs) << "the test could not give a link to another user";
    FolderHandle made;
    ASSERT_TRUE(made.OpenBelow(m_held, u"a/new/deeper", true).Ok());
    rg_fs_detail::EntryStat st{};
    ASSERT_EQ(rg_fs_detail::LookAt(AT_FDCWD, (m_root + "/held/a/new/deeper").c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(made.Identity(), rg_fs_detail::IdentityOf(st));
    FolderHandle through;
    EXPECT_EQ(through.OpenBelow(m_held, u"a/theirs/new", true).status, FileStatus::NotAFolder);
    EXPECT_NE(access((m_root + "/held/a/b/new").c_str(), F_OK), 0) << "made through another user's link";
}

TEST_P(FolderRoad, AListedFolderSwappedForAnotherUsersLinkIsRefused) {
    ASSERT_TRUE(m_theirs) << "the test could not give a link to another user";
    const FileIdentity b = IdentityOf("a/b");
    // The other user moves a/b away and puts a link to it under its name:
    // the road now ends at the very folder listed, but not by the road the
    // walk took.
    ASSERT_EQ(rename((m_root + "/held/a/b").c_str(), (m_root + "/held/a/b.old").c_str()), 0);
    ASSERT_EQ(symlink("b.old", (m_root + "/held/a/b").c_str()), 0);
    ASSERT_EQ(lchown((m_root + "/held/a/b").c_str(), kOther, kOther), 0);
    FolderHandle listed;
    EXPECT_EQ(listed.OpenListedBelow(m_held, u"a/b", b).status, FileStatus::FolderChanged);
    FolderHandle entry;
    FolderHandle a;
    ASSERT_TRUE(a.OpenBelow(m_held, u"a", false).Ok());
    EXPECT_EQ(entry.OpenEntry(a, u"b", &b).status, FileStatus::FolderChanged);
}

// The expand mark of a listed sub-folder is read from that folder, reached
// as OpenEntry reaches it: one swapped since (for a link, or for another
// folder) or gone shows none, whatever it holds; a sub-folder counts however
// many entries are listed before it.
TEST_P(FolderRoad, ASubfolderIsLookedForOnlyInTheFolderListed) {
    const std::string held = m_root + "/held/";
    const auto folder = [&](const std::string& name) { ASSERT_EQ(mkdir((held + name).c_str(), 0700), 0) << name; };
    const auto file = [&](const std::string& name) {
        ASSERT_EQ(close(open((held + name).c_str(), O_CREAT | O_WRONLY, 0600)), 0) << name;
    };
    // Made first, so listed last where a listing goes newest first (tmpfs),
    // after many reads of long names.
    folder("deep");
    folder("deep/z");
    for (int i = 0; i < 3000; ++i)
        file("deep/" + std::string(200, 'f') + std::to_string(i));
    for (const char* name : {"hidden", "hidden/.h", "flat", "empty", "swapped", "swapped/s", "other", "gone", "gone/g"})
        folder(name);
    file("hidden/h.txt");
    file("flat/f.txt");
    ASSERT_EQ(symlink("../a", (held + "flat/link").c_str()), 0);
    struct Row {
        const char* name;
        FileIdentity listed;
        bool marked;
    };
    const Row rows[] = {
        {"deep", IdentityOf("deep"), true},        {"hidden", IdentityOf("hidden"), false},
        {"flat", IdentityOf("flat"), false},       {"empty", IdentityOf("empty"), false},
        {"swapped", IdentityOf("swapped"), false}, {"other", IdentityOf("other"), false},
        {"gone", IdentityOf("gone"), false},       {"deep", FileIdentity{}, false},
    };
    // swapped/ aside and a link to it at its name; other/ aside and another
    // folder with a sub-folder at its name; gone/ aside.
    for (const char* name : {"swapped", "other", "gone"})
        ASSERT_EQ(rename((held + name).c_str(), (held + name + ".old").c_str()), 0);
    ASSERT_EQ(symlink("swapped.old", (held + "swapped").c_str()), 0);
    folder("other");
    folder("other/o");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.listed == FileIdentity{} ? " without an identity" : ""));
        EXPECT_EQ(m_held.EntryHasVisibleSubfolder(NativeToPath(row.name).View(), row.listed), row.marked);
    }
    EXPECT_TRUE(HasVisibleSubfolder(NativeToPath(held + "deep")));
    EXPECT_FALSE(HasVisibleSubfolder(NativeToPath(held + "hidden")));
}

// A folder the user names by its whole path is reached through the user's
// own links, each link of their targets weighed too, and never through
// another user's: that one is named in the refusal.
TEST_P(FolderRoad, ANamedFolderIsReachedThroughNoLinkOfAnotherUser) {
    ASSERT_TRUE(m_theirs) << "the test could not give a link to another user";
    // held/mine -> a/theirs: the user's own link on to another user's.
    ASSERT_EQ(symlink("a/theirs", (m_root + "/held/mine").c_str()), 0);
    ASSERT_EQ(symlink("loop", (m_root + "/held/loop").c_str()), 0);
    ASSERT_EQ(symlink((m_root + "/held/a").c_str(), (m_root + "/held/whole").c_str()), 0);
    const FileIdentity a = IdentityOf("a");
    const FileIdentity b = IdentityOf("a/b");
    struct Row {
        const char* name;
        std::string path;
        FileStatus status;
        FileIdentity reached;
        const char* refusedLink; // below held/
    } const rows[] = {
        {"a plain road", "/held/a/b", FileStatus::Ok, b, ""},
        {"empty and dot parts, a trailing slash", "//held/./a//b/", FileStatus::Ok, b, ""},
        {"the user's own link", "/held/a/own", FileStatus::Ok, b, ""},
        {"the user's own link to a whole road", "/held/whole/b", FileStatus::Ok, b, ""},
        {"up from a folder", "/held/a/b/..", FileStatus::Ok, a, ""},
        {"up from where a link led", "/held/a/own/..", FileStatus::Ok, a, ""},
        {"another user's link", "/held/a/theirs", FileStatus::AccessDenied, {}, "a/theirs"},
        {"another user's link on the way", "/held/a/theirs/../b", FileStatus::AccessDenied, {}, "a/theirs"},
        {"the user's link on to another user's", "/held/mine", FileStatus::AccessDenied, {}, "a/theirs"},
        {"a link to itself", "/held/loop", FileStatus::Failed, {}, ""},
        {"a file", "/held/a/file", FileStatus::NotAFolder, {}, ""},
        {"a missing folder", "/held/a/none", FileStatus::NotFound, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FolderHandle named;
        CWString refusedLink(u"left from before");
        const CWString path = NativeToPath(m_root + row.path);
        const FileResult opened = named.OpenNamed(path, &refusedLink);
        if (row.status == FileStatus::Failed) {
            EXPECT_EQ(opened.errorNumber, ELOOP);
        } else {
            EXPECT_EQ(opened.status, row.status);
        }
        EXPECT_EQ(named.IsOpen(), opened.Ok());
        EXPECT_EQ(refusedLink, *row.refusedLink ? NativeToPath(m_root + "/held/" + row.refusedLink) : CWString());
        if (opened.Ok()) {
            EXPECT_EQ(named.Identity(), row.reached);
            EXPECT_TRUE(named.IsListedFolder(row.reached));
            EXPECT_FALSE(named.IsListedFolder(row.reached == a ? b : a));
            EXPECT_EQ(named.Path(), path);
        }
    }
    FolderHandle relative;
    EXPECT_EQ(relative.OpenNamed(CWString(u"held/a")).status, FileStatus::InvalidName);
    EXPECT_FALSE(relative.IsListedFolder(a));
}

// A link whose size the file system does not give (a process's own folder
// under /proc) is followed to a target however long a path may be.
TEST_P(FolderRoad, ANamedFolderIsReachedThroughALinkOfNoGivenSize) {
    std::string deep = m_root + "/held";
    for (const char part : {'x', 'y', 'z'}) {
        deep += "/" + std::string(100, part);
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    struct stat link {};
    ASSERT_EQ(lstat("/proc/self/cwd", &link), 0);
    ASSERT_EQ(link.st_size, 0) << "the link gives its size";
    const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(back, 0);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    FolderHandle named;
    const FileResult opened = named.OpenNamed(CWString(u"/proc/self/cwd"));
    EXPECT_EQ(fchdir(back), 0);
    close(back);
    EXPECT_EQ(opened.status, FileStatus::Ok) << "errno " << opened.errorNumber;
    rg_fs_detail::EntryStat st{};
    ASSERT_EQ(rg_fs_detail::LookAt(AT_FDCWD, deep.c_str(), &st, 0), 0);
    EXPECT_EQ(named.Identity(), rg_fs_detail::IdentityOf(st));
}

std::string RoadName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "OneCall" : "PartByPart";
}

INSTANTIATE_TEST_SUITE_P(OneCallAndPartByPart, FolderRoad, ::testing::Bool(), RoadName);

} // namespace
