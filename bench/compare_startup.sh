#!/usr/bin/env bash
# Start-up of the main window beside an empty Qt 6 window, on one Xvfb server
# (xcb), in a release build: the time from starting the process to its first
# painted window, and the resident memory at that moment (median RSS, split
# into anonymous memory and mapped files). Each program runs
# $runs times, alternating, after one warm-up run each; prints the medians,
# the best runs and the ratio (ours / empty window).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
runs=${RUNS:-15}

build_bench "$repo" "$build" bench_startup_probe bench_empty_qt_window

# The probe keeps its files in a folder of its own (its program folder is the
# folder of the executable): copy it so no earlier settings file is read.
work="$(mktemp -d /tmp/rg-compare-startup-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$build/bench/bench_startup_probe" "$build/bench/bench_empty_qt_window" "$work/"

"$repo/tests/support/run-on-xvfb.sh" --screen 1920x1080x24 -- python3 - "$work" "$runs" <<'PYEOF'
import os, statistics, subprocess, sys, time
work, runs = sys.argv[1], int(sys.argv[2])
programs = {"yimingfang": os.path.join(work, "bench_startup_probe"),
            "empty Qt 6 window": os.path.join(work, "bench_empty_qt_window")}

def once(path):
    start = time.monotonic_ns()  # CLOCK_MONOTONIC, as the programs report
    out = subprocess.run([path], cwd=work, capture_output=True, text=True, timeout=60).stdout
    line = next(l for l in out.splitlines() if l.startswith("first-paint "))
    _, painted, rss, anon, mapped = line.split()[:5]
    return (int(painted) - start) / 1e6, int(rss) / 1024, int(anon) / 1024, int(mapped) / 1024

results = {name: [] for name in programs}
# The first run in the fresh folder renders every icon (a user's first
# start); it also warms the file caches. The measured runs find the icon
# cache it kept.
first = {name: once(path) for name, path in programs.items()}
for _ in range(runs):
    for name, path in programs.items():
        results[name].append(once(path))

print("%-18s %10s %8s %8s %9s %9s" % ("", "median ms", "best ms", "RSS MB", "anon MB", "file MB"))
for name, rows in results.items():
    median = lambda i: statistics.median(r[i] for r in rows)
    print("%-18s %10.1f %8.1f %8.1f %9.1f %9.1f" % (name, median(0), min(r[0] for r in rows), median(1),
                                                  median(2), median(3)))
print("first start, no icon cache: yimingfang %.1f ms, %.1f MB" % first["yimingfang"][:2])
ours = statistics.median(r[0] for r in results["yimingfang"])
peer = statistics.median(r[0] for r in results["empty Qt 6 window"])
print("ratio (yimingfang / empty Qt window): %.2fx  (%d runs each)" % (ours / peer, runs))
PYEOF
