#!/usr/bin/env bash
# screen_reader_events.sh BIN_DIR
# What a screen reader hears, heard from outside: on a virtual X display, inside a private
# session bus with the accessibility bus of at-spi2-core, screen_reader_events.py runs the
# program over a document of two orders, types into it and listens to its AT-SPI events.
# Exit 0 when all was heard, 1 when not, 77 when a tool is missing (scripts/deps.sh test
# installs them). For looking into a failure: ZELMORA_ATSPI_TRACE=1 prints every event heard.
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
if [ "${ZELMORA_ATSPI_INSIDE:-}" != 1 ]; then
    for tool in Xvfb xdotool dbus-run-session "$launcher"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        { echo "skipped: python3-pyatspi is not installed"; exit 77; }
    work=$(mktemp -d)
    display_server=
    trap '[ -z "$display_server" ] || kill "$display_server" 2>/dev/null || true
          wait 2>/dev/null || true; rm -rf "$work"' EXIT
    # shellcheck source=../support/virtual_display.sh
    . "$here/../support/virtual_display.sh"
    start_virtual_display "$work" || exit 1
    status=0
    # The program gets a fresh home, the C locale's texts in UTF-8, the X11 platform (whose
    # accessibility bridge speaks AT-SPI) and no theme of the machine's desktop.
    env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u XDG_CURRENT_DESKTOP -u QT_SCALE_FACTOR \
        -u AT_SPI_BUS_ADDRESS -u NO_AT_BRIDGE -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
        ZELMORA_ATSPI_INSIDE=1 ZELMORA_ATSPI_WORK="$work" HOME="$work/home" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb \
        LANG=C.UTF-8 GSETTINGS_BACKEND=memory \
        dbus-run-session -- "$0" "$bin" || status=$?
    exit "$status"
fi

# Inside the session bus: the accessibility bus and its registry, then the listener.
work=$ZELMORA_ATSPI_WORK
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
document=$work/orders.zmr
"$bin/zmr" add "$document" --intern Titel=Dach Kostenstelle=K1 Aufwand=3 "Bearbeiter ID=42" \
    >/dev/null
"$bin/zmr" add "$document" --extern Titel=Fassade Kostenstelle=K2 Aufwand=10 Kosten=5000 \
    Firmenname=Maler >/dev/null
/usr/bin/python3 "$(dirname "$0")/screen_reader_events.py" "$bin/zelmora" "$document"
