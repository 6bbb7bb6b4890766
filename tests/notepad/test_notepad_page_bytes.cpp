// What a page writes is what it shows: every line end typed, pasted or
// calculated is the page's own, the selection's calculation keeps the line
// ends it was given, and the byte count is the size a save writes (after a
// chosen line end's undone conversion too). Replacing all keeps a NUL and
// what follows it, an edit after a committed control character is saved,
// U+FFFE and U+FFFF stay whole under the keys (at several carets too), and
// each key acts on one character at every caret place of a page in each
// encoding read. A page beginning with U+FEFF or U+FFFE crosses the clipboard
// whole, both ways.
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_CaiChanLei.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_HuoHuaBianJiKuangYouJianCaiChanLei.h"
#include "tests/notepad/NotepadWindowFixture.h"
#include "tests/notepad/TypeKeys.h"
#include "tests/support/PrintTo.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace notepad_test;
using rg_ui::detail::ControlAccess;

class NotepadPageBytes : public NotepadWindowTest {
protected:
    QWidget* Editor() {
        QWidget* widget = ControlAccess::Widget(window->CurrentDocument()->Editor);
        EXPECT_NE(widget, nullptr);
        if (widget) {
            widget->setFocus();
        }
        return widget;
    }
    // Keys as the user presses them; characters beyond ASCII come as from an input method.
    void Type(const char* utf8) {
        QWidget* widget = Editor();
        notepad_test::TypeKeys(widget, utf8);
        PumpMessages();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Editor(), key, modifiers);
        PumpMessages();
    }
    CWString ByteCountText() const { return window->StatusBar.GetPartText(3); }
};

// The line ends in saved bytes, by kind.
struct LineEndCounts {
    int crlf = 0;
    int lf = 0;
    int cr = 0;
    bool operator==(const LineEndCounts&) const = default;
};

LineEndCounts CountLineEnds(const std::string& bytes) {
    LineEndCounts counts;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++counts.crlf;
            ++i;
        } else if (bytes[i] == '\r') {
            ++counts.cr;
        } else if (bytes[i] == '\n') {
            ++counts.lf;
        }
    }
    return counts;
}

std::ostream& operator<<(std::ostream& out, const LineEndCounts& c) {
    return out << "{crlf " << c.crlf << ", lf " << c.lf << ", cr " << c.cr << "}";
}

// Enter on a plain line, Enter after an expression (it calculates), text
// pasted with every kind of line end, and "运算选中文本" over the whole text:
// the saved file holds the page's line end only, and the calculation keeps
// the line count.
TEST_F(NotepadPageBytes, EnterPasteAndCalculationWriteThePagesLineEnd) {
    struct Row {
        const char* name;
        const char* fileBytes; // nullptr: the window's new page
        const char* lineEnd;
        const char16_t* shown;
    };
    const Row rows[] = {
        {"new page", nullptr, "\r\n", u"Win(\\r\\n)"},
        {"LF page", "first\n", "\n", u"Unix(\\n)"},
        {"CR LF page", "first\r\n", "\r\n", u"Win(\\r\\n)"},
        {"CR page", "first\r", "\r", u"Mac(\\r)"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("page" + std::to_string(n++) + ".txt");
        std::string expected;
        if (row.fileBytes) {
            WriteBytes(file, row.fileBytes);
            Open(file);
            expected = row.fileBytes;
        } else {
            ASSERT_EQ(window->DocumentCount(), 1) << "the page the window opens with";
        }
        rg_JiShiBenWenDang& page = *window->CurrentDocument();
        EXPECT_EQ(window->StatusBar.GetPartText(2), CWString(row.shown));

        Press(Qt::Key_End, Qt::ControlModifier);
        Type("hello");
        Press(Qt::Key_Return);
        Type("1+1");
        Press(Qt::Key_Return); // calculates, then the new line
        Type("abc");
        rg_ui::SetClipboardText(u"p\nq\r\nr\rs");
        Press(Qt::Key_V, Qt::ControlModifier);
        Press(Qt::Key_Return);
        Type("2*3=");
        Press(Qt::Key_Return);
        const std::string eol = row.lineEnd;
        expected += "hello" + eol + "1+1=2" + eol + "abcp" + eol + "q" + eol + "r" + eol + "s" + eol + "2*3=6" + eol;

        // The whole text selected, its final line end included.
        const int lines = page.LineCount;
        EXPECT_EQ(lines, static_cast<int>(page.Editor.SendEditor(SCI_GETLINECOUNT)));
        page.Editor.SendEditor(SCI_SELECTALL);
        window->OnMenuCommand(nullptr, 0, kCmdEvaluateSelection);
        PumpMessages();
        EXPECT_EQ(page.LineCount, lines) << "the calculation keeps every line end";
        EXPECT_EQ(window->StatusBar.GetPartText(4), u"共" + CWString::FromUtf8(std::to_string(lines)) + u"行");

        if (!row.fileBytes) {
            rg_ui::seams::ScriptFileDialogAnswers({{PathText(file)}});
        }
        Press(Qt::Key_S, Qt::ControlModifier);
        const std::string saved = ReadBytes(file);
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(CountLineEnds(saved), CountLineEnds(expected));
    }
}

// The selection's calculation on its own lines: a text ending in a line end
// keeps it, one without gets none.
TEST_F(NotepadPageBytes, CalculatingASelectionKeepsItsLastLineEnd) {
    const struct {
        const char* name;
        const char* text;
        const char* after;
    } rows[] = {
        {"final line end", "1+2\r\nabc\r\n3*4=\r\n", "1+2=3\r\nabc\r\n3*4=12\r\n"},
        {"no final line end", "1+2\r\nabc\r\n3*4=", "1+2=3\r\nabc\r\n3*4=12"},
        {"empty lines at the end", "1+2\r\n\r\n\r\n", "1+2=3\r\n\r\n\r\n"},
        {"a line end alone", "\r\n", "\r\n"},
    };
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        page.Editor.SetText(CWString::FromUtf8(row.text));
        PumpMessages();
        page.Editor.SendEditor(SCI_SELECTALL);
        window->OnMenuCommand(nullptr, 0, kCmdEvaluateSelection);
        PumpMessages();
        EXPECT_EQ(page.Editor.GetText(), CWString::FromUtf8(row.after));
        EXPECT_EQ(page.Editor.GetSelectionText(), CWString::FromUtf8(row.after)) << "the new text stays selected";
    }
}

