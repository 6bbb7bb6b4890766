#include "text/Pinyin.h"

#include "base/Mutex.h"
#include "base/Random.h"
#include "text/RandomTexts.h"

#include "resources/text/pinyin_map.inc"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace {

template <std::size_t N, std::size_t... I>
constexpr std::array<CWConstString, N> MakeSyllableTable(const char16_t* const (&source)[N],
                                                         std::index_sequence<I...>) {
    return {CWConstString(source[I])...};
}

constexpr auto kToneless =
    MakeSyllableTable(pinyin_map::kTonelessSyllables, std::make_index_sequence<pinyin_map::kTonelessCount>());
constexpr auto kToned =
    MakeSyllableTable(pinyin_map::kTonedSyllables, std::make_index_sequence<pinyin_map::kTonedCount>());

// The map is indexed directly by code unit: one load per character instead of
// a hash lookup. A unit the map does not hold reads kAbsent.
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
constexpr std::size_t kUnitCount = 0x10000;

std::unique_ptr<std::uint32_t[]> g_pinyinCharMap;
std::atomic<std::int32_t> PinyinMapLoaded{0};

rg_HuChiSuoLei& PinyinMapLock() {
    static rg_HuChiSuoLei lock;
    return lock;
}

void EnsurePinyinMap() {
    if (PinyinMapLoaded.load(std::memory_order_acquire) != 0) {
        return;
    }
    CMutexGuard guard(PinyinMapLock());
    if (PinyinMapLoaded.load(std::memory_order_relaxed) == 0) {
        LoadPinyinMap();
        PinyinMapLoaded.store(1, std::memory_order_release);
    }
}

// 1..100 from two draws of the calling thread's generator, each after the seed check.
int DrawPercent() {
    EnsureRandomSeeded();
    const std::int32_t first = rg_rand();
    EnsureRandomSeeded();
    const std::int32_t second = rg_rand();
    return ((first << 16) | second) % 100 + 1;
}

bool IsWordChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// How one converted character is written in mode 3, parsed once per call.
// The two placeholders are located in the template itself, so a character
// that happens to complete "拼音" next to template text is never replaced.
struct ItemTemplate {
    bool fixed = false;
    char16_t open = 0;
    char16_t close = 0;
    std::u16string_view text;
    std::size_t hanzi = std::u16string_view::npos;
    std::size_t pinyin = std::u16string_view::npos;

    explicit ItemTemplate(std::u16string_view pattern) : text(pattern) {
        static constexpr struct {
            const char16_t* pattern;
            char16_t open;
            char16_t close;
        } kFixed[] = {
            {PinyinTemplateSquare, u'[', u']'},
            {PinyinTemplateRound, u'(', u')'},
            {PinyinTemplateCurly, u'{', u'}'},
        };
        for (const auto& f : kFixed) {
            if (pattern == f.pattern) {
                fixed = true;
                open = f.open;
                close = f.close;
                return;
            }
        }
        hanzi = pattern.find(u"汉字");
        pinyin = pattern.find(u"拼音");
    }

    // Units that Write puts out for a syllable of `syllableLength` units.
    std::size_t Length(std::size_t syllableLength) const {
        if (fixed) {
            return syllableLength + 3;
        }
        std::size_t n = text.size();
        if (hanzi != std::u16string_view::npos) {
            n -= 1; // "汉字" -> the character
        }
        if (pinyin != std::u16string_view::npos) {
            n = n - 2 + syllableLength;
        }
        return n;
    }

    char16_t* Write(char16_t* out, char16_t c, std::u16string_view syllable) const {
        if (fixed) {
            *out++ = c;
            *out++ = open;
            out = Put(out, syllable);
            *out++ = close;
            return out;
        }
        struct Slot {
            std::size_t at;
            bool isHanzi;
        };
        Slot slots[2];
        int count = 0;
        if (hanzi != std::u16string_view::npos) {
            slots[count++] = {hanzi, true};
        }
        if (pinyin != std::u16string_view::npos) {
            slots[count++] = {pinyin, false};
        }
        if (count == 2 && slots[1].at < slots[0].at) {
            std::swap(slots[0], slots[1]);
        }
        std::size_t from = 0;
        for (int i = 0; i < count; ++i) {
            out = Put(out, text.substr(from, slots[i].at - from));
            if (slots[i].isHanzi) {
                *out++ = c;
            } else {
                out = Put(out, syllable);
            }
            from = slots[i].at + 2;
        }
        return Put(out, text.substr(from));
    }

    static char16_t* Put(char16_t* out, std::u16string_view part) {
        std::copy(part.begin(), part.end(), out);
        return out + part.size();
    }
};

} // namespace

std::span<const CWConstString> PinyinToneless() {
    return kToneless;
}

std::span<const CWConstString> PinyinToned() {
    return kToned;
}

void LoadPinyinMap() {
    auto map = std::make_unique<std::uint32_t[]>(kUnitCount);
    std::fill(map.get(), map.get() + kUnitCount, kAbsent);
    for (int k = 0; k < pinyin_map::kMapCount; ++k) {
        std::uint32_t value = pinyin_map::kMapValues[k];
        // An index outside its table reads as index 0, so a lookup never leaves the tables.
        if ((value & 0xFFFFu) >= kToneless.size()) {
            value &= 0xFFFF0000u;
        }
        if ((value >> 16) >= kToned.size()) {
            value &= 0xFFFFu;
        }
        map[pinyin_map::kMapChars[k]] = value;
    }
    g_pinyinCharMap = std::move(map);
}

