// On a real X server (Xvfb, xcb), as a user meets it: the file a page was
// read from is moved aside and a link to another user's file put in its
// place; Ctrl+S asks in the program's own box, naming the file the link
// comes to, with Enter on "取消": Enter writes nothing anywhere, "仍然保存"
// clicked writes where the box said. "另存为" through the real save dialog
// writes only onto what its overwrite question looked at. The boxes are kept
// as build artifacts.
#include "base/FileContent.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/UiUtilities.h"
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
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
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
#include <vector>

namespace {

namespace fs = std::filesystem;

using notepad_test::WaitFor;

using notepad_test::AnswerBox;
using notepad_test::SeenBox;

TEST(NotepadSavesOnScreen, CtrlSOntoANameMadeALinkAsksAndEnterWritesNothing) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_saves_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::StopScriptingMessageBoxes(); // the real box, answered by keys

    const fs::path file = dir / "shared" / "notes.txt";
    const fs::path victim = dir / "victim" / "important.txt";
    fs::create_directories(file.parent_path());
    fs::create_directories(victim.parent_path());
    WriteBytes(file, "notes");
    WriteBytes(victim, "not yours");

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    rg_JiShiBenWenDang& document = *window.CurrentDocument();
    const auto editor = [&] { return notepad_test::FocusedEditor(document); };
    QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
    notepad_test::TypeKeys(editor(), " and more");
    PumpMessages();
    ASSERT_EQ(window.StatusBar.GetPartText(1), u"已修改");

    // Someone with write access to the shared folder swaps the file for a link.
    fs::rename(file, dir / "shared" / "notes.old");
    fs::create_symlink("../victim/important.txt", file);

    const auto ctrlS = [&] {
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        PumpMessages();
    };
    const std::string question = file.string() +
                                 "\n已不是此页读入或上次保存的那个文件，它现在是一个链接，指向另一个文件：\n" +
                                 fs::canonical(victim).string() + "\n";
    SeenBox seen = AnswerBox(ctrlS, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(seen.text.substr(0, question.size()), question) << seen.text;
    EXPECT_EQ(seen.buttons, (std::set<std::string>{"仍然保存", "取消"}));
    EXPECT_EQ(seen.defaultButton, "取消");
    EXPECT_EQ(ReadBytes(victim), "not yours") << "Enter writes nothing";
    EXPECT_EQ(ReadBytes(dir / "shared" / "notes.old"), "notes");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");
    EXPECT_TRUE(notepad_test::KeepShot(seen.shot, RG_ARTIFACT_DIR, "notepad_save_target_xvfb.png"));

    // "仍然保存" clicked: the page goes where the box said.
    seen = AnswerBox(ctrlS, [](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QStringLiteral("仍然保存")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    });
    EXPECT_EQ(seen.text.substr(0, question.size()), question);
    EXPECT_EQ(ReadBytes(victim), "notes and more");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改");

    notepad_test::CloseOnScreen(window, dir);
}

// The link a page opens is pointed at another user's file just while the
// page is read, and back afterwards: the page shows that text with a note
// beneath it that the name changed, and Ctrl+S asks in the program's own
// box, naming the file the link comes to again; Enter writes nothing.
TEST(NotepadSavesOnScreen, APageReadWhileItsLinkPointedElsewhereAsksBeforeSaving) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_saves_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::StopScriptingMessageBoxes();

    const fs::path file = dir / "shared" / "notes.txt";
    const fs::path victim = dir / "victim" / "important.txt";
    const fs::path theirs = dir / "theirs" / "own.txt";
    fs::create_directories(file.parent_path());
    fs::create_directories(victim.parent_path());
    fs::create_directories(theirs.parent_path());
    WriteBytes(victim, "未修改");
    WriteBytes(theirs, "their text");
    fs::create_symlink("../victim/important.txt", file);

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    const CWString name = CWString::FromUtf8(file.string());
    bool swapped = false;
    SetBeforeOpenForTests([&](const CWString& path) {
        if (path == name && !swapped) {
            swapped = true;
            fs::remove(file);
            fs::create_symlink("../theirs/own.txt", file);
        }
    });
    ASSERT_TRUE(notepad_test::OpenOnScreen(window, file));
    SetBeforeOpenForTests({});
    ASSERT_TRUE(swapped);
    fs::remove(file);
    fs::create_symlink("../victim/important.txt", file);

