// F2 over a whole page and the Ctrl+Z that undoes it, in the notepad window
// the program opens, on a real X server (Xvfb, xcb), with the keys a user
// presses: pages whose values lie apart (a diary of dates and notes, values
// between words, values below a long block of plain lines) keep the window
// answering, no key costing many of the press's budgets measured in the
// same run (far past what other programs' load can add; the figures are
// printed); every value is right, the undo gives back the page as it was read, and the
// press's note in the status bar describes the page as it now is.
#include "base/ui/ScintillaMessages.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/detail/Calculation.h"
#include "tests/notepad/PressOnScreen.h"
#include "tests/notepad/WindowShot.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ThreadCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using notepad_test::CalculationPressOnScreen;
using notepad_test::Page;

double ThreadCpuSeconds() {
    return test_support::ThreadSpentNow().Cpu;
}

// Each page's values lie apart, so every value is a change of its own far
// down the page: F2 and Ctrl+Z each stay within what the press may cost.
TEST_F(CalculationPressOnScreen, SeparatedValuesKeepTheWindowAnsweringOnF2AndCtrlZ) {
    const double budget = BudgetSeconds();
    const char* const cycle[] = {"7", "42", "3.5", "-8", "n/a", "2026", "0.25", "ok", "1e3", "19.99", "x", "-0.5"};
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"a diary of 5,000 dates, each followed by a line of notes", notepad_test::Diary(5000)},
        {"16,000 lines of 1+1 alternating with x", Page(16000, [](int i) { return i % 2 ? "x" : "1+1"; })},
        {"1,000 alternating lines below 60,000 plain lines",
         Page(61000,
              [](int i) {
                  return i < 60000 ? std::string("a plain line of prose with no value in it")
                                   : std::string(i % 2 ? "x" : "12*3");
              })},
        {"1+2, then 50,000 lines of numbers and words",
         "1+2\n" + Page(50000, [&](int i) { return std::string(cycle[i % 12]); })},
    };
    for (const Row& row : rows) {
        rg_JiShiBenWenDang& document = Open("page.txt", row.text);
        const std::optional<std::string> whole = CalculatedWhole(row.text);
        ASSERT_TRUE(whole) << row.name << ": the page is meant to be done whole";
        const std::string& calculated = *whole;
        ASSERT_NE(calculated, row.text) << row.name;
        // Best of two, as the budget's worth is: the undo gives back the page.
        double press = 1e9;
        double undo = 1e9;
        for (int round = 0; round < 2; ++round) {
            press = std::min(press, SelectAllAndPress(document));
            EXPECT_EQ(document.Editor.GetTextUtf8(), calculated) << row.name;
            EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改") << row.name;
            if (FarOver(press, budget, std::string(row.name) + ": F2")) {
                return;
            }
            undo = std::min(undo, Key(document, Qt::Key_Z, Qt::ControlModifier));
            EXPECT_EQ(document.Editor.GetTextUtf8(), row.text) << row.name << ": one undo step";
            EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改") << row.name;
            if (FarOver(undo, budget, std::string(row.name) + ": Ctrl+Z")) {
                return;
            }
        }
        std::printf("%s: F2 %.3f s, Ctrl+Z %.3f s of CPU; the budget %.3f s\n", row.name, press, undo, budget);
        window.CloseAllDocuments(0);
    }
}

