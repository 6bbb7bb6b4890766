// The notepad document on a stand-in notepad window: its fields, its editor's
// window, the state that follows the save point, the status numbers, the key
// handlers and the filter that keeps control characters out of the text.
#include "base/CMemBlock.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "tests/notepad/FakeNotepadHost.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Upper bound for every wait in this file; a wait that reaches it fails its assertion instead of
// hanging the run.
constexpr int kDeadlineMs = 5000;
// Scintilla getter declared here because the test reads it; the document's editor is expected to
// answer 1, meaning pasted line ends are converted.
constexpr unsigned SCI_GETPASTECONVERTENDINGS = 2468;

using rg_ui::detail::ControlAccess;

// Pumps messages until `done` holds or kDeadlineMs runs out, and returns whether it held, so
// ASSERT_TRUE(WaitFor(...)) fails rather than spinning.
bool WaitFor(const std::function<bool()>& done) {
    return WaitWithMessagesUntil(done, kDeadlineMs);
}

// A document whose file has just been read: text in the editor, state 1.
void Load(rg_JiShiBenWenDang& document, const CWString& path, const CWString& text) {
    // The order mirrors a real load: the line-break type is detected from the text first, so the
    // editor's EOL mode matches the file before the text goes in.
    document.Path = path;
    document.LineBreak = DetectLineBreakType(text);
    document.Editor.SetEolMode(EolModeOfType(document.LineBreak));
    document.Editor.SetText(text);
    // State is set to unmodified before the save point so that the save-point notification already
    // finds a loaded document; an unloaded one ignores it (see AnUnloadedDocumentStaysUnloaded).
    document.State = kDocumentUnmodified;
    document.Editor.SetSavePoint();
    // Emptying the undo buffer keeps SCI_UNDO in the tests from going back past the loaded text to
    // an earlier page.
    document.Editor.SendEditor(SCI_EMPTYUNDOBUFFER);
    // Lets the notifications queued by SetText and SetSavePoint arrive before the test starts
    // checking state or status numbers.
    PumpMessages();
}

// Returns the editor's Qt widget with keyboard focus set, so QTest key clicks are delivered to the
// editor.
QWidget* Widget(rg_JiShiBenWenDang& document) {
    QWidget* widget = ControlAccess::Widget(document.Editor);
    widget->setFocus();
    return widget;
}

// Each LineBreak value maps to a line end, an Enter character, a display name and a Scintilla EOL
// mode; -1 and 3 lie outside the three named types and get the Windows and Mac values
// respectively, with an empty name.
TEST(DocumentTexts, LineEndsAndNames) {
    struct Row {
        int type;
        const char16_t* lineEnd;
        char16_t enter;
        const char16_t* name;
        int eolMode;
    };
    const Row rows[] = {
        {-1, u"\r\n", u'\n', u"", SC_EOL_CRLF},     {0, u"\r\n", u'\n', u"Win(\\r\\n)", SC_EOL_CRLF},
        {1, u"\n", u'\n', u"Unix(\\n)", SC_EOL_LF}, {2, u"\r", u'\r', u"Mac(\\r)", SC_EOL_CR},
        {3, u"\r", u'\r', u"", SC_EOL_CR},
    };
    // The host must exist before the document, since the document creates its editor on the host's
    // window when it is constructed.
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    for (const Row& row : rows) {
        document.LineBreak = row.type;
        EXPECT_EQ(document.LineEnd(), row.lineEnd) << row.type;
        EXPECT_EQ(document.EnterCharacter(), row.enter) << row.type;
        EXPECT_EQ(LineBreakTypeText(row.type), row.name) << row.type;
        EXPECT_EQ(EolModeOfType(row.type), row.eolMode) << row.type;
    }
    // The state numbers 0, 1 and 2 are kDocumentNotLoaded, kDocumentUnmodified and
    // kDocumentModified, each with its own display text.
    EXPECT_EQ(DocumentStateText(0), u"未加载");
    EXPECT_EQ(DocumentStateText(1), u"未修改");
    EXPECT_EQ(DocumentStateText(2), u"已修改");
}