    rg_JiShiBenWenDang& document = *window.CurrentDocument();
    EXPECT_EQ(document.Editor.GetText(), u"their text");
    std::string note(static_cast<std::size_t>(document.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0)), '\0');
    document.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0, note.data());
    EXPECT_EQ(note, "读入时这个文件名有了变化：此页的内容来自另一个文件，不是它现在所指的文件。保存前会先询问");
    // The note stands beneath the text, as the user sees it.
    PumpMessages();
    EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_read_elsewhere_xvfb.png"));
    const auto editor = [&] { return notepad_test::FocusedEditor(document); };
    QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
    notepad_test::TypeKeys(editor(), " and more");
    PumpMessages();

    const std::string question = file.string() +
                                 "\n已不是此页读入或上次保存的那个文件，它现在是一个链接，指向另一个文件：\n" +
                                 fs::canonical(victim).string() + "\n";
    const SeenBox seen = AnswerBox(
        [&] {
            QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
            PumpMessages();
        },
        [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(seen.text.substr(0, question.size()), question) << seen.text;
    EXPECT_EQ(seen.defaultButton, "取消");
    EXPECT_EQ(ReadBytes(victim), "未修改") << "Enter writes nothing";
    EXPECT_EQ(ReadBytes(theirs), "their text");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");

    notepad_test::CloseOnScreen(window, dir);
}

// "另存为" through the real save dialog onto a name that is taken: while the
// overwrite question is open, someone swaps the name for a link to another
// user's file, and the user answers 是. The save writes only onto what the
// question looked at: it asks again, naming the file the link comes to now,
// and 取消 leaves that file, the link and the file moved aside as they were.
TEST(NotepadSavesOnScreen, SaveAsThroughTheDialogAsksAgainWhenTheNameChangedUnderItsQuestion) {
    const fs::path dir = notepad_test::TemporaryProgramFolder("notepad_saves_screen");
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::StopScriptingMessageBoxes();
    rg_ui::seams::StopScriptingFileDialogs(); // the real dialog, driven as a user does

    const fs::path file = dir / "shared" / "readme.txt";
    const fs::path victim = dir / "victim" / "important.txt";
    fs::create_directories(file.parent_path());
    fs::create_directories(victim.parent_path());
    WriteBytes(file, "readme");
    WriteBytes(victim, "not yours");

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    ASSERT_TRUE(notepad_test::ShowOnScreen(window));
    ASSERT_TRUE(WaitFor([&] { return window.CurrentDocument() != nullptr; }));
    rg_JiShiBenWenDang& document = *window.CurrentDocument();
    const auto editor = [&] { return notepad_test::FocusedEditor(document); };
    notepad_test::TypeKeys(editor(), "page");
    PumpMessages();

    // Each tick: a box is recorded and answered, a dialog given the name.
    std::vector<std::string> boxes;
    QImage shot; // the question asked again
    bool named = false;
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible() && !busy) {
            boxes.push_back(box->text().remove(QLatin1Char('\r')).toStdString());
            QAbstractButton* answer = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                const QString text = button->text();
                if (boxes.size() == 1 ? box->buttonRole(button) == QMessageBox::YesRole || text == QStringLiteral("是")
                                      : text == QStringLiteral("取消")) {
                    answer = button;
                }
            }
            if (boxes.size() == 2) {
                shot = box->grab().toImage();
            }
            if (boxes.size() == 1) {
                // Under the open question: the file aside, a link in its place.
                fs::rename(file, dir / "shared" / "readme.old");
                fs::create_symlink("../victim/important.txt", file);
            }
            busy = true;
            QTimer::singleShot(0, [answer, box, &busy] {
                answer ? QTest::mouseClick(answer, Qt::LeftButton) : box->reject();
                busy = false;
            });
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || !dialog->isVisible() || busy) {
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QAbstractButton* accept = nullptr;
        for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                accept = button;
            }
        }
        if (named || !edit || !accept) {
            dialog->reject(); // once only
            return;
        }
        // The user goes to the folder, sees the name listed and types it.
        const QString folder = QString::fromStdString(file.parent_path().string());
        if (dialog->directory().absolutePath() != folder) {
            dialog->setDirectory(folder);
            return;
        }
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        bool listed = false;
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row) {
            listed = listed || view->model()->index(row, 0, view->rootIndex()).data().toString() == "readme.txt";
        }
        if (!listed) {
            return; // the folder is still being read
        }
        named = true;
        edit->setText(QStringLiteral("readme.txt"));
        // Outside the tick: the accept goes on to a question of its own.
        busy = true;
        QTimer::singleShot(0, [accept, &busy] {
            QTest::mouseClick(accept, Qt::LeftButton);
            busy = false;
        });
    });
    poll.start(20);
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    PumpMessages();
    poll.stop();

    EXPECT_TRUE(named) << "the save dialog came";
    ASSERT_EQ(boxes.size(), 2u) << "the overwrite question, then the question again";
    EXPECT_EQ(boxes[0], "readme.txt 已存在。\n要替换它吗？");
    const std::string again = file.string() + "\n在选定之后有了变化，它现在是一个链接，指向另一个文件：\n" +
                              fs::canonical(victim).string() + "\n";
    EXPECT_EQ(boxes[1].substr(0, again.size()), again) << boxes[1];
    EXPECT_EQ(ReadBytes(victim), "not yours") << "the link's target is untouched";
    EXPECT_EQ(fs::read_symlink(file), "../victim/important.txt");
    EXPECT_EQ(ReadBytes(dir / "shared" / "readme.old"), "readme");
    EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改");
    EXPECT_FALSE(document.Path.EndsWith(u"readme.txt")) << "the page keeps the name it had";
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(notepad_test::KeepShot(shot, RG_ARTIFACT_DIR, "notepad_save_as_asked_again_xvfb.png"));

    rg_ui::seams::ScriptMessageBoxAnswers({});
    rg_ui::seams::ScriptFileDialogAnswers({});
    notepad_test::CloseOnScreen(window, dir);
}

} // namespace
