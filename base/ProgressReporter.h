#pragma once
// What a long act shows while it runs (a title hint, a button's bar, a
// caption, a repainted list) goes through one of these: the first step is
// shown at once, then at most one step per interval, and a step left unshown
// can be shown at the end. A window system that is asked for a new title per
// row keeps redrawing long after the act ended, and nobody reads a hundred
// captions a second.

#include <cstdint>

// About ten pictures a second: as fast as an eye follows a count.
constexpr std::uint64_t kProgressIntervalMs = 100;

class ProgressReporter {
public:
    ProgressReporter() = default;
    explicit ProgressReporter(std::uint64_t intervalMs) : m_interval(intervalMs) {}

    // Whether the step in hand is shown now: the first one is, then one per
    // interval of TickCount64. A step that is not shown stays pending.
    bool Due();
    // Shows the step in hand through `show` when it is due.
    template <class Show> void Step(Show&& show) {
        if (Due()) {
            show();
        }
    }
    // Whether the last step was left unshown; forgets it either way.
    bool TakePending();
    // Shows the last step when it was left unshown, so what stays on screen
    // is where the act ended.
    template <class Show> void Finish(Show&& show) {
        if (TakePending()) {
            show();
        }
    }
    // As new: the next step is shown at once.
    void Reset();

private:
    std::uint64_t m_interval = kProgressIntervalMs;
    std::uint64_t m_last = 0;
    bool m_shown = false;
    bool m_pending = false;
};
