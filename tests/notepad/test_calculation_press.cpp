// One press of the calculation over many lines: its work and the text it adds
// are bounded; where either runs out it stops, the lines before are
// calculated, the rest stay as they were, and the status says so.
#include "notepad/detail/Calculation.h"
#include "tests/support/PrintTo.h"
#include "text/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CWString alone = lines[i];
        if (static_cast<int>(i) < press.LinesDone) {
            CalculateLine(evaluator, lines[i], alone);
        }
        ASSERT_EQ(got[i].Text, alone) << name << ", line " << i;
    }
    const CWString status = press.LinesDone == 0 ? CWString(u"未运算（超出单次运算的限度）")
                                                 : u"已运算前 " + CWString::FromUtf8(std::to_string(press.LinesDone)) +
                                                       u" 行, 其余未运算（超出单次运算的限度）";
    EXPECT_EQ(CalculationStoppedText(press), status) << name;
}

TEST(CalculationPress, ThousandHeavyLinesStopWithinThePress) {
    // Each costs tens of milliseconds and has no value (its denominator
    // passes the size limit).
    std::vector<CWString> lines(1000, u"0.99^-50000+0.98^-50000+0.97^-50000");
    lines.front() = u"1+2";
    ExpectStoppedPress("heavy lines", lines, 2, 100);
}

TEST(CalculationPress, HugeValuesStopWhereThePageWouldGrowPastItsBound) {
    // Each adds about 190,000 digits: the value and its rounded form.
    ExpectStoppedPress("9^99999+0.001", std::vector<CWString>(200, u"9^99999+0.001"), 3, 6);
}

TEST(CalculationPress, HugeLinesStopThePressAtThem) {
    CWString smallTerms = u"1";
    for (int i = 0; i < 5000000; ++i) {
        smallTerms += u"+1";
    }
    ExpectStoppedPress("10 MB of small terms", {u"1+2", u"abc", u"3*4=", smallTerms, u"5*6", u"7"}, 3, 3);
    const CWString nested = CWString::Repeat(u'(', 5000000) + u"1+1" + CWString::Repeat(u')', 5000000);
    ExpectStoppedPress("5,000,000 nested parentheses", {u"1+2", nested, u"5*6"}, 1, 1);
    ExpectStoppedPress("alone", {nested}, 0, 0);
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
