// The content rule's exact-tag mode on hostile pages, each beside its floor:
// the parser's own single pass collecting every element of the same page.
// The rule should cost a small multiple of that pass, not one pass (or one
// cleaning of most of the page) per element.
//   Flat: 1 MB of empty <p> elements before the one with text, so every
//   element before it is tried and found empty.
//   Nested: <b> nested 10,000 and 100,000 deep around nothing, then one <b>
//   with text, so each element tried holds most of the page.
#include "rename/RuleLogic_Content.h"
#include "tests/support/NestedPage.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <benchmark/benchmark.h>

namespace {

CWString FlatPage(int bytes) {
    std::u16string page;
    while (static_cast<int>(page.size() * 2) < bytes) {
        page += u"<p></p>";
    }
    page += u"<p>标题</p>";
    return CWString(page);
}

void RunRule(benchmark::State& state, const CWString& page, const char16_t* path) {
    ContentRuleSettings settings;
    settings.TagPaths = path;
    ContentRowOptions options;
    options.Mode = ContentByTag;
    options.Preprocessing = ContentStripTags;
    CContentMatcher matcher;
    for (auto _ : state) {
        CWString stem = ExtractContent(page, settings, options, u"old", matcher);
        if (stem != CWString(u"标题")) {
            state.SkipWithError("wrong stem");
        }
        benchmark::DoNotOptimize(stem);
    }
}

void RunFloor(benchmark::State& state, const CWString& page, const char16_t* path) {
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        parser.CollectElements(page, path, 0, false);
        benchmark::DoNotOptimize(parser.Elements.GetCount());
    }
}

void BM_ContentTagModeHostilePage(benchmark::State& state) {
    RunRule(state, FlatPage(static_cast<int>(state.range(0))), u"p");
}
BENCHMARK(BM_ContentTagModeHostilePage)->Arg(128 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeFloorOnePass(benchmark::State& state) {
    RunFloor(state, FlatPage(static_cast<int>(state.range(0))), u"p");
}
BENCHMARK(BM_ContentTagModeFloorOnePass)->Arg(128 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeNestedPage(benchmark::State& state) {
    RunRule(state, NestedPage(static_cast<int>(state.range(0))), u"b");
}
BENCHMARK(BM_ContentTagModeNestedPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeNestedFloorOnePass(benchmark::State& state) {
    RunFloor(state, NestedPage(static_cast<int>(state.range(0))), u"b");
}
BENCHMARK(BM_ContentTagModeNestedFloorOnePass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
