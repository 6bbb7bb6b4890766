// Qt's own file dialog as a user meets it on a real X server
// (run-on-xvfb.sh), over names that are markup. Qt's boxes read a name as
// rich text: a big green "ok.txt" fakes the question, an <img> naming a FIFO
// freezes the window. The overwrite question and the word that a chosen file
// or folder vanished, at whatever moment, are the program's own plain-text
// box, and the dialog offers no Rename or Delete of its own.
#include "base/CWString.h"
#include "base/ui/Dialogs.h"
#include "tests/support/Fifo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// A file that vanishes right after someone looked at it: the test arms a
// path and a count, and the count-th look at that path from the GUI thread
// (Qt looks with access and statx) removes it once the look has seen it. So
// the file can be made to vanish at each point of the dialog's accept in
// turn, with no timing involved.
namespace {

std::string g_vanishing;
std::atomic<int> g_looksLeft{0};
std::atomic<bool> g_vanished{false};

template <typename Real> Real RealFunction(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

void Looked(const char* path) {
    if (g_looksLeft.load() > 0 && syscall(SYS_gettid) == getpid() && path && g_vanishing == path &&
        --g_looksLeft == 0) {
        remove(path);
        g_vanished = true;
    }
}

} // namespace

extern "C" int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) noexcept {
    static const auto real = RealFunction<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    const int result = real(dirfd, path, flags, mask, buffer);
    Looked(path);
    return result;
}

extern "C" int access(const char* path, int mode) noexcept {
    static const auto real = RealFunction<int (*)(const char*, int)>("access");
    const int result = real(path, mode);
    Looked(path);
    return result;
}

namespace {

namespace fs = std::filesystem;

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

CWString W(const std::string& utf8) {
    return CWString::FromUtf8(utf8);
}

// A box that came up while the dialog ran.
struct SeenBox {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool fromFileDialog = false; // Qt's own: a child of the file dialog
};

SeenBox Record(QMessageBox& box) {
    const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return {box.text(), label ? label->textFormat() : box.textFormat(),
            qobject_cast<QFileDialog*>(box.parentWidget()) != nullptr};
}

QAbstractButton* AcceptButton(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons) {
        return nullptr;
    }
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            return button;
        }
    }
    return nullptr;
}

void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// One tick of a poll that drives a dialog: a box that came up is recorded
// and answered with the button `answer` names (nullptr is returned); else
// the file dialog that waits for the test's next step, if any.
using BoxAnswer = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
QFileDialog* DialogAfterBoxes(std::vector<SeenBox>& boxes, bool busy, const BoxAnswer& answer = {}) {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
        boxes.push_back(Record(*box));
        QAbstractButton* button = box->button(answer ? answer(*box) : QMessageBox::Ok);
        button ? Click(button) : box->reject();
        return nullptr;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    return busy || !dialog || !dialog->isVisible() ? nullptr : dialog;
}

// The save dialog ("另存为", all files) opened on `folder`.
CWString SaveDialogIn(const fs::path& folder) {
    rg_ui::FileDialogOptions options;
    options.Title = CWString(u"另存为");
    options.Filter = CWString(u"全部文件|*.*");
    options.InitialFolder = W(folder.string());
    return rg_ui::ShowSaveFileDialog(nullptr, options);
}

// The entry of the dialog's list named `name`; invalid while it is not listed.
QModelIndex ListedItem(const QListView& view, const std::string& name) {
    QModelIndex item;
    for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = view.model()->index(row, 0, view.rootIndex());
        if (index.data().toString() == Q(name)) {
            item = index;
        }
    }
    return item;
}

// Runs `act` once the poll's tick has returned: a timer does not tick again
// while its own tick runs, so an act that opens a nested loop (a box, a
// menu) from inside the tick would leave nobody to answer it.
template <typename Act> void Later(bool& busy, Act act) {
    busy = true;
    QTimer::singleShot(0, [&busy, act] {
        act();
        busy = false;
    });
}

// A path that can stand in a file name: its slashes as HTML references.
std::string SlashesAsHtml(std::string path) {
    for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at)) {
        path.replace(at, 1, "&#47;");
    }
    return path;
}

class FileDialogOnScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::string(getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : ""), "xcb")
            << "run through tests/support/run-on-xvfb.sh";
        char pattern[] = "/tmp/rg_file_dialog_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // No test waits for ever on what never comes (a listing, a focus):
        // past its deadline every menu and modal window still open is
        // closed, so the dialog's call returns and the test fails saying so.
        const auto giveUpAt = std::chrono::steady_clock::now() + kTestDeadline;
        QObject::connect(&watchdog, &QTimer::timeout, [this, giveUpAt] {
            if (std::chrono::steady_clock::now() < giveUpAt) {
                return;
            }
            timedOut = true;
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->reject();
            }
        });
        watchdog.start(100);
    }
    void TearDown() override {
        watchdog.stop();
        EXPECT_FALSE(timedOut) << "still waiting on a dialog after "
                               << std::chrono::duration_cast<std::chrono::seconds>(kTestDeadline).count()
                               << " s: it was closed";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static constexpr std::chrono::seconds kTestDeadline{90};
    fs::path folder;
    QTimer watchdog;
    bool timedOut = false;
};

TEST_F(FileDialogOnScreen, OverwriteQuestionIsThePlainTextBox) {
    const std::string fifo = (folder / "fifo").string();
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    const std::string fifoInHtml = SlashesAsHtml(fifo);
    const std::string names[] = {"<b style=font-size:30px;color:green>ok.txt", "<img src=" + fifoInHtml + ">.txt"};
    // A window that waits on the FIFO is let go within a second, as often as
    // it waits: the test fails instead of freezing.
    test_support::FifoRescue rescue(fifo, std::chrono::seconds(1));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::ofstream(folder / name) << "old";
        std::vector<SeenBox> boxes;
        std::vector<QString> typedAtOpen;
        int dialogsSeen = 0;
        bool busy = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = DialogAfterBoxes(boxes, busy, [&](QMessageBox& box) {
                if (boxes.size() == 1 && name == names[0]) {
                    const fs::path dir = RG_ARTIFACT_DIR;
                    fs::create_directories(dir);
                    box.grab().save(QString::fromStdString((dir / "file_dialog_overwrite_box.png").string()));
                }
                // "否" the first time (back to the dialog), "是" the second.
                return boxes.size() == 1 ? QMessageBox::No : QMessageBox::Yes;
            });
            if (!dialog || dialog->property("rg_seen").toBool()) {
                return;
            }
            dialog->setProperty("rg_seen", true);
            ++dialogsSeen;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QAbstractButton* accept = AcceptButton(*dialog);
            if (!edit || !accept || dialogsSeen > 2) {
                dialog->reject();
                return;
            }
            typedAtOpen.push_back(edit->text());
            edit->setText(Q(name));
            QPointer<QFileDialog> open = dialog;
            Later(busy, [open, accept] {
                Click(accept);
                // Still open: Qt asked and was answered "否"; the next look goes on.
                if (open && open->isVisible()) {
                    open->setProperty("rg_seen", false);
                }
            });
        });
        poll.start(20);
        const CWString chosen = SaveDialogIn(folder);
        poll.stop();

        EXPECT_EQ(chosen, W((folder / name).string()));
        const QString question = Q(name) + QStringLiteral(" 已存在。\r\n要替换它吗？");
        ASSERT_EQ(boxes.size(), 2u) << "asked once, answered 否, asked again";
        for (const SeenBox& box : boxes) {
            EXPECT_FALSE(box.fromFileDialog) << "Qt's own question: " << box.text.toStdString();
            EXPECT_EQ(box.format, Qt::PlainText);
            EXPECT_EQ(box.text.toStdString(), question.toStdString());
        }
        ASSERT_EQ(typedAtOpen.size(), 2u);
        EXPECT_EQ(typedAtOpen[1].toStdString(), name) << "after 否 the dialog opens where the user was";
        std::ifstream in(folder / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << "the dialog itself writes nothing";
    }
    EXPECT_FALSE(rescue.Rescued()) << "a box waited on the FIFO its name points at";
}

