#!/usr/bin/env bash
# Classifies 100,000 files into batches of 1,000 by moving them through the
# classification window's run, and the same moves as a bare loop of renameat2
# (RENAME_NOREPLACE) with one mkdir per batch: the floor no mover can beat.
# Alternates the two round by round; prints each round's ratio (ours / floor)
# and load average, the best of each and the median ratio.
# BENCH_CLASSIFY_DIR picks the file system (default /tmp).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_classify

json="$(mktemp /tmp/rg-compare-classify-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
# run FILTER COUNTER...: one run of the benchmarks FILTER; prints the best
# real time and then the named counters.
run() {
    "$build/bench/bench_classify" --benchmark_filter="$1" --benchmark_format=json >"$json" 2>/dev/null
    shift
    python3 - "$json" "$@" <<'PYEOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
if not runs or any(b.get("error_occurred") for b in runs):
    sys.exit("bench_classify: %s" % [b.get("error_message") for b in runs])
print(" ".join("%.3f" % min(b[field] for b in runs) for field in ["real_time"] + sys.argv[2:]))
PYEOF
}
ours() { run BM_ClassifyWindowMove files_ms summary_ms; }
# The floor against each of ours: the whole run, the files alone, and the
# summary window (against the floor too, to show its share).
floor() { local f; f=$(run BM_RenameNoReplaceFloor); echo "$f $f $f"; }

echo "classification window, move, 100,000 files / 1,000 a batch; floor: renameat2 RENAME_NOREPLACE loop"
ALT_NAMES="ours floor" alternate_rounds "$runs" ours floor "whole run (goal <= 1.5)" "the files, up to the summary" \
    "the summary window (once a run)"
