#!/usr/bin/env bash
# The rename page's run and undo over 100,000 files with the numbering rule,
# beside their floor in the same run: a C loop of renameat2(RENAME_NOREPLACE)
# relative to an open folder for the run, and the same loop plus one fstatat
# per record (the undo's identity check) for the undo, newest first.
# Prints the best of each and the ratios (ours / floor; goal <= 1.15).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$repo/build/release}"
files="${FILES:-100000}"
runs="${RUNS:-5}"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j3 --target bench_rename >"$build/bench_rename.log" || { cat "$build/bench_rename.log"; exit 1; }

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

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* IMG_i.jpg -> IMG_i000001.jpg and back (fstatat first, newest first); best of
   the passes in ms, run then undo. */
int main(int argc, char** argv) {
    int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
    int count = atoi(argv[2]), passes = atoi(argv[3]);
    char a[64], b[64];
    double bestRun = 1e30, bestUndo = 1e30;
    struct stat st;
    for (int pass = 0; pass < passes; ++pass) {
        double t0 = now_ms();
        for (int i = 0; i < count; ++i) {
            snprintf(a, sizeof a, "IMG_%d.jpg", i);
            snprintf(b, sizeof b, "IMG_%d%06d.jpg", i, i + 1);
            if (renameat2(dir, a, dir, b, RENAME_NOREPLACE)) { perror("renameat2"); return 1; }
        }
        double t1 = now_ms();
        for (int i = count - 1; i >= 0; --i) {
            snprintf(a, sizeof a, "IMG_%d.jpg", i);
            snprintf(b, sizeof b, "IMG_%d%06d.jpg", i, i + 1);
            if (fstatat(dir, b, &st, AT_SYMLINK_NOFOLLOW)) { perror("fstatat"); return 1; }
            if (renameat2(dir, b, dir, a, RENAME_NOREPLACE)) { perror("renameat2"); return 1; }
        }
        double t2 = now_ms();
        if (t1 - t0 < bestRun) bestRun = t1 - t0;
        if (t2 - t1 < bestUndo) bestUndo = t2 - t1;
    }
    printf("%.3f %.3f\n", bestRun, bestUndo);
    return 0;
}
CEOF
cc -O2 -o "$work/floor" "$work/floor.c"

# Alternate the floor and ours, one pass each, so both meet the same load of
# the machine; keep the best of each.
min_of() { awk -v x="$1" -v y="$2" 'BEGIN { print (y == "" || x < y) ? x : y }'; }
floor_run="" floor_undo="" run_ms="" undo_ms=""
for _ in $(seq "$runs"); do
    read -r r u < <("$work/floor" "$work/files" "$files" 1)
    floor_run=$(min_of "$r" "$floor_run")
    floor_undo=$(min_of "$u" "$floor_undo")
    TMPDIR="$work" BENCH_RENAME_FILES="$files" "$build/bench/bench_rename" \
        --benchmark_filter='BM_Rename(Run|Undo)$' --benchmark_min_time=0.01 \
        --benchmark_format=json >"$work/bench.json" 2>/dev/null
    run_ms=$(min_of "$(best_of "$work/bench.json" BM_RenameRun)" "$run_ms")
    undo_ms=$(min_of "$(best_of "$work/bench.json" BM_RenameUndo)" "$undo_ms")
done

printf "%-48s %10s ms\n" "rename run, numbering rule, $files files" "$run_ms"
printf "%-48s %10s ms\n" "floor: renameat2 at a folder handle" "$floor_run"
printf "%-48s %10s\n" "run ratio (goal <= 1.15)" "$(ratio "$run_ms" "$floor_run")"
printf "%-48s %10s ms\n" "undo, $files records" "$undo_ms"
printf "%-48s %10s ms\n" "floor: fstatat + renameat2, newest first" "$floor_undo"
printf "%-48s %10s\n" "undo ratio (goal <= 1.15)" "$(ratio "$undo_ms" "$floor_undo")"