// What the program's box says of a chosen name that is not there.
std::string MissingText(const std::string& name, bool folder) {
    return name + (folder ? "\r\n找不到文件夹。\r\n请检查文件夹名是否正确。" : "\r\n找不到文件。\r\n请检查文件名是否正确。");
}

using ChooseAct = std::function<void(QListView& view, const QModelIndex& item, QAbstractButton& accept)>;

// Opens the open dialog (or the folder dialog) on `folder`, waits until it
// lists `name` and lets `choose` choose it, outside the poll's tick. Boxes
// that come up are recorded and answered, and a dialog still there after
// the choice is cancelled. What the dialog handed on.
std::vector<CWString> ChooseListed(const fs::path& folder, const std::string& name, bool folderDialog,
                                   const ChooseAct& choose, std::vector<SeenBox>& boxes, int& stage) {
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = DialogAfterBoxes(boxes, busy, [&](QMessageBox& box) {
            if (boxes.size() == 1 && !folderDialog && name.find("color:green") != std::string::npos) {
                const fs::path dir = RG_ARTIFACT_DIR;
                fs::create_directories(dir);
                box.window()->grab().save(QString::fromStdString((dir / "file_dialog_vanished_box.png").string()));
            }
            return QMessageBox::Ok;
        });
        if (!dialog) {
            return;
        }
        if (stage >= 1) {
            stage = 2;
            dialog->reject();
            return;
        }
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QAbstractButton* accept = AcceptButton(*dialog);
        if (!view || !accept) {
            dialog->reject();
            return;
        }
        const QModelIndex item = ListedItem(*view, name);
        if (!item.isValid()) {
            return; // the folder is still being read
        }
        stage = 1;
        Later(busy, [view, item, accept, &choose] { choose(*view, item, *accept); });
    });
    poll.start(20);
    rg_ui::FileDialogOptions options;
    options.Title = CWString(u"打开");
    options.Filter = CWString(u"全部文件|*.*");
    options.InitialFolder = W(folder.string());
    std::vector<CWString> chosen =
        folderDialog ? std::vector<CWString>{rg_ui::ShowFolderDialog(nullptr, CWString(u"选择文件夹"), W(folder.string()))}
                     : rg_ui::ShowOpenFileDialog(nullptr, options);
    poll.stop();
    if (!chosen.empty() && chosen.front().IsEmpty()) {
        chosen.clear();
    }
    return chosen;
}

// A name the open or folder dialog lists is chosen and vanishes before
// "打开": the program's own plain-text box says so, never Qt's "not found"
// warning that reads the name as rich text; the dialog stays for another
// choice.
TEST_F(FileDialogOnScreen, AVanishedChoiceIsSaidInThePlainTextBox) {
    const std::string fifo = (folder / "fifo").string();
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    const std::string fifoInHtml = SlashesAsHtml(fifo);
    struct Row {
        const char* what;
        std::string name;
        bool folder;
    };
    const Row rows[] = {
        {"open: markup", "<b style=font-size:30px;color:green>ok.txt", false},
        {"open: an image naming a FIFO", "<img src=" + fifoInHtml + ">.txt", false},
        {"folder: markup", "<b style=font-size:30px;color:green>ok", true},
    };
    // A window that waits on the FIFO is let go within a second, as often as
    // it waits: the test fails instead of freezing.
    test_support::FifoRescue rescue(fifo, std::chrono::seconds(1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path vanishing = folder / row.name;
        if (row.folder) {
            fs::create_directory(vanishing);
        } else {
            std::ofstream(vanishing) << "gone soon";
        }
        std::vector<SeenBox> boxes;
        int stage = 0; // 0 listing, 1 chosen and gone, 2 asked again: cancel
        // Chosen, gone, and "打开" before the dialog could notice.
        const std::vector<CWString> chosen = ChooseListed(
            folder, row.name, row.folder,
            [&vanishing](QListView& view, const QModelIndex& item, QAbstractButton& accept) {
                view.setCurrentIndex(item);
                std::error_code ignored;
                fs::remove(vanishing, ignored);
                Click(&accept);
            },
            boxes, stage);

        EXPECT_EQ(stage, 2) << "chosen, asked, and the dialog still there after the answer";
        EXPECT_TRUE(chosen.empty()) << "nothing vanished is handed on";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].format, Qt::PlainText) << "Qt's own warning: " << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].text.toStdString(), MissingText(row.name, row.folder));
    }
    EXPECT_FALSE(rescue.Rescued()) << "a box waited on the FIFO its name points at";
}

