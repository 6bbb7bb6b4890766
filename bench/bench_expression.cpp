// The notepad's calculation on exact numbers: 10,000 ordinary lines (short
// sums, products and divisions with decimals) and one line of 1,000 terms,
// each evaluated and written as text, lines refused for their size or cost,
// and costly lines against their charge. bench/compare_expression.sh runs the first two beside the same
// benchmark built from an earlier commit; their names stay as they were
// there ("_Exact"), so that both sides answer to one filter.
#include "text/ExpressionEvaluator.h"

#include "tests/support/GmpLimbWork.h"
#include "tests/text/ExpressionCostLines.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// An amount such as 1234.56, 7.5 or 300.
std::string Amount(std::mt19937& random) {
    std::string text = std::to_string(1 + random() % 99999);
    switch (random() % 3) {
    case 0:
        return text + "." + std::to_string(10 + random() % 90);
    case 1:
        return text + "." + std::to_string(1 + random() % 9);
    default:
        return text;
    }
}

const std::vector<CWString>& OrdinaryLines() {
    static const std::vector<CWString> lines = [] {
        std::mt19937 random(2024);
        const char* const operators[] = {"+", "-", "*", "/"};
        std::vector<CWString> out;
        for (int i = 0; i < 10000; ++i) {
            std::string line = Amount(random);
            const int terms = 1 + static_cast<int>(random() % 4);
            for (int t = 0; t < terms; ++t) {
                line += operators[random() % 4] + Amount(random);
            }
            out.push_back(CWString::FromUtf8(line + "="));
        }
        return out;
    }();
    return lines;
}

const CWString& ThousandTerms() {
    static const CWString line = [] {
        std::mt19937 random(7);
        const char* const operators[] = {"+", "-", "*", "/", "+", "-"};
        std::string text = Amount(random);
        for (int t = 1; t < 1000; ++t) {
            text += operators[random() % 6] + Amount(random);
        }
        return CWString::FromUtf8(text);
    }();
    return line;
}

