// The text side of the notepad's calculation: expression parts, result texts
// and a selection's lines, without an editor.
#include "notepad/detail/Calculation.h"
#include "tests/support/PrintTo.h"
#include "text/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace notepad_detail;

namespace {

// Each row pairs a line with whether CalculateLine accepts it and, when it does, the whole line it
// writes back: the expression with blanks, the line end and anything after the first equals sign
// dropped, × and a letter x written as *, full-width signs and digits folded, then "=" and the
// value. A value with more than two decimals is written rounded to two, followed by the exact
// digits in parentheses, as in 2/3=0.67(0.6666666667). A line that is not a complete expression,
// such as a number alone, "2(3)+1", or words before the equals sign, gives no value.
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
        {"a decimal operand is exact", u"99999999999*99999999999.0", true,
         u"99999999999*99999999999.0=9999999999800000000001"},
        {"past 128 bits", u"10^20*10^20", true, u"10^20*10^20=10000000000000000000000000000000000000000"},
        {"difference below zero", u"0-5", true, u"0-5=-5"},
        {"plain division", u"7/2", true, u"7/2=3.5"},
        {"no digit past the 15th", u"123456789.123+0.001", true, u"123456789.123+0.001=123456789.12(123456789.124)"},
        {"mid-size sum", u"1234567.1+0.2", true, u"1234567.1+0.2=1234567.3"},
        {"exact beyond 128 bits", u"2^128", true, u"2^128=340282366920938463463374607431768211456"},
        {"open parenthesis closed at the end", u"(1+2", true, u"(1+2=3"},
        {"even power of minus one", u"(-1)^2", true, u"(-1)^2=1"},
        {"odd power of minus one", u"(-1)^3", true, u"(-1)^3=-1"},
        {"square of a negative difference", u"(2-3)^2*5=", true, u"(2-3)^2*5=5"},
        {"quotient of decimals", u"0.7\\0.1", true, u"0.7\\0.1=7"},
        {"remainder of a decimal quotient", u"(688.3/0.1)%1000", true, u"(688.3/0.1)%1000=883"},
        {"a cancel beyond 128 bits is exact",
         u"170141183460469231731687303715884105727+10-170141183460469231731687303715884105727", true,
         u"170141183460469231731687303715884105727+10-170141183460469231731687303715884105727=10"},
        // reals: written as an exact value of their size, every digit sure,
        // never as a bare whole number they may not be; no value where a
        // decision stays open
        {"a root whose value is exact is exact", u"12345678901234.25*(1&1)", true,
         u"12345678901234.25*(1&1)=12345678901234.25"},
        {"a negative times an exact root", u"-12345678901234.25*(9&1)", true,
         u"-12345678901234.25*(9&1)=-37037036703702.75"},
        {"a real at a tie of two decimals", u"0.125+((2&1)^2-2)*10^12-((2&1)^2-2)*10^12", true,
         u"0.125+((2&1)^2-2)*10^12-((2&1)^2-2)*10^12=0.13(0.125)"},
        {"a real at a tie rounded once", u"0.245+((2&1)^2-2)*10^13-((2&1)^2-2)*10^13", true,
         u"0.245+((2&1)^2-2)*10^13-((2&1)^2-2)*10^13=0.25(0.245)"},
        {"a large real that may be whole", u"1.25*10^20+((2&1)^2-2)*10^33-((2&1)^2-2)*10^33", true,
         u"1.25*10^20+((2&1)^2-2)*10^33-((2&1)^2-2)*10^33=125000000000000000000(125000000000000000000."
         u"000000000000000)"},
        {"a real cancelled to about zero", u"2-(2&1)^2", true, u"2-(2&1)^2=0(0.000000000000000)"},
        {"a large real to 10 decimals", u"2&1*10^13", true, u"2&1*10^13=14142135623730.95(14142135623730.9504880169)"},
        {"a small real to 15 decimals", u"0.1^14.5", true, u"0.1^14.5=0.000000000000003"},
        {"a small exact value to 15 decimals", u"0.000000000000003*1", true, u"0.000000000000003*1=0.000000000000003"},
        {"a power not whole of a cancel", u"(((2&1)^2-2)*10^14)^0.1", false, u""},
        {"a root of a cancel", u"(((2&1)*(2&1)-2)*8100000000000)&1", false, u""},
        {"a root of a real truly below zero", u"(1.41421356237309504-2&1)&1", false, u""},
        {"a negative base, an exponent only near a whole number", u"(0-2)^(2+(10^-40)&1)", false, u""},
        {"a negative base, an exponent whole by an exact root", u"(0-2)^(4&1)", true, u"(0-2)^(4&1)=4"},
        {"a negative real base, a whole exponent", u"(0-(2&1))^2", true, u"(0-(2&1))^2=2(2.000000000000000)"},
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
    // A single evaluator serves every row in the table, so each row's result does not depend on a
    // fresh evaluator.
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        // The output starts as "untouched", so a refused line also proves that CalculateLine left
        // its output parameter alone.
        CWString out = u"untouched";
        // The two checks together cover both ways the call can go: true with the full result line,
        // or false with the output unchanged.
        EXPECT_EQ(CalculateLine(evaluator, row.line, out), row.calculates) << row.name;
        EXPECT_EQ(out, row.calculates ? CWString(row.result) : CWString(u"untouched")) << row.name;
    }
}

