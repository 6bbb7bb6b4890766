#!/usr/bin/env bash
# Ctrl+A, F2 and then Ctrl+Z in the real program's notepad, timed from
# outside the way a user feels it: how long the window leaves the X server's
# questions unanswered. The notepad is made the CLIPBOARD's owner (a
# character copied), and clipboard_answer_probe asks for the clipboard every
# 10 ms after the key: an owner answers only from its event loop.
#
# Builds yimingfang (Release) of this tree ("now", the working tree) and of
# each commit given (a plain copy made with git archive), and for each side
# and page: the program on an X server of its own with a fresh HOME and
# program folder, the page's folder typed into the path box and read, the
# page opened with "阅读", then Ctrl+A, F2, Ctrl+Z. Prints per page and side
# the longest time without an answer and when the window was idle again
# (the last answer slower than SLOW_MS; 0 when none was), after F2 and after
# Ctrl+Z, and how many of the page's first 24 lines hold a "=" after each.
#
#   bench/compare_press_program.sh [COMMITS...]
#       (default b00f55b f5bbd31^; also bench/compare_calculation_press.sh
#       program [COMMITS...])
# The pages: diary (10,000 dates, each followed by a line of notes), dates
# (300,000 lines, every fourth a date), sums (16,000 lines of 1+1
# alternating with x), tail (1,000 such lines below 60,000 plain ones),
# sheet30k, sheet120k, sheet600k (products, a note between each two, up to
# that size), cycle50k, cycle100k, cycle200k, cycle3m (1+2, then lines
# cycling 7 42 3.5 -8 n/a 2026 0.25 ok 1e3 19.99 x -0.5, up to that count).
# PAGES: the pages to press (default all, in that order); SIDES: "now"
# and commits, instead of now and COMMITS; CAP: seconds a key may hold the
# window before the program is killed and ">CAP s" said (120); SLOW_MS (100)
# and QUIET_MS (2000): an answer slower than SLOW_MS is the window still
# busy, QUIET_MS of prompt answers after the last one is idle; JOBS build
# jobs (3); RESULTS: a file the figures' rows are appended to; PERF: a
# folder where perf records the program during each F2 and Ctrl+Z
# (SIDE-PAGE-F2.data, SIDE-PAGE-Z.data; perf report -i FILE --no-children;
# perf is not among scripts/packages.txt); READER=1: a screen reader's
# AT-SPI bus up for each run (a session bus of its own with at-spi2-core's
# bus launcher, accessibility and screen reader on), the sides named
# "SIDE/reader" in the figures.
set -euo pipefail
. "$(dirname "$0")/compare_common.sh"

repo="$(cd "$(dirname "$0")/.." && pwd)"
all_pages="diary dates sums tail sheet30k sheet120k sheet600k cycle50k cycle100k cycle200k cycle3m"
pages=${PAGES:-$all_pages}
cap_ms=$((${CAP:-120} * 1000))
slow_ms=${SLOW_MS:-100}
quiet_ms=${QUIET_MS:-2000}
if [[ -n "${SIDES:-}" ]]; then
    read -r -a sides <<<"$SIDES"
