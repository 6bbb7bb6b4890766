#!/usr/bin/env bash
# The fetched news icon's path from its bytes to the shown picture, before
# and after a change, in one run: the same bench_news_icon source built
# against the tree at BASE (default: before the program stopped reading the
# icon itself) and against this tree, run in alternating rounds. Prints the
# wall time of a plain icon (what the user waits for), the program's own CPU
# for it (the helper's not counted), the same two for an icon of 10,000
# unclosed "url(#" references, and the plain icon drawn in process (the
# floor). CONFIG=asan builds both sides as the sanitizer test build instead
# of a release one.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
base=${BASE:-eaee806}
config=${CONFIG:-release}
# Each side builds in build/$config of its own tree, with ccache's base
# folder at that tree, so what an earlier build of either compiled is reused.
after="$repo/build/$config"
before_tree="$repo/build/news-icon-before-src"
before="$before_tree/build/$config"
runs=${RUNS:-3}

build() { # source tree, build dir
    local flags=(-DCMAKE_BUILD_TYPE=Release)
    [[ "$config" == asan ]] && flags=(-DCMAKE_BUILD_TYPE=Debug -DRG_SANITIZE=ON)
    export CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=true
    if [[ ! -f "$2/build.ninja" ]]; then
        cmake -S "$1" -B "$2" -G Ninja "${flags[@]}" -DRG_BUILD_BENCH=ON >/dev/null
    fi
    cmake --build "$2" -j "${JOBS:-3}" --target bench_news_icon >"$2/bench_news_icon.log" ||
        { cat "$2/bench_news_icon.log"; exit 1; }
}

# A plain copy of the old tree (no worktree registered in the repository),
# given this benchmark.
if [[ "$(cat "$before_tree/.base" 2>/dev/null)" != "$base" ]]; then
    rm -rf "$before_tree" "$before"
    mkdir -p "$before_tree"
    git -C "$repo" archive "$base" | tar -x -C "$before_tree"
    echo "$base" >"$before_tree/.base"
fi
cp "$repo/bench/bench_news_icon.cpp" "$before_tree/bench/bench_news_icon.cpp"
if ! grep -q bench_news_icon "$before_tree/bench/CMakeLists.txt"; then
    sed -n '/^# The fetched news icon from its bytes/,$p' "$repo/bench/CMakeLists.txt" >>"$before_tree/bench/CMakeLists.txt"
fi
build "$before_tree" "$before"
build "$repo" "$after"

json="$(mktemp /tmp/rg-compare-news-icon-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
# figures BUILD: one run of the bench of BUILD, its figures in the order of
# the labels below (ms).
figures() {
    "$1/bench/bench_news_icon" --benchmark_format=json >"$json" 2>/dev/null
    python3 - "$json" <<'PYEOF'
import json, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
def best(prefix, field):
    return min(b[field] for b in data if b["run_name"].startswith(prefix))
out = []
for which in ("plain:0/", "references:1/"):
    name = "BM_NewsIconToPicture/" + which
    out += [best(name, "real_time"), best(name, "cpu_time")]
out.append(best("BM_NewsIconDrawnInProcess", "real_time"))
print(" ".join("%.4f" % x for x in out))
PYEOF
}
after_figures() { figures "$after"; }
before_figures() { figures "$before"; }

labels=("plain icon: bytes to picture, wall (ms)" "plain icon: the program's own CPU (ms)"
        "10,000 url(# references: wall (ms)" "10,000 url(# references: the program's own CPU (ms)"
        "plain icon drawn in process, the floor (ms)")
echo "news icon ($config): this tree (after) beside $base (before), alternating"
ALT_NAMES="after before" alternate_rounds "$runs" after_figures before_figures "${labels[@]}"
