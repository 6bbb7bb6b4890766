// Saves that cannot lose or misdirect the user's text: a failed save (a
// read-only file or folder, a full disk) is reported with the path and the
// system's reason and keeps the page open; "另存为全部" claims each name and
// reports what it could not write; a save writes only into the file the page
// was read from, last saved to or chosen for it, and asks before writing to
// whatever else its name has come to hold; a window closed and made again
// shows the document of the tab the user picked; the tab and status bar tell
// the truth after an encoding choice and a save; "软件主页.." follows the
// banner setting.
#include "base/FileContent.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_CaiChanLei.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "notepad/NotepadCommandIds.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

namespace {

using namespace notepad_test;
using rg_ui::detail::ControlAccess;
using rg_ui::seams::ScriptMessageBoxAnswers;
using rg_ui::seams::TakeRecordedMessageBoxes;

CWString Reason(int error) {
    return FileFailureReason(FileResult::FromErrno(error));
}

// A small tmpfs over `path` in a mount namespace of this thread's own, so
// nothing outside the test sees it; filled up to the last byte.
class FullDisk {
public:
    explicit FullDisk(const fs::path& path) : m_path(path) {
        fs::create_directories(path);
        static const bool privateNamespace =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        EXPECT_TRUE(privateNamespace) << std::strerror(errno);
        m_mounted = privateNamespace && mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
        EXPECT_TRUE(m_mounted) << std::strerror(errno);
    }
    ~FullDisk() {
        if (m_mounted) {
            umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    void Fill() const {
        std::ofstream filler(m_path / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }

private:
    fs::path m_path;
    bool m_mounted = false;
};

class NotepadSaves : public NotepadWindowTest {
protected:
    QWidget* EditorWidget(rg_JiShiBenWenDang& document) {
        QWidget* widget = ControlAccess::Widget(document.Editor);
        EXPECT_NE(widget, nullptr);
        if (widget) {
            widget->setFocus();
        }
        return widget;
    }
    // Keys as the user presses them in the current editor, at the text's end.
    void Type(const char* latin) {
        QWidget* widget = EditorWidget(*window->CurrentDocument());
        QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
        for (const char* c = latin; *c; ++c) {
            QTest::keyClick(widget, *c);
        }
        PumpMessages();
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(EditorWidget(*window->CurrentDocument()), key, modifiers);
        PumpMessages();
    }
    void ClickHead(int index) {
        rg_QiaolunAnNiu1* head = window->Tabs.GetHead(index);
        ASSERT_NE(head, nullptr);
        head->DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(4, 4));
        head->DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(4, 4));
        PumpMessages();
    }
    void DoubleClickHead(int index) {
        rg_QiaolunAnNiu1* head = window->Tabs.GetHead(index);
        ASSERT_NE(head, nullptr);
        head->DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(4, 4));
        head->DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(4, 4));
        head->DisplayPainter.SendMessage(WM_LBUTTONDBLCLK, 0, MakeLParam(4, 4));
        // A closed tab's head is gone: the release goes to what is there now.
        if (rg_QiaolunAnNiu1* under = window->Tabs.GetHead(index)) {
            under->DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(4, 4));
        }
        PumpMessages();
    }
    // What the main window does for "阅读": make the window when it has
    // none, show it when hidden, then hand it the file.
    void ReadInNotepad(const fs::path& file) {
        if (!window->HasWindow()) {
            CreateParams params;
            params.Width = 1100;
            params.Height = 650;
            ASSERT_TRUE(window->CreateWnd(params));
            PumpMessages();
        } else if (!window->IsVisible()) {
            window->Show();
        }
        window->OpenFiles({PathText(file)});
        PumpMessages();
    }
    // The editor the user sees: the one visible editor window.
    rg_JiShiBenWenDang* ShownDocument() const {
        rg_JiShiBenWenDang* shown = nullptr;
        for (int i = 0; i < window->DocumentCount(); ++i) {
            QWidget* widget = ControlAccess::Widget(window->DocumentAt(i)->Editor);
            if (widget && widget->isVisible()) {
                EXPECT_EQ(shown, nullptr) << "one editor on show";
                shown = window->DocumentAt(i);
            }
        }
        return shown;
    }
};

// Every way a save starts, under every way it can fail: a box names the path
// and the system's reason, the page stays open with its text and its "*",
// it keeps the name it had, and the old file on disk is untouched.
TEST_F(NotepadSaves, AFailedSaveIsReportedAndThePageKeepsItsText) {
    enum class Place { ReadOnlyFile, ReadOnlyFolder, FullDisk };
    enum class Act { CtrlS, ClosePage, CloseWindow, SaveAs, SaveAllAs };
    struct Row {
        const char* name;
        Place place;
        Act act;
    };
    const Row rows[] = {
        {"read-only file, Ctrl+S", Place::ReadOnlyFile, Act::CtrlS},
        {"read-only file, close page", Place::ReadOnlyFile, Act::ClosePage},
        {"read-only file, close window", Place::ReadOnlyFile, Act::CloseWindow},
        {"read-only file, save as onto it", Place::ReadOnlyFile, Act::SaveAs},
        {"read-only folder, Ctrl+S", Place::ReadOnlyFolder, Act::CtrlS},
        {"read-only folder, close page", Place::ReadOnlyFolder, Act::ClosePage},
        {"read-only folder, close window", Place::ReadOnlyFolder, Act::CloseWindow},
        {"read-only folder, save as", Place::ReadOnlyFolder, Act::SaveAs},
        {"read-only folder, save all as", Place::ReadOnlyFolder, Act::SaveAllAs},
        {"full disk, Ctrl+S", Place::FullDisk, Act::CtrlS},
        {"full disk, close page", Place::FullDisk, Act::ClosePage},
        {"full disk, close window", Place::FullDisk, Act::CloseWindow},
        {"full disk, save as", Place::FullDisk, Act::SaveAs},
        {"full disk, save all as", Place::FullDisk, Act::SaveAllAs},
    };
    fs::permissions(dir, fs::perms::all);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / ("place" + std::to_string(n++));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        std::unique_ptr<FullDisk> disk;
        if (row.place == Place::FullDisk) {
            disk = std::make_unique<FullDisk>(folder);
            ASSERT_TRUE(disk->Mounted());
        }
        const fs::path file = folder / "page.txt";
        WriteBytes(file, "old");
        if (row.place == Place::ReadOnlyFile) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        rg_JiShiBenWenDang& page = Open(file);
        Type("x");
        ASSERT_EQ(page.State, kDocumentModified);
        if (row.place == Place::ReadOnlyFolder) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        if (disk) {
            disk->Fill();
        }
        // Save as picks the page's own file or a new name in the same place.
        const fs::path chosen = row.place == Place::ReadOnlyFile ? file : folder / "chosen.txt";
        // Into its own folder "另存为全部" writes the page over its own file.
        const fs::path written = row.act == Act::SaveAs ? chosen : file;
        const int error = row.place == Place::FullDisk ? ENOSPC : EACCES;
        TakeRecordedMessageBoxes();
        {
            std::optional<Unprivileged> user; // root may write anywhere
            if (row.place != Place::FullDisk) {
                user.emplace();
            }
            switch (row.act) {
            case Act::CtrlS:
                PressKey(Qt::Key_S, Qt::ControlModifier);
                break;
            case Act::ClosePage:
                ScriptMessageBoxAnswers({IDYES});
                DoubleClickHead(window->CurrentIndex);
                break;
            case Act::CloseWindow:
                ScriptMessageBoxAnswers({IDYES});
                EXPECT_FALSE(window->Close());
                break;
            case Act::SaveAs:
                rg_ui::seams::ScriptFileDialogAnswers({{PathText(chosen)}});
                PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case Act::SaveAllAs:
                rg_ui::seams::ScriptFileDialogAnswers({{PathText(folder)}});
                window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
                break;
            }
        }
        std::vector<rg_ui::seams::RecordedMessageBox> failures;
        for (const auto& box : TakeRecordedMessageBoxes()) {
            if (box.Caption == u"保存文档") {
                failures.push_back(box);
            }
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].Text, u"保存失败：\r\n" + PathText(written) + u"\r\n\r\n" + Reason(error));
        ASSERT_TRUE(window->HasWindow());
        ASSERT_EQ(window->CurrentDocument(), &page) << "the page stays open and current";
        EXPECT_EQ(page.State, kDocumentModified);
        EXPECT_EQ(page.Path, PathText(file)) << "never a name that was not written";
        EXPECT_EQ(page.Editor.GetText(), u"oldx");
        EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), u"*page.txt");
        EXPECT_EQ(ReadBytes(file), "old");
        if (row.place == Place::ReadOnlyFile) {
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        if (written != file) {
            EXPECT_FALSE(fs::exists(written)) << "no half file under the new name";
        }

        // Giving up on the text is still the user's choice.
        fs::permissions(folder, fs::perms::all);
        ScriptMessageBoxAnswers({IDNO});
        const int pages = window->DocumentCount();
        DoubleClickHead(window->CurrentIndex);
        // By what the pages hold, not by the closed page's address: a page
        // made in its place ("新页1" after the last one) may get that very
        // address back.
        for (int i = 0; i < window->DocumentCount(); ++i) {
            EXPECT_NE(window->DocumentAt(i)->Path, PathText(file)) << "page " << i;
        }
        EXPECT_EQ(window->DocumentCount(), std::max(pages - 1, 1)) << "the last page gives way to a new one";
        TakeRecordedMessageBoxes();
    }
}