// F2 on a page whose file mixes line ends: every line end the editor shows
// (CR LF, LF, CR) ends a line of the calculation, and each is saved as it was.
TEST_F(NotepadPageBytes, F2CalculatesEachLineOfMixedLineEndsAndKeepsEachLineEnd) {
    const struct {
        const char* name;
        const char* file;
        const char* saved;
    } rows[] = {
        {"LF inside a CR LF page", "1+2\n3\r\n", "1+2=3\n3\r\n"},
        {"CR LF inside an LF page", "a\n1+2\r\n3*4\n", "a\n1+2=3\r\n3*4=12\n"},
        {"CR inside a CR LF page", "2*3\r4-1\r\n", "2*3=6\r4-1=3\r\n"},
        {"all three, empty lines too", "1+1\r\n\n2+2\r\r3+3\n", "1+1=2\r\n\n2+2=4\r\r3+3=6\n"},
        {"no final line end", "\r\n5/2\n7*7=", "\r\n5/2=2.5\n7*7=49"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("mixed" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.file);
        rg_JiShiBenWenDang& page = Open(file);
        const int lines = static_cast<int>(page.Editor.SendEditor(SCI_GETLINECOUNT));
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_F2);
        EXPECT_EQ(page.Editor.SendEditor(SCI_GETLINECOUNT), lines) << "no line joined to the next";
        EXPECT_EQ(page.Editor.GetSelectionText(), CWString::FromUtf8(row.saved)) << "the new text stays selected";
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), std::string(row.saved));
    }
}

// F2 over lines of huge values, whose writing back would pass what one press
// may do: the press stops there, the lines before are calculated, the rest stay,
// the status bar's last part says how far it came, and Ctrl+Z takes the
// whole press back; the next press that ends says nothing.
TEST_F(NotepadPageBytes, F2StopsWhereThePageWouldGrowPastItsBoundAndSaysSo) {
    std::string file;
    for (int i = 0; i < 200; ++i) {
        file += "9^99999+0.001\r\n";
    }
    file += "1+2";
    WriteBytes(dir / "huge.txt", file);
    rg_JiShiBenWenDang& page = Open(dir / "huge.txt");
    const CWString original = page.Editor.GetText();
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_F2);

    const CWString status = window->StatusBar.GetPartText(6);
    ASSERT_TRUE(status.StartsWith(u"已运算前 ")) << status.ToUtf8();
    const int done = std::stoi(status.Mid(5).ToUtf8());
    EXPECT_GE(done, 1);
    EXPECT_LE(done, 6);
    EXPECT_TRUE(status.StartsWith(u"已运算前 " + CWString::FromUtf8(std::to_string(done)) +
                                  u" 行, 其余未运算（超出单次运算的限度）, "))
        << status.ToUtf8();
    const CWString text = page.Editor.GetText();
    EXPECT_LE(text.GetLength() - original.GetLength(), 1000000) << "the page grows by its bound at most";
    EXPECT_EQ(page.Editor.SendEditor(SCI_GETLINECOUNT), 201);
    EXPECT_TRUE(page.Editor.GetLine(done - 1).StartsWith(u"9^99999+0.001=")) << "the last line done";
    EXPECT_GT(page.Editor.GetLine(done - 1).GetLength(), 190000);
    EXPECT_EQ(page.Editor.GetLine(done), u"9^99999+0.001\r\n") << "the first line not done";
    EXPECT_EQ(page.Editor.GetLine(200), u"1+2");

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.Editor.GetText(), original) << "one undo step";

    Press(Qt::Key_End, Qt::ControlModifier);
    Press(Qt::Key_F2);
    EXPECT_EQ(page.Editor.GetLine(200), u"1+2=3");
    EXPECT_FALSE(window->StatusBar.GetPartText(6).Contains(u"未运算"));
}

