// A save never writes "?" for characters the page's encoding cannot hold
// without asking first: every save path (Ctrl+S, "保存全部", "另存为", the
// close question's 是, closing the window) asks the same question, and each
// answer leaves the file and the page as it says: the encoding that holds
// them all (Enter), the file with "?" and the page showing them too (one
// undo brings the characters back), or nothing written and the page still
// modified. A page whose characters all fit saves without a word.
#include "base/MessagePump.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadTexts.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

using namespace notepad_test;
using rg_ui::detail::ControlAccess;
using rg_ui::seams::ScriptFileDialogAnswers;
using rg_ui::seams::ScriptMessageBoxAnswers;
using rg_ui::seams::TakeRecordedMessageBoxes;

// "表情和" in GBK, and the page the user makes of it: "表情😀和✓".
constexpr char kGbkFile[] = "\xB1\xED\xC7\xE9\xBA\xCD";
constexpr char kPageUtf8[] = "表情😀和✓";
constexpr char16_t kPage[] = u"表情😀和✓";
constexpr char16_t kQuestion[] = u"此页有 2 个字符无法按 GBK 编码保存：\r\n"
                                 u"😀（U+1F600）、✓（U+2713）\r\n"
                                 u"第一个在第 1 行。\r\n\r\n"
                                 u"[改存为 UTF-8]：整页按 UTF-8 保存，一个字符也不丢\r\n"
                                 u"[仍按 GBK 保存]：这些字符在文件里都成了“?”，此页也随之改成“?”（可撤销）\r\n"
                                 u"[取消]：不保存，此页仍为已修改";

class NotepadEncodingLosses : public NotepadWindowTest {
protected:
    QWidget* EditorWidget() {
        QWidget* widget = ControlAccess::Widget(window->CurrentDocument()->Editor);
        EXPECT_NE(widget, nullptr);
        if (widget) {
            widget->setFocus();
        }
        return widget;
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(EditorWidget(), key, modifiers);
        PumpMessages();
    }
    // The GBK file opened and "😀" put between "情" and "和", "✓" at the end.
    rg_JiShiBenWenDang& OpenPageWithLosses(const fs::path& file) {
        WriteBytes(file, kGbkFile);
        rg_JiShiBenWenDang& document = Open(file);
        EXPECT_EQ(document.Encoding, u"GBK");
        document.Editor.SendEditor(SCI_INSERTTEXT, 6, "😀");
        TypeAtEnd(document, "✓");
        EXPECT_EQ(document.Editor.GetText(), kPage);
        EXPECT_EQ(document.State, kDocumentModified);
        return document;
    }
};

enum class SavePath { CtrlS, SaveAll, SaveAs, CloseQuestionYes, CloseWindow };
const char* PathName(SavePath path) {
    switch (path) {
    case SavePath::CtrlS:
        return "Ctrl+S";
    case SavePath::SaveAll:
        return "保存全部";
    case SavePath::SaveAs:
        return "另存为";
    case SavePath::CloseQuestionYes:
        return "关闭 是";
    case SavePath::CloseWindow:
        return "关闭窗口";
    }
    return "";
}

