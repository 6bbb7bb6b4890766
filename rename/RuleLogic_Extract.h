#pragma once
// The extract rule's computation: keeps a run of characters at a position
// counted from the left or the right, extending to the left or the right of
// it, then puts fixed texts before and after it.

#include "base/CWString.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <string_view>

// Indexes of the extent box; "自动" reads towards the name's other end.
enum ExtentSide : std::int32_t {
    ExtentAuto = 0,
    ExtentLeft = 1,
    ExtentRight = 2,
};

inline constexpr std::u16string_view kExtentItems = u"自动\r\n左边\r\n右边";
inline constexpr std::u16string_view kExtractCountItems =
    u"全部\r\n1个字\r\n2个字\r\n3个字\r\n5个字\r\n10个字\r\n100个字\r\n其它自填";

struct ExtractRuleSettings {
    std::int32_t ExtractPosition = 0; // 0-based
    std::int32_t ExtractCount = 0;    // -1: all that the side allows
    CWString LeftText;
    CWString RightText;
    // Read per row.
    std::int32_t Direction = 0; // 0 "正向", otherwise counted from the right
    std::int32_t Extent = ExtentAuto;
};

std::int32_t ApplyExtractRule(const ExtractRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record);
