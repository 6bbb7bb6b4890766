/*
 * Checks the file helpers against a scratch folder from the FileTestFolder fixture: folder tests,
 * file times as local OLE dates, byte writes that replace a file whole, copies and moves of files
 * and trees, and the file-manager and save-dialog entry points. Each test builds its entries with
 * MakeFile, MakeFolder and MakeLink, names them through Path, and checks what is left with Read,
 * Exists, Names, IsLink and LinkTarget. Calls that must run without privileges sit inside an
 * Unprivileged scope. Tests that install UI hooks or a show-items handler put back empty ones
 * before they end, so no later test inherits them.
 */
#include "core/FileHelpers.h"

#include "base/FileManager.h"
#include "base/OleDate.h"
#include "core/UiHooks.h"
#include "tests/core/FileTestFolder.h"
#include "tests/support/PrintFileResult.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Wraps the view's bytes in a CMemBlock; the size is narrowed to int, which the small test inputs
// never overflow.
CMemBlock Bytes(std::string_view bytes) {
    return CMemBlock(bytes.data(), static_cast<int>(bytes.size()));
}

class FileHelpers : public FileTestFolder {
protected:
    // Sets folderMode on the named folder and on every folder below it, and fileMode on every
    // other entry; links are skipped because chmod would change their targets instead. With an
    // empty name the whole scratch folder is opened up, so the user an Unprivileged scope switches
    // to can reach every entry before a test locks down single ones.
    void OpenEverythingTo(const std::string& name, mode_t folderMode, mode_t fileMode) const {
        namespace fs = std::filesystem;
        chmod(Native(name).c_str(), folderMode);
        for (const auto& entry : fs::recursive_directory_iterator(Native(name))) {
            if (!entry.is_symlink()) {
                chmod(entry.path().c_str(), entry.is_directory() ? folderMode : fileMode);
            }
        }
    }
};

// A link to a folder counts as a folder, while a missing path and an empty path do not.
TEST_F(FileHelpers, IsFolder) {
    MakeFile("file.txt", "x");
    MakeFolder("folder");
    MakeLink("link", "folder");
    EXPECT_FALSE(IsFolder(Path("missing")));
    EXPECT_FALSE(IsFolder(Path("file.txt")));
    EXPECT_TRUE(IsFolder(Path("folder")));
    EXPECT_TRUE(IsFolder(Path("link")));
    EXPECT_TRUE(IsFolder(u"/"));
    EXPECT_FALSE(IsFolder(u""));
}

TEST_F(FileHelpers, FileTimesAreLocalOleDates) {
    MakeFile("f.txt", "x");
    // 2020-01-02 03:04:05 UTC, 11:04:05 in the tests' CST-8.
    const struct timespec times[2] = {{1577934245 + 60, 0}, {1577934245, 0}};
    // utimensat takes the access time first and the write time second, so the access time lands 60
    // seconds after the write time: 11:04:05 written becomes 11:05:05 accessed.
    ASSERT_EQ(utimensat(AT_FDCWD, Native("f.txt").c_str(), times, 0), 0);
    DateTimeFields written;
    written.year = 2020;
    written.month = 1;
    written.day = 2;
    written.hour = 11;
    written.minute = 4;
    written.second = 5;
    EXPECT_DOUBLE_EQ(GetFileWriteTime(Path("f.txt")), DateTimeFieldsToOleDate(written));
    written.minute = 5;
    EXPECT_DOUBLE_EQ(GetFileAccessTime(Path("f.txt")), DateTimeFieldsToOleDate(written));
    // utimensat leaves the creation time alone, so it keeps the moment the file was made during
    // the run, later than either time set above.
    EXPECT_GT(GetFileCreationTime(Path("f.txt")), DateTimeFieldsToOleDate(written));

    // Each getter gives the same fixed value for a missing file rather than failing.
    EXPECT_EQ(GetFileCreationTime(Path("missing")), -657434.0);
    EXPECT_EQ(GetFileWriteTime(Path("missing")), -657434.0);
    EXPECT_EQ(GetFileAccessTime(Path("missing")), -657434.0);
}

