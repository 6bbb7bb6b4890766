/*
 * Times appending to and comparing CWString beside std::u16string doing the same work, so each
 * pair of benchmarks reads as a ratio.
 */
#include "base/CWString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_CWStringAppend(benchmark::State& state) {
    for (auto _ : state) {
        CWString s;
        for (int i = 0; i < state.range(0); ++i) {
            // Each round adds four units, then one digit, so 1,000 rounds build 5,000 units.
            s.Append(u"文件名_");
            s.Append(char16_t(u'0' + i % 10));
        }
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(BM_CWStringAppend)->Arg(1000)->Arg(100000);

void BM_U16StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string s;
        for (int i = 0; i < state.range(0); ++i) {
            s.append(u"文件名_");
            s.push_back(char16_t(u'0' + i % 10));
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_U16StringAppend)->Arg(1000)->Arg(100000);

void BM_CWStringCompare(benchmark::State& state) {
    CWString a(std::u16string(static_cast<size_t>(state.range(0)), u'名'));
    CWString b = a;
    // b is a with one more unit, so a < b must walk the whole shared prefix of 16 or 256 units
    // before length decides.
    b.Append(u'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_CWStringCompare)->Arg(16)->Arg(256);

void BM_U16StringCompare(benchmark::State& state) {
    std::u16string a(static_cast<size_t>(state.range(0)), u'名');
    std::u16string b = a + u'x';
    for (auto _ : state) {
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_U16StringCompare)->Arg(16)->Arg(256);

} // namespace

BENCHMARK_MAIN();
