#!/usr/bin/env bash
# The duplicate comparisons side by side, ours and its reference alternating
# round by round in one run, with the ratio of each round and the load
# average at its start:
#  - "文件名" over 10,000 names beside a plain single-threaded loop of the
#    same rule (the floor): random names (one in twenty a shuffled copy), and
#    names as users have them, 2,925 groups of 1-7 near-identical names
#    (goal: at most 1.0x the loop on users' names);
#  - "文本内容" over 2,000 texts of 4-40 KB with 200 near-copies, on 1 and on
#    5 workers (goal: at least 3.5x faster on 5);
#  - the "MD5" kind of a read over 20,000 files of 1-119 KiB shaped like
#    users' (about 13,200 sharing a size, 25 % copies, 10 % near-copies that
#    differ only in their last 8 bytes) against jdupes -r -q: processor
#    seconds of every thread, and the same groups (goal: at most jdupes'
#    processor time). Skipped with a note when jdupes is not installed.
# RUNS rounds (5). RG_BEFORE_BUILD, when set, names the release build of an
# earlier tree with the same bench programs: it is measured in the same
# rounds, so one run gives the figures before and after.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
before="${RG_BEFORE_BUILD:-}"
runs=${RUNS:-5}

build_bench "$repo" "$build" bench_duplicates bench_reader

work="$(mktemp -d /tmp/rg-compare-dups-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# bench_value BINARY FILTER FIELD [ENV=VALUE...]: FIELD (real_time in ms, or a
# counter; "times" gives real_time and cpu_time) of the first run of the
# benchmark FILTER.
bench_value() {
    local binary=$1 filter=$2 field=$3
    shift 3
    env "$@" "$binary" --benchmark_filter="$filter" --benchmark_format=json 2>/dev/null |
        python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type", "iteration") == "iteration":
        field = sys.argv[1]
        print(b[field] if field != "times" else "%s %s" % (b["real_time"], b["cpu_time"])); break
' "$field"
}
load() { cut -d' ' -f1 /proc/loadavg; }

echo "== 文件名: comparison on 5 workers / one-thread loop of the same rule (wall ms; processor ms of the process)"
printf '%-6s %6s %-7s %8s %8s %7s %8s %8s %7s' round load names loop_ms cpu ours_ms cpu ratio
[[ -n "$before" ]] && printf ' %9s %8s %7s' before_ms cpu ratio
echo
for round in $(seq "$runs"); do
    for shape in 1 0; do
        name=$([[ $shape == 1 ]] && echo users || echo random)
        l=$(load)
        read -r floor floorcpu <<<"$(bench_value "$build/bench/bench_duplicates" "^BM_NamesFloorLoop/$shape/" times)"
        read -r ours ourscpu <<<"$(bench_value "$build/bench/bench_duplicates" "^BM_NamesComparison/$shape/5/" times)"
        printf '%-6s %6s %-7s %8.0f %8.0f %8.0f %8.0f %6sx' "$round" "$l" "$name" "$floor" "$floorcpu" "$ours" \
            "$ourscpu" "$(ratio "$ourscpu" "$floorcpu")"
        if [[ -n "$before" ]]; then
            read -r old oldcpu <<<"$(bench_value "$before/bench/bench_duplicates" "^BM_NamesComparison/$shape/5/" times)"
            printf ' %9.0f %8.0f %6sx' "$old" "$oldcpu" "$(ratio "$oldcpu" "$floorcpu")"
        fi
        echo
    done
done
echo "goal: users' names at most 1.0x the loop (ratios of processor time)"

echo "== 文本内容: 1 worker / 5 workers"
for round in $(seq "${TEXT_RUNS:-2}"); do
    l=$(load)
    "$build/bench/bench_duplicates" --benchmark_filter='^BM_TextsComparison/' --benchmark_format=json \
        >"$work/texts.json" 2>/dev/null
    one=$(best_of "$work/texts.json" "BM_TextsComparison/1/iterations:1/real_time")
    five=$(best_of "$work/texts.json" "BM_TextsComparison/5/iterations:1/real_time")
    printf 'round %s load %s: 1 worker %.0f ms, 5 workers %.0f ms, %sx (goal >= 3.5)\n' "$round" "$l" "$one" "$five" \
        "$(ratio "$one" "$five")"
done