// Missing parent folders a/b are created; an empty block still succeeds and leaves an existing,
// empty file, and an empty path or a folder as target fails without turning the folder into a
// file.
TEST_F(FileHelpers, WriteBytesToFileCreatesFoldersAndReplaces) {
    EXPECT_TRUE(WriteBytesToFile(Path("a/b/c.bin"), Bytes("data")));
    EXPECT_EQ(Read("a/b/c.bin"), "data");
    EXPECT_TRUE(WriteBytesToFile(Path("a/b/c.bin"), CMemBlock()));
    EXPECT_TRUE(Exists("a/b/c.bin"));
    EXPECT_EQ(Read("a/b/c.bin"), "");
    EXPECT_FALSE(WriteBytesToFile(CWString(), Bytes("x")));
    MakeFolder("dir");
    EXPECT_FALSE(WriteBytesToFile(Path("dir"), Bytes("x")));
    EXPECT_TRUE(IsFolder(Path("dir")));
}

TEST_F(FileHelpers, FailedWriteKeepsTheOriginalFile) {
    MakeFile("keep.txt", "original");
    // A disk that fills up during the write: the file size limit stands in for it.
    struct rlimit saved {};
    // Lowering the soft RLIMIT_FSIZE to 16 bytes makes the 4096-byte write stop partway; SIGXFSZ
    // is ignored so the write returns an error instead of the signal ending the test process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteBytesToFile(Path("keep.txt"), Bytes(std::string(4096, 'n')));
    // Both the limit and the signal disposition are put back before any expectation runs, so a
    // failing check cannot leave the rest of the suite limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(Read("keep.txt"), "original");
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"}); // no temporary left behind
}

// Each row names a copy or a move, to a target in missing folders or over an existing file; the
// source is made anew each round.
TEST_F(FileHelpers, CopyAndMoveFiles) {
    const struct {
        const char* row;
        bool move;
        bool targetExists;
        const char* target;
    } cases[] = {
        {"copy_new_into_missing_folders", false, false, "x/y/t.txt"},
        {"copy_over_existing", false, true, "t.txt"},
        {"move_new_into_missing_folders", true, false, "x/y/t.txt"},
        {"move_over_existing", true, true, "t.txt"},
    };
    for (const auto& c : cases) {
        // x is cleared each round so the missing-folder rows start without x/y, and rows without
        // an existing target delete any t.txt a previous row left.
        std::filesystem::remove_all(Native("x"));
        MakeFile("s.txt", "source");
        if (c.targetExists) {
            MakeFile(c.target, "old target");
        } else {
            std::filesystem::remove(Native(c.target));
        }
        // CopyOrMovePath reports 1 for success and 0 for failure; a move must leave the target
        // with the source's bytes and the source gone, a copy must leave both.
        EXPECT_EQ(CopyOrMovePath(Path("s.txt"), Path(c.target), c.move), 1) << c.row;
        EXPECT_EQ(Read(c.target), "source") << c.row;
        EXPECT_EQ(Exists("s.txt"), !c.move) << c.row;
    }
    // A missing source fails for copy and move alike and creates no target.
    EXPECT_EQ(CopyOrMovePath(Path("missing"), Path("t2.txt"), false), 0);
    EXPECT_EQ(CopyOrMovePath(Path("missing"), Path("t2.txt"), true), 0);
    EXPECT_FALSE(Exists("t2.txt"));
}

