// Copying and moving to a free name: nothing at the target is ever replaced,
// a taken name gives way to " (k)", the source's own path is left alone and
// a folder never goes into itself.
#include "core/FreeNameTransfer.h"

#include "tests/core/FileTestFolder.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using FreeNameTransfer = FileTestFolder;

// Each row puts " (k)" before the last extension only, so "archive.tar.gz" keeps ".tar" in the
// stem, while a name with no dot or only a leading dot, like ".profile", gets the number at its
// end; multi-byte names are handled the same way.
TEST_F(FreeNameTransfer, AutoRenamedNames) {
    const struct {
        const char16_t* name;
        int k;
        const char16_t* expected;
    } rows[] = {
        {u"报告.txt", 1, u"报告 (1).txt"},
        {u"报告.txt", 12, u"报告 (12).txt"},
        {u"archive.tar.gz", 2, u"archive.tar (2).gz"},
        {u"README", 1, u"README (1)"},
        {u".profile", 3, u".profile (3)"},
    };
    // The UTF-8 source name is streamed so a failing row can be told apart from the others.
    for (const auto& row : rows)
        EXPECT_EQ(AutoRenamedName(CWString(row.name), row.k), CWString(row.expected)) << CWString(row.name).ToUtf8();
}

TEST_F(FreeNameTransfer, TakenNamesGiveWayAndNothingIsReplaced) {
    // Copy and move run the same steps in one loop, and the removals at the end of each pass give
    // the second pass the same clean start.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        MakeFile("one/a.txt", "first");
        MakeFile("two/a.txt", "second");
        MakeFile("three/a.txt", "third");
        // This name is taken before any call, so the last transfer into "out" has to skip it and
        // land on "a (2).txt".
        MakeFile("out/a (1).txt", "already there");
        // One cache is shared by all four calls, so later calls into "out/new" reuse what the
        // first call recorded.
        FolderMadeCache cache;
        CWString used;
        // "out/new" does not exist yet, so the first call has to make it.
        ASSERT_TRUE(CopyOrMoveToFreeName(Path("one/a.txt"), Path("out/new/a.txt"), move, used, &cache).Ok());
        EXPECT_EQ(used, Path("out/new/a.txt"));
        // The same target is now taken by the first file, so this one gets " (1)".
        ASSERT_TRUE(CopyOrMoveToFreeName(Path("two/a.txt"), Path("out/new/a.txt"), move, used, &cache).Ok());
        EXPECT_EQ(used, Path("out/new/a (1).txt"));
        // "out/a.txt" is still free, because the earlier files went into "out/new", which is
        // another folder.
        ASSERT_TRUE(CopyOrMoveToFreeName(Path("three/a.txt"), Path("out/a.txt"), move, used, &cache).Ok());
        EXPECT_EQ(used, Path("out/a.txt"));
        // The source is made again because the move pass has just removed it, and the new text
        // shows which transfer ended up where.
        MakeFile("three/a.txt", "third again");
        ASSERT_TRUE(CopyOrMoveToFreeName(Path("three/a.txt"), Path("out/a.txt"), move, used, &cache).Ok());
        EXPECT_EQ(used, Path("out/a (2).txt")) << "a (1).txt was taken before the run";
        EXPECT_EQ(Read("out/new/a.txt"), "first");
        EXPECT_EQ(Read("out/new/a (1).txt"), "second");
        EXPECT_EQ(Read("out/a (1).txt"), "already there");
        EXPECT_EQ(Read("out/a (2).txt"), "third again");
        // Only a move takes the sources away.
        EXPECT_EQ(Exists("one/a.txt"), !move);
        EXPECT_EQ(Exists("two/a.txt"), !move);
        std::filesystem::remove_all(Native("one"));
        std::filesystem::remove_all(Native("two"));
        std::filesystem::remove_all(Native("three"));
        std::filesystem::remove_all(Native("out"));
    }
}

// A folder named "a.txt" makes that name taken just as a file would.
TEST_F(FreeNameTransfer, AFolderAtTheNameIsTakenTooAndAVanishedFolderIsMadeAgain) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/b.txt", "b");
    MakeFolder("out/a.txt");
    FolderMadeCache cache;
    CWString used;
    ASSERT_TRUE(CopyOrMoveToFreeName(Path("src/a.txt"), Path("out/a.txt"), true, used, &cache).Ok());
    EXPECT_EQ(used, Path("out/a (1).txt"));
    // The cache still names "out", which is gone now.
    std::filesystem::remove_all(Native("out"));
    // The call has to make "out" again even though the cache still lists it.
    ASSERT_TRUE(CopyOrMoveToFreeName(Path("src/b.txt"), Path("out/b.txt"), false, used, &cache).Ok());
    EXPECT_EQ(Read("out/b.txt"), "b");
}

