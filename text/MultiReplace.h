#pragma once
// Replacing a list of find items by the replacement items at the same index,
// either item by item (each pair sees the text the earlier pairs left) or at
// all positions (every match located in the unchanged text, then one
// rebuild). "[标题]" in an item stands for the caller's title.
//
// An omitted optional object is nullptr or an object with the null-object
// bit set.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstdint>

// The count that, in the all-positions mode, replaces only the very first match.
constexpr std::int32_t kReplaceFirstMatchOnly = -2;

// Count 0 means all. A given replacement list shorter than the find list is
// filled up with empty items. `exclusionText` holds "|"-separated find items
// to skip.
void ReplaceTextItems(CWString& subject, const CWString& findItemsText, const CWString& replacementItemsText,
                      bool ignoreCase, std::int32_t count, const CWString& separator, bool emptyTakesFirst,
                      CWString* resultText = nullptr, rg_WenBenShuZuLei* findList = nullptr,
                      rg_WenBenShuZuLei* replacementList = nullptr, const CWString* title = nullptr,
                      bool allPositions = false, const CWString& exclusionText = CWString());

// Rebuilds the subject from match ranges (start, length, find item index),
// keeping one match where matches overlap. Without a result text the subject
// is replaced; a given result text gets the rebuilt text appended. With
// clearLists the three lists are emptied afterwards.
void BuildReplacedText(CWString& subject, CWString* resultText, const rg_WenBenShuZuLei& replacementList,
                       rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, rg_ZhengShuShuZuLei& items,
                       const CWString* title, bool clearLists);