TEST_F(NotepadEncodingLosses, EverySavePathAsksAndEachAnswerLeavesFileAndPageAsItSays) {
    struct Answer {
        const char* name;
        int id;
        std::string written; // empty: the file is not touched
    };
    const std::string keptAll = kPageUtf8; // read back as UTF-8 without a mark
    const Answer answers[] = {
        {"holds them", IDYES, keptAll},
        {"anyway", IDNO, "\xB1\xED\xC7\xE9?\xBA\xCD?"},
        {"cancel", IDCANCEL, ""},
    };
    const SavePath paths[] = {SavePath::CtrlS, SavePath::SaveAll, SavePath::SaveAs, SavePath::CloseQuestionYes,
                              SavePath::CloseWindow};
    int run = 0;
    for (const SavePath path : paths) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(PathName(path)) + " / " + answer.name);
            ++run;
            if (!window->HasWindow()) {
                ASSERT_TRUE(window->CreateForm());
                window->Show();
                PumpMessages();
            }
            const fs::path file = dir / ("page" + std::to_string(run) + ".txt");
            const fs::path other = dir / ("other" + std::to_string(run) + ".txt");
            rg_JiShiBenWenDang& document = OpenPageWithLosses(file);
            const bool closing = path == SavePath::CloseQuestionYes || path == SavePath::CloseWindow;
            ScriptMessageBoxAnswers(closing ? std::vector<int>{IDYES, answer.id} : std::vector<int>{answer.id});
            bool windowClosed = false;
            switch (path) {
            case SavePath::CtrlS:
                PressKey(Qt::Key_S, Qt::ControlModifier);
                break;
            case SavePath::SaveAll:
                window->OnMenuCommand(nullptr, 0, kCmdSaveAll);
                break;
            case SavePath::SaveAs:
                ScriptFileDialogAnswers({{PathText(other)}});
                window->OnMenuCommand(nullptr, 0, kCmdSaveAs);
                break;
            case SavePath::CloseQuestionYes:
                window->OnMenuCommand(nullptr, 0, kCmdClose);
                break;
            case SavePath::CloseWindow:
                windowClosed = window->Close();
                break;
            }
            PumpMessages();

            auto boxes = TakeRecordedMessageBoxes();
            if (closing) {
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(boxes.front().Caption, u"关闭文档");
                boxes.erase(boxes.begin());
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Caption, u"保存文档");
            EXPECT_EQ(boxes[0].Text, kQuestion);
            EXPECT_EQ(boxes[0].Type, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
            EXPECT_EQ(rg_ui::DefaultMessageBoxAnswer(boxes[0].Type), IDYES) << "Enter loses nothing";
            EXPECT_EQ(boxes[0].Owner, window.get());

            // The bytes on disk, exactly.
            const fs::path target = path == SavePath::SaveAs ? other : file;
            if (answer.written.empty()) {
                EXPECT_EQ(ReadBytes(file), kGbkFile);
                EXPECT_FALSE(fs::exists(other));
            } else {
                EXPECT_EQ(ReadBytes(target), answer.written);
                if (target != file) {
                    EXPECT_EQ(ReadBytes(file), kGbkFile);
                }
            }

            // The page after.
            if (closing && answer.id != IDCANCEL) {
                if (path == SavePath::CloseWindow) {
                    EXPECT_TRUE(windowClosed);
                    EXPECT_FALSE(window->HasWindow());
                } else {
                    ASSERT_EQ(window->DocumentCount(), 1) << "a new page took its place";
                    EXPECT_NE(window->DocumentAt(0)->Path, PathText(file));
                    EXPECT_FALSE(NotepadFileExists(window->DocumentAt(0)->Path));
                }
                continue;
            }
            if (path == SavePath::CloseWindow) {
                EXPECT_FALSE(windowClosed);
                EXPECT_TRUE(window->HasWindow());
            }
            ASSERT_EQ(window->CurrentDocument(), &document) << "the page stays open";
            switch (answer.id) {
            case IDYES:
                EXPECT_EQ(document.Path, PathText(target));
                EXPECT_EQ(document.Editor.GetText(), kPage);
                EXPECT_EQ(document.State, kDocumentUnmodified);
                EXPECT_EQ(document.Encoding, u"UTF-8");
                EXPECT_EQ(document.HasBom, 0);
                EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingUtf8));
                // What the notepad reads back is what the page shows.
                window->OnMenuCommand(nullptr, 0, kCmdReload);
                EXPECT_EQ(document.Editor.GetText(), kPage);
                EXPECT_EQ(document.Encoding, u"UTF-8");
                break;
            case IDNO:
                EXPECT_EQ(document.Path, PathText(target));
                EXPECT_EQ(document.Editor.GetText(), u"表情?和?") << "the page shows what the file holds";
                EXPECT_EQ(document.State, kDocumentUnmodified);
                EXPECT_EQ(document.Encoding, u"GBK");
                EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingAnsi));
                // One undo brings the characters back, and the page is modified again.
                PressKey(Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(document.Editor.GetText(), kPage);
                EXPECT_EQ(document.State, kDocumentModified);
                PressKey(Qt::Key_Y, Qt::ControlModifier);
                EXPECT_EQ(document.Editor.GetText(), u"表情?和?");
                EXPECT_EQ(document.State, kDocumentUnmodified);
                break;
            default:
                EXPECT_EQ(document.Path, PathText(file));
                EXPECT_EQ(document.Editor.GetText(), kPage);
                EXPECT_EQ(document.State, kDocumentModified);
                EXPECT_EQ(document.Encoding, u"GBK");
                break;
            }
            // Done with this page: closed without a question.
            ScriptMessageBoxAnswers({IDNO});
            window->CloseAllDocuments(0);
            TakeRecordedMessageBoxes();
        }
    }
}

