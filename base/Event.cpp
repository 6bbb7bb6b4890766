#include "base/Event.h"

#include <algorithm>

CBaseObject* CEventReceiver::Enter() {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_owner || m_closing) {
        return nullptr;
    }
    m_calls.push_back(std::this_thread::get_id());
    return m_owner;
}

void CEventReceiver::Leave() noexcept {
    std::lock_guard<std::mutex> g(m_mutex);
    const auto it = std::find(m_calls.rbegin(), m_calls.rend(), std::this_thread::get_id());
    if (it != m_calls.rend()) {
        m_calls.erase(std::next(it).base());
    }
    m_idle.notify_all();
}

void CEventReceiver::DetachOwner() {
    std::unique_lock<std::mutex> g(m_mutex);
    m_closing = true;
    // Calls in progress on this very thread (a handler destroying its own
    // owner) cannot be waited for; every other one must finish first.
    const auto self = std::this_thread::get_id();
    m_idle.wait(g, [&] { return std::all_of(m_calls.begin(), m_calls.end(), [&](auto id) { return id == self; }); });
    m_owner = nullptr;
}

CBaseObject* CEventReceiver::GetOwner() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_owner;
}
