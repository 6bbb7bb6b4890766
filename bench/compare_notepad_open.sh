#!/usr/bin/env bash
# Opening a 100 MB UTF-8 log and a 50 MB GBK file in the notepad (release
# build, offscreen): read + detect + decode ("读入") and the editor's display
# ("显示") as the notepad times them (the mean of three openings in one
# process), beside iconv decoding the same bytes to UTF-16, alternating round
# by round, with the ratio of each round and the load average at its start.
# Goal: the log open to its first display at most 6x iconv's decode.
# RUNS rounds (3); RG_BEFORE_BUILD, when set, names the release build of an
# earlier tree, measured in the same rounds.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RG_RELEASE_BUILD:-$ROOT/build/release}"
LOG="${RG_BENCH_UTF8_LOG:-/tmp/rg_bench_utf8_100m.log}"
GBK="${RG_BENCH_GBK:-/tmp/rg_bench_gbk_50m_notepad.txt}"
LOG_SIZE=$((100 * 1000 * 1000))
GBK_SIZE=$((50 * 1000 * 1000))

# A server log: timestamps, levels, ASCII with some Chinese, LF line ends.
if [[ ! -f "$LOG" || "$(stat -c %s "$LOG")" -ne $LOG_SIZE ]]; then
    echo "making $LOG"
    set +o pipefail # head ends the generator early
    awk 'BEGIN { for (i = 0; i < 1200000; i++)
        printf "2026-12-12 19:%02d:%02d.%03d INFO  [worker-%d] 请求完成 id=%d path=/api/v1/items/%d status=200 耗时=%dms\n",
               (i / 60) % 60, i % 60, i % 1000, i % 16, i, i * 7, i % 500 }' |
        head -c "$LOG_SIZE" > "$LOG.tmp"
    set -o pipefail
    mv -f "$LOG.tmp" "$LOG"
fi
# A Chinese novel saved by an old Windows editor: GBK, CRLF.
if [[ ! -f "$GBK" || "$(stat -c %s "$GBK")" -ne $GBK_SIZE ]]; then
    echo "making $GBK"
    set +o pipefail
    awk 'BEGIN { for (i = 0; i < 700000; i++)
        printf "第%d回 天下大势，分久必合，合久必分。周末七国分争，并入于秦。Chapter %d.\r\n", i, i }' |
        iconv -f UTF-8 -t GBK | head -c "$GBK_SIZE" > "$GBK.tmp"
    set -o pipefail
    mv -f "$GBK.tmp" "$GBK"
fi

build_bench "$ROOT" "$BUILD" bench_notepad_open

cat "$LOG" "$GBK" > /dev/null # warm the page cache for both sides

BEFORE="${RG_BEFORE_BUILD:-}"
runs=${RUNS:-3}

iconv_ms() { # from-charset file
    local start end
    start=$(date +%s.%N)
    iconv -c -f "$1" -t UTF-16LE "$2" > /dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f", (e - s) * 1000 }'
}
notepad_ms() { # build benchmark -> "read_ms display_ms"
    RG_BENCH_UTF8_LOG="$LOG" RG_BENCH_GBK="$GBK" "$1/bench/bench_notepad_open" --benchmark_filter="^$2/" \
        --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print("%.0f %.0f" % (b["read_ms"], b["display_ms"]))
'
}

median() { # numbers... -> their median
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for row in "BM_NotepadOpenUtf8Log UTF-8 $LOG" "BM_NotepadOpenGbk GBK $GBK"; do
    read -r bench charset file <<< "$row"
    ours_ratios=()
    before_ratios=()
    echo "== $(basename "$file"): notepad open (读入 + 显示) / iconv -f $charset -t UTF-16LE"
    printf '%-6s %6s %9s %9s %9s %8s' round load iconv_ms 读入_ms 显示_ms ratio
    [[ -n "$BEFORE" ]] && printf ' %9s %9s %8s' 读入_ms 显示_ms ratio
    echo
    for round in $(seq "$runs"); do
        l=$(cut -d' ' -f1 /proc/loadavg)
        i=$(iconv_ms "$charset" "$file")
        read -r r d <<< "$(notepad_ms "$BUILD" "$bench")"
        ours_ratios+=("$(ratio $((r + d)) "$i")")
        printf '%-6s %6s %9s %9s %9s %7sx' "$round" "$l" "$i" "$r" "$d" "${ours_ratios[-1]}"
        if [[ -n "$BEFORE" ]]; then
            read -r br bd <<< "$(notepad_ms "$BEFORE" "$bench")"
            before_ratios+=("$(ratio $((br + bd)) "$i")")
            printf ' %9s %9s %7sx' "$br" "$bd" "${before_ratios[-1]}"
        fi
        echo
    done
    printf 'median ratio: %sx' "$(median "${ours_ratios[@]}")"
    [[ -n "$BEFORE" ]] && printf ' (before: %sx)' "$(median "${before_ratios[@]}")"
    echo
done
echo "goal: the UTF-8 log at most 6x"
