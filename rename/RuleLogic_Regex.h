#pragma once
// The regex rule's computation, which the wildcard rule shares: the matches
// of a pattern in the stem replaced by a replacement expression.

#include "base/CWString.h"
#include "base/RegexEngine.h"
#include "rename/RegexReplace.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

inline constexpr std::u16string_view kRegexCountItems =
    u"全部\r\n替换1次\r\n替换2次\r\n替换3次\r\n替换5次\r\n替换10次\r\n替换100次\r\n其它自填";

struct RegexRuleSettings {
    CWString MatchPattern;
    CWString ReplacePattern;
    std::int32_t ReplaceCount = -1; // -1: all
};

// The texts as they stand; the count field without "替换", below 1 meaning all.
void PrepareRegexRule(RegexRuleSettings& settings, const CWString& matchText, const CWString& replaceText,
                      const CWString& countText);

// The option word of a row: 8 (ignore case) with the case option ticked, 2
// (multi-line) without.
constexpr std::int32_t RegexRuleOptionWord(bool ignoreCase) noexcept {
    return ignoreCase ? RegexReplaceIgnoreCase : RegexReplaceMultiLine;
}

// NameStem becomes the replaced text, or empty when that is empty. A pattern
// that does not compile or runs away leaves NameStem as it was (the row then
// keeps its name); the status says which.
RegexStatus ApplyRegexRule(const RegexRuleSettings& settings, bool ignoreCase, CRegexReplacer& replacer,
                           rg_WenJianGaiMingChuanCanLei& record);

// What a pick from the panel's pop-up lists puts into the match field: the
// item text cut at every "　　", pieces trimmed, empty ones dropped; piece 0
// (the token) for the syntax list, piece 1 (the expression) for the preset
// list; empty for headings and empty texts.
CWString ListItemInsertion(const CWString& itemText, bool presetList);