// A page of separated values too large for one press: the press stops
// within its budget, writing back included, and the status says where; its
// undo stays within the budget too. Weighed as the window's other press
// tests weigh a page: up to three presses, each beside the budget's worth
// measured anew, the fresh pages the kernel gives it at their own worth now.
TEST_F(CalculationPressOnScreen, APressOfTooManySeparatedValuesStopsWithinItsBudgetAndSaysSo) {
    const char* const cycle[] = {"7", "42", "3.5", "-8", "n/a", "2026", "0.25", "ok", "1e3", "19.99", "x", "-0.5"};
    const std::string text = "1+2\n" + Page(1500000, [&](int i) { return std::string(cycle[i % 12]); });
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    notepad_detail::CalculationPress whole;
    const std::string calculated =
        notepad_detail::CalculateTextLines(evaluator, CWString::FromUtf8(text), whole).ToUtf8();
    ASSERT_TRUE(whole.Stopped) << "the page is meant to be more than a press";
    const CWString note = u"已运算前 " + CWString::FromUtf8(std::to_string(whole.LinesDone)) + u" 行";

    double press = 1e9; // of the budget
    double undo = 1e9;
    for (int attempt = 0; attempt < 3 && (press > 1.0 || undo > 1.0); ++attempt) {
        const double budget = BudgetSeconds();
        const double pageSeconds = test_support::FreshPageSeconds();
        const auto own = [&](const test_support::ThreadSpent& spent) {
            return (spent.Cpu - static_cast<double>(spent.FreshPages) * pageSeconds) / budget;
        };
        rg_JiShiBenWenDang& document = Open("page.txt", text);
        Key(document, Qt::Key_A, Qt::ControlModifier);
        const test_support::ThreadSpent pressed = KeySpent(document, Qt::Key_F2);
        EXPECT_TRUE(document.Editor.GetTextUtf8() == calculated) << "the lines done are those of the press alone";
        EXPECT_TRUE(window.StatusBar.GetPartText(6).StartsWith(note)) << window.StatusBar.GetPartText(6).ToUtf8();
        if (attempt == 0) {
            // What the user sees: the values written at the top and the status bar's note.
            document.Editor.SendEditor(SCI_SETFIRSTVISIBLELINE, 0);
            PumpMessages();
            EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_press_stopped_xvfb.png"));
        }
        const test_support::ThreadSpent undone = KeySpent(document, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(document.Editor.GetTextUtf8() == text);
        std::printf("%d lines done: F2 %.3f s, Ctrl+Z %.3f s of CPU (%ld and %ld fresh pages at %.2f us); the "
                    "budget %.3f s\n",
                    whole.LinesDone, pressed.Cpu, undone.Cpu, pressed.FreshPages, undone.FreshPages, pageSeconds * 1e6,
                    budget);
        press = std::min(press, own(pressed));
        undo = std::min(undo, own(undone));
        window.CloseAllDocuments(0);
        if (FarOver(std::max(pressed.Cpu, undone.Cpu), budget, "F2 or its Ctrl+Z")) {
            break;
        }
    }
    EXPECT_LE(press, kFarOver) << "F2, of the budget's worth at best of three";
    EXPECT_LE(undo, kFarOver) << "Ctrl+Z, of the budget's worth at best of three";
}

// Another edit of many separate changes: the page's line ends converted
// through the menu (one change per line) and undone stay within the same
// budget on a page of 20,000 lines.
TEST_F(CalculationPressOnScreen, ConvertingEveryLineEndKeepsTheWindowAnswering) {
    const double budget = BudgetSeconds();
    const std::string text = Page(20000, [](int i) { return "第" + std::to_string(i) + "行 a line of notes"; });
    rg_JiShiBenWenDang& document = Open("ends.txt", text);
    ASSERT_EQ(document.LineBreak, kLineBreakUnix);
    const double start = ThreadCpuSeconds();
    window.OnMenuCommand(nullptr, 0, kCmdLineEndWin);
    PumpMessages();
    const double convert = ThreadCpuSeconds() - start;
    std::string windows = text;
    for (std::size_t at = windows.find('\n'); at != std::string::npos; at = windows.find('\n', at + 2)) {
        windows.insert(at, 1, '\r');
    }
    EXPECT_TRUE(document.Editor.GetTextUtf8() == windows);
    const double undo = Key(document, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document.Editor.GetTextUtf8() == text);
    std::printf("20,000 line ends: converted %.3f s, undone %.3f s of CPU; the budget %.3f s\n", convert, undo, budget);
    FarOver(convert, budget, "the conversion");
    FarOver(undo, budget, "the undo");
}

// The note a press leaves in the status bar tells of the page that press
// left: an undo of the press, typing or a save takes it away.
TEST_F(CalculationPressOnScreen, ThePressNoteGoesWithThePageItDescribes) {
    const std::string text = "2^10000000\n1+1\n";
    const CWString note = u"1 行超出单行运算的限度, 未运算";
    rg_JiShiBenWenDang& document = Open("note.txt", text);
    const auto shown = [&] { return window.StatusBar.GetPartText(6).StartsWith(note); };

    SelectAllAndPress(document);
    ASSERT_EQ(document.Editor.GetTextUtf8(), "2^10000000\n1+1=2\n");
    EXPECT_TRUE(shown()) << window.StatusBar.GetPartText(6).ToUtf8();
    Key(document, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(document.Editor.GetTextUtf8(), text);
    EXPECT_FALSE(shown()) << "after the undo: " << window.StatusBar.GetPartText(6).ToUtf8();

    SelectAllAndPress(document);
    EXPECT_TRUE(shown());
    Key(document, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ReadBytes(dir / "note.txt"), "2^10000000\n1+1=2\n");
    EXPECT_FALSE(shown()) << "after the save: " << window.StatusBar.GetPartText(6).ToUtf8();

    SelectAllAndPress(document); // 1+1=2 again: nothing written, the note stays
    EXPECT_TRUE(shown());
    Key(document, Qt::Key_End, Qt::ControlModifier);
    Key(document, Qt::Key_X);
    EXPECT_FALSE(shown()) << "after typing: " << window.StatusBar.GetPartText(6).ToUtf8();
}

} // namespace
