#pragma once
// Timers without a window (SetTimer and KillTimer with no window): they tick
// through the GUI thread's message loop and call their procedure with the id
// the system gave them.

#include <cstdint>

using ThreadTimerProc = void (*)(std::uintptr_t timerId);

// Starts a timer that calls `proc` every `ms` milliseconds (below 10 counts as
// 10, as on Windows). The system picks the id, never 0. The result is 0, and
// nothing runs, when `ms` is 0 or less, `proc` is null, no application exists
// or the caller is not the GUI thread (the only thread with a message loop).
std::uintptr_t SetThreadTimer(int ms, ThreadTimerProc proc);

// Stops the timer; no call of its procedure follows, even one already due.
// False when no running timer has that id, or off the GUI thread.
bool KillThreadTimer(std::uintptr_t timerId);

// Test seam: while set, SetThreadTimer refuses like a system out of timers.
void SetThreadTimerRefusedForTests(bool refused);
