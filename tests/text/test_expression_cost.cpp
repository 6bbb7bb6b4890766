// What lines cost the evaluator: every operation, operand and parenthesis is
// paid from the line's work and the caller's budget, costly lines stop within
// their limit, and lines that cost milliseconds keep their value.
#include "text/ExpressionEvaluator.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// CPU this thread has used.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What a unit of work is worth in CPU in this build and on this machine:
// the CPU per unit charged of ordinary lines, every operand and operator
// charged as measured, that get no value (a division by zero at their end).
// Best of three rounds, so a busy moment does not make it larger.
double SecondsPerUnit() {
    static const double perUnit = [] {
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            double charged = 0;
            const double start = ThreadCpuSeconds();
            for (int i = 0; i < 20000; ++i) {
                ExpressionBudget budget;
                CWString text(u"1234.56*7-89/0");
                evaluator.EvaluateValue(text, budget);
                charged += ExpressionPressWork - budget.Left();
            }
            best = std::min(best, (ThreadCpuSeconds() - start) / charged);
        }
        return best;
    }();
    return perUnit;
}

// What a line took follows what it was charged, within about twice either
// way, and is never much more than a line's work: thrice the ordinary lines'
// worth of a unit, with room for the call itself. Work done and not charged,
// or charged past the line's limit, shows here.
void ExpectWithinItsCharge(double seconds, double charged, const char* name) {
    const double bound = 3 * SecondsPerUnit() * std::min(charged, ExpressionLineWork);
    EXPECT_LE(seconds, bound + 0.01) << name << ": charged " << charged << " units, "
                                     << seconds / (SecondsPerUnit() * charged) << " times its charge's worth";
}

std::vector<unsigned> Primes(unsigned count) {
    std::vector<unsigned> primes;
    for (unsigned n = 2; primes.size() < count; ++n) {
        bool prime = true;
        for (const unsigned p : primes) {
            if (p * p > n) {
                break;
            }
            if (n % p == 0) {
                prime = false;
                break;
            }
        }
        if (prime) {
            primes.push_back(n);
        }
    }
    return primes;
}

CWString Repeated(const CWString& first, const CWString& term, int count) {
    CWString line = first;
    for (int i = 1; i < count; ++i) {
        line += term;
    }
    return line;
}

// The lines found costly, and lines that cost milliseconds: each takes about
// what it is charged and at most what a line may, leaves the caller's budget
// standing, and those that must have a value have it.
TEST(ExpressionCost, CostlyLinesStayWithinALineAndCheapOnesKeepTheirValue) {
    enum Outcome { Value, NoValue, Either };
    struct Row {
        const char* name;
        CWString line;
        Outcome outcome;
        double value; // when a value is wanted and not 0
    };
    CWString harmonic = u"1/1";
    double harmonicSum = 1.0;
    for (int i = 2; i <= 2720; ++i) {
        harmonic += u"+1/" + CWString::FromUtf8(std::to_string(i));
        harmonicSum += 1.0 / i;
    }
    CWString primes;
    double primeSum = 0.0;
    for (const unsigned p : Primes(2000)) {
        primes += (primes.IsEmpty() ? u"1/" : u"+1/") + CWString::FromUtf8(std::to_string(p));
        primeSum += 1.0 / p;
    }
    CWString thousandths = u"0";
    for (int i = 0; i < 3000; ++i) {
        thousandths += u"+0.001";
    }
    const Row rows[] = {
        {"1/1+1/2+...+1/2720", harmonic, Value, harmonicSum},
        {"1/p over the first 2,000 primes", primes, Value, primeSum},
        {"thousandths", thousandths, Value, 3},
        {"a negative power of a fraction", u"0.99^-50000", Value, 0},
        {"a huge value", u"9^99999+0.001", Value, 0},
        {"a positive power of a fraction", u"(7/3)^50000", Value, 0},
        {"negative powers summed 80 times", Repeated(u"0.99^-50000", u"+0.99^-50000", 80), Either, 0},
        {"their remainders summed 70 times", Repeated(u"0.99^-50000%7", u"+0.99^-50000%7", 70), Either, 0},
        {"full gcds of coprime denominators", u"0.99^-50000+0.98^-30000+0.97^-20000", Either, 0},
        {"long quotients", u"(3^200000+1)/(7^100000+2)*(5^60000+1)/(11^40000+3)", Either, 0},
        {"huge quotient and remainder", Repeated(u"9^99999\\7^60000", u"+9^99999%7^60000+9^99999\\7^60000", 40), Either,
         0},
        {"many sums with large denominators", Repeated(u"1/3^2000", u"+1/3^2000+1/7^1500+1/11^1000", 300), Either, 0},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        ExpressionBudget budget;
        CWString text = row.line;
        const double start = ThreadCpuSeconds();
        const ExpressionValue value = evaluator.EvaluateValue(text, budget);
        ExpectWithinItsCharge(ThreadCpuSeconds() - start, ExpressionPressWork - budget.Left(), row.name);
        EXPECT_FALSE(budget.Exhausted()) << row.name;
        if (row.outcome != Either) {
            EXPECT_EQ(value.Valid, row.outcome == Value) << row.name;
        }
        if (row.value != 0) {
            EXPECT_NEAR(value.Real, row.value, 1e-9) << row.name;
        }
    }
}

