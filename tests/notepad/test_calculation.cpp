// Calculation in the editor's text: typing "=" or Enter after an expression,
// and "运算选中文本" on a selection or the caret's line.
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "notepad/detail/Calculation.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "tests/notepad/FakeNotepadHost.h"
#include "tests/notepad/TypeKeys.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>

namespace {

using rg_ui::detail::ControlAccess;

// Each TEST_F gets a fresh fixture, but the rows inside one test reuse the same document and only
// reset its text, selection and save point through Start.
class CalculationTest : public testing::Test {
protected:
    // SetKeyStateForTests is cleared here so a Ctrl key faked by one test cannot make Enter look
    // Ctrl-pressed in the next.
    void TearDown() override { rg_ui::SetKeyStateForTests({}); }

    // The document holds `text` (its line ends decide LineBreak) with the
    // caret at `caret` (a byte position), as if just loaded.
    void Start(const CWString& text, int caret, int lineBreak = -1) {
        // A negative lineBreak means the text's own line ends decide it. Rows that start from an
        // empty or single-line text pass it explicitly, since there is nothing to detect.
        document.LineBreak = lineBreak >= 0 ? lineBreak : DetectLineBreakType(text);
        document.Editor.SetEolMode(EolModeOfType(document.LineBreak));
        document.Editor.SetText(text);
        // The state and the save point together make the text count as freshly loaded, so
        // SCI_GETMODIFY reads 0 until a key or a press changes it.
        document.State = kDocumentUnmodified;
        document.Editor.SetSavePoint();
        // The same value as anchor and caret gives an empty selection. Positions are UTF-8 bytes,
        // so a full-width sign counts 3.
        document.Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(caret), caret);
        PumpMessages();
        // Messages are pumped before the widget is taken and focused, so the key clicks that
        // follow reach the editor.
        widget = ControlAccess::Widget(document.Editor);
        widget->setFocus();
    }
    void TypeText(const char* utf8) {
        notepad_test::TypeKeys(widget, utf8);
    }
    void Enter(Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(widget, Qt::Key_Return, modifiers); }
    int Caret() { return document.Editor.GetCurrentPos(); }

    // Members are built in declaration order, so the host is registered before the document exists
    // and outlives it when the fixture is destroyed.
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    QWidget* widget = nullptr;
};

TEST_F(CalculationTest, TypingEqualsCalculatesTheLine) {
    struct Row {
        const char* name;
        const char16_t* text;
        int caret;
        const char* typed;
        bool equalsTicked;
        const char16_t* result;
    };
    // The "rounded" row shows the two-decimal form with the full value in brackets. In "typed in
    // the middle", the caret at 3 sits before "abc", and the calculation replaces the whole line,
    // dropping the text after it.
    const Row rows[] = {
        {"sum", u"", 0, "1+2=", true, u"1+2=3"},
        {"blanks go", u"", 0, "1 + 2 =", true, u"1+2=3"},
        {"times sign", u"3×4", 4, "=", true, u"3*4=12"},
        {"rounded", u"2/3", 3, "=", true, u"2/3=0.67(0.6666666667)"},
        {"other lines stay", u"a\r\n1+2\r\nb", 6, "=", true, u"a\r\n1+2=3\r\nb"},
        {"typed in the middle drops the rest", u"1+2abc", 3, "=", true, u"1+2=3"},
        {"full-width equals typed", u"1+2", 3, "＝", true, u"1+2＝"},
        {"full-width equals in the line counts", u"1+2＝", 6, "=", true, u"1+2=3"},
        {"no expression", u"abc", 3, "=", true, u"abc="},
        {"option not ticked", u"1+2", 3, "=", false, u"1+2="},
    };
    for (const Row& row : rows) {
        // Only the "=" option changes per row; the others keep the host's defaults.
        host.checks[kCmdCalculateOnEquals] = row.equalsTicked;
        Start(row.text, row.caret);
        TypeText(row.typed);
        EXPECT_EQ(document.Editor.GetText(), row.result) << row.name;
    }
    // The caret ends after the calculated text.
    host.checks[kCmdCalculateOnEquals] = true;
    // After "1+2=3" the caret is at byte 5, before the CR LF and "x", which stay.
    Start(u"1+2\r\nx", 3);
    TypeText("=");
    EXPECT_EQ(Caret(), 5);
    EXPECT_EQ(document.State, kDocumentModified);
}

