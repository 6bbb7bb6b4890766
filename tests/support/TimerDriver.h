#pragma once
// Drives a modal loop from the inside: runs `step` on every tick of a 10 ms
// window timer until it returns true, so a test can answer a dialog that
// blocks the call that showed it.
#include "base/CBaseObject.h"
#include "base/Event.h"
#include "base/ui/rg_timer.h"

#include <functional>
#include <utility>

class TimerDriver : public CBaseObject {
public:
    TimerDriver() {
        timer.Tick.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                auto* d = static_cast<TimerDriver*>(owner);
                // A step may run a nested loop in which the timer ticks again.
                if (d->busy || !d->step) {
                    return 0;
                }
                d->busy = true;
                if (d->step()) {
                    d->step = nullptr;
                    d->timer.SetInterval(0);
                }
                d->busy = false;
                return 0;
            },
            receiver);
    }
    ~TimerDriver() override { timer.SetInterval(0); }
    void Run(std::function<bool()> s) {
        step = std::move(s);
        timer.SetInterval(10);
    }
    rg_timer timer;
    std::function<bool()> step;
    bool busy = false;
    CEventReceiverHandle receiver{this};
};
