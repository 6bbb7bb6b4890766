#!/usr/bin/env bash
# The notepad's calculation on exact numbers against the evaluator it replaced
# (binary reals with an error bound; a copy kept in bench/legacy/ and built
# only into bench_expression): 10,000 ordinary lines and one line of 1,000
# terms, evaluated and written. Release build; the sides alternate round by
# round (per-round ratios and load average printed). Goal: ordinary lines at
# most 2x their old cost.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RG_RELEASE_BUILD:-$ROOT/build/release}"
WORK="$(mktemp -d /tmp/rg-compare-expression-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

build_bench "$ROOT" "$BUILD" bench_expression

# One run of a side: ms for the 10,000 lines, µs for the long line.
side() {
    "$BUILD/bench/bench_expression" --benchmark_filter="_$1\$" --benchmark_repetitions=3 \
        --benchmark_format=json >"$WORK/$1.json" 2>/dev/null
    echo "$(best_of "$WORK/$1.json" "BM_OrdinaryLines_$1")" "$(best_of "$WORK/$1.json" "BM_ThousandTerms_$1")"
}
exact_side() { side Exact; }
legacy_side() { side Legacy; }
ALT_NAMES="exact legacy" alternate_rounds "${RUNS:-5}" exact_side legacy_side "10,000 lines (ms)" \
    "1,000-term line (us)"
printf 'ordinary lines: %.2fx their old cost (median of the rounds; goal <= 2)\n' "${ALT_RATIO[0]}"