TEST_F(CalculationTest, TypedExpressionsOfTenThousandUnitsAreLeftAlone) {
    // GetLine's text, with the typed "=" and without a line end, is 9,999 units.
    Start(u"1+2" + CWString::Repeat(u' ', 9995), 9998);
    TypeText("=");
    EXPECT_EQ(document.Editor.GetText(), u"1+2=3");
    // One more blank makes the line with its typed "=" 10,000 units, and it is not calculated:
    // nothing is trimmed, and all 10,000 bytes remain.
    Start(u"1+2" + CWString::Repeat(u' ', 9996), 9999);
    TypeText("=");
    EXPECT_EQ(document.Editor.GetTextLength(), 10000);
}

TEST_F(CalculationTest, EnterCalculatesTheLineItEnded) {
    struct Row {
        const char* name;
        const char16_t* text;
        int caret;
        int lineBreak;
        bool noNewLine;
        const char16_t* result;
        int caretAfter;
    };
    // caretAfter is a byte count. For example, "1+2=3\r\n" is 7, so the caret ends on the new
    // line. In the "middle" row, Enter between "1+2" and "*3" inserts no line end, and the whole
    // joined line is calculated.
    const Row rows[] = {
        {"end of line", u"1+2", 3, kLineBreakWindows, false, u"1+2=3\r\n", 7},
        {"end of a line with equals", u"1+2=", 4, kLineBreakWindows, false, u"1+2=3\r\n", 7},
        {"middle joins the halves", u"1+2*3", 3, kLineBreakWindows, false, u"1+2*3=7", 7},
        {"no new line wanted", u"1+2", 3, kLineBreakWindows, true, u"1+2=3", 5},
        {"unix", u"1+2", 3, kLineBreakUnix, false, u"1+2=3\n", 6},
        {"mac calculates on CR", u"1+2", 3, kLineBreakMac, false, u"1+2=3\r", 6},
        {"line start never calculates", u"1+2", 0, kLineBreakWindows, false, u"\r\n1+2", 2},
        {"empty line never calculates", u"x\r\n", 3, kLineBreakWindows, false, u"x\r\n\r\n", 5},
        {"no expression", u"abc", 3, kLineBreakWindows, false, u"abc\r\n", 5},
        {"following lines stay", u"1+2\r\nz", 3, kLineBreakWindows, false, u"1+2=3\r\n\r\nz", 7},
    };
    for (const Row& row : rows) {
        host.checks[kCmdNoNewLineAfterCalculation] = row.noNewLine;
        Start(row.text, row.caret, row.lineBreak);
        Enter();
        EXPECT_EQ(document.Editor.GetText(), row.result) << row.name;
        EXPECT_EQ(Caret(), row.caretAfter) << row.name;
    }
}

TEST_F(CalculationTest, EnterOptionsAndTheCtrlKey) {
    struct Row {
        const char* name;
        bool enterTicked;
        bool ctrlBlocks;
        bool ctrlDown;
        const char16_t* result;
    };
    const Row rows[] = {
        {"enter not ticked", false, true, false, u"1+2\r\n"},
        {"ctrl+enter blocked", true, true, true, u"1+2\r\n"},
        {"ctrl+enter allowed", true, false, true, u"1+2=3\r\n"},
        {"enter without ctrl", true, true, false, u"1+2=3\r\n"},
    };
    for (const Row& row : rows) {
        host.checks[kCmdCalculateOnEnter] = row.enterTicked;
        host.checks[kCmdNoCalculationOnCtrlEnter] = row.ctrlBlocks;
        const bool down = row.ctrlDown;
        // The faked key state reports VK_CONTROL as down only in rows that ask for it. Every other
        // key reads as up.
        rg_ui::SetKeyStateForTests([down](int key) { return key == VK_CONTROL && down ? 1 : 0; });
        Start(u"1+2", 3);
        Enter();
        EXPECT_EQ(document.Editor.GetText(), row.result) << row.name;
    }
}

