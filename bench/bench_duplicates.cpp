// The duplicate comparison: "文件名" over 10,000 names beside a plain loop of
// the same rule (the floor), and "文本内容" over 2,000 text files with 200
// near-copies on 1 and on 5 workers. bench/compare_duplicates.sh runs them
// side by side and prints the ratios. Names come in two shapes (the first
// argument): 0 random names with one in twenty a shuffled copy, 1 names as
// users have them, groups of near-identical names.
#include "base/Digest.h"
#include "base/Event.h"
#include "base/FileNameCodec.h"
#include "base/Md5Lanes.h"
#include "base/Mutex.h"
#include "base/RandomAccessFile.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "mainwindow/detail/DuplicateComparison.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Fixed-seed generator, so every run builds the same names, texts and messages; Next keeps 15 bits
// of the state (0 to 32767), and Below reduces that modulo n.
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

constexpr int kNames = 10000;
// Similarity percentage shared by the floor loop and the comparison's options.
constexpr int kThreshold = 90;

// Names of 8-20 characters over letters, digits, "_" and a few ideographs;
// one in twenty a shuffled copy of an earlier one.
std::vector<std::u16string> RandomNames() {
    const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789_报告文件图片";
    Lcg rng{12345};
    std::vector<std::u16string> out;
    for (int k = 0; k < kNames; ++k) {
        std::u16string name;
        // The k > 10 guard means copies are only taken once earlier names exist. Swapping the
        // first and last units keeps the same set of units, so under the floor's rule the copy
        // matches its source with every unit a hit.
        if (k > 10 && rng.Below(20) == 0) {
            name = out[rng.Below(static_cast<std::uint32_t>(k))];
            std::swap(name.front(), name.back());
        } else {
            // Below(13) gives 0 to 12, so lengths are 8 to 20.
            const std::uint32_t length = 8 + rng.Below(13);
            for (std::uint32_t c = 0; c < length; ++c)
                name += alphabet[rng.Below(static_cast<std::uint32_t>(alphabet.size()))];
        }
        out.push_back(name);
    }
    return out;
}

// 10,000 names in 2,925 groups of 1-7 near-identical names, each copy 1-3
// edits (a character changed, inserted or dropped) from its group's base:
// titles of common ideographs with a date ("会议纪要项目_20230812"), Latin
// words mixed with ideographs, and now and then a camera's name
// ("IMG_20190301_101500"), whose digits make them all alike.
std::vector<std::u16string> NearIdenticalNames() {
    const std::u16string common = u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过"
                                  u"子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体"
                                  u"制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内"
                                  u"数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提"
                                  u"直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计";
    const std::u16string latin = u"abcdefghijklmnopqrstuvwxyz";
    const std::u16string digits = u"0123456789";
    const std::u16string edits = u"0123456789_abcxyz副本新版";
    Lcg rng{4242};
    // Draws count units, with repetition, from the given alphabet.
    const auto pick = [&](const std::u16string& from, int count) {
        std::u16string out;
        for (int c = 0; c < count; ++c)
            out += from[rng.Below(static_cast<std::uint32_t>(from.size()))];
        return out;
    };
    constexpr int kGroups = 2925;
    // Sizes of 1-7, then trimmed one at a time where above 1 to 10,000 in all.
    std::vector<std::uint32_t> sizes(kGroups);
    int total = 0;
    for (std::uint32_t& size : sizes)
        total += static_cast<int>(size = 1 + rng.Below(7));
    // Removes one name at a time from a random group larger than 1 until the total is kNames; a
    // group of 1 is never emptied.
    while (total > kNames) {
        std::uint32_t& size = sizes[rng.Below(kGroups)];
        if (size > 1) {
            --size;
            --total;
        }
    }
    std::vector<std::u16string> out;
    for (int group = 0; group < kGroups; ++group) {
        std::u16string base;
        // Out of 20: 1 camera-style name, 11 ideograph titles with a date, and 8 Latin words
        // joined with two ideographs and a version.
        const std::uint32_t kind = rng.Below(20);
        if (kind == 0) {
            base = u"IMG_20" + pick(digits, 6) + u"_" + pick(digits, 6);
        } else if (kind < 12) {
            base = pick(common, 3 + static_cast<int>(rng.Below(5))) + u"_20" + pick(digits, 6);
        } else {
            base = pick(latin, 4 + static_cast<int>(rng.Below(6))) + u"_" + pick(common, 2) + u"_v" + pick(digits, 2);
        }
        for (std::uint32_t k = 0; k < sizes[static_cast<std::size_t>(group)]; ++k) {
            std::u16string name = base;
            // One to three edits per copy, each replacing, inserting before or erasing the unit at
            // a random index of the name as it stands after earlier edits.
            for (std::uint32_t e = 0, n = 1 + rng.Below(3); e < n; ++e) {
                const std::uint32_t at = rng.Below(static_cast<std::uint32_t>(name.size()));
                const char16_t c = edits[rng.Below(static_cast<std::uint32_t>(edits.size()))];
                switch (rng.Below(3)) {
                case 0:
                    name[at] = c;
                    break;
                case 1:
                    name.insert(name.begin() + at, c);
                    break;
                default:
                    name.erase(name.begin() + at);
                    break;
                }
            }
            out.push_back(name);
        }
    }
    return out;
}