template <typename Evaluator, typename Writer>
void EvaluateLines(benchmark::State& state, const std::vector<CWString>& lines, Writer write) {
    Evaluator evaluator;
    for (auto _ : state) {
        std::size_t written = 0;
        for (const CWString& line : lines) {
            CWString text = line;
            const auto value = evaluator.EvaluateValue(text);
            written += value.Valid ? static_cast<std::size_t>(write(value).GetLength()) : 0;
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

// Lines with a root or a power that is not whole, each written as text.
const std::vector<CWString>& RealLines() {
    static const std::vector<CWString> lines = [] {
        std::mt19937 random(2026);
        std::vector<CWString> out;
        for (int i = 0; i < 10000; ++i) {
            const std::string a = Amount(random);
            const std::string b = Amount(random);
            const std::string power = "0." + std::to_string(1 + random() % 99);
            std::string line;
            switch (random() % 5) {
            case 0:
                line = a + "&1";
                break;
            case 1:
                line = a + "^" + power;
                break;
            case 2:
                line = a + "&1*" + b;
                break;
            case 3:
                line = "(" + a + "+" + b + ")^1." + std::to_string(1 + random() % 9);
                break;
            default:
                line = a + "^" + power + "/" + b + "+" + a + "&1";
                break;
            }
            out.push_back(CWString::FromUtf8(line + "="));
        }
        return out;
    }();
    return lines;
}

void BM_RealLines_Exact(benchmark::State& state) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    const std::vector<CWString>& lines = RealLines();
    std::size_t valid = 0;
    for (auto _ : state) {
        std::size_t written = 0;
        valid = 0;
        for (const CWString& line : lines) {
            CWString text = line;
            const ExpressionValue value = evaluator.EvaluateValue(text);
            valid += value.Valid ? 1 : 0;
            written += value.Valid ? static_cast<std::size_t>(ExpressionValueText(value).GetLength()) : 0;
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.SetLabel(std::to_string(valid) + " of " + std::to_string(lines.size()) + " with a value");
}

void BM_OrdinaryLines_Exact(benchmark::State& state) {
    EvaluateLines<rg_QiaolunShuZhiBiaoDaShiYunSuanLei>(state, OrdinaryLines(),
                                                       [](const ExpressionValue& v) { return ExpressionValueText(v); });
}
void BM_ThousandTerms_Exact(benchmark::State& state) {
    EvaluateLines<rg_QiaolunShuZhiBiaoDaShiYunSuanLei>(state, {ThousandTerms()},
                                                       [](const ExpressionValue& v) { return ExpressionValueText(v); });
}

// Lines refused for their size or their cost, and the costliest kind that
// still has a value: each must come back within a moment.
const CWString& HeavyLine(std::int64_t which) {
    static const std::vector<CWString> lines = [] {
        CWString costly = u"0";
        CWString fractions = u"0";
        for (int i = 0; i < 10; ++i) {
            costly += u"+1/3^200000";
        }
        CWString gcds = u"0";
        for (int i = 0; i < 30; ++i) {
            gcds += u"+(1/3^100000+1/7^57000)*0";
        }
        for (int i = 2; i < 40; ++i) {
            fractions += u"+1/" + CWString::FromUtf8(std::to_string(i)) + u"^2500";
        }
        return std::vector<CWString>{
            u"2^10000000", u"9^(9^(9^9))", u"10^99999*10^99999", costly, fractions, u"10^99999*9", gcds};
    }();
    return lines[static_cast<std::size_t>(which)];
}

void BM_HeavyLine_Exact(benchmark::State& state) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    bool valid = false;
    for (auto _ : state) {
        CWString text = HeavyLine(state.range(0));
        const ExpressionValue value = evaluator.EvaluateValue(text);
        valid = value.Valid;
        benchmark::DoNotOptimize(valid ? ExpressionValueText(value).GetLength() : 0);
    }
    state.SetLabel(valid ? "value" : "no value");
}
BENCHMARK(BM_HeavyLine_Exact)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// What a unit of work is worth now: the CPU per unit charged of an ordinary
// line that gets no value (every operand and operator charged as measured,
// a division by zero at its end, no fresh memory).
void BM_UnitWorth(benchmark::State& state) {
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    double charged = 0.0;
    for (auto _ : state) {
        ExpressionBudget budget;
        CWString text(u"1234.56*7-89/0");
        benchmark::DoNotOptimize(evaluator.EvaluateValue(text, budget).Valid);
        charged += ExpressionPressWork - budget.Left();
    }
    state.counters["units"] = benchmark::Counter(charged, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnitWorth)->Unit(benchmark::kMicrosecond);

// The lines the charge test checks (tests/text/test_expression_cost.cpp),
// each with what it was charged and the limb operations GMP did for it:
// compare_expression.sh sets their CPU per unit beside BM_UnitWorth's in the
// same run (goal: at most 3 times), and prints their CPU per limb operation,
// which the test's least charge per limb operation stands on.
void BM_CostlyLine(benchmark::State& state) {
    static const std::vector<expression_cost::CostlyLine> rows = expression_cost::CostlyLines();
    const expression_cost::CostlyLine& row = rows[static_cast<std::size_t>(state.range(0))];
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    double charged = 0.0;
    double limbWork = 0.0;
    for (auto _ : state) {
        ExpressionBudget budget;
        CWString text = row.line;
        const double before = test_support::GmpLimbWork();
        benchmark::DoNotOptimize(evaluator.EvaluateValue(text, budget).Valid);
        limbWork += test_support::GmpLimbWork() - before;
        charged += ExpressionPressWork - budget.Left();
    }
    state.counters["units"] = benchmark::Counter(charged, benchmark::Counter::kAvgIterations);
    state.counters["limb_ops"] = benchmark::Counter(limbWork, benchmark::Counter::kAvgIterations);
    state.SetLabel(row.name);
}
BENCHMARK(BM_CostlyLine)
    ->DenseRange(0, static_cast<int>(expression_cost::CostlyLines().size()) - 1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OrdinaryLines_Exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandTerms_Exact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealLines_Exact)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
