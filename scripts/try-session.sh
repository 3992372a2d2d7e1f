#!/usr/bin/env bash
# A whole session as a new user would have it, with real keyboard and mouse input in a virtual
# display: two new orders, a state changed by right-click, details by double-click, completed
# orders deleted, the document saved, the program quit and started again with the file. Each
# step leaves a picture in the pictures folder; the saved file is checked with zmr at the end.
#
#   scripts/try-session.sh [--pictures FOLDER] [BUILD_FOLDER]
#
# Without a build folder the program is built in build-session. The pictures go to
# build-session/pictures unless a folder is named (--pictures docs/session renews the README's).
# Installs what it needs (xvfb-run, xdotool, ImageMagick) through scripts/deps.sh session.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != "--in-display" ]; then
    pictures=$here/build-session/pictures
    if [ "${1:-}" = "--pictures" ]; then
        [ -n "${2:-}" ] || { echo "try-session: --pictures needs a folder" >&2; exit 2; }
        pictures=$2
        shift 2
    fi
    "$here/scripts/deps.sh" session
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "try-session: $tool is missing" >&2; exit 2; }
    done
    build=${1:-}
    if [ -z "$build" ]; then
        build=$here/build-session
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DZELMORA_BUILD_TESTS=OFF >/dev/null
        cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target zelmora zmr
    fi
    build=$(cd "$build" && pwd)
    [ -x "$build/bin/zelmora" ] && [ -x "$build/bin/zmr" ] ||
        { echo "try-session: no bin/zelmora and bin/zmr in $build" >&2; exit 2; }

    # A home of its own: no settings or recent files of the user are read or written.
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$pictures"
    pictures=$(cd "$pictures" && pwd)
    rm -f "$pictures"/[0-9][0-9]-*.png
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8 \
        xvfb-run -a -s "-noreset -screen 0 1024x768x24" \
        "$0" --in-display "$build" "$home/auftraege.zmr" "$pictures"
    echo "--- the saved file, read by zmr:"
    "$build/bin/zmr" show "$home/auftraege.zmr"
    json=$("$build/bin/zmr" show --json "$home/auftraege.zmr")
    expected='{"orders":[{"id":1,"kind":"external","title":"Fassade streichen","costCentre":"K-200","effort":5,"employeeId":0,"cost":4000,"company":"Maler Müller GmbH","status":0}],"remainingBudget":146000,"budgetMessages":0,"refused":[]}'
    if [ "$json" != "$expected" ]; then
        echo "try-session: the file does not hold the expected orders:" >&2
        echo "$json" >&2
        exit 1
    fi
    echo "try-session: the file holds exactly the expected order; pictures in $pictures/"
    exit 0
fi

# --- inside the virtual display ------------------------------------------------------------
build=$2
file=$3
shots=$4
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
step=0
pid=

fail() {
    echo "try-session: $*" >&2
    shot "failure"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# ImageMagick's default font is often not installed; DejaVu comes with the Qt packages.
font=()
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
    [ -f "$f" ] && font=(-font "$f")
done

# The whole screen as the user sees it, cut to the windows on it. Without a window manager no
# window has a title bar, so a strip on top names the window that has the keyboard.
shot() {
    step=$((step + 1))
    sleep 0.4
    local out title
    out=$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")
    title=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
    import -window root "$out"
    convert "$out" -trim +repage -gravity north -background '#3c3c3c' -splice 0x22 \
        "${font[@]}" -fill white -pointsize 13 -annotate +0+4 "${title:- }" "$out"
    echo "  picture $(basename "$out"): ${title}"
}

# Waits for a visible window whose title matches the pattern and gives it the keyboard: there
# is no window manager to do that.
window() {
    local pattern=$1 w=
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -n 1 || true)
        if [ -n "$w" ]; then
            xdotool windowfocus --sync "$w" 2>/dev/null || true
            sleep 0.2
            echo "$w"
            return 0
        fi
        sleep 0.1
    done
    fail "no window \"$pattern\""
}

gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$1\" stays open"
}

key() {
    xdotool key --delay 80 "$@"
    sleep 0.3
}

type_text() {
    xdotool type --delay 40 "$1"
}

# A mouse click into the list's empty part, below its rows; the commands act on the row under
# the selection mark, wherever the click lands.
click_list() {
    local button=$1 repeat=${2:-1}
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 60))
    xdotool click --repeat "$repeat" --delay 80 "$button"
}

# Started in the session's home, so the file dialog opens there.
start() {
    (cd "$(dirname "$file")" && exec "$build/bin/zelmora" "$@") &
    pid=$!
}

quit() {
    window "$1" >/dev/null
    key alt+d
    key b
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; return 0; }
        sleep 0.1
    done
    fail "the program did not end"
}

echo "--- first run"
start
main=$(window "^Unbenannt - Zelmora$")
shot "start"

# An internal order through Ctrl+A; Enter takes the internal kind offered first.
key ctrl+a
window "^Auftragstyp wählen\.\.\.$" >/dev/null
shot "order-type"
key Return
window "^Internen Auftrag eingeben\.\.\.$" >/dev/null
type_text "Dachrinne reparieren"; key Tab
type_text "K-100"; key Tab
type_text "3"; key Tab
type_text "42"
shot "internal-order"
key Return
gone "^Internen Auftrag"
window "Zelmora$" >/dev/null
shot "one-order"

# An external order: arrow down to the external kind.
key ctrl+a
window "^Auftragstyp wählen\.\.\.$" >/dev/null
key Down
shot "order-type-external"
key Return
window "^Externen Auftrag eingeben\.\.\.$" >/dev/null
type_text "Fassade streichen"; key Tab
type_text "K-200"; key Tab
type_text "5"; key Tab
type_text "4000"; key Tab
type_text "Maler Müller GmbH"
shot "external-order"
key Return
gone "^Externen Auftrag"
window "Zelmora$" >/dev/null
shot "two-orders"

# The new row "1" stands on top; the internal order 0 is the second row.
key Down Down
shot "row-selected"
click_list 3
window "^Status ändern$" >/dev/null
shot "status"
# The arrows move the choice down to "erledigt".
key Down Down Down
shot "status-done"
key Return
gone "^Status ändern$"
window "Zelmora$" >/dev/null
shot "state-changed"

# Details of the external order, the top row, by a double-click.
key Home
shot "top-row-selected"
click_list 1 2
window "^Auftrag nach ID anzeigen$" >/dev/null
shot "details"
key Escape
gone "^Auftrag nach ID anzeigen$"
window "Zelmora$" >/dev/null

# Ctrl+D and Yes: No is the default, Shift+Tab moves to Yes.
key ctrl+d
window "^Sicher\?$" >/dev/null
shot "delete-question"
key shift+Tab space
window "^Erledigt\.\.\.$" >/dev/null
shot "deleted"
key Return
gone "^Erledigt\.\.\.$"
window "Zelmora$" >/dev/null
shot "after-delete"

# Ctrl+S on the untitled document asks for a name, typed into the name field.
key ctrl+s
window "^Speichern unter" >/dev/null
type_text "$(basename "$file")"
shot "save-as"
key Return
main=$(window "^auftraege\.zmr - Zelmora$")
shot "saved"
quit "^auftraege\.zmr - Zelmora$"
[ -s "$file" ] || fail "no file was saved"

echo "--- second run, with the file"
start "$file"
main=$(window "^auftraege\.zmr - Zelmora$")
shot "reopened"
quit "^auftraege\.zmr - Zelmora$"