// The byte count is the size of the page in its own encoding, the mark
// included: after opening, after keys, after a save it equals what the save
// writes, in the encoding read and in one chosen.
TEST_F(NotepadPageBytes, ByteCountIsTheSizeASaveWrites) {
    std::string gbk;
    for (int i = 0; i < 44; ++i) {
        gbk += "\xD6\xD0\xCE\xC4"
               "abc\r\n"; // 中文abc
    }
    ASSERT_EQ(gbk.size(), 396u);
    const struct {
        const char* name;
        std::string bytes;
        const char16_t* encoding;
        int choice; // an encoding chosen before the save, 0 for none
    } rows[] = {
        {"GBK", gbk, u"GBK", 0},
        {"GBK saved as UTF-16LE with its mark", gbk, u"GBK", kCmdEncodingUtf16LeBom},
        {"UTF-8",
         "\xE4\xB8\xAD\xE6\x96\x87"
         "abc\r\n",
         u"UTF-8", 0},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF\xE4\xB8\xAD"
         "abc\r\n",
         u"UTF-8", 0},
        {"UTF-16LE with its mark",
         std::string("\xFF\xFE\x2D\x4E"
                     "a\0\r\0\n\0",
                     10),
         u"UTF-16", 0},
        {"UTF-8 saved as GBK",
         "\xE4\xB8\xAD\xE6\x96\x87"
         "abc\r\n",
         u"UTF-8", kCmdEncodingAnsi},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("bytes" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.Encoding, CWString(row.encoding));
        const auto shows = [&](std::size_t size) {
            EXPECT_EQ(page.ByteCount, static_cast<std::int32_t>(size));
            EXPECT_EQ(ByteCountText(), FormatLargeCount(static_cast<std::int64_t>(size)) + u"字节");
        };
        shows(row.bytes.size());

        Press(Qt::Key_End, Qt::ControlModifier);
        Type("x中");
        if (row.choice != 0) {
            window->OnMenuCommand(nullptr, 0, row.choice);
            PumpMessages();
        }
        const std::int32_t beforeSave = page.ByteCount;
        Press(Qt::Key_S, Qt::ControlModifier);
        const std::string saved = ReadBytes(file);
        EXPECT_NE(saved, row.bytes) << "the keys were saved";
        EXPECT_EQ(beforeSave, static_cast<std::int32_t>(saved.size())) << "before the save";
        shows(saved.size());

        // Each kind of edit moves the count by what it put in or took out.
        const struct {
            const char* edit;
            std::function<void()> run;
        } edits[] = {
            {"one more key", [&] { Type("y"); }},
            {"a wide character", [&] { Type("文"); }},
            {"backspace over it", [&] { Press(Qt::Key_Backspace); }},
            {"undo", [&] { Press(Qt::Key_Z, Qt::ControlModifier); }},
            {"redo", [&] { Press(Qt::Key_Y, Qt::ControlModifier); }},
            {"a line end", [&] { Press(Qt::Key_Return); }},
            {"the first line cut",
             [&] {
                 Press(Qt::Key_Home, Qt::ControlModifier);
                 Press(Qt::Key_End, Qt::ShiftModifier);
                 Press(Qt::Key_X, Qt::ControlModifier);
             }},
            {"pasted back twice",
             [&] {
                 Press(Qt::Key_V, Qt::ControlModifier);
                 Press(Qt::Key_V, Qt::ControlModifier);
             }},
        };
        for (const auto& edit : edits) {
            edit.run();
            const std::int32_t afterEdit = page.ByteCount;
            Press(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(afterEdit, static_cast<std::int32_t>(ReadBytes(file).size())) << "after " << edit.edit;
        }
    }
}

// A page keeps a NUL, and so does replacing all of a text through the panel:
// the save writes every byte with the one match replaced.
TEST_F(NotepadPageBytes, ReplacingAllOfATextWithANulSavesEveryByte) {
    const fs::path file = dir / "nul.txt";
    WriteBytes(file, std::string("abc\0def\r\nxyz\r\n", 14));
    rg_JiShiBenWenDang& page = Open(file);
    ASSERT_EQ(page.Editor.GetTextLength(), 14);
    Press(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(window->FindPanel.IsVisible());
    window->FindPanel.FindTextBox.SetText(u"xyz");
    window->FindPanel.ReplaceTextBox.SetText(u"XYZ");
    window->FindPanel.OnButtonClicked(&window->FindPanel.ReplaceAllButton, 0);
    PumpMessages();
    EXPECT_EQ(page.ByteCount, 14);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file), std::string("abc\0def\r\nXYZ\r\n", 14));
}

// A control character an input method commits is taken out again, and no
// key goes up after a commit: the next key's edit on the just-saved page is
// the user's, the page says so and Ctrl+S writes it.
TEST_F(NotepadPageBytes, AnEditAfterACommittedControlCharacterIsSaved) {
    const struct {
        const char* name;
        std::function<void()> edit;
        std::string saved;
    } rows[] = {
        {"Backspace", [&] { Press(Qt::Key_Backspace); }, "abc\r\nde"},
        {"Delete",
         [&] {
             Press(Qt::Key_Home);
             Press(Qt::Key_Delete);
         },
         "abc\r\nef"},
        {"Ctrl+V",
         [&] {
             rg_ui::SetClipboardText(u"xyz");
             Press(Qt::Key_V, Qt::ControlModifier);
         },
         "abc\r\ndefxyz"},
        {"Ctrl+X",
         [&] {
             Press(Qt::Key_Home, Qt::ShiftModifier);
             Press(Qt::Key_X, Qt::ControlModifier);
         },
         "abc\r\n"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("commit" + std::to_string(n++) + ".txt");
        WriteBytes(file, "abc\r\ndef");
        rg_JiShiBenWenDang& page = Open(file);
        Press(Qt::Key_End, Qt::ControlModifier);
        QInputMethodEvent commit;
        commit.setCommitString(QString(QChar(1)));
        QCoreApplication::sendEvent(Editor(), &commit);
        PumpMessages();
        EXPECT_EQ(page.Editor.GetTextUtf8(), "abc\r\ndef") << "the control character is taken out";
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(page.State, kDocumentUnmodified);

        row.edit();
        EXPECT_EQ(page.State, kDocumentModified);
        EXPECT_EQ(window->StatusBar.GetPartText(1), DocumentStateText(kDocumentModified));
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), row.saved);
        EXPECT_EQ(page.State, kDocumentUnmodified);
    }
    rg_ui::SetClipboardText(CWString());
}

