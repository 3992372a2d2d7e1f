#!/usr/bin/env bash
# wayland_native.sh BIN_DIR [LOCK_KEYS_TEST]
# The program as a native Wayland client (QT_QPA_PLATFORM=wayland, as a user may force it, or
# where a session offers no X11) in a Weston compositor nested in a virtual X display.
# Qt draws the title bars there, with a maximize button also on fixed-size dialogs. For the
# type dialog, an entry dialog, its message box, About (each opened by keys) and the question
# on closing with an unsaved order: its maximize button is clicked (the dialog fills the
# screen), clicked again (it is back at its size), and the dialog is answered by keys; the
# program has to live through it and end as asked. Two of them are answered while they fill
# the screen. LOCK_KEYS_TEST, a test program, then runs in the same compositor: the lock-key
# panes under key presses from the X display, which Weston passes on as from a keyboard.
# Exit 0 when all held, 1 when not, 77 when Xvfb, xdotool, weston or Qt's Wayland plugin is
# missing. ZELMORA_WAYLAND_SHOT=FILE.png keeps the screen at a failure.
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
lock_keys_test=${2:-}
# shellcheck source=../support/nested_weston.sh
. "$(dirname "$0")/../support/nested_weston.sh"
require_nested_weston weston-debug

work=$(mktemp -d)
chmod 700 "$work"
display_server=
compositor=
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null
      [ -z "$compositor" ] || kill "$compositor" 2>/dev/null
      [ -z "$display_server" ] || kill "$display_server" 2>/dev/null
      wait 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/virtual_display.sh
. "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display "$work" || exit 1

fail() {
    echo "wayland_native: $*" >&2
    if [ -n "${ZELMORA_WAYLAND_SHOT:-}" ] && command -v import >/dev/null; then
        import -window root "$ZELMORA_WAYLAND_SHOT" 2>/dev/null || true
    fi
    [ ! -s "$work/program.log" ] || sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

export XDG_RUNTIME_DIR=$work HOME=$work/home XDG_CONFIG_HOME=$work/config LANG=C.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# No panel (its launcher would take a stray click), no idle lock in a long run.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
INI
output_width=1000
socket=zelmora-wayland
start_nested_weston "$work" "$socket" --width=$output_width --height=700 \
    --config="$work/weston.ini" --debug ||
    { cat "$work/weston.log" >&2; fail "weston did not start"; }
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
# Under the sanitizers: Mesa's driver, which Qt's Wayland plugin loads for its title bars, is
# unloaded before the leak report, and its leaks are told by their callers (and suppressed)
# only with the full unwinder.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
unset QT_SCALE_FACTOR QT_WAYLAND_DISABLE_WINDOWDECORATION
# Keys go to the compositor's window wherever the pointer is.
weston_window=
for _ in $(seq 100); do
    weston_window=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1) || true
    [ -n "$weston_window" ] && break
    sleep 0.1
done
[ -n "$weston_window" ] || fail "no window of weston on the X display"
xdotool windowfocus --sync "$weston_window"

# "X0 Y0 X1 Y1" of the window with this title on the compositor's screen (Qt's title bar
# included), from Weston's own account of its scene; empty while there is none.
view() {
    timeout 10 weston-debug scene-graph 2>/dev/null |
        awk -v title="top-level window '$1' of " '
            index($0, title) { found = 1; next }
            found && /position:/ { gsub(/[(),>-]/, " "); print $2, $3, $4, $5; exit }'
}

# The surface ID of the open menu, empty while none is open.
popup() {
    timeout 10 weston-debug scene-graph 2>/dev/null |
        sed -n 's/.*role xdg_popup, PID [0-9]*, surface ID \([0-9]*\).*/\1/p' | head -n 1
}

# Waits until a menu is open.
wait_menu() {
    for _ in $(seq 150); do
        alive "while waiting for a menu"
        [ -n "$(popup)" ] && return 0
        sleep 0.1
    done
    fail "no menu opened"
}

alive() {
    if ! kill -0 "$pid" 2>/dev/null; then
        local status=0
        wait "$pid" || status=$?
        pid=
        fail "the program ended (status $status) $1"
    fi
}

# Waits until the window with this title is at the given place ("X0 Y0 X1 Y1", or "any").
wait_view() {
    local at
    for _ in $(seq 150); do
        alive "while waiting for \"$1\""
        at=$(view "$1")
        if [ -n "$at" ] && { [ "$2" = any ] || [ "$at" = "$2" ]; }; then
            echo "$at"
            return 0
        fi
        sleep 0.1
    done
    fail "\"$1\" is not at ${2/any/the screen} (at: ${at:-nowhere})"
}

