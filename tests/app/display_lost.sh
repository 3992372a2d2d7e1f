#!/usr/bin/env bash
# display_lost.sh BIN_DIR
# The X server goes away under the running program: it must end by itself, with a status and
# not by a crash. Exit 0 when it did, 1 when not, 77 when Xvfb or xdotool is missing.
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
display_server=
pid=
# Every step runs, whatever the one before it gave: under set -e a failed kill of a program that
# has already ended would end the clean-up, and the X server left running would hold the test's
# output open until its time-out.
cleanup() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
    [ -z "$display_server" ] || kill "$display_server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../support/virtual_display.sh
. "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display "$work" || exit 1

fail() {
    echo "display_lost: $*" >&2
    [ -s "$work/stderr" ] && cat "$work/stderr" >&2
    exit 1
}

mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    "$bin/zelmora" 2>"$work/stderr" &
pid=$!
shown=
for _ in $(seq 100); do
    shown=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Unbenannt - Zelmora$' \
        2>/dev/null) || true
    [ -n "$shown" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
done
[ -n "$shown" ] || fail "no main window"

kill "$display_server"
wait "$display_server" 2>/dev/null || true
display_server=
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs ten seconds after losing its display"
status=0
wait "$pid" || status=$?
pid=
# 128 and above: ended by a signal (a crash is SIGSEGV or SIGABRT).
[ "$status" -lt 128 ] || fail "the program crashed (status $status)"
! grep -q 'ERROR: AddressSanitizer' "$work/stderr" || fail "the sanitizer found a fault"
echo "display lost: the program ended with status $status"
