// What lines cost the evaluator: every operation, operand and parenthesis is
// paid from the line's work and the caller's budget, costly lines stop within
// their limit, and lines that cost milliseconds keep their value.
#include "text/ExpressionEvaluator.h"

#include "tests/support/PrintTo.h"
#include "tests/support/ThreadCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_support::ThreadSpent;
using test_support::ThreadSpentNow;

// What work is worth in CPU now, in this build and on this machine.
struct Worth {
    // A unit charged: the CPU per unit of ordinary lines, every operand and
    // operator charged as measured, that get no value (a division by zero at
    // their end). They take no fresh memory.
    double Unit = 0.0;
    // A page of fresh memory the kernel gives the thread.
    double Page = 0.0;
};

// Measured beside each line weighed, so a busy spell weighs on both alike:
// the median of five short rounds, as a line's one run meets the machine's
// good and bad moments alike.
Worth WorthNow(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator) {
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        double charged = 0;
        const ThreadSpent start = ThreadSpentNow();
        for (int i = 0; i < 5000; ++i) {
            ExpressionBudget budget;
            CWString text(u"1234.56*7-89/0");
            evaluator.EvaluateValue(text, budget);
            charged += ExpressionPressWork - budget.Left();
        }
        rounds.push_back((ThreadSpentNow() - start).Cpu / charged);
    }
    return {test_support::Median(rounds), test_support::FreshPageSeconds()};
}

struct Evaluated {
    ExpressionValue Value;
    ExpressionBudget Budget;
};

// The line evaluated with a budget of `work`: what it took follows what it
// was charged, within about twice either way, and is never much more than a
// line's work: thrice a unit's worth for each unit charged up to a line's
// work, with room for the call itself, besides the fresh pages the kernel
// gave it, each at a page's worth measured beside it (about a microsecond
// here, many times that on a loaded or virtual machine, while the work
// around it costs much the same). Work done and not charged, or charged past
// the line's limit, shows here. Weighed up to three times, each beside its
// worth measured anew: a line charged too little is over each time, a busy
// moment of the machine only at times.
Evaluated EvaluateWithinItsCharge(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, double work,
                                  const char* name) {
    Evaluated evaluated{{}, ExpressionBudget(work)};
    double leastTimes = 1e9;
    ThreadSpent leastSpent;
    Worth leastWorth;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Worth worth = WorthNow(evaluator);
        evaluated.Budget = ExpressionBudget(work);
        CWString text = line;
        const ThreadSpent start = ThreadSpentNow();
        evaluated.Value = evaluator.EvaluateValue(text, evaluated.Budget);
        const ThreadSpent spent = ThreadSpentNow() - start;
        const double charged = work - evaluated.Budget.Left();
        const double own = spent.Cpu - static_cast<double>(spent.FreshPages) * worth.Page;
        if (own <= 3 * worth.Unit * std::min(charged, ExpressionLineWork) + 0.01) {
            return evaluated;
        }
        const double times = own / (worth.Unit * charged);
        if (times < leastTimes) {
            leastTimes = times;
            leastSpent = spent;
            leastWorth = worth;
        }
    }
    ADD_FAILURE() << name << ": charged " << work - evaluated.Budget.Left() << " units, " << leastTimes
                  << " times its charge's worth at best of three (" << leastSpent.Cpu << " s CPU, "
                  << leastSpent.FreshPages << " fresh pages at " << leastWorth.Page * 1e6 << " us, a unit "
                  << leastWorth.Unit * 1e9 << " ns)";
    return evaluated;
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
        const auto [value, budget] = EvaluateWithinItsCharge(evaluator, row.line, ExpressionPressWork, row.name);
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

        const auto [value, ample] = EvaluateWithinItsCharge(evaluator, row.line, 1000 * ExpressionPressWork, row.name);
        EXPECT_FALSE(value.Valid) << row.name;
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