// The chosen name vanishes after the first look at it, after the second,
// and so on, until the dialog takes it before the set look: wherever it
// vanishes, either the program's plain-text box says it is gone (it vanished
// before the program's look) or the dialog hands on the name it looked at.
// Qt's own "not found" box (rich text) never comes up.
TEST_F(FileDialogOnScreen, AChoiceVanishingWhileAcceptedNeverBringsUpQtsBox) {
    struct Row {
        const char* what;
        std::string name;
        bool folder;
    };
    const Row rows[] = {
        {"open", "<b><u>gone.txt", false},
        {"folder", "<b><u>gone", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path vanishing = folder / row.name;
        int handedOnAfterVanishing = 0;
        bool takenBeforeTheLook = false;
        for (int look = 1; look <= 8 && !takenBeforeTheLook; ++look) {
            SCOPED_TRACE(look);
            if (row.folder) {
                fs::create_directory(vanishing);
            } else {
                std::ofstream(vanishing) << "gone soon";
            }
            std::vector<SeenBox> boxes;
            int stage = 0;
            const std::vector<CWString> chosen = ChooseListed(
                folder, row.name, row.folder,
                [&vanishing, look](QListView& view, const QModelIndex& item, QAbstractButton& accept) {
                    view.setCurrentIndex(item);
                    g_vanishing = vanishing.string();
                    g_vanished = false;
                    g_looksLeft = look;
                    Click(&accept);
                    g_looksLeft = 0;
                },
                boxes, stage);

            ASSERT_GE(stage, 1) << "the name was listed and chosen";
            const bool handedOn = !chosen.empty();
            for (const SeenBox& box : boxes) {
                EXPECT_EQ(box.format, Qt::PlainText) << "Qt's own warning: " << box.text.toStdString();
                EXPECT_EQ(box.text.toStdString(), MissingText(row.name, row.folder));
            }
            if (handedOn) {
                EXPECT_TRUE(boxes.empty());
                ASSERT_EQ(chosen.size(), 1u);
                EXPECT_EQ(chosen.front(), W(vanishing.string())) << "the name the dialog looked at";
            } else {
                EXPECT_TRUE(g_vanished) << "nothing vanished, yet nothing was handed on";
                EXPECT_EQ(boxes.size(), 1u) << "the dialog says why it takes nothing";
            }
            handedOnAfterVanishing += handedOn && g_vanished ? 1 : 0;
            takenBeforeTheLook = handedOn && !g_vanished;
            std::error_code ignored;
            fs::remove(vanishing, ignored);
        }
        EXPECT_TRUE(takenBeforeTheLook) << "the accept looks at the name fewer than 8 times";
        EXPECT_GE(handedOnAfterVanishing, 1) << "the name vanished after the dialog's own look, and was handed on";
    }
}

// The look-in box lists the folders that hold the one the dialog is in; one
// is gone when the user picks it from the list: the program's plain-text box says so, never Qt's
// "Directory not found" that reads the path as rich text.
TEST_F(FileDialogOnScreen, AVanishedFolderOfTheLookInBoxIsSaidInThePlainTextBox) {
    const fs::path gone = folder / "<b><u>gone";
    fs::create_directories(gone / "inside");
    std::vector<SeenBox> boxes;
    int stage = 0; // 0 inside the folder, 1 picked again after it went, 2 done
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = DialogAfterBoxes(boxes, busy);
        if (!dialog) {
            return;
        }
        if (stage >= 1) {
            stage = 2;
            dialog->reject();
            return;
        }
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        if (!lookIn) {
            dialog->reject();
            return;
        }
        stage = 1;
        Later(busy, [dialog, lookIn, gone, this] {
            lookIn->showPopup(); // lists the folders the dialog is in
            std::error_code ignored;
            fs::remove_all(gone, ignored);
            lookIn->hidePopup();
            int entry = -1;
            for (int i = 0; i < lookIn->count(); ++i) {
                if (lookIn->itemData(i, Qt::UserRole + 1).toUrl().toLocalFile() == Q(gone.string())) {
                    entry = i;
                }
            }
            ASSERT_GE(entry, 0) << "the folder holding the dialog's is listed";
            // Picked from the box's list, as a click on its entry does.
            lookIn->setCurrentIndex(entry);
            emit lookIn->activated(entry);
            emit lookIn->textActivated(lookIn->itemText(entry));
        });
    });
    poll.start(20);
    const CWString chosen = rg_ui::ShowFolderDialog(nullptr, CWString(u"选择文件夹"), W((gone / "inside").string()));
    poll.stop();

    EXPECT_EQ(stage, 2);
    EXPECT_TRUE(chosen.IsEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].format, Qt::PlainText) << "Qt's own warning: " << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].text.toStdString(), MissingText("<b><u>gone", true));
}