TEST_F(CalculationTest, OnlyTheLastCharacterOfTheLineEndCalculates) {
    // The caret at 5 is after the CR LF. EvaluateOnKey is called directly with each half of the
    // line end, to show that only the last character of the document's own line break calculates.
    Start(u"1+2\r\n", 5);
    document.EnterAtLineStart = 0;
    document.EvaluateOnKey(u'\r');
    EXPECT_EQ(document.Editor.GetText(), u"1+2\r\n") << "CR of a CR LF pair";
    document.EvaluateOnKey(u'\n');
    EXPECT_EQ(document.Editor.GetText(), u"1+2=3\r\n");

    // In a Mac document the line end is a lone CR, so an LF does nothing and the CR calculates.
    Start(u"1+2\r", 4, kLineBreakMac);
    document.EvaluateOnKey(u'\n');
    EXPECT_EQ(document.Editor.GetText(), u"1+2\r") << "LF in a Mac document";
    document.EvaluateOnKey(u'\r');
    EXPECT_EQ(document.Editor.GetText(), u"1+2=3\r");
}

TEST_F(CalculationTest, WithoutTheNotepadWindowNothingIsTicked) {
    Start(u"1+2", 3);
    // With no host, every option reads as unticked: "=" and Enter are inserted as typed. The host
    // is registered again so the fixture ends as it began.
    SetNotepadDocumentHost(nullptr);
    TypeText("=");
    Enter();
    EXPECT_EQ(document.Editor.GetText(), u"1+2=\r\n");
    SetNotepadDocumentHost(&host);
}

TEST_F(CalculationTest, SelectionLinesAreCalculatedAndStaySelected) {
    struct Row {
        const char* name;
        const char16_t* text;
        int selStart;
        int selEnd;
        int lineBreak;
        const char16_t* result;
        int newSelStart;
        int newSelEnd;
    };
    // In "part of the text", bytes 2 to 9 cover "1+2\n2/3". The new end of 30 is 2 for "x\n", 6
    // for "1+2=3\n" and 22 for "2/3=0.67(0.6666666667)", so "\ny" stays outside the selection.
    const Row rows[] = {
        {"three lines", u"1+2\r\nabc\r\n3*4=", 0, 15, kLineBreakWindows, u"1+2=3\r\nabc\r\n3*4=12", 0, 18},
        {"part of the text", u"x\n1+2\n2/3\ny", 2, 9, kLineBreakUnix, u"x\n1+2=3\n2/3=0.67(0.6666666667)\ny", 2, 30},
        {"line end at the end of the selection stays", u"1+2\r\nz", 0, 5, kLineBreakWindows, u"1+2=3\r\nz", 0, 7},
        {"empty lines stay", u"1+1\r\n\r\n2+2", 0, 10, kLineBreakWindows, u"1+1=2\r\n\r\n2+2=4", 0, 14},
        {"again gives the same", u"1+2=3\r\n2/3=0.67(0.6666666667)", 0, 29, kLineBreakWindows,
         u"1+2=3\r\n2/3=0.67(0.6666666667)", 0, 29},
    };
    for (const Row& row : rows) {
        Start(row.text, 0, row.lineBreak);
        document.Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(row.selStart), row.selEnd);
        document.EvaluateSelection();
        EXPECT_EQ(document.Editor.GetText(), row.result) << row.name;
        EXPECT_EQ(document.Editor.GetSelectionStart(), row.newSelStart) << row.name;
        EXPECT_EQ(document.Editor.GetSelectionEnd(), row.newSelEnd) << row.name;
    }
}

