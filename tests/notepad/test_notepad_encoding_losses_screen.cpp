// On a real X server (Xvfb, xcb), as a user meets it: a GBK page given a
// character GBK lacks asks before Ctrl+S writes it, in the program's own
// box with buttons that say what they do; Enter keeps every character (the
// file in UTF-8), "仍按 GBK 保存" writes "?" and the page shows it, Esc
// writes nothing and the page stays modified. A lone surrogate of a UTF-16
// file is asked about as other bytes the open could not read. The boxes are
// kept as build artifacts.
#include "base/Clock.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/notepad/AnswerBox.h"
#include "tests/notepad/FocusedEditor.h"
#include "tests/notepad/TypeKeys.h"
#include "tests/notepad/WindowShot.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using notepad_test::AnswerBox;
using notepad_test::SeenBox;

TEST(NotepadEncodingLossesOnScreen, CtrlSAsksAndEnterKeepsEveryCharacter) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_losses_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::StopScriptingMessageBoxes(); // the real box, answered by keys

    const fs::path file = dir / "gbk.txt";
    WriteBytes(file, "\xB1\xED\xC7\xE9\xBA\xCD"); // 表情和

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    rg_JiShiBenWenDang& document = *window.CurrentDocument();
    ASSERT_EQ(document.Encoding, u"GBK");
    const auto editor = [&] { return notepad_test::FocusedEditor(document); };
    const auto typeAtEnd = [&](const char* utf8) {
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        notepad_test::TypeKeys(editor(), utf8);
        PumpMessages();
    };
    const auto ctrlS = [&] {
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        PumpMessages();
    };
    const auto save = [&](const std::function<void(QMessageBox&)>& answer) { return AnswerBox(ctrlS, answer); };
    const std::set<std::string> buttons = {"改存为 UTF-8", "仍按 GBK 保存", "取消"};
    const std::string question = "此页有 1 个字符无法按 GBK 编码保存：\n✓（U+2713）\n第一个在第 1 行。";

    // Enter: the default button keeps every character.
    typeAtEnd("✓");
    ASSERT_EQ(window.StatusBar.GetPartText(1), u"已修改");
    SeenBox seen = save([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(seen.text.substr(0, question.size()), question);
    EXPECT_EQ(seen.buttons, buttons);
    EXPECT_EQ(seen.defaultButton, "改存为 UTF-8");
    EXPECT_EQ(ReadBytes(file), "表情和✓");
    EXPECT_EQ(document.Editor.GetText(), u"表情和✓");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改");
    EXPECT_EQ(document.Encoding, u"UTF-8");
    EXPECT_TRUE(notepad_test::KeepShot(seen.shot, RG_ARTIFACT_DIR, "notepad_encoding_losses_xvfb.png"));

    // ANSI chosen again; Esc: nothing written, the page still modified.
    window.OnMenuCommand(nullptr, 0, kCmdEncodingAnsi);
    seen = save([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(seen.text.substr(0, question.size()), question);
    EXPECT_EQ(ReadBytes(file), "表情和✓");
    EXPECT_EQ(document.Editor.GetText(), u"表情和✓");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");

    // "仍按 GBK 保存" clicked: the file and the page hold "?".
    seen = save([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QStringLiteral("仍按 GBK 保存")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    EXPECT_EQ(seen.buttons, buttons);
    EXPECT_EQ(ReadBytes(file), "\xB1\xED\xC7\xE9\xBA\xCD?");
    EXPECT_EQ(document.Editor.GetText(), u"表情和?");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改");

    notepad_test::CloseOnScreen(window, dir);
}

// A UTF-16 file with a lone surrogate, which the page cannot keep: it shows
// U+FFFD, and the first Ctrl+S over the file after a key asks in the
// program's own box, as for other bytes the open could not read. "否"
// writes nothing; Enter writes the page with U+FFFD.
TEST(NotepadEncodingLossesOnScreen, ALoneSurrogateIsAskedAboutAsOtherUnreadBytesAre) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_surrogate_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::StopScriptingMessageBoxes(); // the real box

    const fs::path file = dir / "utf16.txt";
    const std::string bytes("\xFF\xFE" "a\0\x00\xD8" "b\0", 8);
    WriteBytes(file, bytes);

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    rg_JiShiBenWenDang& document = *window.CurrentDocument();
    ASSERT_EQ(document.Encoding, u"UTF-16");
    EXPECT_EQ(document.Editor.GetText(), u"a\uFFFDb");
    const auto editor = [&] { return notepad_test::FocusedEditor(document); };
    const auto ctrlS = [&] {
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        PumpMessages();
    };
    const auto save = [&](const std::function<void(QMessageBox&)>& answer) { return AnswerBox(ctrlS, answer); };
    const std::string question = "此文件有 1 处无法按 UTF-16 解读的字节，保存会把它们改成替换字符。仍要保存吗？";

    QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
    notepad_test::TypeKeys(editor(), "x");
    PumpMessages();
    SeenBox seen = save([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QStringLiteral("否")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    EXPECT_EQ(seen.text, question);
    EXPECT_EQ(seen.buttons, (std::set<std::string>{"是", "否"}));
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");

    seen = save([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(seen.text, question);
    EXPECT_EQ(ReadBytes(file), std::string("\xFF\xFE" "a\0\xFD\xFF" "b\0x\0", 10));
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改");
    EXPECT_TRUE(notepad_test::KeepShot(seen.shot, RG_ARTIFACT_DIR, "notepad_lone_surrogate_xvfb.png"));

    notepad_test::CloseOnScreen(window, dir);
}

} // namespace
