#!/usr/bin/env bash
# Compares a folder walk that reads every file's size and times (the walker's
# listing event, bench_walker) with find -printf "%s %T@ %p" on the same tree
# of 200,000 files in 200 folders. Prints the ratio (ours / find).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=5

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRG_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_walker >"$build/bench_walker.log" || { cat "$build/bench_walker.log"; exit 1; }

work="$(mktemp -d /tmp/rg-compare-walker-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"

# 200 folders of 1,000 files, sizes 0..199 bytes, varied modification times.
python3 - "$tree" <<'PYEOF'
import os, sys
root = sys.argv[1]
data = b"x" * 256
for f in range(200):
    folder = os.path.join(root, "folder_%d" % f)
    os.makedirs(folder)
    for i in range(1000):
        path = os.path.join(folder, "file_%d.dat" % i)
        with open(path, "wb") as out:
            out.write(data[: i % 200])
        os.utime(path, (1600000000 + i, 1500000000 + f * 1000 + i))
PYEOF

now_ns() { date +%s%N; }

# find: best of $runs, after one run to warm the cache.
find "$tree" -printf "%s %T@ %p\n" >/dev/null
find_best=""
for _ in $(seq "$runs"); do
    t0=$(now_ns)
    find "$tree" -printf "%s %T@ %p\n" >/dev/null
    t1=$(now_ns)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
    if [[ -z "$find_best" ]] || awk -v x="$ms" -v y="$find_best" 'BEGIN { exit !(x < y) }'; then find_best=$ms; fi
done

BENCH_WALK_DIR="$tree" "$build/bench/bench_walker" \
    --benchmark_repetitions="$runs" --benchmark_format=json >"$work/bench.json" 2>/dev/null
best_of() { python3 "$repo/bench/best_of_runs.py" "$work/bench.json" "$1"; }
walk_ms=$(best_of BM_WalkTreeWithSizesAndTimes/1)
per_path_ms=$(best_of BM_WalkTreeWithSizesAndTimes/0)
names_ms=$(best_of BM_WalkTreeNamesOnly)

printf "%-46s %10s ms\n" "walker, names only, 200,000 files" "$names_ms"
printf "%-46s %10s ms\n" "walker, size and times asked per path" "$per_path_ms"
printf "%-46s %10s ms\n" "walker with sizes and times (ListDetails)" "$walk_ms"
printf "%-46s %10s ms\n" "find -printf \"%s %T@ %p\"" "$find_best"
printf "%-46s %10s\n" "ratio (target <= 1.5)" "$(awk -v a="$walk_ms" -v b="$find_best" 'BEGIN { printf "%.2f", a / b }')"
