#pragma once
// What this thread has spent, for tests that weigh work against a worth
// measured in the same run: its CPU, and the pages of fresh memory the
// kernel gave it (each a fault, whose price in CPU differs many times over
// between machines and with their load, unlike the work around it).
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace test_support {

struct ThreadSpent {
    double Cpu = 0.0; // seconds
    long FreshPages = 0;
};

inline ThreadSpent ThreadSpentNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9,
            usage.ru_minflt + usage.ru_majflt};
}

inline ThreadSpent operator-(const ThreadSpent& a, const ThreadSpent& b) {
    return {a.Cpu - b.Cpu, a.FreshPages - b.FreshPages};
}

// The middle of the values, not the luckiest: a worth measured as the best
// of a few short rounds is lower than what longer work meets beside it.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU one page of fresh memory costs now: mapped, written and given
// back, small pages only, median of five rounds of 256 pages.
inline double FreshPageSeconds() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 256;
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        const ThreadSpent start = ThreadSpentNow();
        void* const memory = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return 0.0;
        }
        madvise(memory, kPages * page, MADV_NOHUGEPAGE);
        auto* const bytes = static_cast<volatile char*>(memory);
        for (std::size_t i = 0; i < kPages; ++i) {
            bytes[i * page] = 1;
        }
        munmap(memory, kPages * page);
        const ThreadSpent spent = ThreadSpentNow() - start;
        rounds.push_back(spent.Cpu / static_cast<double>(std::max(1L, spent.FreshPages)));
    }
    return Median(rounds);
}

} // namespace test_support
