/*
 * Gives monotonic millisecond ticks and sleeps, and tests can replace either one with a function.
 * A replacement sits in a function-local std::function guarded by g_seamMutex, and an atomic flag
 * records whether one is set. The setters store the function under the lock and then publish the
 * flag with release order; the readers check the flag with acquire order before taking the lock.
 */
#include "base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The seams are read on every call, so the common case (no seam) is one atomic load.
std::atomic<bool> g_clockReplaced{false};
std::atomic<bool> g_sleeperReplaced{false};
std::mutex g_seamMutex;

std::function<std::uint64_t()>& ClockSeam() {
    static std::function<std::uint64_t()> seam;
    return seam;
}

std::function<void(int)>& SleeperSeam() {
    static std::function<void(int)> seam;
    return seam;
}

} // namespace

std::uint64_t TickCount64() {
    // The seam may have been cleared since the flag was read, so the copied function is checked
    // and an empty one falls through to the real clock.
    if (g_clockReplaced.load(std::memory_order_acquire)) {
        std::function<std::uint64_t()> clock;
        {
            std::lock_guard lock(g_seamMutex);
            clock = ClockSeam();
        }
        // Copied out of the lock: a test clock may itself read the tick.
        if (clock)
            return clock();
    }
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t GetTickCount() {
    // Truncation keeps the low 32 bits; for example, a tick of 2^32 + 5 gives 5.
    return static_cast<std::uint32_t>(TickCount64());
}

void SleepMs(int ms) {
    if (g_sleeperReplaced.load(std::memory_order_acquire)) {
        std::function<void(int)> sleeper;
        {
            std::lock_guard lock(g_seamMutex);
            sleeper = SleeperSeam();
        }
        if (sleeper) {
            sleeper(ms);
            return;
        }
    }
    // A zero or negative wait yields the thread instead of sleeping.
    if (ms <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClockForTests(std::function<std::uint64_t()> clock) {
    std::lock_guard lock(g_seamMutex);
    // This is read before the move, which leaves the parameter in an unspecified state.
    const bool replaced = static_cast<bool>(clock);
    ClockSeam() = std::move(clock);
    g_clockReplaced.store(replaced, std::memory_order_release);
}

void SetSleeperForTests(std::function<void(int)> sleeper) {
    std::lock_guard lock(g_seamMutex);
    const bool replaced = static_cast<bool>(sleeper);
    SleeperSeam() = std::move(sleeper);
    g_sleeperReplaced.store(replaced, std::memory_order_release);
}

void ResetClockAndSleeperForTests() {
    SetClockForTests({});
    SetSleeperForTests({});
}
