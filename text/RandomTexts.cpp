/*
 * Draws random numbers and builds random texts from digits, ASCII letters and built-in character
 * pools. Every draw passes EnsureRandomSeeded, directly or through the hook handed to
 * RandomBetween, so the generator is seeded before its first use unless SeedRandomFromClock seeded
 * it already. Pools are filled on first request and only read afterwards. JoinTexts joins items
 * with a fixed or a randomly chosen separator.
 */
#include "text/RandomTexts.h"

#include "base/Clock.h"
#include "base/Random.h"
#include "base/Thread.h"
#include "text/PathText.h"
#include "text/TextServices.h"

#include "resources/text/random_pools.inc"

#include <ctime>

// Nonzero once the generator has been seeded, by either seeding function.
std::atomic<std::int32_t> RandomSeededFlag{0};

namespace {

// RandomBetween lives in base, which cannot see the flag: hand it the check.
const bool g_hookInstalled = [] {
    SetRandomDrawHook(&EnsureRandomSeeded);
    return true;
}();

// Spans up to this go straight to RandomBetween; wider spans are split into factors by DrawUpTo.
constexpr std::int64_t kDirectSpan = 30000;

int SeededRand() {
    EnsureRandomSeeded();
    return rg_rand();
}

// Two draws joined as (first << 16) | second, each after the seed check.
std::int32_t SeededCombined() {
    const std::int32_t first = SeededRand();
    return (first << 16) | SeededRand();
}

struct WideSplit {
    std::int64_t factor;
    std::int64_t quotient;
};

// The largest power of ten whose square does not pass `a` (1 below 100).
WideSplit SplitWide(std::int64_t a) {
    std::int64_t factor = 1;
    // Example: for 1000000 the factor grows to 10, 100 and 1000 and stops because 10000 squared
    // passes it, giving factor 1000 and quotient 1000. Below 100 the factor stays 1 and the
    // quotient is the whole value.
    while (factor * 10 * factor * 10 <= a) {
        factor *= 10;
    }
    if (factor < 10) {
        factor = 1;
    }
    return {factor, a / factor};
}

// 0..span for a span of up to 2^31 (the span of INT_MIN..0 needs 64 bits).
std::int64_t DrawUpTo(std::int64_t span) {
    if (span <= kDirectSpan) {
        return RandomBetween(0, static_cast<int>(span));
    }
    std::int64_t factors[8];
    int count = 0;
    WideSplit split = SplitWide(span);
    factors[count++] = split.factor;
    // A quotient still above kDirectSpan is split again, for at most seven factors before the last
    // quotient is added, so the eight slots always suffice.
    while (split.quotient > kDirectSpan && count < 7) {
        split = SplitWide(split.quotient);
        factors[count++] = split.factor;
    }
    factors[count++] = split.quotient;

    std::int64_t product = 1;
    std::int64_t drawn = 0;
    for (int i = 0; i < count; ++i) {
        product *= factors[i];
        // Each factor gets one draw in 0..factor; nonzero draws are multiplied into the result and
        // zero draws are skipped. For 1000000 the factors are 1000 and 1000, so two draws in
        // 0..1000 are multiplied.
        const std::int64_t r = SeededCombined() % (factors[i] + 1);
        if (r != 0) {
            drawn = drawn == 0 ? r : drawn * r;
        }
    }
    // What the factors' product leaves of the span is drawn separately and added; for 1000000 the
    // product is exact and nothing is added.
    const std::int64_t rest = span - product;
    std::int64_t extra = 0;
    if (rest > kDirectSpan) {
        extra = DrawUpTo(rest);
    } else if (rest >= 1) {
        extra = RandomBetween(0, static_cast<int>(rest));
    }
    return drawn + extra;
}

constexpr char16_t kNumerals[] = u"零一二三四五六七八九十";
constexpr char16_t kNumeralsUnits[] = u"零一二三四五六七八九十百千万亿";

template <std::size_t N> constexpr CWConstString ConstText(const char16_t (&text)[N]) {
    return CWConstString(text, static_cast<int>(N - 1));
}

// Function-local, so pools can be used from other static initialisers.
rg_ZiFuShuZuLei* Pools() {
    static rg_ZiFuShuZuLei pools[CharPoolCount];
    return pools;
}

void AppendUnits(rg_ZiFuShuZuLei& pool, std::u16string_view units) {
    auto& items = pool.Items();
    items.insert(items.end(), units.begin(), units.end());
}

void FillPool(std::int32_t kind) {
    rg_ZiFuShuZuLei& pool = Pools()[kind];
    // A pool is filled only once; later calls find it non-empty and return.
    if (!pool.IsEmpty()) {
        return;
    }
    switch (kind) {
    case CharPoolFrequent:
    case CharPoolCommon:
    case CharPoolSecondary:
        AppendUnits(pool, GetRandomCharList(kind));
        break;
    case CharPoolAllCommon:
        AppendUnits(pool, GetRandomCharList(1));
        AppendUnits(pool, GetRandomCharList(2));
        break;
    case CharPoolSurnames:
        AppendUnits(pool, GetRandomCharList(3));
        break;
    case CharPoolNumerals:
        AppendUnits(pool, ConstText(kNumerals));
        break;
    case CharPoolNumeralsUnits:
        AppendUnits(pool, ConstText(kNumeralsUnits));
        break;
    default:
        break;
    }
}

} // namespace