// The same from a held source folder: the source reached by another road to
// its folder stays as it is, a taken name gives way, and a held target
// folder removed meanwhile is made again.
TEST_F(FreeNameTransfer, FromAHeldFolderTakenNamesGiveWayAndAVanishedFolderIsMadeAgain) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/b.txt", "b");
    MakeFile("out/a.txt", "taken");
    FolderHandle from;
    ASSERT_TRUE(from.Open(Path("src")).Ok());
    // The held target folder is kept across all three calls, like the cache above.
    HeldTargetFolder held;
    CWString used;
    // "src/./a.txt" reaches the source through another road, so the move leaves the file where it
    // is and reports that path rather than moving it to "a (1).txt".
    ASSERT_TRUE(CopyOrMoveToFreeNameAt(from, CWString(u"a.txt"), Path("src/./a.txt"), true, used, held).Ok());
    EXPECT_EQ(used, Path("src/./a.txt"));
    EXPECT_EQ(Names("src"), (std::vector<std::string>{"a.txt", "b.txt"}));
    // "out/a.txt" is taken, so the copy goes to " (1)" and the old file is kept.
    ASSERT_TRUE(CopyOrMoveToFreeNameAt(from, CWString(u"a.txt"), Path("out/a.txt"), false, used, held).Ok());
    EXPECT_EQ(used, Path("out/a (1).txt"));
    EXPECT_EQ(Read("out/a.txt"), "taken");
    EXPECT_EQ(Read("out/a (1).txt"), "a");
    // "out" is removed while it is still held, so the next call has to make it again.
    std::filesystem::remove_all(Native("out"));
    ASSERT_TRUE(CopyOrMoveToFreeNameAt(from, CWString(u"b.txt"), Path("out/b.txt"), true, used, held).Ok());
    EXPECT_EQ(used, Path("out/b.txt"));
    EXPECT_EQ(Read("out/b.txt"), "b");
    EXPECT_FALSE(Exists("src/b.txt"));
}

// A name taken just before the copy's own act gives way too: a folder made
// there meanwhile is never merged into or written over. (A move is one
// no-replace rename from its start.)
TEST_F(FreeNameTransfer, ANameTakenJustBeforeTheCopyGivesWay) {
    // Both a folder tree and a single file are raced in the same way.
    for (const char* what : {"folder", "file"}) {
        SCOPED_TRACE(what);
        const bool folder = std::string(what) == "folder";
        MakeFile(folder ? "src/tree/same.txt" : "src/tree", "mine");
        MakeFolder("out");
        const CWString raced = Path("out/tree");
        // The hook runs just before each path is claimed; the Exists check makes it create
        // "out/tree" only once, so the first claim finds the name taken and the next number is
        // tried.
        SetBeforeClaimForTests([this, raced, folder](const CWString& path) {
            if (path == raced && !Exists("out/tree")) {
                MakeFile(folder ? "out/tree/same.txt" : "out/tree", "theirs");
            }
        });
        CWString used;
        const FileResult result = CopyOrMoveToFreeName(Path("src/tree"), raced, false, used);
        // The hook is cleared so it cannot run during the next pass or in other tests.
        SetBeforeClaimForTests({});
        EXPECT_TRUE(result.Ok());
        EXPECT_EQ(used, Path("out/tree (1)"));
        EXPECT_EQ(Read(folder ? "out/tree/same.txt" : "out/tree"), "theirs");
        EXPECT_EQ(Read(folder ? "out/tree (1)/same.txt" : "out/tree (1)"), "mine");
        // Exactly two entries means nothing was merged into or written over the raced name.
        EXPECT_EQ(Names("out"), (std::vector<std::string>{"tree", "tree (1)"}));
        std::filesystem::remove_all(Native("src"));
        std::filesystem::remove_all(Native("out"));
    }
}

