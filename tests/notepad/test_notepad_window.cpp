// The notepad window: files opened in tabs in their encodings and line ends,
// reloads, saves (bytes on disk), the recent list, the status bar, closing
// with unsaved changes, the view in the browser, and the find panel inside
// the window (its commands, keys, layout and settings).
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "controls/MainWindowAccess.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/Fifo.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/LineBreaks.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"
#include "text/PathText.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace notepad_test;
using rg_ui::seams::ScriptMessageBoxAnswers;
using NotepadWindow = NotepadWindowTest;

TEST_F(NotepadWindow, NewWindowStartsWithOneNewPage) {
    ASSERT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->GetCaption(), u"巧纶·多标签记事本");
    EXPECT_EQ(window->Tabs.GetHeadCount(), 1);
    EXPECT_EQ(window->Tabs.GetHead(0)->GetCaption(), u"新页1");
    EXPECT_EQ(window->StatusBar.GetPartText(1), u"未修改");
    EXPECT_EQ(window->StatusBar.GetPartText(2), u"Win(\\r\\n)");
    EXPECT_EQ(window->StatusBar.GetPartText(5), u"UTF-8");
    EXPECT_EQ(window->StatusBar.GetPartText(6), u"新页1");
    EXPECT_EQ(window->StatusBar.GetPartCount(), 7);
    EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingUtf8));
    EXPECT_TRUE(window->Menus.GetCaption(kCmdEncodingAnsi).StartsWith(u"ANSI ("));
}

// Every row: the bytes of a file, what loading finds, and the bytes after
// "x" was typed at the end and the file was saved.
// The last part (times and path) keeps at least two fifths of a narrow bar,
// as in the embedded 1100-pixel window; a wide bar keeps the designed widths.
TEST(NotepadStatusParts, TheLastPartKeepsRoomForTheTimesAndThePath) {
    const std::vector<int> designed{230, 100, 150, 160, 160, 180};
    struct Row {
        const char* name;
        int width;
        std::vector<int> parts;
    };
    const Row rows[] = {
        {"wide", 1800, designed},
        {"just_wide_enough", 1634, designed},
        {"embedded_1100", 1100, {154, 67, 101, 107, 107, 121}},
        {"very_narrow_floor", 600, {126, 55, 82, 88, 88, 99}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitNotepadStatusParts(designed, row.width), row.parts);
    }
}

TEST_F(NotepadWindow, TheStatusBarFitsItsWindow) {
    for (const int width : {1100, 1700}) {
        SCOPED_TRACE(width);
        window->Move(0, 0, width, 650);
        PumpMessages();
        const int bar = window->StatusBar.GetClientWidth();
        ASSERT_GT(bar, 0);
        int left = 0;
        int last = 0;
        window->StatusBar.GetPartRect(6, left, last);
        EXPECT_GE(last * 5, bar * 2 - 5) << "the last part's room";
        EXPECT_EQ(left + last, bar);
    }
}

