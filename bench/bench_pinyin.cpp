// Text to pinyin over a Chinese text of 5,242,880 code units (10 MB as
// UTF-16), in the forms the rename rule uses: plain, toned with a separator,
// and through a template.
#include "text/Pinyin.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextUnits = 5 * 1024 * 1024;

// Mostly Han characters with some ASCII and punctuation, like real file names and documents.
const std::u16string& SampleText() {
    static const std::u16string text = [] {
        std::mt19937 random(42);
        std::u16string out;
        out.reserve(kTextUnits);
        while (out.size() < kTextUnits) {
            const int roll = static_cast<int>(random() % 10);
            if (roll < 8) {
                out += static_cast<char16_t>(0x4E00 + random() % (0x9FA5 - 0x4E00 + 1));
            } else if (roll == 8) {
                out += static_cast<char16_t>(u'a' + random() % 26);
            } else {
                out += random() % 2 ? u'，' : u' ';
            }
        }
        return out;
    }();
    return text;
}

void Run(benchmark::State& state, int caseStyle, bool toned, std::u16string_view separator, int mode,
         std::u16string_view pinyinTemplate) {
    const std::u16string& text = SampleText();
    TextToPinyin(u"中", 0, false, u"", 0, u"", 100, false); // the map is filled outside the timing
    for (auto _ : state) {
        CWString result = TextToPinyin(text, caseStyle, toned, separator, mode, pinyinTemplate, 100, false);
        benchmark::DoNotOptimize(result.GetText());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

void BM_PinyinPlain(benchmark::State& state) {
    Run(state, 0, false, u"", 0, u"");
}
void BM_PinyinTonedSeparated(benchmark::State& state) {
    Run(state, 1, true, u"-", 0, u"");
}
void BM_PinyinTemplate(benchmark::State& state) {
    Run(state, 0, false, u"", 3, PinyinTemplateSquare);
}

// The same text converted as lines of 40 units, one call each (as names are).
void BM_PinyinPlainLineByLine(benchmark::State& state) {
    const std::u16string& text = SampleText();
    TextToPinyin(u"中", 0, false, u"", 0, u"", 100, false);
    for (auto _ : state) {
        std::size_t units = 0;
        for (std::size_t at = 0; at < text.size(); at += 40) {
            const CWString line =
                TextToPinyin(std::u16string_view(text).substr(at, 40), 0, false, u"", 0, u"", 100, false);
            units += static_cast<std::size_t>(line.GetLength());
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

// The floor: a bare table lookup per unit appending the syllable to one
// output buffer, with no options at all.
void BM_PinyinLookupFloor(benchmark::State& state) {
    const std::u16string& text = SampleText();
    std::vector<std::u16string_view> table(0x10000);
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const std::int64_t value = PinyinMapValue(c);
        if (value >= 0) {
            table[c] = PinyinToneless()[static_cast<std::size_t>(value & 0xFFFF)].View();
        }
    }
    for (auto _ : state) {
        std::u16string out;
        out.reserve(text.size() * 4);
        for (const char16_t c : text) {
            const std::u16string_view syllable = table[c];
            if (syllable.empty()) {
                out += c;
            } else {
                out += syllable;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

BENCHMARK(BM_PinyinPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinPlainLineByLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinLookupFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinTonedSeparated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinTemplate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
