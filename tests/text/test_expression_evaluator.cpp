#include "text/ExpressionEvaluator.h"

#include "base/RegexEngine.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <gmpxx.h>
#include <mpfr.h>
#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kFail = ExpressionFailureValue;

struct EvalCase {
    const char* name;
    const char16_t* text;
    double value;
};

void ExpectValue(const EvalCase& c, double got) {
    if (c.value == kFail) {
        EXPECT_EQ(got, kFail) << c.name;
    } else {
        EXPECT_NEAR(got, c.value, 1e-12 * (1 + std::fabs(c.value))) << c.name;
    }
}

TEST(ExpressionEvaluator, Values) {
    const EvalCase cases[] = {
        // precedence and associativity
        {"mul before add", u"1+2*3", 7},
        {"parentheses", u"(1+2)*3", 9},
        {"nested parentheses", u"((2+3)*(4-1))", 15},
        {"remainder binds tighter than mul", u"10*7%4", 30},
        {"power left to right", u"2^3^2", 64},
        {"sub left to right", u"7-2-1", 4},
        {"negative right operand", u"2*-3", -6},
        {"negative left operand", u"-2-3", -5},
        {"minus minus", u"2--3", 5},
        {"sign belongs to the operand", u"-2^2", 4},
        {"square root ignores b", u"9&2", 3},
        {"remainder", u"7%3", 1},
        {"remainder sign of dividend", u"-7%3", -1},
        {"remainder truncates operands", u"7.9%3.5", 1},
        {"integer quotient", u"7\\2", 3},
        {"integer quotient negative", u"-7\\2", -3},
        {"mixed levels", u"1+2*3-4/8", 6.5},
        {"products then sum", u"2*3+4*5", 26},
        {"minus before parentheses", u"-(1+2)", -3},
        {"minus a negative group", u"2-(0-5)", 7},
        {"negative exponent", u"2^-1", 0.5},
        {"point without whole part", u".5+1", 1.5},
        {"point without decimals", u"5.+1", 6},
        {"remainder beyond 32 bits", u"10000000000%3", 1},
        {"lone number with sign", u"-5", -5},
        // notations
        {"letter x", u"2x3", 6},
        {"times sign", u"2×3", 6},
        {"division sign", u"8÷2", 4},
        {"full width", u"１＋２＝", 3},
        {"full width division", u"１０÷４", 2.5},
        {"full width parentheses", u"（1+2）×3＝", 9},
        {"ideographic point", u"1。5*2", 3},
        {"blanks and equals", u"1 + 2 =", 3},
        {"tab and nbsp", u"\t1\u00A0+\u30002", 3},
        // rounding to 10 decimals
        {"one third", u"1/3", 0.3333333333},
        {"root of two", u"2&3", 1.4142135624},
        {"rounding hides float noise", u"0.1+0.2", 0.3},
        {"huge finite result kept", u"10^300*1", 1e300},
        // a "(" left open is closed at the end, its only reading
        {"unclosed parenthesis", u"(1+2", 3},
        {"unclosed outer parenthesis", u"((1+2)*3", 9},
        {"unclosed last parenthesis", u"(1+2)*(3", 9},
        {"unclosed negated parenthesis", u"-(1+2", -3},
        // zero operands are ordinary numbers
        {"zero minus", u"0-5", -5},
        {"to zero then on", u"5-5-2", -2},
        {"power zero", u"2^0", 1},
        {"zero power", u"0^3", 0},
        {"zero divided", u"0/4", 0},
        {"zero remainder", u"0%3", 0},
        {"root of zero", u"0&4", 0},
        {"root ignores zero b", u"9&0", 3},
        {"zero times", u"0*7", 0},
        {"zero plus", u"0+5", 5},
        {"minus zero", u"5-0", 5},
        {"no negative zero", u"0*-5", 0},
        // the quotient keeps its own rule for a tiny divisor
        {"quotient by zero", u"7\\0", 0},
        {"quotient by tiny", u"7\\0.0000001", 0},
        // texts without a value
        {"division by zero", u"8/0", kFail},
        {"zero by zero", u"0/0", kFail},
        {"remainder by zero", u"5%0", kFail},
        {"remainder by truncated zero", u"5%0.5", kFail},
        {"remainder by minus one", u"-2147483648%-1", 0},
        {"root of negative", u"-4&2", kFail},
        {"fractional power of negative", u"(-8)^0.5", kFail},
        {"overflow", u"10^400", kFail},
        {"overflow in quotient", u"10^308\\0.5", kFail},
        {"close without open", u"1+1)", kFail},
        {"close first", u")1+1)", kFail},
        // texts that do not read whole as one expression
        {"trailing operator", u"5+", kFail},
        {"leading plus", u"+5", kFail},
        {"leading star", u"*5", kFail},
        {"operand joined with parentheses", u"2(3)+1", kFail},
        {"parentheses joined with an operand", u"(2)3+1", kFail},
        {"two points", u"1..2+1", kFail},
        {"second point", u"1.2.3+1", kFail},
        {"point alone", u".+1", kFail},
        {"two signs", u"--5+1", kFail},
        {"empty parentheses", u"()+1", kFail},
        {"open parenthesis at the end", u"1+(", kFail},
        {"operator before close", u"(1+)", kFail},
        {"failure inside parentheses", u"(1/0)+1", kFail},
        {"no operator", u"5", kFail},
        {"letters", u"abc+1", kFail},
        {"capital X", u"2X3", kFail},
        {"comma", u"1,5+1", kFail},
        {"brackets", u"[1]+1", kFail},
        {"Chinese", u"一+1", kFail},
        {"no digit", u"+-", kFail},
        {"empty", u"", kFail},
        {"exponent letter", u"1e5+1", kFail},
        {"infinity word", u"inf+1", kFail},
        {"lone surrogate", u"1+2\xD800", kFail},
        {"surrogate pair", u"1+2\U0001F600", kFail},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const EvalCase& c : cases) {
        CWString text(c.text);
        ExpectValue(c, evaluator.Evaluate(text));
    }
}

