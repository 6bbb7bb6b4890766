#pragma once
// The insert rule's computation: inserts a text before or after the located
// target, or at the front or end when the target is not in the name, then
// cuts the name to a maximum length from the left or the right.

#include "base/CWString.h"
#include "rename/TargetLocating.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

// Indexes of the side box.
enum InsertSide : std::int32_t {
    InsertLeftOfTarget = 0,
    InsertRightOfTarget = 1,
};
// Indexes of the truncation box: which end is cut off.
enum TruncationSide : std::int32_t {
    TruncateLeft = 0,
    TruncateRight = 1,
};

inline constexpr std::u16string_view kInsertSideItems = u"目标的左边\r\n目标的右边";
inline constexpr std::u16string_view kTruncationItems = u"左边\r\n右边";

struct InsertRuleSettings {
    TargetLocation Location;
    CWString InsertText;
    std::int32_t InsertSide = InsertLeftOfTarget; // -1: nothing selected
    std::int32_t MaxLength = 0;                   // 0 or less: no limit
    // Read per row.
    bool InsertAtEdge = true; // "超出插头尾"
    std::int32_t Truncation = TruncateRight;
};

std::int32_t ApplyInsertRule(const InsertRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record);