// A chosen line end is written throughout by the save, also after an undo
// took its conversion back: the count says what the save writes, through
// the undo and the keys after it.
TEST_F(NotepadPageBytes, TheCountIsWhatTheSaveWritesAfterAChosenLineEndsConversionIsUndone) {
    const struct {
        const char* name;
        std::string bytes;
        int choice;
        std::string saved; // with "x" typed at the end
    } rows[] = {
        {"UTF-8, CR LF made LF", "a\r\nb\r\n", kCmdLineEndUnix, "a\nb\nx"},
        {"UTF-8, LF made CR LF", "a\nb\n", kCmdLineEndWin, "a\r\nb\r\nx"},
        {"GBK, CR LF made CR", "\xD6\xD0\r\n\xCE\xC4\r\n", kCmdLineEndMac, "\xD6\xD0\r\xCE\xC4\rx"},
        {"ASCII, mixed line ends made CR", "a\r\nb\nc\r\nd\r", kCmdLineEndMac, "a\rb\rc\rd\rx"},
        {"UTF-16LE with its mark, CR LF made LF",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0b\0\r\0\n\0",
                     14),
         kCmdLineEndUnix,
         std::string("\xFF\xFE"
                     "a\0\n\0b\0\n\0x\0",
                     12)},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("ends" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& page = Open(file);
        const std::string read = page.Editor.GetTextUtf8();
        const auto shows = [&](std::size_t size) {
            EXPECT_EQ(page.ByteCount, static_cast<std::int32_t>(size));
            EXPECT_EQ(ByteCountText(), FormatLargeCount(static_cast<std::int64_t>(size)) + u"字节");
        };
        const std::size_t written = row.saved.size() - (row.bytes[0] == '\xFF' ? 2 : 1);
        window->OnMenuCommand(nullptr, 0, row.choice);
        PumpMessages();
        shows(written);
        Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(page.Editor.GetTextUtf8(), read) << "the undo took the conversion back";
        shows(written);
        Press(Qt::Key_End, Qt::ControlModifier);
        Type("x");
        shows(row.saved.size());
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), row.saved);
        shows(row.saved.size());
    }
}

// Pieces with line ends put in or taken out while a line end is chosen and
// its conversion undone: the count still says what the save writes, also
// where a piece joins or splits a CR LF.
TEST_F(NotepadPageBytes, TheCountFollowsEditsWithLineEndsWhileALineEndIsChosen) {
    constexpr unsigned kDeleteRange = 2645;
    const struct {
        const char* name;
        std::string bytes;
        int choice;
        std::function<void(rg_JiShiBenWenDang&)> edit;
    } rows[] = {
        {"Enter at the end", "a\r\nb\r\nc", kCmdLineEndUnix,
         [&](rg_JiShiBenWenDang&) {
             Press(Qt::Key_End, Qt::ControlModifier);
             Press(Qt::Key_Return);
         }},
        {"Backspace over a CR LF", "a\r\nb\r\nc", kCmdLineEndUnix,
         [&](rg_JiShiBenWenDang& page) {
             page.Editor.SendEditor(SCI_SETSEL, 3, 3);
             Press(Qt::Key_Backspace);
         }},
        {"mixed line ends put in", "a\r\nb\r\nc", kCmdLineEndUnix,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 1, "p\r\nq\rr\ns"); }},
        {"mixed line ends put in, LF made CR LF", "a\nb\nc", kCmdLineEndWin,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 1, "p\r\nq\rr\ns"); }},
        {"a range with line ends taken out", "a\r\nb\r\nc", kCmdLineEndMac,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(kDeleteRange, 1, 4); }},
        {"a letter put between CR and LF", "a\r\nb\r\nc", kCmdLineEndUnix,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 2, "z"); }},
        {"the CR of a CR LF taken out", "a\r\nb\r\nc", kCmdLineEndUnix,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(kDeleteRange, 1, 1); }},
        {"an LF put after a lone CR", "a\rb\rc", kCmdLineEndWin,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 2, "\nq"); }},
        {"a CR put before an LF", "a\nb\nc", kCmdLineEndWin,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 1, "q\r"); }},
        {"GBK, mixed line ends put in", "\xD6\xD0\r\n\xCE\xC4\r\n", kCmdLineEndMac,
         [](rg_JiShiBenWenDang& page) { page.Editor.SendEditor(SCI_INSERTTEXT, 0, "p\r\nq\nr"); }},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("edits" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.bytes);
        rg_JiShiBenWenDang& page = Open(file);
        const std::string read = page.Editor.GetTextUtf8();
        window->OnMenuCommand(nullptr, 0, row.choice);
        PumpMessages();
        Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(page.Editor.GetTextUtf8(), read) << "the undo took the conversion back";
        row.edit(page);
        PumpMessages();
        ASSERT_EQ(page.State, kDocumentModified);
        const std::int32_t count = page.ByteCount;
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(count, static_cast<std::int32_t>(ReadBytes(file).size())) << ReadBytes(file);
    }
}

