#include "controls/TextMeasure.h"
#include "core/FreeNameTransfer.h"
#include "mainwindow/detail/FileOperations.h"

#include "tests/mainwindow/TrashTestFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace fileops_detail;

namespace {

using FileOps = TrashTestFolder;

TEST(FileOpsNames, NumberedNamesKeepTheExtensionAndNeverEndInAPoint) {
    struct Case {
        const char16_t* name;
        int k;
        const char16_t* expected;
    } cases[] = {
        {u"a.txt", 1, u"a (1).txt"},   {u"报告.txt", 2, u"报告 (2).txt"}, {u"b.tar.gz", 1, u"b.tar (1).gz"},
        {u"README", 1, u"README (1)"}, {u".profile", 3, u".profile (3)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutoRenamedName(CWString(c.name), c.k), CWString(c.expected)) << CWString(c.name).ToUtf8();
    }
    EXPECT_EQ(JoinPath(u"/", u"a"), CWString(u"/a"));
    EXPECT_EQ(JoinPath(u"/x", u"a"), CWString(u"/x/a"));
}

// A long path keeps its start and its end (where the folder that tells two
// paths apart usually is); a text that fits stays whole. Widths here are
// code units, with a CJK character counted twice.
TEST(FileOpsNames, ElideMiddleKeepsBothEnds) {
    const auto width = [](const CWString& text) {
        int w = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
            w += text[i] >= 0x2E80 ? 2 : 1;
        }
        return w;
    };
    struct Row {
        const char* name;
        const char16_t* text;
        int maxWidth;
        const char16_t* shown;
    };
    const Row rows[] = {
        {"fits", u"/home/a/b", 9, u"/home/a/b"},
        {"one_too_many", u"/home/a/bc", 9, u"/hom…a/bc"},
        {"long_path", u"/home/user/photos/2024/trip/day-one", 20, u"/home/user…p/day-one"},
        {"cjk", u"/数据/照片/旅行/第一天", 14, u"/数据/…/第一天"},
        {"nothing_fits", u"/home/user", 0, u"…"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CWString shown = ElideMiddle(CWString(row.text), row.maxWidth, width);
        EXPECT_EQ(shown, CWString(row.shown));
        if (row.maxWidth > 0) {
            EXPECT_LE(width(shown), row.maxWidth);
        }
    }
    // Paths lose whole folders from their middle first.
    const Row paths[] = {
        {"fits", u"/home/a/b", 9, u"/home/a/b"},
        {"middle_folders_go", u"/home/user/photos/2024/trip/day-one", 24, u"/home/…/trip/day-one"},
        {"first_folder_goes_too", u"/home/user/photos/2024/trip/day-one", 12, u"…/day-one"},
        {"last_folder_too_long", u"/home/user/photos/2024/trip/day-one", 6, u"/ho…ne"},
        {"relative", u"data/one/two/three", 14, u"data/…/three"},
    };
    for (const Row& row : paths) {
        SCOPED_TRACE(row.name);
        const CWString shown = fileops_detail::ElidePathMiddle(CWString(row.text), row.maxWidth, width);
        EXPECT_EQ(shown, CWString(row.shown));
        EXPECT_LE(width(shown), row.maxWidth);
    }
}

TEST_F(FileOps, FreeNumberedNameSkipsTakenNames) {
    MakeFile("t/a.txt", "");
    MakeFile("t/a (1).txt", "");
    MakeFile("t/README", "");
    EXPECT_EQ(FreeNumberedName(Path("t"), u"a.txt"), CWString(u"a (2).txt"));
    EXPECT_EQ(FreeNumberedName(Path("t"), u"README"), CWString(u"README (1)"));
}

TEST_F(FileOps, TrashLandsInTheTrashWithItsInfo) {
    MakeFile("a.txt", "A");
    MakeFolder("d/sub");
    MakeFile("d/sub/x", "X");
    EXPECT_TRUE(DeleteListedPath(Path("a.txt"), false).Ok());
    EXPECT_TRUE(DeleteListedPath(Path("d"), false).Ok());
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("d"));
    EXPECT_TRUE(InTrash("a.txt"));
    EXPECT_EQ(ReadTrashed("a.txt"), "A");
    EXPECT_TRUE(InTrash("d"));
    EXPECT_EQ(DeleteListedPath(Path("gone"), false).status, FileStatus::NotFound);
}

TEST_F(FileOps, ARefusingTrashFailsAndNeverDeletesForGood) {
    BreakTrash();
    MakeFile("a.txt", "A");
    EXPECT_FALSE(DeleteListedPath(Path("a.txt"), false).Ok());
    EXPECT_EQ(Read("a.txt"), "A");
}

TEST_F(FileOps, PermanentDeleteRemovesLinksAsLinks) {
    MakeFile("outside/keep.txt", "K");
    MakeFile("d/f.txt", "F");
    MakeLink("d/out", Native("outside"));
    MakeLink("linkrow", Native("outside"));
    EXPECT_TRUE(DeleteListedPath(Path("d"), true).Ok());
    EXPECT_FALSE(Exists("d"));
    EXPECT_TRUE(DeleteListedPath(Path("linkrow"), true).Ok());
    EXPECT_FALSE(Exists("linkrow"));
    EXPECT_EQ(Read("outside/keep.txt"), "K");
    MakeFile("f", "");
    EXPECT_TRUE(DeleteListedPath(Path("f"), true).Ok());
    EXPECT_EQ(DeleteListedPath(Path("f"), true).status, FileStatus::NotFound);
}

TEST_F(FileOps, TransferNeverReplacesAndRefusesOverlaps) {
    MakeFile("src/a.txt", "new");
    MakeFile("dst/a.txt", "old");
    EXPECT_EQ(TransferWithoutReplacing(Path("src/a.txt"), Path("dst/a.txt"), true).status, FileStatus::AlreadyExists);
    EXPECT_EQ(TransferWithoutReplacing(Path("src/a.txt"), Path("dst/a.txt"), false).status, FileStatus::AlreadyExists);
    EXPECT_EQ(Read("dst/a.txt"), "old");
    EXPECT_EQ(Read("src/a.txt"), "new");
    // Onto itself, and a folder into its own sub-folder.
    MakeFolder("src/inner");
    for (bool move : {true, false}) {
        EXPECT_EQ(TransferReplacingToTrash(Path("src/a.txt"), Path("src/a.txt"), move).status, FileStatus::SameFile);
        EXPECT_EQ(TransferReplacingToTrash(Path("src"), Path("src/inner/src"), move).status, FileStatus::IntoItself);
    }
    // A target folder that holds the source would take the source to the trash.
    MakeFile("p/p", "inner p");
    EXPECT_EQ(TransferReplacingToTrash(Path("p/p"), Path("p"), true).status, FileStatus::SourceInsideTarget);
    EXPECT_EQ(Read("p/p"), "inner p");
    EXPECT_EQ(Read("src/a.txt"), "new");
    EXPECT_FALSE(Exists(std::string(kTrash) + "/files"));
    // Copying a folder to a free name copies its tree.
    MakeFile("tree/x/y.txt", "Y");
    EXPECT_TRUE(TransferWithoutReplacing(Path("tree"), Path("dst/tree"), false).Ok());
    EXPECT_EQ(Read("dst/tree/x/y.txt"), "Y");
    EXPECT_EQ(Read("tree/x/y.txt"), "Y");
}

TEST_F(FileOps, OverwriteTrashesTheOldTargetFirst) {
    MakeFile("src/b.txt", "new");
    MakeFile("dst/b.txt", "old");
    EXPECT_TRUE(TransferReplacingToTrash(Path("src/b.txt"), Path("dst/b.txt"), true).Ok());
    EXPECT_EQ(Read("dst/b.txt"), "new");
    EXPECT_FALSE(Exists("src/b.txt"));
    EXPECT_TRUE(InTrash("b.txt"));
    EXPECT_EQ(ReadTrashed("b.txt"), "old");
}

TEST_F(FileOps, OverwriteFailsWhenTheTrashRefuses) {
    BreakTrash();
    MakeFile("src/b.txt", "new");
    MakeFile("dst/b.txt", "old");
    for (bool move : {true, false}) {
        EXPECT_FALSE(TransferReplacingToTrash(Path("src/b.txt"), Path("dst/b.txt"), move).Ok());
        EXPECT_EQ(Read("dst/b.txt"), "old");
        EXPECT_EQ(Read("src/b.txt"), "new");
    }
}

TEST_F(FileOps, InPlaceRenameChecksNamesAndNeverReplaces) {
    MakeFile("a.txt", "A");
    MakeFile("b.txt", "B");
    EXPECT_EQ(RenameListedFile(Path(), u"a.txt", u"b.txt").status, FileStatus::AlreadyExists);
    EXPECT_EQ(Read("b.txt"), "B");
    EXPECT_EQ(Read("a.txt"), "A");
    const std::u16string tooLong(256, u'x');
    const std::u16string refused[] = {u"", u".", u"..", u"x/y", std::u16string(u"x\0y", 3), tooLong};
    for (const std::u16string& name : refused) {
        EXPECT_EQ(RenameListedFile(Path(), u"a.txt", CWString(name)).status, FileStatus::InvalidName);
    }
    EXPECT_EQ(Read("a.txt"), "A");
    EXPECT_TRUE(RenameListedFile(Path(), u"a.txt", u"c.txt").Ok());
    EXPECT_EQ(Read("c.txt"), "A");
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(FileOps, GatheringGivesSameNamesFreeNumbers) {
    MakeFile("top/one/x.txt", "1");
    MakeFile("top/two/x.txt", "2");
    MakeFile("top/three/x.txt", "3");
    MakeFile("top/x (1).txt", "taken");
    FileGatherer gatherer(Path("top") + u"/", false);
    std::vector<CWString> names;
    for (const char* from : {"top/one/x.txt", "top/two/x.txt", "top/three/x.txt"}) {
        CWString got;
        EXPECT_TRUE(gatherer.Gather(Path(from), got).Ok());
        names.push_back(got);
    }
    EXPECT_EQ(names, (std::vector<CWString>{u"x.txt", u"x (2).txt", u"x (3).txt"}));
    EXPECT_EQ(Read("top/x.txt"), "1");
    EXPECT_EQ(Read("top/x (1).txt"), "taken");
    EXPECT_EQ(Read("top/x (2).txt"), "2");
    EXPECT_EQ(Read("top/x (3).txt"), "3");
    EXPECT_FALSE(Exists("top/one/x.txt"));

    MakeFile("c/s/y", "Y");
    FileGatherer copier(Path("c"), true);
    CWString got;
    EXPECT_TRUE(copier.Gather(Path("c/s/y"), got).Ok());
    EXPECT_EQ(Read("c/y"), "Y");
    EXPECT_EQ(Read("c/s/y"), "Y");
}

// A name taken whose numbered names are too long fails with that reason,
// never loops (in a bounded copy of the test, so a gather that does fails
// this test alone).
TEST_F(FileOps, GatheringANameWithNoRoomForANumberFails) {
    std::string name;
    for (int i = 0; i < 84; ++i) {
        name += "名"; // 252 bytes
    }
    MakeFile("g/s/" + name, "new");
    MakeFile("g/" + name, "old");
    const std::optional<std::string> why = test_support::RunBounded(
        [&] {
            FileGatherer gatherer(Path("g"), false);
            CWString got;
            return FileFailureReason(gatherer.Gather(Path("g/s/" + name), got)).ToUtf8();
        },
        std::chrono::seconds(60));
    EXPECT_EQ(why, "加上编号后名称太长");
    EXPECT_EQ(Read("g/s/" + name), "new");
    EXPECT_EQ(Read("g/" + name), "old");
}

// A folder noted again after its path came to another folder is known as
// changed, even once the first folder is back at the path.
TEST_F(FileOps, AFolderNotedAgainAsAnotherIsKnownAsChanged) {
    MakeFile("l/f/a.txt", "first");
    MakeFile("l/other/b.txt", "");
    ListedFolders listed;
    listed.Note(Path("l/f"));
    std::filesystem::rename(Native("l/f"), Native("l/f.old"));
    MakeFile("l/f/a.txt", "second");
    listed.Note(Path("l/other"));
    listed.Note(Path("l/f"));
    std::filesystem::rename(Native("l/f"), Native("l/f.new"));
    std::filesystem::rename(Native("l/f.old"), Native("l/f"));
    FolderHandle held;
    EXPECT_EQ(listed.Open(Path("l/f"), held).status, FileStatus::FolderChanged);
}

// Each entry is found under the folder it was noted in, by the folder's text
// as a row keeps it (a trailing "/" or not), whichever folder was noted last:
// never in another folder's entries, even one whose path is as long.
TEST(ListedEntries, AnEntryIsFoundOnlyInItsOwnFolder) {
    const FileIdentity a{1, 10};
    const FileIdentity b{1, 20};
    const FileIdentity renamed{1, 30};
    ListedFolders listed;
    listed.NoteEntry(CWString(u"/t/aa"), u"x.txt", a);
    listed.NoteEntry(CWString(u"/t/bb"), u"y.txt", b);
    struct Row {
        const char16_t* folder;
        const char16_t* name;
        const FileIdentity* found;
    };
    const auto lookUps = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(CWString(row.folder).ToUtf8() + " " + CWString(row.name).ToUtf8());
            const FileIdentity* found = listed.Entry(CWString(row.folder), row.name);
            ASSERT_EQ(found != nullptr, row.found != nullptr);
            if (found) {
                EXPECT_EQ(*found, *row.found);
            }
        }
    };
    lookUps({
        {u"/t/bb", u"y.txt", &b},
        {u"/t/bb/", u"y.txt", &b},
        {u"/t/aa", u"x.txt", &a},
        {u"/t/aa/", u"x.txt", &a},
        {u"/t/aa", u"y.txt", nullptr},
        {u"/t/bb", u"x.txt", nullptr},
        {u"/t/cc", u"x.txt", nullptr},
        {u"/t/a", u"x.txt", nullptr},
        {u"/t/aaa", u"x.txt", nullptr},
    });
    // A rename in the folder noted first: the new name keeps the identity.
    listed.NoteEntry(CWString(u"/t/aa/"), u"z.txt", renamed, true);
    lookUps({
        {u"/t/aa", u"z.txt", &renamed},
        {u"/t/aa", u"x.txt", &a},
        {u"/t/bb", u"z.txt", nullptr},
        {u"/t/bb", u"y.txt", &b},
    });
}

