#!/usr/bin/env bash
# A listing of 100,000 files in one folder (with details, as the reader
# lists) on an ext4 disk made with 128-byte inodes, which keeps no birth
# times (each entry's generation is read in their place), and on one made
# with 256-byte inodes, which keeps them; side by side with the same
# listing as it stood at an earlier commit (f1ebb3b unless BASE says
# otherwise), alternating round by round. Each figure is the median of
# RG_LISTINGS (5) listings in ms, after one to warm the caches.
#
# Mounts its images through loop devices, so it runs as root; the mounts
# live in a mount namespace of its own (unshare --mount).
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${RG_RELEASE_BUILD:-$repo/build/release}"
base="${BASE:-f1ebb3b}"
rounds=${RUNS:-5}

if [[ "${1:-}" == --inside ]]; then
    work=$2
    for bytes in 128 256; do
        mkdir -p "$work/disk$bytes"
        truncate -s 1G "$work/disk$bytes.img"
        mkfs.ext4 -q -F -I "$bytes" -N 120000 "$work/disk$bytes.img"
        mount -t ext4 -o loop "$work/disk$bytes.img" "$work/disk$bytes"
        python3 - "$work/disk$bytes/files" <<'PYEOF'
import os, sys
os.makedirs(sys.argv[1])
for i in range(100000):
    open(os.path.join(sys.argv[1], "file_%d.dat" % i), "wb").close()
PYEOF
    done
    sync
    folders=("$work/disk128/files" "$work/disk256/files")
    ours() { "$build/bench/list_generations_probe" "${folders[@]}"; }
    reference() { "$work/peer-build/bench/list_generations_probe" "${folders[@]}"; }
    echo "load average now $(cut -d' ' -f1-3 /proc/loadavg)"
    ALT_NAMES="ours $base" alternate_rounds "$rounds" ours reference \
        "100,000 files, 128-byte inodes (no birth times)" "100,000 files, 256-byte inodes"
    exit 0
fi

[[ "$(id -u)" == 0 ]] || { echo "mounts loop devices: run as root" >&2; exit 1; }
work="$(mktemp -d "${DISK_DIR:-$repo/build}/rg-compare-generations-XXXXXX")"
trap 'remove_peer "$work"; rm -rf "$work"' EXIT
build_bench "$repo" "$build" list_generations_probe
PEER_SOURCES="bench/CMakeLists.txt bench/list_generations_probe.cpp" build_peer_bench "$base" "$work" \
    list_generations_probe
unshare --mount --propagation private "$0" --inside "$work"
