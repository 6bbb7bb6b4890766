// The content rule's exact-tag mode on hostile pages, each beside its floor:
// the parser's own single pass collecting every element of the same page.
// The rule should cost a small multiple of that pass, not one pass (or one
// cleaning of most of the page) per element.
//   Flat: 1 MB of empty <p> elements before the one with text, so every
//   element before it is tried and found empty.
//   Nested: <b> nested 10,000 and 100,000 deep around nothing, then one <b>
//   with text, so each element tried holds most of the page.
// And the parser's own pass on pages that made it read the page once per
// start tag or per element name, and the rule on nested start tags whose
// attribute holds "<i>", each beside a plain page of the same size:
//   SharedClose: "<div " x 80,000 (400 KB) with "div,class=x", every start
//   tag's text running to the one ">" at the end.
//   DistinctNames: 40,000 element names (about 1 MB) with ",class=x".
//   NestedAttributes: <b title="<i>"> nested 30,000 deep (about 1 MB).
//   Plain: "<div class=y>text</div>" repeated to the same size, every start
//   tag read once with the same path.
#include "rename/RuleLogic_Content.h"
#include "tests/support/NestedPage.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <benchmark/benchmark.h>

#include <string>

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

CWString Repeat(std::u16string_view piece, size_t units, std::u16string_view tail = {}) {
    std::u16string page;
    while (page.size() + tail.size() < units) {
        page += piece;
    }
    page += tail;
    return CWString(page);
}

CWString SharedClosePage() {
    return Repeat(u"<div ", 80000 * 5, u">");
}

CWString DistinctNamesPage() {
    std::u16string page;
    for (int i = 0; i < 40000; ++i) {
        const std::u16string name(CWString::FromUtf8("n" + std::to_string(i)).View());
        page += u"<" + name + u" class=x>t</" + name + u">";
    }
    return CWString(page);
}

CWString NestedAttributesPage() {
    return NestedPage(30000, u"<b title=\"<i>\">");
}

CWString PlainPageLike(const CWString& page) {
    return Repeat(u"<div class=y>text</div>", static_cast<size_t>(page.GetLength()));
}

void BM_ParserPassSharedClose(benchmark::State& state) {
    RunFloor(state, SharedClosePage(), u"div,class=x");
}
BENCHMARK(BM_ParserPassSharedClose)->Unit(benchmark::kMillisecond);

void BM_ParserPassPlainLikeSharedClose(benchmark::State& state) {
    RunFloor(state, PlainPageLike(SharedClosePage()), u"div,class=x");
}
BENCHMARK(BM_ParserPassPlainLikeSharedClose)->Unit(benchmark::kMillisecond);

void BM_ParserPassDistinctNames(benchmark::State& state) {
    RunFloor(state, DistinctNamesPage(), u",class=x");
}
BENCHMARK(BM_ParserPassDistinctNames)->Unit(benchmark::kMillisecond);

void BM_ParserPassPlainLikeDistinctNames(benchmark::State& state) {
    RunFloor(state, PlainPageLike(DistinctNamesPage()), u",class=x");
}
BENCHMARK(BM_ParserPassPlainLikeDistinctNames)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeNestedAttributes(benchmark::State& state) {
    RunRule(state, NestedAttributesPage(), u"b");
}
BENCHMARK(BM_ContentTagModeNestedAttributes)->Unit(benchmark::kMillisecond);

// The same size of empty elements tried one by one before the one with text.
void BM_ContentTagModePlainLikeNestedAttributes(benchmark::State& state) {
    RunRule(state, FlatPage(NestedAttributesPage().GetLength() * 2), u"p");
}
BENCHMARK(BM_ContentTagModePlainLikeNestedAttributes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