// A single CR LF anywhere makes the text Windows even among bare LFs; a CR and an LF that are not
// adjacent count as Unix; a text with no line end, and the empty text, fall back to Windows.
TEST(DocumentTexts, LineBreakTypeOfAText) {
    struct Row {
        const char* name;
        const char16_t* text;
        int type;
    };
    const Row rows[] = {
        {"windows", u"a\r\nb", kLineBreakWindows},
        {"unix", u"a\nb\n", kLineBreakUnix},
        {"mac", u"a\rb\r", kLineBreakMac},
        {"mixed with one CR LF", u"a\nb\nc\r\nd\n", kLineBreakWindows},
        {"CR and LF apart", u"a\rb\nc", kLineBreakUnix},
        {"no line end", u"abc", kLineBreakWindows},
        {"empty", u"", kLineBreakWindows},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DetectLineBreakType(row.text), row.type) << row.name;
    }
}

// A fresh document has no path, UTF-8 without BOM, -1 timings and zeroed counters and flags, and
// its editor is already placed on the host window.
TEST(Document, StartsUnloadedWithItsEditorBelowTheTabHeads) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    EXPECT_EQ(document.Path, u"");
    EXPECT_EQ(document.State, kDocumentNotLoaded);
    EXPECT_EQ(document.Encoding, u"UTF-8");
    EXPECT_EQ(document.HasBom, 0);
    EXPECT_EQ(document.ReadMilliseconds, -1);
    EXPECT_EQ(document.DisplayMilliseconds, -1);
    EXPECT_EQ(document.SaveMilliseconds, -1);
    EXPECT_EQ(document.CaretPosition + document.CaretColumn + document.ByteCount + document.LineCount, 0);
    EXPECT_EQ(document.LineBreak, kLineBreakWindows);
    EXPECT_EQ(document.UnmodifiedAtKeyDown + document.ControlCharRemoved + document.EnterAtLineStart, 0);

    ASSERT_TRUE(document.Editor.HasWindow());
    EXPECT_EQ(document.Editor.GetParentControl(), &host.window);
    EXPECT_EQ(document.Editor.GetId(), 0xFFFF);
    // The editor fills the host window under its head strip: left 0, top 26, 800 wide and 500 − 26
    // = 474 high.
    EXPECT_EQ(document.Editor.GetLeft(), 0);
    EXPECT_EQ(document.Editor.GetTop(), 26);
    EXPECT_EQ(document.Editor.GetWidth(), 800);
    EXPECT_EQ(document.Editor.GetHeight(), 500 - 26);
    // Character wrapping and paste line-end conversion are set up when the editor is created.
    EXPECT_EQ(document.Editor.SendEditor(SCI_GETWRAPMODE), SC_WRAP_CHAR);
    EXPECT_EQ(document.Editor.SendEditor(SCI_GETPASTECONVERTENDINGS), 1);
    EXPECT_EQ(document.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_JiShiBenWenDang");
}

// Constructed before any host exists, the document has no editor window; CreateEditor, called once
// a host is there, builds it under the host's head height, here 40, with the same set-up.
TEST(Document, WithoutANotepadWindowTheEditorWaitsForOne) {
    rg_JiShiBenWenDang document;
    EXPECT_FALSE(document.Editor.HasWindow());
    EXPECT_EQ(document.State, kDocumentNotLoaded);

    FakeNotepadHost host;
    host.headHeight = 40;
    document.CreateEditor();
    ASSERT_TRUE(document.Editor.HasWindow());
    EXPECT_EQ(document.Editor.GetTop(), 40);
    EXPECT_EQ(document.Editor.SendEditor(SCI_GETWRAPMODE), SC_WRAP_CHAR);
}