void EnsureRandomSeeded() {
    std::int32_t expected = 0;
    if (RandomSeededFlag.load(std::memory_order_relaxed) == 0 &&
        RandomSeededFlag.compare_exchange_strong(expected, 1, std::memory_order_relaxed)) {
        // Only the thread whose compare-exchange turns the flag from 0 to 1 seeds, with the tick
        // count.
        rg_srand(GetTickCount());
    }
}

void SeedRandomFromClock() {
    std::uint32_t seed = static_cast<std::uint32_t>(std::time(nullptr)) + GetCurrentThreadId();
    if (seed == 0) {
        seed = GetTickCount();
    }
    RandomSeededFlag.store(1, std::memory_order_relaxed);
    rg_srand(seed);
}

RandomSplit SplitForRandom(std::int32_t a) {
    const WideSplit split = SplitWide(a);
    return {static_cast<std::int32_t>(split.factor), static_cast<std::int32_t>(split.quotient)};
}

std::int32_t RandomUpTo(std::int32_t n) {
    // Example: -5 gives lo -5 and hi 0, so the result is -5 plus a draw in 0..5; the span is kept
    // in 64 bits.
    const std::int64_t lo = n < 0 ? n : 0;
    const std::int64_t hi = n < 0 ? 0 : n;
    return static_cast<std::int32_t>(lo + DrawUpTo(hi - lo));
}

CWConstString GetRandomCharList(std::int32_t list) {
    switch (list) {
    case 0:
        return ConstText(random_pools::kFrequentChars);
    case 1:
        return ConstText(random_pools::kCommonChars);
    case 2:
        return ConstText(random_pools::kSecondaryChars);
    case 3:
        return ConstText(random_pools::kSurnameChars);
    default:
        return CWConstString();
    }
}

void FillCharPools(std::int32_t kind) {
    if (kind == -1) {
        for (std::int32_t k = 0; k < CharPoolCount; ++k) {
            FillPool(k);
        }
    } else if (kind >= 0 && kind < CharPoolCount) {
        FillPool(kind);
    }
}

const rg_ZiFuShuZuLei& GetCharPool(std::int32_t kind) {
    static const rg_ZiFuShuZuLei none;
    // Kinds out of range get one shared empty array, so callers test IsEmpty instead of the kind.
    return kind >= 0 && kind < CharPoolCount ? Pools()[kind] : none;
}

