// F2, its Ctrl+Z and Ctrl+Y, and a conversion of every line end, in the
// notepad window the program opens on a real X server while a screen reader
// listens (the AT-SPI bus up, the program's accessibility on): no key costs
// many of the press's budgets measured in the same run (a cost that grows
// with each change told, far past what other programs' load can add; the
// figures are printed), and what the reader was told of the changes,
// applied to its copy of the text, gives the page's text, which the
// editor's accessible text also is.
#include "base/ui/detail/WindowBridge.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/detail/Calculation.h"
#include "tests/notepad/PressOnScreen.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using notepad_test::Page;

// A change as the reader hears it: at `position` (characters), `removed`
// gave way to `inserted`.
struct Told {
    int position = 0;
    QString removed;
    QString inserted;
};

QObject* g_heard = nullptr; // whose text changes are kept
std::vector<Told> g_told;
int g_caretHeard = -1;      // the last caret the reader was told of
int g_caretWithChange = -1; // where the caret was when the last change was told

void Hear(QAccessibleEvent* event) {
    if (event->object() != g_heard) {
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        g_told.push_back({inserted->changePosition(), {}, inserted->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        g_told.push_back({removed->changePosition(), removed->textRemoved(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        g_told.push_back({updated->changePosition(), updated->textRemoved(), updated->textInserted()});
        // The bridge tells the caret with the change, read from the editor.
        if (QAccessibleTextInterface* text = event->accessibleInterface()->textInterface()) {
            g_caretWithChange = text->cursorPosition();
        }
        break;
    }
    case QAccessible::TextCaretMoved:
        g_caretHeard = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    default:
        break;
    }
}

// Products with a note between each two, up to `bytes`.
std::string Sheet(std::size_t bytes) {
    const char* const notes[] = {"paid in cash", "see the receipt", "refund"};
    std::string sheet;
    for (int i = 0; sheet.size() < bytes; ++i) {
        sheet += std::to_string(1 + i % 19) + "*" + std::to_string(1 + i * 37 % 499) + "." +
                 std::to_string(10 + i * 7 % 90) + "\n" + notes[i % 3] + "\n";
    }
    return sheet;
}

class CalculationPressWhileAReaderListens : public notepad_test::CalculationPressOnScreen {
protected:
    // Before the first window: the program's accessibility looks for the
    // bus when it is first asked about.
    static void SetUpTestSuite() { bus = std::make_unique<test_support::AccessibilityBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override {
        ASSERT_TRUE(bus->IsRunning()) << bus->Error();
        notepad_test::CalculationPressOnScreen::SetUp();
        ASSERT_TRUE(notepad_test::WaitFor([] { return QAccessible::isActive(); }))
            << "the program's accessibility did not come on";
        previous = QAccessible::installUpdateHandler(Hear);
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(previous);
        g_heard = nullptr;
        g_told.clear();
        g_caretHeard = -1;
        g_caretWithChange = -1;
        notepad_test::CalculationPressOnScreen::TearDown();
    }

    static QAccessibleTextInterface* Text(rg_JiShiBenWenDang& document) {
        QAccessibleInterface* editor =
            QAccessible::queryAccessibleInterface(rg_ui::detail::ControlAccess::Widget(document.Editor));
        return editor ? editor->textInterface() : nullptr;
    }
    // The editor's accessible text, in characters as the reader counts
    // them, and from now on what the reader is told.
    std::u32string StartHearing(rg_JiShiBenWenDang& document) {
        g_heard = rg_ui::detail::ControlAccess::Widget(document.Editor);
        g_told.clear();
        QAccessibleTextInterface* text = Text(document);
        return text ? text->text(0, text->characterCount()).toStdU32String() : std::u32string();
    }
    // The reader's copy with what it was told since, and the accessible
    // text, are the page's text.
    void ExpectReaderHasThePage(rg_JiShiBenWenDang& document, std::u32string& copy, const std::string& what) {
        for (const Told& told : g_told) {
            const std::u32string removed = told.removed.toStdU32String();
            ASSERT_GE(told.position, 0) << what;
            ASSERT_LE(told.position + removed.size(), copy.size()) << what;
            ASSERT_TRUE(copy.compare(static_cast<std::size_t>(told.position), removed.size(), removed) == 0)
                << what << ": told of text taken away that was not there";
            copy.replace(static_cast<std::size_t>(told.position), removed.size(), told.inserted.toStdU32String());
        }
        const QString page = QString::fromUtf8(document.Editor.GetTextUtf8());
        EXPECT_TRUE(copy == page.toStdU32String()) << what << ": the reader's copy differs from the page";
        QAccessibleTextInterface* text = Text(document);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->text(0, text->characterCount()) == page) << what << ": the accessible text";
        g_told.clear();
    }

    static std::unique_ptr<test_support::AccessibilityBus> bus;
    QAccessible::UpdateHandler previous = nullptr;
};

std::unique_ptr<test_support::AccessibilityBus> CalculationPressWhileAReaderListens::bus;

// Pages whose values lie apart, each value a change of its own far down the
// page: F2, Ctrl+Z and Ctrl+Y each stay far within many budgets.
TEST_F(CalculationPressWhileAReaderListens, F2ItsUndoAndRedoKeepTheWindowAnsweringAndTheReaderTold) {
    const double budget = BudgetSeconds();
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"a diary of 10,000 dates, each followed by a line of notes", notepad_test::Diary(10000)},
        {"a sheet of 600 KB, products with a note between each two", Sheet(600000)},
    };
    for (const Row& row : rows) {
        rg_JiShiBenWenDang& document = Open("page.txt", row.text);
        const std::optional<std::string> whole = CalculatedWhole(row.text);
        ASSERT_TRUE(whole) << row.name << ": the page is meant to be done whole";
        const std::string& calculated = *whole;
        std::u32string copy = StartHearing(document);
        // Best of two, as the budget's worth is.
        double press = 1e9;
        double undo = 1e9;
        double redo = 1e9;
        for (int round = 0; round < 2; ++round) {
            press = std::min(press, SelectAllAndPress(document));
            if (FarOver(press, budget, std::string(row.name) + ": F2")) {
                return;
            }
            EXPECT_TRUE(document.Editor.GetTextUtf8() == calculated) << row.name;
            ExpectReaderHasThePage(document, copy, std::string(row.name) + ", F2");
            undo = std::min(undo, Key(document, Qt::Key_Z, Qt::ControlModifier));
            if (FarOver(undo, budget, std::string(row.name) + ": Ctrl+Z")) {
                return;
            }
            EXPECT_TRUE(document.Editor.GetTextUtf8() == row.text) << row.name << ": one undo step";
            ExpectReaderHasThePage(document, copy, std::string(row.name) + ", Ctrl+Z");
            redo = std::min(redo, Key(document, Qt::Key_Y, Qt::ControlModifier));
            if (FarOver(redo, budget, std::string(row.name) + ": Ctrl+Y")) {
                return;
            }
            EXPECT_TRUE(document.Editor.GetTextUtf8() == calculated) << row.name << ": one redo step";
            ExpectReaderHasThePage(document, copy, std::string(row.name) + ", Ctrl+Y");
            Key(document, Qt::Key_Z, Qt::ControlModifier);
            ExpectReaderHasThePage(document, copy, std::string(row.name) + ", Ctrl+Z again");
        }
        std::printf("%s: F2 %.3f s, Ctrl+Z %.3f s, Ctrl+Y %.3f s of CPU; the budget %.3f s\n", row.name, press, undo,
                    redo, budget);
        window.CloseAllDocuments(0);
    }
}

// Every line end converted through the menu (one change per line) and the
// undo of it: far within many budgets, and the reader told.
TEST_F(CalculationPressWhileAReaderListens, ConvertingEveryLineEndKeepsTheWindowAnsweringAndTheReaderTold) {
    const double budget = BudgetSeconds();
    const std::string text = notepad_test::Diary(10000);
    rg_JiShiBenWenDang& document = Open("ends.txt", text);
    ASSERT_EQ(document.LineBreak, kLineBreakUnix);
    std::u32string copy = StartHearing(document);
    const double start = test_support::ThreadSpentNow().Cpu;
    window.OnMenuCommand(nullptr, 0, kCmdLineEndWin);
    PumpMessages();
    const double convert = test_support::ThreadSpentNow().Cpu - start;
    if (FarOver(convert, budget, "the conversion")) {
        return;
    }
    const std::string converted = document.Editor.GetTextUtf8();
    EXPECT_EQ(std::count(converted.begin(), converted.end(), '\r'), 20000);
    ExpectReaderHasThePage(document, copy, "converted");
    const double undo = Key(document, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document.Editor.GetTextUtf8() == text);
    ExpectReaderHasThePage(document, copy, "undone");
    std::printf("20,000 line ends: converted %.3f s, undone %.3f s of CPU; the budget %.3f s\n", convert, undo, budget);
    FarOver(undo, budget, "the undo");
}

// A conversion is told once, from the first line end it changes, with the
// caret where it stays: not where the converted text, put in before the
// old goes, left it for a moment.
TEST_F(CalculationPressWhileAReaderListens, AConversionIsToldWithTheCaretWhereItStays) {
    rg_JiShiBenWenDang& document = Open("caret.txt", "甲\n乙丙\n丁\n");
    document.Editor.SendEditor(SCI_GOTOPOS, 7); // after 乙
    PumpMessages();
    std::u32string copy = StartHearing(document);
    window.OnMenuCommand(nullptr, 0, kCmdLineEndWin);
    PumpMessages();
    ASSERT_EQ(g_told.size(), 1u) << "told once";
    EXPECT_EQ(g_told[0].position, 1);
    ExpectReaderHasThePage(document, copy, "converted");
    EXPECT_EQ(document.Editor.GetCurrentPos(), 8) << "still after 乙";
    EXPECT_EQ(g_caretWithChange, 4) << "甲, CR, LF and 乙 before it";
    EXPECT_EQ(g_caretHeard, 4);
}

// Typing and deleting a character are told one by one, as they come.
TEST_F(CalculationPressWhileAReaderListens, TypingIsToldAsItComes) {
    rg_JiShiBenWenDang& document = Open("typed.txt", "甲乙\n1+1\n");
    std::u32string copy = StartHearing(document);
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_X);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].position, 7);
    EXPECT_TRUE(g_told[0].inserted == QStringLiteral("x"));
    ExpectReaderHasThePage(document, copy, "typed");
    Key(document, Qt::Key_Backspace);
    Key(document, Qt::Key_Backspace);
    ASSERT_EQ(g_told.size(), 2u) << "each key told apart";
    ExpectReaderHasThePage(document, copy, "deleted");
    EXPECT_EQ(document.Editor.GetTextUtf8(), "甲乙\n1+1");
}