// A rectangle is calculated piece by piece: the text beside it on its lines
// is not the user's and stays; a press on lines calculated already changes
// nothing and leaves the page unmodified.
TEST_F(CalculationTest, ARectangleIsCalculatedPieceByPieceAndCalculatedLinesStay) {
    constexpr unsigned kSetRectangularCaret = 2588;
    constexpr unsigned kSetRectangularAnchor = 2590;
    // The anchor at 4 is where "1+1" begins, and the caret at 15 is the end of "2+2" on the second
    // line (which starts at 8). The rectangle thus covers columns 4 to 7 on both lines, leaving
    // "9*9 " and "8*8 " outside it.
    Start(u"9*9 1+1\n8*8 2+2", 0, kLineBreakUnix);
    document.Editor.SendEditor(kSetRectangularAnchor, 4);
    document.Editor.SendEditor(kSetRectangularCaret, 15);
    ASSERT_NE(document.Editor.SendEditor(SCI_SELECTIONISRECTANGLE), 0);
    document.EvaluateSelection();
    EXPECT_EQ(document.Editor.GetText(), u"9*9 1+1=2\n8*8 2+2=4");
    document.Editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(document.Editor.GetText(), u"9*9 1+1\n8*8 2+2") << "one undo step";

    // The undo buffer is emptied after Start, so a SCI_CANUNDO of 0 shows the press added no step
    // at all, not even an empty one.
    for (const int caret : {-1, 3}) { // all of it selected, and the caret's line
        Start(u"1+1=2\n2*3=6", caret < 0 ? 0 : caret, kLineBreakUnix);
        document.Editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        if (caret < 0) {
            document.Editor.SendEditor(SCI_SETSEL, 0, 11);
        }
        document.EvaluateSelection();
        EXPECT_EQ(document.Editor.GetText(), u"1+1=2\n2*3=6") << caret;
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETMODIFY), 0) << caret;
        EXPECT_EQ(document.Editor.SendEditor(SCI_CANUNDO), 0) << caret;
    }
}

TEST_F(CalculationTest, WithoutASelectionTheCaretLineIsCalculated) {
    struct Row {
        const char* name;
        const char16_t* text;
        int caret;
        const char16_t* result;
    };
    // The caret is on the line in each row. "words are trimmed" shows that a line with no value
    // still loses its outer blanks, and the full-width row becomes ASCII with its value.
    const Row rows[] = {
        {"blanks only", u"a\r\n    \r\nb", 5, u"a\r\n    \r\nb"},
        {"words are trimmed", u"  abc  \r\nx", 1, u"abc\r\nx"},
        {"expression with leading blanks", u"  1+2", 5, u"1+2=3"},
        {"full-width", u"１＋２＝", 0, u"1+2=3"},
        {"second line", u"a\r\n10/4=", 3, u"a\r\n10/4=2.5"},
    };
    for (const Row& row : rows) {
        Start(row.text, row.caret);
        document.EvaluateSelection();
        EXPECT_EQ(document.Editor.GetText(), row.result) << row.name;
    }
    // A line with no value that trimming does not change leaves the page as
    // it was: unmodified, nothing to undo.
    for (const int caret : {1, 7}) {
        Start(u"abc\r\n1/0", caret);
        document.Editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        document.EvaluateSelection();
        EXPECT_EQ(document.Editor.GetText(), u"abc\r\n1/0") << caret;
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETMODIFY), 0) << caret;
        EXPECT_EQ(document.Editor.SendEditor(SCI_CANUNDO), 0) << caret;
    }
    // Without the notepad window the document still calculates.
    SetNotepadDocumentHost(nullptr);
    // EvaluateSelection does not read the menu checks, so with no host the caret's line is still
    // calculated.
    Start(u"2*3", 0);
    document.EvaluateSelection();
    EXPECT_EQ(document.Editor.GetText(), u"2*3=6");
    SetNotepadDocumentHost(&host);
}