// A folder a walk listed below its start is reached from the start by the
// road the walk took: a link put on that road, even one that comes to the
// very folder listed, is another road, and the act is refused.
TEST_F(FileOps, AFolderListedBelowAWalksStartIsReachedOnlyByTheWalksRoad) {
    MakeFile("w/team/sub/deep/a.txt", "mine");
    const auto identity = [&](const std::string& folder) {
        FileIdentity id;
        EXPECT_TRUE(GetFileIdentity(Path(folder), id)) << folder;
        return id;
    };
    ListedFolders listed;
    const FileIdentity team = identity("w/team");
    const FileIdentity sub = identity("w/team/sub");
    const FileIdentity deep = identity("w/team/sub/deep");
    listed.Note(Path("w/team"), &team);
    listed.Note(Path("w/team/sub"), &sub);
    listed.Note(Path("w/team/sub/deep"), &deep);
    FolderHandle held;
    ASSERT_TRUE(listed.Open(Path("w/team/sub/deep"), held).Ok());
    EXPECT_EQ(held.Identity(), deep);
    EXPECT_EQ(held.Path(), Path("w/team/sub/deep"));

    // sub moved aside, and a link to it put at its name.
    std::filesystem::rename(Native("w/team/sub"), Native("w/team/sub.old"));
    std::filesystem::create_directory_symlink("sub.old", Native("w/team/sub"));
    EXPECT_EQ(listed.Open(Path("w/team/sub/deep"), held).status, FileStatus::FolderChanged);
    EXPECT_EQ(listed.Open(Path("w/team/sub"), held).status, FileStatus::FolderChanged);
    EXPECT_FALSE(held.IsOpen());
    // The start itself is the user's choice, opened as named.
    EXPECT_TRUE(listed.Open(Path("w/team"), held).Ok());
}

