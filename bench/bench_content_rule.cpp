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
// The rule with ",class=x" on element names holding "<", beside a page of
// the same size whose names are plain:
//   OddNames: "<a<0 class=x>t</a<0>" ... 60,000 names (about 1.24 M units).
//   PlainNames: "<n0 class=x>t</n0>" ... to the same size.
// And ordinary pages, which must not pay for these defences, beside the tag
// remover's one pass over the same pages (the cleaning every rule does):
//   OrdinaryPages: 1,000 pages of 30,000 to 70,000 units, the rule with each
//   kind of path (0 "title", 1 "div,class=content", 2 ",class=title",
//   3 "<h1 class=\"title\">") taking each page's name.
//   LargePage: one page of 1 M units (2 MB), the same paths.
#include "rename/RuleLogic_Content.h"
#include "tests/support/NestedPage.h"
#include "tests/support/OrdinaryPage.h"
#include "text/HtmlText.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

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

CWString NamesPage(std::u16string_view front, int count, size_t units = 0) {
    std::u16string page;
    for (int i = 0; i < count || page.size() < units; ++i) {
        const std::u16string name =
            std::u16string(front) + std::u16string(CWString::FromUtf8(std::to_string(i)).View());
        page += u"<" + name + u" class=x>t</" + name + u">";
    }
    return CWString(page);
}

const CWString& OddNamesPage() {
    static const CWString page = NamesPage(u"a<", 60000);
    return page;
}

void RunRuleFor(benchmark::State& state, const CWString& page, const char16_t* path, const CWString& expected) {
    ContentRuleSettings settings;
    settings.TagPaths = path;
    ContentRowOptions options;
    options.Mode = ContentByTag;
    options.Preprocessing = ContentStripTags;
    CContentMatcher matcher;
    for (auto _ : state) {
        CWString stem = ExtractContent(page, settings, options, u"old", matcher);
        if (stem != expected) {
            state.SkipWithError("wrong stem");
        }
        benchmark::DoNotOptimize(stem);
    }
}

void BM_ContentTagModeOddNames(benchmark::State& state) {
    RunRuleFor(state, OddNamesPage(), u",class=x", CWString(u"t"));
}
BENCHMARK(BM_ContentTagModeOddNames)->Unit(benchmark::kMillisecond);

void BM_ContentTagModePlainNamesLikeOddNames(benchmark::State& state) {
    static const CWString page = NamesPage(u"n", 0, static_cast<size_t>(OddNamesPage().GetLength()));
    RunRuleFor(state, page, u",class=x", CWString(u"t"));
}
BENCHMARK(BM_ContentTagModePlainNamesLikeOddNames)->Unit(benchmark::kMillisecond);

const char16_t* const kOrdinaryPaths[] = {u"title", u"div,class=content", u",class=title", u"<h1 class=\"title\">"};

const std::vector<CWString>& OrdinaryPages() {
    static const std::vector<CWString> pages = [] {
        std::vector<CWString> made;
        std::mt19937 random(2023);
        for (std::uint32_t i = 0; i < 1000; ++i) {
            made.push_back(OrdinaryPage(30000 + random() % 40001, i));
        }
        return made;
    }();
    return pages;
}

const std::vector<CWString>& LargePage() {
    static const std::vector<CWString> pages{OrdinaryPage(1000000, 5)};
    return pages;
}

// The rule on every page, each page's stem checked to have text.
void RunRuleOnPages(benchmark::State& state, const std::vector<CWString>& pages) {
    ContentRuleSettings settings;
    settings.TagPaths = kOrdinaryPaths[state.range(0)];
    ContentRowOptions options;
    options.Mode = ContentByTag;
    options.Preprocessing = ContentStripTags;
    CContentMatcher matcher;
    std::int64_t units = 0;
    for (auto _ : state) {
        for (const CWString& page : pages) {
            CWString stem = ExtractContent(page, settings, options, u"old", matcher);
            if (stem.IsEmpty() || stem == CWString(u"old")) {
                state.SkipWithError("no stem");
            }
            benchmark::DoNotOptimize(stem);
            units += page.GetLength();
        }
    }
    state.SetBytesProcessed(units * 2);
}

void RunTagRemoverOnPages(benchmark::State& state, const std::vector<CWString>& pages) {
    std::int64_t units = 0;
    for (auto _ : state) {
        for (const CWString& page : pages) {
            CWString text = page;
            RemoveHtmlTags(text, {}, {}, {}, {});
            benchmark::DoNotOptimize(text);
            units += page.GetLength();
        }
    }
    state.SetBytesProcessed(units * 2);
}

void BM_ContentTagModeOrdinaryPages(benchmark::State& state) {
    RunRuleOnPages(state, OrdinaryPages());
}
BENCHMARK(BM_ContentTagModeOrdinaryPages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TagRemoverOrdinaryPages(benchmark::State& state) {
    RunTagRemoverOnPages(state, OrdinaryPages());
}
BENCHMARK(BM_TagRemoverOrdinaryPages)->Unit(benchmark::kMillisecond);

void BM_ContentTagModeLargePage(benchmark::State& state) {
    RunRuleOnPages(state, LargePage());
}
BENCHMARK(BM_ContentTagModeLargePage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TagRemoverLargePage(benchmark::State& state) {
    RunTagRemoverOnPages(state, LargePage());
}
BENCHMARK(BM_TagRemoverLargePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