// Bytes the open could not read in the file's encoding would come back as
// replacement characters: the open says how many, a save without an edit
// writes nothing, and the first save over the file asks; "否" leaves every
// byte and the page as they are, "是" writes what the page shows.
TEST_F(NotepadSaves, BytesTheOpenCouldNotReadAreKeptUnlessTheUserAgrees) {
    struct Row {
        const char* name;
        std::string bytes;
        int undecoded;
        const char16_t* encoding;
        std::string afterYes; // with "x" typed at the end
    };
    const Row rows[] = {
        {"GBK with a stray byte", "\xD6\xD0\xCE\xC4\xFF" "abc", 1, u"GBK", "\xD6\xD0\xCE\xC4?abcx"},
        {"UTF-8 with two bad bytes beside a real U+FFFD", "中文中文\x80\x80\xEF\xBF\xBDz", 2, u"UTF-8",
         "中文中文\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDzx"},
        {"UTF-16 of odd length", std::string("\xFF\xFE" "a\0b\0c", 7), 1, u"UTF-16",
         std::string("\xFF\xFE" "a\0b\0x\0", 8)},
        {"UTF-16 with lone surrogates", std::string("\xFF\xFE" "a\0\x00\xDC" "b\0\x00\xD8", 10), 2, u"UTF-16",
         std::string("\xFF\xFE" "a\0\xFD\xFF" "b\0\xFD\xFFx\0", 12)},
        {"clean GBK", "\xD6\xD0\xCE\xC4" "abc", 0, u"GBK", "\xD6\xD0\xCE\xC4" "abcx"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("u" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.bytes);
        TakeRecordedMessageBoxes();
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.Encoding, CWString(row.encoding));
        EXPECT_EQ(window->UndecodedCount(page), row.undecoded);
        const CWString note = IntToText(row.undecoded) + u" 处字节无法按 " + row.encoding + u" 解读, ";
        EXPECT_EQ(window->StatusBar.GetPartText(6).StartsWith(note.View()), row.undecoded > 0)
            << window->StatusBar.GetPartText(6).ToUtf8();

        // Opened and saved without an edit: nothing is written.
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), row.bytes);
        EXPECT_TRUE(TakeRecordedMessageBoxes().empty());

        CWString question = u"此文件有 " + IntToText(row.undecoded) + u" 处无法按 " + row.encoding +
                            u" 解读的字节，保存会把它们改成替换字符。仍要保存吗？";
        const auto asked = [&] {
            std::vector<CWString> texts;
            for (const auto& box : TakeRecordedMessageBoxes()) {
                EXPECT_EQ(box.Caption, u"保存文档");
                EXPECT_EQ(box.Type & 0xFu, static_cast<unsigned>(MB_YESNO));
                texts.push_back(box.Text);
            }
            return texts;
        };
        const std::vector<CWString> once = row.undecoded > 0 ? std::vector<CWString>{question} : std::vector<CWString>{};
        // Saved as onto itself without an edit, then saved after one: "否" each time.
        ScriptMessageBoxAnswers({IDNO});
        rg_ui::seams::ScriptFileDialogAnswers({{PathText(file)}});
        PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(asked(), once);
        if (row.undecoded > 0) {
            EXPECT_EQ(ReadBytes(file), row.bytes);
        }
        Type("x");
        ScriptMessageBoxAnswers({IDNO});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(asked(), once);
        if (row.undecoded > 0) {
            EXPECT_EQ(ReadBytes(file), row.bytes);
            ASSERT_EQ(window->CurrentDocument(), &page) << "the page stays open";
            EXPECT_EQ(page.State, kDocumentModified);
            EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), u"*" + GetFileName(PathText(file)));
        }

        // "是" writes the page as it shows, and the file then holds nothing unread.
        ScriptMessageBoxAnswers({IDYES});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(asked(), once);
        EXPECT_EQ(ReadBytes(file), row.afterYes);
        EXPECT_EQ(page.State, kDocumentUnmodified);
        CWString encoding = row.encoding;
        EXPECT_EQ(page.Editor.GetText(), ReadTextFile(PathText(file), encoding, nullptr, CWString()))
            << "the page shows what the file holds (GBK has \"?\" for U+FFFD)";
        EXPECT_EQ(window->UndecodedCount(page), 0);
        EXPECT_FALSE(window->StatusBar.GetPartText(6).StartsWith(u"1 处")) << "the note goes with the bytes";
        Type("y");
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(asked().empty()) << "asked once";
        EXPECT_EQ(ReadBytes(file).size(), row.afterYes.size() + (row.encoding == std::u16string_view(u"UTF-16") ? 2 : 1));
    }
}

// Every file and link under `folder`: its path from there, and its bytes or
// where it points.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = ReadBytes(entry.path());
        }
    }
    return files;
}

// Ctrl+S writes only into the file the page was read from or last saved to.
// A name that now holds something else (a link put in its place, another
// file renamed over it) is asked about, saying what it holds now: Enter and
// 取消 write nothing anywhere and keep the page modified; 仍然保存 writes
// where the question said, and that file is the page's from then on. A name
// left as it was saves without a word, every time, and so does a page read
// through a link that still comes to the same file.
// A folder that takes a chosen name before the write is nothing a save may
// replace: no question offers to, the failure is said, and the folder and
// the page stay as they were.
TEST_F(NotepadSaves, SaveAsToANameAFolderTookSaysItFailed) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    Type("page");
    SetBeforeClaimForTests([this](const CWString&) { fs::create_directories(dir / "new.txt"); });
    ScriptMessageBoxAnswers({IDOK, IDOK});
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(dir / "new.txt")}});
    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    SetBeforeClaimForTests({});
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text.ToUtf8().find("在选定之后有了变化"), std::string::npos) << boxes[0].Text.ToUtf8();
    EXPECT_TRUE(fs::is_directory(dir / "new.txt"));
    EXPECT_EQ(page.State, kDocumentModified);
    EXPECT_FALSE(page.Path.EndsWith(u"new.txt")) << "the page keeps the name it had";
}

