// Tag-path extraction from a 5 MB page (2,621,440 UTF-16 code units): the
// content rename rule's call (first element of a path) and collecting every
// element, on a page of nested divs, paragraphs and links.
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr size_t kPageUnits = 5 * 1024 * 1024 / 2;

const CWString& SamplePage() {
    static const CWString page = [] {
        std::mt19937 random(7);
        std::u16string out = u"<html><head><title>Sample</title></head><body>";
        out.reserve(kPageUnits + 1024);
        int item = 0;
        while (out.size() < kPageUnits - 256) {
            const std::u16string id = std::u16string(u"b") + static_cast<char16_t>(u'0' + random() % 10);
            out += u"<div class=\"block " + id + u"\"><div class=\"head\"><a href=\"/item/";
            out += static_cast<char16_t>(u'a' + item % 26);
            out += u"\">\u6807\u9898 Title</a></div><p>\u6b63\u6587 paragraph text with words<br/>more "
                   u"<span>inline</span> text</p><li>unclosed item</div>\n";
            ++item;
        }
        // The wanted element sits at the very end.
        out += u"<div id=\"content\" class=\"article main\"><p>The content</p></div></body></html>";
        return CWString(out);
    }();
    return page;
}

// The rename rule: one path, index 0, no delete, no filters.
void BM_ExtractLastElementByAttributes(benchmark::State& state) {
    const CWString& page = SamplePage();
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        CWString text = page;
        parser.ExtractByTagPaths(text, u"div,id=content", 1, false, 0, false, false, 0, CWString(), 100, CWString());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.GetLength() * 2);
}
BENCHMARK(BM_ExtractLastElementByAttributes)->Unit(benchmark::kMillisecond);

void BM_ExtractFirstElementByName(benchmark::State& state) {
    const CWString& page = SamplePage();
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        CWString text = page;
        parser.ExtractByTagPaths(text, u"title|p", 0, false, 0, false, false, 0, CWString(), 100, CWString());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.GetLength() * 2);
}
BENCHMARK(BM_ExtractFirstElementByName)->Unit(benchmark::kMillisecond);

// Every div (nested, with unclosed li inside), then the last one.
void BM_ExtractLastOfAllDivs(benchmark::State& state) {
    const CWString& page = SamplePage();
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        CWString text = page;
        parser.ExtractByTagPaths(text, u"div", 0, false, 0, false, false, -1, CWString(), 100, CWString());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.GetLength() * 2);
}
BENCHMARK(BM_ExtractLastOfAllDivs)->Unit(benchmark::kMillisecond);

// Unclosed items with one end tag at the very end: every element's end is
// looked for across the rest of the page.
void BM_CollectUnclosedItems(benchmark::State& state) {
    const CWString& page = SamplePage();
    const CWString withEnd = page + u"</li>";
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        parser.CollectElements(withEnd, u"li", 0, false);
        benchmark::DoNotOptimize(parser.Elements.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * withEnd.GetLength() * 2);
}
BENCHMARK(BM_CollectUnclosedItems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