// Each row spells the same file another way, through '.', a doubled slash or a link to its folder;
// the call reports success and the file keeps its bytes rather than being removed as a moved
// source.
TEST_F(FileHelpers, FileOntoItselfIsNeverDeleted) {
    MakeFolder("dir");
    MakeFile("dir/a.txt", "precious");
    MakeLink("alias", "dir");
    const struct {
        const char* row;
        std::string target;
        bool move;
    } cases[] = {
        {"copy_same_path", "dir/a.txt", false},     {"move_same_path", "dir/a.txt", true},
        {"move_dot_spelling", "dir/./a.txt", true}, {"move_through_linked_folder", "alias/a.txt", true},
        {"move_doubled_slash", "dir//a.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyOrMovePath(Path("dir/a.txt"), Path(c.target), c.move), 1) << c.row;
        EXPECT_EQ(Read("dir/a.txt"), "precious") << c.row;
    }
}

// Copying a folder onto an existing one merges them: entries only in dst stay, a.txt is
// overwritten, and hidden files, empty folders and nested folders all come along, while the source
// stays whole.
TEST_F(FileHelpers, FolderCopyMergesHiddenEntriesIncluded) {
    MakeFile("src/a.txt", "new a");
    MakeFile("src/.hidden", "h");
    MakeFile("src/sub/deep/b.txt", "b");
    MakeFolder("src/empty");
    MakeFile("dst/a.txt", "old a");
    MakeFile("dst/other.txt", "other");
    EXPECT_EQ(CopyOrMovePath(Path("src"), Path("dst"), false), 1);
    EXPECT_EQ(Names("dst"), (std::vector<std::string>{".hidden", "a.txt", "empty", "other.txt", "sub"}));
    EXPECT_EQ(Read("dst/a.txt"), "new a");
    EXPECT_EQ(Read("dst/sub/deep/b.txt"), "b");
    EXPECT_EQ(Read("src/a.txt"), "new a");
}

// A move to a path whose parents are missing creates them and removes the source; a move onto an
// existing folder merges into it, keeping keep.txt.
TEST_F(FileHelpers, FolderMoveToNewAndExistingTargets) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/sub/b.txt", "b");
    EXPECT_EQ(CopyOrMovePath(Path("src"), Path("moved/here"), true), 1);
    EXPECT_FALSE(Exists("src"));
    EXPECT_EQ(Read("moved/here/sub/b.txt"), "b");

    MakeFile("src2/a.txt", "a2");
    MakeFile("existing/keep.txt", "k");
    EXPECT_EQ(CopyOrMovePath(Path("src2"), Path("existing"), true), 1);
    EXPECT_FALSE(Exists("src2"));
    EXPECT_EQ(Names("existing"), (std::vector<std::string>{"a.txt", "keep.txt"}));
}

// Every row targets src itself or a place below it, reached directly, through '.', '..' or a link
// to src/sub; each must fail with 0 and leave the tree unchanged, and the detailed result names
// the reason as IntoItself.
TEST_F(FileHelpers, FolderIntoItselfIsRefused) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/sub/b.txt", "b");
    MakeLink("alias", "src/sub");
    const struct {
        const char* row;
        std::string target;
        bool move;
    } cases[] = {
        {"copy_into_own_subfolder", "src/sub", false},  {"copy_into_new_subfolder", "src/new/deeper", false},
        {"move_into_own_subfolder", "src/sub", true},   {"move_onto_itself", "src", true},
        {"copy_onto_itself", "src/.", false},           {"through_a_link", "alias/x", true},
        {"through_dot_dot", "src/sub/../sub/y", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyOrMovePath(Path("src"), Path(c.target), c.move), 0) << c.row;
        EXPECT_EQ(Names("src"), (std::vector<std::string>{"a.txt", "sub"})) << c.row;
        EXPECT_EQ(Names("src/sub"), std::vector<std::string>{"b.txt"}) << c.row;
    }
    EXPECT_EQ(CopyOrMovePathWithResult(Path("src"), Path("src/sub"), false).status, FileStatus::IntoItself);
}

