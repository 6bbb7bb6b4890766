#!/usr/bin/env bash
# Compares the folder listing and the no-replace move with standard tools on
# the same fixtures: find -printf for the listing, a plain C loop of
# renameat2(RENAME_NOREPLACE) for the moves, alternating round by round.
# Prints each round's ratios (ours / theirs) and load average.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_files

work="$(mktemp -d /tmp/rg-compare-files-XXXXXX)"
trap 'rm -rf "$work"' EXIT
list="$work/list"
move="$work/move"
mkdir "$list" "$move"

# 100,000 small files to list, 10,000 to move about.
(cd "$list" && seq 0 99999 | sed 's/.*/file_&.txt/' | xargs touch)
(cd "$move" && seq 0 9999 | sed 's/.*/file_&.txt/' | xargs touch)

cat >"$work/rename_loop.c" <<'CEOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Moves file_i.txt to moved_i.txt and back, best pass time in ms. */
int main(int argc, char** argv) {
    const char* dir = argv[1];
    int count = atoi(argv[2]), passes = atoi(argv[3]);
    double best = 1e30;
    char a[4096], b[4096];
    for (int pass = 0; pass < passes; ++pass) {
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        for (int i = 0; i < count; ++i) {
            snprintf(a, sizeof a, "%s/file_%d.txt", dir, i);
            snprintf(b, sizeof b, "%s/moved_%d.txt", dir, i);
            if (pass % 2 ? renameat2(AT_FDCWD, b, AT_FDCWD, a, RENAME_NOREPLACE)
                         : renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE)) {
                perror("renameat2");
                return 1;
            }
        }
        clock_gettime(CLOCK_MONOTONIC, &t1);
        double ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
        if (ms < best) best = ms;
    }
    if (passes % 2) /* put the files back */
        for (int i = 0; i < count; ++i) {
            snprintf(a, sizeof a, "%s/file_%d.txt", dir, i);
            snprintf(b, sizeof b, "%s/moved_%d.txt", dir, i);
            renameat2(AT_FDCWD, b, AT_FDCWD, a, RENAME_NOREPLACE);
        }
    printf("%.3f\n", best);
    return 0;
}
CEOF
cc -O2 -o "$work/rename_loop" "$work/rename_loop.c"

# One run of each: listing ms, then ms for 10,000 moves.
theirs() {
    # Two passes: there and back, so the files stay where they were.
    echo "$(time_ms find "$list" -maxdepth 1 -printf "%s %T@\n") $("$work/rename_loop" "$move" 10000 2)"
}
ours() {
    BENCH_LIST_DIR="$list" BENCH_MOVE_DIR="$move" "$build/bench/bench_files" --benchmark_format=json \
        >"$work/bench.json" 2>/dev/null
    echo "$(best_of "$work/bench.json" BM_ListFolderWithSizeAndTime) $(best_of "$work/bench.json" BM_MoveNoReplace)"
}
find "$list" -maxdepth 1 >/dev/null # warm
ALT_NAMES="ours theirs" alternate_rounds "$runs" ours theirs \
    "ListFolderEntries vs find -printf, 100,000 files (target <= 1.5)" \
    "MoveFileNoReplace vs renameat2 loop, 10,000 moves (target <= 1.5)"