TEST_F(NotepadWindow, OpensInEncodingsAndLineEndsAndSavesThemBack) {
    struct Row {
        const char* name;
        std::string bytes;
        const char16_t* encoding;
        int bom;
        int lineBreak;
        std::u16string text;
        std::string savedTail;
    };
    using namespace std::string_literals;
    const Row rows[] = {
        {"utf8_crlf", "\xE4\xB8\xAD\xE6\x96\x87\r\nb"s, u"UTF-8", 0, 0, u"中文\r\nb", "x"},
        {"utf8_bom_lf",
         "\xEF\xBB\xBF"
         "a\nb"s,
         u"UTF-8", 1, 1, u"a\nb", "x"},
        {"gbk_cr", "\xD6\xD0\xCE\xC4\ra"s, u"GBK", 0, 2, u"中文\ra", "x"},
        {"utf16le_bom",
         "\xFF\xFE"
         "a\0\r\0\n\0b\0"s,
         u"UTF-16", 1, 0, u"a\r\nb", "x\0"s},
        {"utf16le", "a\0\n\0b\0"s, u"UTF-16", 0, 1, u"a\nb", "x\0"s},
        {"utf16be_bom", "\xFE\xFF\0a\0\n\0b"s, u"UTF-16BE", 1, 1, u"a\nb", "\0x"s},
        {"utf16be", "\0a\0\r\0b"s, u"UTF-16BE", 0, 2, u"a\rb", "\0x"s},
        {"ascii_only", "plain"s, u"GBK", 0, 0, u"plain", "x"},
        {"with_nul", "\xE4\xB8\xAD\0\xE6\x96\x87"s, u"UTF-8", 0, 0, u"中\0文"s, "x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / (std::string(row.name) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& document = Open(file);
        EXPECT_EQ(document.Path, PathText(file));
        EXPECT_EQ(document.Encoding, row.encoding);
        EXPECT_EQ(document.HasBom, row.bom);
        EXPECT_EQ(document.LineBreak, row.lineBreak);
        EXPECT_EQ(document.Editor.GetText(), CWString(row.text));
        EXPECT_EQ(document.Editor.GetEolMode(), EolModeOfType(row.lineBreak));
        EXPECT_EQ(document.State, kDocumentUnmodified);

        TypeAtEnd(document, "x");
        EXPECT_EQ(document.State, kDocumentModified);
        EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), u"*" + GetFileName(document.Path));
        window->OnMenuCommand(nullptr, 0, kCmdSave);
        PumpMessages();
        EXPECT_EQ(ReadBytes(file), row.bytes + row.savedTail);
        EXPECT_EQ(document.State, kDocumentUnmodified);
        EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), GetFileName(document.Path));
    }
    // The first file replaced the new page; every other one got a tab.
    EXPECT_EQ(window->DocumentCount(), static_cast<int>(std::size(rows)));
}

TEST_F(NotepadWindow, EncodingChoiceTakesEffectOnSave) {
    const fs::path file = dir / "a.txt";
    WriteBytes(file, "ab");
    rg_JiShiBenWenDang& document = Open(file);
    window->OnMenuCommand(nullptr, 0, kCmdEncodingUtf16BeBom);
    EXPECT_EQ(document.State, kDocumentModified);
    EXPECT_EQ(window->StatusBar.GetPartText(5), u"UTF-16BE BOM");
    for (const int id : {kCmdEncodingAnsi, kCmdEncodingUtf8, kCmdEncodingUtf8Bom, kCmdEncodingUtf16Le,
                         kCmdEncodingUtf16LeBom, kCmdEncodingUtf16Be}) {
        EXPECT_FALSE(window->Menus.IsChecked(id)) << id;
    }
    EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingUtf16BeBom));
    window->OnMenuCommand(nullptr, 0, kCmdSave);
    EXPECT_EQ(ReadBytes(file), std::string("\xFE\xFF\0a\0b", 6));
}

TEST_F(NotepadWindow, ReloadInAnotherEncodingDropsChanges) {
    const fs::path file = dir / "gbk.txt";
    WriteBytes(file, "\xD6\xD0\xCE\xC4");
    rg_JiShiBenWenDang& document = Open(file);
    EXPECT_EQ(document.Editor.GetText(), u"中文");
    TypeAtEnd(document, "zz");
    window->OnMenuCommand(nullptr, 0, kCmdReloadUtf8);
    EXPECT_EQ(document.Encoding, u"UTF-8");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    EXPECT_TRUE(document.Editor.GetText().Contains(u"\uFFFD"));
    window->OnMenuCommand(nullptr, 0, kCmdReload);
    EXPECT_EQ(document.Encoding, u"GBK");
    EXPECT_EQ(document.Editor.GetText(), u"中文");
    EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingAnsi));
    EXPECT_EQ(ReadBytes(file), "\xD6\xD0\xCE\xC4");
}