// p/p/new counts as within p though it does not exist; a path lies within itself, and a parent
// never lies within its child.
TEST_F(FileHelpers, LiesWithinClimbsFromFilesToo) {
    MakeFile("p/p", "inner");
    MakeFile("q.txt", "");
    EXPECT_TRUE(PathLiesWithin(Path("p/p"), Path("p")));
    EXPECT_TRUE(PathLiesWithin(Path("p/p/new"), Path("p")));
    EXPECT_TRUE(PathLiesWithin(Path("p"), Path("p")));
    EXPECT_FALSE(PathLiesWithin(Path("q.txt"), Path("p")));
    EXPECT_FALSE(PathLiesWithin(Path("p"), Path("p/p")));
}

// With src/locked at 0555 an unprivileged user can read b.txt but cannot remove it, so the copy
// half of the move succeeds and the deletion half fails partway; the move as a whole reports 0.
TEST_F(FileHelpers, HalfFailedFolderMoveReportsFailure) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/locked/b.txt", "b");
    MakeFolder("dst"); // an existing target: copy, then delete the source
    OpenEverythingTo("", 0777, 0666);
    chmod(Native("src/locked").c_str(), 0555);
    int result = -1;
    {
        Unprivileged user;
        result = CopyOrMovePath(Path("src"), Path("dst"), true);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read("dst/a.txt"), "a");
    EXPECT_EQ(Read("dst/locked/b.txt"), "b");
    EXPECT_EQ(Read("src/locked/b.txt"), "b"); // what could not be deleted stays
}

// secret.txt at mode 0000 cannot be read by the unprivileged user, so the copy fails; the move
// then deletes nothing from src, and the part already copied stays in dst.
TEST_F(FileHelpers, FailedCopyKeepsTheSourceOfAMove) {
    MakeFile("src/a.txt", "a");
    MakeFile("src/secret.txt", "s");
    MakeFolder("dst");
    OpenEverythingTo("", 0777, 0666);
    chmod(Native("src/secret.txt").c_str(), 0000);
    int result = -1;
    {
        Unprivileged user;
        result = CopyOrMovePath(Path("src"), Path("dst"), true);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Names("src"), (std::vector<std::string>{"a.txt", "secret.txt"}));
    EXPECT_EQ(Read("dst/a.txt"), "a"); // what was copied stays
}

// Links inside a copied tree are recreated as links with the same target text, dangling ones
// included, and a link replaces a plain file of the same name in dst; nothing under outside is
// copied through to_outside.
TEST_F(FileHelpers, LinksInTreesAreCopiedAsLinks) {
    MakeFile("outside/big.txt", "not to be copied");
    MakeFile("src/file.txt", "f");
    MakeLink("src/to_outside", "../outside");
    MakeLink("src/to_file", "file.txt");
    MakeLink("src/dangling", "nowhere");
    MakeFile("dst/to_file", "a file that the link replaces");
    EXPECT_EQ(CopyOrMovePath(Path("src"), Path("dst"), false), 1);
    EXPECT_TRUE(IsLink("dst/to_outside"));
    EXPECT_EQ(LinkTarget("dst/to_outside"), "../outside");
    EXPECT_TRUE(IsLink("dst/to_file"));
    EXPECT_EQ(LinkTarget("dst/to_file"), "file.txt");
    EXPECT_TRUE(IsLink("dst/dangling"));
    EXPECT_EQ(Names("outside"), std::vector<std::string>{"big.txt"});
}

// Show-items stub: records the paths asked for and answers with g_fileManagerAnswers, which stands
// for whether the file manager took the request.
std::vector<CWString> g_shown;
bool g_fileManagerAnswers = false;
bool RecordShowItems(const std::vector<CWString>& paths) {
    g_shown = paths;
    return g_fileManagerAnswers;
}
std::vector<CWString> g_opened;
// Open-address stub: records address and parameters joined by '|' and reports success.
int RecordOpen(const CWString& address, const CWString& parameters) {
    g_opened.push_back(address + u"|" + parameters);
    return 1;
}

