#!/usr/bin/env bash
# Classifies 100,000 files into batches of 1,000 by moving them through the
# classification window's run, and the same moves as a bare loop of renameat2
# (RENAME_NOREPLACE) with one mkdir per batch: the floor no mover can beat.
# Prints the best of a few runs of each and the ratio (ours / floor).
# BENCH_CLASSIFY_DIR picks the file system (default /tmp).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_classify

json="$(mktemp /tmp/rg-compare-classify-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
# Interleaved, so a busy moment of the machine hits both alike.
"$build/bench/bench_classify" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
    --benchmark_format=json >"$json" 2>/dev/null

python3 - "$json" <<'PYEOF'
import json, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
def best(name):
    runs = [b for b in data if b["run_name"].startswith(name) and b.get("run_type") == "iteration"]
    if any(b.get("error_occurred") for b in runs):
        sys.exit("%s: %s" % (name, [b.get("error_message") for b in runs]))
    return min(b["real_time"] for b in runs)
def best_counter(name, counter):
    return min(b[counter] for b in data if b["run_name"].startswith(name) and b.get("run_type") == "iteration")
ours = best("BM_ClassifyWindowMove")
files = best_counter("BM_ClassifyWindowMove", "files_ms")
summary = best_counter("BM_ClassifyWindowMove", "summary_ms")
floor = best("BM_RenameNoReplaceFloor")
print("%-62s %10.1f ms" % ("classification window, move, 100,000 files / 1,000 a batch", ours))
print("%-62s %10.1f ms" % ("  of it: the files, up to the summary", files))
print("%-62s %10.1f ms" % ("  of it: making and closing the summary window (once a run)", summary))
print("%-62s %10.1f ms" % ("renameat2 RENAME_NOREPLACE loop, same moves (floor)", floor))
print("%-62s %10.2f" % ("ratio, whole run (goal <= 1.5)", ours / floor))
print("%-62s %10.2f" % ("ratio, the files alone", files / floor))
PYEOF
