#!/usr/bin/env bash
# Puts the program into the desktop's menu for this user only: a desktop
# entry in the user's applications folder and the icon in the user's icon
# theme folder. Nothing system-wide is written.
#   install-desktop-entry.sh /path/to/yimingfang
set -euo pipefail
if [[ $# -ne 1 || ! -x "$1" ]]; then
    echo "usage: $0 /path/to/yimingfang (an executable)" >&2
    exit 2
fi
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# A line break (or another control character) in the path would end the Exec
# line and start a key of its own, such as a second Exec.
if [[ "$exe" == *[[:cntrl:]]* ]]; then
    echo "$0: refusing a program path with a line break or control character" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
apps="$data/applications"
icons="$data/icons/hicolor/scalable/apps"
mkdir -p "$apps" "$icons"

# Whole files only: written beside the target, then renamed over it.
put() { # put TARGET < content
    local tmp
    tmp=$(mktemp "$1.XXXXXX")
    cat >"$tmp"
    chmod 644 "$tmp"
    mv -f "$tmp" "$1"
}

put "$icons/yimingfang.svg" <"$top/resources/desktop/yimingfang.svg"

# Exec quoting of freedesktop desktop entries: in double quotes, with
# '"', '`', '$' and '\' escaped; then the string escape doubles each '\'.
quoted=$(printf '%s' "$exe" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
put "$apps/yimingfang.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.4
Name=巧纶·易名坊
GenericName=批量文件改名
GenericName[en]=Batch file renamer
Comment=批量改名、文件筛选、文件归类和统计
Comment[en]=Rename files in bulk, filter, classify and count them
Exec="$quoted"
Icon=yimingfang
Terminal=false
Categories=Utility;FileTools;Qt;
StartupWMClass=yimingfang
ENTRY

if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
echo "installed $apps/yimingfang.desktop and $icons/yimingfang.svg"