// U+FFFE and U+FFFF (a UTF-16 file read in the other byte order is full of
// them) are one character each: the arrow keys step over them whole, a
// caret put inside one (as a reload keeps the caret's place) leaves it
// before a key types, Backspace and Delete take each whole, and the count is
// what the save writes.
TEST_F(NotepadPageBytes, UFFFEAndUFFFFAreWholeCharactersForTheCaretAndTheKeys) {
    const fs::path file = dir / "nonchar.txt";
    WriteBytes(file, std::string("\xFF\xFE"
                                 "a\0\xFE\xFF\xFF\xFF"
                                 "b\0",
                                 10));
    rg_JiShiBenWenDang& page = Open(file);
    ASSERT_EQ(page.Editor.GetText(), u"a\uFFFE\uFFFFb");
    const auto caret = [&] { return page.Editor.GetCurrentPos(); };
    const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        std::vector<int> stops;
        for (int i = 0; i < 4; ++i) {
            Press(key, modifiers);
            stops.push_back(caret());
        }
        return stops;
    };
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(walk(Qt::Key_Right), (std::vector<int>{1, 4, 7, 8}));
    EXPECT_EQ(walk(Qt::Key_Left), (std::vector<int>{7, 4, 1, 0}));
    EXPECT_EQ(walk(Qt::Key_Right, Qt::ShiftModifier), (std::vector<int>{1, 4, 7, 8}));
    EXPECT_EQ(page.Editor.GetSelectedText(), u"a\uFFFE\uFFFFb");

    // Inside U+FFFF, then a key: it types beside the character, not in it.
    for (const int inside : {5, 6}) {
        page.Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(inside), inside);
        Type("x");
        Press(Qt::Key_Backspace);
        EXPECT_EQ(page.Editor.GetText(), u"a\uFFFE\uFFFFb") << inside;
    }
    page.Editor.SendEditor(SCI_SETSEL, 5, 5);
    PumpMessages();
    EXPECT_TRUE(caret() == 4 || caret() == 7) << caret();

    // Backspace after U+FFFE and Delete before U+FFFF take each whole.
    page.Editor.SendEditor(SCI_SETSEL, 4, 4);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(page.Editor.GetText(), u"a\uFFFFb");
    Press(Qt::Key_Delete);
    EXPECT_EQ(page.Editor.GetText(), u"ab");
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(page.Editor.GetText(), u"a\uFFFE\uFFFFb");
    // Shift+Delete cuts the selection: with none it takes nothing.
    page.Editor.SendEditor(SCI_SETSEL, 4, 4);
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(page.Editor.GetText(), u"a\uFFFE\uFFFFb");
    EXPECT_EQ(page.Editor.GetSelectedText(), u"");

    page.Editor.SendEditor(SCI_SETSEL, 4, 4);
    Type("y");
    const std::int32_t count = page.ByteCount;
    Press(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = ReadBytes(file);
    EXPECT_EQ(saved, std::string("\xFF\xFE"
                                 "a\0\xFE\xFF"
                                 "y\0\xFF\xFF"
                                 "b\0",
                                 12))
        << "typed between the two";
    EXPECT_EQ(count, static_cast<std::int32_t>(saved.size()));
}

// A page's text as a user's keys see it: a list of characters (CR LF, an
// emoji, U+FFFE and U+FFFF one each) and the caret an index into it.
struct KeyModel {
    std::vector<std::u16string> characters;
    int caret = 0;

    std::u16string Text(int end = -1) const {
        std::u16string text;
        for (int i = 0; i < (end < 0 ? static_cast<int>(characters.size()) : end); ++i) {
            text += characters[i];
        }
        return text;
    }
    // The caret's place in the editor's bytes (UTF-8).
    int CaretByte() const { return static_cast<int>(QString::fromStdU16String(Text(caret)).toUtf8().size()); }
};

