// Moves one folder to another file system (MoveFileNoReplace) and prints
// three figures in ms: its source's removal (from the claim of the target
// name, which comes right after the copy, to the end), the whole move, and
// the CPU time (user and system) the process spent on the whole move.
// Run by compare_move_removal.sh, side by side with an earlier build.
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace {

double CpuMs() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE-FOLDER TARGET-PATH\n", argv[0]);
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point claimed{};
    // The last claim is the copy's, just before the source goes.
    SetBeforeClaimForTests([&](const CWString&) { claimed = Clock::now(); });
    const CWString from = NativeToPath(argv[1]);
    const CWString to = NativeToPath(argv[2]);
    const double cpuAtStart = CpuMs();
    const Clock::time_point start = Clock::now();
    const FileResult moved = MoveFileNoReplace(from, to);
    const Clock::time_point end = Clock::now();
    const double cpu = CpuMs() - cpuAtStart;
    if (!moved.Ok()) {
        std::fprintf(stderr, "the move failed: %s\n", FileFailureReason(moved).ToUtf8().c_str());
        return 1;
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%.3f %.3f %.3f\n", ms(end - claimed), ms(end - start), cpu);
    return 0;
}
