#!/usr/bin/env bash
# The grid before and after a change, in one run: the same bench_grid source
# built against the grid at BASE (default: main with the bulk-add switch,
# before the chunked row store) and against this tree. Prints resident memory
# per row beyond the texts for 1,000,000 rows, adding 100,000 rows hidden and
# to a shown grid (bulk, and per row), and each sort key at 100,000 and
# 1,000,000 rows with its growth (n log n predicts 12x).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
base=${BASE:-d42f528}
after="$repo/build/grid-release"
before_tree="$repo/build/grid-before-src"
before="$repo/build/grid-before"
runs=${RUNS:-3}

build() { # source tree, build dir
    build_bench "$1" "$2" bench_grid
}

# A plain copy of the old tree (no worktree registered in the repository).
if [[ "$(cat "$before_tree/.base" 2>/dev/null)" != "$base" ]]; then
    rm -rf "$before_tree" "$before"
    mkdir -p "$before_tree"
    git -C "$repo" archive "$base" | tar -x -C "$before_tree"
    echo "$base" >"$before_tree/.base"
fi
cp "$repo/bench/bench_grid.cpp" "$before_tree/bench/bench_grid.cpp"
build "$before_tree" "$before"
build "$repo" "$after"

filter='BM_GridMemory|BM_GridAddRows|BM_GridSort'
json_before="$(mktemp /tmp/rg-compare-grid-XXXXXX.json)"
json_after="$(mktemp /tmp/rg-compare-grid-XXXXXX.json)"
trap 'rm -f "$json_before" "$json_after"' EXIT
for ((i = 0; i < runs; ++i)); do # alternated, so a busy moment hits both alike
    "$before/bench/bench_grid" --benchmark_filter="$filter" --benchmark_min_time=0.5 --benchmark_format=json >"$json_before.$i" 2>/dev/null
    "$after/bench/bench_grid" --benchmark_filter="$filter" --benchmark_min_time=0.5 --benchmark_format=json >"$json_after.$i" 2>/dev/null
done

python3 - "$json_before" "$json_after" "$runs" <<'PYEOF'
import json, sys
def load(prefix):
    rows = []
    for i in range(int(sys.argv[3])):
        rows += json.load(open("%s.%d" % (prefix, i)))["benchmarks"]
    return rows
old, new = load(sys.argv[1]), load(sys.argv[2])
def best(data, name, field="real_time"):
    return min(b[field] for b in data if b["run_name"] == name)
print("%-44s %12s %12s" % ("", "before", "after"))
m = "BM_GridMemory/iterations:1"
for field, label in (("beyond_text_B_row", "1M rows: resident B/row beyond texts (goal <= 64)"),
                     ("text_B_row", "1M rows: UTF-16 text B/row")):
    print("%-44s %12.1f %12.1f" % (label[:44], best(old, m, field), best(new, m, field)))
for name, label in (("BM_GridAddRows", "add 100,000 rows, hidden (ms)"),
                    ("BM_GridAddRowsShown", "add 100,000 rows, shown, bulk (ms)")):
    print("%-44s %12.1f %12.1f" % (label, best(old, name), best(new, name)))
print("%-44s %12.2f %12.2f" % ("  shown bulk / hidden (goal <= 2)", best(old, "BM_GridAddRowsShown") / best(old, "BM_GridAddRows"),
                               best(new, "BM_GridAddRowsShown") / best(new, "BM_GridAddRows")))
print("%-44s %12.1f %12.1f" % ("add rows, shown, repaint per row (us/row)", best(old, "BM_GridAddRowsShownPerRow") * 1000 / 2000,
                               best(new, "BM_GridAddRowsShownPerRow") * 1000 / 2000))
for kind, column, label in ((0, 0, "name"), (4, 1, "size (user value)"), (2, 2, "time"), (1, 3, "character count"),
                            (13, 0, "extension")):
    name = "BM_GridSort/kind:%d/column:%d/rows:%%d" % (kind, column)
    for data_label, data in (("before", old), ("after", new)):
        small, large = best(data, name % 100000), best(data, name % 1000000)
        print("sort by %-18s %-6s 100k %8.1f ms  1M %8.1f ms  growth %5.1fx" % (label, data_label, small, large, large / small))
PYEOF
rm -f "$json_before".* "$json_after".*