// The bytes of a text in a page's encoding: the few characters the GBK pages hold.
std::string EncodeAs(const char* encoding, const std::u16string& text) {
    const std::string name = encoding;
    if (name == "UTF-8") {
        const QByteArray bytes = QString::fromStdU16String(text).toUtf8();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    std::string out;
    for (const char16_t unit : text) {
        if (name == "UTF-16LE") {
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
        } else if (name == "UTF-16BE") {
            out += static_cast<char>(unit >> 8);
            out += static_cast<char>(unit & 0xFF);
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit == u'é') {
            out += "\xA8\xA6";
        } else if (unit == u'中') {
            out += "\xD6\xD0";
        } else if (unit == u'文') {
            out += "\xCE\xC4";
        } else {
            ADD_FAILURE() << "no GBK bytes for U+" << std::hex << static_cast<int>(unit);
        }
    }
    return out;
}

// At every caret place a user reaches (Ctrl+Home, then Right n times) of
// small pages in each encoding read: Backspace, Delete, Shift+Delete without
// a selection, a typed letter and an input method's commit each do what
// they say to the text and the caret, one Ctrl+Z gives the page back, and at
// the caret's second byte Ctrl+S writes the text in the page's encoding.
TEST_F(NotepadPageBytes, EveryKeyActsOnOneCharacterAtEveryCaretPlaceOfEachEncoding) {
    using Characters = std::vector<std::u16string>;
    // An accented first letter, then an emoji, both noncharacters, a NUL, CR LF and LF; enough
    // Chinese that UTF-8 without its mark reads as UTF-8.
    const Characters accented = {u"é", u"a",    u"😀",  u"\uFFFE", u"b",  u"\uFFFF", std::u16string(1, u'\0'),
                                 u"c", u"\r\n", u"中", u"文",     u"\n", u"z"};
    // A first line of digits, the noncharacters side by side at a line's start.
    const Characters digits = {u"1",  u"2",  u"\r\n", u"\uFFFF", u"\uFFFE",
                               u"3",  u"\n", u"é",    u"😀",      std::u16string(1, u'\0'),
                               u"中", u"文", u"x"};
    // GBK holds neither the emoji nor the noncharacters.
    const Characters accentedGbk = {u"é", u"a", u"中", std::u16string(1, u'\0'), u"c", u"\r\n", u"文", u"\n", u"z"};
    const Characters digitsGbk = {u"1", u"2", u"\r\n", u"3", u"\n", u"é", std::u16string(1, u'\0'), u"中"};
    const struct {
        const char* name;
        const char* encoding;
        std::string mark;
        Characters characters;
    } pages[] = {
        {"UTF-8, accented", "UTF-8", "", accented},
        {"UTF-8, digits", "UTF-8", "", digits},
        {"UTF-8 with its mark, digits", "UTF-8", "\xEF\xBB\xBF", digits},
        {"GBK, accented", "GBK", "", accentedGbk},
        {"GBK, digits", "GBK", "", digitsGbk},
        {"UTF-16LE with its mark, accented", "UTF-16LE", "\xFF\xFE", accented},
        {"UTF-16LE with its mark, digits", "UTF-16LE", "\xFF\xFE", digits},
        {"UTF-16BE with its mark, accented", "UTF-16BE", "\xFE\xFF", accented},
        {"UTF-16BE with its mark, digits", "UTF-16BE", "\xFE\xFF", digits},
    };
    const std::u16string typed = u"k";
    const std::u16string committed = u"中";
    const auto insert = [](KeyModel& model, const std::u16string& text) {
        model.characters.insert(model.characters.begin() + model.caret, text);
        ++model.caret;
    };
    const struct {
        const char* name;
        std::function<void()> press;
        std::function<void(KeyModel&)> model;
    } keys[] = {
        {"Backspace", [&] { Press(Qt::Key_Backspace); },
         [](KeyModel& m) {
             if (m.caret > 0) {
                 m.characters.erase(m.characters.begin() + --m.caret);
             }
         }},
        {"Delete", [&] { Press(Qt::Key_Delete); },
         [](KeyModel& m) {
             if (m.caret < static_cast<int>(m.characters.size())) {
                 m.characters.erase(m.characters.begin() + m.caret);
             }
         }},
        {"Shift+Delete", [&] { Press(Qt::Key_Delete, Qt::ShiftModifier); }, [](KeyModel&) {}},
        {"a typed letter", [&] { Type("k"); }, [&](KeyModel& m) { insert(m, typed); }},
        {"an input method's commit",
         [&] {
             QInputMethodEvent commit;
             commit.setCommitString(QString::fromStdU16String(committed));
             QCoreApplication::sendEvent(Editor(), &commit);
             PumpMessages();
         },
         [&](KeyModel& m) { insert(m, committed); }},
    };
    int n = 0;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const KeyModel read{page.characters, 0};
        const fs::path file = dir / ("keys" + std::to_string(n++) + ".txt");
        const std::string bytes = page.mark + EncodeAs(page.encoding, read.Text());
        WriteBytes(file, bytes);
        rg_JiShiBenWenDang& doc = Open(file);
        ASSERT_EQ(doc.Editor.GetText().ToU16(), read.Text()) << "the page as read";
        for (int place = 0; place <= static_cast<int>(read.characters.size()); ++place) {
            for (const auto& key : keys) {
                SCOPED_TRACE(testing::Message() << key.name << " after Right x" << place);
                Press(Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i < place; ++i) {
                    Press(Qt::Key_Right);
                }
                KeyModel model = read;
                model.caret = place;
                ASSERT_EQ(doc.Editor.GetCurrentPos(), model.CaretByte()) << "Right steps over one character";
                key.press();
                key.model(model);
                EXPECT_EQ(doc.Editor.GetText().ToU16(), model.Text());
                EXPECT_EQ(doc.Editor.GetCurrentPos(), model.CaretByte());
                if (KeyModel{read.characters, place}.CaretByte() == 2) {
                    Press(Qt::Key_S, Qt::ControlModifier);
                    EXPECT_EQ(ReadBytes(file), page.mark + EncodeAs(page.encoding, model.Text())) << "Ctrl+S";
                }
                Press(Qt::Key_Z, Qt::ControlModifier);
                ASSERT_EQ(doc.Editor.GetText().ToU16(), read.Text()) << "Ctrl+Z gives the page back";
            }
        }
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), bytes) << "the page saved back as read";
    }
}