TEST_F(NotepadWindow, SaveAndSaveAsThroughTheDialog) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    TypeAtEnd(page, "hello");
    const fs::path target = dir / "saved.txt";
    std::vector<std::vector<CWString>> answers(2);
    answers[1].push_back(PathText(target));
    rg_ui::seams::ScriptFileDialogAnswers(answers);
    // Cancelled: nothing written, still modified.
    EXPECT_EQ(window->SaveDocument(page, 0, 0, CWString()), 2);
    EXPECT_EQ(page.State, kDocumentModified);
    EXPECT_EQ(window->SaveDocument(page, 0, 0, CWString()), 1);
    const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].Title, u"保存文档：新页1");
    EXPECT_EQ(ReadBytes(target), "hello");
    EXPECT_EQ(page.Path, PathText(target));
    EXPECT_EQ(window->Tabs.GetHead(0)->GetCaption(), u"saved.txt");
    // Nothing to save: no write at all.
    WriteBytes(target, "changed elsewhere");
    EXPECT_EQ(window->SaveDocument(page, 0, 0, CWString()), 1);
    EXPECT_EQ(ReadBytes(target), "changed elsewhere");

    const fs::path copy = dir / "copy.txt";
    rg_ui::seams::ScriptFileDialogAnswers({{PathText(copy)}});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAs);
    EXPECT_EQ(ReadBytes(copy), "hello");
    EXPECT_EQ(page.Path, PathText(copy));
}

TEST_F(NotepadWindow, UnreadableFileIsNeverSavedOverIt) {
    const fs::path file = dir / "locked.txt";
    WriteBytes(file, "secret");
    fs::permissions(file, fs::perms::none);
    fs::permissions(dir, fs::perms::all);
    {
        Unprivileged user; // root reads any file
        rg_JiShiBenWenDang& document = Open(file);
        EXPECT_TRUE(window->IsUnreadable(document));
        EXPECT_FALSE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
        window->OnMenuCommand(nullptr, 0, kCmdEncodingUtf8Bom); // modified now
        EXPECT_EQ(window->SaveDocument(document, 0, 0, CWString()), 0);
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    fs::permissions(file, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(file), "secret");
}

// A file the notepad cannot open is said with why, in the words every file
// act uses: in its box, in the status bar and on the page itself. A FIFO is
// refused at once, never waited on.
TEST_F(NotepadWindow, AFileThatCannotBeOpenedIsSaidWithItsReason) {
    const fs::path locked = dir / "locked.txt";
    WriteBytes(locked, "secret");
    fs::permissions(locked, fs::perms::none);
    fs::permissions(dir, fs::perms::all);
    const fs::path fifo = dir / "pipe.txt";
    ASSERT_TRUE(test_support::MakeFifo(fifo.string()));
    fs::permissions(fifo, fs::perms::all);
    const fs::path socketFile = dir / "socket.txt";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(listener);
    fs::permissions(socketFile, fs::perms::all);
    const fs::path huge = dir / "huge.txt";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t{5} << 30); // a hole: beyond what a page holds, refused before any read
    const fs::path loop = dir / "loop.txt";
    fs::create_symlink(loop.filename(), loop); // a link to itself is no missing file
    struct Case {
        const char* name;
        fs::path file;
        const char16_t* reason;
    } const cases[] = {
        {"unreadable", locked, u"没有权限"},
        {"fifo", fifo, u"不是普通文件"},
        {"socket", socketFile, u"不是普通文件"},
        {"too large", huge, u"文件太大"},
        {"a link to itself", loop, u"符号链接层数过多"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rg_ui::seams::TakeRecordedMessageBoxes();
        bool released = false;
        {
            Unprivileged user; // root reads any file
            test_support::FifoRescue watch(fifo.string());
            Open(c.file);
            released = watch.Rescued();
        }
        EXPECT_FALSE(released) << "the open waited on the FIFO for a writer";
        rg_JiShiBenWenDang& document = *window->CurrentDocument();
        ASSERT_EQ(document.Path, PathText(c.file));
        EXPECT_TRUE(window->IsUnreadable(document));
        const CWString said = u"读入文件失败（" + CWString(c.reason) + u"）";
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, said + u"，此页不会保存到原文件：\r\n" + ShownName(PathText(c.file)));
        EXPECT_TRUE(window->StatusBar.GetPartText(6).StartsWith(said.View()))
            << window->StatusBar.GetPartText(6).ToUtf8();
        std::string note(static_cast<std::size_t>(document.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0)), '\0');
        document.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0, note.data());
        EXPECT_EQ(CWString::FromUtf8(note.c_str()), said + u"，此页不会保存到原文件") << "the page says why";
        EXPECT_EQ(document.Editor.GetTextLength(), 0) << "the reason is no text a save could write";
    }
    // Read at last: the page no longer says it failed.
    fs::permissions(locked, fs::perms::owner_all);
    rg_JiShiBenWenDang& document = Open(locked);
    EXPECT_FALSE(window->IsUnreadable(document));
    EXPECT_EQ(document.Editor.SendEditor(SCI_ANNOTATIONGETTEXT, 0), 0);
    EXPECT_FALSE(window->StatusBar.GetPartText(6).Contains(u"读入文件失败"));
}

