#!/usr/bin/env bash
# Compares a folder walk that reads every file's size and times (the walker's
# listing event, bench_walker) with find -printf "%s %T@ %p" on the same tree
# of 200,000 files in 200 folders, alternating round by round. Prints each
# round's ratio (ours / find) and load average.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_walker

work="$(mktemp -d /tmp/rg-compare-walker-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"

make_listing_tree "$tree"

theirs() {
    local t
    t=$(time_ms find "$tree" -printf "%s %T@ %p\n")
    echo "$t $t $t"
}
ours() {
    BENCH_WALK_DIR="$tree" "$build/bench/bench_walker" --benchmark_format=json >"$work/bench.json" 2>/dev/null
    echo "$(best_of "$work/bench.json" BM_WalkTreeWithSizesAndTimes/1)" \
        "$(best_of "$work/bench.json" BM_WalkTreeWithSizesAndTimes/0) $(best_of "$work/bench.json" BM_WalkTreeNamesOnly)"
}
find "$tree" >/dev/null # warm
ALT_NAMES="walker find" alternate_rounds "$runs" ours theirs "with sizes and times, ListDetails (target <= 1.5)" \
    "size and times asked per path" "names only"
echo "against find -printf \"%s %T@ %p\" on 200,000 files"
