#!/usr/bin/env bash
# The desktop-menu install step: the entry and icon land in the user's data
# folder only, under the program's own id, and the Exec line quotes a path
# with spaces, '$' and '"' as freedesktop desktop entries want them quoted.
#   test_desktop_entry.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d /tmp/rg-desktop-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"
program="$work/my \$apps/\"q\"/yimingfang"
mkdir -p "$(dirname "$program")"
cp /bin/true "$program"

"$src/scripts/install-desktop-entry.sh" "$program" >/dev/null
entry="$XDG_DATA_HOME/applications/yimingfang.desktop"
icon="$XDG_DATA_HOME/icons/hicolor/scalable/apps/yimingfang.svg"
[[ -f "$entry" ]] || fail "no entry at $entry"
cmp -s "$icon" "$src/resources/desktop/yimingfang.svg" || fail "icon not installed at $icon"
[[ ! -e "$XDG_DATA_HOME/applications/yimingfang-notepad.desktop" ]] || fail "the notepad's entry is the notepad's business"
grep -qx 'Exec="'"$work"'/my \\\\$apps/\\\\"q\\\\"/yimingfang"' "$entry" || fail "Exec: $(grep ^Exec= "$entry")"
for line in '[Desktop Entry]' 'Type=Application' 'Name=巧纶·易名坊' 'Icon=yimingfang' 'Terminal=false'; do
    grep -qxF "$line" "$entry" || fail "missing: $line"
done
# Nothing outside the data folder, and no temporary files left beside the targets.
extra=$(find "$HOME" -type f ! -path "$XDG_DATA_HOME/*")
[[ -z "$extra" ]] || fail "written outside the data folder: $extra"
[[ $(find "$XDG_DATA_HOME" -type f -name '*.??????' | wc -l) -eq 0 ]] || fail "temporary files left"
# Installing again replaces the files in place.
"$src/scripts/install-desktop-entry.sh" "$program" >/dev/null
[[ $(grep -c '^Exec=' "$entry") -eq 1 ]] || fail "entry doubled"
# The validator is in scripts/packages.txt: a missing one is a failure, not a pass.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (apt-get install desktop-file-utils)"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(grep ^Version= "$entry")"
# A line break in the program's path is refused: it would inject keys (a
# second Exec) into the entry.
evil="$work/a
Exec=/bin/sh -c touch\\ $work/pwned
b/yimingfang"
mkdir -p "$(dirname "$evil")"
cp /bin/true "$evil"
rm -f "$entry"
if "$src/scripts/install-desktop-entry.sh" "$evil" >/dev/null 2>&1; then fail "a path with a line break was installed"; fi
[[ ! -e "$entry" ]] || fail "an entry was written for a path with a line break"
echo "desktop entry ok"