TEST_F(NotepadWindow, AFileTheEditorCannotTakeIsNeverSavedOverIt) {
    // The editor may fail to take a file's text (out of memory): the page
    // then shows nothing of it, and must never be saved over the file.
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload of a changed page" : "open");
        const fs::path file = dir / (reload ? "reloaded.txt" : "opened.txt");
        WriteBytes(file, "secret");
        if (reload) {
            TypeAtEnd(Open(file), "typed");
        }
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(true);
        if (reload) {
            window->OnMenuCommand(nullptr, 0, kCmdReload);
        } else {
            Open(file);
        }
        rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(false);
        rg_JiShiBenWenDang& document = *window->CurrentDocument();
        EXPECT_TRUE(window->IsUnreadable(document));
        EXPECT_EQ(document.Editor.GetTextLength(), 0);
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETREADONLY), 1);
        EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().size(), 1u);
        window->OnMenuCommand(nullptr, 0, kCmdEncodingUtf8Bom); // modified now
        EXPECT_EQ(window->SaveDocument(document, 0, 0, CWString()), 0);
        rg_ui::seams::TakeRecordedMessageBoxes();
        EXPECT_EQ(ReadBytes(file), "secret");
    }
}

// A file whose name reorders itself ("发票_\u202Efdp.exe" draws as
// "发票_exe.pdf") or holds a line break is shown spelt out in its tab, the
// status bar and the box that says it could not be read, where it adds no
// line; the page keeps the real path.
TEST_F(NotepadWindow, ANameIsShownSpeltOutInItsTabStatusBarAndBoxes) {
    const std::string name = "\u53d1\u7968_\u202efdp\n(\u7a7a).txt";
    const fs::path file = dir / name;
    WriteBytes(file, "text");
    rg_ui::seams::TakeRecordedMessageBoxes();
    rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(true);
    rg_JiShiBenWenDang& document = Open(file);
    rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(false);
    EXPECT_EQ(document.Path, PathText(file));
    const CWString shown = ShownName(CWString::FromUtf8(name));
    EXPECT_EQ(window->Tabs.GetHead(window->CurrentIndex)->GetCaption(), shown);
    EXPECT_TRUE(window->StatusBar.GetPartText(6).EndsWith(ShownName(PathText(file))));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"读入文件失败（文件太大），此页不会保存到原文件：\r\n" + ShownName(PathText(file)));
    EXPECT_EQ(CountLineBreaks(boxes[0].Text.View()), 1) << "the path adds no line";
}

