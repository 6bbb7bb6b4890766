#!/usr/bin/env bash
# The grid before and after a change, in one run: the same bench_grid source
# built against the grid at BASE (default: main with the bulk-add switch,
# before the chunked row store) and against this tree, run in alternating
# rounds (per-round ratios and load average printed). Prints resident memory
# per row beyond the texts for 1,000,000 rows, adding 100,000 rows hidden and
# to a shown grid (bulk, and per row), and each sort key at 100,000 and
# 1,000,000 rows with its growth (n log n predicts 12x, the goal is at most
# 18x), each sort from the same shuffled order; then the first sort on a
# thread by name and by size (its working memory fresh).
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
json="$(mktemp /tmp/rg-compare-grid-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
# figures BUILD: one run of the grid bench of BUILD, its figures in the order
# of the labels below.
figures() {
    "$1/bench/bench_grid" --benchmark_filter="$filter" --benchmark_min_time=0.5 --benchmark_format=json >"$json" 2>/dev/null
    python3 - "$json" <<'PYEOF'
import json, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
def best(name, field="real_time"):
    return min(b[field] for b in data if b["run_name"] == name)
out = [best("BM_GridMemory/iterations:1", "beyond_text_B_row"), best("BM_GridAddRows"), best("BM_GridAddRowsShown"),
       best("BM_GridAddRowsShownPerRow") * 1000 / 2000]
for kind, column in ((0, 0), (4, 1), (2, 2), (1, 3), (13, 0)):
    name = "BM_GridSort/kind:%d/column:%d/rows:%%d" % (kind, column)
    small, large = best(name % 100000), best(name % 1000000)
    out += [small, large, large / small]
for kind, column in ((0, 0), (4, 1)):
    name = "BM_GridSortFirst/kind:%d/column:%d/rows:%%d" % (kind, column)
    small, large = best(name % 100000), best(name % 1000000)
    out += [small, large, large / small]
print(" ".join("%.4f" % x for x in out))
PYEOF
}
after_figures() { figures "$after"; }
before_figures() { figures "$before"; }

labels=("1M rows: B/row beyond texts (goal <= 64)" "add 100,000 rows, hidden (ms)" "add 100,000 rows, shown, bulk (ms)"
        "add rows, shown, repaint per row (us/row)")
for sort in "name" "size (user value)" "time" "character count" "extension"; do
    labels+=("sort by $sort, 100k (ms)" "sort by $sort, 1M (ms)" "sort by $sort, growth 100k->1M (n log n: 12x)")
done
for sort in "name" "size (user value)"; do
    labels+=("first sort on a thread by $sort, 100k (ms)" "first sort on a thread by $sort, 1M (ms)"
             "first sort on a thread by $sort, growth 100k->1M")
done
echo "grid: this tree (after) beside $base (before), alternating"
ALT_NAMES="after before" alternate_rounds "$runs" after_figures before_figures "${labels[@]}"
