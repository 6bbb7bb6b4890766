#pragma once
// Locating the place in a name where the delete, insert and extract rules
// act: a searched text, or a 0-based position counted from the left
// ("正向") or from the right ("反向"). Positions and lengths are UTF-16 code
// units.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

// Indexes of the locate-mode box ("文字\r\n位置"); -1 when nothing is selected.
enum LocateMode : std::int32_t {
    LocateByText = 0,
    LocateByPosition = 1,
};
// Indexes of the direction box ("正向\r\n反向").
enum LocateDirection : std::int32_t {
    LocateForward = 0,
    LocateBackward = 1,
};

inline constexpr std::u16string_view kDirectionItems = u"正向\r\n反向";
inline constexpr std::u16string_view kLocateModeItems = u"文字\r\n位置";
inline constexpr std::u16string_view kLocateTextHint = u"要定位的文字或位置(从0开始)";

// Everything locating needs. The first three are read once per run; the
// others from the controls for every row.
struct TargetLocation {
    CWString LocateText;
    std::int32_t LocatePosition = 0;
    std::int32_t TargetLength = 1; // code units that make up the target
    std::int32_t Mode = LocateByText;
    std::int32_t Direction = LocateForward;
    bool IgnoreCase = true;
};

// The locating part of PrepareRule: the text as typed, the text read as a
// decimal integer whatever the mode, and the target's length (the text's
// length when locating by text, else 1).
void PrepareLocating(TargetLocation& location, const CWString& locateText, std::int32_t locateMode);

// The index in `stem` of the located target. -1 when a searched text is not
// there; a position may also give another negative index or one at or past
// the end, which each rule interprets. An empty search text is found at 0
// searching forward and at the stem's length searching backward. Ignoring
// case folds the ASCII letters only.
std::int32_t LocateTarget(std::u16string_view stem, std::int32_t mode, std::int32_t direction,
                          std::u16string_view locateText, std::int32_t locatePosition, bool ignoreCase);
std::int32_t LocateTarget(std::u16string_view stem, const TargetLocation& location);

// An index counted from the right: length - position - 1, kept in the
// 32-bit range so that extreme positions cannot wrap around.
std::int32_t PositionFromRight(std::int32_t length, std::int32_t position) noexcept;