# Waits until the window with this title is gone, and then a moment for Weston to hand the
# keyboard to the window below.
gone() {
    for _ in $(seq 150); do
        alive "while \"$1\" closes"
        if [ -z "$(view "$1")" ]; then
            sleep 1.5
            return 0
        fi
        sleep 0.1
    done
    fail "\"$1\" stays open"
}

# A click at X,Y of the compositor's screen. Weston's X11 window takes the pointer's place as
# it enters and only its movements afterwards: the pointer comes in from outside.
click() {
    xdotool mousemove 1200 850
    sleep 0.2
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click 1
}

# Drags the window's lower right corner (Qt's frame, 3 pixels wide) 60 pixels down and right.
drag_corner() {
    local x0 y0 x1 y1
    read -r x0 y0 x1 y1 <<<"$1"
    xdotool mousemove 1200 850
    sleep 0.2
    xdotool mousemove $((x1 - 2)) $((y1 - 2))
    sleep 0.3
    xdotool mousedown 1
    for _ in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 10 10
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
}

# Gives the window with this title the keyboard by a click on its title bar: under load
# Weston may leave it elsewhere once a dialog above it is gone.
focus_window() {
    local x0 y0 x1 y1
    read -r x0 y0 x1 y1 <<<"$(wait_view "$1" any)"
    click $((x0 + 60)) $((y0 + 15))
    sleep 0.5
}

keys() {
    for k in "$@"; do
        case $k in
            type:*) xdotool type --delay 20 "${k#type:}" ;;
            *) xdotool key "$k" ;;
        esac
        sleep 0.25
    done
}

# Qt's title bar is 30 pixels high; its maximize button is the second from the right,
# 18 pixels wide with its centre 40 pixels from the window's right edge.
# maximize TITLE: clicks the button and waits until the window fills the screen's width;
# sets normal_at and full_at to the window's places before and after.
maximize() {
    local title=$1 x0 y0 x1 y1
    normal_at=$(wait_view "$title" any)
    read -r x0 y0 x1 y1 <<<"$normal_at"
    click $((x1 - 40)) $((y0 + 15))
    for _ in $(seq 150); do
        alive "after a click on the maximize button of \"$title\""
        full_at=$(view "$title")
        read -r x0 y0 x1 y1 <<<"${full_at:-0 0 0 0}"
        [ $((x1 - x0)) -eq "$output_width" ] && return 0
        sleep 0.1
    done
    fail "\"$title\" was not maximized (at: ${full_at:-nowhere})"
}

# The same button once more brings the window back to its place and size.
maximize_and_back() {
    local x0 y0 x1 y1
    maximize "$1"
    read -r x0 y0 x1 y1 <<<"$full_at"
    click $((x1 - 40)) $((y0 + 15))
    wait_view "$1" "$normal_at" >/dev/null
}

"$bin/zelmora" >"$work/program.log" 2>&1 &
pid=$!
main="Unbenannt - Zelmora"
wait_view "$main" any >/dev/null

# The type dialog, maximized and back, and then as fixed in size as before; Enter takes
# "Interner Auftrag".
focus_window "$main"
keys ctrl+a
maximize_and_back "Auftragstyp wählen..."
drag_corner "$normal_at"
[ "$(view "Auftragstyp wählen...")" = "$normal_at" ] ||
    fail "\"Auftragstyp wählen...\" can be resized after it was maximized (at: $(view "Auftragstyp wählen..."))"
keys Return
# The entry dialog, OK with an empty title, and its message box.
maximize_and_back "Internen Auftrag eingeben..."
keys Return
maximize "Falsche Eingabe..."
keys Return
gone "Falsche Eingabe..."
focus_window "Internen Auftrag eingeben..."
keys type:Dach Tab type:K1 Tab type:5 Tab type:42 Return
gone "Internen Auftrag eingeben..."

# About from the menu "?" (Alt+?), its item by its access key O. OK by Enter while it fills
# the screen.
focus_window "$main"
keys alt+question
wait_menu
keys o
maximize "Info über Zelmora"
keys Return
gone "Info über Zelmora"

# The main window's close button (the rightmost, its centre 17 pixels from the right edge)
# with an unsaved order: the question, maximized and back, then Abbrechen (Esc) keeps the
# program; asked again, Nein ends it.
close_main() {
    local x0 y0 x1 y1
    read -r x0 y0 x1 y1 <<<"$(wait_view "$main" any)"
    click $((x1 - 17)) $((y0 + 15))
}
close_main
maximize_and_back "Zelmora"
keys Escape
gone "Zelmora"
alive "after Abbrechen on the question"
close_main
wait_view "Zelmora" any >/dev/null
keys n
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Nein on the question did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "wayland_native: the dialogs passed"

if [ -n "$lock_keys_test" ]; then
    "$lock_keys_test" || fail "the lock-key test failed"
fi
echo "wayland_native: passed"
