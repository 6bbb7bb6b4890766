#pragma once
// The peak resident size of this process over a stretch of a test. The
// kernel's lifetime high-water mark (ru_maxrss, which a forked child also
// inherits from its parent) sees nothing once an earlier test peaked higher;
// this one is reset at the start of the stretch.

#include <fstream>
#include <string>

namespace test_support {

// Sets the peak to what the process holds now. False when the kernel did not.
inline bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5"; // the resident high-water mark only; no page is touched
    clear.flush();
    return static_cast<bool>(clear);
}

// The peak resident size since the last reset (VmHWM), in KB; -1 when unknown.
inline long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace test_support
