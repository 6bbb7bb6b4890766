#pragma once
// Ticks and sleeps. Both go through seams so tests can drive time.

#include <cstdint>
#include <functional>

// Monotonic milliseconds since an arbitrary start.
std::uint64_t TickCount64();

// The low 32 bits of TickCount64, for code whose design fixes 32-bit ticks
// (it wraps after about 49.7 days; compare with unsigned differences).
std::uint32_t GetTickCount();

// Blocks the calling thread; zero or negative yields.
void SleepMs(int ms);

// Test seams: an empty function restores the real clock or sleeper.
void SetClockForTests(std::function<std::uint64_t()> clock);
void SetSleeperForTests(std::function<void(int)> sleeper);
void ResetClockAndSleeperForTests();
