#!/usr/bin/env bash
# The duplicate comparison side by side in one run: "文件名" over 10,000
# names beside a plain single-threaded loop of the same rule (the floor;
# goal: at most 3x), and "文本内容" over 2,000 texts of 4-40 KB with 200
# near-copies on 1 and on 5 workers (goal: at least 3.5x faster on 5).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_duplicates

json="$(mktemp /tmp/rg-compare-dups-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
"$build/bench/bench_duplicates" --benchmark_repetitions="$runs" --benchmark_format=json >"$json" 2>/dev/null

python3 - "$json" <<'PYEOF'
import json, sys
data = json.load(open(sys.argv[1]))
best = {}
counters = {}
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"]
    best[name] = min(best.get(name, float("inf")), b["real_time"])
    counters[name] = {k: b[k] for k in ("groups", "matched", "rows") if k in b}
for name, ms in best.items():
    print(f"{name:40s} {ms:10.1f} ms  {counters[name]}")
floor = best["BM_NamesFloorLoop/real_time"]
names = best["BM_NamesComparison/5/real_time"]
one = best["BM_TextsComparison/1/iterations:1/real_time"]
five = best["BM_TextsComparison/5/iterations:1/real_time"]
print(f"names: comparison / floor loop = {names / floor:.2f}x (goal <= 3)")
print(f"texts: 1 worker / 5 workers   = {one / five:.2f}x (goal >= 3.5)")
PYEOF