// The document's state follows the editor's save point: leaving it marks the document modified and
// sends the host a title update with the path and state, and returning to it marks it unmodified.
TEST(Document, StateFollowsTheSavePointWhileItsEditorIsShown) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/笔记.txt", u"abc");
    // Cleared so that titles.back() below is the update the keystroke caused, not one left over
    // from Load.
    host.titles.clear();
    QWidget* widget = Widget(document);

    QTest::keyClick(widget, Qt::Key_X);
    // The key click reaches the document through queued notifications, so the state change is
    // waited for rather than read at once.
    ASSERT_TRUE(WaitFor([&] { return document.State == kDocumentModified; }));
    ASSERT_FALSE(host.titles.empty());
    EXPECT_EQ(host.titles.back().first, u"/tmp/笔记.txt");
    EXPECT_EQ(host.titles.back().second, kDocumentModified);

    // Undo goes back to the save point and the state is already unmodified when the call returns,
    // with no wait.
    document.Editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(document.State, kDocumentUnmodified);
    EXPECT_EQ(host.titles.back().second, kDocumentUnmodified);
    EXPECT_FALSE(host.statusUpdates.empty());

    // A hidden editor (another tab is current) leaves the state alone.
    document.Editor.Hide();
    // While the editor is hidden, leaving the save point changes nothing.
    document.Editor.ReplaceSelection(u"y");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    document.Editor.Show();
    // Once shown again, undoing the hidden "y" returns to the save point, and typing "z" then
    // leaves it and marks the document modified.
    document.Editor.SendEditor(SCI_UNDO);
    document.Editor.ReplaceSelection(u"z");
    EXPECT_EQ(document.State, kDocumentModified);

    // Save point reached from another editor is not this document's.
    rg_QiaolunHuoHuaBianJiKuang1 other;
    // Save-point events carry their sender; only the document's own editor counts.
    document.OnSavePointReached(&other);
    EXPECT_EQ(document.State, kDocumentModified);
    document.OnSavePointReached(&document.Editor);
    EXPECT_EQ(document.State, kDocumentUnmodified);
}

// A document that was never loaded (state 0) ignores the save point: no title updates, and the
// status counters stay at zero even though the editor holds one line of text.
TEST(Document, AnUnloadedDocumentStaysUnloaded) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    document.Editor.SetText(u"新页");
    document.Editor.SetSavePoint();
    document.Editor.ReplaceSelection(u"x");
    document.Editor.SendEditor(SCI_UNDO);
    PumpMessages();
    EXPECT_EQ(document.State, kDocumentNotLoaded);
    EXPECT_TRUE(host.titles.empty());
    EXPECT_EQ(document.LineCount, 0);
}

// "第一行\r\nab" is three 3-byte UTF-8 characters (9 bytes) plus CR LF (2) plus "ab" (2) = 13 bytes
// on 2 lines.
TEST(Document, StatusNumbersFollowContentAndCaretUpdates) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/a.txt", u"第一行\r\nab");
    ASSERT_TRUE(WaitFor([&] { return document.LineCount == 2; }));
    EXPECT_EQ(document.ByteCount, 13);

    // A caret move alone refreshes position and column only.
    document.LineCount = 99;
    host.statusUpdates.clear();
    document.Editor.SendEditor(SCI_SETSEL, 12, 12);
    ASSERT_TRUE(WaitFor([&] { return document.CaretPosition == 12; }));
    EXPECT_EQ(document.CaretColumn, 1);
    EXPECT_EQ(document.LineCount, 99);
    ASSERT_FALSE(host.statusUpdates.empty());
    EXPECT_EQ(host.statusUpdates.back(), 0);

    // Another editor's updates are not this document's.
    rg_QiaolunHuoHuaBianJiKuang1 other;
    // Updates sent by another editor are ignored, while the document's own content update recounts
    // the lines synchronously, back to 2.
    document.OnContentChanged(&other);
    document.OnCaretChanged(&other);
    EXPECT_EQ(document.LineCount, 99);
    document.OnContentChanged(&document.Editor);
    EXPECT_EQ(document.LineCount, 2);
}

