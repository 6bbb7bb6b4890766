#!/usr/bin/env bash
# Opening a 50 MB GBK text (read + detect + decode, one process) against
# `iconv -f GBK -t UTF-8 > /dev/null` over the same bytes, best of five each:
# CPU seconds, minor page faults and peak resident memory.
# Goal: at most 1.5x iconv's time, peak memory at most the input plus its text.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
file="${RG_BENCH_GBK:-/tmp/rg_bench_gbk_50m_iconv.txt}"
size=$((50 * 1000 * 1000))

build_bench "$repo" "$build" decode_file

if [[ ! -s "$file" ]]; then
    # Whole lines of Chinese text with ASCII between, about 50 MB.
    awk -v n=$((size / 80)) 'BEGIN { for (i = 0; i < n; i++) print "第一章 天下大势，分久必合，合久必分。周末七国分争，并入于秦。Chapter 1, 123." }' |
        iconv -f UTF-8 -t GBK > "$file.tmp"
    mv -f "$file.tmp" "$file"
fi
cat "$file" > /dev/null # warm the page cache for both sides

best() { # command... -> "cpu faults rss_kb" of the fastest of five runs
    local out best_line="" best_cpu=""
    for _ in 1 2 3 4 5; do
        out=$( { /usr/bin/time -f '%U %S %R %M' "$@" > /dev/null; } 2>&1 | tail -1)
        read -r u s faults rss <<< "$out"
        cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')
        if [[ -z "$best_cpu" ]] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
            best_cpu=$cpu
            best_line="$cpu $faults $rss"
        fi
    done
    echo "$best_line"
}

read -r icpu ifaults irss <<< "$(best iconv -f GBK -t UTF-8 "$file")"
read -r ocpu ofaults orss <<< "$(best "$build/bench/decode_file" "$file")"
printf '%-12s %8s %10s %10s\n' "" "cpu s" "faults" "peak MB"
printf '%-12s %8.3f %10d %10.1f\n' iconv "$icpu" "$ifaults" "$(awk -v k="$irss" 'BEGIN { print k / 1024 }')"
printf '%-12s %8.3f %10d %10.1f\n' decode_file "$ocpu" "$ofaults" "$(awk -v k="$orss" 'BEGIN { print k / 1024 }')"
printf 'ratio: %.2fx iconv (goal <= 1.5x); file %d MB\n' "$(awk -v a="$ocpu" -v b="$icpu" 'BEGIN { print a / b }')" $((size / 1000000))