// Both lists are built once, on the first call; shape 1 picks the near-identical names, and any
// other value picks the random ones.
const std::vector<std::u16string>& Names(std::int64_t shape) {
    static const std::vector<std::u16string> random = RandomNames();
    static const std::vector<std::u16string> near = NearIdenticalNames();
    return shape == 1 ? near : random;
}

// Tests whether hits reach kThreshold percent of count, in integers: for count 10, 9 hits give 900
// >= 900 but 8 give 800.
bool Reaches(std::int64_t hits, std::int64_t count) {
    return hits * 100 >= std::int64_t(kThreshold) * count;
}

// The floor: the same rule in a plain single-threaded loop.
void BM_NamesFloorLoop(benchmark::State& state) {
    const auto& names = Names(state.range(0));
    const int n = static_cast<int>(names.size());
    // 1,024 words of 64 bits give one bit per UTF-16 code unit value.
    std::vector<std::uint64_t> bits(65536 / 64);
    for (auto _ : state) {
        std::vector<char> matched(static_cast<std::size_t>(n), 0);
        int groups = 0;
        for (int i = 0; i < n; ++i) {
            if (matched[i])
                continue;
            // The set is rebuilt for each reference name i that is not yet matched.
            std::fill(bits.begin(), bits.end(), 0);
            for (char16_t c : names[i])
                bits[c >> 6] |= std::uint64_t(1) << (c & 63);
            const std::int64_t refLength = static_cast<std::int64_t>(names[i].size());
            bool found = false;
            for (int j = 0; j < n; ++j) {
                if (j == i || matched[j])
                    continue;
                const auto& name = names[j];
                const std::int64_t length = static_cast<std::int64_t>(name.size());
                // Pairs whose lengths differ by more than the shorter length are skipped: 8
                // against 17 differ by 9 > 8.
                if (std::abs(length - refLength) > std::min(length, refLength))
                    continue;
                std::int64_t hits = 0;
                for (std::int64_t s = 0; s < length; ++s) {
                    const char16_t c = name[static_cast<std::size_t>(s)];
                    hits += (bits[c >> 6] >> (c & 63)) & 1;
                    // Stops once the threshold is reached, or once even all remaining units
                    // hitting could not reach it. For length 10 with no hit after s = 1, the best
                    // case is 0 + 10 − 1 − 1 = 8 hits, 800 < 900, so the loop breaks.
                    if (Reaches(hits, length) || !Reaches(hits + length - s - 1, length))
                        break;
                }
                // Both names are marked, so neither is tried again as a reference or a candidate
                // in this iteration.
                if (Reaches(hits, length)) {
                    matched[j] = matched[i] = 1;
                    found = true;
                }
            }
            // Counts references that found at least one partner, not the names in them.
            groups += found;
        }
        benchmark::DoNotOptimize(groups);
        state.counters["groups"] = groups;
        state.counters["matched"] = static_cast<double>(std::count(matched.begin(), matched.end(), 1));
    }
}
// cpu_time is the whole process's: on a loaded machine the processor time
// of every thread is the fair figure beside a one-thread loop.
BENCHMARK(BM_NamesFloorLoop)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// Owns the pool, tables, cache and locks that DuplicateState refers to, so one set lives across
// all iterations of a benchmark.
struct Members : CBaseObject {
    rg_QiaolunXianChengChiLei pool;
    rg_ZhengShuHaXiJi matched;
    rg_ZhengShuDaoChangZhengShuHaXiBiao offsets;
    rg_ZhengShuDaoZhengShuHaXiBiao lengths, counts;
    CWString cacheText;
    CRandomAccessFile cacheFile;
    rg_HuChiSuoLei resultLock, featureLock, listLock, cacheLock;
    CEventReceiverHandle receiver{this};