// "仍按 GBK 保存" shows the "?" in the page where the characters were: the
// caret and the selection keep their places among the characters around
// them, and the view stays on the lines the user was looking at.
TEST_F(NotepadEncodingLosses, SavingAnywayKeepsTheCaretTheSelectionAndTheView) {
    struct Row {
        const char* name;
        int anchor; // bytes into "😀a✓b" at the start of line 200
        int caret;
        int anchorAfter; // bytes into "?a?b"
        int caretAfter;
    } const rows[] = {
        {"a selection from inside the run to its end", 4, 8, 1, 3},
        {"the caret past the run, on the same line", 9, 9, 4, 4},
        {"a selection from before the run into it", 0, 5, 0, 2},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = kGbkFile;
        for (int line = 1; line < 400; ++line) {
            bytes += "\r\nline " + std::to_string(line);
        }
        const fs::path file = dir / ("long" + std::to_string(n++) + ".txt");
        WriteBytes(file, bytes);
        rg_JiShiBenWenDang& document = Open(file);
        ASSERT_EQ(document.Encoding, u"GBK");
        rg_QiaolunHuoHuaBianJiKuang1& editor = document.Editor;
        const auto lineStart = static_cast<int>(editor.SendEditor(SCI_POSITIONFROMLINE, 200));
        editor.SendEditor(SCI_INSERTTEXT, static_cast<std::uintptr_t>(lineStart), "😀a✓b");
        editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(lineStart + row.anchor), lineStart + row.caret);
        editor.SendEditor(SCI_SETFIRSTVISIBLELINE, 185);
        PumpMessages();
        ASSERT_EQ(editor.SendEditor(SCI_GETFIRSTVISIBLELINE), 185);

        ScriptMessageBoxAnswers({IDNO}); // "仍按 GBK 保存"
        PressKey(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(TakeRecordedMessageBoxes().size(), 1u);
        ASSERT_EQ(document.State, kDocumentUnmodified);
        ASSERT_EQ(editor.GetTextUtf8().substr(static_cast<std::size_t>(lineStart), 12), "?a?bline 200");
        EXPECT_EQ(editor.SendEditor(SCI_GETANCHOR), lineStart + row.anchorAfter);
        EXPECT_EQ(editor.SendEditor(SCI_GETCURRENTPOS), lineStart + row.caretAfter);
        EXPECT_EQ(editor.SendEditor(SCI_GETFIRSTVISIBLELINE), 185);
        window->CloseAllDocuments(0);
    }
}

// "是" to the question about unread bytes gives up their stand-ins only: a
// character the encoding cannot hold is still asked about, also when their
// numbers agree (GB18030 holds U+FFFD, not the private-use U+E78D).
TEST_F(NotepadEncodingLosses, AgreeingToLoseUnreadBytesLosesNoOtherCharacterUnasked) {
    const fs::path file = dir / "gb18030.txt";
    const std::string bytes = "ab\x81"; // a lead byte without its trail
    WriteBytes(file, bytes);
    rg_JiShiBenWenDang& document = Open(file);
    ASSERT_EQ(window->LoadDocument(document, CWString::Const(u"GB18030"), 1, 0), 1);
    ASSERT_EQ(document.Editor.GetText(), u"ab\uFFFD");
    ASSERT_EQ(window->UndecodedCount(document), 1);
    TypeAtEnd(document, "\uE78D");
    TakeRecordedMessageBoxes();
    ScriptMessageBoxAnswers({IDYES, IDCANCEL}); // 是 to the unread bytes, 取消 to U+E78D
    PressKey(Qt::Key_S, Qt::ControlModifier);
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "U+E78D was written \"?\" unasked";
    EXPECT_TRUE(boxes[1].Text.StartsWith(u"此页有 1 个字符无法按 GB18030 编码保存：\r\n\uE78D（U+E78D）"))
        << boxes[1].Text.ToUtf8();
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(document.State, kDocumentModified);
}

