// The file dialogs through their own window (offscreen): the save dialog
// takes the name typed, whole, and asks before any name that is taken in
// whatever form; a name that cannot be used, or opened, is said with why.
#include "base/CWString.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/FileDialogBuild.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

CWString W(const std::string& utf8) {
    return CWString::FromUtf8(utf8);
}

std::string U(const CWString& text) {
    return text.ToUtf8();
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

// Types each text in turn into the name box of the dialog that waits, and
// presses its accept button as a user does (a greyed button does nothing);
// once the texts are used up the dialog is cancelled. `shown` gets what the
// name box held before each text was typed.
class Typist {
public:
    Typist(std::vector<std::string> texts, std::vector<std::string>& shown) : m_texts(std::move(texts)), m_shown(shown) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Tick(); });
        m_poll.start(5);
    }

private:
    void Tick() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QAbstractButton* accept = AcceptButton(*dialog);
        if (m_next >= m_texts.size() || !edit || !accept) {
            dialog->reject();
            return;
        }
        m_shown.push_back(edit->text().toStdString());
        edit->setText(QString::fromStdString(m_texts[m_next++]));
        accept->click();
    }

    std::vector<std::string> m_texts;
    std::vector<std::string>& m_shown;
    std::size_t m_next = 0;
    QTimer m_poll;
};

class FileDialogNames : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rg_dialog_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        rg_ui::seams::StopScriptingMessageBoxes();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The save dialog as the notepad opens it ("txt" added to a name without
    // one), the texts typed in turn; the path it hands on.
    CWString Save(std::vector<std::string> typed, std::vector<std::string>* shown = nullptr) {
        rg_ui::FileDialogOptions options;
        options.Title = CWString(u"另存为");
        options.Filter = CWString(u"txt文件|*.txt|全部文件|*.*");
        options.FilterIndex = 2;
        options.DefaultExtension = CWString(u"txt");
        options.InitialFolder = W(folder.string());
        std::vector<std::string> seen;
        Typist typist(std::move(typed), shown ? *shown : seen);
        return rg_ui::detail::RunSaveFileDialog(nullptr, nullptr, options);
    }

    // The open (or the folder) dialog on the folder, the texts typed in turn.
    QStringList Open(std::vector<std::string> typed, bool folderDialog = false) {
        rg_ui::FileDialogOptions options;
        options.Title = CWString(u"打开");
        options.Filter = CWString(u"全部文件|*.*");
        options.InitialFolder = W(folder.string());
        const std::unique_ptr<QFileDialog> dialog = rg_ui::detail::BuildFileDialog(
            nullptr, options, folderDialog ? rg_ui::detail::FileDialogKind::Folder : rg_ui::detail::FileDialogKind::Open);
        std::vector<std::string> shown;
        Typist typist(std::move(typed), shown);
        return rg_ui::detail::RunFileDialog(*dialog);
    }

    std::string In(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

// A typed name is one name: quotes, angle brackets, a leading "~" and blanks
// are all part of it, and "txt" is added only to a name without an
// extension. Nothing is asked of a new name.
TEST_F(FileDialogNames, TheSaveDialogSavesUnderTheNameTyped) {
    struct Row {
        const char* typed;
        const char* saved;
    } const rows[] = {
        {R"(my "precious" notes.txt)", R"(my "precious" notes.txt)"},
        {R"(<b style="font-size:40px">BIG<i>x.txt)", R"(<b style="font-size:40px">BIG<i>x.txt)"},
        {R"("quoted")", R"("quoted".txt)"},
        {R"(a "b" "c)", R"(a "b" "c.txt)"},
        {"~notes", "~notes.txt"},
        {"  two  blanks  ", "  two  blanks  .txt"},
        {"报告 2023.html", "报告 2023.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(U(Save({row.typed})), In(row.saved));
        EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    }
}

// A typed folder is gone into (the name box is emptied for the name);
// a name that cannot be a file's name is refused with why, and the
// dialog stays for another name.
TEST_F(FileDialogNames, ANameThatCannotBeUsedIsSaid) {
    fs::create_directory(folder / "sub");
    fs::create_directory(folder / "box.txt");
    std::vector<std::string> shown;
    EXPECT_EQ(U(Save({"sub", "in.txt"}, &shown)), (folder / "sub" / "in.txt").string());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "") << "the box is emptied for the name";
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    // A path typed into a folder that is there saves there, under its last part.
    EXPECT_EQ(U(Save({"sub/x"})), (folder / "sub" / "x.txt").string());
    EXPECT_EQ(U(Save({(folder / "sub" / R"(a "b".txt)").string()})), (folder / "sub" / R"(a "b".txt)").string());
    std::ofstream(folder / "sub" / "in.txt") << "";
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());

    std::string tooLong;
    for (int i = 0; i < 85; ++i) {
        tooLong += "报"; // 255 bytes, and ".txt" makes them 259
    }
    struct Row {
        const char* what;
        std::string typed;
        std::string said;
    } const rows[] = {
        {"a missing folder on the way", "nowhere/x.txt", "nowhere/x.txt\r\n找不到文件夹。\r\n请检查文件夹名是否正确。"},
        {"a file on the way", "sub/in.txt/x.txt",
         "sub/in.txt/x.txt\r\n找不到文件夹。\r\n请检查文件夹名是否正确。"},
        {"a folder once \".txt\" is added", "box", "box.txt\r\n是一个文件夹，不能替换。\r\n请换一个文件名。"},
        {"too long in bytes with \".txt\"", tooLong, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(Save({row.typed}).IsEmpty()) << "nothing was chosen";
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "refused without a word";
        if (row.said.empty()) {
            EXPECT_TRUE(boxes[0].Text.EndsWith(u"\r\n文件名太长。\r\n请换一个较短的文件名。")) << U(boxes[0].Text);
        } else {
            EXPECT_EQ(U(boxes[0].Text), row.said);
        }
        EXPECT_EQ(boxes[0].Caption, u"另存为");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "the dialog wrote nothing";
}

// Every name that is taken is asked about before the dialog hands it on:
// a file, a link to nothing, a link to itself. "否" shows the dialog again
// with the name, "是" hands the name on; the dialog itself writes nothing.
TEST_F(FileDialogNames, ANameTakenInAnyFormIsAskedAbout) {
    std::ofstream(folder / R"(old "one".txt)") << "old";
    fs::create_symlink(folder / "nothing here", folder / "dangling.txt");
    fs::create_symlink("itself.txt", folder / "itself.txt");
    for (const char* name : {R"(old "one".txt)", "dangling.txt", "itself.txt"}) {
        SCOPED_TRACE(name);
        rg_ui::seams::ScriptMessageBoxAnswers({IDNO, IDYES});
        std::vector<std::string> shown;
        EXPECT_EQ(U(Save({name, name}, &shown)), In(name));
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u) << "asked, answered 否, asked again";
        for (const auto& box : boxes) {
            EXPECT_EQ(U(box.Text), std::string(name) + " 已存在。\r\n要替换它吗？");
            EXPECT_EQ(box.Type & 0xF0F, MB_YESNO | MB_DEFBUTTON2) << "Enter keeps the file";
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], name) << "after 否 the dialog opens where the user was";
    }
    std::ifstream in(folder / R"(old "one".txt)");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_TRUE(fs::is_symlink(folder / "itself.txt"));
    EXPECT_EQ(fs::read_symlink(folder / "dangling.txt"), folder / "nothing here");
}

// A link to a file is saved through, into the file it comes to: the
// question names that file, the one 是 would replace, not only the link.
TEST_F(FileDialogNames, ALinkToAFileIsAskedAboutByTheFileASaveWouldReplace) {
    fs::create_directory(folder / "victim");
    std::ofstream(folder / "victim" / "important.txt") << "keep";
    fs::create_symlink("victim/important.txt", folder / "readme.txt");
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO, IDYES});
    EXPECT_EQ(U(Save({"readme.txt", "readme.txt"})), In("readme.txt"));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(U(box.Text), "readme.txt 已存在，它是指向另一个文件的链接：\r\n" +
                                   fs::canonical(folder / "victim" / "important.txt").string() +
                                   "\r\n要替换这个文件吗？");
        EXPECT_EQ(box.Type & 0xF0F, MB_YESNO | MB_DEFBUTTON2) << "Enter keeps the file";
    }
    std::ifstream in(folder / "victim" / "important.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << "the dialog itself writes nothing";
}