// Every decimal written is exact, and so is every result but a square root
// or a power not whole, whatever its size; a real is written with no more
// digits than it holds.
TEST(ExpressionEvaluator, ExactValuesAndHeldDigits) {
    const struct {
        const char* name;
        const char16_t* text;
        bool exact;
        const char16_t* written;
    } cases[] = {
        {"product beyond 64 bits", u"99999999999*99999999999", true, u"9999999999800000000001"},
        {"sum beyond a real's digits", u"12345678901234567890+1", true, u"12345678901234567891"},
        {"past the 64-bit maximum", u"9223372036854775807+1", true, u"9223372036854775808"},
        {"power", u"2^100", true, u"1267650600228229401496703205376"},
        {"largest 128-bit integer", u"(2^126-1)*2+1", true, u"170141183460469231731687303715884105727"},
        {"smallest 128-bit integer", u"-(2^126)*2", true, u"-170141183460469231731687303715884105728"},
        {"even division stays exact", u"123456789012345678901234567890/10", true, u"12345678901234567890123456789"},
        {"integer quotient", u"99999999999999999999\\7", true, u"14285714285714285714"},
        {"remainder", u"99999999999999999999%7", true, u"1"},
        {"negative", u"0-99999999999*99999999999", true, u"-9999999999800000000001"},
        {"power past 128 bits", u"2^128", true, u"340282366920938463463374607431768211456"},
        {"product past 128 bits", u"10^20*10^20", true, u"10000000000000000000000000000000000000000"},
        {"literal past 128 bits", u"1000000000000000000000000000000000000000+1", true,
         u"1000000000000000000000000000000000000001"},
        {"decimal operand", u"99999999999*99999999999.0", true, u"9999999999800000000001"},
        {"uneven division", u"10^20/3", true, u"33333333333333333333.3333333333"},
        {"decimal at 10^15", u"10^15*1.0", true, u"1000000000000000"},
        {"decimal below 10^15", u"999999999999999*1.0", true, u"999999999999999"},
        {"plain division", u"7/2", true, u"3.5"},
        {"sixteenth digit kept", u"123456789.123+0.001", true, u"123456789.124"},
        {"decimal sum", u"5*10^14*1.0", true, u"500000000000000"},
        {"a fraction", u"1/8", true, u"0.125"},
        {"plain difference", u"0-5", true, u"-5"},
        {"whole-valued division", u"6/3", true, u"2"},
        {"half away from zero", u"0-1.00000000005", true, u"-1.0000000001"},
        {"just below half", u"1.0000000000499999999999+0", true, u"1"},
        {"within a millionth of zero, 15 decimals", u"1/3000000", true, u"0.000000333333333"},
        {"square root", u"2&1", false, u"1.4142135624"},
        {"power not whole", u"2^0.5", false, u"1.4142135624"},
        {"real past 10^15", u"10^20.5", false, u"316227766016837933199.8893544433"},
        {"real with an exact part", u"2&1+10^20", false, u"100000000000000000001.4142135624"},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const auto& c : cases) {
        CWString text(c.text);
        const ExpressionValue value = evaluator.EvaluateValue(text);
        ASSERT_TRUE(value.Valid) << c.name;
        EXPECT_EQ(value.Exact, c.exact) << c.name;
        EXPECT_EQ(ExpressionValueText(value), CWString(c.written)) << c.name;
    }
    CWString notAnExpression(u"2(3)+1");
    EXPECT_FALSE(evaluator.EvaluateValue(notAnExpression).Valid);
}

// The answers at the edges, as the notepad writes them: powers of negative
// bases, "\" and "%" on the decimals written, and a real whose error leaves
// no digit sure is no value rather than a wrong whole number.
TEST(ExpressionEvaluator, AnswersAtTheEdges) {
    const struct {
        const char16_t* text;
        const char16_t* written; // nullptr: no value
    } cases[] = {
        // powers of -1 by the exponent's parity, not its bits
        {u"(-1)^2", u"1"},
        {u"(2-3)^2*5", u"5"},
        {u"(-1)^3", u"-1"},
        {u"(-1)^0", u"1"},
        {u"(-1)^1", u"-1"},
        {u"(-1)^4", u"1"},
        {u"(-1)^5", u"-1"},
        {u"(-1)^6", u"1"},
        {u"(-1)^7", u"-1"},
        {u"(-1)^127", u"-1"},
        {u"(-1)^128", u"1"},
        {u"(-1)^1000001", u"-1"},
        {u"(-1)^170141183460469231731687303715884105727", u"-1"},
        {u"(-1)^170141183460469231731687303715884105726", u"1"},
        {u"-1^2", u"1"},
        // other negative bases, odd and even exponents
        {u"(-2)^2", u"4"},
        {u"(-2)^3", u"-8"},
        {u"(-3)^4", u"81"},
        {u"(-3)^5", u"-243"},
        {u"(-7)^3", u"-343"},
        {u"(-10)^6", u"1000000"},
        {u"(-2)^64", u"18446744073709551616"},
        {u"(-2)^127", u"-170141183460469231731687303715884105728"},
        {u"(-5)^-1", u"-0.2"},
        {u"0^0", u"1"},
        {u"1^1000000", u"1"},
        // "\\" and "%" on the decimals written
        {u"0.3\\0.1", u"3"},
        {u"0.7\\0.1", u"7"},
        {u"(1.15*100)\\1", u"115"},
        {u"(688.3/0.1)%1000", u"883"},
        {u"-0.3\\0.1", u"-3"},
        {u"(0.6/0.2)\\1", u"3"},
        {u"(4.35*100)%10", u"5"},
        {u"(1.1*3)%2", u"1"},
        {u"0.29\\0.1", u"2"},
        {u"6.9999999\\1", u"6"},
        {u"2.9999999999999\\1", u"2"},
        {u"7.9%3.5", u"1"},
        // large cancels are exact
        {u"170141183460469231731687303715884105727+10-170141183460469231731687303715884105727", u"10"},
        {u"100000000000000000000.5-100000000000000000000", u"0.5"},
        {u"10^17*1.0+1-10^17", u"1"},
        {u"10^15*1.0+0.7-10^15", u"0.7"},
        {u"1/(0.1+0.2-0.3)", nullptr},
        {u"2^128+10-2^128", u"10"},
        {u"(2^128+10-2^128)\\1", u"10"},
        {u"(2^128*1.0)%7", u"4"},
        {u"2^128*3-2^128", u"680564733841876926926749214863536422912"},
        {u"0.1+0.2-0.3", u"0"},
        // a real's whole part only when its bounds leave it sure
        {u"(2&1)\\1", u"1"},
        {u"(2&1*1000000)%7", u"3"},
        {u"(2&1)^2\\1", nullptr},
        {u"((2&1)^2-2)*10^30", u"0.000000000000000"},
        // a root or a power of a real whose bound reaches zero
        {u"(((2&1)*(2&1)-2)*8100000000000)&1", nullptr},
        {u"(((2&1)^2-2)*10^14)^0.1", nullptr},
        {u"((2&1)^2-2)^-1", nullptr},
        {u"((2&1)^2-2)^2", u"0.000000000000000"},
        {u"2-(2&1)^2", u"0.000000000000000"},
        {u"0&1", u"0"},
        {u"0^0.5", u"0"},
        {u"(0-2)^(4&1)", u"4"},
        {u"(0-2)^(0&1)", u"1"},
        // plain arithmetic unchanged
        {u"1+2*3", u"7"},
        {u"2^10", u"1024"},
        {u"7\\2", u"3"},
        {u"-7%3", u"-1"},
        {u"1/3", u"0.3333333333"},
        {u"0.1+0.2", u"0.3"},
        {u"1.5*2", u"3"},
        {u"2&3", u"1.4142135624"},
        {u"999999999999999*1.0", u"999999999999999"},
        {u"2^100", u"1267650600228229401496703205376"},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const auto& c : cases) {
        CWString text(c.text);
        const std::string name = CWString(c.text).ToUtf8();
        const ExpressionValue value = evaluator.EvaluateValue(text);
        if (c.written == nullptr) {
            EXPECT_FALSE(value.Valid) << name << " gave " << ExpressionValueText(value).ToUtf8();
            CWString again(c.text);
            EXPECT_EQ(evaluator.Evaluate(again), kFail) << name;
            continue;
        }
        ASSERT_TRUE(value.Valid) << name;
        EXPECT_EQ(ExpressionValueText(value), CWString(c.written)) << name;
    }
}

