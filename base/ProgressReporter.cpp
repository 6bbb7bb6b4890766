#include "base/ProgressReporter.h"

#include "base/Clock.h"

bool ProgressReporter::Due() {
    const std::uint64_t now = TickCount64();
    // A clock that went back shows once and starts the interval again.
    if (m_shown && now >= m_last && now - m_last < m_interval) {
        m_pending = true;
        return false;
    }
    m_shown = true;
    m_last = now;
    m_pending = false;
    return true;
}

bool ProgressReporter::TakePending() {
    const bool pending = m_pending;
    m_pending = false;
    return pending;
}

void ProgressReporter::Reset() {
    m_shown = false;
    m_pending = false;
    m_last = 0;
}