// A name the open dialog cannot open is said with its true reason: a link
// to itself is no missing file.
TEST_F(FileDialogNames, TheOpenDialogSaysWhyANameCannotBeOpened) {
    fs::create_symlink("loop.txt", folder / "loop.txt");
    fs::create_symlink(folder / "nothing here", folder / "dangling.txt");
    struct Row {
        const char* typed;
        const char* said;
    } const rows[] = {
        {"loop.txt", "loop.txt\r\n无法打开：符号链接层数过多。"},
        {"dangling.txt", "dangling.txt\r\n找不到文件。\r\n请检查文件名是否正确。"},
        {"missing.txt", "missing.txt\r\n找不到文件。\r\n请检查文件名是否正确。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_TRUE(Open({row.typed}).isEmpty());
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(U(boxes[0].Text), row.said);
    }
    // A name the system will not even look up is no missing file.
    const std::string tooLong(300, 'n');
    EXPECT_TRUE(Open({tooLong}).isEmpty());
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Text), tooLong + "\r\n无法打开：名称无效。");
}

} // namespace

namespace {

// The open and folder dialogs take a typed name whole too, and the folder
// dialog says why a typed name is no folder: Qt greyed its "选择" for the
// name of a file, and Enter did nothing.
TEST_F(FileDialogNames, TheOpenAndFolderDialogsTakeTheNameTypedOrSayWhyNot) {
    std::ofstream(folder / R"(my "precious" notes.txt)") << "x";
    fs::create_directory(folder / R"(a "quoted" <b>folder)");
    std::ofstream(folder / "b.txt") << "x";
    EXPECT_EQ(Open({R"(my "precious" notes.txt)"}), QStringList{QString::fromStdString(In(R"(my "precious" notes.txt)"))});
    EXPECT_EQ(Open({R"(a "quoted" <b>folder)"}, true),
              QStringList{QString::fromStdString(In(R"(a "quoted" <b>folder)"))});
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    struct Row {
        const char* typed;
        const char* said;
    } const rows[] = {
        {"b.txt", "b.txt\r\n不是文件夹。\r\n请选择一个文件夹。"},
        {"gone", "gone\r\n找不到文件夹。\r\n请检查文件夹名是否正确。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_TRUE(Open({row.typed}, true).isEmpty());
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "refused without a word";
        EXPECT_EQ(U(boxes[0].Text), row.said);
    }
}

} // namespace