TEST(ExpressionEvaluator, OperandOutOfRange) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CWString huge = CWString::Repeat(u'9', 400) + u"+1";
    EXPECT_EQ(evaluator.Evaluate(huge), kFail);
    CWString tiny = u"0." + CWString::Repeat(u'0', 400) + u"1+1";
    EXPECT_EQ(evaluator.Evaluate(tiny), 1.0);
}

TEST(ExpressionEvaluator, TextIsNormalisedInPlace) {
    const struct {
        const char16_t* input;
        const char16_t* after;
    } cases[] = {
        {u"１＋２＝", u"1+2"},
        {u" 2 × 3 = ", u"2*3"},
        {u"8÷2==", u"8/2"},
        // a text that fails the checks keeps the first three steps only
        {u"２X３＝", u"2X3="},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const auto& c : cases) {
        CWString text(c.input);
        evaluator.Evaluate(text);
        EXPECT_EQ(text, CWString(c.after));
    }
}

TEST(ExpressionEvaluator, PatternsAsStored) {
    const struct {
        std::u16string_view pattern;
        int length;
    } cases[] = {
        {ExpressionPatterns::StrayCharsPattern, 27},
        {ExpressionPatterns::NonExpressionPattern, 31},
        {ExpressionPatterns::OperatorClassPattern, 17}, // its class closed
        {ExpressionPatterns::DigitPattern, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.pattern.size()), c.length) << CWString(c.pattern).ToUtf8();
        CRegexEngine engine;
        EXPECT_EQ(engine.Compile(c.pattern), RegexStatus::Matched) << CWString(c.pattern).ToUtf8();
    }
    // Every one of the eight operators is found by the closed class.
    CRegexEngine operators;
    ASSERT_EQ(operators.Compile(ExpressionPatterns::OperatorClassPattern), RegexStatus::Matched);
    for (const char16_t op : std::u16string_view(u"+-*/%\\^&")) {
        EXPECT_EQ(operators.Match(std::u16string(1, op)), RegexStatus::Matched) << char(op);
    }
    EXPECT_EQ(operators.Match(u"]"), RegexStatus::NoMatch);
}

TEST(ExpressionEvaluator, CopiesWorkOnTheirOwn) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei first;
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei copy(first);
    CBaseObject* clone = first.Clone();
    CWString a(u"2*21"), b(u"6*7"), c(u"84/2");
    EXPECT_EQ(first.Evaluate(a), 42);
    EXPECT_EQ(copy.Evaluate(b), 42);
    EXPECT_EQ(static_cast<rg_QiaolunShuZhiBiaoDaShiYunSuanLei*>(clone)->Evaluate(c), 42);
    EXPECT_EQ(clone->GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunShuZhiBiaoDaShiYunSuanLei"));
    EXPECT_FALSE(first.Equals(&copy));
    EXPECT_TRUE(first.Equals(&first));
    clone->DeleteThis();
}

// Long texts finish: each round rewrites one operation.
TEST(ExpressionEvaluator, ManyOperations) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CWString text;
    for (int i = 0; i < 500; ++i) {
        text += u"1+2*3-";
    }
    text += u"0";
    EXPECT_EQ(evaluator.Evaluate(text), 1 + 500 * 6 - 499);
    // Long digit runs cost the engine backtracking at every level.
    CWString longFraction = u"1." + CWString::Repeat(u'1', 4000) + u"+1";
    EXPECT_NEAR(evaluator.Evaluate(longFraction), 2.1111111111, 1e-12);
    CWString longWhole = CWString::Repeat(u'1', 4000) + u"*0";
    EXPECT_EQ(evaluator.Evaluate(longWhole), 0); // the operand is exact, whatever its size
}

} // namespace

