#!/usr/bin/env bash
# Runs a command on a private X server: starts Xvfb on a free display (it
# picks the number itself), points DISPLAY and the xcb platform at it, gives
# the command a temporary home and XDG folders, and stops the server after.
#   run-on-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] [--dpi N] [--] command [args...]
set -euo pipefail

screen=2560x1440x24
dpi=96
while [[ $# -gt 0 ]]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --dpi) dpi=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [--screen WxHxD] [--dpi N] [--] command [args...]" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is missing: apt-get install xvfb xauth" >&2
    exit 1
fi

work=$(mktemp -d /tmp/rg-xvfb-XXXXXX)
xvfb_pid=""
# Whether the server runs still (an ended one stays a zombie until waited for).
server_lives() {
    local pid comm state
    read -r pid comm state _ 2>/dev/null <"/proc/$xvfb_pid/stat" || return 1
    [[ -n "$state" && "$state" != Z ]]
}
# The server gets a few seconds to go after TERM, then KILL: a server that
# ignores TERM must not keep the test waiting.
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        # Bounded by the clock, not by a count of rounds: on a loaded machine
        # each round can take far longer than its sleep.
        local deadline=$((SECONDS + 5))
        while server_lives && ((SECONDS < deadline)); do
            sleep 0.05
        done
        kill -9 "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Xvfb writes the display number once it accepts connections.
start_deadline=$((SECONDS + 30))
while ((SECONDS < start_deadline)); do
    [[ -s "$work/display" ]] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.02
done
display=$(tr -d '[:space:]' <"$work/display")
if [[ -z "$display" ]]; then
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/runtime"
chmod 700 "$work/runtime"
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
"$@"
