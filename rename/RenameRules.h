#pragma once
// The twelve rename rules in the order of the "改名功能" box: the item text,
// the panel class, its settings section and its designed size.

#include <cstdint>
#include <string_view>

struct RenameRuleInfo {
    std::int32_t Index;
    std::u16string_view Item;
    std::u16string_view ClassName;
    std::u16string_view Title;
    std::int32_t DesignedWidth;  // logical pixels
    std::int32_t DesignedHeight; // logical pixels
};

inline constexpr std::int32_t kRenameRuleCount = 12;

// RenameFunction indices.
enum RenameFunction : std::int32_t {
    RenameNumbering = 0,
    RenameReplace = 1,
    RenameRegex = 2,
    RenameWildcard = 3,
    RenameDelete = 4,
    RenameInsert = 5,
    RenameClear = 6,
    RenameExtract = 7,
    RenameContent = 8,
    RenameList = 9,
    RenameTime = 10,
    RenameConversion = 11,
};

// The rule of a RenameFunction index; nullptr outside 0..11.
const RenameRuleInfo* FindRenameRule(std::int32_t index) noexcept;
