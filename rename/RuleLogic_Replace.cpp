/*
 * Splits the find and replace texts into parallel item arrays once per run. ReplaceTextItems then
 * applies those arrays to each row's stem.
 */
#include "rename/RuleLogic_Replace.h"

#include "base/TextSplit.h"
#include "rename/RuleTexts.h"
#include "text/MultiReplace.h"

namespace {

const CWString kItemSeparator = CWString::Const(u"|");

} // namespace

void PrepareReplaceRule(ReplaceRuleSettings& settings, const CWString& findText, const CWString& replaceText,
                        const CWString& countText) {
    SplitText(findText.View(), kItemSeparator.View(), settings.FindItems);
    SplitText(replaceText.View(), kItemSeparator.View(), settings.ReplaceItems);
    // Resizing to the find count keeps the arrays parallel. For example, three find items and one
    // replacement give three replacement items, the last two as SetSize leaves them.
    settings.ReplaceItems.SetSize(settings.FindItems.GetCount());
    // Below 1 (a word, 0, a negative number) means every occurrence.
    const std::int32_t count = ReadRuleCount(countText, u"替换");
    settings.ReplaceCount = count < 1 ? 0 : count;
}

std::int32_t ApplyReplaceRule(ReplaceRuleSettings& settings, bool ignoreCase, bool emptyTakesFirst, std::int32_t mode,
                              rg_WenJianGaiMingChuanCanLei& record) {
    // The item arrays are passed by pointer into the mutable settings, so a change that the
    // emptyTakesFirst case makes to ReplaceItems stays for later rows.
    ReplaceTextItems(record.NameStem, CWString(), CWString(), ignoreCase, settings.ReplaceCount, kItemSeparator,
                     emptyTakesFirst, nullptr, &settings.FindItems, &settings.ReplaceItems, nullptr,
                     mode == ReplaceAllPositions, CWString());
    return 0;
}
