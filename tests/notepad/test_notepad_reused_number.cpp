// A page whose file another program removed, and whose inode number a new
// file took at the same name (as ext4 gives a freed number to the next
// entry made beside it), with the old file's size and time: the number, the
// size and the time all match the page's tie, only the birth time tells
// the new file apart. A save asks before it writes over that file, whether
// the page was tied by its open or by its last save. On an ext4 disk of the
// test's own, in a mount namespace of its own.
#include "base/ui/Dialogs.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace notepad_test;

struct Look {
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    long long bornNs = -1; // -1: the disk keeps none
};

Look LookAt(const fs::path& path) {
    struct statx sx {};
    Look look;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return look;
    look.inode = sx.stx_ino;
    look.size = static_cast<off_t>(sx.stx_size);
    look.modified = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    if (sx.stx_mask & STATX_BTIME)
        look.bornNs = sx.stx_btime.tv_sec * 1'000'000'000LL + sx.stx_btime.tv_nsec;
    return look;
}

class NotepadReusedNumber : public NotepadWindowTest {
protected:
    void SetUp() override {
        NotepadWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(dir / "disk");
        ASSERT_TRUE(mounts.Ext4((dir / "disk.img").string(), (dir / "disk").string()));
    }
    void TearDown() override {
        window.reset();
        mounts.UnmountAll();
        NotepadWindowTest::TearDown();
    }

    // Another program removes `file` and puts at its name a file of its own
    // that took the number, with `bytes` (as long as the old file's) and the
    // old file's time. False, with `why`, when no new file took the number.
    static bool PutNumberTaker(const fs::path& file, const std::string& bytes, std::string& why) {
        const Look old = LookAt(file);
        if (old.inode == 0 || old.bornNs < 0) {
            why = "no birth time on " + file.string();
            return false;
        }
        fs::remove(file);
        // Birth times come from the clock's tick: past it, a new file's differs.
        for (int waited = 0; waited < 1000; ++waited) {
            struct timespec now {};
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (now.tv_sec * 1'000'000'000LL + now.tv_nsec > old.bornNs)
                break;
            const struct timespec tick { 0, 1'000'000 };
            nanosleep(&tick, nullptr);
        }
        std::vector<fs::path> made;
        fs::path taker;
        for (int k = 0; k < 64 && taker.empty(); ++k) {
            const fs::path mine = file.parent_path() / ("theirs-" + std::to_string(k));
            WriteBytes(mine, bytes);
            if (LookAt(mine).inode == old.inode)
                taker = mine;
            else
                made.push_back(mine);
        }
        for (const fs::path& other : made)
            fs::remove(other);
        if (taker.empty()) {
            why = "no new file took the number " + std::to_string(old.inode);
            return false;
        }
        const struct timespec times[2] = {old.modified, old.modified};
        if (utimensat(AT_FDCWD, taker.c_str(), times, 0) != 0) {
            why = "the time could not be set";
            return false;
        }
        fs::rename(taker, file);
        const Look now = LookAt(file);
        if (now.inode != old.inode || now.size != old.size || now.modified.tv_sec != old.modified.tv_sec ||
            now.modified.tv_nsec != old.modified.tv_nsec || now.bornNs == old.bornNs) {
            why = "the new file differs from the old by more than its birth time, or not by it";
            return false;
        }
        return true;
    }

    PrivateMounts mounts;
};

TEST_F(NotepadReusedNumber, ASaveOverAFileThatTookThePagesNumberAsksFirst) {
    struct Row {
        const char* name;
        bool savedFirst; // tied by a save rather than by the open
    } const rows[] = {{"tied by its open", false}, {"tied by its last save", true}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / "disk" / ("r" + std::to_string(n++));
        fs::create_directories(folder);
        const fs::path name = folder / "notes.txt";
        WriteBytes(name, "read");
        rg_JiShiBenWenDang& page = Open(name);
        ASSERT_EQ(page.Editor.GetText(), u"read");
        std::string pageText = "read";
        if (row.savedFirst) {
            TypeAtEnd(page, "x");
            pageText += "x";
            ASSERT_EQ(window->SaveDocument(page, 0, 0, CWString()), 1);
            ASSERT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
            ASSERT_EQ(ReadBytes(name), pageText);
        }
        TypeAtEnd(page, "y");
        pageText += "y";
        const std::string theirs = std::string(pageText.size() - 1, 't');
        std::string why;
        ASSERT_TRUE(PutNumberTaker(name, theirs, why)) << why;

        const std::string question = name.string() + "\r\n已不是此页读入或上次保存的那个文件，它现在是另一个文件\r\n";
        rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
        window->SaveDocument(page, 0, 0, CWString());
        auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "asked before writing";
        EXPECT_EQ(boxes[0].Text.ToUtf8().substr(0, question.size()), question) << boxes[0].Text.ToUtf8();
        EXPECT_EQ(ReadBytes(name), theirs) << "取消 writes nothing";
        EXPECT_EQ(page.State, kDocumentModified);

        rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
        window->SaveDocument(page, 0, 0, CWString());
        boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ReadBytes(name), pageText) << "仍然保存 writes the page";
        EXPECT_EQ(page.State, kDocumentUnmodified);
        window->CloseAllDocuments(0);
    }
}

} // namespace
