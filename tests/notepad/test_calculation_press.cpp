// One press of the calculation over many lines: its work and the text it adds
// are bounded; where either runs out it stops, the lines before are
// calculated, the rest stay as they were, and the status says so.
#include "notepad/detail/Calculation.h"
#include "tests/support/PrintTo.h"
#include "text/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

using namespace notepad_detail;

namespace {

CWString Lines(const std::vector<CWString>& lines) {
    CWString text;
    for (const CWString& line : lines) {
        text += line + u"\n";
    }
    return text;
}

// The press over `lines` (each ended by LF) stops: the lines before the stop
// are what each gives calculated alone, from the stop on they are unchanged,
// and the status names the count.
void ExpectStoppedPress(const char* name, const std::vector<CWString>& lines, int atLeast, int atMost) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    const std::clock_t start = std::clock();
    CalculationPress press;
    const CWString original = Lines(lines);
    const CWString result = CalculateTextLines(evaluator, original, press);
    ASSERT_TRUE(press.Stopped) << name;
    EXPECT_GE(press.LinesDone, atLeast) << name;
    EXPECT_LE(press.LinesDone, atMost) << name;
    // Within the press: about its work in CPU, a unit being about a
    // nanosecond here; twice that for a sanitizer's build and a busy machine.
    EXPECT_LE(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 2e-9 * ExpressionPressWork) << name;
    EXPECT_LE(result.GetLength() - original.GetLength(), kPressTextGrowth) << name;

    const std::vector<TextLine> got = SplitTextLines(result);
    ASSERT_EQ(got.size(), lines.size()) << name;
    // Those of the lines done that alone are past a limit are named.
    int overLimit = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CWString alone = lines[i];
        if (static_cast<int>(i) < press.LinesDone) {
            CalculationPress alonePress;
            CalculateLine(evaluator, lines[i], alone, alonePress);
            overLimit += alonePress.Budget.LinesOverLimit();
        }
        ASSERT_EQ(got[i].Text, alone) << name << ", line " << i;
    }
    const CWString over = overLimit == 0
                              ? CWString()
                              : u"（其中 " + CWString::FromUtf8(std::to_string(overLimit)) + u" 行超出单行运算的限度）";
    const CWString status = press.LinesDone == 0 ? CWString(u"未运算（超出单次运算的限度）")
                                                 : u"已运算前 " + CWString::FromUtf8(std::to_string(press.LinesDone)) +
                                                       u" 行" + over + u", 其余未运算（超出单次运算的限度）";
    EXPECT_EQ(CalculationStoppedText(press), status) << name;
}

TEST(CalculationPress, ThousandHeavyLinesStopWithinThePress) {
    // Each costs tens of milliseconds and has no value (its denominator
    // passes the size limit).
    std::vector<CWString> lines(1000, u"0.99^-50000+0.98^-50000+0.97^-50000");
    lines.front() = u"1+2";
    ExpectStoppedPress("heavy lines", lines, 2, 100);
}

TEST(CalculationPress, HugeValuesStopWhereWritingThemWouldPassThePress) {
    // Each adds about 190,000 digits, the value and its rounded form, on one
    // line: the editor's work of laying that out is most of a press.
    ExpectStoppedPress("9^99999+0.001", std::vector<CWString>(200, u"9^99999+0.001"), 1, 2);
}

