#!/usr/bin/env bash
# Compares the directory tree (bench_directory_tree) with a C floor that does
# the same file-system work (floor_directory_tree.c) on the same tree: the
# first expansion of a folder of 20,000 sub-folders, and FindPath down 10
# levels of 200 sibling folders. Alternates the two round by round; prints
# each round's ratio (ours / floor; goal: at most 2 and under 150 ms) and load
# average, the best of each and the median ratio.
#
#   bench/compare_directory_tree.sh [BASE]   BASE: also run the same two acts
#                                            side by side with the tree as it
#                                            stood at that commit (goal <= 1.1)
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_directory_tree

work="$(mktemp -d /tmp/rg-compare-dirtree-XXXXXX)"
trap 'remove_peer "$work"; rm -rf "$work"' EXIT
base="${1:-}"
if [[ -n "$base" ]]; then
    build_peer_bench "$base" "$work" bench_directory_tree
fi
cc -O2 -o "$work/floor" "$repo/bench/floor_directory_tree.c"

# The same tree bench_directory_tree makes for itself.
python3 - "$work/tree" <<'PYEOF'
import os, sys
desktop = os.path.join(sys.argv[1], "home", "Desktop")
for i in range(20000):
    folder = os.path.join(desktop, "big", "f%d" % i)
    os.makedirs(os.path.join(folder, "sub") if i % 2 == 0 else folder)
    open(os.path.join(folder, "file.txt"), "w").write("x")
level = os.path.join(desktop, "chain")
for l in range(1, 11):
    for s in range(1, 200):
        os.makedirs(os.path.join(level, "s%d" % s, "sub"))
    level = os.path.join(level, "l%d" % l)
    os.makedirs(level)
PYEOF

floor() {
    "$work/floor" "$work/tree" 1 >"$work/floor.txt"
    echo "$(awk '$1 == "expand" { print $2 }' "$work/floor.txt") $(awk '$1 == "findpath" { print $2 }' "$work/floor.txt")"
}
# acts BUILD NAME: the two acts' best times of one run of BUILD's bench.
acts() {
    BENCH_TREE_DIR="$work/tree" "$1/bench/bench_directory_tree" --benchmark_format=json >"$work/$2.json" 2>/dev/null
    echo "$(best_of "$work/$2.json" BM_ExpandFolderOf20000Subfolders) $(best_of "$work/$2.json" BM_FindPathTenLevels)"
}
ours() { acts "$build" bench; }
peer() { acts "$work/peer-build" peer; }
if [[ -n "$base" ]]; then
    ALT_NAMES="now $base" alternate_rounds "$runs" ours peer "expand a folder of 20,000 sub-folders (ms)" \
        "FindPath down 10 levels (ms)"
    echo "against the tree at $base. Goal: ratio <= 1.1"
fi
ALT_NAMES="tree floor" alternate_rounds "$runs" ours floor "expand a folder of 20,000 sub-folders (ms)" \
    "FindPath down 10 levels (ms)"
echo "floor (C): list + probe each sub-folder; the same 11 listings. Goal: ratio <= 2, under 150 ms"