// Lines as a user writes them, with the result the notepad appends: every
// decimal is exact, so sums with cents, cancels of long numbers and "\" and
// "%" beside whole numbers come out as on paper.
TEST(CalculationText, ExactResults) {
    // Each row holds only what the notepad appends. The check below compares the output with the
    // line as written plus that text, so these lines must come back exactly as typed, with nothing
    // normalised away.
    struct Row {
        CWString line;
        CWString result;
    };
    // Decimals must stay exact through cancelling, "\" and "%". For example, 0.1+0.2-0.3 must give
    // =0 and not a tiny remainder, and 98765432109876.54-98765432109876.53 must give =0.01.
    std::vector<Row> rows = {
        {u"98765432109876.54-98765432109876.53", u"=0.01"},
        {u"99999999999999.99+1", u"=100000000000000.99"},
        {u"(500000000000009*1.1)\\1", u"=550000000000009"},
        {u"604.7^5", u"=80853689628997.75(80853689628997.75007)"},
        {u"19999999999999.99+0.01", u"=20000000000000"},
        {u"1234567890123.45-1234567890123.44-0.01", u"=0"},
        {u"0.1+0.2-0.3", u"=0"},
        {u"99999999999999.9999\\1", u"=99999999999999"},
        {u"100000000000000.0001\\1", u"=100000000000000"},
        {u"12345678901234567.999\\1", u"=12345678901234567"},
        {u"12345678901234568.001\\1", u"=12345678901234568"},
        {u"0-99999999999999999.99\\1", u"=-99999999999999999"},
        {u"99999999999999999999.5%7", u"=1"},
        {u"(10^19-0.000001)%10", u"=9"},
        {u"(10^19+0.000001)%10", u"=0"},
        {u"999999999999999.9%1000000000000000", u"=999999999999999"},
        {u"1000000000000000.5%1000000000000000", u"=0"},
        {u"(0.7*3)\\0.7", u"=3"},
        {u"(-1)^123456789012345678901234567890123456789", u"=-1"},
        {u"(-1)^1000000000000000000000000000000000000000", u"=1"},
        {u"(-2)^63", u"=-9223372036854775808"},
        {u"(-2)^127", u"=-170141183460469231731687303715884105728"},
        {u"(-0.5)^3", u"=-0.13(-0.125)"},
        {u"(-10)^-3", u"=0(-0.001)"},
        {u"(-3)^101", u"=-1546132562196033993109383389296863818106322566003"},
        // plain lines as before
        {u"1/3", u"=0.33(0.3333333333)"},
        {u"2^0.5", u"=1.41(1.4142135624)"},
        {u"2&3", u"=1.41(1.4142135624)"},
        {u"7\\2", u"=3"},
        {u"10%3", u"=1"},
        {u"-7%3", u"=-1"},
        {u"7.9%3.5", u"=1"},
        {u"10/4", u"=2.5"},
        {u"0.125*1", u"=0.13(0.125)"},
        {u"1/3000000", u"=0.000000333333333"},
        {u"170141183460469231731687303715884105727+10-170141183460469231731687303715884105727", u"=10"},
        {u"958667946125.59+660286353526.03+302679085945.13+793533122182.39+305269272659.03+432630584774.09+"
         u"688799946533.22+145674626914.19+538010185524.57+914557394838.39+274590725432.79+170988857014.07+"
         u"306311557733.03+132640111141.99+458474868910.14+667774581994.29+424872579149.63+825869203110.01+"
         u"819223755319.07+877746436778.08+934577760764.29+415735435386.03+718776898240.49+538550206766.13+"
         u"421463628892.49+102941612270.27+159744163039.03+536836395549.53+718788987924.04+955551000541.43+"
         u"470525864792.11+466408855358.01+550817274616.97+232812619597.17+874152341470.03+164471560879.59+"
         u"635999126046.11+717109823627.06+660267423695.06+907390635770.49",
         u"=21881522810832.06"},
    };
    // A thousand cents, and a year of 19.99 a day less its last day.
    CWString cents = u"0";
    // Both long lines are built in one loop of 1,000 rounds. The cents line gains +0.01 in every
    // round, so it sums to 1000 × 0.01 = 10.
    CWString year = u"0";
    for (int i = 0; i < 1000; ++i) {
        cents += u"+0.01";
        // The year line gains +19.99 only in the first 365 rounds and nothing after that. This
        // gives 365 × 19.99 = 7296.35, and the -19.99 added below brings it to 7276.36.
        year += i < 365 ? u"+19.99" : u"";
    }
    rows.push_back({cents, u"=10"});
    rows.push_back({year + u"-19.99", u"=7276.36"});
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        CWString out;
        // ASSERT stops the test at the first refused line, because comparing its output with an
        // expected result would then say nothing.
        ASSERT_TRUE(CalculateLine(evaluator, row.line, out)) << row.line.ToUtf8();
        EXPECT_EQ(out, row.line + row.result) << row.line.ToUtf8();
    }
}