TEST_F(NotepadEncodingLosses, APageWhoseCharactersAllFitSavesWithoutAQuestion) {
    const fs::path file = dir / "fits.txt";
    WriteBytes(file, kGbkFile);
    rg_JiShiBenWenDang& document = Open(file);
    ASSERT_EQ(document.Encoding, u"GBK");
    TypeAtEnd(document, "中文€·—é");
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(ReadBytes(file), std::string(kGbkFile) + "\xD6\xD0\xCE\xC4\x80\xA1\xA4\xA1\xAA\xA8\xA6");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    EXPECT_EQ(document.Editor.GetText(), u"表情和中文€·—é");
}

// UTF-8 without a mark whose letters include emoji opens as UTF-8, showing
// its text, and Ctrl+S writes the page back without a question.
TEST_F(NotepadEncodingLosses, AnUnmarkedUtf8PageWithEmojiOpensAsUtf8AndSavesUnasked) {
    struct Row {
        const char* name;
        const char* bytes;
        const char16_t* page;
    };
    const Row rows[] = {
        {"three letters and an emoji", "é中文b\r\n12😀x\r\n文", u"é中文b\r\n12😀x\r\n文"},
        {"a short note", "好的👍", u"好的👍"},
        {"emoji alone", "😀👍", u"😀👍"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("emoji" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& document = Open(file);
        EXPECT_EQ(document.Encoding, u"UTF-8");
        EXPECT_EQ(document.HasBom, 0);
        EXPECT_EQ(document.Editor.GetText(), row.page);
        EXPECT_EQ(window->UndecodedCount(document), 0);
        TypeAtEnd(document, "!");
        TakeRecordedMessageBoxes();
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
        EXPECT_EQ(ReadBytes(file), std::string(row.bytes) + "!");
        EXPECT_EQ(document.State, kDocumentUnmodified);
    }
}

// A page that begins with U+FEFF would lose it to a reader of UTF-8 without
// a mark: the encoding offered keeps the mark, and the page reads back whole.
TEST_F(NotepadEncodingLosses, APageBeginningWithUFEFFIsOfferedUtf8WithItsMark) {
    const fs::path file = dir / "feff.txt";
    WriteBytes(file, kGbkFile);
    rg_JiShiBenWenDang& document = Open(file);
    ASSERT_EQ(document.Encoding, u"GBK");
    document.Editor.SendEditor(SCI_INSERTTEXT, 0, "\uFEFF");
    TypeAtEnd(document, "😀");
    ASSERT_EQ(document.Editor.GetText(), u"\uFEFF表情和😀");
    ScriptMessageBoxAnswers({}); // Enter: the default answer
    PressKey(Qt::Key_S, Qt::ControlModifier);
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.View().find(u"[改存为 UTF-8 BOM]：整页按 UTF-8 BOM 保存，一个字符也不丢"),
              std::u16string_view::npos)
        << boxes[0].Text.ToUtf8();
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF\xEF\xBB\xBF表情和😀");
    EXPECT_EQ(document.HasBom, 1);
    EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingUtf8Bom));
    window->OnMenuCommand(nullptr, 0, kCmdReload);
    EXPECT_EQ(document.Editor.GetText(), u"\uFEFF表情和😀");
    EXPECT_EQ(document.Encoding, u"UTF-8");
}

// Save all reaches pages behind the one shown: the question about a page's
// characters is asked with that page in front, so the user sees what it is about.
TEST_F(NotepadEncodingLosses, SaveAllAsksAboutAPageWithThatPageInFront) {
    rg_JiShiBenWenDang& lossy = OpenPageWithLosses(dir / "behind.txt");
    const fs::path front = dir / "front.txt";
    WriteBytes(front, "front");
    rg_JiShiBenWenDang& shown = Open(front);
    TypeAtEnd(shown, " page");
    ASSERT_EQ(window->CurrentDocument(), &shown);
    ScriptMessageBoxAnswers({IDCANCEL});
    window->OnMenuCommand(nullptr, 0, kCmdSaveAll);
    PumpMessages();
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, kQuestion);
    EXPECT_EQ(window->CurrentDocument(), &lossy) << "the page asked about is in front";
    EXPECT_EQ(ReadBytes(dir / "behind.txt"), kGbkFile);
    EXPECT_EQ(lossy.State, kDocumentModified);
}