// Changes far apart on a page of letters of one to four bytes, each told at
// the characters before it whatever was changed before or across the place
// the last one was told at, undone, redone, done by the program to the
// whole page, or the file read again; the caret the reader hears of and the
// line it asks for stand where the editor's caret is.
TEST_F(CalculationPressWhileAReaderListens, ChangesAnywhereAreToldAtTheirPlace) {
    rg_JiShiBenWenDang& document = Open("places.txt", "甲乙丙\nsecond é line\n😀 third\nfourth line\n");
    std::u32string copy = StartHearing(document);
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    const auto expectCaretHeard = [&](const std::string& what) {
        QAccessibleTextInterface* text = Text(document);
        ASSERT_NE(text, nullptr);
        const std::string page = document.Editor.GetTextUtf8();
        const auto caret = static_cast<std::size_t>(document.Editor.SendEditor(SCI_GETCURRENTPOS));
        const std::u32string before = QString::fromUtf8(page.substr(0, caret)).toStdU32String();
        EXPECT_EQ(text->cursorPosition(), static_cast<int>(before.size())) << what << ": the caret";
        EXPECT_EQ(g_caretHeard, static_cast<int>(before.size())) << what << ": the caret told";
        const std::size_t lineStart = page.rfind('\n', caret == 0 ? 0 : caret - 1);
        const std::size_t from = caret == 0 || lineStart == std::string::npos ? 0 : lineStart + 1;
        const std::size_t lineEnd = page.find('\n', caret);
        const std::string line =
            page.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - from);
        int start = -1;
        int end = -1;
        const QString heard = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        if (!line.empty()) {
            EXPECT_TRUE(heard == QString::fromUtf8(line)) << what << ": the caret's line";
            EXPECT_EQ(start, static_cast<int>(QString::fromUtf8(page.substr(0, from)).toStdU32String().size())) << what;
        }
    };
    struct Step {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    };
    const Step steps[] = {
        {"a letter at the end", {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_X, kNone}}},
        {"a letter at the start", {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Y, kNone}}},
        {"two Backspaces in the second line",
         {{Qt::Key_Down, kNone}, {Qt::Key_End, kNone}, {Qt::Key_Backspace, kNone}, {Qt::Key_Backspace, kNone}}},
        {"a Delete across a line end",
         {{Qt::Key_Down, kNone},
          {Qt::Key_Home, kNone},
          {Qt::Key_Left, Qt::ShiftModifier},
          {Qt::Key_Left, Qt::ShiftModifier},
          {Qt::Key_Delete, kNone}}},
        {"the emoji typed over", {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Z, kNone}}},
        {"a letter at the end again", {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_W, kNone}}},
        {"Ctrl+Z", {{Qt::Key_Z, Qt::ControlModifier}}},
        {"Ctrl+Z three more times",
         {{Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier}}},
        {"Ctrl+Y", {{Qt::Key_Y, Qt::ControlModifier}}},
        {"a letter in the middle", {{Qt::Key_Up, kNone}, {Qt::Key_T, kNone}}},
    };
    for (const Step& step : steps) {
        for (const auto& [key, modifiers] : step.keys) {
            Key(document, key, modifiers);
        }
        ExpectReaderHasThePage(document, copy, step.what);
        expectCaretHeard(step.what);
    }
    document.Editor.SetTextUtf8("第一\n😀 zwei\ndrei é\n");
    PumpMessages();
    ExpectReaderHasThePage(document, copy, "the whole page replaced");
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_X);
    ExpectReaderHasThePage(document, copy, "a letter at the end of the new page");
    expectCaretHeard("a letter at the end of the new page");
    window.OnMenuCommand(nullptr, 0, kCmdLineEndWin);
    PumpMessages();
    ExpectReaderHasThePage(document, copy, "every line end converted");
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_Backspace);
    Key(document, Qt::Key_Up);
    Key(document, Qt::Key_V);
    ExpectReaderHasThePage(document, copy, "keys after the conversion");
    expectCaretHeard("keys after the conversion");
    Key(document, Qt::Key_Z, Qt::ControlModifier);
    Key(document, Qt::Key_Z, Qt::ControlModifier);
    Key(document, Qt::Key_Z, Qt::ControlModifier);
    ExpectReaderHasThePage(document, copy, "the conversion undone");
    expectCaretHeard("the conversion undone");
    // The file read again, then read again in the system's code page: each
    // a document of its own in the same editor, told as the whole text
    // replaced, with no need for the reader to read the page again.
    WriteBytes(dir / "places.txt", "ε😀\n第二行 ü\n");
    window.OnMenuCommand(nullptr, 0, kCmdReload);
    PumpMessages();
    ExpectReaderHasThePage(document, copy, "the file read again");
    EXPECT_TRUE(copy == U"ε😀\n第二行 ü\n");
    expectCaretHeard("the file read again");
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_Up);
    Key(document, Qt::Key_End);
    Key(document, Qt::Key_S);
    ExpectReaderHasThePage(document, copy, "a letter in the file read again");
    expectCaretHeard("a letter in the file read again");
    const std::string typed = document.Editor.GetTextUtf8();
    window.OnMenuCommand(nullptr, 0, kCmdReloadAnsi);
    PumpMessages();
    ASSERT_NE(document.Editor.GetTextUtf8(), typed) << "the file read in another encoding";
    ExpectReaderHasThePage(document, copy, "the file read in the system's code page");
    expectCaretHeard("the file read in the system's code page");
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_Q);
    ExpectReaderHasThePage(document, copy, "a letter in the file read in the system's code page");
    expectCaretHeard("a letter in the file read in the system's code page");
}

} // namespace