TEST_F(NotepadWindow, RecentFilesAreStoredOnceAndOnlyWhileTheyExist) {
    const fs::path a = dir / "a.txt";
    const fs::path b = dir / "b.txt";
    WriteBytes(a, "a");
    WriteBytes(b, "b");
    Open(a);
    Open(b);
    Open(a);
    Open(a);
    fs::remove(b);
    window->ReadWriteSettings(1);
    SettingsStore.CurrentSection = CWString::Const(u"主界面_多标签记事本");
    EXPECT_EQ(SettingsStore.GetText(CWString::Const(u"最近打开文件")), PathText(a));
    WriteBytes(b, "b");
    Open(b);
    window->ReadWriteSettings(1);
    SettingsStore.CurrentSection = CWString::Const(u"主界面_多标签记事本");
    EXPECT_EQ(SettingsStore.GetText(CWString::Const(u"最近打开文件")), PathText(a) + u"|" + PathText(b));
    window->ReadWriteSettings(0);
    ASSERT_EQ(window->RecentFiles.GetCount(), 2);
    EXPECT_EQ(window->RecentFiles.GetItem(1), PathText(b));
}

// Closing the window with a modified document: Yes saves, No discards,
// Cancel keeps the window and the text.
TEST_F(NotepadWindow, ClosingWithUnsavedChanges) {
    struct Row {
        const char* name;
        int answer;
        bool closed;
        std::string onDisk;
    };
    const Row rows[] = {
        {"yes", IDYES, true, "ax"},
        {"no", IDNO, true, "a"},
        {"cancel", IDCANCEL, false, "a"},
    };
    // A main window exists, as in the program.
    CWinForm mainForm;
    ASSERT_TRUE(mainForm.CreateForm());
    rg_FormMainWindowAccess mainAccess(mainForm);
    MainWindowPointer = &mainAccess;
    struct Reset {
        ~Reset() { MainWindowPointer = nullptr; }
    } reset;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!window->HasWindow()) {
            ASSERT_TRUE(window->CreateForm());
            window->Show();
        }
        const fs::path file = dir / (std::string(row.name) + ".txt");
        WriteBytes(file, "a");
        rg_JiShiBenWenDang& document = Open(file);
        TypeAtEnd(document, "x");
        ScriptMessageBoxAnswers({row.answer});
        const bool closed = window->Close();
        PumpMessages();
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Caption, u"关闭文档");
        EXPECT_TRUE(
            boxes[0].Text.StartsWith(u"即将关闭的文档【" + GetFileName(PathText(file)) + u"】已修改，是否保存？"));
        EXPECT_EQ(boxes[0].Type & 0xF, MB_YESNOCANCEL);
        // The notepad asks: after "取消" the activation goes back to it, not
        // to the main window, and it is still there with its text.
        EXPECT_EQ(boxes[0].Owner, window.get());
        EXPECT_EQ(closed, row.closed);
        EXPECT_EQ(window->HasWindow(), !row.closed);
        EXPECT_EQ(ReadBytes(file), row.onDisk);
        if (!row.closed) {
            EXPECT_EQ(window->CurrentDocument()->State, kDocumentModified);
            ScriptMessageBoxAnswers({IDNO});
            EXPECT_TRUE(window->Close());
        }
        EXPECT_EQ(window->DocumentCount(), 0) << "a window made again starts afresh";
    }
    ASSERT_TRUE(window->CreateForm());
    window->Show();
    PumpMessages();
    EXPECT_EQ(window->DocumentCount(), 1);
    EXPECT_EQ(window->Tabs.GetHeadCount(), 1);
}