TEST_F(NotepadSaves, CtrlSWritesOnlyIntoTheFileThePageWasReadFrom) {
    struct Row {
        const char* name;
        bool readThroughLink; // the page opened "notes.txt", a link to "real/notes.txt"
        std::function<void(const fs::path& folder)> change;
        std::string now;     // what the question says the name holds now; empty: no question
        std::string written; // what the save writes: the file "仍然保存" (or no question) writes
    };
    const auto moveAside = [](const fs::path& folder) { fs::rename(folder / "notes.txt", folder / "notes.old"); };
    const auto victim = [](const fs::path& folder) {
        return "一个链接，指向另一个文件：\r\n" + fs::canonical(folder / "victim" / "important.txt").string();
    };
    const Row rows[] = {
        {"left as it was", false, nullptr, "", "notes.txt"},
        {"swapped for a link to another file", false,
         [&](const fs::path& folder) {
             moveAside(folder);
             fs::create_symlink("victim/important.txt", folder / "notes.txt");
         },
         "link", "victim/important.txt"},
        {"swapped for another file by rename", false,
         [](const fs::path& folder) {
             WriteBytes(folder / "other.txt", "someone else's");
             fs::rename(folder / "other.txt", folder / "notes.txt");
         },
         "另一个文件", "notes.txt"},
        {"read through a link that still comes to its file", true, nullptr, "", "real/notes.txt"},
        {"read through a link pointed elsewhere since", true,
         [](const fs::path& folder) {
             fs::remove(folder / "notes.txt");
             fs::create_symlink("victim/important.txt", folder / "notes.txt");
         },
         "link", "victim/important.txt"},
        {"read through a link a file has taken the place of", true,
         [](const fs::path& folder) {
             fs::remove(folder / "notes.txt");
             WriteBytes(folder / "notes.txt", "someone else's");
         },
         "另一个文件", "notes.txt"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / ("r" + std::to_string(n++));
        fs::create_directories(folder / "victim");
        fs::create_directories(folder / "real");
        WriteBytes(folder / "victim" / "important.txt", "not yours");
        if (row.readThroughLink) {
            WriteBytes(folder / "real" / "notes.txt", "read");
            fs::create_symlink("real/notes.txt", folder / "notes.txt");
        } else {
            WriteBytes(folder / "notes.txt", "read");
        }
        const fs::path name = folder / "notes.txt";
        rg_JiShiBenWenDang& page = Open(name);
        ASSERT_EQ(page.Editor.GetText(), u"read");
        Type("x");
        if (row.change) {
            row.change(folder);
        }
        TakeRecordedMessageBoxes();
        const auto before = FilesUnder(folder);
        if (!row.now.empty()) {
            const std::string now = row.now == "link" ? victim(folder) : row.now;
            const std::string question =
                name.string() + "\r\n已不是此页读入或上次保存的那个文件，它现在是" + now + "\r\n";
            for (const int answer : {IDCANCEL, IDOK}) {
                ScriptMessageBoxAnswers({answer});
                PressKey(Qt::Key_S, Qt::ControlModifier);
                const auto boxes = TakeRecordedMessageBoxes();
                EXPECT_EQ(boxes.size(), 1u) << "asked before writing";
                for (const auto& box : boxes) {
                    EXPECT_EQ(box.Text.ToUtf8().substr(0, question.size()), question) << box.Text.ToUtf8();
                    EXPECT_EQ(box.Caption, u"保存文档");
                    EXPECT_EQ(box.Type & 0xF0F, static_cast<unsigned>(MB_OKCANCEL | MB_DEFBUTTON2))
                        << "Enter writes nothing";
                }
                if (answer == IDCANCEL) {
                    EXPECT_EQ(FilesUnder(folder), before) << "取消 writes nothing anywhere";
                    EXPECT_EQ(page.State, kDocumentModified);
                }
            }
        } else {
            PressKey(Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
        }
        auto after = before;
        after[row.written] = "readx";
        EXPECT_EQ(FilesUnder(folder), after) << "the page went where the save said, and nowhere else";
        EXPECT_EQ(page.State, kDocumentUnmodified);
        // The file written is the page's own now: the next saves ask nothing.
        for (const char* more : {"y", "z"}) {
            Type(more);
            PressKey(Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
            after[row.written] += more;
            EXPECT_EQ(FilesUnder(folder), after);
        }
        window->CloseAllDocuments(0);
    }
}

// "另存为" onto a link writes into the file the overwrite question named, the
// file the link came to when the user chose it: pointing the link elsewhere
// before the write changes nothing of that, and the link stays a link.
TEST_F(NotepadSaves, SaveAsOntoALinkWritesTheFileTheQuestionNamed) {
    WriteBytes(dir / "named.txt", "named");
    WriteBytes(dir / "other.txt", "other");
    fs::create_symlink("named.txt", dir / "readme.txt");
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    Type("page");
    SetBeforeClaimForTests([this](const CWString&) {
        fs::remove(dir / "readme.txt");
        fs::create_symlink("other.txt", dir / "readme.txt");
    });
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(dir / "readme.txt")}});
    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    SetBeforeClaimForTests({});
    EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(ReadBytes(dir / "named.txt"), "page");
    EXPECT_EQ(ReadBytes(dir / "other.txt"), "other");
    EXPECT_EQ(fs::read_symlink(dir / "readme.txt"), "other.txt");
    EXPECT_EQ(page.State, kDocumentUnmodified);
}

// A free name chosen in "另存为" and taken by another file before the write
// claims it is asked about, not replaced: 取消 leaves that file as it is.
TEST_F(NotepadSaves, SaveAsToANameTakenAfterItWasChosenAsksFirst) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    Type("page");
    SetBeforeClaimForTests([this](const CWString&) { WriteBytes(dir / "new.txt", "someone else's"); });
    ScriptMessageBoxAnswers({IDCANCEL});
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(dir / "new.txt")}});
    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    SetBeforeClaimForTests({});
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(PathText(dir / "new.txt") + u"\r\n在选定之后有了变化，它现在是另一个文件\r\n"))
        << boxes[0].Text.ToUtf8();
    EXPECT_EQ(ReadBytes(dir / "new.txt"), "someone else's");
    EXPECT_EQ(page.State, kDocumentModified);
    EXPECT_FALSE(page.Path.EndsWith(u"new.txt")) << "the page keeps the name it had";
}

// The note beneath a page (the editor's annotation on its first line).
std::string NoteBeneath(rg_JiShiBenWenDang& page) {
    std::string note(static_cast<std::size_t>(page.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0)), '\0');
    page.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0, note.data());
    return note;
}

// A page is tied to the very file its text was read from. The name pointed
// at another user's file only while the page is read, and put back after:
// the page shows that file's text and says the name changed, and Ctrl+S
// asks, naming the file the name comes to now, before writing anything; 取消
// leaves every file as it was. A link left alone reads and saves silently.
TEST_F(NotepadSaves, APageIsTiedToTheFileItsTextWasReadFrom) {
    struct Row {
        const char* name;
        bool readThroughLink; // "notes.txt" is a link to "victim/important.txt", else a file of its own
        bool swapped;         // the name comes to "theirs/own.txt" while the page is read
        std::string now;      // what the question says the name holds; empty: no question
    };
    const Row rows[] = {
        {"a link left alone", true, false, ""},
        {"a link pointed at their file for the read", true, true, "link"},
        {"a file swapped for a link to their file for the read", false, true, "另一个文件"},
    };
    const std::string readElsewhere =
        "读入时这个文件名有了变化：此页的内容来自另一个文件，不是它现在所指的文件。保存前会先询问";
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / ("r" + std::to_string(n++));
        fs::create_directories(folder / "victim");
        fs::create_directories(folder / "theirs");
        fs::create_directories(folder / "shared");
        WriteBytes(folder / "victim" / "important.txt", "not yours");
        WriteBytes(folder / "theirs" / "own.txt", "their text");
        const fs::path name = folder / "shared" / "notes.txt";
        if (row.readThroughLink) {
            fs::create_symlink("../victim/important.txt", name);
        } else {
            WriteBytes(name, "notes");
        }
        const auto pointAt = [&](const char* target) {
            fs::rename(name, folder / "shared" / "kept");
            fs::create_symlink(target, name);
        };
        const auto putBack = [&] {
            fs::remove(name);
            fs::rename(folder / "shared" / "kept", name);
        };
        bool swapped = false;
        if (row.swapped) {
            // Between the look-up of the name and the read of the file.
            SetBeforeOpenForTests([&](const CWString& path) {
                if (path == PathText(name) && !swapped) {
                    swapped = true;
                    pointAt("../theirs/own.txt");
                }
            });
        }
        rg_JiShiBenWenDang& page = Open(name);
        SetBeforeOpenForTests({});
        if (swapped) {
            putBack();
        }
        EXPECT_EQ(swapped, row.swapped);
        const auto before = FilesUnder(folder);
        Type("x");
        TakeRecordedMessageBoxes();
        ScriptMessageBoxAnswers({IDCANCEL});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        const auto boxes = TakeRecordedMessageBoxes();
        if (row.now.empty()) {
            EXPECT_EQ(page.Editor.GetText(), u"not yoursx");
            EXPECT_EQ(NoteBeneath(page), "");
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(ReadBytes(folder / "victim" / "important.txt"), "not yoursx");
        } else {
            EXPECT_EQ(page.Editor.GetText(), u"their textx") << "the page shows what was read";
            EXPECT_EQ(NoteBeneath(page), readElsewhere) << "the page says so";
            const std::string now = row.now == "link" ? "一个链接，指向另一个文件：\r\n" +
                                                            fs::canonical(folder / "victim" / "important.txt").string()
                                                      : row.now;
            const std::string question =
                name.string() + "\r\n已不是此页读入或上次保存的那个文件，它现在是" + now + "\r\n";
            EXPECT_EQ(boxes.size(), 1u) << "asked before writing";
            for (const auto& box : boxes) {
                EXPECT_EQ(box.Text.ToUtf8().substr(0, question.size()), question) << box.Text.ToUtf8();
            }
            EXPECT_EQ(FilesUnder(folder), before) << "取消 writes nothing anywhere";
            EXPECT_EQ(page.State, kDocumentModified);
        }
        window->CloseAllDocuments(0);
    }
}

