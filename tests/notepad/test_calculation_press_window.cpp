// One press of "运算选中文本" (F2) on a whole page in the editor: what the
// whole press costs the window's thread, bounded by the press's budget
// whatever its lines; only the lines that got a value are written back, so a
// press that calculated nothing leaves the page unmodified; and lines too
// costly for a line cost the press little, so the lines below them are done.
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "notepad/detail/Calculation.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "tests/notepad/FakeNotepadHost.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ThreadCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned kMarkerAdd = 2043; // SCI_MARKERADD
constexpr unsigned kMarkerGet = 2046; // SCI_MARKERGET

std::string Page(const std::string& line, int count) {
    std::string page;
    page.reserve((line.size() + 1) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        page += line;
        page += '\n';
    }
    return page;
}

class CalculationPressWindow : public testing::Test {
protected:
    // The page holds `utf8` (LF line ends), unmodified, nothing to undo,
    // all of it selected.
    void Start(const std::string& utf8) {
        document.LineBreak = kLineBreakUnix;
        document.Editor.SetEolMode(EolModeOfType(document.LineBreak));
        document.Editor.SetTextUtf8(utf8);
        document.Editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        document.Editor.SetSavePoint();
        document.State = kDocumentUnmodified;
        PumpMessages();
        document.Editor.SendEditor(SCI_SELECTALL);
    }
    // F2: what the whole press cost the thread.
    test_support::ThreadSpent Press() {
        const test_support::ThreadSpent start = test_support::ThreadSpentNow();
        document.EvaluateSelection();
        return test_support::ThreadSpentNow() - start;
    }
    // What the press's budget is worth now in this build, in seconds of CPU:
    // the CPU per unit charged of a press over ordinary lines read whole,
    // every operand and operator charged as measured, that get no value (a
    // division by zero at their end): the editor's part of writing values
    // back, charged as measured on the real window, is not done here. The
    // median of three presses, measured beside each press weighed, so a busy
    // spell of the machine weighs on both alike.
    double BudgetSecondsNow() {
        const std::string page = Page("1234.56*7-89/0", 20000);
        notepad_detail::CalculationPress press;
        notepad_detail::CalculateTextLines(host.evaluator, CWString::FromUtf8(page), press);
        const double charged = ExpressionPressWork - press.Budget.Left();
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round) {
            Start(page);
            rounds.push_back(Press().Cpu);
        }
        return test_support::Median(rounds) / charged * ExpressionPressWork;
    }

    FakeNotepadHost host;
    rg_JiShiBenWenDang document;
};

// Pages of lines the evaluator finds cheap, 4 to 12 MB: the press ends or
// stops within its budget in CPU, all it does counted; pages of no value
// stay unmodified, and short sums stop where their budget is spent.
TEST_F(CalculationPressWindow, CheapLinesOfAWholePageStayWithinThePressBudget) {
    struct Row {
        const char* name;
        std::string line;
        int count;
        double most; // of the budget's CPU
        bool values;
    };
    const Row rows[] = {
        {"2,000,000 lone numbers", "7", 2000000, 1.0, false},
        {"2,000,000 words", "abc", 2000000, 1.0, false},
        {"3,000,000 short sums", "1+1", 3000000, 1.2, true},
    };
    for (const Row& row : rows) {
        // Up to three presses, each beside the budget's worth measured anew:
        // a press that costs more than its budget is over each time, a busy
        // moment of the machine only at times. The fresh pages the kernel
        // gives the press are weighed at their own worth now.
        const std::string page = Page(row.line, row.count);
        double least = 1e9;
        for (int attempt = 0; attempt < 3 && least > row.most; ++attempt) {
            const double budget = BudgetSecondsNow();
            const double pageSeconds = test_support::FreshPageSeconds();
            Start(page);
            const test_support::ThreadSpent press = Press();
            const double own = press.Cpu - static_cast<double>(press.FreshPages) * pageSeconds;
            std::printf("%s: press %.3f s CPU, %ld fresh pages at %.2f us, the budget %.3f s\n", row.name, press.Cpu,
                        press.FreshPages, pageSeconds * 1e6, budget);
            least = std::min(least, own / budget);
        }
        EXPECT_LE(least, row.most) << row.name << ": of the budget's worth at best of three";
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETMODIFY) != 0, row.values) << row.name;
        EXPECT_EQ(document.State == kDocumentModified, row.values) << row.name;
    }
}

