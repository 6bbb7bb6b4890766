#!/usr/bin/env bash
# Reading a tree into the shown main file list (bench_reader) side by side
# with standard tools over the same trees:
#  - 200,000 files in 200 folders, no filter and a keyword filter on names,
#    against find -printf "%s %T@ %p\n" (goals: at most 1.3x find, at most
#    1.5 s; the keyword filter at most 10% over the plain read);
#  - the "MD5" duplicate kind over 20,000 files (about 1.2 GB, about 4,200
#    groups of equal files among unique ones) against jdupes -r -q, with the
#    same groups (goal: no slower than jdupes).
# Each pair alternates round by round (per-round ratios and load average
# printed). Set RG_SKIP_DUPS=1 to leave out the duplicate part.
#
#   bench/compare_reader.sh [BASE]   BASE: first the same read side by side
#                                    with the program as it stood at that
#                                    commit (both Release builds; goal <= 1.1)
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_reader

work="$(mktemp -d /tmp/rg-compare-reader-XXXXXX)"
trap 'remove_peer "$work"; rm -rf "$work"' EXIT
tree="$work/tree"
dups="$work/dups"
base="${1:-}"
if [[ -n "$base" ]]; then
    build_peer_bench "$base" "$work" bench_reader
fi

make_listing_tree "$tree"

find_side() {
    local t
    t=$(time_ms find "$tree" -printf "%s %T@ %p\n")
    echo "$t $t"
}
# reads BUILD NAME: the plain and the filtered read of one run of BUILD's bench.
reads() {
    BENCH_READ_DIR="$tree" "$1/bench/bench_reader" --benchmark_filter=BM_ReadTree \
        --benchmark_format=json >"$work/$2.json" 2>/dev/null
    echo "$(best_of "$work/$2.json" "BM_ReadTree/0/iterations:1/real_time")" \
        "$(best_of "$work/$2.json" "BM_ReadTree/1/iterations:1/real_time")"
}
read_side() { reads "$build" read; }
peer_side() { reads "$work/peer-build" peer; }
find "$tree" >/dev/null # warm
if [[ -n "$base" ]]; then
    echo "reading 200,000 files into the shown list, against the read at $base"
    ALT_NAMES="now $base" alternate_rounds "$runs" read_side peer_side "no filter (goal <= 1.1)" \
        "keyword filter on the names"
fi
echo "reading 200,000 files into the shown list, against find -printf \"%s %T@ %p\""
ALT_NAMES="read find" alternate_rounds "$runs" read_side find_side "no filter (goal <= 1.3)" "keyword filter on the names"
printf "%-52s %10s\n" "keyword filter / plain read (best of each; goal <= 1.10)" \
    "$(ratio "${ALT_OURS[1]}" "${ALT_OURS[0]}")"

if [[ "${RG_SKIP_DUPS:-0}" == 1 ]]; then
    exit 0
fi
if ! command -v jdupes >/dev/null; then
    echo "jdupes is not installed: duplicate part skipped"
    exit 0
fi

# 20,000 files in 40 folders: 4,200 groups (2 to 4 equal files, spread over
# folders) and unique files to 20,000; sizes 4 KiB to 120 KiB, about 1.2 GB.
python3 - "$dups" <<'PYEOF'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(20240601)
for f in range(40):
    os.makedirs(os.path.join(root, "d%02d" % f))
count = 0
def write(data):
    global count
    path = os.path.join(root, "d%02d" % rnd.randrange(40), "f%05d.bin" % count)
    count += 1
    with open(path, "wb") as out:
        out.write(data)
for g in range(4200):
    data = rnd.randbytes(rnd.randrange(4096, 122880))
    for _ in range(rnd.choice((2, 2, 2, 3, 4))):
        write(data)
while count < 20000:
    write(rnd.randbytes(rnd.randrange(4096, 122880)))
PYEOF
cat $(find "$dups" -type f) >/dev/null # page cache warm for both sides

jdupes_side() { time_ms jdupes -r -q "$dups"; }
md5_side() {
    BENCH_DUP_DIR="$dups" BENCH_ROWS_OUT="$work/rows.txt" "$build/bench/bench_reader" \
        --benchmark_filter=BM_ReadMd5Duplicates --benchmark_format=json >"$work/dups.json" 2>/dev/null
    best_of "$work/dups.json" "BM_ReadMd5Duplicates/iterations:1/real_time"
}
echo "the MD5 duplicate kind over 20,000 files, against jdupes -r -q"
ALT_NAMES="MD5-read jdupes" alternate_rounds "$runs" md5_side jdupes_side "ms (goal <= 1.0)"
jdupes -r -q "$dups" >"$work/jdupes.txt"
same=$(same_groups "$work/rows.txt" "$work/jdupes.txt")
printf "%-52s %10s\n" "same groups as jdupes" "$same"
