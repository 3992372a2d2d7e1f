#!/usr/bin/env bash
# The Windows build tried by hand, under Wine on the display scripts/windows.sh started:
#   windows_smoke.sh window BIN LINUX_ZMR SHOTS WORK
#       starts BIN/zelmora.exe, enters an order with Ctrl+A through both dialogs, saves it
#       with "Speichern unter", and compares `zmr.exe show --json` of the saved file with the
#       Linux zmr's output byte for byte; screenshots of the window and a dialog go to SHOTS.
#   windows_smoke.sh installer SETUP_EXE BIN
#       refuses a folder with a user's files; installs silently for all users, checks the files
#       (exactly BIN's), the Start-menu entry and the uninstall entry, starts the installed
#       program, ends it, and uninstalls with a user's files beside the program; then for one
#       user with the PATH option, zmr.exe /? through PATH, and uninstalls that.
# Needs DISPLAY and WINEPREFIX set; xdotool finds the windows by their titles.
set -eEuo pipefail
trap 'echo "windows_smoke: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR

fail() {
    echo "windows_smoke: $*" >&2
    import -window root "${WINEPREFIX}/smoke-failure.png" 2>/dev/null &&
        echo "windows_smoke: the screen is in ${WINEPREFIX}/smoke-failure.png" >&2
    exit 1
}

# Wine's windows carry the Windows titles. Every step waits for the state it needs (a window
# shown, gone, holding the keyboard focus, a program ended), never for a fixed time.

# The id of the visible window with exactly this title, waiting up to TENTHS tenths of a
# second; empty when it does not come.
find_window() {
    local id
    for _ in $(seq "$2"); do
        id=$(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 0
}

# Wine is slow to start, so wait generously.
window() {
    local id
    id=$(find_window "$1" 600)
    [ -n "$id" ] || fail "no window \"$1\""
    echo "$id"
}

gone() {
    for _ in $(seq 300); do
        [ -z "$(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" stays open"
}

# Waits until the window holds the keyboard focus, asking for it now and then. No window
# manager runs: Wine gives the focus itself, and xdotool can only ask for it.
focused() {
    local id=$1 title=$2 i
    for i in $(seq 300); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
        if [ $((i % 20)) -eq 1 ]; then
            xdotool windowactivate "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
        fi
        sleep 0.05
    done
    fail "\"$title\" does not get the keyboard focus"
}

# Keys (or type:TEXT) to the window with this title, each only once the window has the focus.
send() {
    local title=$1 id
    shift
    id=$(window "$title")
    for k in "$@"; do
        focused "$id" "$title"
        case $k in
            type:*) xdotool type --delay 40 "${k#type:}" ;;
            *) xdotool key "$k" ;;
        esac
    done
}

# Presses KEY in the window TITLE until the window NEXT shows: a key Wine dropped while busy
# is pressed again (at most three times), a key that arrived is not.
open_with() {
    local title=$1 key=$2 next=$3
    for _ in 1 2 3; do
        send "$title" "$key"
        [ -n "$(find_window "$next" 150)" ] && return 0
    done
    fail "$key in \"$title\" does not open \"$next\""
}

shot() {
    local id
    id=$(window "$1")
    sleep 1  # let the window finish painting: only the picture depends on it
    import -window "$id" "$2"
}

