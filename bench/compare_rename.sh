#!/usr/bin/env bash
# The rename page's run and undo over 100,000 files with the numbering rule,
# beside their floor, alternating round by round: a C loop of
# renameat2(RENAME_NOREPLACE) relative to an open folder plus one fstatat per
# file (the identity stamp the undo checks) for the run, and the same loop
# newest first, fstatat before each rename, for the undo. Prints each round's
# figures, ratios (ours / floor; goal <= 1.2) and load average, by the
# process's CPU time and by wall time. Then the shown main window's undo of a
# stopped run (8,200 of 20,000 files) beside that run (goal: the undo within
# 1.5x of its run).
#
#   bench/compare_rename.sh [BASE]   BASE: also run the shown main window's
#                                    whole run over 8,000 rows side by side
#                                    with the program as it stood at that
#                                    commit, this bench built there (goal <= 1.1)
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
files="${FILES:-100000}"
runs="${RUNS:-5}"

build_bench "$repo" "$build" bench_rename

work="$(mktemp -d /tmp/rg-compare-rename-XXXXXX)"
trap 'remove_peer "$work"; rm -rf "$work"' EXIT
base="${1:-}"
if [[ -n "$base" ]]; then
    PEER_SOURCES=bench/bench_rename.cpp build_peer_bench "$base" "$work" bench_rename
fi
mkdir "$work/files"
(cd "$work/files" && seq 0 $((files - 1)) | sed 's/.*/IMG_&.jpg/' | xargs touch)

cat >"$work/floor.c" <<'CEOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static double now_ms(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* IMG_i.jpg -> IMG_i000001.jpg (fstatat of the new name after each rename)
   and back (fstatat first, newest first); best of the passes in ms: run and
   undo in CPU time, then run and undo in wall time. */
int main(int argc, char** argv) {
    int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
    int count = atoi(argv[2]), passes = atoi(argv[3]);
    char a[64], b[64];
    double bestRun = 1e30, bestUndo = 1e30, wallRun = 1e30, wallUndo = 1e30;
    struct stat st;
    for (int pass = 0; pass < passes; ++pass) {
        double t0 = now_ms(CLOCK_PROCESS_CPUTIME_ID), w0 = now_ms(CLOCK_MONOTONIC);
        for (int i = 0; i < count; ++i) {
            snprintf(a, sizeof a, "IMG_%d.jpg", i);
            snprintf(b, sizeof b, "IMG_%d%06d.jpg", i, i + 1);
            if (renameat2(dir, a, dir, b, RENAME_NOREPLACE)) { perror("renameat2"); return 1; }
            if (fstatat(dir, b, &st, AT_SYMLINK_NOFOLLOW)) { perror("fstatat"); return 1; }
        }
        double t1 = now_ms(CLOCK_PROCESS_CPUTIME_ID), w1 = now_ms(CLOCK_MONOTONIC);
        for (int i = count - 1; i >= 0; --i) {
            snprintf(a, sizeof a, "IMG_%d.jpg", i);
            snprintf(b, sizeof b, "IMG_%d%06d.jpg", i, i + 1);
            if (fstatat(dir, b, &st, AT_SYMLINK_NOFOLLOW)) { perror("fstatat"); return 1; }
            if (renameat2(dir, b, dir, a, RENAME_NOREPLACE)) { perror("renameat2"); return 1; }
        }
        double t2 = now_ms(CLOCK_PROCESS_CPUTIME_ID), w2 = now_ms(CLOCK_MONOTONIC);
        if (t1 - t0 < bestRun) bestRun = t1 - t0;
        if (t2 - t1 < bestUndo) bestUndo = t2 - t1;
        if (w1 - w0 < wallRun) wallRun = w1 - w0;
        if (w2 - w1 < wallUndo) wallUndo = w2 - w1;
    }
    printf("%.3f %.3f %.3f %.3f\n", bestRun, bestUndo, wallRun, wallUndo);
    return 0;
}
CEOF
cc -O2 -o "$work/floor" "$work/floor.c"