// "另存为" writes only while the name holds what the overwrite question
// looked at: the name changed after the question (a link to another file, or
// another file renamed over it) is asked about again, naming what it holds
// now, and 取消 writes nothing anywhere.
TEST_F(NotepadSaves, SaveAsAsksAgainWhenTheNameChangedAfterTheOverwriteQuestion) {
    struct Row {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        std::string now;
        std::map<std::string, std::string> after; // every file afterwards: as the change left them
    };
    const Row rows[] = {
        {"swapped for a link to another file",
         [](const fs::path& folder) {
             fs::rename(folder / "readme.txt", folder / "readme.old");
             fs::create_symlink("../victim/important.txt", folder / "readme.txt");
         },
         "link",
         {{"shared/readme.old", "readme"},
          {"shared/readme.txt", "-> ../victim/important.txt"},
          {"victim/important.txt", "not yours"}}},
        {"another file renamed over it",
         [](const fs::path& folder) {
             WriteBytes(folder / "other.txt", "someone else's");
             fs::rename(folder / "other.txt", folder / "readme.txt");
         },
         "另一个文件",
         {{"shared/readme.txt", "someone else's"}, {"victim/important.txt", "not yours"}}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path top = dir / ("r" + std::to_string(n++));
        const fs::path folder = top / "shared";
        fs::create_directories(folder);
        fs::create_directories(top / "victim");
        WriteBytes(top / "victim" / "important.txt", "not yours");
        WriteBytes(folder / "readme.txt", "readme");
        window->OnMenuCommand(nullptr, 0, kCmdNewPage);
        rg_JiShiBenWenDang& page = *window->CurrentDocument();
        Type("page");
        const CWString chosen = PathText(folder / "readme.txt");
        rg_ui::seams::SetAfterSaveChoiceForTests([&](const CWString& path) {
            if (path == chosen) {
                row.change(folder);
            }
        });
        TakeRecordedMessageBoxes();
        ScriptMessageBoxAnswers({IDCANCEL});
        rg_ui::seams::ScriptFileDialogAnswers({{chosen}});
        PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        rg_ui::seams::SetAfterSaveChoiceForTests({});
        const auto boxes = TakeRecordedMessageBoxes();
        const std::string now = row.now == "link" ? "一个链接，指向另一个文件：\r\n" +
                                                        fs::canonical(top / "victim" / "important.txt").string()
                                                  : row.now;
        const std::string question =
            (folder / "readme.txt").string() + "\r\n在选定之后有了变化，它现在是" + now + "\r\n";
        EXPECT_EQ(boxes.size(), 1u) << "asked before writing";
        for (const auto& box : boxes) {
            EXPECT_EQ(box.Text.ToUtf8().substr(0, question.size()), question) << box.Text.ToUtf8();
        }
        EXPECT_EQ(FilesUnder(top), row.after) << "取消 writes nothing anywhere";
        EXPECT_EQ(page.State, kDocumentModified);
        EXPECT_FALSE(page.Path.EndsWith(u"readme.txt")) << "the page keeps the name it had";
        window->CloseAllDocuments(0);
    }
}

// The one open of a page met nothing at its name, or a folder, between the
// name pointing at the user's file before and after: the page that read
// nothing is a new empty page tied to nothing, so Ctrl+S onto the link asks,
// naming the file it comes to, and 取消 writes nothing; a page that met a
// folder says it could not read the file and never saves over it.
TEST_F(NotepadSaves, APageWhoseOpenReadNothingIsTiedToNothing) {
    struct Row {
        const char* name;
        bool folder;      // the name is a folder at the open, else nothing
        std::string said; // the save's question, after the name; none when read-only
    };
    const Row rows[] = {
        {"nothing at the open", false,
         "\r\n已不是此页读入或上次保存的那个文件，它现在是一个链接，指向另一个文件：\r\n"},
        {"a folder at the open", true, ""},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / ("r" + std::to_string(n++));
        fs::create_directories(folder / "victim");
        fs::create_directories(folder / "shared");
        const fs::path victim = folder / "victim" / "private.txt";
        WriteBytes(victim, "private");
        const fs::path name = folder / "shared" / "page.txt";
        fs::create_symlink("../victim/private.txt", name);
        bool flipped = false;
        SetBeforeOpenForTests([&](const CWString& path) {
            if (path == PathText(name) && !flipped) {
                flipped = true;
                fs::remove(name);
                if (row.folder) {
                    fs::create_directory(name);
                }
            }
        });
        TakeRecordedMessageBoxes();
        rg_JiShiBenWenDang& page = Open(name);
        SetBeforeOpenForTests({});
        ASSERT_TRUE(flipped);
        fs::remove(name);
        fs::create_symlink("../victim/private.txt", name);
        const auto opened = TakeRecordedMessageBoxes();
        EXPECT_EQ(page.Editor.GetText(), u"");
        if (row.folder) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_TRUE(
                opened[0].Text.StartsWith(u"读入文件失败（" + FileFailureReason({FileStatus::IsAFolder, EISDIR})))
                << opened[0].Text.ToUtf8();
            EXPECT_EQ(page.Editor.SendEditor(SCI_GETREADONLY), 1);
        } else {
            EXPECT_TRUE(opened.empty()) << "nothing there is a new page: " << opened[0].Text.ToUtf8();
            EXPECT_EQ(page.Editor.SendEditor(SCI_GETREADONLY), 0);
        }
        Type("typed");
        ScriptMessageBoxAnswers({IDCANCEL});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        const auto boxes = TakeRecordedMessageBoxes();
        if (row.folder) {
            // Read-only: the keys changed nothing, and there is nothing to save.
            EXPECT_EQ(page.Editor.GetText(), u"");
            EXPECT_EQ(page.State, kDocumentUnmodified);
            EXPECT_TRUE(boxes.empty());
        } else {
            const std::string question = name.string() + row.said + fs::canonical(victim).string() + "\r\n";
            ASSERT_EQ(boxes.size(), 1u) << "asked before writing";
            EXPECT_EQ(boxes[0].Text.ToUtf8().substr(0, question.size()), question) << boxes[0].Text.ToUtf8();
            EXPECT_EQ(page.State, kDocumentModified);
        }
        EXPECT_EQ(ReadBytes(victim), "private");
        EXPECT_EQ(fs::read_symlink(name), "../victim/private.txt");
        ScriptMessageBoxAnswers({IDNO, IDNO});
        window->CloseAllDocuments(0);
    }
}

