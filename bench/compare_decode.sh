#!/usr/bin/env bash
# Opening a 50 MB GBK text (read + detect + decode, one process) against
# `iconv -f GBK -t UTF-8 > /dev/null` over the same bytes, alternating round
# by round: processor seconds, minor page faults and peak resident memory of
# each side, the ratio of each round and the load average at its start.
# Two files: one line repeated (22 % ASCII), and dense Chinese text as users
# have it (sentences of common characters, hardly any ASCII).
# Goal: at most 1.3x iconv's time on dense text, peak memory at most the
# input plus its text. RUNS rounds (5); RG_BEFORE_BUILD, when set, names the
# release build of an earlier tree, measured in the same rounds.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
before="${RG_BEFORE_BUILD:-}"
runs=${RUNS:-5}
repeated="${RG_BENCH_GBK:-/tmp/rg_bench_gbk_50m_iconv.txt}"
dense="${RG_BENCH_GBK_DENSE:-/tmp/rg_bench_gbk_50m_dense.txt}"
size=$((50 * 1000 * 1000))

build_bench "$repo" "$build" decode_file

if [[ ! -s "$repeated" ]]; then
    # Whole lines of Chinese text with ASCII between, about 50 MB.
    awk -v n=$((size / 80)) 'BEGIN { for (i = 0; i < n; i++) print "第一章 天下大势，分久必合，合久必分。周末七国分争，并入于秦。Chapter 1, 123." }' |
        iconv -f UTF-8 -t GBK > "$repeated.tmp"
    mv -f "$repeated.tmp" "$repeated"
fi
if [[ ! -s "$dense" ]]; then
    # Sentences of 6-30 common characters between Chinese punctuation, a line
    # end after every few sentences: about one ASCII byte in a hundred.
    python3 - "$dense.tmp" "$size" <<'PYEOF'
import random, sys
common = ("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经"
          "十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处府研质")
rnd = random.Random(2026)
target = int(sys.argv[2])
out = []
length = 0
while length < target:
    line = []
    for _ in range(rnd.randrange(2, 6)):
        line.append("".join(rnd.choices(common, k=rnd.randrange(6, 31))) + rnd.choice("，，，。；、"))
    text = "".join(line) + "\r\n"
    out.append(text)
    length += 2 * len(text)  # two bytes a character in GBK
open(sys.argv[1], "wb").write("".join(out).encode("gbk"))
PYEOF
    mv -f "$dense.tmp" "$dense"
fi
cat "$repeated" "$dense" > /dev/null # warm the page cache for every side

run() { # command... -> "cpu faults rss_kb"
    local out u s faults rss
    out=$( { /usr/bin/time -f '%U %S %R %M' "$@" > /dev/null; } 2>&1 | tail -1)
    read -r u s faults rss <<< "$out"
    echo "$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }') $faults $rss"
}
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

for file in "$dense" "$repeated"; do
    echo "== $(basename "$file") ($(( $(stat -c %s "$file") / 1000000 )) MB, $(tr -d '\200-\377' < "$file" | wc -c) ASCII bytes)"
    printf '%-6s %6s %9s %9s %8s %8s %9s %8s' round load iconv_s ours_s ratio faults peak_MB iconv_MB
    [[ -n "$before" ]] && printf ' %9s %8s %8s' before_s ratio faults
    echo
    for round in $(seq "$runs"); do
        l=$(cut -d' ' -f1 /proc/loadavg)
        read -r icpu _ irss <<< "$(run iconv -f GBK -t UTF-8 "$file")"
        read -r ocpu ofaults orss <<< "$(run "$build/bench/decode_file" "$file")"
        printf '%-6s %6s %9.3f %9.3f %7sx %8d %9s %8s' "$round" "$l" "$icpu" "$ocpu" "$(ratio "$ocpu" "$icpu")" \
            "$ofaults" "$(mb "$orss")" "$(mb "$irss")"
        if [[ -n "$before" ]]; then
            read -r bcpu bfaults _ <<< "$(run "$before/bench/decode_file" "$file")"
            printf ' %9.3f %7sx %8d' "$bcpu" "$(ratio "$bcpu" "$icpu")" "$bfaults"
        fi
        echo
    done
done
echo "goal: at most 1.3x iconv on dense text"