// The preview holds every character of the page, whatever its encoding can
// hold: UTF-8 with its mark, which the browser believes before any charset
// the page names itself.
TEST_F(NotepadWindow, ViewInBrowserWritesToTheProgramFolder) {
    struct Row {
        const char* name;
        const char* file; // the page's file, empty: a new page
        const char* typed;
        const char* preview;
    } const rows[] = {
        {"a new page", "", "<b>hi</b>", "\xEF\xBB\xBF<b>hi</b>"},
        {"a GBK page given characters GBK lacks", "\xB1\xED\xC7\xE9", "✓😀", "\xEF\xBB\xBF表情✓😀"},
        {"a page that names its charset", "<meta charset=\"gbk\">\xB1\xED", "✓",
         "\xEF\xBB\xBF<meta charset=\"gbk\">表✓"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rg_JiShiBenWenDang* page = window->CurrentDocument();
        if (*row.file) {
            const fs::path file = dir / "page.html";
            WriteBytes(file, row.file);
            window->OpenFiles({PathText(file)});
            PumpMessages();
            page = window->CurrentDocument();
            ASSERT_EQ(page->Encoding, u"GBK");
        }
        TypeAtEnd(*page, row.typed);
        rg_ui::seams::TakeRecordedOpenerCalls();
        window->OnMenuCommand(nullptr, 0, kCmdViewInBrowser);
        const fs::path html = dir / "浏览器查看.html";
        EXPECT_EQ(ReadBytes(html), row.preview);
        const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].File.EndsWith(u"浏览器查看.html"));
        EXPECT_EQ(page->State, kDocumentModified) << "the document itself is not saved";
        if (*row.file) {
            EXPECT_EQ(page->Encoding, u"GBK") << "nor its encoding changed";
            EXPECT_EQ(ReadBytes(dir / "page.html"), row.file);
            rg_ui::seams::ScriptMessageBoxAnswers({IDNO});
            window->CloseAllDocuments(0);
        }
    }
}

TEST_F(NotepadWindow, TabIconsFollowTheExtension) {
    EXPECT_EQ(window->TabIcon(CWString::Const(u"/a/b.HTM")), 505);
    EXPECT_EQ(window->TabIcon(CWString::Const(u"/a/b.Txt")), 506);
    EXPECT_EQ(window->TabIcon(CWString::Const(u"/a/b.ini")), 507);
    EXPECT_EQ(window->TabIcon(CWString::Const(u"/a/b")), 508);
}