namespace {

// A random decimal of 1 to 30 digits, at most 10 of them after the point so
// that its text at 10 decimals is the number itself; and that text.
struct RandomDecimal {
    std::string written;
    std::string canonical;
};

RandomDecimal MakeDecimal(std::mt19937_64& random) {
    const int digits = std::uniform_int_distribution<int>(1, 30)(random);
    const int decimals = std::uniform_int_distribution<int>(0, std::min(10, digits - 1))(random);
    std::string all;
    for (int i = 0; i < digits; ++i) {
        // Zeros often, so that leading and trailing zeros and zero itself come up.
        const int d = std::uniform_int_distribution<int>(0, 12)(random);
        all.push_back(static_cast<char>('0' + (d > 9 ? 0 : d)));
    }
    const bool negative = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    std::string whole = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
    std::string fraction = all.substr(whole.size());
    RandomDecimal result;
    result.written = (negative ? "-" : "") + whole + (decimals > 0 ? "." + fraction : "");
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    result.canonical = whole + (fraction.empty() ? "" : "." + fraction);
    if (negative && result.canonical != "0") {
        result.canonical.insert(0, "-");
    }
    return result;
}

} // namespace

// Identities exact arithmetic keeps on random decimals: the left side is
// written as the decimal itself, and that text read back differs from it by
// nothing, not even in the 40th decimal.
TEST(ExpressionEvaluator, ExactIdentitiesOnRandomDecimals) {
    std::mt19937_64 random(20240611);
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    const auto written = [&evaluator](const std::string& line, bool& valid) {
        CWString text = CWString::FromUtf8(line);
        const ExpressionValue value = evaluator.EvaluateValue(text);
        valid = value.Valid;
        return ExpressionValueText(value).ToUtf8();
    };
    int checked = 0;
    for (int round = 0; round < 1500; ++round) {
        const RandomDecimal a = MakeDecimal(random);
        const RandomDecimal b = MakeDecimal(random);
        const std::string x = "(" + a.written + ")";
        const std::string y = "(" + b.written + ")";
        std::vector<std::string> lines = {"(" + x + "+" + y + ")-" + y, "(" + x + "-" + y + ")+" + y,
                                          "(" + x + "\\" + y + ")*" + y + "+(" + x + "-(" + x + "\\" + y + ")*" + y +
                                              ")"};
        if (b.canonical != "0") {
            lines.push_back("(" + x + "*" + y + ")/" + y);
            lines.push_back("(" + x + "/" + y + ")*" + y);
        }
        for (const std::string& line : lines) {
            bool valid = false;
            const std::string result = written(line, valid);
            ASSERT_TRUE(valid) << line;
            EXPECT_EQ(result, a.canonical) << line;
            const std::string back = written("((" + result + ")-" + x + ")*10^40", valid);
            EXPECT_TRUE(valid && back == "0") << line << " read back as " << result << " differs by " << back;
            ++checked;
        }
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(checked, 6000);
}

// Reals on random lines against a model in quadruple precision (and exactly 0
// for lines that cancel to it): a line with a root or a power not whole is
// either no value, or is written within one unit of its last written digit
// of the model's value, and Evaluate gives that value rounded to 10
// decimals, however the line cancels. A root or a power not whole of a value
// below zero is never a value.
TEST(ExpressionEvaluator, RealsOnRandomLinesStayWithinTheirLastDigit) {
    std::mt19937_64 random(20261214);
    const auto decimal = [&random](int lowDigits, int highDigits) {
        const int digits = std::uniform_int_distribution<int>(lowDigits, highDigits)(random);
        std::string text = std::to_string(std::uniform_int_distribution<int>(1, 9)(random));
        for (int i = 1; i < digits; ++i) {
            text.push_back(static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random)));
        }
        const int point = std::uniform_int_distribution<int>(0, digits - 1)(random);
        if (point > 0) {
            text.insert(text.size() - static_cast<std::size_t>(point), ".");
        }
        return text;
    };
    const auto q = [](const std::string& text) { return strtoflt128(text.c_str(), nullptr); };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    int written = 0;
    int noValue = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string a = decimal(1, 9);
        const std::string b = decimal(1, 9);
        // Not whole, below 10: its powers are reals in range.
        const std::string c = std::to_string(std::uniform_int_distribution<int>(0, 9)(random)) + "." +
                              std::to_string(std::uniform_int_distribution<int>(1, 9)(random));
        const int k = std::uniform_int_distribution<int>(0, 14)(random);
        const int n = std::uniform_int_distribution<int>(2, 5)(random);
        const __float128 ra = sqrtq(q(a));
        const __float128 rb = sqrtq(q(b));
        // Each line, and its value in the model; NaN where it has none.
        const std::vector<std::pair<std::string, __float128>> lines = {
            {a + "&1", ra},
            {a + "^" + c, powq(q(a), q(c))},
            {a + "^(0-" + c + ")", powq(q(a), -q(c))},
            {"(" + a + "&1)*(" + b + "&1)", ra * rb},
            // Lines that cancel to exactly 0, and roots and powers of them.
            {"((" + a + "&1)^2-" + a + ")*10^" + std::to_string(k), 0},
            {"(((" + a + "&1)^2-" + a + ")*10^" + std::to_string(k) + ")^0.1", 0},
            {"((" + a + "&1)*(" + b + "&1)-(" + a + "*" + b + ")&1)*10^" + std::to_string(k), 0},
            {"(((" + a + "&1)*(" + b + "&1)-(" + a + "*" + b + ")&1)*10^" + std::to_string(k) + ")&1", 0},
            {"((" + a + "&1)+" + b + ")^" + std::to_string(n), powq(ra + q(b), n)},
            {"(" + a + "-" + b + ")&1", q(a) < q(b) ? nanq("") : sqrtq(q(a) - q(b))},
            {"(" + c + "-(" + a + "&1))^0.5", q(c) < ra ? nanq("") : sqrtq(q(c) - ra)},
            {"(" + c + "-(" + a + "&1))^" + std::to_string(n), powq(q(c) - ra, n)},
        };
        for (const auto& [line, model] : lines) {
            CWString text = CWString::FromUtf8(line);
            const ExpressionValue value = evaluator.EvaluateValue(text);
            if (isnanq(model)) {
                EXPECT_FALSE(value.Valid)
                    << line << " has no real value, yet was written as " << ExpressionValueText(value).ToUtf8();
                continue;
            }
            if (!value.Valid) {
                ++noValue;
                continue;
            }
            const std::string shown = ExpressionValueText(value).ToUtf8();
            // The unit of the last digit written: 10^-decimals, times 10^exponent.
            const std::size_t e = shown.find('e');
            const std::size_t point = shown.find('.');
            const std::size_t digitsEnd = e == std::string::npos ? shown.size() : e;
            const int decimals = point == std::string::npos ? 0 : static_cast<int>(digitsEnd - point - 1);
            const int exponent = e == std::string::npos ? 0 : std::stoi(shown.substr(e + 1));
            const __float128 unit = powq(10, exponent - decimals);
            const __float128 off = fabsq(q(shown) - model);
            char modelText[64];
            quadmath_snprintf(modelText, sizeof modelText, "%.30Qg", model);
            const __float128 slack = fabsq(model) * static_cast<__float128>(1e-30);
            EXPECT_LE(off, unit * static_cast<__float128>(1 + 1e-12) + slack)
                << line << " written as " << shown << ", the model has " << modelText;
            ++written;
            // The real Evaluate gives, exact or not, is the value rounded to
            // 10 decimals (the written value rounded again) to a double's
            // precision.
            EXPECT_LE(fabsq(static_cast<__float128>(value.Real) - model),
                      static_cast<__float128>(0.5e-10 + 1e-13) + fabsq(model) * static_cast<__float128>(4.5e-16) +
                          slack)
                << line << " is " << value.Real << ", the model has " << modelText;
        }
        if (HasFailure()) {
            break;
        }
    }
    // Most lines hold sure digits; the cancelling ones may hold none.
    EXPECT_GT(written, 30000);
    EXPECT_GT(noValue, 0);
}

