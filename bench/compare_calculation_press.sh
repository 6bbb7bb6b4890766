#!/usr/bin/env bash
# One press of the notepad's calculation (Ctrl+A, F2 through the notepad
# window's command) on 4 MB pages, before and after a change, in one run:
# bench_calculation_press built against the tree at BASE (a plain copy made
# with git archive, the benchmark's source copied in) and against this tree,
# run in alternating rounds. Prints per page the thread's CPU for the press
# and the peak of resident memory it added, each round's ratio (now /
# before) and the load average. Then, unless SEARCH_SECONDS=0, the search
# for the costliest lines with the charge / CPU of each shape of line, and
# the same per line of pages of cheap shapes.
#
#   bench/compare_calculation_press.sh [BASE]   (default 3a9fa1c, before the
#                                                press was counted whole)
#   bench/compare_calculation_press.sh window [BASE]
#       the press on the real window: both trees' notepad window on Xvfb, the
#       keys sent by xdotool; each key's hold, answer and idle times.
#   bench/compare_calculation_press.sh program [COMMITS...]
#       the press in the real program's notepad, timed through the clipboard
#       it owns: compare_press_program.sh.
# RUNS rounds (3), SEARCH_SECONDS of search (60), JOBS build jobs (3).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
if [[ "${1:-}" == program ]]; then
    shift
    exec "$(dirname "$0")/compare_press_program.sh" "$@"
fi
mode=pages
if [[ "${1:-}" == window ]]; then
    mode=window
    shift
fi
base=${1:-3a9fa1c}
after="${RG_RELEASE_BUILD:-$repo/build/release}"
before_tree="$repo/build/press-before-src"
before="$repo/build/press-before"
runs=${RUNS:-3}

# A plain copy of the old tree (no worktree registered in the repository),
# with this tree's benchmarks and their targets.
if [[ "$(cat "$before_tree/.base" 2>/dev/null)" != "$base" ]]; then
    rm -rf "$before_tree" "$before"
    mkdir -p "$before_tree"
    git -C "$repo" archive "$base" | tar -x -C "$before_tree"
    echo "$base" >"$before_tree/.base"
fi
for source in bench_calculation_press.cpp press_window_probe.cpp; do
    cp "$repo/bench/$source" "$before_tree/bench/$source"
    target="${source%.cpp}"
    if ! grep -q "add_executable($target " "$before_tree/bench/CMakeLists.txt"; then
        printf 'add_executable(%s %s)\ntarget_link_libraries(%s PRIVATE rg_options notepad Qt6::Widgets)\n' \
            "$target" "$source" "$target" >>"$before_tree/bench/CMakeLists.txt"
    fi
done
CCACHE_BASEDIR="$before_tree" CCACHE_NOHASHDIR=true build_bench "$before_tree" "$before" bench_calculation_press \
    press_window_probe
build_bench "$repo" "$after" bench_calculation_press press_window_probe search_expression_costs
echo "before: $base $(git -C "$repo" log -1 --format='%s' "$base" | cut -c1-90)"

if [[ "$mode" == pages ]]; then
    # One press: "cpu_ms peak_mb" of a page.
    press() { # build page
        "$1/bench/bench_calculation_press" "$2" 2>/dev/null | sed -n 's/^#FIGURES //p'
    }
    for page in numbers sums words; do
        echo "== $page: $("$after/bench/bench_calculation_press" "$page" 2>/dev/null | grep -v '^#')"
        echo "   before: $("$before/bench/bench_calculation_press" "$page" 2>/dev/null | grep -v '^#')"
        now_side() { press "$after" "$page"; }
        before_side() { press "$before" "$page"; }
        ALT_NAMES="now before" alternate_rounds "$runs" now_side before_side "CPU (ms)" "peak (MB)"
    done
    if [[ "${SEARCH_SECONDS:-60}" != 0 ]]; then
        "$after/bench/search_expression_costs" pages
        "$after/bench/search_expression_costs" "${SEARCH_SECONDS:-60}"
    fi
    exit 0
fi

# The real window: Xvfb, the probe of each tree, xdotool.
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/packages.txt)"; exit 1; }
done
work="$(mktemp -d /tmp/rg-press-window-XXXXXX)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
probe=""
cleanup() {
    [[ -n "$probe" ]] && kill "$probe" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
for ((i = 0; i < 100; ++i)); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

python3 - "$work" <<'PYEOF'
import os, random, sys
work = sys.argv[1]
random.seed(1)
def page(name, lines):
    with open(os.path.join(work, name), "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\n" for line in lines))
page("numbers.txt", (str(random.randrange(10)) for _ in range(2000000)))
page("sums.txt", ("1+1" for _ in range(1000000)))
page("mixed.txt", (str(random.randrange(10)) if i % 2 else "word" for i in range(3000000)))
page("costly.txt", ["836.78^13701.749"] * 10 + ["12*3"] * 9990)
page("none.txt", ["abc", "1/0", "2^10000000"])
page("long.txt", [""])
sys.set_int_max_str_digits(0)
n = str(7 ** 106420)
page("results.txt", ["7^106420+0.008=%s.01(%s.008)" % (n, n)] * 3 + [""])
PYEOF

# run BUILD FILE KEYS...: the probe on FILE, each key (xdotool key names; a
# "type:TEXT" types TEXT) sent once the one before has been timed; prints
# the probe's line for each key.
run() {
    local build=$1 file=$2
    shift 2
    "$build/bench/press_window_probe" "$work/$file" >"$work/out" 2>/dev/null &
    probe=$!
    for ((i = 0; i < 600; ++i)); do
        grep -q '^ready' "$work/out" && break
        sleep 0.1
    done
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$probe" 2>/dev/null | head -1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    local seen=0 key
    for key in "$@"; do
        if [[ "$key" == type:* ]]; then
            xdotool type --delay 20 "${key#type:}"
        else
            xdotool key "$key"
        fi
        # Each key's line appears once the window is idle again.
        local want=$((seen + 1))
        [[ "$key" == type:* ]] && want=$((seen + ${#key} - 5))
        for ((i = 0; i < 1200; ++i)); do
            (($(grep -c '^key' "$work/out") >= want)) && break
            sleep 0.1
        done
        seen=$(grep -c '^key' "$work/out")
    done
    grep "^key" "$work/out" | sed "s/^/    /"
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    probe=""
}
for side in now before; do
    build=$after
    [[ $side == before ]] && build=$before
    echo "== $side"
    for page in numbers sums mixed costly none; do
        echo "  $page: Ctrl+A, F2"
        run "$build" "$page.txt" ctrl+a F2
    done
    echo "  a long result: \"=\" after 7^106420+0.008"
    run "$build" long.txt type:7^106420+0.008 equal
    echo "  a page of three long results: Enter after 2+2, then after x"
    run "$build" results.txt ctrl+End type:2+2 Return type:x Return
done
