/*
 * Deletes characters next to the target that LocateTarget finds in the stem, then splices
 * DeletedPartReplacement into the gap. The side and count give a range, which is clamped to the
 * stem, so the cut never leaves the string.
 */
#include "rename/RuleLogic_Delete.h"

#include <algorithm>

std::int32_t ApplyDeleteRule(const DeleteRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    CWString& stem = record.NameStem;
    const std::int64_t length = stem.GetLength();
    const std::int64_t b = LocateTarget(stem.View(), settings.Location);
    // No target, an empty stem or a position at or past the end returns without change.
    if (b < 0 || length == 0 || b >= length) {
        return 0;
    }
    // A count below 1 means "all", capped at kDeleteAllLimit.
    const std::int64_t n = settings.DeleteCount < 1 ? kDeleteAllLimit : settings.DeleteCount;
    const std::int64_t target = settings.Location.TargetLength;
    // 64-bit arithmetic: a count near the 32-bit limit must not wrap.
    std::int64_t start = 0;
    std::int64_t count = 0;
    // Example: stem "abcdef", b=3, target length 1, n=2, left side: start=1, count=2, giving
    // "a"+replacement+"def".
    switch (settings.DeleteSide) {
    case DeleteLeftOfTarget:
        start = std::max<std::int64_t>(0, b - n);
        count = b - start;
        break;
    case DeleteTargetAndLeft:
        start = std::max<std::int64_t>(0, b - n);
        count = target + b - start;
        break;
    case DeleteTargetAndRight:
        start = b;
        count = n + target;
        break;
    // The right side and an unselected side (-1) both start after the target.
    default:
        start = b + target;
        count = n;
        break;
    }
    start = std::min(start, length);
    count = std::clamp<std::int64_t>(count, 0, length - start);
    CWString result = stem.Left(static_cast<int>(start));
    result += settings.DeletedPartReplacement;
    result += stem.View().substr(static_cast<std::size_t>(start + count));
    stem = std::move(result);
    return 0;
}
