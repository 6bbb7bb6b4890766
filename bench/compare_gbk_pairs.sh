#!/usr/bin/env bash
# Every two-character GB2312 text (each ordered pair of its 7,445
# characters) through the UTF-8 check of unmarked text files, in this tree
# and as the check stood at an earlier commit, built from that commit in a
# git worktree this script makes and removes, with this measuring program
# put in. Prints how many read as UTF-8 on each side and which read as UTF-8
# here that read as GBK there (goal: none; the script then fails). Release
# builds.
#
#   bench/compare_gbk_pairs.sh [BASE]   BASE: the commit to compare with
#                                       (default e1e2cdc, the check before it
#                                       counted 4-byte sequences)
# JOBS build jobs (3).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BASE="${1:-e1e2cdc}"
BUILD="${RG_RELEASE_BUILD:-$ROOT/build/release}"
WORK="$(mktemp -d /tmp/rg-compare-gbk-pairs-XXXXXX)"
PEER="$WORK/peer"
cleanup() {
    git -C "$ROOT" worktree remove --force "$PEER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

git -C "$ROOT" worktree add --detach --quiet "$PEER" "$BASE"
echo "peer: $(git -C "$PEER" log -1 --format='%h %s' | cut -c1-100)"
# Both sides measure with this program; a tree older than it gets its target.
cp "$ROOT/bench/measure_gbk_pairs.cpp" "$PEER/bench/"
if ! grep -q 'measure_gbk_pairs' "$PEER/bench/CMakeLists.txt"; then
    printf '%s\n' 'add_executable(measure_gbk_pairs measure_gbk_pairs.cpp)' \
        'target_link_libraries(measure_gbk_pairs PRIVATE rg_options core)' >>"$PEER/bench/CMakeLists.txt"
fi
build_bench "$ROOT" "$BUILD" measure_gbk_pairs
# ccache finds what other checkouts built when paths are taken from the source.
CCACHE_BASEDIR="$PEER" CCACHE_NOHASHDIR=true build_bench "$PEER" "$WORK/peer-build" measure_gbk_pairs

echo "at $BASE:"
"$WORK/peer-build/bench/measure_gbk_pairs" "$WORK/peer.bits"
echo "here:"
"$BUILD/bench/measure_gbk_pairs" "$WORK/here.bits" "$WORK/peer.bits"
