#pragma once
// Private to base/: what the platform layer knows about the application
// object's life, kept in atomics so worker threads never call into Qt to ask.

#include <cstdint>

namespace detail {

// An application object exists and its destruction has not begun.
bool AppAlive() noexcept;

// The application accepted a quit (or its main loop ended). Final for the
// life of that application object: pumping stops and GUI calls are refused.
bool AppQuitAccepted() noexcept;

// Records a quit requested through PostQuitMessage.
void MarkQuitAccepted() noexcept;

// System id of the thread the live application belongs to (0 when none).
std::uint32_t AppThreadId() noexcept;

// Installs the quit watch on the current application when it is missing;
// call on the GUI thread only.
void EnsureAppWatch();

} // namespace detail
