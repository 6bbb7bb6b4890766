# Shared by the compare_*.sh scripts (sourced, not run).

# best_of JSON NAME [FIELD]: the best real time (or FIELD, such as cpu_time;
# ms as the benchmark reports it) of the repetitions of benchmark NAME in a
# Google Benchmark JSON file.
best_of() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/best_of_runs.py" "$@"
}

# ratio A B: A / B with two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# best_ms COMMAND...: the best wall time in ms of $runs runs of COMMAND (its
# output dropped), after one run to warm the caches.
best_ms() {
    local best="" t0 t1 ms
    "$@" >/dev/null
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
        if [[ -z "$best" ]] || awk -v x="$ms" -v y="$best" 'BEGIN { exit !(x < y) }'; then best=$ms; fi
    done
    echo "$best"
}

# make_listing_tree DIR: 200 folders of 1,000 files, sizes 0..199 bytes,
# varied modification times.
make_listing_tree() {
    python3 - "$1" <<'PYEOF'
import os, sys
root = sys.argv[1]
data = b"x" * 256
for f in range(200):
    folder = os.path.join(root, "folder_%d" % f)
    os.makedirs(folder)
    for i in range(1000):
        path = os.path.join(folder, "file_%d.dat" % i)
        with open(path, "wb") as out:
            out.write(data[: i % 200])
        os.utime(path, (1600000000 + i, 1500000000 + f * 1000 + i))
PYEOF
}

# build_bench SOURCE BUILD TARGET...: builds the targets in the release build
# BUILD of SOURCE (3 jobs, or $JOBS), configuring it first when it is new or
# has the benchmarks turned off (scripts/setup.sh builds the program alone
# there). The build's output is shown only when it fails.
build_bench() {
    local source=$1 build=$2
    shift 2
    if [[ ! -f "$build/build.ninja" ]] || grep -q '^RG_BUILD_BENCH:BOOL=OFF' "$build/CMakeCache.txt"; then
        cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRG_BUILD_TESTS=OFF -DRG_BUILD_BENCH=ON \
            >/dev/null
    fi
    cmake --build "$build" -j "${JOBS:-3}" --target "$@" >"$build/$1.log" || { cat "$build/$1.log"; exit 1; }
}