// Several carets (a thin rectangle made with Alt+Shift+Down, or several
// selections) beside U+FFFE and U+FFFF: each key takes them whole at every
// caret, as it takes letters, Chinese and emoji, checked against a model of
// the text, the saved bytes and one Ctrl+Z.
TEST_F(NotepadPageBytes, EveryKeyTakesWholeCharactersAtSeveralCarets) {
    using Characters = std::vector<std::u16string>;
    // The page's characters with "\r\n" one each; carets are indexes into them.
    struct Model {
        Characters characters;
        std::vector<int> carets; // ascending

        std::u16string Text(int end = -1) const {
            std::u16string text;
            for (int i = 0; i < (end < 0 ? static_cast<int>(characters.size()) : end); ++i) {
                text += characters[i];
            }
            return text;
        }
        int Byte(int caret) const {
            int bytes = 0;
            for (const char16_t unit : Text(caret)) {
                bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit >= 0xD800 && unit < 0xE000 ? 2 : 3;
            }
            return bytes;
        }
        bool AtLineEnd(int caret) const {
            return caret == static_cast<int>(characters.size()) || characters[caret] == u"\r\n";
        }
    };
    const std::u16string fe = u"\uFFFE";
    const std::u16string ff = u"\uFFFF";
    const std::u16string nl = u"\r\n";
    // Rectangle rows: the caret after `column` characters of the first line,
    // then Alt+Shift+Down to each following line (the lines alike up to there).
    const struct {
        const char* name;
        const char* encoding;
        std::string mark;
        Characters characters;
        int column;              // >= 0: a rectangle over every line
        std::vector<int> carets; // otherwise several selections
        int inside = 0;          // the last put this many bytes back, inside the U+FFFE or U+FFFF before it
    } rows[] = {
        {"UTF-16LE, a rectangle after U+FFFE and U+FFFF",
         "UTF-16LE",
         "\xFF\xFE",
         {u"a", fe, u"b", nl, u"a", ff, u"b", nl, u"a", fe, u"b"},
         2,
         {}},
        {"UTF-8, a rectangle before U+FFFF and U+FFFE",
         "UTF-8",
         "",
         {u"a", ff, u"b", nl, u"a", fe, u"b", nl, u"a", ff, u"b"},
         1,
         {}},
        {"UTF-8 with its mark, several selections between and after them",
         "UTF-8",
         "\xEF\xBB\xBF",
         {u"x", ff, fe, u"y", nl, u"中", fe, u"😀", nl, u"z"},
         -1,
         {2, 7}},
        {"UTF-16LE, two carets on a line after U+FFFE",
         "UTF-16LE",
         "\xFF\xFE",
         {fe, u"a", fe, u"b", nl, u"c"},
         -1,
         {1, 3}},
        {"UTF-16LE, a caret put one byte into U+FFFE",
         "UTF-16LE",
         "\xFF\xFE",
         {u"a", ff, u"b", nl, fe, u"c"},
         -1,
         {2, 5},
         2},
        {"UTF-16LE, several selections before them",
         "UTF-16LE",
         "\xFF\xFE",
         {u"a", fe, nl, u"中", ff, ff, nl, u"c"},
         -1,
         {1, 4, 5}},
        // As before: several selections and a rectangle over letters, Chinese and emoji.
        {"UTF-8 with its mark, several selections before letters",
         "UTF-8",
         "\xEF\xBB\xBF",
         {u"a", u"中", u"b", nl, u"😀", u"c", nl, u"d"},
         -1,
         {1, 4, 6}},
        {"UTF-8 with its mark, a rectangle after letters",
         "UTF-8",
         "\xEF\xBB\xBF",
         {u"a", u"中", u"😀", u"z", nl, u"a", u"中", u"😀", u"z", nl, u"a", u"中", u"😀", u"z"},
         1,
         {}},
        {"UTF-16LE, a rectangle after Chinese",
         "UTF-16LE",
         "\xFF\xFE",
         {u"a", u"中", u"😀", u"z", nl, u"a", u"中", u"😀", u"z"},
         2,
         {}},
        {"UTF-8 with its mark, a rectangle after emoji",
         "UTF-8",
         "\xEF\xBB\xBF",
         {u"a", u"中", u"😀", u"z", nl, u"a", u"中", u"😀", u"z", nl, u"a", u"中", u"😀", u"z"},
         3,
         {}},
    };
    // Each caret's key as a model: carets ascending, each edit shifting the
    // later ones; carets that meet stand as one.
    const auto edit = [](Model& m, int removeOffset, const std::u16string* inserted) {
        int shift = 0;
        for (int& caret : m.carets) {
            caret += shift;
            if (inserted) {
                m.characters.insert(m.characters.begin() + caret, *inserted);
                ++caret;
                ++shift;
            } else if (removeOffset < 0 ? caret > 0 && m.characters[caret - 1] != u"\r\n" : !m.AtLineEnd(caret)) {
                caret += removeOffset;
                m.characters.erase(m.characters.begin() + caret);
                --shift;
            }
        }
        m.carets.erase(std::unique(m.carets.begin(), m.carets.end()), m.carets.end());
    };
    // The component types at the main caret (the last made) only, and
    // Backspace takes one character at every line of a rectangle but at the
    // main caret only of several selections; Delete takes one at every caret.
    const auto mainOnly = [](Model& m) { m.carets.erase(m.carets.begin(), m.carets.end() - 1); };
    const std::u16string typed = u"k";
    const struct {
        const char* name;
        std::function<void()> press;
        std::function<void(Model&, bool rectangle)> model;
    } keys[] = {
        {"Backspace", [&] { Press(Qt::Key_Backspace); },
         [&](Model& m, bool rectangle) {
             if (!rectangle) {
                 mainOnly(m);
             }
             edit(m, -1, nullptr);
         }},
        {"Delete", [&] { Press(Qt::Key_Delete); }, [&](Model& m, bool) { edit(m, 0, nullptr); }},
        {"Shift+Delete", [&] { Press(Qt::Key_Delete, Qt::ShiftModifier); },
         [&](Model& m, bool rectangle) {
             if (!rectangle) {
                 mainOnly(m);
             }
         }},
        {"a typed letter", [&] { Type("k"); },
         [&](Model& m, bool) {
             mainOnly(m);
             edit(m, 0, &typed);
         }},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model read{row.characters, row.carets};
        if (row.column >= 0) {
            read.carets = {row.column};
            for (int i = 0; i < static_cast<int>(read.characters.size()); ++i) {
                if (read.characters[i] == nl) {
                    read.carets.push_back(i + 1 + row.column);
                }
            }
        }
        const fs::path file = dir / ("carets" + std::to_string(n++) + ".txt");
        const std::string bytes = row.mark + EncodeAs(row.encoding, read.Text());
        WriteBytes(file, bytes);
        rg_JiShiBenWenDang& doc = Open(file);
        ASSERT_EQ(doc.Editor.GetText().ToU16(), read.Text()) << "the page as read";
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            if (row.column >= 0) {
                Press(Qt::Key_Home, Qt::ControlModifier);
                for (int i = 0; i < row.column; ++i) {
                    Press(Qt::Key_Right);
                }
                for (std::size_t i = 1; i < read.carets.size(); ++i) {
                    Press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
                }
                ASSERT_NE(doc.Editor.SendEditor(SCI_SELECTIONISRECTANGLE), 0);
            } else {
                const int first = read.Byte(read.carets[0]);
                doc.Editor.SendEditor(SCI_SETSELECTION, static_cast<std::uintptr_t>(first), first);
                for (std::size_t i = 1; i < read.carets.size(); ++i) {
                    const int at = read.Byte(read.carets[i]) - (i + 1 == read.carets.size() ? row.inside : 0);
                    doc.Editor.SendEditor(SCI_ADDSELECTION, static_cast<std::uintptr_t>(at), at);
                }
                PumpMessages();
            }
            const auto carets = [&doc] {
                std::vector<int> at;
                for (int i = 0; i < static_cast<int>(doc.Editor.SendEditor(SCI_GETSELECTIONS)); ++i) {
                    at.push_back(static_cast<int>(doc.Editor.SendEditor(SCI_GETSELECTIONNCARET, i)));
                }
                std::sort(at.begin(), at.end());
                return at;
            };
            Model model = read;
            std::vector<int> expected;
            for (const int caret : model.carets) {
                expected.push_back(model.Byte(caret));
            }
            ASSERT_EQ(carets(), expected) << "the carets made";
            key.press();
            key.model(model, row.column >= 0);
            EXPECT_EQ(doc.Editor.GetText().ToU16(), model.Text());
            expected.clear();
            for (const int caret : model.carets) {
                expected.push_back(model.Byte(caret));
            }
            EXPECT_EQ(carets(), expected) << "the carets after";
            Press(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(ReadBytes(file), row.mark + EncodeAs(row.encoding, model.Text())) << "Ctrl+S";
            Press(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(doc.Editor.GetText().ToU16(), read.Text()) << "one Ctrl+Z gives the page back";
        }
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), bytes) << "the page saved back as read";
    }
}

