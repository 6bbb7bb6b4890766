// The content rule's exact-tag mode on a hostile page: 1 MB of empty <p>
// elements before the one with text, so every element before it is tried and
// found empty. Beside it the floor: the parser's own single pass collecting
// every element of the page. The rule should cost a small multiple of it,
// not one pass per element.
#include "rename/RuleLogic_Content.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <benchmark/benchmark.h>

namespace {

CWString HostilePage(int bytes) {
    std::u16string page;
    while (static_cast<int>(page.size() * 2) < bytes) {
        page += u"<p></p>";
    }
    page += u"<p>标题</p>";
    return CWString(page);
}

void BM_ContentTagModeHostilePage(benchmark::State& state) {
    const CWString page = HostilePage(static_cast<int>(state.range(0)));
    ContentRuleSettings settings;
    settings.TagPaths = u"p";
    ContentRowOptions options;
    options.Mode = ContentByTag;
    options.Preprocessing = ContentStripTags;
    CContentMatcher matcher;
    for (auto _ : state) {
        CWString stem = ExtractContent(page, settings, options, u"old", matcher);
        benchmark::DoNotOptimize(stem);
    }
}
BENCHMARK(BM_ContentTagModeHostilePage)->Arg(128 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeFloorOnePass(benchmark::State& state) {
    const CWString page = HostilePage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rg_QiaolunWangYeJieXiLei parser;
        parser.CollectElements(page, u"p", 0, false);
        benchmark::DoNotOptimize(parser.Elements.GetCount());
    }
}
BENCHMARK(BM_ContentTagModeFloorOnePass)->Arg(128 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
