# Sourced by the tests that run the program in a Weston compositor nested in the virtual X
# display (virtual_display.sh).

# require_nested_weston [TOOL...]: exits 77 (skipped) when Xvfb, xdotool, weston, one of the
# tools named or Qt's Wayland plugin is missing.
require_nested_weston() {
    local tool plugins
    for tool in Xvfb xdotool weston "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
    [ -e "$plugins/platforms/libqwayland-generic.so" ] ||
        { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }
}

# start_nested_weston WORK SOCKET [WESTON OPTION...]: starts Weston as a window of the X
# display with its Wayland socket SOCKET in WORK (the caller's XDG_RUNTIME_DIR), its log in
# WORK/weston.log; sets compositor to its process ID. Returns 1 when the socket does not come.
start_nested_weston() {
    local work=$1 socket=$2
    shift 2
    weston --backend=x11-backend.so --socket="$socket" "$@" >"$work/weston.log" 2>&1 &
    compositor=$!
    for _ in $(seq 100); do
        [ -S "$work/$socket" ] && return 0
        sleep 0.1
    done
    return 1
}
