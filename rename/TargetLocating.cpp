/*
 * Finds where a delete, insert or extract rule acts in a name stem. By text, it runs a forward or
 * backward substring search with optional ASCII case folding. By position, it takes the typed
 * index from the left or mirrors it from the right. PrepareLocating fills the per-run part of a
 * TargetLocation, and the struct overload of LocateTarget hands every field to the full overload.
 */
#include "rename/TargetLocating.h"

#include "base/NumberText.h"

#include <algorithm>
#include <limits>

namespace {

// Only A to Z are folded. Every other code unit, including accented and full-width letters, must
// match exactly.
constexpr char16_t FoldAscii(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The caller must keep at + needle.size() within text; FindText calls it only for at <=
// stem.size() - needle.size().
bool MatchesAt(std::u16string_view text, std::size_t at, std::u16string_view needle, bool ignoreCase) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        const char16_t a = text[at + i];
        const char16_t b = needle[i];
        if (a != b && !(ignoreCase && FoldAscii(a) == FoldAscii(b))) {
            return false;
        }
    }
    return true;
}

std::int32_t FindText(std::u16string_view stem, std::u16string_view needle, bool backward, bool ignoreCase) {
    if (needle.empty()) {
        return backward ? static_cast<std::int32_t>(stem.size()) : 0;
    }
    if (needle.size() > stem.size()) {
        return -1;
    }
    const std::size_t last = stem.size() - needle.size();
    if (backward) {
        // The loop counts at down from last to 0 without unsigned wrap-around, because the test
        // reads at + 1 before it decrements. For stem "abab" and needle "ab", last is 2 and the
        // match at 2 is returned first.
        for (std::size_t at = last + 1; at-- > 0;) {
            if (MatchesAt(stem, at, needle, ignoreCase)) {
                return static_cast<std::int32_t>(at);
            }
        }
        return -1;
    }
    for (std::size_t at = 0; at <= last; ++at) {
        if (MatchesAt(stem, at, needle, ignoreCase)) {
            return static_cast<std::int32_t>(at);
        }
    }
    return -1;
}

} // namespace

void PrepareLocating(TargetLocation& location, const CWString& locateText, std::int32_t locateMode) {
    location.LocateText = locateText;
    // The number is read whatever the mode, so a search text such as "3" also carries position 3.
    location.LocatePosition = TextToInt(locateText.View());
    location.TargetLength = locateMode == LocateByText ? locateText.GetLength() : 1;
}

std::int32_t PositionFromRight(std::int32_t length, std::int32_t position) noexcept {
    // The sum is done in 64 bits, then clamped. For length 5, position 0 gives 4 (the last unit)
    // and position 5 gives -1.
    const std::int64_t index = std::int64_t(length) - position - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t LocateTarget(std::u16string_view stem, std::int32_t mode, std::int32_t direction,
                          std::u16string_view locateText, std::int32_t locatePosition, bool ignoreCase) {
    // Any mode other than LocateByText, including -1 from an empty box, is treated as a position.
    if (mode != LocateByText) {
        if (direction == LocateForward) {
            return locatePosition;
        }
        return PositionFromRight(static_cast<std::int32_t>(stem.size()), locatePosition);
    }
    // Any direction other than LocateForward, including -1, searches backward.
    return FindText(stem, locateText, direction != LocateForward, ignoreCase);
}

std::int32_t LocateTarget(std::u16string_view stem, const TargetLocation& location) {
    return LocateTarget(stem, location.Mode, location.Direction, location.LocateText.View(), location.LocatePosition,
                        location.IgnoreCase);
}
