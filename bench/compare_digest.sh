#!/usr/bin/env bash
# MD5 of a 256 MiB file: our digest (release build, Google Benchmark) against md5sum.
# Both read the same file from the page cache, alternating round by round
# (per-round ratios and load average printed). Target: at least 90% of md5sum.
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

# One run of each: ms to digest the file.
md5sum_side() { time_ms md5sum "$FILE"; }
ours() {
    local bps
    bps=$(RG_BENCH_FILE="$FILE" "$BUILD/bench/bench_codecs" --benchmark_filter='^BM_Md5File/' \
        --benchmark_format=json 2>/dev/null | grep '"bytes_per_second"' | sed 's/.*: *//; s/,$//' | sort -g | tail -1)
    awk -v n="$SIZE" -v b="$bps" 'BEGIN { printf "%.3f", n / b * 1000 }'
}
ALT_NAMES="DigestFileHex md5sum" alternate_rounds "${RUNS:-5}" ours md5sum_side "ms for 256 MiB"
printf 'speed: %.1f %% of md5sum (median of the rounds; target >= 90 %%)\n' \
    "$(awk -v r="${ALT_RATIO[0]}" 'BEGIN { print 100 / r }')"
