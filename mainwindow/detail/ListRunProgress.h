#pragma once
// What every run on the listed files shows while it goes: the pressed
// button's bar and percentage, and the final count in the title hint.

#include "base/CWString.h"
#include "base/ProgressReporter.h"
#include "controls/UiUtilities.h"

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

// A run's progress over its rows: the title hint names the row about to be
// done and the button's bar counts the rows done, both for the same rows, at
// the reporter's rate. The run's final hint and idle caption end it.
class RowRunProgress {
public:
    RowRunProgress(rg_QiaolunAnNiu1& button, long long total) : m_button(button), m_total(total) {}
    // Before a row: decides whether this row's progress is shown and, when it
    // is, shows the title hint `hint()`.
    template <class Hint> void BeforeRow(Hint&& hint) {
        m_shown = m_reporter.Due();
        if (m_shown) {
            SetTitleHint(hint());
        }
    }
    // After the row: the bar at `done` of the total when the row is shown.
    void AfterRow(long long done) {
        if (m_shown) {
            ShowButtonProgress(m_button, done, m_total);
        }
    }

private:
    rg_QiaolunAnNiu1& m_button;
    long long m_total;
    ProgressReporter m_reporter;
    bool m_shown = false;
};

} // namespace fileops_detail
