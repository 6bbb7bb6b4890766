#!/usr/bin/env bash
# Every line end of a long LF page made CR LF through the notepad's menu,
# then Ctrl+Z, before and after a change: bench_line_ends built against the
# tree at BASE (a plain copy made with git archive, the benchmark's source
# copied in) and against this tree, each on an X server of its own, without
# a screen reader's AT-SPI bus and with the bus and a reader's listener that
# reads each event (this tree's atspi_reader_listener for both sides).
# Prints per page and side the best of RUNS (2) runs: how long the window's
# thread was held by the conversion and by its undo (with the listener,
# until it had read every event), and the thread's CPU, in ms.
#
#   bench/compare_line_ends.sh [BASE]   (default 2bac302, the component's
#                                        line-by-line conversion)
# PAGES (lines3m dates dates-ansi), JOBS build jobs (3); READER=0 leaves out
# the runs with the listener, READER=bus runs with the bus alone.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
base=${1:-2bac302}
after="${RG_RELEASE_BUILD:-$repo/build/release}"
before_tree="$repo/build/line-ends-before-src"
before="$repo/build/line-ends-before"
runs=${RUNS:-2}
for tool in Xvfb dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/packages.txt)"; exit 1; }
done

if [[ "$(cat "$before_tree/.base" 2>/dev/null)" != "$base" ]]; then
    rm -rf "$before_tree" "$before"
    mkdir -p "$before_tree"
    git -C "$repo" archive "$base" | tar -x -C "$before_tree"
    echo "$base" >"$before_tree/.base"
fi
cp "$repo/bench/bench_line_ends.cpp" "$before_tree/bench/"
if ! grep -q "add_executable(bench_line_ends " "$before_tree/bench/CMakeLists.txt"; then
    sed -n '/^# Every line end of a long page/,$p' "$repo/bench/CMakeLists.txt" >>"$before_tree/bench/CMakeLists.txt"
fi
CCACHE_BASEDIR="$before_tree" CCACHE_NOHASHDIR=true build_bench "$before_tree" "$before" bench_line_ends
build_bench "$repo" "$after" bench_line_ends
build_bench "$repo" "$after" atspi_reader_listener
export RG_READER_LISTENER="$after/bench/atspi_reader_listener"
echo "before: $base $(git -C "$repo" log -1 --format='%s' "$base" | cut -c1-90)"

# best BUILD PAGE [reader]: the best of the runs, field by field.
best() {
    local build=$1
    shift
    for _ in $(seq "$runs"); do
        "$build/bench/bench_line_ends" "$@" 2>/dev/null | sed -n 's/^#FIGURES //p'
    done | awk '
        NF == 4 { for (i = 1; i <= 4; ++i) if (!(i in b) || $i < b[i]) b[i] = $i; n++ }
        END { if (n) printf "%8.0f %8.0f %8.0f %8.0f", b[1], b[2], b[3], b[4]; else printf "%8s", "failed" }'
}

modes=("")
case "${READER:-1}" in
0) ;;
bus) modes+=(bus) ;;
*) modes+=(reader) ;;
esac
printf "%-16s %-7s %8s %8s %8s %8s\n" page side convert "(CPU)" "Ctrl+Z" "(CPU)"
for page in ${PAGES:-lines3m dates dates-ansi}; do
    for mode in "${modes[@]}"; do
        name="$page${mode:+/$mode}"
        printf "%-16s %-7s %s\n" "$name" before "$(best "$before" "$page" $mode)"
        printf "%-16s %-7s %s\n" "$name" now "$(best "$after" "$page" $mode)"
    done
done