    // The pool is prepared once, with this object's receiver, before any Run.
    Members() { detail::DuplicateComparison::PreparePool(pool, receiver); }
    // The receiver is detached before the members it serves are destroyed.
    ~Members() override { receiver.Detach(); }

    std::size_t Run(const rg_WenBenShuZuLei& candidates, const detail::DuplicateOptions& options) {
        // Only matched is cleared between runs; offsets, lengths, counts and the cache keep
        // whatever earlier runs left.
        matched.Clear();
        std::size_t rows = 0;
        detail::DuplicateHooks hooks;
        hooks.DeliverRows = [&](std::vector<detail::DuplicateRow>& batch) { rows += batch.size(); };
        // DuplicateState holds these members by reference; they outlive the comparison, which ends
        // when Run returns.
        detail::DuplicateState state{pool,      matched,    offsets,     lengths,  counts,   cacheText,
                                     cacheFile, resultLock, featureLock, listLock, cacheLock};
        detail::DuplicateComparison comparison(state, candidates, options, std::move(hooks));
        comparison.Run();
        return rows;
    }
};

void BM_NamesComparison(benchmark::State& state) {
    rg_WenBenShuZuLei candidates;
    for (const auto& name : Names(state.range(0)))
        candidates.Add(CWString(u"/nonexistent/") + std::u16string_view(name) + u".txt");
    detail::DuplicateOptions options;
    options.ContentKind = 0;
    options.SimilarityThreshold = kThreshold;
    options.Listing = 1;
    // The second argument is the worker count; the first picks the name shape.
    options.Workers = static_cast<std::int32_t>(state.range(1));
    // Members is built outside the timed loop, so preparing the pool is not timed.
    Members members;
    for (auto _ : state) {
        state.counters["rows"] = static_cast<double>(members.Run(candidates, options));
        state.counters["matched"] = members.matched.GetCount();
    }
}
BENCHMARK(BM_NamesComparison)
    ->Args({0, 5})
    ->Args({1, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// 2,000 texts of 4-40 KB: Chinese phrases over 2,500 ideographs (the
// common ones more often) between commas, with now and then a word of a
// 20,000-word Latin vocabulary; 200 of them near-copies of others (five
// phrases inserted). Made once per process.
std::string Utf8(char32_t c) {
    // Writes the three-byte UTF-8 form, which is right only for code points 0x800 to 0xFFFF; every
    // call in this file stays in that range.
    std::string out;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

const std::filesystem::path& TextFolder() {
    static const std::filesystem::path folder = [] {
        // mkdtemp replaces the X's in place and creates the folder, and the name it chose is kept
        // in pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-bench-dups-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        const std::filesystem::path root = pattern;
        Lcg rng{777};
        std::vector<std::string> words;
        for (int k = 0; k < 20000; ++k) {
            std::string word;
            const std::uint32_t length = 3 + rng.Below(7);
            for (std::uint32_t c = 0; c < length; ++c)
                word += static_cast<char>('a' + rng.Below(26));
            words.push_back(word);
        }
        const std::string comma = Utf8(0xFF0C);
        std::vector<std::string> texts;
        for (int f = 0; f < 2000; ++f) {
            std::string text;
            // The last 200 files copy one of the first 1,800 and insert five three-character
            // pieces, each before the first comma at or after a random offset, or at the end when
            // no comma follows.
            if (f >= 1800) {
                text = texts[rng.Below(1800)];
                for (int change = 0; change < 5; ++change) {
                    const std::size_t at = text.find(comma, rng.Below(static_cast<std::uint32_t>(text.size())));
                    text.insert(at == std::string::npos ? text.size() : at, comma + Utf8(0x53D8) + Utf8(0x66F4));
                }
            } else {
                const std::size_t size = 4096 + rng.Below(36 * 1024);
                while (text.size() < size) {
                    const std::uint32_t phrase = 4 + rng.Below(12);
                    for (std::uint32_t c = 0; c < phrase; ++c) {
                        const std::uint32_t r = rng.Below(2500);
                        // The square skews the draw toward low offsets: r = 1250 gives 625 and r =
                        // 2499 gives 2497, so half the draws land in the first quarter.
                        text += Utf8(0x4E00 + r * r / 2500);
                    }
                    // A nonzero Below(6) gives a comma, so five phrases in six end with one and
                    // the sixth is followed by a space, a word and a space.
                    text += rng.Below(6) ? comma : " " + words[rng.Below(20000)] + " ";
                }
            }
            texts.push_back(text);
            std::ofstream(root / ("t" + std::to_string(f) + ".txt"), std::ios::binary) << text;
        }
        // The folder is removed when the process exits.
        std::atexit([] { std::filesystem::remove_all(TextFolder()); });
        return root;
    }();
    return folder;
}

void BM_TextsComparison(benchmark::State& state) {
    rg_WenBenShuZuLei candidates;
    for (int f = 0; f < 2000; ++f)
        candidates.Add(NativeToPath((TextFolder() / ("t" + std::to_string(f) + ".txt")).string()));
    detail::DuplicateOptions options;
    options.ContentKind = 1;
    options.SimilarityThreshold = kThreshold;
    options.Listing = 1;
    options.CacheMode = 1;
    options.Workers = static_cast<std::int32_t>(state.range(0));
    Members members;
    for (auto _ : state)
        state.counters["rows"] = static_cast<double>(members.Run(candidates, options));
}
// One iteration per worker count.
BENCHMARK(BM_TextsComparison)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The MD5 of the "MD5" duplicate kind: 64 messages of 1-119 KiB in memory,
// digested one by one by the library (0) or eight at a time in the vector
// lanes (1). Bytes per second as the counter.
void BM_Md5Messages(benchmark::State& state) {
    Lcg rnd{7};
    // The extra 64 bytes leave room for start offsets of 0 to 63 in front of each message.
    std::string bytes(119 * 1024 + 64, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rnd.Next());
    }
    std::vector<std::string_view> messages;
    std::size_t total = 0;
    for (int i = 0; i < 64; ++i) {
        // Every message is at least 1,024 bytes; substr clips any size that runs past the buffer.
        const std::size_t size = 1024 + rnd.Below(118 * 1024) + rnd.Below(1024);
        messages.push_back(std::string_view(bytes).substr(rnd.Below(64), size));
        total += size;
    }
    for (auto _ : state) {
        // Mode 0 digests each message on its own, and continue skips the lanes.
        if (state.range(0) == 0) {
            for (std::string_view m : messages) {
                benchmark::DoNotOptimize(Md5Hex(m));
            }
            continue;
        }
        // A fresh set of lanes for each iteration.
        CMd5Lanes lanes;
        std::size_t next = 0;
        const auto fill = [&] {
            // next is checked before FreeLane, so no lane is asked for once the messages run out,
            // and next moves on only after a message is started.
            for (int lane; next < messages.size() && (lane = lanes.FreeLane()) >= 0; ++next) {
                lanes.Start(lane, messages[next].data(), messages[next].size());
            }
        };
        // Each Run advances the busy lanes, and fill() then hands any freed lane the next message,
        // until no lane is busy.
        for (fill(); lanes.Busy() > 0; fill()) {
            lanes.Run([](int, const CMd5Lanes::Digest& d) { benchmark::DoNotOptimize(d); });
        }
    }
    // total is the sum of the sizes drawn, not what substr kept, counted once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_Md5Messages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
