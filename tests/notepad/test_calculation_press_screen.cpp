// F2 over a whole page and the Ctrl+Z that undoes it, in the notepad window
// the program opens, on a real X server (Xvfb, xcb), with the keys a user
// presses: pages whose values lie apart (a diary of dates and notes, values
// between words, values below a long block of plain lines) keep the window
// answering, each key held to the press's budget measured in the same run;
// every value is right, the undo gives back the page as it was read, and the
// press's note in the status bar describes the page as it now is.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/detail/Calculation.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/notepad/FocusedEditor.h"
#include "tests/notepad/WindowShot.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool WaitFor(const std::function<bool()>& condition) {
    return WaitWithMessagesUntil(condition, 10000);
}

// `count` lines made by `line(i)`, each ended by LF.
std::string Page(int count, const std::function<std::string(int)>& line) {
    std::string page;
    for (int i = 0; i < count; ++i) {
        page += line(i);
        page += '\n';
    }
    return page;
}

class CalculationPressOnScreen : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/press_screen_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(pattern));
        InstallCoreUiHooks();
        rg_ui::seams::ScriptMessageBoxAnswers({});
        window.Embedded = 1;
        ASSERT_TRUE(window.CreateForm());
        window.Show();
        ASSERT_TRUE(WaitFor([&] { return window.IsShownOnScreen(); }));
    }
    void TearDown() override {
        window.CloseAllDocuments(0);
        window.DestroyWnd();
        rg_ui::seams::StopScriptingMessageBoxes();
        SetProgramFolderForTests(CWString());
        fs::remove_all(dir);
    }

    // The page as a file of its own, opened as a user opens it.
    rg_JiShiBenWenDang& Open(const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        WriteBytes(file, text);
        window.OpenFiles({CWString::FromUtf8(file.string())});
        EXPECT_TRUE(WaitFor([&] {
            return window.CurrentDocument() && window.CurrentDocument()->Path.EndsWith(CWString::FromUtf8(name));
        }));
        PumpMessages();
        return *window.CurrentDocument();
    }
    // One key as a user presses it, with all it leaves for the window to do:
    // the CPU of the window's thread in seconds.
    double Key(rg_JiShiBenWenDang& document, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* editor = notepad_test::FocusedEditor(document);
        const double start = ThreadCpuSeconds();
        QTest::keyClick(editor, key, modifiers);
        PumpMessages();
        return ThreadCpuSeconds() - start;
    }
    double SelectAllAndPress(rg_JiShiBenWenDang& document) {
        Key(document, Qt::Key_A, Qt::ControlModifier);
        return Key(document, Qt::Key_F2);
    }
    // What the press's budget is worth here, in seconds of the window's CPU:
    // a press over ordinary lines read whole that get no value, per unit it
    // was charged, best of three as the keys below are.
    double BudgetSeconds() {
        const std::string page = Page(20000, [](int) { return "1234.56*7-89/0"; });
        notepad_detail::CalculationPress press;
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        notepad_detail::CalculateTextLines(evaluator, CWString::FromUtf8(page), press);
        const double charged = ExpressionPressWork - press.Budget.Left();
        rg_JiShiBenWenDang& document = Open("budget.txt", page);
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            best = std::min(best, SelectAllAndPress(document));
        }
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETMODIFY), 0);
        window.CloseAllDocuments(0);
        return best / charged * ExpressionPressWork;
    }

    fs::path dir;
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
};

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
        {"a diary of 5,000 dates, each followed by a line of notes",
         Page(10000,
              [](int i) {
                  return i % 2 ? std::string("今天去了公园，看到很多人在散步和聊天，天气不错，一起吃了午饭")
                               : std::to_string(2000 + i / 730) + "-" + std::to_string(1 + i / 60 % 12) + "-" +
                                     std::to_string(1 + i / 2 % 28);
              })},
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
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        notepad_detail::CalculationPress whole;
        const std::string calculated =
            notepad_detail::CalculateTextLines(evaluator, CWString::FromUtf8(row.text), whole).ToUtf8();
        ASSERT_FALSE(whole.Stopped) << row.name << ": the page is meant to be done whole";
        ASSERT_NE(calculated, row.text) << row.name;
        // Best of two, as the budget's worth is: the undo gives back the page.
        double press = 1e9;
        double undo = 1e9;
        for (int round = 0; round < 2; ++round) {
            press = std::min(press, SelectAllAndPress(document));
            EXPECT_EQ(document.Editor.GetTextUtf8(), calculated) << row.name;
            EXPECT_EQ(window.StatusBar.GetPartText(1), u"已修改") << row.name;
            undo = std::min(undo, Key(document, Qt::Key_Z, Qt::ControlModifier));
            EXPECT_EQ(document.Editor.GetTextUtf8(), row.text) << row.name << ": one undo step";
            EXPECT_EQ(window.StatusBar.GetPartText(1), u"未修改") << row.name;
        }
        std::printf("%s: F2 %.3f s, Ctrl+Z %.3f s of CPU; the budget %.3f s\n", row.name, press, undo, budget);
        EXPECT_LE(press, budget) << row.name;
        EXPECT_LE(undo, budget) << row.name;
        window.CloseAllDocuments(0);
    }
}

// A page of separated values too large for one press: the press stops
// within its budget, writing back included, and the status says where; its
// undo stays within the budget too.
TEST_F(CalculationPressOnScreen, APressOfTooManySeparatedValuesStopsWithinItsBudgetAndSaysSo) {
    const double budget = BudgetSeconds();
    const char* const cycle[] = {"7", "42", "3.5", "-8", "n/a", "2026", "0.25", "ok", "1e3", "19.99", "x", "-0.5"};
    const std::string text = "1+2\n" + Page(1500000, [&](int i) { return std::string(cycle[i % 12]); });
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    notepad_detail::CalculationPress whole;
    const std::string calculated =
        notepad_detail::CalculateTextLines(evaluator, CWString::FromUtf8(text), whole).ToUtf8();
    ASSERT_TRUE(whole.Stopped) << "the page is meant to be more than a press";
    const CWString note = u"已运算前 " + CWString::FromUtf8(std::to_string(whole.LinesDone)) + u" 行";

    rg_JiShiBenWenDang& document = Open("page.txt", text);
    const double press = SelectAllAndPress(document);
    EXPECT_TRUE(document.Editor.GetTextUtf8() == calculated) << "the lines done are those of the press alone";
    EXPECT_TRUE(window.StatusBar.GetPartText(6).StartsWith(note)) << window.StatusBar.GetPartText(6).ToUtf8();
    // What the user sees: the values written at the top and the status bar's note.
    document.Editor.SendEditor(SCI_SETFIRSTVISIBLELINE, 0);
    PumpMessages();
    EXPECT_TRUE(notepad_test::KeepWindowShot(window, RG_ARTIFACT_DIR, "notepad_press_stopped_xvfb.png"));
    const double undo = Key(document, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(document.Editor.GetTextUtf8() == text);
    std::printf("%d lines done: F2 %.3f s, Ctrl+Z %.3f s of CPU; the budget %.3f s\n", whole.LinesDone, press, undo,
                budget);
    EXPECT_LE(press, budget);
    EXPECT_LE(undo, budget);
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
    EXPECT_LE(convert, budget);
    EXPECT_LE(undo, budget);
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