// On key down the document records whether it was unmodified and whether Enter was pressed with
// the caret at the start of a line.
TEST(Document, KeyDownNotesEnterAtLineStartAndTheUnmodifiedState) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/a.txt", u"ab\r\ncd");
    struct Row {
        const char* name;
        int caret;
        int key;
        int enterAtLineStart;
    };
    const Row rows[] = {
        {"enter at the start of line 2", 4, VK_RETURN, 1},
        {"enter in the middle", 5, VK_RETURN, 0},
        {"enter at the start of the text", 0, VK_RETURN, 1},
        {"enter at the end of line 1", 2, VK_RETURN, 0},
        {"other keys leave the flag", 4, 'A', 0},
    };
    for (const Row& row : rows) {
        document.Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(row.caret), row.caret);
        document.OnEditorKeyDown(&document.Editor, row.key);
        EXPECT_EQ(document.EnterAtLineStart, row.enterAtLineStart) << row.name;
        // Every row runs on the freshly loaded, unmodified document, so the flag is 1 each time.
        EXPECT_EQ(document.UnmodifiedAtKeyDown, 1) << row.name;
    }
    // A key pressed in a modified document clears UnmodifiedAtKeyDown.
    document.State = kDocumentModified;
    document.OnEditorKeyDown(&document.Editor, 'A');
    EXPECT_EQ(document.UnmodifiedAtKeyDown, 0);
    rg_QiaolunHuoHuaBianJiKuang1 other;
    document.State = kDocumentUnmodified;
    // The state is unmodified again, yet the flag stays 0: the other editor's key was not taken.
    document.OnEditorKeyDown(&other, 'A');
    EXPECT_EQ(document.UnmodifiedAtKeyDown, 0) << "another editor's key";
}

// Key up hands (key, modifiers) to the host's hot keys and returns their result; VK_F1 + 1 is F2.
TEST(Document, KeyUpHandsTheKeyToTheHotKeys) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/a.txt", u"abc");
    host.hotKeyResult = 1;
    EXPECT_EQ(document.OnEditorKeyUp(&document.Editor, (VK_F1 + 1), 0), 1);
    host.hotKeyResult = 0;
    EXPECT_EQ(document.OnEditorKeyUp(&document.Editor, 'A', kModifierShift), 0);
    ASSERT_EQ(host.hotKeys.size(), 2u);
    EXPECT_EQ(host.hotKeys[0], std::make_pair((VK_F1 + 1), 0));
    EXPECT_EQ(host.hotKeys[1], std::make_pair(int{'A'}, kModifierShift));

    rg_QiaolunHuoHuaBianJiKuang1 other;
    host.hotKeyResult = 1;
    // A key from another editor returns 0 even though the host would answer 1, and is not
    // forwarded.
    EXPECT_EQ(document.OnEditorKeyUp(&other, (VK_F1 + 1), 0), 0);
    EXPECT_EQ(host.hotKeys.size(), 2u) << "another editor's key goes nowhere";

    // Typed in the editor: the key goes up there and reaches the hot keys.
    QTest::keyClick(Widget(document), Qt::Key_F3);
    ASSERT_FALSE(host.hotKeys.empty());
    EXPECT_EQ(host.hotKeys.back(), std::make_pair((VK_F1 + 2), 0));
}

// A hot key typed quickly: the hand often lets Ctrl go a few milliseconds
// before the letter, so the letter's key-up carries no Ctrl of its own.
TEST(Document, HotKeyKeepsTheModifiersItsKeyWentDownWith) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/a.txt", u"abc");
    QWidget* widget = Widget(document);
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Step {
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers; // as the event carries them
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        int modifiers; // what the hot keys get with the letter
    };
    // In each row the letter S must reach the hot keys with the modifiers held when it went down,
    // even if its release carries none.
    const Row rows[] = {
        {"ctrl_up_after_the_letter",
         {{true, Qt::Key_Control, kNone}, {true, Qt::Key_S, kCtrl}, {false, Qt::Key_S, kCtrl},
          {false, Qt::Key_Control, kCtrl}},
         kModifierCtrl},
        {"ctrl_up_before_the_letter",
         {{true, Qt::Key_Control, kNone}, {true, Qt::Key_S, kCtrl}, {false, Qt::Key_Control, kCtrl},
          {false, Qt::Key_S, kNone}},
         kModifierCtrl},
        {"ctrl_shift_both_up_first",
         {{true, Qt::Key_Control, kNone}, {true, Qt::Key_Shift, kCtrl}, {true, Qt::Key_S, kCtrlShift},
          {false, Qt::Key_Shift, kCtrlShift}, {false, Qt::Key_Control, kCtrl}, {false, Qt::Key_S, kNone}},
         kModifierCtrl | kModifierShift},
        {"plain_letter_after_a_chord", {{true, Qt::Key_S, kNone}, {false, Qt::Key_S, kNone}}, 0},
    };
    // The rows share one widget and run in order; the last row checks that a plain S after the
    // Ctrl+Shift chord gets 0, so the modifiers remembered from the chord do not carry over.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.hotKeys.clear();
        for (const Step& step : row.steps) {
            // Events are sent directly and synchronously, so each one carries exactly the
            // modifiers listed in its step.
            QKeyEvent event(step.press ? QEvent::KeyPress : QEvent::KeyRelease, step.key, step.modifiers);
            QCoreApplication::sendEvent(widget, &event);
        }
        PumpMessages();
        // The modifier keys' own key-ups may be recorded as entries too, so the S entry is
        // searched for.
        const auto letter = std::find_if(host.hotKeys.begin(), host.hotKeys.end(),
                                         [](const std::pair<int, int>& k) { return k.first == 'S'; });
        ASSERT_NE(letter, host.hotKeys.end());
        EXPECT_EQ(letter->second, row.modifiers);
    }
}

