#pragma once
// Shared by the duplicate comparison tests: texts of distinct words, and a
// message pump that runs a test's action first (a press during a read).

#include "base/MessagePump.h"

#include <functional>
#include <string>

namespace duplicate_test {

// `count` words that no text of another seed shares.
inline std::string Words(int count, int seed) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += "w" + std::to_string(seed) + "x" + std::to_string(k) + " ";
    return text;
}

// Runs the action at each pump, then pumps; install with SetMessagePumpForTests(PumpWithAction).
inline std::function<void()> g_pumpAction;
inline void PumpWithAction() {
    SetMessagePumpForTests({});
    if (g_pumpAction)
        g_pumpAction();
    PumpMessages();
    SetMessagePumpForTests(PumpWithAction);
}

} // namespace duplicate_test
