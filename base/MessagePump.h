#pragma once
// The platform message pump: long operations on the GUI thread call it
// between items so windows stay alive.

#include <cstdint>
#include <functional>

class rg_LuoJiXingLei;

// Processes pending events on the GUI thread while an application exists.
// A no-op on other threads, without an application, or once quitting began.
void PumpMessages();

// False once PumpMessages can process nothing more on this thread for good:
// no application, quitting began, or not the GUI thread. A nested loop that
// waits for a window to go ends on it instead of spinning.
bool CanPumpMessages();

// Ends the application's message loop with `exitCode`, like a quit message:
// from now on PumpMessages processes nothing and calls to the GUI thread are
// refused. Callable from any thread. (QCoreApplication::exit alone would not
// stop handlers that pump; a plain quit() or closing the last window does.)
void PostQuitMessage(int exitCode);

// Pumps messages and sleeps 1 ms between checks until `done` returns true or
// `timeoutMs` elapses (negative: no limit). Returns the last result of `done`.
bool WaitWithMessagesUntil(const std::function<bool()>& done, std::int64_t timeoutMs);

// Waits `ms` milliseconds while the calling thread's messages keep being
// processed: sleeps 10 ms (3 ms for waits under 10 ms), pumps, reads the tick
// again. Ends early once `stopFlag` (may be null) holds true. Returns the
// milliseconds that passed; 0 at once when `ms` is 0 or less.
std::int64_t WaitWithMessages(rg_LuoJiXingLei* stopFlag, std::int64_t ms);

// Test seam: replaces what PumpMessages does (an empty function restores it).
void SetMessagePumpForTests(std::function<void()> pump);

// Test seam: runs after each PumpMessages on the GUI thread, whichever pump
// ran, so a test can see what is left waiting there (empty: none).
void SetPumpWatchForTests(std::function<void()> watch);