elif [[ $# -gt 0 ]]; then
    sides=(now "$@")
else
    sides=(now b00f55b "f5bbd31^")
fi
for tool in Xvfb xdotool cc python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/packages.txt)"; exit 1; }
done
launcher=/usr/libexec/at-spi-bus-launcher
if [[ -n "${READER:-}" ]]; then
    command -v dbus-run-session >/dev/null && [[ -x $launcher ]] ||
        { echo "READER needs dbus and at-spi2-core (scripts/packages.txt)"; exit 1; }
fi

work="$(mktemp -d /tmp/rg-press-program-XXXXXX)"
results=${RESULTS:-$work/results}
program="" xvfb="" bus=""
stop_run() {
    if [[ -n "$program" ]]; then
        kill -9 "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    fi
    if [[ -n "$bus" ]]; then
        # The session bus, the launcher and the buses it started: one group.
        kill -- "-$bus" 2>/dev/null || true
        wait "$bus" 2>/dev/null || true
    fi
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    program="" xvfb="" bus=""
}
cleanup() {
    stop_run
    rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/probe" "$repo/bench/clipboard_answer_probe.c" -lX11
probe="$work/probe"

# The program of each side.
declare -A executable
for side in "${sides[@]}"; do
    if [[ $side == now ]]; then
        build="${RG_RELEASE_BUILD:-$repo/build/release}"
        build_bench "$repo" "$build" yimingfang
    else
        commit=$(git -C "$repo" rev-parse --short "$side^{commit}")
        tree="$repo/build/press-program/src-$commit"
        build="$repo/build/press-program/build-$commit"
        if [[ ! -f "$tree/.done" ]]; then
            rm -rf "$tree"
            mkdir -p "$tree"
            git -C "$repo" archive "$commit" | tar -x -C "$tree"
            touch "$tree/.done"
        fi
        CCACHE_BASEDIR="$tree" CCACHE_NOHASHDIR=true build_bench "$tree" "$build" yimingfang
        echo "$side: $commit $(git -C "$repo" log -1 --format='%s' "$commit" | cut -c1-100)"
    fi
    executable[$side]="$build/mainwindow/yimingfang"
done

# Each page in a folder of its own, so the list holds it alone.
python3 - "$work/pages" $pages <<'PYEOF'
import datetime, os, random, sys
root, names = sys.argv[1], sys.argv[2:]
notes = ["walked to the market and bought bread, apples and a bag of flour",
         "rain all afternoon; read by the window and wrote two long letters",
         "met the neighbours at the station, talked about the garden plans",
         "quiet day at home, fixed the shelf in the hall and cleaned the stove"]
def days():
    d = datetime.date(1990, 1, 1)
    while True:
        yield d.isoformat()
        d += datetime.timedelta(days=1)
def sheet(size):
    out, total = [], 0
    while total < size:
        value = "%d*%.2f" % (random.randrange(1, 20), random.uniform(1, 500))
        for line in (value, random.choice(["paid in cash", "see the receipt", "refund"])):
            out.append(line)
            total += len(line) + 1
    return out
cycle = "7 42 3.5 -8 n/a 2026 0.25 ok 1e3 19.99 x -0.5".split()
def make(name):
    random.seed(name) # the same page whichever others are made
    if name == "diary":
        date = days()
        return [line for _ in range(10000) for line in (next(date), random.choice(notes))]
    if name == "dates":
        date = days()
        return [next(date) if i % 4 == 0 else random.choice(notes)[:30] for i in range(300000)]
    if name == "sums":
        return ["1+1" if i % 2 == 0 else "x" for i in range(16000)]
    if name == "tail":
        return ["a plain line of text without any value" for _ in range(60000)] + \
               ["1+1" if i % 2 == 0 else "x" for i in range(1000)]
    if name.startswith("sheet"):
        return sheet(int(name[5:-1]) * 1000)
    if name.startswith("cycle"):
        count = int(name[5:-1]) * (1000000 if name.endswith("m") else 1000)
        return ["1+2"] + [cycle[i % len(cycle)] for i in range(count - 1)]
    sys.exit("no page " + name)
for name in names:
    os.makedirs(os.path.join(root, name))
    with open(os.path.join(root, name, name + ".txt"), "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\n" for line in make(name)))
PYEOF

# The main window's controls in its client area at its first size (1280 x
# 720 at scale 1 on the server's 96 dpi): the path box's end (a right click
# edits it), the list's first row and "阅读".
path_box_end=(430 112)
first_row=(700 191)
read_button=(1016 113)

say() { echo "    $*" >&2; }
# until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; false
# after SECONDS.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
window_named() { # TITLE-PREFIX: the first viewable window whose title starts so
    xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1
}
has_window() { [[ -n "$(window_named "$1")" ]]; }
read_over() { xdotool getwindowname "$1" | grep -q 读入结束; }
owned() { [[ $("$probe" owner) != 0x0 ]]; }
click_in() { # WINDOW X Y: a left (or $4) click at client X, Y of WINDOW
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click "${4:-1}"
}
# recording NAME COMMAND...: COMMAND, with perf recording the program
# meanwhile when PERF is set.
recording() {
    local name=$1 recorder=""
    shift
    if [[ -n "${PERF:-}" ]]; then
        mkdir -p "$PERF"
        perf record -q -F 499 -g -p "$program" -o "$PERF/$name.data" 2>/dev/null &
        recorder=$!
        sleep 0.5
    fi
    "$@"
    if [[ -n "$recorder" ]]; then
        kill -INT "$recorder" 2>/dev/null || true
        wait "$recorder" 2>/dev/null || true
    fi
}
# copy_first NOTEPAD: the page's first character copied, so the notepad
# owns the clipboard; false when it does not within 5 s (keys sent while a
# big page is still being shown may be lost).
copy_first() {
    click_in "$1" 550 325
    xdotool key ctrl+Home shift+Right ctrl+c
    until_ok 5 owned
}
# press KEY: "LONGEST IDLE" (ms) for KEY, or "cap cap".
press() {
    xdotool key "$1"
    local figures
    figures=$("$probe" watch "$(date +%s%N)" "$cap_ms" "$quiet_ms" "$slow_ms")
    if [[ $figures == cap* ]]; then
        echo "cap cap"
    else
        echo "${figures% *}"
    fi
}
# equals: how many of the page's first 24 lines hold a "=" (copied through
# the notepad, which stays the clipboard's owner).
equals() {
    xdotool key ctrl+Home
    xdotool key --repeat 24 --delay 0 shift+Down
    xdotool key ctrl+c
    sleep 0.3
    "$probe" text 20000 | grep -c = || true
}
shot() { # NAME: the screen's picture for a failed step
    "$probe" shot "$work/$1.ppm" && cp "$work/$1.ppm" "/tmp/rg-press-program-$1.ppm" &&
        say "see /tmp/rg-press-program-$1.ppm"
}

# run SIDE PAGE: one program, one page; appends "PAGE SIDE F2 F2-IDLE Z Z-IDLE
# EQUALS-AFTER-F2 EQUALS-AFTER-Z" (ms, "cap" or "-") to the results.
run() {
    local side=$1 page=$2 home="$work/home" folder="$work/program"
    local f2="- -" z="- -" after_f2=- after_z=- fails="-"
    rm -rf "$home" "$folder"
    mkdir -p "$home/.config" "$home/.local/share" "$home/runtime" "$folder"
    chmod 700 "$home/runtime"
    ln "${executable[$side]}" "$folder/yimingfang" 2>/dev/null || cp "${executable[$side]}" "$folder/yimingfang"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    until_ok 20 test -s "$work/display" || { say "no X server"; return 1; }
    export DISPLAY=":$(head -1 "$work/display")"
    : >"$work/display"
    local session=()
    if [[ -n "${READER:-}" ]]; then
        # A session of its own (setsid: the group to end), its bus's
        # address written out, the launcher in it until the run ends.
        setsid dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1"; exec "$2" --a11y=1 --screen-reader=1' \
            _ "$work/bus" "$launcher" >"$work/bus.log" 2>&1 &
        bus=$!
        until_ok 20 test -s "$work/bus" || { say "no accessibility bus"; return 1; }
        session=(DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")")
        : >"$work/bus"
    fi
    (cd "$folder" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb "${session[@]}" ./yimingfang >"$work/program.log" 2>&1) &
    program=$!
    local main notepad
    fails="no main window"
    until_ok 60 has_window '巧纶·易名坊' && main=$(window_named '巧纶·易名坊') && fails="read" &&
        click_in "$main" "${path_box_end[@]}" 3 && sleep 0.3 && xdotool key ctrl+a &&
        xdotool type --delay 10 "$work/pages/$page" && xdotool key Return &&
        until_ok 60 read_over "$main" && fails="no notepad" &&
        click_in "$main" "${first_row[@]}" && sleep 0.3 && click_in "$main" "${read_button[@]}" &&
        until_ok $((cap_ms / 1000)) has_window '巧纶·多标签记事本' &&
        notepad=$(window_named '巧纶·多标签记事本') && fails="no clipboard" &&
        until_ok $((cap_ms / 1000)) copy_first "$notepad" && fails="-"
    if [[ $fails != - ]]; then
        say "$side $page: $fails"
        shot "$(echo "$side" | tr -c 'a-z0-9\n' _)-$page"
    else
        # The page shown and selected whole before the press.
        "$probe" watch "$(date +%s%N)" "$cap_ms" 1000 "$slow_ms" >/dev/null
        xdotool key ctrl+a
        "$probe" watch "$(date +%s%N)" "$cap_ms" 1000 "$slow_ms" >/dev/null
        local name
        name="$(echo "$side" | tr -c 'a-z0-9\n' _)-$page"
        recording "$name-F2" press F2 >"$work/figures"
        f2=$(cat "$work/figures")
        if [[ $f2 != cap* ]]; then
            after_f2=$(equals)
            recording "$name-Z" press ctrl+z >"$work/figures"
            z=$(cat "$work/figures")
            [[ $z == cap* ]] || after_z=$(equals)
        fi
    fi
    stop_run
    echo "$page $side${READER:+/reader} $f2 $z $after_f2 $after_z" >>"$results"
    say "$side $page: F2 $f2, Ctrl+Z $z (longest, idle ms), = in the first 24 lines $after_f2 / $after_z"
}

for side in "${sides[@]}"; do
    echo "== $side"
    for page in $pages; do
        run "$side" "$page" || stop_run
    done
done

# One table per page.
python3 - "$results" "$work/pages" "${CAP:-120}" "$pages" <<'PYEOF'
import os, sys
path, folder, cap, pages = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split()
rows = {}
for line in open(path):
    f = line.split()
    if len(f) == 8:
        rows.setdefault(f[0], []).append(f[1:])
def shown(x):
    if x.startswith("cap"):
        return ">%s s" % cap
    if x == "-":
        return "-"
    ms = float(x)
    return "%.0f ms" % ms if ms < 1000 else "%.1f s" % (ms / 1000)
for page in pages:
    if page not in rows:
        continue
    text = os.path.join(folder, page, page + ".txt")
    size = os.path.getsize(text)
    lines = sum(1 for _ in open(text, encoding="utf-8"))
    print("\n%s (%d lines, %.0f KB)" % (page, lines, size / 1000))
    print("  %-10s %14s %10s %14s %10s %8s" % ("side", "F2 unanswered", "idle", "Z unanswered", "idle", "= F2/Z"))
    for side, f2, f2idle, z, zidle, ef2, ez in rows[page]:
        print("  %-10s %14s %10s %14s %10s %8s" % (side, shown(f2), shown(f2idle), shown(z), shown(zidle),
                                                     ef2 + "/" + ez))
PYEOF