// Numbers that would pass the size limit give no value, and the line is left
// as it is; left to right, 9^9^9^9 is only 9^729.
TEST(CalculationText, NumbersPastTheSizeLimitGiveNoValue) {
    // Each term 1/3^200000 is within the size limit on its own. Ten of them together pass the work
    // a single line may cost, while the three-term line checked below still gets a value.
    CWString costly = u"0";
    for (int i = 0; i < 10; ++i) {
        costly += u"+1/3^200000";
    }
    const CWString tooLarge[] = {
        u"2^10000000",
        u"9^(9^(9^9))",
        u"(1/7)^200000",
        u"10^99999*10^99999",
        u"(2^300000+1)*(2^300000+1)/3",
        u"1/2^200000+1/3^200000",
        u"0.5^-1000000",
        u"(-3)^123456789012345678901234567890",
        CWString::Repeat(u'9', ExpressionMaxDigits + 1) + u"+1",
        u"0." + CWString::Repeat(u'0', ExpressionMaxDigits) + u"1+1",
        costly, // each number within the size, past the work a line may cost
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const CWString& line : tooLarge) {
        // As in the first table, the output is preset, so the test shows that a refused line is
        // left as it was.
        CWString out = u"untouched";
        EXPECT_FALSE(CalculateLine(evaluator, line, out)) << line.Left(80).ToUtf8();
        EXPECT_EQ(out, u"untouched");
    }
    CWString fewer;
    EXPECT_TRUE(CalculateLine(evaluator, u"1/3^200000+1/3^200000+1/3^200000", fewer));
    CWString left, power;
    // Powers group left to right, so 9^9^9^9 is ((9^9)^9)^9, which is 9^(9·9·9) = 9^729. That is
    // far smaller than the right-grouped 9^(9^(9^9)) listed above as too large.
    ASSERT_TRUE(CalculateLine(evaluator, u"9^9^9^9", left));
    ASSERT_TRUE(CalculateLine(evaluator, u"9^729", power));
    // Mid(7) skips the seven characters of "9^9^9^9" and Mid(5) skips the five of "9^729". What is
    // compared is therefore the "=" and the digits of both results.
    EXPECT_EQ(left.Mid(7), power.Mid(5));
    // The result line is "9^729=" (six characters) followed by the 696 digits of the value.
    EXPECT_EQ(power.GetLength(), 6 + 696);
    // The largest numbers within the limit still have a value.
    CWString largest;
    // 10^99999*9 is a 9 followed by 99,999 zeros, a value of 100,000 digits. It must still be
    // calculated in full.
    ASSERT_TRUE(CalculateLine(evaluator, u"10^99999*9", largest));
    EXPECT_EQ(largest, u"10^99999*9=9" + CWString::Repeat(u'0', 99999));
    // A literal of exactly ExpressionMaxDigits nines is within the limit, while one digit more is
    // refused above. Subtracting 1 leaves the same number of digits, ending in 8.
    CWString longLiteral = CWString::Repeat(u'9', ExpressionMaxDigits) + u"-1";
    ASSERT_TRUE(CalculateLine(evaluator, longLiteral, largest));
    EXPECT_EQ(largest, longLiteral + u"=" + CWString::Repeat(u'9', ExpressionMaxDigits - 1) + u"8");
}