TEST_F(NotepadWindow, Screenshot) {
    const fs::path file = dir / "示例.txt";
    WriteBytes(file, "第一行\r\n第二行 1+2=3\r\n");
    Open(file);
    Open(dir / "second.html");
    window->SelectPage(0, 1);
    PumpMessages();
    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(*window);
    ASSERT_FALSE(image.IsEmpty());
    const fs::path out = RG_ARTIFACT_DIR;
    fs::create_directories(out);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(out / "notepad.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(fs::exists(out / "notepad.png"));
    EXPECT_GT(CountDarkPixels(image), 300) << "the text and the tab captions are drawn";
    EXPECT_GT(CountPixelsOfColour(image, 0xFFFFFF), image.GetWidth() * image.GetHeight() / 4) << "a white editor";
}

// The find panel inside the window: made on the first find command, laid out
// above the status bar with the editor shrunk to make room, and driven by F3
// and F4 in the current editor.
TEST_F(NotepadWindow, FindCommandShowsThePanelAndF3SearchesTheCurrentEditor) {
    const fs::path file = dir / "find.txt";
    WriteBytes(file, "one two one two");
    rg_JiShiBenWenDang& document = Open(file);
    rg_QiaolunHuoHuaBianJiKuang1& editor = document.Editor;
    rg_ChaZhaoTiHuanMianBanLei& panel = window->FindPanel;
    EXPECT_FALSE(panel.HasWindow()) << "made on first use only";
    const int fullEditorHeight = editor.GetHeight();

    editor.SetSelection(4, 7);
    window->OnMenuCommand(nullptr, 0, kCmdFind);
    PumpMessages();
    ASSERT_TRUE(panel.HasWindow());
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(panel.FindTextBox.GetText(), u"two") << "the selection becomes the find text";
    EXPECT_NE(panel.GetExStyle() & WS_EX_STATICEDGE, 0u);
    EXPECT_EQ(panel.TargetEditor.Target, &editor);

    const int clientWidth = window->GetClientWidth();
    const int statusTop = window->GetClientHeight() - window->StatusBar.GetHeight();
    EXPECT_EQ(panel.GetLeft(), 0);
    EXPECT_EQ(panel.GetWidth(), clientWidth);
    EXPECT_EQ(panel.GetHeight(), ScaleByDpi(108));
    EXPECT_EQ(panel.GetTop() + panel.GetHeight(), statusTop) << "the panel sits on the status bar";
    EXPECT_EQ(editor.GetTop() + editor.GetHeight(), panel.GetTop()) << "the editor ends where the panel starts";
    EXPECT_EQ(editor.GetHeight(), fullEditorHeight - panel.GetHeight());
    EXPECT_EQ(panel.CloseButton.GetLeft(), panel.GetClientWidth() - panel.CloseButton.GetWidth());

    rg_ui::seams::TakeRecordedMessageBoxes();
    const auto selection = [&editor] { return std::pair(editor.GetSelectionStart(), editor.GetSelectionEnd()); };
    // A new find text searches from the document's start, then on from the match.
    EXPECT_EQ(window->DispatchHotKey(VK_F1 + 2, 0), 1);
    EXPECT_EQ(selection(), std::pair(4, 7));
    EXPECT_EQ(window->DispatchHotKey(VK_F1 + 2, 0), 1);
    EXPECT_EQ(selection(), std::pair(12, 15));
    EXPECT_EQ(window->DispatchHotKey(VK_F1 + 3, 0), 1);
    EXPECT_EQ(selection(), std::pair(4, 7));
    for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
        ADD_FAILURE() << "unexpected message: " << box.Text.ToUtf8();
    }
    EXPECT_EQ(window->DocumentCount(), 1) << "F4 alone never closes the tab";

    // Another tab: the panel follows the editor that is shown.
    const fs::path other = dir / "other.txt";
    WriteBytes(other, "zzz two");
    rg_JiShiBenWenDang& second = Open(other);
    EXPECT_EQ(panel.TargetEditor.Target, &second.Editor);
    EXPECT_EQ(second.Editor.GetTop() + second.Editor.GetHeight(), panel.GetTop());
    window->DispatchHotKey(VK_F1 + 2, 0);
    EXPECT_EQ(second.Editor.GetSelectionStart(), 4);
    EXPECT_EQ(second.Editor.GetSelectionEnd(), 7);
}

TEST_F(NotepadWindow, PanelKeysShowHideAndReplaceFocus) {
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    rg_QiaolunHuoHuaBianJiKuang1& editor = page.Editor;
    rg_ChaZhaoTiHuanMianBanLei& panel = window->FindPanel;
    const int fullEditorHeight = editor.GetHeight();
    // Esc with no panel shown is taken and does nothing.
    EXPECT_EQ(window->DispatchHotKey(VK_ESCAPE, 0), 1);
    EXPECT_FALSE(panel.HasWindow());

    EXPECT_EQ(window->DispatchHotKey('G', kModifierCtrl), 1);
    PumpMessages();
    ASSERT_TRUE(panel.HasWindow());
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(editor.GetHeight(), fullEditorHeight - panel.GetHeight());
    const CWString keptText = panel.FindTextBox.GetText();

    EXPECT_EQ(window->DispatchHotKey('G', kModifierCtrl), 1);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(editor.GetHeight(), fullEditorHeight) << "a hidden panel takes no room";

    // Ctrl+H with nothing selected keeps the find text and shows the panel again.
    EXPECT_EQ(window->DispatchHotKey('H', kModifierCtrl), 1);
    PumpMessages();
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(panel.FindTextBox.GetText(), keptText);
    int start = -1;
    int end = -1;
    panel.ReplaceTextBox.GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, panel.ReplaceTextBox.GetText().GetLength()) << "the box's text is all selected";

    EXPECT_EQ(window->DispatchHotKey(VK_ESCAPE, 0), 1);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(editor.GetHeight(), fullEditorHeight);
}