TEST_F(FileHelpers, ShowInExplorerAsksTheFileManagerThenOpensTheFolder) {
    MakeFile("dir/f.txt", "x");
    SetShowItemsHandlerForTests(&RecordShowItems);
    g_shown.clear();
    g_opened.clear();

    // No hook installed: the file manager is the only way.
    g_fileManagerAnswers = true;
    // With the show-items handler set and no UI hooks, ShowInExplorer's result follows the
    // handler's answer.
    EXPECT_EQ(ShowInExplorer(Path("dir/f.txt")), 1);
    EXPECT_EQ(g_shown, std::vector<CWString>{Path("dir/f.txt")});
    g_fileManagerAnswers = false;
    EXPECT_EQ(ShowInExplorer(Path("dir/f.txt")), 0);

    // Once an OpenAddress hook exists, a file manager that declines leads to opening the file's
    // own folder with empty parameters.
    UiHooks hooks;
    hooks.OpenAddress = &RecordOpen;
    SetUiHooks(hooks);
    EXPECT_EQ(ShowInExplorer(Path("dir/f.txt")), 1);
    EXPECT_EQ(g_opened, std::vector<CWString>{Path("dir") + u"|"});

    // Hooks and handler go back to empty so later tests start without them.
    SetUiHooks({});
    SetShowItemsHandlerForTests(nullptr);
}

CWString g_dialogAnswer;
SaveFileDialogRequest g_request;
// Save-dialog stub: keeps the request for inspection and returns g_dialogAnswer, an empty answer
// standing for a cancelled dialog.
CWString AnswerSaveDialog(const CWinControl*, const SaveFileDialogRequest& request, NamedFile*) {
    g_request = request;
    return g_dialogAnswer;
}

// The extension comes from the first pattern of the filter, trimmed and taken from the first entry
// of a ';' list; a first pattern with no extension, an empty filter and a description-only filter
// all fall back to txt.
TEST(SaveFileDialog, DefaultExtensionComesFromTheFirstPattern) {
    const struct {
        const char* row;
        const char16_t* filter;
        const char16_t* extension;
    } cases[] = {
        {"notepad", u"txt文件|*.txt|html文件|*.html|全部文件|*.*", u"txt"},
        {"first_of_a_list", u"图片| *.jpg ;*.png|全部|*.*", u"jpg"},
        {"all_files", u"全部文件|*.*", u"txt"},
        {"star_only", u"文本|*", u"txt"},
        {"empty", u"", u"txt"},
        {"description_only", u"文本", u"txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_helpers_detail::SaveDialogDefaultExtension(c.filter), c.extension) << c.row;
    }
}

TEST(SaveFileDialog, ConfirmedPathReplacesTheArgument) {
    CWString path = CWString::Const(u"/tmp/old.txt");
    // Without a save-dialog hook the call fails and leaves the path untouched.
    EXPECT_FALSE(ShowSaveFileDialog(nullptr, path, u"txt文件|*.txt", u"保存")); // no dialog at all
    EXPECT_EQ(path, u"/tmp/old.txt");

    UiHooks hooks;
    hooks.ShowSaveFileDialog = &AnswerSaveDialog;
    SetUiHooks(hooks);
    g_dialogAnswer = CWString();
    // An empty answer fails and keeps the path, yet the request still carries the derived
    // extension, the current path as file name and the title.
    EXPECT_FALSE(ShowSaveFileDialog(nullptr, path, u"txt文件|*.txt", u"保存"));
    EXPECT_EQ(path, u"/tmp/old.txt");
    EXPECT_EQ(g_request.DefaultExtension, u"txt");
    EXPECT_EQ(g_request.FileName, u"/tmp/old.txt");
    EXPECT_EQ(g_request.Title, u"保存");

    g_dialogAnswer = CWString::Const(u"/tmp/new.html");
    // A non-empty answer replaces the argument and succeeds even with an empty title.
    EXPECT_TRUE(ShowSaveFileDialog(nullptr, path, u"html文件|*.html", u""));
    EXPECT_EQ(path, u"/tmp/new.html");
    SetUiHooks({});
}

} // namespace
