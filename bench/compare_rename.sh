#!/usr/bin/env bash
# The rename page's run and undo over 100,000 files with the numbering rule,
# beside their floor in the same run: a C loop of renameat2(RENAME_NOREPLACE)
# relative to an open folder for the run, and the same loop plus one fstatat
# per record (the undo's identity check) for the undo, newest first.
# Prints the best of each and the ratios (ours / floor; goal <= 1.15), by
# the process's CPU time (steadier than wall time on a shared machine) and by
# wall time.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
files="${FILES:-100000}"
runs="${RUNS:-5}"

build_bench "$repo" "$build" bench_rename

work="$(mktemp -d /tmp/rg-compare-rename-XXXXXX)"
trap 'rm -rf "$work"' EXIT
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

/* IMG_i.jpg -> IMG_i000001.jpg and back (fstatat first, newest first); best of
   the passes in ms: run and undo in CPU time, then run and undo in wall time. */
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

# Alternate the floor and ours, one pass each, so both meet the same load of
# the machine; keep the best of each.
min_of() { awk -v x="$1" -v y="$2" 'BEGIN { print (y == "" || x < y) ? x : y }'; }
floor_run="" floor_undo="" floor_run_wall="" floor_undo_wall=""
run_ms="" undo_ms="" run_wall="" undo_wall=""
for _ in $(seq "$runs"); do
    read -r r u rw uw < <("$work/floor" "$work/files" "$files" 1)
    floor_run=$(min_of "$r" "$floor_run")
    floor_undo=$(min_of "$u" "$floor_undo")
    floor_run_wall=$(min_of "$rw" "$floor_run_wall")
    floor_undo_wall=$(min_of "$uw" "$floor_undo_wall")
    TMPDIR="$work" BENCH_RENAME_FILES="$files" "$build/bench/bench_rename" \
        --benchmark_filter='BM_Rename(Run|Undo)$' --benchmark_min_time=0.01 \
        --benchmark_format=json >"$work/bench.json" 2>/dev/null
    run_ms=$(min_of "$(best_of "$work/bench.json" BM_RenameRun cpu_time)" "$run_ms")
    undo_ms=$(min_of "$(best_of "$work/bench.json" BM_RenameUndo cpu_time)" "$undo_ms")
    run_wall=$(min_of "$(best_of "$work/bench.json" BM_RenameRun)" "$run_wall")
    undo_wall=$(min_of "$(best_of "$work/bench.json" BM_RenameUndo)" "$undo_wall")
done

printf "%-48s %10s %10s\n" "" "CPU ms" "wall ms"
printf "%-48s %10s %10s\n" "rename run, numbering rule, $files files" "$run_ms" "$run_wall"
printf "%-48s %10s %10s\n" "floor: renameat2 at a folder handle" "$floor_run" "$floor_run_wall"
printf "%-48s %10s %10s\n" "run ratio (goal <= 1.15)" "$(ratio "$run_ms" "$floor_run")" "$(ratio "$run_wall" "$floor_run_wall")"
printf "%-48s %10s %10s\n" "undo, $files records" "$undo_ms" "$undo_wall"
printf "%-48s %10s %10s\n" "floor: fstatat + renameat2, newest first" "$floor_undo" "$floor_undo_wall"
printf "%-48s %10s %10s\n" "undo ratio (goal <= 1.15)" "$(ratio "$undo_ms" "$floor_undo")" "$(ratio "$undo_wall" "$floor_undo_wall")"
