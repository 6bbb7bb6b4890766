#!/usr/bin/env bash
# Gathering 20,000 files from 100 sub-folders (every name in every
# sub-folder) into their parent without losing any: ours (FileGatherer, a
# free " (k)" name per clash) against GNU mv with numbered backups, which
# keeps every file the same way (one run: it searches the folder for backups
# on every clash), and against a floor: plain mv of the same count of files
# whose names never clash. Alternates round by round; prints each round's
# ratios and load average.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-3}

build_bench "$repo" "$build" bench_gather

work="$(mktemp -d /tmp/rg-compare-gather-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# make_tree folder distinct: 100 sub-folders of 200 files; the same 200
# names in each, or with "distinct" names that never clash.
make_tree() {
    rm -rf "$1"
    mkdir -p "$1"
    for f in $(seq 0 99); do
        mkdir "$1/sub_$f"
        if [[ "$2" == distinct ]]; then
            (cd "$1/sub_$f" && seq 0 199 | sed "s/.*/file_${f}_&.txt/" | xargs touch)
        else
            (cd "$1/sub_$f" && seq 0 199 | sed 's/.*/file_&.txt/' | xargs touch)
        fi
    done
}
# gather_with folder mv-options...: milliseconds to mv every sub-folder's files up.
gather_with() {
    local folder=$1
    shift
    local t0 t1 count
    t0=$(date +%s%N)
    for f in $(seq 0 99); do
        mv "$@" "$folder/sub_$f/"* "$folder/"
    done
    t1=$(date +%s%N)
    count=$(find "$folder" -maxdepth 1 -type f | wc -l)
    [[ "$count" -eq 20000 ]] || { echo "mv kept $count files" >&2; exit 1; }
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'
}

# The floor and the peer, one run each: mv -n of names that never clash, then
# mv --backup=numbered of the same-named tree.
theirs() {
    make_tree "$work/tree" distinct
    local floor peer
    floor=$(gather_with "$work/tree" -n)
    make_tree "$work/tree" same
    peer=$(gather_with "$work/tree" --backup=numbered)
    echo "$floor $peer"
}
ours() {
    "$build/bench/bench_gather" --benchmark_format=json >"$work/bench.json" 2>/dev/null
    local t
    t=$(best_of "$work/bench.json" BM_GatherSameNamedFiles)
    echo "$t $t"
}
echo "FileGatherer, 20,000 files, 200 names; floor: mv -n, 20,000 names that never clash;" \
    "peer: mv --backup=numbered, same tree"
ALT_NAMES="FileGatherer mv" alternate_rounds "$runs" ours theirs "ours / floor (target <= 1.5)" "ours / peer"