// SplitTextLines breaks the text at CR LF, at a lone LF and at a lone CR, and keeps each ending in
// End beside the line's Text. A final line end adds no empty line after it, but empty text still
// yields one empty line. LF followed by CR counts as two endings, with an empty line between them.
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
        // The count is asserted first so that the loop below never indexes past the shorter of the
        // two vectors.
        ASSERT_EQ(lines.size(), row.lines.size()) << row.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Text, row.lines[i].Text) << row.name << " line " << i;
            EXPECT_EQ(lines[i].End, row.lines[i].End) << row.name << " line " << i;
        }
    }
}

// The whole-text form of CalculateTextLines keeps every line's own ending, even when LF, CR LF and
// CR are mixed. It leaves lines that are no expression as they were and writes results only on the
// lines that calculate.
TEST(CalculationText, LinesKeepTheirLineEndAndWhatIsNoExpression) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    const CWString text = u"1+2\nabc\r\n\r3*4=\n99999999999*99999999999.0\r\n(1+2";
    // "(1+2" has no line end and still calculates, because an open parenthesis is closed at the
    // end of the line.
    const CWString once = CalculateTextLines(evaluator, text);
    EXPECT_EQ(once, u"1+2=3\nabc\r\n\r3*4=12\n99999999999*99999999999.0=9999999999800000000001\r\n(1+2=3");
    // A second run gives the same text. A line that already holds a result is calculated again
    // from the part before its first equals sign, which rebuilds the same result line.
    EXPECT_EQ(CalculateTextLines(evaluator, once), once) << "running twice changes nothing";
    // The text "1+2\r\n\r\n" splits into "1+2" and an empty line, each with its CR LF. Only the
    // first line changes, so both line ends survive.
    EXPECT_EQ(CalculateTextLines(evaluator, u"1+2\r\n\r\n"), u"1+2=3\r\n\r\n") << "the final line end stays";
}

} // namespace
