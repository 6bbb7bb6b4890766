/*
 * Inserts a text beside the located target in the name stem, or at an edge when the target is
 * missing, then enforces the maximum length.
 */
#include "rename/RuleLogic_Insert.h"

std::int32_t ApplyInsertRule(const InsertRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    CWString& stem = record.NameStem;
    std::int32_t b = LocateTarget(stem.View(), settings.Location);
    if (b >= 0 && !stem.IsEmpty() && b < stem.GetLength()) {
        if (settings.InsertSide != InsertLeftOfTarget) {
            b += settings.Location.TargetLength;
        }
        stem.Insert(b, settings.InsertText.View());
    } else if (settings.InsertAtEdge) {
        // A b below 0 puts the text at the front; any other miss, such as a b past the end or an
        // empty stem, puts it at the end.
        stem.Insert(b < 0 ? 0 : stem.GetLength(), settings.InsertText.View());
    }
    if (settings.MaxLength > 0 && stem.GetLength() > settings.MaxLength) {
        stem = settings.Truncation == TruncateLeft ? stem.Right(settings.MaxLength) : stem.Left(settings.MaxLength);
    }
    return 0;
}