// Lines a double-based bound once wrote as bare whole numbers, which are
// reals that are not whole, written now as an exact value of their size to
// the last decimal; roots and powers whose value is rational are exact, and
// values past a double's range have a value.
TEST(ExpressionEvaluator, RealsAreWrittenToTheirLastDecimal) {
    const struct {
        const char16_t* text;
        bool exact;
        const char16_t* written;
    } cases[] = {
        {u"(7.885&1+10^15)-10^15", false, u"2.8080242164"},
        {u"(5.8037&1-2.40908696397619)*10^14", false, u"-0.3440053251"},
        {u"2&1*10^13", false, u"14142135623730.9504880169"},
        {u"56567.1^2.7", false, u"6790825475689.6455223579"},
        {u"(2&1+10^300)-10^300", false, u"1.4142135624"},
        {u"(4&1)%10", true, u"2"},
        {u"(9&1)\\1", true, u"3"},
        {u"8^(1/3)", true, u"2"},
        {u"(8/27)^(2/3)", true, u"0.4444444444"},
        {u"0.0001&1", true, u"0.01"},
        {u"4&(2&1)", true, u"2"},
        {u"(10^400)^0.001", false, u"2.5118864315"},
        {u"10^400.5\\10^400", true, u"3"},
        {u"(10^400+2&1)-10^400", false, u"1.4142135624"},
        // close to a whole number: decimals enough to show it is not one,
        // and a real that may be whole keeps its 15 zeros
        {u"(4+10^-12)&1", false, u"2.0000000000002"},
        {u"(4-10^-12)&1", false, u"1.9999999999997"},
        {u"(10^30+1)&1", false, u"1000000000000000.000000000000000"},
        {u"(0-(2&1))^2", false, u"2.000000000000000"},
        {u"0.1^30.5", false, u"0.000000000000000"},
        {u"0-0.1^30.5", false, u"-0.000000000000000"},
        {u"0*(2&1)", false, u"0"},
        {u"0.1^14.5", false, u"0.000000000000003"},
        // a millionth has no binary form: its bounds straddle it at every precision
        {u"(2&1)\\0.000001", true, u"1414213"},
        {u"(2&1)\\(0-0.000001)", true, u"-1414213"},
        {u"(2&1)^2/2000000", false, u"0.000001"},
        // a rational reached through reals, at a tie of its 10th decimal
        {u"1.00000000005*(2&1)^2/2", false, u"1.00000000005"},
        {u"0-0.00000000005*(3&1)^2/3", false, u"-0.00000000005"},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const auto& c : cases) {
        CWString text(c.text);
        const std::string name = CWString(c.text).ToUtf8();
        const ExpressionValue value = evaluator.EvaluateValue(text);
        ASSERT_TRUE(value.Valid) << name;
        EXPECT_EQ(value.Exact, c.exact) << name;
        EXPECT_EQ(ExpressionValueText(value), CWString(c.written)) << name;
    }
    CWString root(u"10^400&1");
    const ExpressionValue exactRoot = evaluator.EvaluateValue(root);
    EXPECT_TRUE(exactRoot.Valid && exactRoot.Exact);
    EXPECT_EQ(ExpressionValueText(exactRoot), u"1" + CWString::Repeat(u'0', 200));
    // A real past a double's range has a value, though Evaluate's real cannot hold it.
    CWString huge(u"10^400.5");
    const ExpressionValue value = evaluator.EvaluateValue(huge);
    ASSERT_TRUE(value.Valid);
    EXPECT_EQ(ExpressionValueText(value).Left(12), u"316227766016");
    EXPECT_EQ(ExpressionValueText(value).GetLength(), 401 + 11);
    CWString again(u"10^400.5");
    EXPECT_EQ(evaluator.Evaluate(again), kFail);
}