// Only the lines that got a value are written: a marker on each other line
// stays where it was, and when no line got a value the page is as it was,
// unmodified, with nothing to undo.
TEST_F(CalculationPressWindow, OnlyTheLinesThatGotAValueAreWritten) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> calculated;
    };
    const Row rows[] = {
        {"no value", {"abc", "1/0", "2^10000000"}, {"abc", "1/0", "2^10000000"}},
        {"some values",
         {"abc", "1+1", "2+2", "x", "", "3*4=", "1/0", "7"},
         {"abc", "1+1=2", "2+2=4", "x", "", "3*4=12", "1/0", "7"}},
    };
    for (const Row& row : rows) {
        std::string text;
        std::string expected;
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            text += row.lines[i] + "\n";
            expected += row.calculated[i] + "\n";
        }
        Start(text);
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            document.Editor.SendEditor(kMarkerAdd, i, 1);
        }
        Press();
        EXPECT_EQ(document.Editor.GetTextUtf8(), expected) << row.name;
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            if (row.lines[i] == row.calculated[i]) {
                EXPECT_NE(document.Editor.SendEditor(kMarkerGet, i) & 2, 0) << row.name << ", line " << i;
            }
        }
        const bool changed = text != expected;
        EXPECT_EQ(document.Editor.SendEditor(SCI_GETMODIFY) != 0, changed) << row.name;
        EXPECT_EQ(document.Editor.SendEditor(SCI_CANUNDO) != 0, changed) << row.name;
        EXPECT_EQ(document.State == kDocumentModified, changed) << row.name;
        EXPECT_EQ(document.Editor.GetSelectionStart(), 0) << row.name;
        EXPECT_EQ(document.Editor.GetSelectionEnd(), static_cast<int>(expected.size())) << row.name;
        if (changed) {
            document.Editor.SendEditor(SCI_UNDO);
            EXPECT_EQ(document.Editor.GetTextUtf8(), text) << row.name << ": one undo step";
        }
    }
}

// Lines too costly for a line, above cheap ones: each costs the press little
// where its operands' sizes tell before the work, so the cheap lines below
// get their values and the status says how many lines had none; where a
// line is found too costly only in its work, the press may stop, and the
// status says how many of the lines it took had no value.
TEST_F(CalculationPressWindow, CostlyFirstLinesLeaveTheCheapLinesBelowThemToBeDone) {
    struct Row {
        const char* name;
        std::string costly;
        bool foundBefore; // too costly from the operands' sizes
    };
    const Row rows[] = {
        {"a real power of 40,000 digits", "836.78^13701.749", true},
        {"a larger one", "836.78^33701.749", true},
        {"a power past the size limit", "2^10000000", true},
        {"exact powers past the size limit", "0.99^-50000+0.98^-50000+0.97^-50000", false},
    };
    for (const Row& row : rows) {
        std::string page = Page(row.costly, 10);
        page += Page("12*3", 9990);
        Start(page);
        Press();
        const std::string text = document.Editor.GetTextUtf8();
        if (row.foundBefore) {
            EXPECT_TRUE(text == Page(row.costly, 10) + Page("12*3=36", 9990))
                << row.name << ": " << std::count(text.begin(), text.end(), '=') << " lines with a value";
            EXPECT_EQ(document.CalculationNote, u"10 行超出单行运算的限度, 未运算") << row.name;
            continue;
        }
        // Every line taken had no value: the status counts them.
        notepad_detail::CalculationPress press;
        notepad_detail::CalculateTextLines(host.evaluator, CWString::FromUtf8(page), press);
        const int taken = press.LinesDone;
        ASSERT_GT(taken, 0) << row.name;
        const int refused = std::min(taken, 10);
        EXPECT_EQ(press.Budget.LinesOverLimit(), refused) << row.name;
        const CWString count = CWString::FromUtf8(std::to_string(refused)) + u" 行超出单行运算的限度";
        if (press.Stopped) {
            EXPECT_EQ(document.CalculationNote, u"已运算前 " + CWString::FromUtf8(std::to_string(taken)) +
                                                    u" 行（其中 " + count + u"）, 其余未运算（超出单次运算的限度）")
                << row.name;
        } else {
            EXPECT_EQ(document.CalculationNote, count + u", 未运算") << row.name;
        }
    }
}

} // namespace
