#!/usr/bin/env bash
# A folder moved from the disk to a tmpfs, side by side with the same move
# as it stood at an earlier commit (b8c4b6c unless BASE says otherwise),
# alternating round by round: the source's removal (from the copy's claim of
# the target name to the end), the whole move and the program's CPU time
# (user and system) over the whole move, in ms, for 20,000 small files in
# one folder and for 3,312 entries (12 folders of 275 files). Each
# round moves a tree made anew and written to the disk first (sync), as a
# user's files are (SYNC=0: straight from the page cache, where the calls
# count more than the disk). The tmpfs is /dev/shm unless TMPFS_DIR names
# another.
#
# The probes run at a real-time priority (chrt -f 1; PRIORITY=0 runs them as
# any program). On a disk mounted with `discard` and without a journal each
# unlink waits for its discard, so the removal sleeps once per file; with
# every core busy (other builds) each wake-up then waits out a slice of
# whatever runs there, 20,000 times: 40 s where the same removal takes 5 s
# when a core is free, whichever build it is. The priority takes that wait,
# which is the machine's and not the program's, out of the figures.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
base="${BASE:-b8c4b6c}"
rounds=${RUNS:-5}
# Each round's figure per side is the least of five moves: on a machine
# shared with other guests one move in a few pays a stall of its own (its
# CPU time up by half), on either side, and a disk that discards what each
# unlink frees answers that discard in its own time.
export BEST_OF=${BEST_OF:-5}

work="$(mktemp -d "${DISK_DIR:-$repo/build}/rg-compare-move-XXXXXX")"
away="$(mktemp -d "${TMPFS_DIR:-/dev/shm}/rg-compare-move-XXXXXX")"
# The peer's worktree goes first: its removal looks for it in $work.
trap 'remove_peer "$work"; rm -rf "$work" "$away"' EXIT
[[ "$(stat -f -c %T "$away")" == tmpfs ]] || { echo "$away is no tmpfs" >&2; exit 1; }
[[ "$(stat -c %d "$work")" != "$(stat -c %d "$away")" ]] || { echo "one file system" >&2; exit 1; }

build_bench "$repo" "$build" move_removal_probe
PEER_SOURCES="bench/CMakeLists.txt bench/move_removal_probe.cpp" build_peer_bench "$base" "$work" move_removal_probe

# make_tree DIR FOLDERS FILES: FILES files of 11 bytes in DIR itself (FOLDERS
# 0) or in each of FOLDERS folders in it, written to the disk.
make_tree() {
    python3 - "$@" <<'PYEOF'
import os, sys
top, folders, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(top)
for f in range(max(folders, 1)):
    folder = os.path.join(top, "folder_%d" % f) if folders else top
    os.makedirs(folder, exist_ok=True)
    for i in range(files):
        with open(os.path.join(folder, "file_%d.txt" % i), "wb") as out:
            out.write(b"hello world")
PYEOF
    if [[ "${SYNC:-1}" == 1 ]]; then sync; fi
}

run=()
if [[ "${PRIORITY:-1}" != 0 ]]; then
    chrt -f 1 true 2>/dev/null || { echo "chrt -f 1 is refused here: PRIORITY=0 runs without it" >&2; exit 1; }
    run=(chrt -f 1)
fi
echo "probes run ${run[*]:-at the usual priority}; load average now $(cut -d' ' -f1-3 /proc/loadavg)"

# move PROBE: one round's six figures with PROBE.
move() {
    local probe=$1 flat deep
    rm -rf "$work/flat" "$work/deep" "$away/flat" "$away/deep"
    make_tree "$work/flat" 0 20000
    flat=$("${run[@]}" "$probe" "$work/flat" "$away/flat")
    make_tree "$work/deep" 12 275
    deep=$("${run[@]}" "$probe" "$work/deep" "$away/deep")
    rm -rf "$away/flat" "$away/deep"
    echo "$flat $deep"
}
ours() { move "$build/bench/move_removal_probe"; }
reference() { move "$work/peer-build/bench/move_removal_probe"; }

ALT_NAMES="ours $base" alternate_rounds "$rounds" ours reference \
    "removal, 20,000 files (target <= 1.3)" "whole move, 20,000 files" "CPU of the move, 20,000 files" \
    "removal, 3,312 entries" "whole move, 3,312 entries" "CPU of the move, 3,312 entries"