namespace {

// The model: each line's value in MPFR at 2,048 bits, by a plain evaluation
// of the tree the line was made from, apart from the evaluator's reading,
// its bounds and its precision.
constexpr mpfr_prec_t kModelBits = 2048;

class ModelValue {
public:
    ModelValue() {
        mpfr_init2(m_value, kModelBits);
        mpfr_set_nan(m_value);
    }
    ModelValue(const ModelValue& other) : ModelValue() { mpfr_set(m_value, other.m_value, MPFR_RNDN); }
    ModelValue& operator=(const ModelValue& other) {
        mpfr_set(m_value, other.m_value, MPFR_RNDN);
        return *this;
    }
    ~ModelValue() { mpfr_clear(m_value); }
    mpfr_ptr get() { return m_value; }
    mpfr_srcptr get() const { return m_value; }

private:
    mpfr_t m_value;
};

// A line, its value in the model (NaN: it has none) and whether a decision
// on the way lay so near its edge (a root or a power of about 0, a divisor
// of about 0, a whole part of about a whole number) that the evaluator may
// rightly leave it open. Whether the value is exact is the model's own
// finding: numbers, and what "+ - * /", whole powers, "\" and "%" make of
// exact values, and roots and powers not whole of an exact value where its
// numerator and denominator are perfect powers of the root's degree; the
// exact value is then held as a fraction.
struct ModelLine {
    std::string text;
    ModelValue value;
    bool fragile = false;
    bool exact = false;
    mpq_class fraction;
};

// x^(p/q) as a fraction, when x is one and its q-th root is too; a root
// (q above 1) of a value below zero is none.
bool ExactPowerOf(const mpq_class& x, long p, unsigned long q, mpq_class& out) {
    if ((q > 1 && sgn(x) < 0) || (sgn(x) == 0 && p < 0)) {
        return false;
    }
    mpz_class num, den;
    if (mpz_root(num.get_mpz_t(), x.get_num_mpz_t(), q) == 0 || mpz_root(den.get_mpz_t(), x.get_den_mpz_t(), q) == 0) {
        return false;
    }
    const unsigned long n = static_cast<unsigned long>(p < 0 ? -p : p);
    mpz_pow_ui(num.get_mpz_t(), num.get_mpz_t(), n);
    mpz_pow_ui(den.get_mpz_t(), den.get_mpz_t(), n);
    out = p < 0 ? mpq_class(den, num) : mpq_class(num, den);
    out.canonicalize();
    return true;
}

// Magnitudes below this are "about 0" for the model.
bool NearZero(mpfr_srcptr x) {
    return mpfr_zero_p(x) || (mpfr_number_p(x) && mpfr_get_exp(x) < -static_cast<mpfr_exp_t>(kModelBits / 2));
}

class LineMaker {
public:
    explicit LineMaker(std::uint64_t seed) : m_random(seed) {}

