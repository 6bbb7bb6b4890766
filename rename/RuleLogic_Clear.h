#pragma once
// The clear rule's computation: removes every code unit of the ticked
// character classes or of a typed range of code values, or with the
// inverting option keeps only those. Works on UTF-16 code units: the halves
// of a surrogate pair belong to no class.

#include "base/CWString.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <span>
#include <string_view>

// The classes, in the order of their check boxes (ids 103 to 119).
enum CharacterClass : std::int32_t {
    ClassKorean = 0,
    ClassJapanese,
    ClassChinesePunctuation,
    ClassChinese,
    ClassFullWidthAscii,
    ClassCyrillic,
    ClassGreek,
    ClassLatinExtendedB,
    ClassLatinExtendedA,
    ClassExtendedAscii,
    ClassSpace,
    ClassPunctuation,
    ClassControl,
    ClassUpperCase,
    ClassLowerCase,
    ClassDigits,
    ClassIdeographicSpace,
    kCharacterClassCount
};

struct CodeRange {
    char16_t Low;
    char16_t High; // inclusive
};

struct CharacterClassInfo {
    std::u16string_view Caption;
    std::span<const CodeRange> Ranges;
};

// The caption and code ranges of a class; `index` must be below kCharacterClassCount.
const CharacterClassInfo& GetCharacterClass(std::int32_t index) noexcept;
// The inverting option's caption.
inline constexpr std::u16string_view kInvertClearCaption = u"反向清除";

struct ClearRuleSettings {
    std::uint32_t Classes = 0; // bit i: CharacterClass i ticked
    bool Invert = false;
    std::int32_t RangeMin = 0; // the typed range takes part when both ends are 1 or more
    std::int32_t RangeMax = 0;
};

// True when the code unit is in the cleared set.
bool IsClearedUnit(const ClearRuleSettings& settings, char16_t unit) noexcept;
std::int32_t ApplyClearRule(const ClearRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record);