// A line whose value is costly to write: its calculation fits a press, its
// calculation and the editor's work of writing its value of some 190,000
// digits do not. "=", Enter and F2 on the caret's line pay for the writing
// as the selection's lines do: the line stays as it was, and the status says
// the press stopped.
TEST_F(CalculationTest, AValueTooCostlyToWriteIsNotWrittenByAKeyNorOnTheCaretLine) {
    // The line's value has some 190,000 digits, while each appended term is worth 0 but costs
    // about a million units of work.
    CWString line = u"9^99999+0.001";
    for (int i = 0; i < 95; ++i) {
        line += u"+7^60000\\9^99999"; // 0, each costing a million units or so
    }
    notepad_detail::CalculationPress alone;
    CWString calculated;
    // These asserts fix the setup the rows depend on. Calculating the line alone fits one press,
    // but adding kPressRunWork and the work of writing its UTF-8 value exceeds the budget that is
    // left. The line plus a typed character also stays under the typed length limit, so "=" and
    // Enter reach the costly path rather than being skipped for length.
    ASSERT_TRUE(notepad_detail::CalculateLine(host.evaluator, line, calculated, alone));
    const double writing =
        notepad_detail::kPressRunWork + notepad_detail::WritingWork(static_cast<double>(calculated.ToUtf8().size()));
    ASSERT_GT(writing, alone.Budget.Left()) << "the value is written within the press";
    ASSERT_LT(line.GetLength() + 1, notepad_detail::kMaxTypedExpressionLength);

    host.checks[kCmdCalculateOnEquals] = true;
    host.checks[kCmdCalculateOnEnter] = true;
    host.checks[kCmdNoNewLineAfterCalculation] = true;
    struct Row {
        const char* name;
        const char* typed; // nullptr: F2
        CWString result;
    };
    const Row rows[] = {
        {"=", "=", line + u"="},
        {"Enter", "\r", line + u"\r\n"},
        {"F2 on the caret's line", nullptr, line},
    };
    for (const Row& row : rows) {
        // The caret is put at the end of the line, so each key acts on the whole line. The text
        // compare prints only lengths, because the strings are very long.
        Start(line, line.GetLength(), kLineBreakWindows);
        if (row.typed == nullptr) {
            document.EvaluateSelection();
        } else if (*row.typed == '\r') {
            // Enter and "=" are still inserted as ordinary keys; only the calculation is skipped,
            // and the note says why.
            Enter();
        } else {
            TypeText(row.typed);
        }
        const CWString text = document.Editor.GetText();
        EXPECT_TRUE(text == row.result) << row.name << ": " << text.GetLength() << " units, not "
                                        << row.result.GetLength();
        EXPECT_EQ(document.CalculationNote, CWString(u"未运算（超出单次运算的限度）")) << row.name;
    }
}

// A press that runs out of its work or text stops: the lines before it are
// calculated, the rest stay, the status says how far it came, and the press
// is undone in one step.
TEST_F(CalculationTest, APressThatStopsSaysSoAndIsOneUndoStep) {
    CWString original;
    // There are 200 lines whose values are costly to write, followed by a cheap "1+2" the press
    // never reaches.
    for (int i = 0; i < 200; ++i) {
        original += u"9^99999+0.001\r\n";
    }
    original += u"1+2";
    Start(original, 0, kLineBreakWindows);
    document.Editor.SendEditor(SCI_SELECTALL);
    host.statusUpdates.clear();
    document.EvaluateSelection();

    // The expected text comes from running CalculateTextLines on the same input with a fresh
    // press. It stops at the same line as the document's press did, and LinesDone gives the count
    // the note must show.
    notepad_detail::CalculationPress press;
    const CWString expected = notepad_detail::CalculateTextLines(host.evaluator, original, press);
    ASSERT_TRUE(press.Stopped);
    ASSERT_GT(press.LinesDone, 0);
    EXPECT_EQ(document.Editor.GetText(), expected);
    EXPECT_TRUE(document.Editor.GetText().EndsWith(u"9^99999+0.001\r\n1+2")) << "the rest stays";
    EXPECT_EQ(document.CalculationNote, u"已运算前 " + CWString::FromUtf8(std::to_string(press.LinesDone)) +
                                            u" 行, 其余未运算（超出单次运算的限度）");
    // Among the status bar updates, one must have been requested with 1 as its argument.
    EXPECT_NE(std::find(host.statusUpdates.begin(), host.statusUpdates.end(), 1), host.statusUpdates.end());

    // One undo restores all 200 lines, so the partly finished press was recorded as a single step.
    document.Editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(document.Editor.GetText(), original) << "one undo step";

    // The next press that ends clears the note.
    Start(u"1+2", 3);
    TypeText("=");
    EXPECT_EQ(document.Editor.GetText(), u"1+2=3");
    EXPECT_EQ(document.CalculationNote, u"");
}

} // namespace
