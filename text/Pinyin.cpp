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

    void Write(std::u16string& out, char16_t c, std::u16string_view syllable) const {
        if (fixed) {
            out += c;
            out += open;
            out += syllable;
            out += close;
            return;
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
            out.append(text.substr(from, slots[i].at - from));
            if (slots[i].isHanzi) {
                out += c;
            } else {
                out += syllable;
            }
            from = slots[i].at + 2;
        }
        out.append(text.substr(from));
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

CWString TextToPinyin(std::u16string_view text, std::int32_t caseStyle, bool toned, std::u16string_view separator,
                      std::int32_t nonHanMode, std::u16string_view pinyinTemplate, std::int32_t percentage,
                      bool initialsOnly) {
    EnsurePinyinMap();
    const std::uint32_t* map = g_pinyinCharMap.get();
    const bool templated = nonHanMode == PinyinNonHanTemplate;
    const ItemTemplate item(templated ? pinyinTemplate : std::u16string_view());

    std::u16string out;
    out.reserve(text.size() * 4);
    bool lastWasPinyin = false;
    for (const char16_t c : text) {
        const std::uint32_t value = map[c];
        if (value == kAbsent) {
            if (nonHanMode == PinyinNonHanCopy || templated || (nonHanMode == PinyinNonHanWordChars && IsWordChar(c))) {
                out += c;
            }
            lastWasPinyin = false;
            continue;
        }
        if (percentage != 100 && percentage < DrawPercent()) {
            out += c;
            lastWasPinyin = false;
            continue;
        }
        if (!separator.empty() && lastWasPinyin && !templated) {
            out += separator;
        }
        const CWConstString stored = toned ? kToned[value >> 16] : kToneless[value & 0xFFFFu];
        char16_t buffer[16];
        std::u16string_view syllable = stored.View();
        if (caseStyle == PinyinCaseCapitalised || caseStyle == PinyinCaseUpper) {
            const std::size_t n = std::min(syllable.size(), std::size(buffer));
            for (std::size_t i = 0; i < n; ++i) {
                buffer[i] = caseStyle == PinyinCaseUpper || i == 0 ? AsciiUpper(syllable[i]) : syllable[i];
            }
            syllable = std::u16string_view(buffer, n);
        }
        if (initialsOnly) {
            syllable = syllable.substr(0, 1);
        }
        if (templated) {
            item.Write(out, c, syllable);
        } else {
            out += syllable;
        }
        lastWasPinyin = true;
    }
    return CWString(out);
}
