#!/usr/bin/env bash
# MD5 of a 256 MiB file: our digest (release build, Google Benchmark) against md5sum.
# Both read the same file from the page cache. Target: at least 90% of md5sum.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RG_RELEASE_BUILD:-$ROOT/build/release}"
FILE="${RG_BENCH_FILE:-/tmp/rg_bench_256m.bin}"
SIZE=$((256 * 1024 * 1024))

if [[ ! -f "$FILE" || "$(stat -c %s "$FILE")" -ne $SIZE ]]; then
    echo "making $FILE"
    head -c "$SIZE" /dev/urandom > "$FILE.tmp"
    mv -f "$FILE.tmp" "$FILE"
fi

build_bench "$ROOT" "$BUILD" bench_codecs

cat "$FILE" > /dev/null  # warm the page cache for both sides

# md5sum: best of five runs.
best_md5sum=""
for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    md5sum "$FILE" > /dev/null
    end=$(date +%s.%N)
    best_md5sum=$(awk -v s="$start" -v e="$end" -v b="$best_md5sum" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
done
md5sum_mbps=$(awk -v n="$SIZE" -v t="$best_md5sum" 'BEGIN { print n / t / 1048576 }')

# Ours: best of five repetitions, as reported by the benchmark itself.
ours_bps=$(RG_BENCH_FILE="$FILE" "$BUILD/bench/bench_codecs" --benchmark_filter='^BM_Md5File/' \
    --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null |
    grep '"bytes_per_second"' | sed 's/.*: *//; s/,$//' | sort -g | tail -1)
ours_mbps=$(awk -v b="$ours_bps" 'BEGIN { print b / 1048576 }')

printf 'md5sum:       %8.1f MiB/s\n' "$md5sum_mbps"
printf 'DigestFileHex %8.1f MiB/s\n' "$ours_mbps"
printf 'ratio:        %8.1f %% of md5sum (target >= 90 %%)\n' "$(awk -v a="$ours_mbps" -v b="$md5sum_mbps" 'BEGIN { print 100 * a / b }')"