if ! command -v jdupes >/dev/null; then
    echo "== MD5: jdupes is not installed, part skipped"
    exit 0
fi
echo "== MD5 kind of a read / jdupes -r -q, 20,000 files of 1-119 KiB"
tree="$work/md5"
python3 - "$tree" <<'PYEOF'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(20261213)
folders = 40
for f in range(folders):
    os.makedirs(os.path.join(root, "d%02d" % f))
total = 20000
copies, near = total // 4, total // 10
originals = []
def write(data, n):
    path = os.path.join(root, "d%02d" % rnd.randrange(folders), "f%05d.bin" % n)
    with open(path, "wb") as out:
        out.write(data)
kinds = ["o"] * (total - copies - near) + ["c"] * copies + ["n"] * near
rnd.shuffle(kinds)
for n, kind in enumerate(kinds):
    if kind == "o" or not originals:
        data = rnd.randbytes(rnd.randrange(1024, 119 * 1024 + 1))
        originals.append(data)
    elif kind == "c":
        data = rnd.choice(originals)
    else:
        data = rnd.choice(originals)
        data = data[:-8] + bytes(b ^ 0x5A for b in data[-8:])
    write(data, n)
PYEOF
cat $(find "$tree" -type f) >/dev/null # page cache warm for every side
shared=$(find "$tree" -type f -printf '%s\n' | sort | uniq -c | awk '$1 > 1 { n += $1 } END { print n }')
echo "files sharing a size: $shared"

ours_cpu() { # build -> "cpu_s wall_ms"
    "$1/bench/bench_reader" --benchmark_filter=BM_ReadMd5Duplicates --benchmark_format=json \
        >"$work/md5.json" 2>/dev/null < /dev/null
    python3 -c '
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    print(b["cpu_s"], b["real_time"]); break
' "$work/md5.json"
}
printf '%-6s %6s %10s %10s %10s %10s %8s' round load jdupes_cpu jdupes_ms ours_cpu ours_ms cpu_ratio
[[ -n "$before" ]] && printf ' %10s %10s %8s' before_cpu before_ms cpu_ratio
echo
md5_ratios=()
for round in $(seq "$runs"); do
    l=$(load)
    read -r je ju js <<<"$( { /usr/bin/time -f '%e %U %S' jdupes -r -q "$tree" >"$work/jdupes.txt"; } 2>&1 | tail -1)"
    jcpu=$(awk -v u="$ju" -v s="$js" 'BEGIN { print u + s }')
    jms=$(awk -v e="$je" 'BEGIN { print e * 1000 }')
    read -r ocpu oms <<<"$(BENCH_DUP_DIR="$tree" BENCH_ROWS_OUT="$work/rows.txt" ours_cpu "$build")"
    printf '%-6s %6s %10.2f %10.0f %10.2f %10.0f %7sx' "$round" "$l" "$jcpu" "$jms" "$ocpu" "$oms" "$(ratio "$ocpu" "$jcpu")"
    md5_ratios+=("$(ratio "$ocpu" "$jcpu")")
    if [[ -n "$before" ]]; then
        read -r bcpu bms <<<"$(BENCH_DUP_DIR="$tree" ours_cpu "$before")"
        printf ' %10.2f %10.0f %7sx' "$bcpu" "$bms" "$(ratio "$bcpu" "$jcpu")"
    fi
    echo
done
echo "same groups as jdupes: $(same_groups "$work/rows.txt" "$work/jdupes.txt")"
printf 'median processor time ratio to jdupes: %sx\n' \
    "$(printf '%s\n' "${md5_ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
# The digest itself: 64 messages of 1-119 KiB in memory, the library's MD5
# one by one beside the vector lanes' eight at a time.
"$build/bench/bench_duplicates" --benchmark_filter='^BM_Md5Messages/' --benchmark_format=json \
    >"$work/md5lanes.json" 2>/dev/null
python3 - "$work/md5lanes.json" <<'PYEOF'
import json, sys
speed = {b["name"]: b["bytes_per_second"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
library, lanes = speed["BM_Md5Messages/0"], speed["BM_Md5Messages/1"]
print("MD5 of the files' bytes: library %.0f MB/s, lanes %.0f MB/s (%.2fx)" % (library / 1e6, lanes / 1e6, lanes / library))
PYEOF
echo "goal: processor time at most jdupes'"
