/*
 * Cuts the name stem down to a run of characters at a located position, then wraps the result in
 * the fixed left and right texts.
 */
#include "rename/RuleLogic_Extract.h"

#include "rename/TargetLocating.h"

std::int32_t ApplyExtractRule(const ExtractRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    CWString& stem = record.NameStem;
    const std::int64_t length = stem.GetLength();
    const std::int64_t b =
        LocateTarget(stem.View(), LocateByPosition, settings.Direction, {}, settings.ExtractPosition, false);
    // Example: with stem "abcdef" and b = 2, rightward with count 3 keeps "cde", and leftward with
    // count 3 keeps "abc" because the start is 2 - 3 + 1 = 0.
    if (b >= 0 && length > 0 && b < length) {
        const bool forward = settings.Direction == LocateForward;
        const bool rightward = settings.Extent == ExtentRight || (settings.Extent == ExtentAuto && forward);
        std::int64_t count = settings.ExtractCount;
        if (rightward) {
            // A count below 1, or one that runs past the end, takes everything from b to the end.
            if (count < 1 || b + count > length) {
                count = length - b;
            }
            stem = stem.Mid(static_cast<int>(b), static_cast<int>(count));
        } else {
            // Leftward, only b + 1 characters exist up to and including b.
            if (count < 1 || count > b + 1) {
                count = b + 1;
            }
            stem = stem.Mid(static_cast<int>(b - count + 1), static_cast<int>(count));
        }
    }
    // The texts are added even when no position was found.
    if (!settings.LeftText.IsEmpty()) {
        stem.Insert(0, settings.LeftText.View());
    }
    if (!settings.RightText.IsEmpty()) {
        stem += settings.RightText;
    }
    return 0;
}
