#pragma once
// The notepad window the program opens, on a real X server (Xvfb, xcb), for
// tests that press keys in it as a user does and weigh what each key costs
// the window's thread against the press's budget measured in the same run.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/UiSeams.h"
#include "controls/UiUtilities.h"
#include "notepad/detail/Calculation.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/notepad/FocusedEditor.h"
#include "tests/notepad/WindowShot.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ThreadCost.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace notepad_test {

// `count` lines made by `line(i)`, each ended by LF.
inline std::string Page(int count, const std::function<std::string(int)>& line) {
    std::string page;
    for (int i = 0; i < count; ++i) {
        page += line(i);
        page += '\n';
    }
    return page;
}

// A diary of `dates` dates, each followed by a line of notes.
inline std::string Diary(int dates) {
    return Page(2 * dates, [](int i) {
        return i % 2 ? std::string("今天去了公园，看到很多人在散步和聊天，天气不错，一起吃了午饭")
                     : std::to_string(2000 + i / 730) + "-" + std::to_string(1 + i / 60 % 12) + "-" +
                           std::to_string(1 + i / 2 % 28);
    });
}

class CalculationPressOnScreen : public testing::Test {
protected:
    // A key that cost this many budgets is a fault found: the pages after it
    // are left, as each of them could take as long again and the runner's
    // timeout would end the test before it says which page was slow.
    static constexpr double kFarOver = 4.0;

    void SetUp() override {
        dir = TemporaryProgramFolder("press_screen");
        ASSERT_FALSE(dir.empty());
        rg_ui::seams::ScriptMessageBoxAnswers({});
        ASSERT_TRUE(ShowOnScreen(window));
    }
    void TearDown() override { CloseOnScreen(window, dir); }

    // The page as a file of its own, opened as a user opens it.
    rg_JiShiBenWenDang& Open(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        WriteBytes(file, text);
        EXPECT_TRUE(OpenOnScreen(window, file));
        PumpMessages();
        return *window.CurrentDocument();
    }
    // The page as the press gives it when done whole; none when it stopped
    // before the end.
    static std::optional<std::string> CalculatedWhole(const std::string& text) {
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        notepad_detail::CalculationPress whole;
        std::string calculated =
            notepad_detail::CalculateTextLines(evaluator, CWString::FromUtf8(text), whole).ToUtf8();
        if (whole.Stopped) {
            return std::nullopt;
        }
        return calculated;
    }
    // One key as a user presses it, with all it leaves for the window to do:
    // what it cost the window's thread.
    test_support::ThreadSpent KeySpent(rg_JiShiBenWenDang& document, Qt::Key key,
                                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* editor = FocusedEditor(document);
        const test_support::ThreadSpent start = test_support::ThreadSpentNow();
        QTest::keyClick(editor, key, modifiers);
        PumpMessages();
        return test_support::ThreadSpentNow() - start;
    }
    // The same in seconds of the window's CPU.
    double Key(rg_JiShiBenWenDang& document, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return KeySpent(document, key, modifiers).Cpu;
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
    // True, with the failure said, when `seconds` are many budgets.
    static bool FarOver(double seconds, double budget, const std::string& what) {
        if (seconds <= kFarOver * budget) {
            return false;
        }
        ADD_FAILURE() << what << ": " << seconds << " s of CPU, " << seconds / budget
                      << " times the budget; the pages after it are left";
        return true;
    }

    std::filesystem::path dir;
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
};

} // namespace notepad_test