// A choice the dialog cannot take is said in the plain-text box and the
// dialog stays: a new name too long for its folder in the save dialog (Qt
// greys "保存" only for names too long in characters), and in the folder
// dialog a chosen folder that became a file before "选择".
TEST_F(FileDialogOnScreen, AChoiceTheDialogCannotTakeIsSaid) {
    {
        SCOPED_TRACE("folder: became a file");
        const fs::path chosenFolder = folder / "a folder";
        fs::create_directory(chosenFolder);
        std::vector<SeenBox> boxes;
        int stage = 0;
        const std::vector<CWString> chosen = ChooseListed(
            folder, "a folder", true,
            [&chosenFolder](QListView& view, const QModelIndex& item, QAbstractButton& accept) {
                view.setCurrentIndex(item);
                fs::remove(chosenFolder);
                std::ofstream(chosenFolder) << "kept";
                Click(&accept);
            },
            boxes, stage);
        EXPECT_EQ(stage, 2) << "the dialog ended on the choice";
        EXPECT_TRUE(chosen.empty());
        ASSERT_EQ(boxes.size(), 1u) << "refused without a word";
        EXPECT_EQ(boxes[0].format, Qt::PlainText);
        EXPECT_EQ(boxes[0].text.toStdString(), "a folder\r\n不是文件夹。\r\n请选择一个文件夹。");
        std::ifstream in(chosenFolder);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    }
    // 100 characters fit a name as Qt counts them (its button stays on), the
    // 300 bytes they take do not fit the folder's file system.
    std::string tooLong;
    for (int i = 0; i < 100; ++i) {
        tooLong += "报";
    }
    tooLong += ".txt";
    {
        SCOPED_TRACE("save: too long");
        std::vector<SeenBox> boxes;
        bool typed = false;
        bool stayed = false;
        bool busy = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = DialogAfterBoxes(boxes, busy);
            if (!dialog) {
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QAbstractButton* accept = AcceptButton(*dialog);
            if (typed || !edit || !accept) {
                stayed = typed; // back after the answer: the dialog waits for another choice
                dialog->reject();
                return;
            }
            typed = true;
            edit->setText(Q(tooLong));
            Later(busy, [accept] { Click(accept); });
        });
        poll.start(20);
        const CWString chosen = SaveDialogIn(folder);
        poll.stop();

        EXPECT_TRUE(chosen.IsEmpty()) << chosen.ToUtf8();
        EXPECT_TRUE(stayed) << "the dialog ended on the choice";
        ASSERT_EQ(boxes.size(), 1u) << "refused without a word";
        EXPECT_EQ(boxes[0].format, Qt::PlainText);
        // The box shortens a long name in its middle.
        const std::string text = boxes[0].text.toStdString();
        EXPECT_EQ(text.substr(0, 6), tooLong.substr(0, 6)) << text;
        EXPECT_TRUE(text.ends_with("\r\n文件名太长。\r\n请换一个较短的文件名。")) << text;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "written";
    }
}

