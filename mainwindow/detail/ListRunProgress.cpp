/*
 * Builds what a run on the listed files shows: the pressed button's percentage bar and caption,
 * its return to the idle caption, and the final count with elapsed time for the title hint.
 */
#include "mainwindow/detail/ListRunProgress.h"

#include "base/Clock.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "text/NumberTexts.h"

namespace fileops_detail {

CWString Number(long long value) {
    CWString text;
    text.AppendInt(value);
    return text;
}

void ShowButtonProgress(rg_QiaolunAnNiu1& button, long long done, long long total) {
    // A total of 0 shows 0 instead of dividing by zero; the product is taken in long long and
    // truncated, so 1 of 3 shows 33%.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    button.Progress = percent;
    button.SetCaption(Number(percent) + u"%");
}

void EndButtonProgress(rg_QiaolunAnNiu1& button, const CWString& caption) {
    button.Progress = 0;
    button.SetCaption(caption);
}

CWString FinalHint(long long n, const CWString& op, long long ok, std::uint32_t started) {
    return u"共 " + Number(n) + u" 个文件，" + op + u"成功了 " + Number(ok) + u" 个。用时 " +
           FormatDuration(static_cast<double>(GetTickCount() - started));
}

} // namespace fileops_detail
