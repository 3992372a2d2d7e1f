#!/usr/bin/env bash
# keyboard_only.sh BIN_DIR
# A whole session with the keyboard alone, on a virtual X display: two new orders through the
# menu access keys and Ctrl+A (with one wrong entry answered by its message), a status change
# with the arrow keys, a cancelled status change, the details, Save As by typing the name, and
# Beenden. The saved file, read back with zmr, shows what the keys did.
# Exit 0 when all went through, 1 when a step failed, 77 when Xvfb or xdotool is missing (or
# the platform theme that QT_QPA_PLATFORMTHEME asks for).
# For looking into a failure: ZELMORA_KEYBOARD_TRACE=1 names each step, ZELMORA_KEYBOARD_SHOT=
# FILE.png keeps the screen at the failure, ZELMORA_XLOG=FILE keeps the X server's log.
set -eEuo pipefail

bin=$(realpath "${1:-build/bin}")
if [ "${ZELMORA_KEYBOARD_INSIDE:-}" != 1 ]; then
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    # A theme asked for must be there: Qt would run without it and say nothing.
    if [ -n "${QT_QPA_PLATFORMTHEME:-}" ]; then
        plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
        [ -e "$plugins/platformthemes/libq$QT_QPA_PLATFORMTHEME.so" ] || {
            echo "skipped: the platform theme $QT_QPA_PLATFORMTHEME is not installed"
            exit 77
        }
    fi
    work=$(mktemp -d)
    display_server=
    trap '[ -z "$display_server" ] || kill "$display_server" 2>/dev/null || true
          wait 2>/dev/null || true; rm -rf "$work"' EXIT
    # shellcheck source=../support/virtual_display.sh
    . "$(dirname "$0")/../support/virtual_display.sh"
    start_virtual_display "$work" || { echo "keyboard_only: no virtual display" >&2; exit 1; }
    export ZELMORA_KEYBOARD_INSIDE=1 ZELMORA_KEYBOARD_WORK=$work
    status=0
    "$0" "$bin" || status=$?
    exit "$status"
fi

work=$ZELMORA_KEYBOARD_WORK
export HOME=$work/home XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset QT_SCALE_FACTOR
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
file=$work/orders.zmr
# A step that fails names itself, and never leaves the program running behind the test.
trap 'echo "keyboard_only: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR
trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true' EXIT

fail() {
    echo "keyboard_only: $*" >&2
    if [ -n "${ZELMORA_KEYBOARD_SHOT:-}" ] && command -v import >/dev/null; then
        import -window root "$ZELMORA_KEYBOARD_SHOT" 2>/dev/null || true
    fi
    [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
    exit 1
}

# The program's visible window with this title, waiting up to ten seconds for it.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.1
    done
    fail "no window \"$1\""
}

# Keys and texts into the window with this title, once it is there and has the focus.
send() {
    local title=$1 id
    shift
    [ -n "${ZELMORA_KEYBOARD_TRACE:-}" ] && echo "keys to \"$title\": $*" >&2
    id=$(window "$title")
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.2
    for k in "$@"; do
        case $k in
            type:*) xdotool type --delay 20 "${k#type:}" ;;
            *) xdotool key "$k" ;;
        esac
        sleep 0.25
    done
}

gone() {
    for _ in $(seq 100); do
        [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" stays open"
}

"$bin/zelmora" &
pid=$!
main="Unbenannt - Zelmora"

# An internal order from the menu: Alt+B, N; the type dialog opens on "Interner Auftrag".
send "$main" alt+b n
send "Auftragstyp wählen..." Return
# OK with an empty title: the message, answered with Enter, and the focus back in Titel.
send "Internen Auftrag eingeben..." Return
send "Falsche Eingabe..." Return
gone "Falsche Eingabe..."
send "Internen Auftrag eingeben..." type:Dach Tab type:K1 Tab type:5 Tab type:42 Return
gone "Internen Auftrag eingeben..."

# An external order by Ctrl+A; the arrow key moves to "Externer Auftrag".
send "$main" ctrl+a
send "Auftragstyp wählen..." Down Return
send "Externen Auftrag eingeben..." type:Zaun Tab type:K2 Tab type:3 Tab type:1200 Tab \
    type:Holzbau Return
gone "Externen Auftrag eingeben..."

# Home selects the top row (ID 1, the newest); Alt+B, S and an arrow key set "in Arbeit".
send "$main" Home alt+b s
send "Status ändern" Down Return
gone "Status ändern"
# Ctrl+M and Esc: cancelled, with its message.
send "$main" ctrl+m
send "Status ändern" Up Escape
send "Abgebrochen..." Return
gone "Abgebrochen..."

# The details by Alt+B, A, closed with Esc.
send "$main" alt+b a
send "Auftrag nach ID anzeigen" Escape
gone "Auftrag nach ID anzeigen"

# Save: the name typed into the file dialog, then Beenden by Alt+D, B.
send "$main" ctrl+s
send "Speichern unter" type:"$file" Return
window "orders.zmr - Zelmora" >/dev/null
send "orders.zmr - Zelmora" alt+d b
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Beenden did not end the program"
wait "$pid" || fail "the program ended with an error"
pid=

shown=$("$bin/zmr" show "$file") || fail "zmr cannot read the saved file"
echo "$shown"
expect() {
    grep -Eq "$1" <<<"$shown" || fail "the saved file lacks: $1"
}
expect '^ *0 .*Dach.*K1.* 5 .*vergeben'
expect '^ *1 .*Zaun.*K2.* 3 .*in Arbeit'
echo "keyboard_only: passed"
