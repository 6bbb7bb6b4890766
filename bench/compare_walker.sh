#!/usr/bin/env bash
# Compares a folder walk that reads every file's size and times (the walker's
# listing event, bench_walker) with find -printf "%s %T@ %p" on the same tree
# of 200,000 files in 200 folders. Prints the ratio (ours / find).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=5

build_bench "$repo" "$build" bench_walker

work="$(mktemp -d /tmp/rg-compare-walker-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"

make_listing_tree "$tree"

find_best=$(best_ms find "$tree" -printf "%s %T@ %p\n")

BENCH_WALK_DIR="$tree" "$build/bench/bench_walker" \
    --benchmark_repetitions="$runs" --benchmark_format=json >"$work/bench.json" 2>/dev/null
walk_ms=$(best_of "$work/bench.json" BM_WalkTreeWithSizesAndTimes/1)
per_path_ms=$(best_of "$work/bench.json" BM_WalkTreeWithSizesAndTimes/0)
names_ms=$(best_of "$work/bench.json" BM_WalkTreeNamesOnly)

printf "%-46s %10s ms\n" "walker, names only, 200,000 files" "$names_ms"
printf "%-46s %10s ms\n" "walker, size and times asked per path" "$per_path_ms"
printf "%-46s %10s ms\n" "walker with sizes and times (ListDetails)" "$walk_ms"
printf "%-46s %10s ms\n" "find -printf \"%s %T@ %p\"" "$find_best"
printf "%-46s %10s\n" "ratio (target <= 1.5)" "$(ratio "$walk_ms" "$find_best")"
