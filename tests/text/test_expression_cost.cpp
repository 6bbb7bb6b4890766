// What lines cost the evaluator: every operation, operand and parenthesis is
// paid from the line's work and the caller's budget, costly lines are charged
// for what GMP does for them (counted in limb operations) and stop within
// their limit, and lines that cost milliseconds keep their value.
#include "text/ExpressionEvaluator.h"

#include "tests/support/GmpLimbWork.h"
#include "tests/support/PrintTo.h"
#include "tests/text/ExpressionCostLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using expression_cost::Repeated;
using test_support::GmpLimbWork;

// The fewest units a limb operation of GMP may be charged. A unit is about a
// nanosecond here on a busy machine, and GMP does a limb operation on
// operands of hundreds of limbs in 0.5 to 0.7 ns on an idle one, whatever the
// operation (bench/compare_expression.sh prints both): a line charged less
// than 0.6 units for each is charged below what its work costs on an idle
// machine, while the lines below are charged 0.9 units or more for each.
// Counted, not timed, so the machine's load never moves it; what a unit takes
// in CPU is weighed in bench/.
constexpr double kLeastUnitsPerLimbOperation = 0.6;

struct Evaluated {
    ExpressionValue Value;
    ExpressionBudget Budget;
    double LimbWork = 0.0;
};

// The line evaluated with a budget of `work`: its charge is never far below
// the limb operations GMP did for it, so work done and not charged shows
// here, and as a charge stops at the line's limit, so does the work.
Evaluated EvaluateWithinItsCharge(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, double work,
                                  const char* name) {
    Evaluated evaluated{{}, ExpressionBudget(work)};
    CWString text = line;
    const double before = GmpLimbWork();
    evaluated.Value = evaluator.EvaluateValue(text, evaluated.Budget);
    evaluated.LimbWork = GmpLimbWork() - before;
    const double charged = work - evaluated.Budget.Left();
    EXPECT_GE(charged, kLeastUnitsPerLimbOperation * evaluated.LimbWork)
        << name << ": charged " << charged << " units for " << evaluated.LimbWork << " limb operations, "
        << charged / std::max(evaluated.LimbWork, 1.0) << " a limb operation";
    EXPECT_LE(charged, ExpressionLineWork) << name;
    return evaluated;
}

// The count the charges are checked against sees GMP's work: two powers of
// 250 limbs, made by squaring, and their product are far more than a pass
// over each.
TEST(ExpressionCost, GmpsLimbOperationsAreCounted) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CWString product = u"3^10000*7^5700"; // 15,850 and 16,002 bits
    const double before = GmpLimbWork();
    ASSERT_TRUE(evaluator.EvaluateValue(product).Valid);
    EXPECT_TRUE(test_support::GmpLimbWorkIsCounted());
    EXPECT_GT(GmpLimbWork() - before, 10000.0);
}

// The lines found costly, and lines that cost milliseconds: each is charged
// about what it does and at most what a line may, leaves the caller's budget
// standing, and those that must have a value have it.
TEST(ExpressionCost, CostlyLinesStayWithinALineAndCheapOnesKeepTheirValue) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    for (const expression_cost::CostlyLine& row : expression_cost::CostlyLines()) {
        const auto [value, budget, limbWork] =
            EvaluateWithinItsCharge(evaluator, row.line, ExpressionPressWork, row.name);
        EXPECT_FALSE(budget.Exhausted()) << row.name;
        if (row.outcome != expression_cost::Either) {
            EXPECT_EQ(value.Valid, row.outcome == expression_cost::Value) << row.name;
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

        const auto [value, ample, limbWork] =
            EvaluateWithinItsCharge(evaluator, row.line, 1000 * ExpressionPressWork, row.name);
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