# Datei → Beenden by keyboard; the menu opens as a window of its own, named after the program.
end_program() {
    local pid=$1 title=$2
    for _ in 1 2 3; do
        send "$title" alt+d
        if [ -n "$(find_window Zelmora 100)" ]; then
            send "$title" b
            for _ in $(seq 300); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            if ! kill -0 "$pid" 2>/dev/null; then
                wait "$pid" || fail "the program ended with an error"
                return 0
            fi
        fi
        xdotool key Escape
    done
    fail "Beenden did not end the program"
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
    open_with "$main" ctrl+a "Auftragstyp wählen..."
    open_with "Auftragstyp wählen..." Return "Internen Auftrag eingeben..."
    send "Internen Auftrag eingeben..." type:Dach Tab type:K1 Tab type:5 Tab type:42
    shot "Internen Auftrag eingeben..." "$shots/internal-order-dialog.png"
    send "Internen Auftrag eingeben..." Return
    gone "Internen Auftrag eingeben..."
    shot "$main" "$shots/main-window-with-order.png"
    open_with "$main" ctrl+s "Speichern unter"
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

# The uninstall entry's value, from HKLM or HKCU.
# Empty when there is none.
entry_value() {
    { wine reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zelmora" /v "$2" \
        2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# The files under a folder, one relative path a line, sorted.
listing() {
    (cd "$1" && find . -type f | LC_ALL=C sort)
}

# Runs the installer or uninstaller and waits for it and what it started (the uninstaller
# runs on as a copy of itself); the installer's exit status is returned.
run_setup() {
    local status=0
    wine "$@" || status=$?
    wineserver -w
    return "$status"
}

# The user's own PATH, empty when there is none.
user_path() {
    { wine reg query 'HKCU\Environment' /v Path 2>/dev/null || true; } | tr -d '\r' |
        sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}

smoke_installer() {
    local setup=$1 deployed=$2
    local drive=$WINEPREFIX/drive_c
    local users=$drive/users/$(whoami)
    local dir="$drive/Program Files/Zelmora"
    local link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelmora.lnk"
    local expected
    expected=$(listing "$deployed"; echo ./uninstall.exe)
    expected=$(LC_ALL=C sort <<<"$expected")
    [ -f "$deployed/Qt6Test.dll" ] && fail "Qt6Test.dll is deployed"
    # What an earlier, failed run may have left in the prefix.
    rm -rf "$dir" "$link" "$drive/Leer"
    wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmora' /f \
        >/dev/null 2>&1 || true
    wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmora' /f \
        >/dev/null 2>&1 || true

    # A folder of the user's: refused, untouched.
    local data=$drive/Daten
    rm -rf "$data"
    mkdir -p "$data"
    printf 'wichtig' >"$data/wichtig.zmr"
    printf 'notiz' >"$data/notiz.txt"
    local status=0
    run_setup "$setup" /S '/D=C:\Daten' || status=$?
    [ "$status" -eq 2 ] || fail "the install into a folder with other files ended with $status, not 2"
    [ "$(listing "$data")" = "$(printf './notiz.txt\n./wichtig.zmr')" ] ||
        fail "the refused install changed C:\\Daten: $(listing "$data")"
    [ "$(cat "$data/wichtig.zmr")" = wichtig ] || fail "wichtig.zmr changed"
    echo "installer: refuses C:\\Daten with wichtig.zmr and notiz.txt, leaves them as they were"

    # For all users, into Program Files.
    run_setup "$setup" /S /AllUsers || fail "the install for all users failed"
    [ "$(listing "$dir")" = "$expected" ] ||
        fail "installed files differ from the deployed ones: $(diff <(echo "$expected") <(listing "$dir"))"
    [ -f "$link" ] || fail "no Start-menu entry for all users"
    strings -el "$link" | grep -qxF '%USERPROFILE%\Documents' ||
        fail "the Start-menu entry does not start in the user's documents"
    [ "$(entry_value HKLM DisplayVersion)" != "" ] || fail "no uninstall entry in HKLM"
    local size
    size=$(entry_value HKLM EstimatedSize)
    [ $((size)) -gt 1000 ] || fail "EstimatedSize is \"$size\""
    echo "installer: $(($(du -sk "$dir" | cut -f1) / 1024)) MB installed, EstimatedSize $((size)) KB"

    # Installed again over itself: an earlier Zelmora is no foreign folder.
    run_setup "$setup" /S /AllUsers || fail "installing over the earlier install failed"

    (cd "$dir" && exec wine ./zelmora.exe) &
    local pid=$!
    window "Unbenannt - Zelmora" >/dev/null
    end_program "$pid" "Unbenannt - Zelmora"

    # The user's documents beside the program and in one of its folders stay; so do the folders.
    printf 'eigene' >"$dir/Bericht.zmr"
    printf 'eigene' >"$dir/translations/notiz.txt"
    run_setup "$dir/uninstall.exe" /S || fail "the uninstaller failed"
    [ "$(listing "$dir")" = "$(printf './Bericht.zmr\n./translations/notiz.txt')" ] ||
        fail "the uninstaller left or took other files: $(listing "$dir")"
    [ -e "$link" ] && fail "the uninstaller left the Start-menu entry"
    [ -n "$(entry_value HKLM DisplayName)" ] && fail "the uninstaller left the HKLM entry"
    rm -rf "$dir"
    echo "installer: for all users; the uninstaller removed its files and kept Bericht.zmr and" \
         "translations\\notiz.txt"

    # For this user only, with the PATH option, into an empty folder.
    local own=$drive/Leer
    rm -rf "$own"
    mkdir -p "$own"
    local before
    before=$(user_path)
    run_setup "$setup" /S /CurrentUser /PATH '/D=C:\Leer' || fail "the install for one user failed"
    [ "$(listing "$own")" = "$expected" ] || fail "the install for one user lacks files"
    [ "$(entry_value HKCU InstallLocation)" = 'C:\Leer' ] || fail "no uninstall entry in HKCU"
    [ -n "$(entry_value HKLM DisplayName)" ] && fail "an install for one user wrote to HKLM"
    local own_link="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zelmora.lnk"
    [ -f "$own_link" ] || fail "no Start-menu entry of the user"
    case ";$(user_path);" in
        *';C:\Leer;'*) ;;
        *) fail "PATH lacks the install folder: $(user_path)" ;;
    esac
    # zmr.exe found through PATH, from another folder, with the Windows form of asking for help.
    local help
    help=$(cd "$drive" && wine cmd /c 'zmr.exe /?' 2>&1 | tr -d '\r') ||
        fail "zmr.exe /? failed"
    grep -q '^Aufruf:' <<<"$help" || fail "zmr.exe /? shows no help: $help"
    run_setup "$own/uninstall.exe" /S || fail "the uninstaller of the one-user install failed"
    [ -e "$own" ] && fail "the uninstaller left the emptied C:\\Leer"
    [ "$(user_path)" = "$before" ] || fail "PATH after the uninstall: \"$(user_path)\", before \"$before\""
    [ -e "$own_link" ] && fail "the uninstaller left the user's Start-menu entry"
    [ -n "$(entry_value HKCU DisplayName)" ] && fail "the uninstaller left the HKCU entry"
    echo "installer: for one user with PATH; uninstalled, PATH as before"
}

case ${1:-} in
    window) shift; smoke_window "$@" ;;
    installer) shift; smoke_installer "$@" ;;
    *) echo "usage: windows_smoke.sh window BIN LINUX_ZMR SHOTS WORK | installer SETUP BIN" >&2
       exit 2 ;;
esac
