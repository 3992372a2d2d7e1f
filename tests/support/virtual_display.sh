# Sourced by the tests that need a real X display.
# start_virtual_display WORK: starts Xvfb on a free display, exports DISPLAY and sets
# display_server to the server's process ID; returns 1 when the display does not come up.
# The caller stops the server.
start_virtual_display() {
    local work=$1
    # The server picks a free display itself and names it, so runs side by side never share
    # one. -noreset: by default the server resets when its last client leaves (here the probe
    # below), and a client connecting during that reset is dropped before it is accepted.
    Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp -noreset 5>"$work/display" \
        2>"${ZELMORA_XLOG:-/dev/null}" &
    display_server=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "the virtual display did not start" >&2; return 1; }
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    # Named is not yet always reachable: wait until a client really gets through.
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the virtual display $DISPLAY does not answer" >&2
    return 1
}