// A line too large for a line's work costs at most that work (and its walk)
// and has no value; the press goes on below it, and the status says how many
// such lines it met. A line longer than what the press has left to walk
// stops the press at it, unread.
TEST(CalculationPress, HugeLinesCostALineAndThePressGoesOnBelowThem) {
    CWString smallTerms = u"1";
    for (int i = 0; i < 5000000; ++i) {
        smallTerms += u"+1";
    }
    const CWString nested = CWString::Repeat(u'(', 5000000) + u"1+1" + CWString::Repeat(u')', 5000000);
    struct Row {
        const char* name;
        std::vector<CWString> lines;
        std::vector<CWString> calculated;
        int huge; // which line is the huge one
    };
    const Row rows[] = {
        {"10 MB of small terms",
         {u"1+2", u"abc", u"3*4=", smallTerms, u"5*6", u"7"},
         {u"1+2=3", u"abc", u"3*4=12", smallTerms, u"5*6=30", u"7"},
         3},
        {"5,000,000 nested parentheses", {u"1+2", nested, u"5*6"}, {u"1+2=3", nested, u"5*6=30"}, 1},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        CalculationPress press;
        const CWString text = Lines(row.lines);
        EXPECT_EQ(CalculateTextLines(evaluator, text, press), Lines(row.calculated)) << row.name;
        EXPECT_FALSE(press.Stopped) << row.name;
        EXPECT_EQ(press.Budget.LinesOverLimit(), 1) << row.name;
        EXPECT_EQ(CalculationStoppedText(press), u"1 行超出单行运算的限度, 未运算") << row.name;

        // Less left than the huge line's walk: the press stops there, the
        // lines above it calculated, the rest as they were.
        CalculationPress small;
        small.Budget = ExpressionBudget(kPressByteWork * 1e6);
        std::vector<CWString> expected = row.lines;
        std::copy(row.calculated.begin(), row.calculated.begin() + row.huge, expected.begin());
        EXPECT_EQ(CalculateTextLines(evaluator, text, small), Lines(expected)) << row.name;
        EXPECT_TRUE(small.Stopped) << row.name;
        EXPECT_EQ(small.LinesDone, row.huge) << row.name;
    }
}

// The walk that finds a line's end looks at most one byte past what the
// press can still walk: the bytes after that are never read, here a page that
// cannot be read at all. A line of exactly what is left finds its end.
TEST(CalculationPress, TheWalkReadsNoFurtherThanOneBytePastWhatIsLeft) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t walkable = 3 * page - 1; // the press can walk this many bytes
    char* const memory =
        static_cast<char*>(mmap(nullptr, 5 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    // One byte past what is left is the last that can be read.
    char* const unreadable = memory + 4 * page;
    ASSERT_EQ(mprotect(unreadable, page, PROT_NONE), 0);
    char* const start = unreadable - (walkable + 1);
    std::memset(start, '7', unreadable - start);
    const double left = kPressLineWork + kPressByteWork * static_cast<double>(walkable);
    const auto walk = [&](std::size_t size) {
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        CalculationPress press;
        press.Budget = ExpressionBudget(left);
        const std::vector<CalculatedRun> runs = CalculateTextRuns(evaluator, std::string_view(start, size), press);
        return runs.empty() && press.Stopped && press.LinesDone == 0;
    };
    // The line goes on into the page that cannot be read: the press stops at
    // it, unread.
    EXPECT_EXIT(std::exit(walk(walkable + 1 + page) ? 0 : 1), testing::ExitedWithCode(0), "")
        << "a line longer than what is left";
    // A line of exactly what is left finds its line end, the last byte read.
    start[walkable] = '\n';
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CalculationPress press;
    press.Budget = ExpressionBudget(left);
    EXPECT_TRUE(CalculateTextRuns(evaluator, std::string_view(start, walkable + 1), press).empty());
    EXPECT_FALSE(press.Stopped) << "a line of exactly what is left";
    EXPECT_EQ(press.LinesDone, 1);
    EXPECT_EQ(press.Budget.Left(), 0.0);
    munmap(memory, 5 * page);
}

TEST(CalculationPress, APressThatEndsSaysNothing) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CalculationPress press;
    std::vector<CWString> lines(10000, u"1234.56*7-89/3");
    EXPECT_EQ(CalculateTextLines(evaluator, Lines(lines), press),
              Lines(std::vector<CWString>(10000, u"1234.56*7-89/3=8612.25(8612.2533333333)")));
    EXPECT_FALSE(press.Stopped);
    EXPECT_EQ(press.LinesDone, 10000);
    EXPECT_EQ(CalculationStoppedText(press), u"");
}

} // namespace
