#!/usr/bin/env bash
# The Windows build tried by hand, under Wine on the display scripts/windows.sh started:
#   windows_smoke.sh window BIN LINUX_ZMR SHOTS WORK
#       starts BIN/zelmora.exe, enters an order with Ctrl+A through both dialogs, saves it
#       with "Speichern unter", and compares `zmr.exe show --json` of the saved file with the
#       Linux zmr's output byte for byte; screenshots of the window and a dialog go to SHOTS.
#   windows_smoke.sh installer SETUP_EXE
#       installs silently, checks the files and the Start-menu entry, starts the installed
#       program, ends it, and uninstalls.
# Needs DISPLAY and WINEPREFIX set; xdotool finds the windows by their titles.
set -eEuo pipefail
trap 'echo "windows_smoke: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR

fail() {
    echo "windows_smoke: $*" >&2
    import -window root "${WINEPREFIX}/smoke-failure.png" 2>/dev/null &&
        echo "windows_smoke: the screen is in ${WINEPREFIX}/smoke-failure.png" >&2
    exit 1
}

# Wine's windows carry the Windows titles; Wine is slow to start, so wait generously.
window() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window \"$1\""
}

gone() {
    for _ in $(seq 300); do
        [ -z "$(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" stays open"
}

send() {
    local title=$1 id
    shift
    id=$(window "$title")
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" || true
    sleep 0.5
    for k in "$@"; do
        case $k in
            type:*) xdotool type --delay 40 "${k#type:}" ;;
            *) xdotool key "$k" ;;
        esac
        sleep 0.3
    done
}

shot() {
    local id
    id=$(window "$1")
    sleep 1  # let the window finish painting
    import -window "$id" "$2"
}

end_program() {
    local pid=$1 title=$2
    send "$title" alt+d b
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "Beenden did not end the program"
    wait "$pid" || fail "the program ended with an error"
}

smoke_window() {
    local bin=$1 linux_zmr=$2 shots=$3 work=$4
    mkdir -p "$shots" "$work"
    local file=$work/smoke.zmr
    rm -f "$file"
    local main="Unbenannt - Zelmora"
    # Under Wine, Qt's default (GDI) font engine draws no text in line edits; FreeType, built
    # into Qt, does, so the pictures show what was typed. Windows itself needs nothing of this.
    # (An argument: Wine does not pass QT_QPA_PLATFORM on from the environment.)
    (cd "$bin" && exec wine ./zelmora.exe -platform windows:fontengine=freetype) &
    local pid=$!
    window "$main" >/dev/null
    shot "$main" "$shots/main-window.png"
    send "$main" ctrl+a
    send "Auftragstyp wählen..." Return
    window "Internen Auftrag eingeben..." >/dev/null
    send "Internen Auftrag eingeben..." type:Dach Tab type:K1 Tab type:5 Tab type:42
    shot "Internen Auftrag eingeben..." "$shots/internal-order-dialog.png"
    send "Internen Auftrag eingeben..." Return
    gone "Internen Auftrag eingeben..."
    shot "$main" "$shots/main-window-with-order.png"
    send "$main" ctrl+s
    # Wine's own file dialog: the name field has the focus, holds the proposed name, and takes
    # a whole path in its place.
    send "Speichern unter" Home shift+End type:"$(winepath -w "$file")" Return
    window "smoke.zmr - Zelmora" >/dev/null
    end_program "$pid" "smoke.zmr - Zelmora"
    [ -f "$file" ] || fail "Speichern unter wrote no file"

    (cd "$bin" && wine ./zmr.exe show --json "$(winepath -w "$file")") >"$work/windows.json"
    "$linux_zmr" show --json "$file" >"$work/linux.json"
    cmp "$work/windows.json" "$work/linux.json" ||
        fail "zmr.exe show --json differs from the Linux zmr's output"
    grep -q '"Dach"' "$work/linux.json" || fail "the saved file lacks the new order"
    echo "window smoke: new order saved; zmr.exe show --json is byte-identical to Linux zmr"

    # A name outside the ANSI code page (the narrow argv would bring "?"), and CSV with its
    # CR LF line ends through standard output.
    local greek=$work/Ωμέγα.zmr
    cp "$file" "$greek"
    (cd "$bin" && wine ./zmr.exe export --csv "$(winepath -w "$greek")") >"$work/windows.csv" ||
        fail "zmr.exe cannot open a file with a Greek name"
    "$linux_zmr" export --csv "$greek" >"$work/linux.csv"
    cmp "$work/windows.csv" "$work/linux.csv" ||
        fail "zmr.exe export --csv differs from the Linux zmr's output"
    echo "zmr.exe: a Greek file name opens; export --csv is byte-identical to Linux zmr"
}

smoke_installer() {
    local setup=$1
    local dir="$WINEPREFIX/drive_c/Program Files/Zelmora"
    local link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelmora.lnk"
    wine "$setup" /S
    wineserver -w
    for f in zelmora.exe zmr.exe uninstall.exe Qt6Core.dll platforms/qwindows.dll \
             styles/qwindowsvistastyle.dll qt.conf translations/qtbase_de.qm; do
        [ -f "$dir/$f" ] || fail "the installer did not install $f"
    done
    [ -f "$link" ] || fail "no Start-menu entry"
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmora' \
        /v DisplayVersion >/dev/null 2>&1 || fail "no uninstall entry in the registry"

    (cd "$dir" && exec wine ./zelmora.exe) &
    local pid=$!
    window "Unbenannt - Zelmora" >/dev/null
    end_program "$pid" "Unbenannt - Zelmora"

    wine "$dir/uninstall.exe" /S
    wineserver -w
    for _ in $(seq 300); do
        [ -e "$dir" ] || break
        sleep 0.1
    done
    [ -e "$dir" ] && fail "the uninstaller left $dir"
    [ -e "$link" ] && fail "the uninstaller left the Start-menu entry"
    echo "installer: installed, started and uninstalled under Wine"
}

case ${1:-} in
    window) shift; smoke_window "$@" ;;
    installer) shift; smoke_installer "$@" ;;
    *) echo "usage: windows_smoke.sh window BIN LINUX_ZMR SHOTS WORK | installer SETUP" >&2
       exit 2 ;;
esac