void AppendPoolChar(std::int32_t kind, CWString& text) {
    const rg_ZiFuShuZuLei& pool = GetCharPool(kind);
    // An unfilled pool would yield a zero unit inside the text.
    if (pool.IsEmpty()) {
        return;
    }
    text += pool.GetAt(RandomBetween(0, pool.GetCount() - 1));
}

CWString MakeRandomPoolText(std::int32_t minLength, std::int32_t maxLength, std::int32_t kind) {
    const int length = RandomBetween(minLength, maxLength);
    // The length is drawn before filling; if the pool stays empty, AppendPoolChar adds nothing and
    // the text comes out shorter than drawn, possibly empty.
    FillCharPools(kind);
    CWString text;
    for (int i = 0; i < length; ++i) {
        AppendPoolChar(kind, text);
    }
    return text;
}

CWString MakeRandomText(std::int32_t minLength, std::int32_t maxLength, const RandomCharFlags& flags) {
    const int length = RandomBetween(minLength, maxLength);
    std::int32_t kinds[RandomCharKindCount];
    int count = 0;
    // Only these codes of the flags are read; each enabled code is equally likely for each
    // character.
    for (std::int32_t code : {0, 1, 2, 6, 7, 8, 10, 11, 12}) {
        if (flags[static_cast<std::size_t>(code)]) {
            kinds[count++] = code;
        }
    }
    CWString text;
    if (count == 0) {
        return text;
    }
    for (int i = 0; i < length; ++i) {
        const std::int32_t kind = kinds[RandomBetween(0, count - 1)];
        switch (kind) {
        case RandomCharDigit:
            text += static_cast<char16_t>(u'0' + SeededCombined() % 10);
            break;
        case RandomCharLower:
            text += static_cast<char16_t>(u'a' + SeededCombined() % 26);
            break;
        case RandomCharUpper:
            text += static_cast<char16_t>(u'A' + SeededCombined() % 26);
            break;
        default:
            // Other codes are pool kinds offset by RandomCharPoolFirst; one outside the pool range
            // is ignored by FillCharPools and adds no character.
            FillCharPools(kind - RandomCharPoolFirst);
            AppendPoolChar(kind - RandomCharPoolFirst, text);
            break;
        }
    }
    return text;
}

CWString MakeRandomAlnumText(std::int32_t minLength, std::int32_t maxLength, bool digits, bool lower, bool upper) {
    RandomCharFlags flags{};
    flags[RandomCharDigit] = digits;
    flags[RandomCharLower] = lower;
    flags[RandomCharUpper] = upper;
    return MakeRandomText(minLength, maxLength, flags);
}

CWString JoinTexts(const CMStringArray& list, const CWString& separator, bool separatorBeforeEvery, bool mainName,
                   bool trim, const CMStringArray* separators, const CWString& prefix, const CWString& suffix) {
    CWString result;
    // 14 bytes per item, as the growth step of the result.
    result.Reserve(list.GetCount() * 7);
    // With a non-empty separator list each item draws its own separator, even one that then goes
    // unused.
    const bool drawSeparators = separators && !separators->IsEmpty();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CWString& chosen =
            drawSeparators ? separators->GetAt(RandomBetween(0, separators->GetCount() - 1)) : separator;
        CWString item = mainName ? GetMainName(list.GetAt(i)) : list.GetAt(i);
        if (trim) {
            TrimBlanks(item, TrimBothEnds);
        }
        // Example with separator "," and no prefix: items "a", "" and "b" give "a,b" by default,
        // since an empty item or empty result gets no separator; with separatorBeforeEvery each
        // item after the first gets one, giving "a,,b".
        if (separatorBeforeEvery ? i > 0 : !result.IsEmpty() && !item.IsEmpty()) {
            result += chosen;
        }
        result += prefix;
        result += item;
        result += suffix;
    }
    return result;
}
