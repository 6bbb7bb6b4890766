#pragma once
// What every run on the listed files shows while it goes: the pressed
// button's bar and percentage, and the final count in the title hint.

#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunAnNiu1;

namespace fileops_detail {

CWString Number(long long value);
// Bar and caption "p%" with p = done / total x 100, truncated.
void ShowButtonProgress(rg_QiaolunAnNiu1& button, long long done, long long total);
// No bar; the idle caption again.
void EndButtonProgress(rg_QiaolunAnNiu1& button, const CWString& caption);
// "共 n 个文件，<op>成功了 ok 个。用时 ..." since the tick count `started`.
CWString FinalHint(long long n, const CWString& op, long long ok, std::uint32_t started);

} // namespace fileops_detail
