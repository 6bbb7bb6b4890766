#!/usr/bin/env bash
# The notepad's calculation against the evaluator as it stood at an earlier
# commit, built from that commit in a git worktree this script makes and
# removes: 10,000 ordinary lines and one line of 1,000 terms, evaluated and
# written. Both Release builds; the sides alternate round by round (per-round
# ratios and load average printed). Goal: ordinary lines at most 2x their cost
# at the earlier commit. Then the costly lines of the charge test against
# their charge (goal: at most 3 times an ordinary line's CPU per unit), and
# the search for the costliest lines of random heavy shapes (goal: at most
# 0.2 s each).
#
#   bench/compare_expression.sh [BASE]   BASE: the commit to compare with
#                                        (default eaee806, the evaluator before
#                                        one press had one bound)
# RUNS rounds (5), SEARCH_SECONDS of search (60), JOBS build jobs (3).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BASE="${1:-eaee806}"
BUILD="${RG_RELEASE_BUILD:-$ROOT/build/release}"
WORK="$(mktemp -d /tmp/rg-compare-expression-XXXXXX)"
PEER="$WORK/peer"
cleanup() {
    git -C "$ROOT" worktree remove --force "$PEER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

git -C "$ROOT" worktree add --detach --quiet "$PEER" "$BASE"
echo "peer: $(git -C "$PEER" log -1 --format='%h %s' | cut -c1-100)"
build_bench "$ROOT" "$BUILD" bench_expression search_expression_costs
# ccache finds what other checkouts built when paths are taken from the source.
CCACHE_BASEDIR="$PEER" CCACHE_NOHASHDIR=true build_bench "$PEER" "$WORK/peer-build" bench_expression

# One run of a side: ms for the 10,000 lines, µs for the long line. Both
# sides name these benchmarks alike.
side() {
    "$1" --benchmark_filter='BM_(OrdinaryLines|ThousandTerms)_Exact$' --benchmark_repetitions=3 \
        --benchmark_format=json >"$WORK/$2.json" 2>/dev/null
    echo "$(best_of "$WORK/$2.json" BM_OrdinaryLines_Exact)" "$(best_of "$WORK/$2.json" BM_ThousandTerms_Exact)"
}
now_side() { side "$BUILD/bench/bench_expression" now; }
peer_side() { side "$WORK/peer-build/bench/bench_expression" peer; }
ALT_NAMES="now $BASE" alternate_rounds "${RUNS:-5}" now_side peer_side "10,000 lines (ms)" "1,000-term line (us)"
printf 'ordinary lines: %.2fx their cost at %s (median of the rounds; goal <= 2)\n' "${ALT_RATIO[0]}" "$BASE"

# The costly lines the charge test checks, each in CPU per unit charged beside
# an ordinary line's in the same run (goal: at most 3 times), and in CPU per
# limb operation of GMP (the test takes 0.6 units or more per limb operation
# for charged right: about 0.5 to 0.7 ns here idle).
"$BUILD/bench/bench_expression" --benchmark_filter='BM_(UnitWorth|CostlyLine)' --benchmark_repetitions=3 \
    --benchmark_format=json >"$WORK/costly.json" 2>/dev/null
python3 - "$WORK/costly.json" <<'PYEOF'
import json, sys
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    seconds = b["cpu_time"] * scale[b["time_unit"]]
    if b["run_name"] not in best or seconds < best[b["run_name"]][0]:
        best[b["run_name"]] = (seconds, b)
worth_seconds, worth = best["BM_UnitWorth"]
unit = worth_seconds / worth["units"]
print("a unit: %.2f ns (an ordinary line, best of 3)" % (unit * 1e9))
print("%-40s %9s %11s %13s %10s %9s" % ("line", "CPU ms", "units", "limb ops", "x worth", "ns/limb"))
worst = 0.0
for name, (seconds, b) in best.items():
    if not name.startswith("BM_CostlyLine/"):
        continue
    times = seconds / (b["units"] * unit)
    worst = max(worst, times)
    per_limb = "%.2f" % (seconds * 1e9 / b["limb_ops"]) if b["limb_ops"] > 0 else "-"
    print("%-40s %9.2f %11.0f %13.0f %10.2f %9s" % (b.get("label", name)[:40], seconds * 1e3, b["units"],
                                                    b["limb_ops"], times, per_limb))
print("costliest against its charge: %.2f times its worth (goal <= 3)" % worst)
PYEOF

"$BUILD/bench/search_expression_costs" "${SEARCH_SECONDS:-60}"