# One pass of each side: CPU ms of run and undo, then wall ms of run and undo.
floor() {
    "$work/floor" "$work/files" "$files" 1
}
ours() {
    TMPDIR="$work" BENCH_RENAME_FILES="$files" "$build/bench/bench_rename" \
        --benchmark_filter='BM_Rename(Run|Undo)$' --benchmark_min_time=0.01 \
        --benchmark_format=json >"$work/bench.json" 2>/dev/null
    echo "$(best_of "$work/bench.json" BM_RenameRun cpu_time) $(best_of "$work/bench.json" BM_RenameUndo cpu_time)" \
        "$(best_of "$work/bench.json" BM_RenameRun) $(best_of "$work/bench.json" BM_RenameUndo)"
}

echo "rename run and undo, numbering rule, $files files; floor: renameat2 + fstatat at a folder handle"
ALT_NAMES="ours floor" alternate_rounds "$runs" ours floor "run CPU ms" "undo CPU ms" "run wall ms" "undo wall ms"
echo "goal: run and undo <= 1.2x the floor (median ratios above)"

# With RG_BEFORE_BUILD (a release build of an earlier version, benches on):
# the same run and undo there, beside ours.
if [[ -n "${RG_BEFORE_BUILD:-}" ]]; then
    before() {
        TMPDIR="$work" BENCH_RENAME_FILES="$files" "$RG_BEFORE_BUILD/bench/bench_rename" \
            --benchmark_filter='BM_Rename(Run|Undo)$' --benchmark_min_time=0.01 \
            --benchmark_format=json >"$work/before.json" 2>/dev/null
        echo "$(best_of "$work/before.json" BM_RenameRun cpu_time) $(best_of "$work/before.json" BM_RenameUndo cpu_time)" \
            "$(best_of "$work/before.json" BM_RenameRun) $(best_of "$work/before.json" BM_RenameUndo)"
    }
    echo
    echo "the same beside $RG_BEFORE_BUILD"
    ALT_NAMES="ours before" alternate_rounds "$runs" ours before "run CPU ms" "undo CPU ms" "run wall ms" "undo wall ms"
fi

# The shown main window: a run over 20,000 files stopped after 8,200 renames,
# and the undo of those, wall time, alternating round by round.
window_run() {
    TMPDIR="$work" "$build/bench/bench_rename" --benchmark_filter='BM_RenameWindowRunStopped$' \
        --benchmark_min_time=0.01 --benchmark_repetitions=5 --benchmark_format=json >"$work/window.json" 2>/dev/null
    best_of "$work/window.json" BM_RenameWindowRunStopped
}
window_undo() {
    TMPDIR="$work" "$build/bench/bench_rename" --benchmark_filter='BM_RenameWindowUndo$' \
        --benchmark_min_time=0.01 --benchmark_repetitions=5 --benchmark_format=json >"$work/window.json" 2>/dev/null
    best_of "$work/window.json" BM_RenameWindowUndo
}
echo
echo "shown main window: undo of 8,200 renames beside the stopped run that made them"
ALT_NAMES="undo run" alternate_rounds "$runs" window_undo window_run "wall ms"
echo "goal: the undo within 1.5x of its run (median ratio above)"

# The shown main window's whole run over 8,000 rows, beside BASE.
if [[ -n "$base" ]]; then
    # window_whole_run BUILD NAME: the best wall ms of one run of BUILD's bench.
    window_whole_run() {
        TMPDIR="$work" "$1/bench/bench_rename" --benchmark_filter='BM_RenameWindowRun$' --benchmark_repetitions=5 \
            --benchmark_format=json >"$work/$2.json" 2>/dev/null
        best_of "$work/$2.json" BM_RenameWindowRun
    }
    now_run() { window_whole_run "$build" now; }
    base_run() { window_whole_run "$work/peer-build" peer; }
    echo
    echo "shown main window: a whole run over 8,000 rows beside $base"
    ALT_NAMES="now $base" alternate_rounds "$runs" now_run base_run "wall ms"
    echo "goal: <= 1.1x (median ratio above)"
fi