TEST_F(NotepadEncodingLosses, AnsiChosenForAUtf8PageOffersUtf8WithoutAMarkWhenItReadsBackSo) {
    // Mostly Chinese: UTF-8 without a mark reads back as UTF-8 here.
    const std::string utf8 = "中文中文😀✓한글\n";
    const fs::path file = dir / "utf8.txt";
    WriteBytes(file, utf8);
    rg_JiShiBenWenDang& document = Open(file);
    ASSERT_EQ(document.Encoding, u"UTF-8");
    window->OnMenuCommand(nullptr, 0, kCmdEncodingAnsi);
    ASSERT_EQ(document.State, kDocumentModified);
    ScriptMessageBoxAnswers({}); // Enter: the default answer
    PressKey(Qt::Key_S, Qt::ControlModifier);
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"此页有 4 个字符无法按 GBK 编码保存：\r\n"
                                         u"😀（U+1F600）、✓（U+2713）、한（U+D55C）、글（U+AE00）\r\n"
                                         u"第一个在第 1 行。\r\n\r\n"
                                         u"[改存为 UTF-8]："))
        << boxes[0].Text.ToUtf8();
    EXPECT_EQ(boxes[0].Answer, IDYES);
    EXPECT_EQ(ReadBytes(file), utf8);
    EXPECT_EQ(document.State, kDocumentUnmodified);
    EXPECT_EQ(document.Encoding, u"UTF-8");
    EXPECT_EQ(document.HasBom, 0);
    EXPECT_TRUE(window->Menus.IsChecked(kCmdEncodingUtf8));
    EXPECT_FALSE(window->Menus.IsChecked(kCmdEncodingAnsi));

    // "仍按 GBK 保存" after choosing ANSI again: the file and the page hold "?".
    window->OnMenuCommand(nullptr, 0, kCmdEncodingAnsi);
    ScriptMessageBoxAnswers({IDNO});
    PressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(TakeRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(ReadBytes(file), "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4????\n");
    EXPECT_EQ(document.Editor.GetText(), u"中文中文????\n");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    // Saved again as it is: nothing to ask, nothing lost.
    TypeAtEnd(document, "x");
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(ReadBytes(file), "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4????\nx");
}

TEST(NotepadLostCharactersQuestion, NamesTheFirstFewDifferentOnesAndTheLineOfTheFirst) {
    // Seven different characters GBK lacks, some twice, the first on line 4
    // ("\r\n", "\n" and "\r" each end a line).
    const CWString text = u"a\r\nb\nc\rd 😀✓😀 한글 ß \u200D 🙂 ✓";
    const CWString encoding = u"GBK";
    const EncodeResult result = [&] {
        EncodeLosses losses;
        EncodeResult r = EncodeText(text.View(), TextEncoding::FromName(u"GBK"), false, &losses);
        EXPECT_EQ(losses.count, 9);
        EXPECT_EQ(losses.firstAt, 9);
        EXPECT_EQ(losses.examples, U"😀✓한글ß");
        EXPECT_EQ(LostCharactersQuestion(text, encoding, losses, CWString()),
                  u"此页有 9 个字符无法按 GBK 编码保存：\r\n"
                  u"😀（U+1F600）、✓（U+2713）、한（U+D55C）、글（U+AE00）、ß（U+00DF） 等\r\n"
                  u"第一个在第 4 行。\r\n\r\n"
                  u"[仍按 GBK 保存]：这些字符在文件里都成了“?”，此页也随之改成“?”（可撤销）\r\n"
                  u"[取消]：不保存，此页仍为已修改");
        return r;
    }();
    EXPECT_EQ(result.bytes, "a\r\nb\nc\rd ??? ?? ? ? ? ?");
}

} // namespace
