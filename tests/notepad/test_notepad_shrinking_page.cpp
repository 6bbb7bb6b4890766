// A page opened on a large file that another program cuts short while it is
// read: the page shows the file as it now is, or says the file changed while
// it was read and stays unsaved to it; the window and its other pages go on.
// The read runs in this process: a fault would end the test.
#include "base/FileContent.h"
#include "base/ShownName.h"
#include "base/ui/ScintillaMessages.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using namespace notepad_test;
using NotepadShrinkingPage = NotepadWindowTest;

TEST_F(NotepadShrinkingPage, APageOfAFileCutShortWhileItIsReadShowsItAsItNowIsOrSaysItChanged) {
    const std::string line = "第一章 天下大势，分久必合，合久必分。Chapter 1, 123.\n";
    std::string bytes;
    std::size_t half = 0;
    while (bytes.size() < (4u << 20)) {
        if (half == 0 && bytes.size() >= (2u << 20)) {
            half = bytes.size();
        }
        bytes += line;
    }
    const fs::path notes = dir / "notes.txt";
    WriteBytes(notes, "mine\n");
    TypeAtEnd(Open(notes), "typed, not saved");

    struct Row {
        const char* name;
        int cuts; // how many reads find the file cut shorter than its open saw
        bool fails;
    };
    const Row rows[] = {
        {"cut once", 1, false},
        {"cut at every read", 100, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / (std::string(row.fails ? "changing" : "cut") + ".txt");
        WriteBytes(file, bytes);
        int reads = 0;
        off_t size = static_cast<off_t>(half);
        SetBeforeReadForTests([&] {
            if (reads++ < row.cuts) {
                ASSERT_EQ(truncate(file.c_str(), size), 0);
                size /= 2;
            }
        });
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_JiShiBenWenDang& page = Open(file);
        SetBeforeReadForTests({});
        EXPECT_GE(reads, 1) << "the seam was passed";
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        if (row.fails) {
            EXPECT_TRUE(window->IsUnreadable(page));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Text,
                      u"读入文件失败（读入时文件有了变化），此页不会保存到原文件：\r\n" + ShownName(PathText(file)));
            EXPECT_EQ(page.Editor.GetTextLength(), 0);
            EXPECT_EQ(page.Editor.SendEditor(SCI_GETREADONLY), 1) << "never saved over the file";
        } else {
            EXPECT_FALSE(window->IsUnreadable(page));
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(page.Editor.GetTextUtf8() == bytes.substr(0, half))
                << "the file as it is after the cut, nothing beyond its end";
        }
    }
    // The window went on, with the page the user was typing in as it was.
    rg_JiShiBenWenDang* typedIn = nullptr;
    for (int i = 0; i < window->DocumentCount(); ++i) {
        if (window->DocumentAt(i)->Path == PathText(notes)) {
            typedIn = window->DocumentAt(i);
        }
    }
    ASSERT_NE(typedIn, nullptr);
    EXPECT_EQ(typedIn->Editor.GetTextUtf8(), "mine\ntyped, not saved");
}

} // namespace
