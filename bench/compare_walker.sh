#!/usr/bin/env bash
# Compares a folder walk that reads every file's size and times (the walker's
# listing event, bench_walker) with find -printf "%s %T@ %p" on the same tree
# of 200,000 files in 200 folders, alternating round by round. Prints each
# round's ratio (ours / find) and load average.
#
#   bench/compare_walker.sh [BASE]   BASE: also run the same walks side by
#                                    side with the walker as it stood at that
#                                    commit (both Release builds; goal <= 1.1)
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_walker

work="$(mktemp -d /tmp/rg-compare-walker-XXXXXX)"
trap 'remove_peer "$work"; rm -rf "$work"' EXIT
tree="$work/tree"
base="${1:-}"
if [[ -n "$base" ]]; then
    build_peer_bench "$base" "$work" bench_walker
fi

make_listing_tree "$tree"

theirs() {
    local t
    t=$(time_ms find "$tree" -printf "%s %T@ %p\n")
    echo "$t $t $t"
}
# walks BUILD NAME: the three walks' best times of one run of BUILD's bench.
walks() {
    BENCH_WALK_DIR="$tree" "$1/bench/bench_walker" --benchmark_filter='BM_WalkTree(WithSizesAndTimes|NamesOnly)' \
        --benchmark_format=json >"$work/$2.json" 2>/dev/null
    echo "$(best_of "$work/$2.json" BM_WalkTreeWithSizesAndTimes/1)" \
        "$(best_of "$work/$2.json" BM_WalkTreeWithSizesAndTimes/0) $(best_of "$work/$2.json" BM_WalkTreeNamesOnly)"
}
ours() { walks "$build" bench; }
peer() { walks "$work/peer-build" peer; }
find "$tree" >/dev/null # warm
if [[ -n "$base" ]]; then
    ALT_NAMES="now $base" alternate_rounds "$runs" ours peer "with sizes and times, ListDetails (goal <= 1.1)" \
        "size and times asked per path" "names only"
    echo "against the walker at $base on 200,000 files"
fi
ALT_NAMES="walker find" alternate_rounds "$runs" ours theirs "with sizes and times, ListDetails (target <= 1.5)" \
    "size and times asked per path" "names only"
echo "against find -printf \"%s %T@ %p\" on 200,000 files"