// Rows of a folder a walk listed below its start can come after the walk
// (a duplicate comparison's): a look at the folder's path then neither
// spoils the walk's note nor stands in for it, so the folder is acted on
// while it is the one listed and refused once another is put at its path.
TEST_F(FileOps, ALookAtAFolderAWalkListedKeepsTheWalksNote) {
    MakeFile("k/top/sub/a.txt", "listed");
    MakeFile("k/other/a.txt", "other");
    FileIdentity top;
    FileIdentity sub;
    ASSERT_TRUE(GetFileIdentity(Path("k/top"), top));
    ASSERT_TRUE(GetFileIdentity(Path("k/top/sub"), sub));
    ListedFolders listed;
    listed.Note(Path("k/top"), &top);
    listed.Note(Path("k/top/sub"), &sub);
    listed.Note(Path("k/top"));
    listed.Note(Path("k/top/sub"));
    FolderHandle held;
    ASSERT_TRUE(listed.Open(Path("k/top/sub"), held).Ok());
    EXPECT_EQ(held.Identity(), sub);

    // Another folder at the path: a look at it now is not the walk's folder.
    std::filesystem::rename(Native("k/top/sub"), Native("k/sub.aside"));
    std::filesystem::rename(Native("k/other"), Native("k/top/sub"));
    listed.Note(Path("k/top"));
    listed.Note(Path("k/top/sub"));
    EXPECT_EQ(listed.Open(Path("k/top/sub"), held).status, FileStatus::FolderChanged);
    EXPECT_FALSE(held.IsOpen());
}

