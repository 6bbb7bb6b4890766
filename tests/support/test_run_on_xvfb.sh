#!/usr/bin/env bash
# run-on-xvfb.sh ends its server when the command is done, also a server that
# ignores TERM: an "Xvfb" first on PATH that reports a display, ignores TERM
# and sleeps on must be gone once the script returns, and the script must
# return (a bound, not a hang, when it does not).
#   test_run_on_xvfb.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d /tmp/rg-run-on-xvfb-XXXXXX)
server=""
finish() {
    [[ -n "$server" ]] && kill -9 "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/Xvfb" <<SCRIPT
#!/bin/sh
trap '' TERM
echo \$\$ > '$work/pid'
echo 99 >&3
exec 3>&-
exec sleep 100000
SCRIPT
chmod +x "$work/Xvfb"

status=0
PATH="$work:$PATH" timeout -s KILL 60 "$src/tests/support/run-on-xvfb.sh" -- sh -c 'test "$DISPLAY" = :99' || status=$?
[[ -s "$work/pid" ]] || fail "the fake server did not start"
server=$(cat "$work/pid")
[[ $status -ne 137 ]] || fail "run-on-xvfb.sh waited on a server that ignores TERM"
[[ $status -eq 0 ]] || fail "the command did not run on the fake server's display (status $status)"
state=$(awk '{print $3}' "/proc/$server/stat" 2>/dev/null || true)
[[ -z "$state" || "$state" == Z ]] || fail "the server outlived the script"
server=""
echo "ok"