// Another user of a shared folder (one both may write, not sticky) flips a
// page's name between a link to the user's private file, a folder and
// nothing, over and over, while the user opens the page again and again.
// Each page that read nothing is tied to nothing: with the name a link to
// that file again, Ctrl+S asks, naming it, and 取消 leaves it as it was.
TEST_F(NotepadSaves, APageOpenedWhileAnotherUserFlipsItsNameNeverWritesTheUsersFileUnasked) {
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
    const fs::path shared = dir / "shared";
    fs::create_directories(dir / "victim");
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const fs::path victim = dir / "victim" / "private.txt";
    WriteBytes(victim, "private");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const fs::path name = shared / "page.txt";
    // A long way to the file, as links across a deep tree are: following it
    // takes a while, and the name may change meanwhile.
    fs::create_directories(dir / "victim" / "d");
    std::string target = "../victim/";
    for (int i = 0; i < 700; ++i) {
        target += "d/../";
    }
    target += "private.txt";

    // What the other user is told, and how far it has gone, in memory both see.
    struct Flipper {
        std::atomic<int> settle{0};  // asked to leave the name a link: a number each time
        std::atomic<int> settled{0}; // the last such request done
        std::atomic<bool> stop{false};
        std::atomic<long> flips{0};
    };
    void* memory = mmap(nullptr, sizeof(Flipper), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* flipper = new (memory) Flipper;
    const std::string nameText = name.string();
    // The other user, killed on every way out of the test: left flipping, it
    // would go on after the test.
    test_support::ChildGuard child = test_support::StartAsUser(65533, 65533, {}, [&] {
        // No more than the kernel's calls from here on.
        const char* at = nameText.c_str();
        while (!flipper->stop.load()) {
            const int wanted = flipper->settle.load();
            if (wanted % 2 == 1) {
                // Each for a moment: the link, nothing, a folder, nothing.
                const timespec linkMoment{0, 1'000'000};
                const timespec moment{0, 100'000};
                nanosleep(&linkMoment, nullptr);
                unlink(at);
                nanosleep(&moment, nullptr);
                mkdir(at, 0755);
                nanosleep(&moment, nullptr);
                rmdir(at);
                nanosleep(&moment, nullptr);
                symlink(target.c_str(), at);
                flipper->flips.fetch_add(1);
            } else if (wanted != flipper->settled.load()) {
                unlink(at);
                rmdir(at);
                if (symlink(target.c_str(), at) != 0) {
                    return 3;
                }
                flipper->settled.store(wanted);
            } else {
                sched_yield();
            }
        }
        return 0;
    });
    ASSERT_GT(child.Pid(), 0);
    // Odd requests: flip; even ones: leave the name a link to the file.
    int request = 0;
    const auto tell = [&](bool flip) {
        request += (request % 2 == 1) == flip ? 2 : 1;
        const long flipsBefore = flipper->flips.load();
        flipper->settle.store(request);
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUpAt) {
            if (flip ? flipper->flips.load() > flipsBefore + 2 : flipper->settled.load() == request) {
                return true;
            }
            sched_yield();
        }
        return false;
    };
    int readNothing = 0;
    int tries = 0;
    for (; tries < 1000 && readNothing < 100 && !HasFailure(); ++tries) {
        ASSERT_TRUE(tell(true)) << "the other user flips the name";
        TakeRecordedMessageBoxes();
        rg_JiShiBenWenDang& page = Open(name);
        ASSERT_TRUE(tell(false)) << "the other user points the name at the file again";
        // A folder at the name is not opened at all.
        if (page.Path == PathText(name) && page.Editor.GetText().IsEmpty() &&
            page.Editor.SendEditor(SCI_GETREADONLY) == 0) {
            ++readNothing;
            TypeAtEnd(page, "typed");
            TakeRecordedMessageBoxes();
            ScriptMessageBoxAnswers({IDCANCEL});
            PressKey(Qt::Key_S, Qt::ControlModifier);
            const auto boxes = TakeRecordedMessageBoxes();
            const std::string question =
                name.string() + "\r\n已不是此页读入或上次保存的那个文件，它现在是一个链接，指向另一个文件：\r\n" +
                fs::canonical(victim).string() + "\r\n";
            EXPECT_EQ(boxes.size(), 1u) << "try " << tries << ": asked before writing";
            for (const auto& box : boxes) {
                EXPECT_EQ(box.Text.ToUtf8().substr(0, question.size()), question) << box.Text.ToUtf8();
            }
            EXPECT_EQ(ReadBytes(victim), "private") << "try " << tries;
        }
        ScriptMessageBoxAnswers({IDNO, IDNO});
        window->CloseAllDocuments(0);
    }
    flipper->stop.store(true);
    const std::optional<int> status = child.WaitOrKill(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the other user's status " << *status;
    munmap(memory, sizeof(Flipper));
    EXPECT_GT(readNothing, 0) << "no open of " << tries << " met nothing at the name";
    EXPECT_EQ(ReadBytes(victim), "private");
}

// Another program changes the page's file after the page read it or last
// saved it (lines appended to a log, bytes rewritten in place at the same
// size): Ctrl+S asks first, naming the file; 否 writes nothing and the file
// keeps what the other program wrote; 是 saves the page. The program's own
// saves ask nothing, however many in a row, and neither does a file nobody
// else touched.
TEST_F(NotepadSaves, ASaveOverAFileAnotherProgramChangedAsksFirst) {
    // Another process writes `bytes` into the file: at its end, or over its start.
    const auto otherProgram = [](const fs::path& file, const std::string& bytes, bool append) {
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(file.c_str(), O_WRONLY | (append ? O_APPEND : 0));
            _exit(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
        }
        const std::optional<int> status = test_support::WaitOrKill(child, std::chrono::seconds(10));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    };
    struct Row {
        const char* name;
        std::string written; // what the other program writes; empty: nothing
        bool append;
        std::string after; // the file after the other program
    };
    const Row rows[] = {
        {"lines appended", "line 3\nline 4\n", true, "line 1\nline 2\nline 3\nline 4\n"},
        {"rewritten in place at the same size", "LINE", false, "LINE 1\nline 2\n"},
        {"left alone", "", false, "line 1\nline 2\n"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("log" + std::to_string(n++) + ".txt");
        WriteBytes(file, "line 1\nline 2\n");
        // Written well before: any later write gives it another time.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.Editor.GetText(), u"line 1\nline 2\n");
        Type("typed");
        if (!row.written.empty()) {
            otherProgram(file, row.written, row.append);
        }
        ASSERT_EQ(ReadBytes(file), row.after);
        TakeRecordedMessageBoxes();
        const std::string question =
            file.string() +
            "\r\n此文件在读入后被其他程序修改过，保存会用此页替换它，其他程序写入的内容将会丢失。仍要保存吗？";
        if (!row.written.empty()) {
            ScriptMessageBoxAnswers({IDNO});
            PressKey(Qt::Key_S, Qt::ControlModifier);
            auto boxes = TakeRecordedMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << "asked before writing";
            EXPECT_EQ(boxes[0].Text.ToUtf8(), question);
            EXPECT_EQ(boxes[0].Caption, u"保存文档");
            EXPECT_EQ(boxes[0].Type & 0xF0F, static_cast<unsigned>(MB_YESNO | MB_DEFBUTTON2)) << "Enter writes nothing";
            EXPECT_EQ(ReadBytes(file), row.after) << "否 writes nothing";
            EXPECT_EQ(page.State, kDocumentModified);
            ScriptMessageBoxAnswers({IDYES});
            PressKey(Qt::Key_S, Qt::ControlModifier);
            boxes = TakeRecordedMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Text.ToUtf8(), question);
        } else {
            PressKey(Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
        }
        std::string saved = "line 1\nline 2\ntyped";
        EXPECT_EQ(ReadBytes(file), saved);
        EXPECT_EQ(page.State, kDocumentUnmodified);
        // The program's own saves change the file too: never asked about.
        for (const char* more : {"x", "y"}) {
            Type(more);
            PressKey(Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
            saved += more;
            EXPECT_EQ(ReadBytes(file), saved);
        }
        // Changed after the page's last save: asked again.
        otherProgram(file, "\nmore", true);
        Type("z");
        ScriptMessageBoxAnswers({IDNO});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        auto boxes = TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text.ToUtf8(), question);
        EXPECT_EQ(ReadBytes(file), saved + "\nmore");
        // Saved as onto its own file: the same question, and "否" writes nothing.
        ScriptMessageBoxAnswers({IDNO});
        rg_ui::seams::ScriptFileDialogAnswers({{PathText(file)}});
        PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        boxes = TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text.ToUtf8(), question);
        EXPECT_EQ(ReadBytes(file), saved + "\nmore");
        EXPECT_EQ(page.State, kDocumentModified);
        ScriptMessageBoxAnswers({IDNO});
        window->CloseAllDocuments(0);
    }
}

// "否" to the question keeps that one file as it is: save all goes on to the
// pages after it.
TEST_F(NotepadSaves, SaveAllGoesOnPastAChangedFileTheUserKeeps) {
    const fs::path first = dir / "changed.txt";
    const fs::path second = dir / "other.txt";
    for (const fs::path& file : {first, second}) {
        WriteBytes(file, "line 1\n");
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        Open(file);
        Type("typed");
    }
    std::ofstream(first, std::ios::binary | std::ios::app) << "line 2\n";
    TakeRecordedMessageBoxes();
    ScriptMessageBoxAnswers({IDNO});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAll);
    PumpMessages();
    EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(ReadBytes(first), "line 1\nline 2\n") << "否 writes nothing";
    EXPECT_EQ(ReadBytes(second), "line 1\ntyped") << "the page after it is saved";
    ScriptMessageBoxAnswers({IDNO});
    window->CloseAllDocuments(0);
}

// A file another program appended to while the page read it is read again
// as it now is: what the page remembers is what that read saw, so its save
// asks nothing.
TEST_F(NotepadSaves, AFileReadAgainAfterItChangedUnderTheReadSavesWithoutAQuestion) {
    const fs::path file = dir / "growing.txt";
    WriteBytes(file, "line 1\n");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    int reads = 0;
    SetBeforeReadForTests([&] {
        if (reads++ == 0) { // between the first read's look and its check
            std::ofstream(file, std::ios::binary | std::ios::app) << "line 2\n";
        }
    });
    rg_JiShiBenWenDang& page = Open(file);
    SetBeforeReadForTests({});
    ASSERT_GE(reads, 2) << "read again after it changed";
    ASSERT_EQ(page.Editor.GetText(), u"line 1\nline 2\n");
    Type("typed");
    TakeRecordedMessageBoxes();
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(ReadBytes(file), "line 1\nline 2\ntyped");
}

// A save whose swap met another file, and found a third one come to the
// name before it swapped back, removes neither: the third gets a name the
// user sees beside the page's file, and the failure says where it is.
TEST_F(NotepadSaves, AFileThatCameBetweenASavesSwapsIsKeptAndTheFailureSaysWhere) {
    const fs::path name = dir / "notes.txt";
    WriteBytes(name, "notes");
    rg_JiShiBenWenDang& page = Open(name);
    Type("x");
    SetBeforeClaimForTests([&](const CWString&) {
        WriteBytes(dir / "other.txt", "someone else's");
        fs::rename(dir / "other.txt", name);
    });
    SetBetweenSwapsForTests([&](const CWString&) {
        WriteBytes(dir / "third.txt", "a third");
        fs::rename(dir / "third.txt", name);
    });
    TakeRecordedMessageBoxes();
    ScriptMessageBoxAnswers({IDOK});
    PressKey(Qt::Key_S, Qt::ControlModifier);
    SetBeforeClaimForTests({});
    SetBetweenSwapsForTests({});
    EXPECT_EQ(FilesUnder(dir),
              (std::map<std::string, std::string>{{"notes (1).txt", "a third"}, {"notes.txt", "someone else's"}}));
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, u"保存文档");
    EXPECT_EQ(boxes[0].Text, u"保存失败：\r\n" + PathText(name) + u"\r\n\r\n" + Reason(EBUSY) +
                                 u"\r\n\r\n保存时换到这个名称下的另一个文件没有删除，它现在是：\r\n" +
                                 PathText(dir / "notes (1).txt"));
    EXPECT_EQ(page.State, kDocumentModified);
}

