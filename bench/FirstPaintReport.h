#pragma once
// The line both start-up probes print when their window's first frame was
// painted: "first-paint <CLOCK_MONOTONIC ns> <VmRSS kB> <RssAnon kB> <RssFile kB>".

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// A "Key:" value of /proc/self/status in kB; -1 when missing.
inline long StatusKilobytes(const std::string& wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

inline void ReportFirstPaint() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-paint %lld %ld %ld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                StatusKilobytes("VmRSS:"), StatusKilobytes("RssAnon:"), StatusKilobytes("RssFile:"));
    std::fflush(stdout);
    // RG_SMAPS=<file>: where the memory is, mapping by mapping, at that moment.
    if (const char* copy = std::getenv("RG_SMAPS")) {
        std::ifstream in("/proc/self/smaps");
        std::ofstream(copy) << in.rdbuf();
    }
}