// A page whose text begins with U+FFFE or U+FEFF: "复制全部" puts that text
// on the clipboard unit for unit, and clipboard text beginning with one comes
// into the page whole, pasted with the keys or through "粘贴全部".
TEST_F(NotepadPageBytes, MarkLikeFirstCharactersCrossTheClipboardBothWays) {
    int answer = 0;
    rg_CaiChanLei::SetTrackHookForTests([&answer](rg_CaiChanLei&, int, int, int) { return answer; });
    const auto choose = [&](int id, const std::function<bool()>& done) {
        answer = id;
        QWidget* widget = Editor();
        ASSERT_NE(widget, nullptr);
        QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        // Released, so that the next press is no double click.
        QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        EXPECT_TRUE(WaitWithMessagesUntil(done, 5000)) << "command " << id;
    };
    struct Row {
        const char* name;
        const char* fileBytes;
        std::u16string page;
    };
    const Row rows[] = {
        {"U+FFFE read from UTF-8",
         "\xEF\xBF\xBE"
         "abc\r\n",
         u"\uFFFEabc\r\n"},
        {"U+FEFF after the UTF-8 mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "abc\r\n",
         u"\uFEFFabc\r\n"},
        {"U+FEFF before a name",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "report.txt",
         u"\uFEFFreport.txt"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = dir / ("marked" + std::to_string(n++) + ".txt");
        WriteBytes(file, row.fileBytes);
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.Editor.GetText(), CWString(row.page)) << "the page as read";
        rg_ui::SetClipboardText(u"before");
        choose(kEditorMenuCopyAll, [&] { return rg_ui::GetClipboardText() != u"before"; });
        EXPECT_EQ(rg_ui::GetClipboardText(), CWString(row.page));
    }

    // Copied and cut with the keys, from the start of the page.
    {
        const fs::path file = dir / "marked_keys.txt";
        WriteBytes(file, "\xEF\xBB\xBF\xEF\xBB\xBF"
                         "abc");
        rg_JiShiBenWenDang& page = Open(file);
        ASSERT_EQ(page.Editor.GetText(), u"\uFEFFabc");
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(rg_ui::GetClipboardText(), u"\uFEFFabc") << "Ctrl+C";
        page.Editor.SetSelection(0, 3); // U+FEFF is three bytes
        Press(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(rg_ui::GetClipboardText(), u"\uFEFF") << "Ctrl+X";
        EXPECT_EQ(page.Editor.GetText(), u"abc");
    }

    // Into a new page.
    window->OnMenuCommand(nullptr, 0, kCmdNewPage);
    PumpMessages();
    rg_JiShiBenWenDang& page = *window->CurrentDocument();
    for (const char16_t* clipboard : {u"\uFEFFxy", u"\uFFFExy", u"\uFEFF"}) {
        SCOPED_TRACE(testing::Message() << "clipboard " << CWString(clipboard).ToUtf8());
        // As another program puts it there.
        const std::u16string_view units(clipboard);
        QGuiApplication::clipboard()->setText(
            QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
        choose(kEditorMenuPasteAll, [&] { return page.Editor.GetText() == clipboard; });
        EXPECT_EQ(page.Editor.GetText(), CWString(clipboard)) << "pasted all";
        Press(Qt::Key_End, Qt::ControlModifier);
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page.Editor.GetText(), CWString(clipboard) + clipboard) << "pasted with the keys";
    }
    rg_CaiChanLei::SetTrackHookForTests({});
    rg_ui::SetClipboardText(CWString());
}

} // namespace
