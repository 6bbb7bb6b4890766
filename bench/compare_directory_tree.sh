#!/usr/bin/env bash
# Compares the directory tree (bench_directory_tree) with a C floor that does
# the same file-system work (floor_directory_tree.c) on the same tree: the
# first expansion of a folder of 20,000 sub-folders, and FindPath down 10
# levels of 200 sibling folders. Prints both, warm (best of several runs),
# and the ratios (ours / floor; goal: at most 2 and under 150 ms).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=5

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

"$work/floor" "$work/tree" "$runs" >"$work/floor.txt"
floor_expand=$(awk '$1 == "expand" { print $2 }' "$work/floor.txt")
floor_find=$(awk '$1 == "findpath" { print $2 }' "$work/floor.txt")

BENCH_TREE_DIR="$work/tree" "$build/bench/bench_directory_tree" \
    --benchmark_repetitions="$runs" --benchmark_format=json >"$work/bench.json" 2>/dev/null
best_of() { python3 "$repo/bench/best_of_runs.py" "$work/bench.json" "$1"; }
tree_expand=$(best_of BM_ExpandFolderOf20000Subfolders)
tree_find=$(best_of BM_FindPathTenLevels)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf "%-44s %10s ms\n" "tree: expand a folder of 20,000 sub-folders" "$tree_expand"
printf "%-44s %10s ms\n" "floor (C): list + probe each sub-folder" "$floor_expand"
printf "%-44s %10s\n" "ratio (goal <= 2, under 150 ms)" "$(ratio "$tree_expand" "$floor_expand")"
printf "%-44s %10s ms\n" "tree: FindPath down 10 levels" "$tree_find"
printf "%-44s %10s ms\n" "floor (C): the same 11 listings" "$floor_find"
printf "%-44s %10s\n" "ratio (goal <= 2, under 150 ms)" "$(ratio "$tree_find" "$floor_find")"
