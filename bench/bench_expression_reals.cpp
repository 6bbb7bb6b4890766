// The notepad's calculation on ordinary lines with a real in them (square
// roots and powers not whole of amounts, with a sum, product or quotient
// beside), each evaluated and written as text: what a line costs now that
// reals are raised in precision until every written digit is sure.
#include "text/ExpressionEvaluator.h"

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

void BM_RealLines(benchmark::State& state) {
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
BENCHMARK(BM_RealLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