// No answer of the file layer makes a save go round for ever: a name that
// keeps "changing" into a folder (nothing to ask about) fails the save after
// a bound of its own, with the reason said.
TEST_F(NotepadSaves, ASaveWhoseNameKeepsChangingStopsAfterABound) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    Type("page");
    int writes = 0;
    SetCheckedWriteAnswerForTests([&](const CWString&) {
        return ++writes < 1000 ? FileResult{FileStatus::NameChanged, 0} : FileResult{FileStatus::Failed, EIO};
    });
    rg_ui::seams::SetAfterSaveChoiceForTests([this](const CWString&) { fs::create_directories(dir / "new.txt"); });
    TakeRecordedMessageBoxes();
    ScriptMessageBoxAnswers({IDOK, IDOK});
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(dir / "new.txt")}});
    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    SetCheckedWriteAnswerForTests({});
    rg_ui::seams::SetAfterSaveChoiceForTests({});
    EXPECT_LE(writes, 20);
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"保存失败：\r\n" + PathText(dir / "new.txt") + u"\r\n\r\n" +
                                 FileFailureReason({FileStatus::NameChanged, 0}));
    EXPECT_EQ(page.State, kDocumentModified);
}

// A write that failed before the name was touched goes once more; one that
// replaced the file and read back otherwise (a FAT stick's daemon) is not
// written over again as if nothing had changed: the page stays unsaved and
// the box says what was read back.
TEST_F(NotepadSaves, ASaveThatReadsBackOtherwiseIsNotTriedAgainAndSaysSo) {
    const fs::path name = dir / "notes.txt";
    WriteBytes(name, "notes");
    rg_JiShiBenWenDang& page = Open(name);
    Type("x");
    struct Case {
        const char* what;
        bool named; // the failure names the file it replaced
        int writes;
    } const cases[] = {{"left the old file whole", false, 2}, {"replaced it, read back otherwise", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int writes = 0;
        FileResult answer{c.named ? FileStatus::NotKept : FileStatus::Failed, EIO};
        if (c.named) {
            answer.path = PathText(name);
        }
        SetCheckedWriteAnswerForTests([&](const CWString&) {
            ++writes;
            return answer;
        });
        TakeRecordedMessageBoxes();
        ScriptMessageBoxAnswers({IDOK});
        PressKey(Qt::Key_S, Qt::ControlModifier);
        SetCheckedWriteAnswerForTests({});
        EXPECT_EQ(writes, c.writes);
        const auto boxes = TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text,
                  u"保存失败：\r\n" + PathText(name) + u"\r\n\r\n" +
                      (c.named ? CWString(u"读写设备出错：写入后读回的内容与写入的不同（原来的文件已被替换）")
                               : Reason(EIO)));
        EXPECT_EQ(page.State, kDocumentModified);
    }
}

// A new page whose save dialog is cancelled at close keeps its text.
TEST_F(NotepadSaves, ClosingANewPageWhoseSaveDialogIsCancelledKeepsIt) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    Type("draft");
    ScriptMessageBoxAnswers({IDYES});
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    DoubleClickHead(0);
    ASSERT_EQ(window->CurrentDocument(), &page);
    EXPECT_EQ(page.Editor.GetText(), u"draft");
    EXPECT_EQ(page.State, kDocumentModified);

    ScriptMessageBoxAnswers({IDYES});
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    EXPECT_FALSE(window->Close()) << "the window stays while a page could not be saved";
    EXPECT_EQ(window->CurrentDocument(), &page);
}

// "另存为全部" never replaces a file, also one that appears under the chosen
// " (k)" name while the page is being written, and reports a page it could
// not write (a " (k)" name over 255 bytes: the number makes the name too
// long) without pointing the page at it.
TEST_F(NotepadSaves, SaveAllAsClaimsEachNameAndReportsWhatItCannotWrite) {
    const fs::path source = dir / "source";
    const fs::path out = dir / "out";
    fs::create_directories(source);
    fs::create_directories(out);
    const std::string longName = std::string(250, 'n') + ".txt"; // 254 bytes: " (1)" makes it 258
    WriteBytes(source / "a.txt", "a");
    WriteBytes(source / longName, "long");
    WriteBytes(out / "a.txt", "taken");
    WriteBytes(out / longName, "taken");
    rg_JiShiBenWenDang& a = Open(source / "a.txt");
    Type("x");
    rg_JiShiBenWenDang& lengthy = Open(source / longName);

    const CWString planted = PathText(out / "a (1).txt");
    SetBeforeClaimForTests([&](const CWString& path) {
        if (path == planted && !fs::exists(out / "a (1).txt")) {
            WriteBytes(out / "a (1).txt", "planted");
        }
    });
    TakeRecordedMessageBoxes();
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(out)}});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAllAs);
    SetBeforeClaimForTests({});

    EXPECT_EQ(ReadBytes(out / "a.txt"), "taken");
    EXPECT_EQ(ReadBytes(out / "a (1).txt"), "planted");
    EXPECT_EQ(ReadBytes(out / "a (2).txt"), "ax");
    EXPECT_EQ(a.Path, PathText(out / "a (2).txt"));
    EXPECT_EQ(ReadBytes(out / longName), "taken");
    EXPECT_EQ(lengthy.Path, PathText(source / longName)) << "never a name that was not written";
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, u"保存文档");
    EXPECT_EQ(boxes[0].Text, u"保存失败：\r\n" + PathText(out) + u"/" + CWString::FromUtf8(std::string(250, 'n')) +
                                 u" (1).txt\r\n\r\n加上编号后名称太长");
}