// Closing a tab must not leave the panel aimed at its deleted editor.
TEST_F(NotepadWindow, ClosedDocumentIsNoLongerThePanelsTarget) {
    const fs::path a = dir / "a.txt";
    const fs::path b = dir / "b.txt";
    WriteBytes(a, "a");
    WriteBytes(b, "b");
    Open(a);
    rg_JiShiBenWenDang& second = Open(b);
    window->OnMenuCommand(nullptr, 0, kCmdToggleFindPanel);
    EXPECT_EQ(window->FindPanel.TargetEditor.Target, &second.Editor);
    window->CloseDocument(window->CurrentIndex, 1, 0, 0, 0); // keeps the selection: no editor is placed
    EXPECT_EQ(window->FindPanel.TargetEditor.Target, nullptr);
    rg_ui::seams::TakeRecordedMessageBoxes();
    window->DispatchHotKey(VK_F1 + 2, 0);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"找不到："));
}

TEST_F(NotepadWindow, ClosingTheWindowSavesThePanelTexts) {
    const fs::path settingsFile = dir / "软件配置.ini";
    SettingsStore.Reset();
    SettingsStore.Load(PathText(settingsFile), rg_QiaolunPeiZhiLei::LoadWithFallback);
    window->OnMenuCommand(nullptr, 0, kCmdFind);
    rg_ChaZhaoTiHuanMianBanLei& panel = window->FindPanel;
    panel.FindTextBox.SetText(CWString::Const(u"第一行\r\n第二行"));
    panel.ReplaceTextBox.SetText(CWString::Const(u"替换"));
    panel.MatchCaseBox.Checked = 1;
    ASSERT_TRUE(window->Close());
    EXPECT_FALSE(panel.HasWindow()) << "the panel goes with the window";

    rg_QiaolunPeiZhiLei stored;
    stored.Load(PathText(settingsFile), rg_QiaolunPeiZhiLei::LoadUtf16);
    stored.CurrentSection = CWString(kFindPanelSection);
    EXPECT_EQ(stored.GetText(CWString::Const(u"编辑框查找内容")), u"第一行\r\n第二行");
    EXPECT_EQ(stored.GetText(CWString::Const(u"编辑框替换内容")), u"替换");
    EXPECT_TRUE(stored.GetBool(CWString::Const(u"巧纶选中框区分大小写"), false));

    // The window made again makes a new panel that reads them back.
    ASSERT_TRUE(window->CreateForm());
    window->Show();
    PumpMessages();
    window->OnMenuCommand(nullptr, 0, kCmdToggleFindPanel);
    ASSERT_TRUE(panel.HasWindow());
    EXPECT_EQ(panel.FindTextBox.GetText(), u"第一行\r\n第二行");
    EXPECT_EQ(panel.MatchCaseBox.Checked, 1);
    EXPECT_EQ(panel.TargetEditor.Target, window->CurrentEditor());
    SettingsStore.Reset();
}

TEST_F(NotepadWindow, AFileOfOneControlCharacterOpensAsItIs) {
    // Loading is not typing: only a typed control character becomes a space.
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {{"tab", "\t"}, {"escape", "\x1B"}, {"start_of_heading", "\x01"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / (std::string(row.name) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& document = Open(file);
        EXPECT_EQ(document.Editor.GetTextUtf8(), row.bytes);
        EXPECT_EQ(document.State, kDocumentUnmodified);
        TypeAtEnd(document, "\t");
        window->OnMenuCommand(nullptr, 0, kCmdSave);
        PumpMessages();
        EXPECT_EQ(ReadBytes(file), row.bytes + " ");
    }
}

} // namespace
