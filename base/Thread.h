#pragma once
// Threads of the platform layer: start a function on a thread of its own,
// the calling thread's system id, and whether it is the GUI thread.

#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>

// A started thread. An attached thread is joined when the handle goes away,
// so a forgotten handle can never outlive what its function refers to.
class CThread {
public:
    CThread() noexcept = default;
    CThread(CThread&& other) noexcept = default;
    CThread& operator=(CThread&& other) noexcept;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    ~CThread();

    // Starts `work` on a new thread. When the system refuses a thread the
    // result is false, the handle stays empty and GetStartError says why.
    // An exception that escapes `work` ends the thread with a line in the
    // log, never the process.
    bool Start(std::function<void()> work);

    // True while the handle holds a thread that was neither joined nor detached.
    bool IsAttached() const noexcept { return m_thread.joinable(); }

    // Waits for the thread to end. Called from the thread itself it detaches
    // instead, since waiting there could never end.
    void Join();
    void Detach();

    std::error_code GetStartError() const noexcept { return m_startError; }

private:
    std::thread m_thread;
    std::error_code m_startError;
};

// The calling thread's system id: stable for the thread's life, distinct
// among the threads alive at the same time, never 0.
std::uint32_t GetCurrentThreadId() noexcept;

// The thread the application object belongs to; without an application,
// the process's first thread.
bool IsGuiThread() noexcept;

// Test seam: while set, CThread::Start refuses like a system out of threads.
void SetThreadStartRefusedForTests(bool refused);