// A folder an act held (a move's target) is noted as the act reached it:
// by its path, through the user's own link below a walk's start too, and
// only while the path comes to that folder. The same folder a walk listed
// keeps the walk's road; another folder under a walk's path is no folder
// listed.
TEST_F(FileOps, AFolderAnActHeldIsOpenedByItsPathWhileItIsThatFolder) {
    MakeFile("h/read/sub/a.txt", "listed");
    MakeFile("h/elsewhere/sorted/b.txt", "moved");
    MakeFile("h/other/c.txt", "other");
    std::filesystem::create_directory_symlink(Native("h/elsewhere/sorted"), Native("h/read/sorted"));
    const auto identity = [&](const std::string& folder) {
        FileIdentity id;
        EXPECT_TRUE(GetFileIdentity(Path(folder), id)) << folder;
        return id;
    };
    const FileIdentity read = identity("h/read");
    const FileIdentity sub = identity("h/read/sub");
    const FileIdentity sorted = identity("h/elsewhere/sorted");
    ListedFolders listed;
    listed.Note(Path("h/read"), &read);
    listed.Note(Path("h/read/sub"), &sub);
    listed.NoteHeld(Path("h/read/sorted"), sorted);
    listed.NoteHeld(Path("h/read/sub"), sub);
    listed.NoteHeld(Path("h/read"), identity("h/other"));
    FolderHandle held;
    ASSERT_TRUE(listed.Open(Path("h/read/sorted"), held).Ok());
    EXPECT_EQ(held.Identity(), sorted);
    EXPECT_EQ(listed.Open(Path("h/read"), held).status, FileStatus::FolderChanged);

    // The link now comes to another folder; sub is moved aside, a link to
    // it put at its name: off the walk's road.
    std::filesystem::remove(Native("h/read/sorted"));
    std::filesystem::create_directory_symlink(Native("h/other"), Native("h/read/sorted"));
    std::filesystem::rename(Native("h/read/sub"), Native("h/sub.aside"));
    std::filesystem::create_directory_symlink(Native("h/sub.aside"), Native("h/read/sub"));
    EXPECT_EQ(listed.Open(Path("h/read/sorted"), held).status, FileStatus::FolderChanged);
    EXPECT_EQ(listed.Open(Path("h/read/sub"), held).status, FileStatus::FolderChanged);
    EXPECT_FALSE(held.IsOpen());
}

TEST_F(FileOps, ExportWritesMarkPathsAndNoFinalBreakAndNeverReplaces) {
    ExportWriter writer;
    writer.Add(u"/a/甲.txt");
    writer.Add(u"/b/c");
    const std::string expected = "\xEF\xBB\xBF/a/\xE7\x94\xB2.txt\r\n/b/c";
    EXPECT_EQ(writer.Bytes(), expected);
    CWString first;
    CWString second;
    ASSERT_TRUE(writer.Write(Path("out/导出"), u"20240307_091502", first).Ok());
    ASSERT_TRUE(writer.Write(Path("out/导出"), u"20240307_091502", second).Ok());
    EXPECT_EQ(first, Path("out/导出/20240307_091502.txt"));
    EXPECT_EQ(second, Path("out/导出/20240307_091502 (1).txt"));
    EXPECT_EQ(Read("out/导出/20240307_091502.txt"), expected);
    EXPECT_EQ(Read("out/导出/20240307_091502 (1).txt"), expected);
    EXPECT_EQ(Names("out/导出").size(), 2u);
    MakeFile("blocked", "");
    CWString none;
    EXPECT_FALSE(writer.Write(Path("blocked/导出"), u"x", none).Ok());
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
