// The fast text index against a plain find loop, and the multi-item replace,
// over a text of 5,242,880 code units (10 MB as UTF-16).
#include "text/FastTextSearch.h"
#include "text/MultiReplace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kTextUnits = 5 * 1024 * 1024;
constexpr int kKeywordCount = 1000;

// Words of Chinese and ASCII separated by blanks and punctuation, like the
// contents of real documents.
const std::u16string& SampleText() {
    static const std::u16string text = [] {
        // Fixed seeds (42 here, 7 for the keywords) make the text and keywords identical on every
        // run, so timings stay comparable.
        std::mt19937 random(42);
        const std::u16string hanzi =
            u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而"
            u"方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好"
            u"应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向"
            u"道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特"
            u"件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队"
            u"南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风"
            u"切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许"
            u"步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列"
            u"习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派"
            u"层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严";
        const std::u16string ascii = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::u16string out;
        out.reserve(kTextUnits);
        while (out.size() < kTextUnits) {
            // Words are 1 to 6 units long, two in three are Chinese (random() % 3 != 0), and one
            // separator in eight is a full-width comma, the rest blanks.
            const int word = 1 + static_cast<int>(random() % 6);
            const bool chinese = random() % 3 != 0;
            for (int i = 0; i < word; ++i) {
                out += chinese ? hanzi[random() % hanzi.size()] : ascii[random() % ascii.size()];
            }
            out += random() % 8 == 0 ? u'，' : u' ';
        }
        // The last word and separator can carry the text up to 7 units past kTextUnits; resize
        // trims it to exactly 5,242,880.
        out.resize(kTextUnits);
        return out;
    }();
    return text;
}

// Half the keywords are taken from the text (found), half are made up (most
// of them found nowhere, so a plain search reads the whole text for them).
const std::vector<std::u16string>& Keywords() {
    static const std::vector<std::u16string> keywords = [] {
        std::mt19937 random(7);
        const std::u16string& text = SampleText();
        std::vector<std::u16string> out;
        for (int k = 0; k < kKeywordCount; ++k) {
            // Keyword lengths run from 3 to 6 units.
            const size_t length = 3 + random() % 4;
            if (k % 2 == 0) {
                // The start is drawn below text.size() - length, so the substring always fits, and
                // each even-numbered keyword occurs at least once.
                out.push_back(text.substr(random() % (text.size() - length), length));
            } else {
                std::u16string made;
                for (size_t i = 0; i < length; ++i) {
                    // Each unit comes from the 400 code points starting at '一', so a made-up word
                    // of 3 to 6 such units rarely appears in the sampled text.
                    made += static_cast<char16_t>(u'一' + random() % 400);
                }
                out.push_back(made);
            }
        }
        return out;
    }();
    return keywords;
}

void BM_FastIndexBuild(benchmark::State& state) {
    // The copy into CWString is made before the loop, so only BuildIndex is timed; the same index
    // object is rebuilt every round.
    const CWString text(SampleText());
    auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    for (auto _ : state) {
        index->BuildIndex(text, false);
        benchmark::DoNotOptimize(index->IndexedLength);
    }
}
BENCHMARK(BM_FastIndexBuild)->Unit(benchmark::kMillisecond);

void BM_FastIndexFind1000Keywords(benchmark::State& state) {
    auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    // The index is built once, untimed, so the rounds measure only the 1,000 lookups; a negative
    // result from Find counts as not found.
    index->BuildIndex(CWString(SampleText()), false);
    const std::vector<std::u16string>& keywords = Keywords();
    for (auto _ : state) {
        int found = 0;
        for (const std::u16string& word : keywords) {
            found += index->Find(word, 0) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FastIndexFind1000Keywords)->Unit(benchmark::kMillisecond);

void BM_PlainFind1000Keywords(benchmark::State& state) {
    const std::u16string& text = SampleText();
    const std::vector<std::u16string>& keywords = Keywords();
    for (auto _ : state) {
        int found = 0;
        for (const std::u16string& word : keywords) {
            // std::u16string::find reads from the start, so a missing keyword costs a scan of the
            // whole 5,242,880 units; this is the baseline for the index.
            found += text.find(word) != std::u16string::npos;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainFind1000Keywords)->Unit(benchmark::kMillisecond);

// Twenty find items, half of them frequent.
void ReplaceItems(benchmark::State& state, bool allPositions) {
    const CWString subject(SampleText());
    // Both lists hold 20 items split on the "|" passed as separator below; items like "的" and "一"
    // occur often in the text, while others such as "xyz" are rare.
    const CWString finds(u"的|一|是|在|ab|Q|xyz|人|中国|大|电力|水化|9|zz|社会|美再|完类|通并|自己|原又");
    const CWString replacements(u"X|Y|Z|W|V|U|T|S|R|P|O|N|M|L|K|J|I|H|G|F");
    for (auto _ : state) {
        // Replacement works on the text it is given, so each round starts from a fresh copy of
        // subject, and that copy is inside the timing.
        CWString text = subject;
        // Of all the arguments, only the last, allPositions, differs between the two benches.
        ReplaceTextItems(text, finds, replacements, false, 0, CWString(u"|"), false, nullptr, nullptr, nullptr, nullptr,
                         allPositions);
        benchmark::DoNotOptimize(text.GetLength());
    }
}

void BM_ReplaceTextItemsItemByItem(benchmark::State& state) {
    ReplaceItems(state, false);
}
BENCHMARK(BM_ReplaceTextItemsItemByItem)->Unit(benchmark::kMillisecond);

void BM_ReplaceTextItemsAllPositions(benchmark::State& state) {
    ReplaceItems(state, true);
}
BENCHMARK(BM_ReplaceTextItemsAllPositions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
