// A large file that is truncated while it is read (by another user of a
// shared folder, a log rotation, an editor rewriting it in place) never ends
// the program: the read gives the file as it now is, or fails with its
// reason. The reads run in this process: a fault would end the test.
#include "core/TextFiles.h"

#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "tests/core/FileTestFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ShrinkingFiles : public FileTestFolder {
protected:
    // About 8 MB of Chinese text with ASCII between, in whole lines; `half`
    // is the size of its first half, at a line's end.
    void SetUp() override {
        FileTestFolder::SetUp();
        const std::u16string line = u"第一章 天下大势，分久必合，合久必分。Chapter 1, 123.\n";
        const std::string lineBytes = CWString(line).ToUtf8();
        while (bytes.size() < (8u << 20)) {
            if (half == 0 && bytes.size() >= (4u << 20)) {
                half = bytes.size();
                halfText = text;
            }
            bytes += lineBytes;
            text += line;
        }
        MakeFile("large.txt", bytes);
    }

    // The read the main window's rows use (content filter, rename by
    // content, duplicates, classification), or the notepad page's.
    CWString ReadBy(bool named, TextFileStatus& status, FileResult& failure) const {
        CWString encoding;
        if (!named) {
            return ReadTextFile(Path("large.txt"), encoding, nullptr, CWString(), &status, nullptr, &failure);
        }
        NamedFile read;
        bool nameHeld = false;
        return ReadNamedTextFile(Path("large.txt"), encoding, nullptr, CWString(), read, nameHeld, &status, nullptr,
                                 &failure);
    }

    std::string bytes;
    std::u16string text;
    std::size_t half = 0;
    std::u16string halfText;
};

// Truncated exactly between the one open and the read, where no other process
// can be made to land every time.
TEST_F(ShrinkingFiles, AFileTruncatedOnceIsReadAsItNowIsAndOneThatKeepsShrinkingFailsWithItsReason) {
    struct Row {
        const char* name;
        bool named;
        int cuts; // how many reads find the file cut shorter than its open saw
        bool fails;
    };
    const Row rows[] = {
        {"row's read, cut once", false, 1, false},
        {"page's read, cut once", true, 1, false},
        {"row's read, cut at every read", false, 100, true},
        {"page's read, cut at every read", true, 100, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFile("large.txt", bytes);
        int reads = 0;
        off_t size = static_cast<off_t>(half);
        SetBeforeReadForTests([&] {
            if (reads++ < row.cuts) {
                ASSERT_EQ(truncate(Native("large.txt").c_str(), size), 0);
                size /= 2;
            }
        });
        TextFileStatus status = TextFileStatus::Ok;
        FileResult failure;
        const CWString read = ReadBy(row.named, status, failure);
        SetBeforeReadForTests({});
        EXPECT_GE(reads, 1) << "the seam was passed";
        if (row.fails) {
            EXPECT_EQ(status, TextFileStatus::ReadFailed);
            EXPECT_EQ(FileFailureReason(failure), u"读入时文件有了变化");
            EXPECT_TRUE(read.IsEmpty());
        } else {
            EXPECT_EQ(status, TextFileStatus::Ok);
            EXPECT_TRUE(failure.Ok());
            ASSERT_EQ(read.GetLength(), static_cast<int>(halfText.size()));
            EXPECT_TRUE(read.View() == halfText) << "the file as it is after the cut, nothing beyond its end";
        }
    }
}

// Another user of a shared folder cuts the file to half and writes the rest
// back, again and again, while it is read time after time: each read gives
// the text of one moment of the file (a start of the text: all of it, or as
// far as the file then reached) or fails with its reason, and the process
// goes on.
TEST_F(ShrinkingFiles, AFileAnotherUserKeepsCuttingWhileItIsReadNeverEndsTheProcess) {
    ASSERT_EQ(chmod(Root().c_str(), 0777), 0);
    ASSERT_EQ(chmod(Native("large.txt").c_str(), 0666), 0);
    const std::string rest = bytes.substr(half);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Killed on every way out of the test: a child left cutting would go on
    // after the test and hold the run up until its timeout.
    test_support::ChildGuard other = test_support::StartAsUser(65533, 65533, {}, [&] {
        close(ready[0]);
        const int fd = open(Native("large.txt").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return 3;
        }
        if (write(ready[1], "r", 1) != 1) {
            return 4;
        }
        for (;;) {
            if (ftruncate(fd, static_cast<off_t>(half)) != 0 ||
                pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(half)) != static_cast<ssize_t>(rest.size())) {
                return 5;
            }
        }
    });
    ASSERT_GT(other.Pid(), 0);
    close(ready[1]);
    char started = 0;
    const bool running = read(ready[0], &started, 1) == 1;
    close(ready[0]);

    int whole = 0;
    int cut = 0;
    int failed = 0;
    for (int i = 0; running && i < 10; ++i) {
        SCOPED_TRACE(i);
        TextFileStatus status = TextFileStatus::Ok;
        FileResult failure;
        CWString read = ReadBy(i % 2 == 1, status, failure);
        if (status != TextFileStatus::Ok) {
            ++failed;
            EXPECT_EQ(status, TextFileStatus::ReadFailed);
            EXPECT_EQ(FileFailureReason(failure), u"读入时文件有了变化");
            continue;
        }
        // A character the cut split at the end decodes as a replacement.
        std::u16string_view units = read.View();
        while (!units.empty() && units.back() == u'\uFFFD') {
            units.remove_suffix(1);
        }
        ASSERT_LE(units.size(), text.size());
        EXPECT_GE(units.size(), halfText.size());
        EXPECT_TRUE(units == std::u16string_view(text).substr(0, units.size()))
            << "a start of the file's text, never bytes of a moment it held none";
        ++(units.size() == text.size() ? whole : cut);
    }
    const int waited = other.Kill();
    ASSERT_TRUE(running) << "the other user could not open the file: " << waited;
    EXPECT_TRUE(WIFSIGNALED(waited)) << "the other user stopped cutting: " << WEXITSTATUS(waited);
    RecordProperty("whole", whole);
    RecordProperty("cut", cut);
    RecordProperty("failed", failed);
}

} // namespace
