#!/usr/bin/env bash
# wayland_session.sh BIN_DIR
# The program on a Wayland session that also offers X11, as GNOME's does: a Weston compositor
# nested in a virtual X display. With no platform chosen the program runs as an X11 client
# (its window is an X11 window of its process); a platform the user chose stands (with
# QT_QPA_PLATFORM=wayland it runs as a Wayland client, with no X11 window of its own).
# Exit 0 when both hold, 1 when not, 77 when Xvfb, xdotool, weston or Qt's Wayland plugin
# is missing.
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
# shellcheck source=../support/nested_weston.sh
. "$(dirname "$0")/../support/nested_weston.sh"
require_nested_weston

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
    echo "wayland_session: $*" >&2
    [ ! -s "$work/program.log" ] || sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

export XDG_RUNTIME_DIR=$work HOME=$work/home XDG_CONFIG_HOME=$work/config LANG=C.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
socket=zelmora-wayland
start_nested_weston "$work" "$socket" --width=1000 --height=700 ||
    { cat "$work/weston.log" >&2; fail "weston did not start"; }
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM

# The X11 windows of the program's process named like its main window, once it has had time
# to show one; fails when the program ends.
x11_windows() {
    local count=0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended ($1)"
        count=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Zelmora$' 2>/dev/null |
                wc -l) || true
        [ "$count" -gt 0 ] && break
        sleep 0.1
    done
    echo "$count"
}

"$bin/zelmora" >"$work/program.log" 2>&1 &
pid=$!
[ "$(x11_windows "no platform chosen")" -gt 0 ] ||
    fail "with no platform chosen the program does not run as an X11 client"
kill "$pid"
wait "$pid" 2>/dev/null || true

QT_QPA_PLATFORM=wayland "$bin/zelmora" >"$work/program.log" 2>&1 &
pid=$!
[ "$(x11_windows "QT_QPA_PLATFORM=wayland")" -eq 0 ] ||
    fail "QT_QPA_PLATFORM=wayland did not stand"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "wayland_session: passed"
