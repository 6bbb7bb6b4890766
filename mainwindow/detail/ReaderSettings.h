#pragma once
// The settings a read takes from the filter panel once, at its start: the
// keyword list, the length bounds with their two refusal messages and the
// time bounds with theirs. Numbers are read locale-independently.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "text/DateTimeFields.h"

#include <cstdint>

namespace reader_detail {

// The upper length bound that means "no upper bound" (2^63).
inline constexpr double kNoUpperBound = 9223372036854775808.0;

// The displayed text of "关键文字" cut at every CR and LF, each part trimmed
// of code units up to 32 and U+3000, empty parts dropped.
void SplitKeywords(const CWString& text, rg_WenBenShuZuLei& keywords);

struct LengthBounds {
    double Low = 0.0;
    double High = 0.0;
    // The message box text when the rule was refused, else empty.
    CWString Message;
};

// The length text of "长度" for the length filter kind (1 文件大小, 2 文本字数,
// 3 文件名字数) and the selected index of "单位" (B, KB, MB, GB, TB; -1 none).
// The bounds are adjusted after the rules even when a message came.
LengthBounds ParseLengthRule(const CWString& text, std::int32_t lengthKind, std::int32_t unitIndex);

// The comparison mode of one time bound: 2 (time of day) when its year is
// unset, else 1 (date) when its hour is unset, else 0.
std::int32_t TimeBoundMode(const rg_QiaolunRiJiShiJianLei& bound);

// The refusal message of the text of the time field labelled `label`
// ("开始" or "结束"): a text that reads as no date or time, or names a day or
// a time of day that does not exist (2012/12/00, 2023/02/29, 24:00:00);
// empty when it can be used. An empty text means now.
CWString CheckTimeText(const CWString& text, const CWString& label);

// The refusal message of the time bounds for the selected index of "比较"
// (0 自动, 1 日期, 2 时间, else none), empty when they can be used.
CWString CheckTimeRule(const rg_QiaolunRiJiShiJianLei& from, const rg_QiaolunRiJiShiJianLei& to,
                       std::int32_t compareIndex);

// Whether a file time (OLE date) lies within the bounds for the index of "比较".
bool TimeWithinBounds(double oleDate, const rg_QiaolunRiJiShiJianLei& from, const rg_QiaolunRiJiShiJianLei& to,
                      std::int32_t compareIndex);

} // namespace reader_detail
