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

# build_peer_bench BASE WORK TARGET...: checks out the commit BASE in a git
# worktree WORK/peer (removed by remove_peer) and builds the targets in the
# release build WORK/peer-build, so a bench runs side by side with itself as
# it stood at BASE. The files PEER_SOURCES names (paths from the top) are
# taken from this checkout first: a bench written since runs on the earlier code.
build_peer_bench() {
    local base=$1 work=$2 root file
    shift 2
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    git -C "$root" worktree add --detach --quiet "$work/peer" "$base"
    echo "peer: $(git -C "$work/peer" log -1 --format='%h %s' | cut -c1-100)"
    for file in ${PEER_SOURCES:-}; do
        cp "$root/$file" "$work/peer/$file"
    done
    # This checkout's bench list names probes written since: each needs its
    # source to configure, though only the targets asked for are built.
    if [[ " ${PEER_SOURCES:-} " == *" bench/CMakeLists.txt "* ]]; then
        for file in "$root"/bench/*.cpp; do
            [[ -e "$work/peer/bench/${file##*/}" ]] || cp "$file" "$work/peer/bench/"
        done
    fi
    # ccache finds what other checkouts built when paths are taken from the source.
    CCACHE_BASEDIR="$work/peer" CCACHE_NOHASHDIR=true build_bench "$work/peer" "$work/peer-build" "$@"
}

# remove_peer WORK: removes the worktree build_peer_bench made, if any.
remove_peer() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    [[ -d "$1/peer" ]] && git -C "$root" worktree remove --force "$1/peer" 2>/dev/null || true
}

# alternate_rounds ROUNDS OURS REFERENCE LABEL...: runs the commands (shell
# functions) OURS and REFERENCE in turn for ROUNDS rounds, the order swapped
# every round so that neither side always meets the machine first. Each call
# prints one line of figures where lower is better (ms, bytes), one per LABEL.
# Prints each round's 1-minute load average, the figures and the ratio
# ours / reference per label; then per label the best of each side and the
# median, lowest and highest of the per-round ratios. Leaves per label i the
# best figures in ALT_OURS[i] and ALT_REF[i] and the median ratio in
# ALT_RATIO[i]. ALT_NAMES="ours reference" renames the two sides in the print.
# BEST_OF=K makes each round K calls of each side, alternating, and takes per
# label the least of each side's K: a stall the machine adds to one call
# (another guest on the host, a disk's discard) then leaves the round's
# ratio alone, where the program's own cost is in every call.
alternate_rounds() {
    local rounds=$1 ours=$2 reference=$3
    shift 3
    local labels=("$@") names=(${ALT_NAMES:-ours reference})
    local table i j load a b as bs
    table="$(mktemp /tmp/rg-rounds-XXXXXX)"
    for ((i = 1; i <= rounds; ++i)); do
        load=$(cut -d' ' -f1 /proc/loadavg)
        as=() bs=()
        for ((j = 1; j <= ${BEST_OF:-1}; ++j)); do
            if (((i + j) % 2 == 0)); then
                as+=("$("$ours")")
                bs+=("$("$reference")")
            else
                bs+=("$("$reference")")
                as+=("$("$ours")")
            fi
        done
        a=$(least_per_column "${as[@]}")
        b=$(least_per_column "${bs[@]}")
        echo "$i $load | $a | $b" >>"$table"
    done
    python3 - "$table" "${names[0]}" "${names[1]}" "${labels[@]}" <<'PYEOF' >"$table.out"
import statistics, sys
path, ours_name, ref_name, labels = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
rounds = []
for line in open(path):
    head, a, b = line.split("|")
    number, load = head.split()
    rounds.append((int(number), float(load), [float(x) for x in a.split()], [float(x) for x in b.split()]))
for number, load, a, b in rounds:
    if len(a) != len(labels) or len(b) != len(labels):
        sys.exit("round %d: %d labels, figures %s | %s" % (number, len(labels), a, b))
width = max(len(l) for l in labels)
print("per round (%s / %s):" % (ours_name, ref_name))
for number, load, a, b in rounds:
    print("  round %2d  load %5.2f  " % (number, load) +
          "  ".join("%s %.4g/%.4g=%.2f" % (l, x, y, x / y) for l, x, y in zip(labels, a, b)))
print("%-*s %14s %14s %14s %8s %8s" % (width, "", "best " + ours_name, "best " + ref_name, "median ratio",
                                       "lowest", "highest"))
shell = []
for i, label in enumerate(labels):
    ratios = [r[2][i] / r[3][i] for r in rounds]
    best_a, best_b = min(r[2][i] for r in rounds), min(r[3][i] for r in rounds)
    median = statistics.median(ratios)
    print("%-*s %14.4g %14.4g %14.2f %8.2f %8.2f" % (width, label, best_a, best_b, median, min(ratios), max(ratios)))
    shell.append("ALT_OURS[%d]=%g; ALT_REF[%d]=%g; ALT_RATIO[%d]=%.4f" % (i, best_a, i, best_b, i, median))
loads = [r[1] for r in rounds]
print("load average (1 min) over the rounds: %.2f to %.2f" % (min(loads), max(loads)))
print("#SHELL " + "; ".join(shell))
PYEOF
    grep -v '^#SHELL ' "$table.out"
    ALT_OURS=() ALT_REF=() ALT_RATIO=()
    eval "$(sed -n 's/^#SHELL //p' "$table.out")"
    rm -f "$table" "$table.out"
}

# least_per_column LINE...: per column the least figure of the lines.
least_per_column() {
    python3 -c 'import sys; rows = [[float(x) for x in l.split()] for l in sys.argv[1:]]
print(" ".join("%g" % min(c) for c in zip(*rows)))' "$@"
}

# time_ms COMMAND...: the wall time in ms of one run of COMMAND (its output
# dropped).
time_ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'
}

# same_groups ROWS JDUPES: "yes (N groups)" when the MD5 rows (digest, tab,
# path per line) group the files as jdupes' output (groups of paths, a blank
# line after each) does, else "NO: ..." with both counts.
same_groups() {
    python3 - "$1" "$2" <<'PYEOF'
import sys
ours = {}
for line in open(sys.argv[1], encoding="utf-8"):
    md5, path = line.rstrip("\n").split("\t", 1)
    ours.setdefault(md5, set()).add(path)
theirs, group = [], set()
for line in open(sys.argv[2], encoding="utf-8"):
    line = line.rstrip("\n")
    if line:
        group.add(line)
    elif group:
        theirs.append(frozenset(group)); group = set()
if group:
    theirs.append(frozenset(group))
a = {frozenset(g) for g in ours.values()}
b = set(theirs)
print("yes (%d groups)" % len(a) if a == b else "NO: ours %d, jdupes %d groups" % (len(a), len(b)))
PYEOF
}
