#!/usr/bin/env bash
# Start-up of the main window beside an empty Qt 6 window, on one Xvfb server
# (xcb), in a release build: the time from starting the process to its first
# painted window and the resident memory at that moment. The two alternate
# round by round ($runs rounds, after one warm-up run each); prints each
# round's figures, ratios (ours / empty window) and load average. Then, when
# installed, Thunar's bulk renamer (thunar --bulk-rename) beside ours the same
# way, from start to its first window on screen (mapped; it reports no paint).
# With RG_BEFORE_BUILD (a release build of an earlier version, benchmarks on),
# that version's probe runs in the same way too: its figures beside the empty
# window's, and ours over its.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-15}

if [[ -z "${RG_STARTUP_WORK:-}" ]]; then
    build_bench "$repo" "$build" bench_startup_probe bench_empty_qt_window
    # The probe keeps its files in a folder of its own (its program folder is
    # the folder of the executable): copy it so no earlier settings file is read.
    work="$(mktemp -d /tmp/rg-compare-startup-XXXXXX)"
    trap 'rm -rf "$work"' EXIT
    cp "$build/bench/bench_startup_probe" "$build/bench/bench_empty_qt_window" "$work/"
    if [[ -n "${RG_BEFORE_BUILD:-}" ]]; then
        # A folder of its own: each probe's program folder holds its icon cache.
        mkdir "$work/before"
        cp "$RG_BEFORE_BUILD/bench/bench_startup_probe" "$work/before/"
    fi
    RG_STARTUP_WORK="$work" "$repo/tests/support/run-on-xvfb.sh" --screen 1920x1080x24 -- bash "$0"
    exit
fi
work=$RG_STARTUP_WORK

# painted PROGRAM: ms from its start to the "first-paint" line it prints, and
# its resident MB then.
painted() {
    python3 - "$1" "$work" <<'PYEOF'
import subprocess, sys, time
start = time.monotonic_ns()  # CLOCK_MONOTONIC, as the programs report
out = subprocess.run([sys.argv[1]], cwd=sys.argv[2], capture_output=True, text=True, timeout=60).stdout
line = next(l for l in out.splitlines() if l.startswith("first-paint "))
_, at, rss = line.split()[:3]
print("%.3f %.3f" % ((int(at) - start) / 1e6, int(rss) / 1024))
PYEOF
}
ours() { painted "$work/bench_startup_probe"; }
empty_window() { painted "$work/bench_empty_qt_window"; }
ours_ms() { ours | cut -d' ' -f1; }
before() { painted "$work/before/bench_startup_probe"; }

# The first run in the fresh folder renders every icon (a user's first start)
# and warms the file caches; the measured runs find the icon cache it kept.
echo "first start, no icon cache: yimingfang $(ours) (ms, MB)"
empty_window >/dev/null
ALT_NAMES="yimingfang empty-Qt-window" alternate_rounds "$runs" ours empty_window \
    "first painted frame, ms (goal <= 2.0x)" "resident MB at that moment (goal < 55 MB)"

if [[ -d "$work/before" ]]; then
    echo "first start of the earlier version, no icon cache: $(before) (ms, MB)"
    echo "the earlier version ($RG_BEFORE_BUILD) beside the empty window:"
    ALT_NAMES="earlier-yimingfang empty-Qt-window" alternate_rounds "$runs" before empty_window \
        "first painted frame, ms" "resident MB at that moment"
    echo "ours over the earlier version:"
    ALT_NAMES="yimingfang earlier-yimingfang" alternate_rounds "$runs" ours before \
        "first painted frame, ms" "resident MB at that moment"
fi

# mapped_ms COMMAND...: ms from starting COMMAND to its first window on screen;
# the program is ended after.
mapped_ms() {
    local t0 t1 pid
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$1 ended without a window" >&2
            return 1
        fi
        sleep 0.002
    done
    t1=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'
}
thunar_ms() { mapped_ms thunar --bulk-rename; }
krename_ms() { mapped_ms krename; }

for peer in thunar krename; do
    if ! command -v "$peer" >/dev/null; then
        echo "$peer: not installed, left out"
        continue
    fi
    if ! command -v xdotool >/dev/null; then
        echo "$peer: xdotool (to see its window) is not installed, left out"
        continue
    fi
    "${peer}_ms" >/dev/null # warm
    ALT_NAMES="yimingfang $peer" alternate_rounds "$runs" ours_ms "${peer}_ms" \
        "first window, ms (ours painted, $peer mapped; goal for thunar <= 1.0x)"
done