// Read a file, close the notepad with its ×, read two more: the notepad
// appears, and every tab shows, and saves, its own document.
TEST_F(NotepadSaves, AWindowMadeAgainShowsTheDocumentOfTheTabPicked) {
    const fs::path first = dir / "first.txt";
    const fs::path second = dir / "second.txt";
    const fs::path third = dir / "third.txt";
    WriteBytes(first, "1");
    WriteBytes(second, "2");
    WriteBytes(third, "3");
    ReadInNotepad(first);
    ASSERT_TRUE(window->Close());

    ReadInNotepad(second);
    EXPECT_TRUE(window->IsVisible()) << "the notepad appears";
    for (int i = 0; i < window->DocumentCount(); ++i) {
        EXPECT_TRUE(window->DocumentAt(i)->Editor.HasWindow()) << "every tab has its view from the start";
    }
    ReadInNotepad(third);
    ASSERT_EQ(window->DocumentCount(), 2);
    ASSERT_EQ(window->Tabs.GetHeadCount(), 2);

    for (const int index : {0, 1, 0}) {
        SCOPED_TRACE(index);
        ClickHead(index);
        rg_JiShiBenWenDang* current = window->CurrentDocument();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(window->Tabs.CurrentIndex, index);
        EXPECT_EQ(current, window->DocumentAt(index));
        EXPECT_EQ(ShownDocument(), current) << "the editor shows the highlighted tab";
        EXPECT_TRUE(window->StatusBar.GetPartText(6).EndsWith(current->Path.View()));
    }
    Type("x");
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(second), "2x");
    EXPECT_EQ(ReadBytes(third), "3");
}

// An encoding choice marks the tab as typing does, and a save clears it and
// refreshes the counts the status bar shows.
TEST_F(NotepadSaves, TabAndStatusBarTellTheTruthAfterEncodingChoiceAndSave) {
    const fs::path file = dir / "e.txt";
    WriteBytes(file, "ab");
    Open(file);
    window->OnMenuCommand(nullptr, 0, kCmdEncodingUtf16LeBom);
    EXPECT_EQ(window->Tabs.GetHead(0)->GetCaption(), u"*e.txt");
    EXPECT_EQ(window->StatusBar.GetPartText(1), u"已修改");
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file), std::string("\xFF\xFE"
                                           "a\0b\0",
                                           6));
    EXPECT_EQ(window->Tabs.GetHead(0)->GetCaption(), u"e.txt");
    EXPECT_EQ(window->StatusBar.GetPartText(1), u"未修改");
    EXPECT_EQ(window->StatusBar.GetPartText(3), u"6字节") << "the bytes the file now holds";

    Type("cdef");
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->StatusBar.GetPartText(3), u"14字节");
    EXPECT_EQ(window->StatusBar.GetPartText(1), u"未修改");
}

// An encoding or line-end choice is no edit an undo takes back: after the
// choice, a key and undos back to the file's text, the page is still
// modified, closing asks, and the save writes the choice.
TEST_F(NotepadSaves, AFormatChoiceStaysModifiedThroughUndoUntilASaveWritesIt) {
    const struct {
        const char* name;
        const char* file; // UTF-8, ASCII for the line ends
        int choice;
        int undos; // the key, and for a line end the conversion too
        bool byClosing; // saved by "是" when the tab is closed, else by Ctrl+S
        std::string saved;
    } rows[] = {
        {"ANSI", "\xE4\xB8\xAD" "a\r\n", kCmdEncodingAnsi, 1, false, "\xD6\xD0" "a\r\n"},
        {"ANSI, closed", "\xE4\xB8\xAD" "a\r\n", kCmdEncodingAnsi, 1, true, "\xD6\xD0" "a\r\n"},
        {"UTF-8 BOM", "\xE4\xB8\xAD" "a", kCmdEncodingUtf8Bom, 1, false, "\xEF\xBB\xBF\xE4\xB8\xAD" "a"},
        {"UTF-16BE", "\xE4\xB8\xAD" "a", kCmdEncodingUtf16Be, 1, false, std::string("\x4E\x2D\0a", 4)},
        {"Unix", "a\r\nb\r\n", kCmdLineEndUnix, 2, false, "a\nb\n"},
        {"Mac", "a\r\n\r\nb", kCmdLineEndMac, 2, false, "a\r\rb"},
        {"Win, closed", "a\nb\n", kCmdLineEndWin, 2, true, "a\r\nb\r\n"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("format" + std::to_string(n++) + ".txt");
        const CWString name = GetFileName(PathText(file));
        WriteBytes(file, row.file);
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.State, kDocumentUnmodified);

        window->OnMenuCommand(nullptr, 0, row.choice);
        PumpMessages();
        Type("x");
        for (int i = 0; i < row.undos; ++i) {
            PressKey(Qt::Key_Z, Qt::ControlModifier);
        }
        ASSERT_EQ(page.Editor.GetText(), CWString::FromUtf8(row.file)) << "undone back to the file's text";
        EXPECT_EQ(page.State, kDocumentModified);
        EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), u"*" + name);
        EXPECT_EQ(window->StatusBar.GetPartText(1), u"已修改");

        TakeRecordedMessageBoxes();
        if (row.byClosing) {
            ScriptMessageBoxAnswers({IDYES});
            DoubleClickHead(window->CurrentIndex);
            EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u) << "closing asks";
            EXPECT_EQ(ReadBytes(file), row.saved);
            continue;
        }
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), row.saved);
        EXPECT_EQ(page.State, kDocumentUnmodified);
        EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), name);
        // Written: a key and its undo are back at the saved text.
        Type("y");
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.State, kDocumentUnmodified);
    }
}

// "软件主页.." opens the banner's home page address and is greyed without one.
TEST_F(NotepadSaves, HomePageFollowsTheBannerSetting) {
    struct Row {
        const char* name;
        const char16_t* setting;
        bool enabled;
        const char16_t* opened;
    };
    const Row rows[] = {
        {"none set", u"", false, nullptr},
        {"set", u" https://example.org/home ", true, u"https://example.org/home"},
        // Only a web address, as the banner reads it: never a local file or a program.
        {"a file address", u"file:///etc/passwd", false, nullptr},
        {"a local program", u"/usr/bin/xterm", false, nullptr},
        {"a script", u"javascript:alert(1)", false, nullptr},
        {"a host hidden behind a user part", u"http://@/", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsStore.SetValue(CWString::Const(u"品牌横幅"), CWString::Const(u"软件主页地址"), CWString(row.setting));
        bool disabled = false;
        rg_CaiChanLei::SetTrackHookForTests([&disabled](rg_CaiChanLei& menu, int, int, int) {
            disabled = menu.IsDisabled(kCmdHomePage);
            return disabled ? 0 : static_cast<int>(kCmdHomePage);
        });
        rg_ui::seams::TakeRecordedOpenerCalls();
        window->MenuButton.DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(4, 4));
        window->MenuButton.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(4, 4));
        PumpMessages();
        rg_CaiChanLei::SetTrackHookForTests({});
        EXPECT_EQ(disabled, !row.enabled);
        const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
        if (row.opened) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].File, row.opened);
        } else {
            EXPECT_TRUE(opened.empty());
        }
        EXPECT_TRUE(TakeRecordedMessageBoxes().empty()) << "never \"打开失败\"";
    }
    SettingsStore.Reset();
}