// A taken name with no room left for " (1)" in a name's 255 bytes fails
// with that reason (the name itself is valid); nothing is made or moved.
TEST_F(FreeNameTransfer, ATakenNameWithNoRoomForANumberSaysSo) {
    // Each 名 is 3 bytes in UTF-8, so 83 of them make 249 bytes.
    std::string chinese;
    for (int i = 0; i < 83; ++i) {
        chinese += "名";
    }
    // Adding " (1)" adds 4 bytes: 252 + 4 = 256 and 253 + 4 = 257, both past the 255-byte limit.
    const struct {
        const char* what;
        std::string name;
    } rows[] = {
        {"84 Chinese characters, 252 bytes", chinese + "名"},
        {"83 Chinese characters and an extension, 253 bytes", chinese + ".txt"},
    };
    for (const auto& row : rows) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (move ? ", move" : ", copy"));
            MakeFile("src/" + row.name, "new");
            MakeFile("out/" + row.name, "old");
            CWString used;
            const FileResult result =
                CopyOrMoveToFreeName(Path("src/" + row.name), Path("out/" + row.name), move, used);
            // Both the status and its reason text are checked, and the name on its own is never
            // reported as invalid.
            EXPECT_EQ(result.status, FileStatus::NumberedNameTooLong);
            EXPECT_EQ(FileFailureReason(result), u"加上编号后名称太长");
            EXPECT_EQ(Read("src/" + row.name), "new");
            EXPECT_EQ(Read("out/" + row.name), "old");
            // Only the old file is in "out", so no partial or numbered file was left behind.
            EXPECT_EQ(Names("out").size(), 1u);
            std::filesystem::remove_all(Native("src"));
            std::filesystem::remove_all(Native("out"));
        }
    }
}

TEST_F(FreeNameTransfer, TheSourcesOwnPathAndFoldersIntoThemselves) {
    MakeFile("a.txt", "a");
    CWString used;
    for (const bool move : {false, true}) {
        // A target equal to the source succeeds and reports the source path for both copy and
        // move.
        ASSERT_TRUE(CopyOrMoveToFreeName(Path("a.txt"), Path("a.txt"), move, used).Ok());
        EXPECT_EQ(used, Path("a.txt"));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"}) << "never an \"a (1).txt\"";
    // A missing source gives NotFound even when the target is its own path.
    EXPECT_EQ(CopyOrMoveToFreeName(Path("gone.txt"), Path("gone.txt"), true, used).status, FileStatus::NotFound);
    EXPECT_EQ(CopyOrMoveToFreeName(Path("gone.txt"), Path("x/gone.txt"), true, used).status, FileStatus::NotFound);
    EXPECT_FALSE(Exists("x")) << "no folder is made for a missing source";

    MakeFile("dir/inner.txt", "i");
    for (const bool move : {false, true}) {
        // A target inside the source folder is refused for both copy and move, and "dir" stays as
        // it was.
        EXPECT_EQ(CopyOrMoveToFreeName(Path("dir"), Path("dir/1/dir"), move, used).status, FileStatus::IntoItself);
        EXPECT_EQ(Names("dir"), std::vector<std::string>{"inner.txt"});
    }
    // Paths compare exactly: another spelling is another name.
    ASSERT_TRUE(CopyOrMoveToFreeName(Path("dir"), Path("DIR"), false, used).Ok());
    EXPECT_EQ(Read("DIR/inner.txt"), "i");
    // "DIR" is taken now, so the second copy goes to " (1)" and the third, a move, goes to " (2)",
    // taking "dir" away.
    ASSERT_TRUE(CopyOrMoveToFreeName(Path("dir"), Path("DIR"), false, used).Ok());
    EXPECT_EQ(used, Path("DIR (1)")) << "a folder copy never merges into a taken folder";
    ASSERT_TRUE(CopyOrMoveToFreeName(Path("dir"), Path("DIR"), true, used).Ok());
    EXPECT_EQ(used, Path("DIR (2)"));
    EXPECT_FALSE(Exists("dir"));
    EXPECT_EQ(Read("DIR (2)/inner.txt"), "i");
}

TEST_F(FreeNameTransfer, AnUnwritableTargetFailsAndKeepsTheSource) {
    MakeFile("src/a.txt", "a");
    MakeFolder("locked");
    // 0555 removes write permission on "locked" while it can still be listed and entered.
    chmod(Native("locked").c_str(), 0555);
    const bool wasRoot = geteuid() == 0;
    // Root ignores permission bits, so the test gives the root folder and "src" open permissions
    // and drops the effective uid to 65534, making the refusal real.
    if (wasRoot) {
        chmod(Native("").c_str(), 0777);
        chmod(Native("src").c_str(), 0777);
        ASSERT_EQ(seteuid(65534), 0);
    }
    CWString used;
    const FileResult result = CopyOrMoveToFreeName(Path("src/a.txt"), Path("locked/a.txt"), true, used);
    // The effective uid goes back to root right after the call, before any check can end the test
    // early.
    if (wasRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.status, FileStatus::AccessDenied);
    EXPECT_EQ(Read("src/a.txt"), "a");
}

} // namespace