TEST_F(FileDialogOnScreen, NamesCannotBeDeletedOrRenamedInTheDialog) {
    const std::string name = "<b style=font-size:30px;color:green>ok.txt";
    std::ofstream(folder / name) << "keep";
    std::vector<SeenBox> boxes;
    std::vector<QString> menuEntries; // object names of the shown entries
    bool menuSeen = false;
    bool edited = false;
    int stage = 0;
    bool busy = false;
    QTimer poll;
    // An in-place editor is a line edit the item delegate puts on the view.
    const auto editing = [](QAbstractItemView* view) {
        for (const QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>()) {
            if (!editor->isHidden()) {
                return true;
            }
        }
        return false;
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator()) {
                    menuEntries.push_back(action->objectName());
                }
            }
            menuSeen = true;
            menu->close();
            return;
        }
        auto* dialog = DialogAfterBoxes(boxes, busy, [](QMessageBox&) { return QMessageBox::No; });
        if (!dialog) {
            return;
        }
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (!view) {
            dialog->reject();
            return;
        }
        const QModelIndex item = ListedItem(*view, name);
        if (!item.isValid()) {
            return; // the folder is still being read
        }
        QPointer<QFileDialog> open = dialog;
        if (stage == 0) {
            // The Delete key on the chosen name.
            stage = 1;
            Later(busy, [view, item] {
                view->setCurrentIndex(item);
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Delete);
            });
        } else if (stage == 1) {
            // The context menu of the name.
            stage = 2;
            Later(busy, [view, item] {
                const QPoint at = view->visualRect(item).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &event);
            });
        } else if (stage == 2 && menuSeen) {
            // F2, then the dialog's own entries triggered however they are reached.
            stage = 3;
            Later(busy, [&edited, editing, open, view, item] {
                view->setCurrentIndex(item);
                QTest::keyClick(view, Qt::Key_F2);
                edited = edited || editing(view);
                for (const char* entry : {"qt_rename_action", "qt_delete_action"}) {
                    if (QAction* action = open->findChild<QAction*>(QLatin1String(entry))) {
                        action->trigger();
                        edited = edited || editing(view);
                    }
                }
                if (editing(view)) {
                    QTest::keyClick(view->focusWidget() ? view->focusWidget() : view, Qt::Key_Escape);
                }
                if (open) {
                    open->reject();
                }
            });
        }
    });
    poll.start(20);
    rg_ui::FileDialogOptions options;
    options.Title = CWString(u"打开文件，可选多个：");
    options.Filter = CWString(u"全部文件(*.*)|*.*");
    options.InitialFolder = W(folder.string());
    options.MultiSelect = true;
    const std::vector<CWString> chosen = rg_ui::ShowOpenFileDialog(nullptr, options);
    poll.stop();

    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(stage, 3) << "the dialog listed the name and was walked through";
    for (const SeenBox& box : boxes) {
        ADD_FAILURE() << "a box came up: " << box.text.toStdString();
    }
    EXPECT_TRUE(menuSeen);
    const auto shows = [&](const char* entry) {
        return std::find(menuEntries.begin(), menuEntries.end(), QLatin1String(entry)) != menuEntries.end();
    };
    EXPECT_TRUE(shows("qt_show_hidden_action")) << "the menu itself is still there";
    EXPECT_FALSE(shows("qt_rename_action"));
    EXPECT_FALSE(shows("qt_delete_action"));
    EXPECT_FALSE(edited) << "no renaming in place";
    EXPECT_TRUE(fs::exists(folder / name));
}

