// Moves one folder to another file system (MoveFileNoReplace) and prints
// two figures in ms: its source's removal (from the claim of the target
// name, which comes right after the copy, to the end) and the whole move.
// Run by compare_move_removal.sh, side by side with an earlier build.
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE-FOLDER TARGET-PATH\n", argv[0]);
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point claimed{};
    // The last claim is the copy's, just before the source goes.
    SetBeforeClaimForTests([&](const CWString&) { claimed = Clock::now(); });
    const Clock::time_point start = Clock::now();
    const FileResult moved = MoveFileNoReplace(NativeToPath(argv[1]), NativeToPath(argv[2]));
    const Clock::time_point end = Clock::now();
    if (!moved.Ok()) {
        std::fprintf(stderr, "the move failed: %s\n", FileFailureReason(moved).ToUtf8().c_str());
        return 1;
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%.3f %.3f\n", ms(end - claimed), ms(end - start));
    return 0;
}
