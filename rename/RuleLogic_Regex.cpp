/*
 * Stores the regex rule's texts, runs each row's stem through the shared replacer, and turns
 * pop-up list items into the text to insert. PrepareRegexRule must fill the settings before
 * ApplyRegexRule uses them for any row.
 */
#include "rename/RuleLogic_Regex.h"

#include "base/TextSplit.h"
#include "rename/RuleTexts.h"

#include <utility>

void PrepareRegexRule(RegexRuleSettings& settings, const CWString& matchText, const CWString& replaceText,
                      const CWString& countText) {
    settings.MatchPattern = matchText;
    settings.ReplacePattern = replaceText;
    settings.ReplaceCount = ReadRuleCount(countText, u"替换");
}

RegexStatus ApplyRegexRule(const RegexRuleSettings& settings, bool ignoreCase, CRegexReplacer& replacer,
                           rg_WenJianGaiMingChuanCanLei& record) {
    CWString replaced;
    const RegexStatus status = replacer.Replace(record.NameStem, settings.MatchPattern, settings.ReplacePattern, 0,
                                                settings.ReplaceCount, RegexRuleOptionWord(ignoreCase), replaced);
    // The stem is overwritten with `replaced` whatever the status, so the result rests entirely on
    // what Replace left in it.
    record.NameStem = std::move(replaced);
    return status;
}

CWString ListItemInsertion(const CWString& itemText, bool presetList) {
    // The pieces are cut at the two-space mark, not at either of its units.
    CMStringArray pieces;
    constexpr std::u16string_view kMark = u"　　";
    std::u16string_view rest = itemText.View();
    CMStringArray trimmed;
    while (true) {
        const size_t at = rest.find(kMark);
        // Only the first result of SplitText is kept. A piece for which it yields nothing adds no
        // entry.
        SplitText(rest.substr(0, at), std::u16string_view(), trimmed, true, true);
        if (!trimmed.IsEmpty()) {
            pieces.Add(trimmed.GetAt(0));
        }
        if (at == std::u16string_view::npos) {
            break;
        }
        // Skipping both units of the mark makes the next piece start after it.
        rest.remove_prefix(at + kMark.size());
    }
    const int wanted = presetList ? 1 : 0;
    // Fewer than two pieces give an empty result even for the syntax list, which would need only
    // piece 0.
    if (pieces.GetCount() < 2) {
        return {};
    }
    return pieces.GetAt(wanted);
}