// A name typed key by key, then Enter, once the dialog has listed its
// folder: the save dialog takes it whole, quotes and all, and asks before a
// link to itself is replaced; the folder and open dialogs say why a typed
// name cannot be taken, where Qt greyed their button and Enter did nothing.
TEST_F(FileDialogOnScreen, ATypedNameIsTakenWholeOrSaidWhyNot) {
    fs::create_directory(folder / "sub");
    std::ofstream(folder / "b.txt") << "a file";
    std::ofstream(folder / R"(open "me".txt)") << "x";
    fs::create_symlink("itself.txt", folder / "itself.txt");
    enum class Kind { Save, Open, Folder };
    struct Row {
        const char* what;
        Kind kind;
        std::string typed;
        std::string chosen; // empty: nothing
        std::string said;   // empty: no box
    } const rows[] = {
        {"save: quotes", Kind::Save, R"(my "precious" notes.txt)", R"(my "precious" notes.txt)", ""},
        {"save: markup", Kind::Save, R"(<b style="font-size:40px">BIG<i>x.txt)", R"(<b style="font-size:40px">BIG<i>x.txt)",
         ""},
        {"save: a link to itself", Kind::Save, "itself.txt", "itself.txt", "itself.txt 已存在。\r\n要替换它吗？"},
        {"open: quotes", Kind::Open, R"(open "me".txt)", R"(open "me".txt)", ""},
        {"open: a link to itself", Kind::Open, "itself.txt", "", "itself.txt\r\n无法打开：符号链接层数过多。"},
        {"folder: a file", Kind::Folder, "b.txt", "", "b.txt\r\n不是文件夹。\r\n请选择一个文件夹。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<SeenBox> boxes;
        int stage = 0; // 0 listing, 1 typed and entered, 2 still there: cancelled
        bool busy = false;
        // What the first stage waits for, not for ever: past this the dialog
        // is closed and the test fails saying what never came.
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string waiting = "the dialog";
        std::string neverCame;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (stage == 0 && std::chrono::steady_clock::now() > giveUpAt) {
                neverCame = waiting;
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    modal->reject();
                }
                return;
            }
            auto* dialog = DialogAfterBoxes(boxes, busy, [](QMessageBox&) { return QMessageBox::Yes; });
            if (!dialog) {
                return;
            }
            if (stage >= 1) {
                stage = 2;
                dialog->reject();
                return;
            }
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!view || !edit) {
                dialog->reject();
                return;
            }
            if (!ListedItem(*view, "sub").isValid()) {
                waiting = "the folder's listing"; // it is still being read
                return;
            }
            if (!dialog->isActiveWindow()) {
                // Enter goes to the default button of the window the user is in.
                waiting = "the dialog's activation";
                dialog->activateWindow();
                return;
            }
            stage = 1;
            Later(busy, [edit, &row] {
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, Q(row.typed));
                QTest::keyClick(edit, Qt::Key_Return);
            });
        });
        poll.start(20);
        rg_ui::FileDialogOptions options;
        options.Title = CWString(u"对话框");
        options.Filter = CWString(u"全部文件|*.*");
        options.InitialFolder = W(folder.string());
        CWString chosen;
        if (row.kind == Kind::Save) {
            chosen = rg_ui::ShowSaveFileDialog(nullptr, options);
        } else if (row.kind == Kind::Open) {
            const std::vector<CWString> files = rg_ui::ShowOpenFileDialog(nullptr, options);
            chosen = files.empty() ? CWString() : files.front();
        } else {
            chosen = rg_ui::ShowFolderDialog(nullptr, options.Title, options.InitialFolder);
        }
        poll.stop();

        ASSERT_GE(stage, 1) << "the folder was listed and the name typed"
                            << (neverCame.empty() ? "" : "; waited a minute for " + neverCame);
        EXPECT_EQ(chosen.ToUtf8(), row.chosen.empty() ? std::string() : (folder / row.chosen).string());
        if (row.said.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        } else {
            EXPECT_EQ(boxes.size(), 1u) << "Enter did nothing, without a word";
            for (const SeenBox& box : boxes) {
                EXPECT_EQ(box.format, Qt::PlainText);
                EXPECT_FALSE(box.fromFileDialog && row.kind == Kind::Save) << "Qt's own question";
                EXPECT_EQ(box.text.toStdString(), row.said);
            }
        }
    }
    EXPECT_TRUE(fs::is_symlink(folder / "itself.txt")) << "the dialog itself writes nothing";
}

} // namespace
