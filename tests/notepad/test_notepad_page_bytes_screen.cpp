// A page's line end and byte count as a user meets them on a real X server
// (Xvfb, xcb): a GBK file opened, typed into and saved shows the file's size
// in the status bar at every step, Enter on the new page writes the line end
// its status bar names, F2 keeps each line end of a page of mixed ones, and
// an encoding chosen is saved after a key and its undo; U+FFFE and U+FFFF
// are whole characters under the keys. The screenshots are kept as build
// artifacts.
#include "base/Clock.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/notepad/FocusedEditor.h"
#include "tests/notepad/TypeKeys.h"
#include "tests/notepad/WindowShot.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using notepad_test::WaitFor;

TEST(NotepadPageBytesOnScreen, StatusBarCountsWhatTheFileHoldsAndEnterWritesTheShownLineEnd) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_bytes_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::ScriptMessageBoxAnswers({});
    const fs::path saved = dir / "new.txt";
    rg_ui::seams::ScriptFileDialogAnswers({{CWString::FromUtf8(saved.string())}});

    std::string gbk;
    for (int i = 0; i < 44; ++i) {
        gbk += "\xD6\xD0\xCE\xC4"
               "abc\r\n"; // 中文abc
    }
    const fs::path file = dir / "gbk.txt";
    WriteBytes(file, gbk);

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    const auto editor = [&] { return notepad_test::FocusedEditor(*window.CurrentDocument()); };
    const auto type = [&](const char* utf8) {
        QWidget* widget = editor();
        notepad_test::TypeKeys(widget, utf8);
        PumpMessages();
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(editor(), key, modifiers);
        PumpMessages();
    };
    const auto shown = [&](std::size_t size) { return FormatLargeCount(static_cast<std::int64_t>(size)) + u"字节"; };

    // The new page: Enter on a plain line and after a sum, then saved.
    EXPECT_EQ(window.StatusBar.GetPartText(2), u"Win(\\r\\n)");
    type("hello");
    press(Qt::Key_Return, Qt::NoModifier);
    type("1+1");
    press(Qt::Key_Return, Qt::NoModifier);
    type("abc");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(saved), "hello\r\n1+1=2\r\nabc");

    // The GBK page: its own size after the open, after keys, after the save.
    window.OpenFiles({CWString::FromUtf8(file.string())});
    ASSERT_TRUE(WaitFor([&] { return window.DocumentCount() == 2; }));
    EXPECT_EQ(window.StatusBar.GetPartText(3), shown(396));
    press(Qt::Key_End, Qt::ControlModifier);
    type("x中");
    EXPECT_EQ(window.StatusBar.GetPartText(3), shown(399));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file).size(), 399u);
    EXPECT_EQ(window.StatusBar.GetPartText(3), shown(399));
    type("y");
    EXPECT_EQ(window.StatusBar.GetPartText(3), shown(400));

    // A page of mixed line ends: F2 keeps each, and ANSI chosen stays to be
    // saved after a key and its undo.
    const fs::path mixed = dir / "mixed.txt";
    WriteBytes(mixed, "\xE4\xB8\xAD\r\n1+2\n3\r\n");
    window.OpenFiles({CWString::FromUtf8(mixed.string())});
    ASSERT_TRUE(WaitFor([&] { return window.DocumentCount() == 3; }));
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_F2, Qt::NoModifier);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(mixed), "\xE4\xB8\xAD\r\n1+2=3\n3\r\n");
    window.OnMenuCommand(nullptr, 0, kCmdEncodingAnsi);
    type("z");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(mixed), "\xD6\xD0\r\n1+2=3\n3\r\n");

    // What the user sees: the window with its status bar.
    PumpMessages();
    EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_gbk_byte_count_xvfb.png"));

    notepad_test::CloseOnScreen(window, dir);
}

// A UTF-16 page holding U+FFFE and U+FFFF as a user meets it: the arrow keys
// step over each whole, Backspace takes one whole, and the count is what
// Ctrl+S writes. The window is kept as a build artifact.
TEST(NotepadPageBytesOnScreen, UFFFEAndUFFFFAreWholeCharactersUnderTheKeys) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_nonchar_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::ScriptMessageBoxAnswers({});
    const fs::path file = dir / "nonchar.txt";
    WriteBytes(file, std::string("\xFF\xFE"
                                 "a\0\xFE\xFF\xFF\xFF"
                                 "b\0",
                                 10));

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    rg_JiShiBenWenDang& page = *window.CurrentDocument();
    ASSERT_EQ(page.Editor.GetText(), u"a\uFFFE\uFFFFb");
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(notepad_test::FocusedEditor(page), key, modifiers);
        PumpMessages();
    };
    press(Qt::Key_Home, Qt::ControlModifier);
    std::vector<int> stops;
    // The caret is set right once the editor updates its view, which a
    // loaded machine may deliver a few turns of the event loop later: wait
    // for that, bounded; a caret left inside a character fails below.
    const auto onWholeCharacter = [&] {
        const int at = page.Editor.GetCurrentPos();
        return at != 2 && at != 3 && at != 5 && at != 6;
    };
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Right, Qt::NoModifier);
        notepad_test::WaitFor(onWholeCharacter);
        stops.push_back(page.Editor.GetCurrentPos());
    }
    EXPECT_EQ(stops, (std::vector<int>{1, 4, 7, 8}));
    press(Qt::Key_Left, Qt::NoModifier);
    press(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(page.Editor.GetText(), u"a\uFFFEb");
    EXPECT_EQ(window.StatusBar.GetPartText(3), u"8字节");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file), std::string("\xFF\xFE"
                                           "a\0\xFE\xFF"
                                           "b\0",
                                           8));

    PumpMessages();
    EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_nonchar_xvfb.png"));

    notepad_test::CloseOnScreen(window, dir);
}

// A note written on a phone (UTF-8 without a mark, with emoji) opens as
// UTF-8, shows its emoji, and Ctrl+S writes it back as it was, unasked.
TEST(NotepadPageBytesOnScreen, AnUnmarkedUtf8NoteWithEmojiOpensAsUtf8AndSavesUnasked) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_emoji_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::ScriptMessageBoxAnswers({});
    const fs::path file = dir / "phone.txt";
    const std::string bytes = "\xE5\xA5\xBD\xE7\x9A\x84\xF0\x9F\x91\x8D\r\n" // 好的👍
                              "\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87"
                              "b\r\n"                   // é中文b
                              "12\xF0\x9F\x98\x80x\r\n" // 12😀x
                              "\xE6\x96\x87";           // 文
    WriteBytes(file, bytes);

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    rg_JiShiBenWenDang& page = *window.CurrentDocument();
    EXPECT_EQ(page.Editor.GetText(), u"好的👍\r\né中文b\r\n12😀x\r\n文");
    EXPECT_EQ(window.StatusBar.GetPartText(5), u"UTF-8");
    QTest::keyClick(notepad_test::FocusedEditor(page), Qt::Key_End, Qt::ControlModifier);
    notepad_test::TypeKeys(notepad_test::FocusedEditor(page), "!");
    rg_ui::seams::TakeRecordedMessageBoxes();
    QTest::keyClick(notepad_test::FocusedEditor(page), Qt::Key_S, Qt::ControlModifier);
    PumpMessages();
    for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
        ADD_FAILURE() << "the save asked: " << box.Text.ToUtf8();
    }
    EXPECT_EQ(ReadBytes(file), bytes + "!");

    PumpMessages();
    EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_emoji_utf8_xvfb.png"));

    notepad_test::CloseOnScreen(window, dir);
}

} // namespace