std::int64_t PinyinMapValue(char16_t unit) {
    EnsurePinyinMap();
    const std::uint32_t value = g_pinyinCharMap[unit];
    return value == kAbsent ? -1 : static_cast<std::int64_t>(value);
}

CWString CapitaliseFirstLetter(std::u16string_view text) {
    CWString result(text);
    if (!text.empty() && text.front() >= u'a' && text.front() <= u'z') {
        result.SetAt(0, AsciiUpper(text.front()));
    }
    return result;
}

namespace {

// Up to this many units the result is sized by its bound (untouched pages of
// a large buffer cost nothing); beyond it a first pass sizes it exactly.
constexpr std::size_t kBoundBudget = 32u * 1024 * 1024;

std::size_t LongestSyllable() {
    static const std::size_t longest = [] {
        std::size_t n = 1;
        for (const auto& s : kToneless) {
            n = std::max<std::size_t>(n, static_cast<std::size_t>(s.GetLength()));
        }
        for (const auto& s : kToned) {
            n = std::max<std::size_t>(n, static_cast<std::size_t>(s.GetLength()));
        }
        return n;
    }();
    return longest;
}

// The most units one input unit can become.
std::size_t MaxUnitsPerUnit(std::u16string_view separator, bool templated, const ItemTemplate& item) {
    const std::size_t syllable = LongestSyllable();
    return std::max(separator.size() + syllable, templated ? item.Length(syllable) : 1);
}

template <typename KeepsNonHan, typename SyllableOf>
std::size_t ExactLength(std::u16string_view text, const std::uint32_t* map, bool templated, const ItemTemplate& item,
                        std::u16string_view separator, std::int32_t percentage, const KeepsNonHan& keepsNonHan,
                        const SyllableOf& syllableOf) {
    std::size_t total = 0;
    bool lastWasPinyin = false;
    for (const char16_t c : text) {
        const std::uint32_t value = map[c];
        if (value == kAbsent) {
            total += keepsNonHan(c) ? 1 : 0;
            lastWasPinyin = false;
            continue;
        }
        if (!separator.empty() && lastWasPinyin && !templated) {
            total += separator.size();
        }
        const std::size_t n = syllableOf(value).size();
        // A character left unconverted by the share is copied: one unit.
        total += std::max<std::size_t>(templated ? item.Length(n) : n, percentage != 100 ? 1 : 0);
        lastWasPinyin = true;
    }
    return total;
}

} // namespace

CWString TextToPinyin(std::u16string_view text, std::int32_t caseStyle, bool toned, std::u16string_view separator,
                      std::int32_t nonHanMode, std::u16string_view pinyinTemplate, std::int32_t percentage,
                      bool initialsOnly) {
    EnsurePinyinMap();
    const std::uint32_t* map = g_pinyinCharMap.get();
    const bool templated = nonHanMode == PinyinNonHanTemplate;
    const ItemTemplate item(templated ? pinyinTemplate : std::u16string_view());
    const auto keepsNonHan = [&](char16_t c) {
        return nonHanMode == PinyinNonHanCopy || templated || (nonHanMode == PinyinNonHanWordChars && IsWordChar(c));
    };
    const auto syllableOf = [&](std::uint32_t value) {
        const std::u16string_view stored = (toned ? kToned[value >> 16] : kToneless[value & 0xFFFFu]).View();
        return initialsOnly ? stored.substr(0, 1) : stored;
    };

    // The result is written once into one buffer: no growing, no copy, no
    // page touched twice. It is sized by the per-unit bound, or, where that
    // bound is very large, exactly by a first pass (an upper bound when only
    // a share of the characters is converted).
    const std::size_t perUnit = MaxUnitsPerUnit(separator, templated, item);
    const std::size_t total = text.size() <= kBoundBudget / perUnit ? text.size() * perUnit
                                                                    : ExactLength(text, map, templated, item, separator,
                                                                                  percentage, keepsNonHan, syllableOf);
    CWString result;
    if (total == 0) {
        return result;
    }
    char16_t* const start = result.SetLengthForOverwrite(static_cast<int>(total));
    char16_t* out = start;
    bool lastWasPinyin = false;
    for (const char16_t c : text) {
        const std::uint32_t value = map[c];
        if (value == kAbsent) {
            if (keepsNonHan(c)) {
                *out++ = c;
            }
            lastWasPinyin = false;
            continue;
        }
        if (percentage != 100 && percentage < DrawPercent()) {
            *out++ = c;
            lastWasPinyin = false;
            continue;
        }
        if (!separator.empty() && lastWasPinyin && !templated) {
            out = ItemTemplate::Put(out, separator);
        }
        std::u16string_view syllable = syllableOf(value);
        char16_t buffer[16];
        if (caseStyle == PinyinCaseCapitalised || caseStyle == PinyinCaseUpper) {
            const std::size_t n = std::min(syllable.size(), std::size(buffer));
            for (std::size_t i = 0; i < n; ++i) {
                buffer[i] = caseStyle == PinyinCaseUpper || i == 0 ? AsciiUpper(syllable[i]) : syllable[i];
            }
            syllable = std::u16string_view(buffer, n);
        }
        out = templated ? item.Write(out, c, syllable) : ItemTemplate::Put(out, syllable);
        lastWasPinyin = true;
    }
    result.Truncate(static_cast<int>(out - start));
    return result;
}
