// The text side of the notepad's calculation: expression parts, result texts
// and a selection's lines, without an editor.
#include "notepad/detail/Calculation.h"
#include "tests/support/PrintTo.h"
#include "text/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace notepad_detail;

namespace {

TEST(CalculationText, LinesCalculateToTheirResult) {
    struct Row {
        const char* name;
        const char16_t* line;
        bool calculates;
        const char16_t* result;
    };
    const Row rows[] = {
        {"sum", u"1+2", true, u"1+2=3"},
        {"typed equals", u"1+2=", true, u"1+2=3"},
        {"blanks and line end go", u"1 + 2 =\r\n", true, u"1+2=3"},
        {"times sign", u"3×4=", true, u"3*4=12"},
        {"letter x", u"3x4", true, u"3*4=12"},
        {"rounded with the exact value", u"2/3", true, u"2/3=0.67(0.6666666667)"},
        {"exact at two decimals", u"10/4=", true, u"10/4=2.5"},
        {"old result is calculated again", u"2/3=0.67(0.6666666667)", true, u"2/3=0.67(0.6666666667)"},
        {"full-width equals counts", u"5*6＝", true, u"5*6=30"},
        {"full-width digits fold", u"１＋２", true, u"1+2=3"},
        {"what follows the first equals is dropped", u"1+2=abc", true, u"1+2=3"},
        {"negative result", u"1+2/(5-6)*1.2", true, u"1+2/(5-6)*1.2=-1.4"},
        {"exact product beyond 64 bits", u"99999999999*99999999999", true,
         u"99999999999*99999999999=9999999999800000000001"},
        {"exact sum beyond a real's digits", u"12345678901234567890+1", true,
         u"12345678901234567890+1=12345678901234567891"},
        {"exact past the 64-bit maximum", u"9223372036854775807+1=", true,
         u"9223372036854775807+1=9223372036854775808"},
        {"real beyond its digits, not written as exact", u"99999999999*99999999999.0", true,
         u"99999999999*99999999999.0=9.9999999998e+21"},
        {"past 128 bits", u"10^20*10^20", true, u"10^20*10^20=1e+40"},
        {"difference below zero", u"0-5", true, u"0-5=-5"},
        {"plain division", u"7/2", true, u"7/2=3.5"},
        {"no digit past the 15th", u"123456789.123+0.001", true, u"123456789.123+0.001=123456789.12(123456789.124)"},
        {"mid-size sum", u"1234567.1+0.2", true, u"1234567.1+0.2=1234567.3"},
        {"real beyond 128 bits", u"2^128", true, u"2^128=3.40282366920938e+38"},
        {"open parenthesis closed at the end", u"(1+2", true, u"(1+2=3"},
        {"even power of minus one", u"(-1)^2", true, u"(-1)^2=1"},
        {"odd power of minus one", u"(-1)^3", true, u"(-1)^3=-1"},
        {"square of a negative difference", u"(2-3)^2*5=", true, u"(2-3)^2*5=5"},
        {"quotient of decimals", u"0.7\\0.1", true, u"0.7\\0.1=7"},
        {"remainder of a decimal quotient", u"(688.3/0.1)%1000", true, u"(688.3/0.1)%1000=883"},
        {"a cancel beyond the exact range is no sum",
         u"170141183460469231731687303715884105727+10-170141183460469231731687303715884105727", false, u""},
        {"operand before parentheses", u"2(3)+1", false, u""},
        {"leading operator", u"*5", false, u""},
        {"two points", u"1..2+1", false, u""},
        {"trailing operator", u"5+=", false, u""},
        {"words", u"abc", false, u""},
        {"number alone", u"12", false, u""},
        {"empty", u"", false, u""},
        {"equals alone", u"=", false, u""},
        {"division by zero", u"1/0", false, u""},
        {"words before the equals", u"合计 1+2=", false, u""},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        CWString out = u"untouched";
        EXPECT_EQ(CalculateLine(evaluator, row.line, out), row.calculates) << row.name;
        EXPECT_EQ(out, row.calculates ? CWString(row.result) : CWString(u"untouched")) << row.name;
    }
}

TEST(CalculationText, ResultTextShowsTheExactValueOnlyWhenRoundingChangedIt) {
    EXPECT_EQ(CalculationResultText(3), u"=3");
    EXPECT_EQ(CalculationResultText(-1.4), u"=-1.4");
    EXPECT_EQ(CalculationResultText(0.125), u"=0.13(0.125)") << "half away from zero";
    EXPECT_EQ(CalculationResultText(-0.125), u"=-0.13(-0.125)");
    // Exact integers and large reals are not rounded.
    EXPECT_EQ(CalculationResultText(ExpressionValue{true, true, 12345678901234567, 12345678901234567.0}),
              u"=12345678901234567");
    EXPECT_EQ(CalculationResultText(ExpressionValue{true, false, 0, 1.25e20}), u"=1.25e+20");
}

TEST(CalculationText, TextSplitsAtEveryLineEndAndKeepsIt) {
    struct Row {
        const char* name;
        const char16_t* text;
        std::vector<TextLine> lines;
    };
    const Row rows[] = {
        {"three lines", u"1+2\r\nabc\r\n3*4=", {{u"1+2", u"\r\n"}, {u"abc", u"\r\n"}, {u"3*4=", u""}}},
        {"trailing line end adds nothing", u"1+2\r\n", {{u"1+2", u"\r\n"}}},
        {"empty lines between stay", u"a\n\nb", {{u"a", u"\n"}, {u"", u"\n"}, {u"b", u""}}},
        {"lone line end", u"\r", {{u"", u"\r"}}},
        {"an LF among CR LF ends a line too", u"1+2\n3\r\n", {{u"1+2", u"\n"}, {u"3", u"\r\n"}}},
        {"mac", u"1\r2\r", {{u"1", u"\r"}, {u"2", u"\r"}}},
        {"LF then CR are two line ends", u"a\n\rb", {{u"a", u"\n"}, {u"", u"\r"}, {u"b", u""}}},
        {"CR then CR LF", u"a\r\r\nb", {{u"a", u"\r"}, {u"", u"\r\n"}, {u"b", u""}}},
        {"no line end", u"1+2", {{u"1+2", u""}}},
        {"empty", u"", {{u"", u""}}},
    };
    for (const Row& row : rows) {
        const std::vector<TextLine> lines = SplitTextLines(row.text);
        ASSERT_EQ(lines.size(), row.lines.size()) << row.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Text, row.lines[i].Text) << row.name << " line " << i;
            EXPECT_EQ(lines[i].End, row.lines[i].End) << row.name << " line " << i;
        }
    }
}

TEST(CalculationText, LinesKeepTheirLineEndAndWhatIsNoExpression) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    const CWString text = u"1+2\nabc\r\n\r3*4=\n99999999999*99999999999.0\r\n(1+2";
    const CWString once = CalculateTextLines(evaluator, text);
    EXPECT_EQ(once, u"1+2=3\nabc\r\n\r3*4=12\n99999999999*99999999999.0=9.9999999998e+21\r\n(1+2=3");
    EXPECT_EQ(CalculateTextLines(evaluator, once), once) << "running twice changes nothing";
    EXPECT_EQ(CalculateTextLines(evaluator, u"1+2\r\n\r\n"), u"1+2=3\r\n\r\n") << "the final line end stays";
}

} // namespace
