#pragma once
// The delete rule's computation: deletes characters on one side of the
// located target, with or without the target, and may put a replacement
// text where they were.

#include "base/CWString.h"
#include "rename/TargetLocating.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

// Indexes of the side box.
enum DeleteSide : std::int32_t {
    DeleteLeftOfTarget = 0,
    DeleteRightOfTarget = 1,
    DeleteTargetAndLeft = 2,
    DeleteTargetAndRight = 3,
};

inline constexpr std::u16string_view kDeleteSideItems = u"目标的左边\r\n目标的右边\r\n目标及左边\r\n目标及右边";
inline constexpr std::u16string_view kDeleteCountItems =
    u"全部\r\n1字\r\n2字\r\n3字\r\n5字\r\n10字\r\n100字\r\n其它自填";
// "All" deletes at most this many characters.
inline constexpr std::int32_t kDeleteAllLimit = 1000;

struct DeleteRuleSettings {
    TargetLocation Location;
    std::int32_t DeleteCount = 0; // -1: all
    CWString DeletedPartReplacement;
    std::int32_t DeleteSide = DeleteLeftOfTarget; // -1: nothing selected
};

// Rewrites record.NameStem; a target that is not found, or a position
// outside the stem, leaves it unchanged. Returns 0.
std::int32_t ApplyDeleteRule(const DeleteRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record);