    ModelLine Make(int depth) {
        const int kind = depth == 0 ? 0 : Pick(0, 16);
        ModelLine out;
        switch (kind) {
        case 0:
        case 1:
            return Leaf();
        case 2:
        case 3: { // a square root
            ModelLine x = Make(depth - 1);
            out.text = "(" + x.text + ")&1";
            mpfr_sqrt(out.value.get(), x.value.get(), MPFR_RNDN); // NaN below zero
            out.fragile = x.fragile || NearZero(x.value.get());
            out.exact = x.exact && ExactPowerOf(x.fraction, 1, 2, out.fraction);
            return out;
        }
        case 4:
        case 5:
        case 6: { // a power not whole
            ModelLine x = Make(depth - 1);
            const int whole = Pick(0, 3);
            const int tenths = whole * 10 + Pick(1, 9);
            const std::string c = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
            const bool negative = Pick(0, 3) == 0;
            out.text = "(" + x.text + ")^" + (negative ? "(0-" + c + ")" : c);
            ModelValue exponent;
            mpfr_set_str(exponent.get(), c.c_str(), 10, MPFR_RNDN);
            if (negative) {
                mpfr_neg(exponent.get(), exponent.get(), MPFR_RNDN);
            }
            if (mpfr_sgn(x.value.get()) >= 0 && !(mpfr_zero_p(x.value.get()) && negative)) {
                mpfr_pow(out.value.get(), x.value.get(), exponent.get(), MPFR_RNDN);
            }
            out.fragile = x.fragile || NearZero(x.value.get());
            const int common = std::gcd(tenths, 10);
            out.exact = x.exact && ExactPowerOf(x.fraction, (negative ? -tenths : tenths) / common,
                                                static_cast<unsigned long>(10 / common), out.fraction);
            return out;
        }
        case 7: { // a whole power
            ModelLine x = Make(depth - 1);
            const int n = std::array{2, 3, -1, -2}[static_cast<std::size_t>(Pick(0, 3))];
            out.text = "(" + x.text + ")^" + std::to_string(n);
            if (!(mpfr_zero_p(x.value.get()) && n < 0)) {
                mpfr_pow_si(out.value.get(), x.value.get(), n, MPFR_RNDN);
            }
            out.fragile = x.fragile || (n < 0 && NearZero(x.value.get()));
            out.exact = x.exact && ExactPowerOf(x.fraction, n, 1, out.fraction);
            return out;
        }
        case 8:
        case 9:
        case 10: { // + - * /
            ModelLine x = Make(depth - 1);
            ModelLine y = Make(depth - 1);
            const char op = "+-*/"[Pick(0, 3)];
            out.text = "(" + x.text + ")" + op + "(" + y.text + ")";
            out.fragile = x.fragile || y.fragile;
            out.exact = x.exact && y.exact;
            switch (op) {
            case '+':
                mpfr_add(out.value.get(), x.value.get(), y.value.get(), MPFR_RNDN);
                out.fraction = x.fraction + y.fraction;
                break;
            case '-':
                mpfr_sub(out.value.get(), x.value.get(), y.value.get(), MPFR_RNDN);
                out.fraction = x.fraction - y.fraction;
                break;
            case '*':
                mpfr_mul(out.value.get(), x.value.get(), y.value.get(), MPFR_RNDN);
                out.fraction = x.fraction * y.fraction;
                break;
            default:
                if (!mpfr_zero_p(y.value.get())) {
                    mpfr_div(out.value.get(), x.value.get(), y.value.get(), MPFR_RNDN);
                }
                out.fragile = out.fragile || NearZero(y.value.get());
                out.exact = out.exact && sgn(y.fraction) != 0;
                if (out.exact) {
                    out.fraction = x.fraction / y.fraction;
                }
            }
            return out;
        }
        case 11: { // a large part added and taken away again, or a scale
            ModelLine x = Make(depth - 1);
            const int k = Pick(3, 24);
            out.fragile = x.fragile;
            out.exact = x.exact;
            out.fraction = x.fraction;
            if (Pick(0, 1) == 0) {
                out.text = "((" + x.text + ")+10^" + std::to_string(k) + ")-10^" + std::to_string(k);
                mpfr_set(out.value.get(), x.value.get(), MPFR_RNDN);
            } else {
                out.text = "(" + x.text + ")*10^" + std::to_string(k);
                ModelValue scale;
                mpfr_ui_pow_ui(scale.get(), 10, static_cast<unsigned long>(k), MPFR_RNDN);
                mpfr_mul(out.value.get(), x.value.get(), scale.get(), MPFR_RNDN);
                mpz_class power;
                mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k));
                out.fraction *= power;
            }
            return out;
        }
        case 12: { // a whole part: "\" and "%" take it
            ModelLine x = Make(depth - 1);
            const bool remainder = Pick(0, 1) == 0;
            out.text = "(" + x.text + ")" + (remainder ? "%7" : "\\1");
            // About a whole number is that number: the model's own rounding may lie either side.
            ModelValue nearest;
            mpfr_round(nearest.get(), x.value.get());
            ModelValue off;
            mpfr_sub(off.get(), nearest.get(), x.value.get(), MPFR_RNDN);
            out.fragile = x.fragile || NearZero(off.get());
            if (NearZero(off.get())) {
                mpfr_set(out.value.get(), nearest.get(), MPFR_RNDN);
            } else {
                mpfr_trunc(out.value.get(), x.value.get());
            }
            if (remainder) {
                ModelValue seven;
                mpfr_set_ui(seven.get(), 7, MPFR_RNDN);
                mpfr_fmod(out.value.get(), out.value.get(), seven.get(), MPFR_RNDN);
            }
            // A whole number, whatever it was taken from.
            out.exact = mpfr_number_p(out.value.get()) != 0;
            if (out.exact) {
                mpfr_get_z(out.fraction.get_num_mpz_t(), out.value.get(), MPFR_RNDN);
                out.fraction.get_den() = 1;
            }
            return out;
        }
        case 15:
        case 16: { // the root of a square moved a little: a real close to a whole number
            const int whole = Pick(1, 99999);
            const int k = Pick(8, 40);
            const bool up = Pick(0, 1) == 0;
            const mpz_class square = mpz_class(whole) * whole;
            out.text = "(" + square.get_str() + (up ? "+" : "-") + "10^-" + std::to_string(k) + ")&1";
            ModelValue shift;
            mpfr_ui_pow_ui(shift.get(), 10, static_cast<unsigned long>(k), MPFR_RNDN);
            mpfr_ui_div(shift.get(), 1, shift.get(), MPFR_RNDN);
            mpfr_set_z(out.value.get(), square.get_mpz_t(), MPFR_RNDN);
            (up ? mpfr_add : mpfr_sub)(out.value.get(), out.value.get(), shift.get(), MPFR_RNDN);
            mpfr_sqrt(out.value.get(), out.value.get(), MPFR_RNDN);
            mpz_class power;
            mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k));
            mpq_class moved(mpz_class(1), power);
            moved.canonicalize();
            const mpq_class argument = up ? mpq_class(square + moved) : mpq_class(square - moved);
            out.exact = ExactPowerOf(argument, 1, 2, out.fraction);
            return out;
        }
        default: { // a root or a power of a perfect power: exact
            const mpz_class whole = Pick(1, 99999);
            const int decimals = Pick(0, 3);
            const bool cube = Pick(0, 1) == 0;
            const mpz_class power = cube ? mpz_class(whole * whole * whole) : mpz_class(whole * whole);
            const int powerDecimals = decimals * (cube ? 3 : 2);
            out.text = "(" + Decimal(power, powerDecimals) + ")" + (cube ? "^(1/3)" : "&1");
            mpfr_set_z(out.value.get(), whole.get_mpz_t(), MPFR_RNDN);
            ModelValue scale;
            mpfr_ui_pow_ui(scale.get(), 10, static_cast<unsigned long>(decimals), MPFR_RNDN);
            mpfr_div(out.value.get(), out.value.get(), scale.get(), MPFR_RNDN);
            mpz_class powerScale;
            mpz_ui_pow_ui(powerScale.get_mpz_t(), 10, static_cast<unsigned long>(powerDecimals));
            mpq_class written(power, powerScale);
            written.canonicalize();
            out.exact = ExactPowerOf(written, 1, cube ? 3 : 2, out.fraction);
            return out;
        }
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    static std::string Decimal(const mpz_class& digits, int decimals) {
        std::string text = digits.get_str();
        if (decimals > 0) {
            if (static_cast<int>(text.size()) <= decimals) {
                text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
            }
            text.insert(text.size() - static_cast<std::size_t>(decimals), ".");
        }
        return text;
    }

    // 1 to 12 digits, the point anywhere, below zero now and then.
    ModelLine Leaf() {
        const int digits = Pick(1, 12);
        std::string all = std::to_string(Pick(1, 9));
        for (int i = 1; i < digits; ++i) {
            all.push_back(static_cast<char>('0' + Pick(0, 9)));
        }
        const int decimals = Pick(0, digits);
        const std::string text = Decimal(mpz_class(all), decimals);
        ModelLine out;
        mpfr_set_str(out.value.get(), text.c_str(), 10, MPFR_RNDN);
        out.text = text;
        mpz_class scale;
        mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
        out.exact = true;
        out.fraction = mpq_class(mpz_class(all), scale);
        out.fraction.canonicalize();
        if (Pick(0, 4) == 0) {
            out.text = "(0-" + text + ")";
            mpfr_neg(out.value.get(), out.value.get(), MPFR_RNDN);
            out.fraction = -out.fraction;
        }
        return out;
    }

    std::mt19937_64 m_random;
};