// A home page the desktop's opener fails to open is told, as a file's is.
TEST_F(NotepadSaves, HomePageTheOpenerFailsOnShowsTheOpenFailureBox) {
    SettingsStore.SetValue(CWString::Const(u"品牌横幅"), CWString::Const(u"软件主页地址"),
                           CWString(u"https://example.org/home"));
    struct Row {
        const char* name;
        int exitCode;
        const char16_t* reason;
    };
    for (const Row& row : {Row{"the browser failed", 4, u"打开程序报告失败"}, Row{"no browser", 3, u"没有能打开它的程序"}}) {
        SCOPED_TRACE(row.name);
        test_support::FakeOpener opener(row.exitCode);
        ASSERT_TRUE(opener.Ready());
        rg_ui::seams::RecordOpenerCalls(false);
        rg_CaiChanLei::SetTrackHookForTests([](rg_CaiChanLei&, int, int, int) { return static_cast<int>(kCmdHomePage); });
        TakeRecordedMessageBoxes();
        window->MenuButton.DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(4, 4));
        window->MenuButton.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(4, 4));
        PumpMessages();
        rg_CaiChanLei::SetTrackHookForTests({});
        rg_ui::seams::RecordOpenerCalls(true);
        EXPECT_EQ(opener.Asked(), "https://example.org/home\n");
        const auto boxes = TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, CWString(u"打开失败：https://example.org/home\r\n") + row.reason +
                                     u"\r\n\r\n已将该地址复制，请手动到浏览器粘贴打开！");
        EXPECT_EQ(boxes[0].Caption, u"信息:");
    }
    SettingsStore.Reset();
}

// A file's text in the three forms the table below writes it in, made
// together from known pieces.
struct FileText {
    std::u16string text;
    std::string utf8;
    std::string gbk;
    void Add(std::u16string_view units, std::string_view utf8Bytes, std::string_view gbkBytes) {
        text += units;
        utf8 += utf8Bytes;
        gbk += gbkBytes;
    }
    void AddAscii(const std::string& ascii) { Add(std::u16string(ascii.begin(), ascii.end()), ascii, ascii); }
};

std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(NotepadSaves, LargeFilesOfEachEncodingAndLineEndOpenWithNothingToUndoAndSaveBackTheirBytes) {
    enum class Form { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Gbk };
    const struct Row {
        const char* name;
        Form form;
        std::string lineEnd;
        int lineBreak;
    } rows[] = {
        {"utf8_lf", Form::Utf8, "\n", kLineBreakUnix},
        {"utf8_bom_crlf", Form::Utf8Bom, "\r\n", kLineBreakWindows},
        {"utf16le_bom_cr", Form::Utf16LeBom, "\r", kLineBreakMac},
        {"utf16be_bom_crlf", Form::Utf16BeBom, "\r\n", kLineBreakWindows},
        {"gbk_crlf", Form::Gbk, "\r\n", kLineBreakWindows},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Longer than the pieces the editor takes a text in; outside GBK a
        // pair of surrogates lies across the first boundary between two.
        FileText file;
        file.Add(u"中文", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4");
        file.AddAscii(std::string(65533, 'x'));
        if (row.form != Form::Gbk) {
            file.Add(u"\U0001F600", "\xF0\x9F\x98\x80", "");
        }
        for (int i = 0; i < 3000; ++i) {
            file.AddAscii(row.lineEnd + std::to_string(i) + " ");
            file.Add(u"文", "\xE6\x96\x87", "\xCE\xC4");
        }
        // Typed at the end: a letter and a line end in the file's own kind.
        std::string bytes;
        std::string typed = "x" + row.lineEnd;
        switch (row.form) {
        case Form::Utf8:
            bytes = file.utf8;
            break;
        case Form::Utf8Bom:
            bytes = "\xEF\xBB\xBF" + file.utf8;
            break;
        case Form::Utf16LeBom:
            bytes = "\xFF\xFE" + Utf16Bytes(file.text, false);
            typed = Utf16Bytes(u"x" + std::u16string(row.lineEnd.begin(), row.lineEnd.end()), false);
            break;
        case Form::Utf16BeBom:
            bytes = "\xFE\xFF" + Utf16Bytes(file.text, true);
            typed = Utf16Bytes(u"x" + std::u16string(row.lineEnd.begin(), row.lineEnd.end()), true);
            break;
        case Form::Gbk:
            bytes = file.gbk;
            break;
        }
        const fs::path path = dir / (std::string(row.name) + ".txt");
        WriteBytes(path, bytes);
        rg_JiShiBenWenDang& document = Open(path);
        const auto shows = [&document](const std::u16string& text) { return document.Editor.GetText().View() == text; };
        EXPECT_TRUE(shows(file.text));
        EXPECT_EQ(document.LineBreak, row.lineBreak);
        EXPECT_EQ(document.State, kDocumentUnmodified);
        EXPECT_EQ(document.LineCount, 3001);

        // Undo right after opening has nothing to take back: never an empty page.
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(shows(file.text));
        EXPECT_EQ(document.State, kDocumentUnmodified);

        Type("x");
        PressKey(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(document.State, kDocumentModified);
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(ReadBytes(path) == bytes + typed) << "the bytes written back";
        EXPECT_EQ(document.State, kDocumentUnmodified);

        // Undo goes back to the file's text and stops there.
        for (int i = 0; i < 3; ++i) {
            PressKey(Qt::Key_Z, Qt::ControlModifier);
        }
        EXPECT_TRUE(shows(file.text));
    }
}

// Opening a file too large for memory is a message, never the end of the
// program: a child with a 2.5 GB address space opens a 1.5 GiB file made of
// a hole (no disk block) beside a page with unsaved changes, and lives on
// with that page as it was.
TEST_F(NotepadSaves, AFileTooLargeForMemoryIsAMessageAndTheOtherPagesStay) {
    const fs::path kept = dir / "kept.txt";
    std::ofstream(kept) << "kept";
    rg_JiShiBenWenDang& first = Open(kept);
    TypeAtEnd(first, " unsaved");
    const fs::path huge = dir / "huge.txt";
    MakeSparseFile(huge, std::uintmax_t{3} << 29);
    TakeRecordedMessageBoxes();
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
        const int before = window->DocumentCount();
        Open(huge);
        std::string report;
        for (const auto& box : TakeRecordedMessageBoxes()) {
            report += box.Text.ToUtf8() + "\n";
        }
        report += "pages +" + std::to_string(window->DocumentCount() - before) + "\n";
        report += "first: " + first.Editor.GetText().ToUtf8() + (first.State == kDocumentModified ? " *" : "") + "\n";
        return report;
    });
    EXPECT_TRUE(run.Exited) << "the child ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Report, "读入文件失败（文件太大），此页不会保存到原文件：\r\n" + huge.string() +
                              "\npages +1\nfirst: kept unsaved *\n");
}

// A file of one line too long for the editor to lay out (500 and 700 MiB,
// the limit 2.5 GB of address space) is refused with the too-large message
// before the editor takes it, rather than ending the program at its first
// paint; the page with unsaved changes stays as it was.
TEST_F(NotepadSaves, AOneLineFileTheEditorCannotLayOutIsRefusedAndTheOtherPagesStay) {
    const fs::path kept = dir / "kept.txt";
    std::ofstream(kept) << "kept";
    rg_JiShiBenWenDang& first = Open(kept);
    TypeAtEnd(first, " unsaved");
    const fs::path page = dir / "page.html";
    for (const std::uintmax_t mebibytes : {500, 700}) {
        MakeOneLinePage(page, mebibytes << 20);
        TakeRecordedMessageBoxes();
        const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
            // Nothing is painted in the forked child: Qt hands large fills to
            // its image thread pool, whose workers did not come along.
            window->Hide();
            const int before = window->DocumentCount();
            rg_JiShiBenWenDang& opened = Open(page);
            std::string report;
            for (const auto& box : TakeRecordedMessageBoxes()) {
                report += box.Text.ToUtf8() + "\n";
            }
            report += "pages +" + std::to_string(window->DocumentCount() - before) + "\n";
            report += "opened: " + std::to_string(opened.Editor.GetTextLength()) + " bytes\n";
            report += "first: " + first.Editor.GetText().ToUtf8() + (first.State == kDocumentModified ? " *" : "") + "\n";
            return report;
        });
        fs::remove(page);
        EXPECT_TRUE(run.Exited) << mebibytes << " MiB: the child ended by signal " << run.Signal;
        EXPECT_EQ(run.ExitCode, 0) << mebibytes << " MiB";
        EXPECT_EQ(run.Report, "读入文件失败（文件太大），此页不会保存到原文件：\r\n" + page.string() +
                                  "\npages +1\nopened: 0 bytes\nfirst: kept unsaved *\n")
            << mebibytes << " MiB";
    }
}

} // namespace
