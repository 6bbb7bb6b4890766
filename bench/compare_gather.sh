#!/usr/bin/env bash
# Gathering 20,000 files from 100 sub-folders (every name in every
# sub-folder) into their parent without losing any: ours (FileGatherer, a
# free " (k)" name per clash) against GNU mv with numbered backups, which
# keeps every file the same way. Prints both and the ratio (ours / mv).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$repo/build/release"
runs=3

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j3 --target bench_gather >"$build/bench_gather.log" || { cat "$build/bench_gather.log"; exit 1; }

work="$(mktemp -d /tmp/rg-compare-gather-XXXXXX)"
trap 'rm -rf "$work"' EXIT
make_tree() {
    rm -rf "$1"
    mkdir -p "$1"
    for f in $(seq 0 99); do
        mkdir "$1/sub_$f"
        (cd "$1/sub_$f" && seq 0 199 | sed 's/.*/file_&.txt/' | xargs touch)
    done
}

mv_best=""
for _ in $(seq "$runs"); do
    make_tree "$work/tree"
    t0=$(date +%s%N)
    for f in $(seq 0 99); do
        mv --backup=numbered "$work/tree/sub_$f/"* "$work/tree/"
    done
    t1=$(date +%s%N)
    count=$(find "$work/tree" -maxdepth 1 -type f | wc -l)
    [[ "$count" -eq 20000 ]] || { echo "mv kept $count files" >&2; exit 1; }
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
    if [[ -z "$mv_best" ]] || awk -v x="$ms" -v y="$mv_best" 'BEGIN { exit !(x < y) }'; then mv_best=$ms; fi
done

"$build/bench/bench_gather" --benchmark_repetitions="$runs" --benchmark_format=json >"$work/bench.json" 2>/dev/null
ours=$(python3 - "$work/bench.json" <<'PYEOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
print("%.3f" % min(b["real_time"] for b in runs))
PYEOF
)
printf "%-46s %10s ms\n" "FileGatherer, 20,000 files, 200 names" "$ours"
printf "%-46s %10s ms\n" "mv --backup=numbered, same tree" "$mv_best"
printf "%-46s %10s\n" "ratio (ours / mv)" "$(awk -v a="$ours" -v b="$mv_best" 'BEGIN { printf "%.2f", a / b }')"
