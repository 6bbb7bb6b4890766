#!/usr/bin/env bash
# Opening a 100 MB UTF-8 log and a 50 MB GBK file in the notepad (release
# build, offscreen): read + detect + decode ("读入") and the editor's display
# ("显示") as the notepad times them, beside iconv decoding the same bytes
# to UTF-16 in the same run. Best of three for iconv; the mean of three
# openings for the notepad.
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

best_iconv() { # from-charset file
    local best=""
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        iconv -c -f "$1" -t UTF-16LE "$2" > /dev/null
        end=$(date +%s.%N)
        best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = (e - s) * 1000; print (b == "" || t < b) ? t : b }')
    done
    echo "$best"
}
iconv_log=$(best_iconv UTF-8 "$LOG")
iconv_gbk=$(best_iconv GBK "$GBK")

json=$(RG_BENCH_UTF8_LOG="$LOG" RG_BENCH_GBK="$GBK" "$BUILD/bench/bench_notepad_open" --benchmark_format=json 2>/dev/null)
field() { # benchmark-name counter
    echo "$json" | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b["name"].split("/")[0] == sys.argv[1]:
        print(b[sys.argv[2]])
        break
' "$1" "$2"
}

printf '%-22s %12s %12s %14s\n' "file" "读入 (ms)" "显示 (ms)" "iconv (ms)"
printf '%-22s %12.0f %12.0f %14.0f\n' "UTF-8 log, 100 MB" "$(field BM_NotepadOpenUtf8Log read_ms)" \
    "$(field BM_NotepadOpenUtf8Log display_ms)" "$iconv_log"
printf '%-22s %12.0f %12.0f %14.0f\n' "GBK text, 50 MB" "$(field BM_NotepadOpenGbk read_ms)" \
    "$(field BM_NotepadOpenGbk display_ms)" "$iconv_gbk"