// Ctrl+F arriving as a control character: the insert check turns it into a space, EvaluateOnKey
// takes it out again, and key-up restores the save point because the document was unmodified at
// key down.
TEST(Document, ControlCharacterTypedWithAHotKeyLeavesTextAndStateAlone) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"/tmp/a.txt", u"abc");
    document.Editor.SendEditor(SCI_SETSEL, 3, 3);

    // What the component does with Ctrl+F when it passes it on as a character.
    document.OnEditorKeyDown(&document.Editor, 'F');
    document.Editor.ReplaceSelection(CWString(u"\x06"));
    EXPECT_EQ(document.Editor.GetText(), u"abc ") << "the insert check made it a space";
    EXPECT_EQ(document.State, kDocumentModified);
    // 6 is the code of the inserted character; removing it brings the text back to "abc" and sets
    // ControlCharRemoved.
    document.EvaluateOnKey(6);
    EXPECT_EQ(document.Editor.GetText(), u"abc");
    EXPECT_EQ(document.ControlCharRemoved, 1);
    // Key-up sets the save point again, clears the flag, updates the title and still forwards
    // Ctrl+F to the hot keys.
    EXPECT_EQ(document.OnEditorKeyUp(&document.Editor, 'F', kModifierCtrl), 1);
    EXPECT_EQ(document.State, kDocumentUnmodified) << "the save point is set again";
    EXPECT_EQ(document.ControlCharRemoved, 0);
    EXPECT_EQ(host.titles.back().second, kDocumentUnmodified);
    EXPECT_EQ(host.hotKeys.back(), std::make_pair(int{'F'}, kModifierCtrl));

    // In a modified document the text is unchanged and the state stays 2.
    document.Editor.ReplaceSelection(u"d");
    document.OnEditorKeyDown(&document.Editor, 'F');
    document.Editor.ReplaceSelection(CWString(u"\x06"));
    document.EvaluateOnKey(6);
    document.OnEditorKeyUp(&document.Editor, 'F', kModifierCtrl);
    EXPECT_EQ(document.Editor.GetText(), u"abcd");
    EXPECT_EQ(document.State, kDocumentModified);

    // The whole key press, from the keyboard.
    Load(document, u"/tmp/a.txt", u"abc");
    document.Editor.SendEditor(SCI_SETSEL, 3, 3);
    host.hotKeys.clear();
    QTest::keyClick(Widget(document), Qt::Key_F, Qt::ControlModifier);
    PumpMessages();
    EXPECT_EQ(document.Editor.GetText(), u"abc");
    EXPECT_EQ(document.State, kDocumentUnmodified);
    // Ctrl goes up after F, as its own key.
    EXPECT_NE(std::find(host.hotKeys.begin(), host.hotKeys.end(), std::make_pair(int{'F'}, kModifierCtrl)),
              host.hotKeys.end());
}

