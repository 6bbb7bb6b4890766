#pragma once
// The replace rule's computation: several "|"-separated find texts, each
// replaced by its counterpart, item by item or at all positions at once.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

// Items of the "模式" box.
enum ReplaceMode : std::int32_t {
    ReplaceItemByItem = 0,
    ReplaceAllPositions = 1,
};

inline constexpr std::u16string_view kReplaceModeItems = u"逐项查找\r\n全部定位";
inline constexpr std::u16string_view kReplaceCountItems =
    u"全部\r\n替换1次\r\n替换2次\r\n替换3次\r\n替换5次\r\n替换10次\r\n替换100次\r\n其它自填";

struct ReplaceRuleSettings {
    rg_WenBenShuZuLei FindItems;
    rg_WenBenShuZuLei ReplaceItems; // as many as FindItems
    std::int32_t ReplaceCount = 0;  // per find item; 0: all
};

// Splits both texts at every "|" (empty items and blanks kept), fits the
// replacement items to the find items' count and reads the count field.
void PrepareReplaceRule(ReplaceRuleSettings& settings, const CWString& findText, const CWString& replaceText,
                        const CWString& countText);

// Rewrites record.NameStem. With emptyTakesFirst every empty replacement
// item becomes the first one (in settings, until the next prepare); the
// all-positions mode is on for mode 1 only. Returns 0.
std::int32_t ApplyReplaceRule(ReplaceRuleSettings& settings, bool ignoreCase, bool emptyTakesFirst, std::int32_t mode,
                              rg_WenJianGaiMingChuanCanLei& record);