// x x 10^decimals rounded half away from zero, and whether x lies so near
// the middle of two neighbours that the model cannot tell which it rounds to.
mpz_class ModelScaled(mpfr_srcptr x, int decimals, bool& atTie) {
    ModelValue scaled;
    ModelValue scale;
    mpfr_ui_pow_ui(scale.get(), 10, static_cast<unsigned long>(decimals), MPFR_RNDN);
    mpfr_mul(scaled.get(), x, scale.get(), MPFR_RNDN);
    ModelValue fraction;
    mpfr_frac(fraction.get(), scaled.get(), MPFR_RNDN);
    mpfr_abs(fraction.get(), fraction.get(), MPFR_RNDN);
    mpfr_sub_d(fraction.get(), fraction.get(), 0.5, MPFR_RNDN);
    atTie = atTie || NearZero(fraction.get()) ||
            (!mpfr_zero_p(scaled.get()) &&
             mpfr_get_exp(fraction.get()) < mpfr_get_exp(scaled.get()) - static_cast<mpfr_exp_t>(kModelBits - 64));
    mpfr_round(scaled.get(), scaled.get()); // half away from zero
    mpz_class out;
    mpfr_get_z(out.get_mpz_t(), scaled.get(), MPFR_RNDN);
    return out;
}

std::string ScaledText(const mpz_class& scaled, int decimals, bool keepZeros, bool negative) {
    std::string digits = mpz_class(abs(scaled)).get_str();
    if (static_cast<int>(digits.size()) <= decimals) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    if (!keepZeros) {
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == '.') {
            digits.pop_back();
        }
    }
    return (negative ? "-" : "") + digits;
}

} // namespace

// Reals on random lines of roots, powers, cancels, whole parts and exact
// roots, against an independent model at 2,048 bits: every line the model
// gives a value is written as the model's value would be written (rounded
// half away from zero at 10 decimals, 15 within a millionth of zero; more
// decimals, up to 15, where that is whole and the value is not; its 15
// zeros when even they leave it whole), and none whose value is not whole
// is written as a whole number. A value is exact, and written as one, just
// where the model finds it exact. Lines without a value have none.
TEST(ExpressionEvaluator, RealsOnRandomLinesMatchAModelToTheLastDigit) {
    LineMaker maker(20261214);
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    int checked = 0;
    int reals = 0;
    int nearWhole = 0;
    int open = 0;
    int wrong = 0;
    for (int round = 0; round < 8000; ++round) {
        ModelLine line = maker.Make(1 + round % 3);
        while (line.text.find_first_of("+-*/%\\^&") == std::string::npos) {
            line = maker.Make(1 + round % 3); // a number alone is no expression
        }
        CWString text = CWString::FromUtf8(line.text);
        const ExpressionValue value = evaluator.EvaluateValue(text);
        const std::string shown = value.Valid ? ExpressionValueText(value).ToUtf8() : std::string();
        mpfr_srcptr x = line.value.get();
        if (mpfr_nan_p(x)) {
            EXPECT_FALSE(value.Valid) << line.text << " has no value, yet was written as " << shown;
            continue;
        }
        // The model's written form.
        ModelValue millionth;
        mpfr_set_d(millionth.get(), 1e-6, MPFR_RNDN);
        bool atTie = false;
        const int first = mpfr_cmpabs(x, millionth.get()) < 0 ? 15 : 10;
        std::string expected;
        bool closeToWhole = false; // written with more decimals than its first rounding, or its zeros
        for (int decimals = first;; ++decimals) {
            closeToWhole = closeToWhole || decimals > first;
            const mpz_class scaled = ModelScaled(x, decimals, atTie);
            mpz_class power;
            mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
            // An exact value is written at its first rounding, whole or not.
            if (line.exact || !mpz_divisible_p(scaled.get_mpz_t(), power.get_mpz_t()) || decimals == 15) {
                const bool zeros =
                    !line.exact && decimals == 15 && mpz_divisible_p(scaled.get_mpz_t(), power.get_mpz_t());
                closeToWhole = closeToWhole || zeros;
                expected = ScaledText(scaled, decimals, zeros, zeros ? mpfr_sgn(x) < 0 : sgn(scaled) < 0);
                break;
            }
        }
        if (!value.Valid) {
            // Only a decision at its edge, a value at a tie of its last
            // decimal, or a number past the size limit may be left open.
            const bool tooLarge = mpfr_get_exp(x) > 300000;
            EXPECT_TRUE(line.fragile || atTie || tooLarge) << line.text << " has no value";
            ++open;
            continue;
        }
        // Exact where the model finds it so, not where the evaluator says.
        EXPECT_EQ(value.Exact, line.exact) << line.text << " written as " << shown << " (" << expected << ")";
        wrong += value.Exact == line.exact ? 0 : 1;
        reals += line.exact ? 0 : 1;
        nearWhole += closeToWhole ? 1 : 0;
        ModelValue off; // from the nearest whole number
        mpfr_round(off.get(), x);
        mpfr_sub(off.get(), off.get(), x, MPFR_RNDN);
        const bool whole =
            NearZero(off.get()) || mpfr_get_exp(off.get()) < mpfr_get_exp(x) - static_cast<mpfr_exp_t>(kModelBits - 64);
        if (!line.exact && shown.find('.') == std::string::npos) {
            // Written whole: the value must be whole.
            EXPECT_TRUE(whole) << line.text << " is not whole, yet was written as " << shown << " (" << expected << ")";
            wrong += whole ? 0 : 1;
            ++checked;
            continue;
        }
        if (atTie) {
            continue; // the model cannot tell its own last digit
        }
        // A value that is whole may be written with its 15 zeros, or a sign there.
        const bool zeros = whole && (shown == expected || shown == "-" + expected || "-" + shown == expected);
        EXPECT_TRUE(shown == expected || zeros)
            << line.text << " written as " << shown << ", the model has " << expected;
        wrong += shown == expected || zeros ? 0 : 1;
        ++checked;
        if (wrong > 20) {
            break;
        }
    }
    std::printf("random lines: %d checked (%d of them reals, %d close to a whole number), %d wrong, %d left without "
                "a value\n",
                checked, reals, nearWhole, wrong, open);
    EXPECT_GT(checked, 7000);
    EXPECT_GT(reals, 3500);
    EXPECT_GT(nearWhole, 300);
}