// A line larger than what is left is not read at all and exhausts the budget;
// given the budget of many presses, it still stops within the work of a line.
// Reading neither recurses nor keeps more than the open groups need, so deep
// nesting that is within the work has its value.
TEST(ExpressionCost, HugeLinesStopWithinTheirBound) {
    struct Row {
        const char* name;
        CWString line;
    };
    const Row rows[] = {
        {"10 MB of small terms", CWString(u"1") + Repeated(u"+1", u"+1", 5000000)},
        {"5,000,000 nested parentheses", CWString::Repeat(u'(', 5000000) + u"1" + CWString::Repeat(u')', 5000000)},
        {"3,000,000 groups open to the end", Repeated(u"1+(", u"1+(", 3000000) + u"1"},
    };
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const Row& row : rows) {
        ExpressionBudget press(ExpressionLineWork / 4); // less than its text costs
        CWString text = row.line;
        EXPECT_FALSE(evaluator.EvaluateValue(text, press).Valid) << row.name;
        EXPECT_TRUE(press.Exhausted()) << row.name;
        EXPECT_EQ(press.Left(), ExpressionLineWork / 4) << row.name << ": refused before any pass over it";

        ExpressionBudget ample(1000 * ExpressionPressWork);
        text = row.line;
        const double start = ThreadCpuSeconds();
        EXPECT_FALSE(evaluator.EvaluateValue(text, ample).Valid) << row.name;
        ExpectWithinItsCharge(ThreadCpuSeconds() - start, 1000 * ExpressionPressWork - ample.Left(), row.name);
        EXPECT_FALSE(ample.Exhausted()) << row.name;
    }

    // Within the work of a line: 100,000 levels of parentheses, negated
    // groups and groups left open, 20,000 terms each paid for.
    struct Deep {
        const char* name;
        CWString line;
        const char16_t* value;
    };
    const Deep deep[] = {
        {"nested", CWString::Repeat(u'(', 100000) + u"1+2" + CWString::Repeat(u')', 100000) + u"*3", u"9"},
        {"negated", Repeated(u"-(", u"-(", 100001) + u"2" + CWString::Repeat(u')', 100001), u"-2"},
        {"open to the end", Repeated(u"2*(", u"1+(", 100000) + u"1", u"200000"},
        {"terms", CWString(u"0") + Repeated(u"+1.5", u"+1.5", 20000), u"30000"},
        {"levels mixed", Repeated(u"(1+2*3^2%5-8\\3)", u"+(1+2*3^2%5-8\\3)", 20000), u"140000"},
    };
    for (const Deep& row : deep) {
        ExpressionBudget budget;
        CWString text = row.line;
        const ExpressionValue value = evaluator.EvaluateValue(text, budget);
        ASSERT_TRUE(value.Valid) << row.name;
        EXPECT_EQ(ExpressionValueText(value), row.value) << row.name;
    }
}

} // namespace
