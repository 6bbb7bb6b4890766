#include "base/Thread.h"

#include "base/AppState_p.h"
#include "base/Log.h"

#include <atomic>
#include <exception>
#include <string>
#include <unistd.h>

namespace {
std::atomic<bool> g_startRefused{false};

// A thread's work under a guard: an exception that escapes it would end the
// whole process (std::terminate), taking the user's unsaved work along, for
// a failure that belongs to that work alone. It is logged and the thread ends.
void RunCaught(const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        LogWarning("rg.base", std::string("a thread's work ended by an exception: ") + error.what());
    } catch (...) {
        LogWarning("rg.base", "a thread's work ended by an exception");
    }
}
} // namespace

CThread& CThread::operator=(CThread&& other) noexcept {
    if (this != &other) {
        Join();
        m_thread = std::move(other.m_thread);
        m_startError = other.m_startError;
    }
    return *this;
}

CThread::~CThread() {
    Join();
}

bool CThread::Start(std::function<void()> work) {
    Join();
    m_startError.clear();
    if (g_startRefused) {
        m_startError = std::make_error_code(std::errc::resource_unavailable_try_again);
        return false;
    }
    try {
        m_thread = std::thread([work = std::move(work)] { RunCaught(work); });
    } catch (const std::system_error& error) {
        m_startError = error.code();
        return false;
    }
    return true;
}

void CThread::Join() {
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void CThread::Detach() {
    if (m_thread.joinable())
        m_thread.detach();
}

std::uint32_t GetCurrentThreadId() noexcept {
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::gettid());
    return id;
}

bool IsGuiThread() noexcept {
    if (detail::AppAlive())
        return GetCurrentThreadId() == detail::AppThreadId();
    return GetCurrentThreadId() == static_cast<std::uint32_t>(::getpid());
}

void SetThreadStartRefusedForTests(bool refused) {
    g_startRefused = refused;
}