// Only a one-unit insert that is a control character other than CR or LF is changed: a typed Tab
// becomes a space, while a paste containing a tab is kept.
TEST(Document, OnlyASingleControlCharacterBecomesASpace) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    Load(document, u"", u"");
    QTest::keyClick(Widget(document), Qt::Key_Tab);
    EXPECT_EQ(document.Editor.GetText(), u" ") << "Tab with nothing selected inserts a space";

    rg_ui::SetClipboardText(u"a\tb");
    document.Editor.SendEditor(SCI_PASTE);
    EXPECT_EQ(document.Editor.GetText(), u" a\tb") << "pasted tabs stay";
    rg_ui::SetClipboardText(CWString());

    struct Row {
        const char* name;
        int length;
        const char16_t* text;
        int changed;
    };
    // FilterControlInsertion returns 1 only for the tab and escape rows; CR, LF, a letter, a
    // two-unit "\t\t" and a one-unit length with empty text all return 0.
    const Row rows[] = {
        {"tab", 1, u"\t", 1},   {"escape", 1, u"\x1b", 1},    {"CR", 1, u"\r", 0},         {"LF", 1, u"\n", 0},
        {"letter", 1, u"a", 0}, {"two bytes", 2, u"\t\t", 0}, {"unknown text", 1, u"", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(document.FilterControlInsertion(&document.Editor, row.length, row.text), row.changed) << row.name;
    }
    rg_QiaolunHuoHuaBianJiKuang1 other;
    // An insert reported by another editor is not filtered.
    EXPECT_EQ(document.FilterControlInsertion(&other, 1, u"\t"), 0);
}

// A stream round trip restores every field, including the editor's Reserved number, while Equals
// holds only for the very same object.
TEST(Document, StreamsItsFieldsAndEqualsOnlyItself) {
    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
    document.Path = u"/tmp/文档.txt";
    document.State = kDocumentModified;
    document.Encoding = u"UTF-16BE";
    document.HasBom = 1;
    document.ReadMilliseconds = 5;
    document.DisplayMilliseconds = 6;
    document.SaveMilliseconds = 7;
    document.CaretPosition = 8;
    document.CaretColumn = 9;
    document.ByteCount = 10;
    document.LineCount = 11;
    document.LineBreak = kLineBreakMac;
    document.UnmodifiedAtKeyDown = 1;
    document.ControlCharRemoved = 1;
    document.EnterAtLineStart = 1;
    // Set so the round trip also shows that the editor's number is streamed inside the document's
    // data.
    document.Editor.Reserved = 3;

    CMemBlock bytes;
    ObjectStream out = ObjectStream::Writer(bytes);
    document.SaveToStream(out);
    rg_JiShiBenWenDang loaded;
    // The reader reads back exactly the bytes the writer produced; IsGood confirms that loading
    // hit no stream error.
    ObjectStream in = ObjectStream::Reader(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
    loaded.LoadFromStream(in);
    ASSERT_TRUE(in.IsGood());
    EXPECT_EQ(loaded.Path, document.Path);
    EXPECT_EQ(loaded.Editor.Reserved, 3);
    EXPECT_EQ(loaded.State, kDocumentModified);
    EXPECT_EQ(loaded.Encoding, u"UTF-16BE");
    EXPECT_EQ(loaded.HasBom, 1);
    EXPECT_EQ(loaded.ReadMilliseconds, 5);
    EXPECT_EQ(loaded.DisplayMilliseconds, 6);
    EXPECT_EQ(loaded.SaveMilliseconds, 7);
    EXPECT_EQ(loaded.CaretPosition, 8);
    EXPECT_EQ(loaded.CaretColumn, 9);
    EXPECT_EQ(loaded.ByteCount, 10);
    EXPECT_EQ(loaded.LineCount, 11);
    EXPECT_EQ(loaded.LineBreak, kLineBreakMac);
    EXPECT_EQ(loaded.UnmodifiedAtKeyDown + loaded.ControlCharRemoved + loaded.EnterAtLineStart, 3);

    EXPECT_TRUE(document.Equals(&document));
    EXPECT_FALSE(loaded.Equals(&document)) << "every field equal but the editor, which is another object";
    // Clone copies the fields (Path is checked) but, like the loaded copy, is not Equal to the
    // original.
    std::unique_ptr<rg_JiShiBenWenDang> clone(document.Clone());
    EXPECT_EQ(clone->Path, document.Path);
    EXPECT_FALSE(clone->Equals(&document));
}

} // namespace
