#!/usr/bin/env bash
# Compares the directory tree (bench_directory_tree) with a C floor that does
# the same file-system work (floor_directory_tree.c) on the same tree: the
# first expansion of a folder of 20,000 sub-folders, and FindPath down 10
# levels of 200 sibling folders. Alternates the two round by round; prints
# each round's ratio (ours / floor; goal: at most 2 and under 150 ms) and load
# average, the best of each and the median ratio.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_directory_tree

work="$(mktemp -d /tmp/rg-compare-dirtree-XXXXXX)"
trap 'rm -rf "$work"' EXIT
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
ours() {
    BENCH_TREE_DIR="$work/tree" "$build/bench/bench_directory_tree" --benchmark_format=json >"$work/bench.json" 2>/dev/null
    echo "$(best_of "$work/bench.json" BM_ExpandFolderOf20000Subfolders) $(best_of "$work/bench.json" BM_FindPathTenLevels)"
}
ALT_NAMES="tree floor" alternate_rounds "$runs" ours floor "expand a folder of 20,000 sub-folders (ms)" \
    "FindPath down 10 levels (ms)"
echo "floor (C): list + probe each sub-folder; the same 11 listings. Goal: ratio <= 2, under 150 ms"
