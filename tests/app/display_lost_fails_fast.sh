#!/usr/bin/env bash
# display_lost_fails_fast.sh DISPLAY_LOST_SCRIPT
# display_lost.sh against a program that aborts at start: it must fail at once, with its X
# server stopped and its work folder gone, instead of running into its time-out. Exit 0 when it
# did, 1 when not, 77 when Xvfb or xdotool is missing.
set -euo pipefail

script=$1
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir -p "$here/bin" "$here/tmp"
printf '#!/bin/sh\necho "terminate called" >&2\nkill -ABRT $$\n' >"$here/bin/zelmora"
chmod +x "$here/bin/zelmora"

status=0
TMPDIR=$here/tmp timeout 60 "$script" "$here/bin" >"$here/log" 2>&1 || status=$?
# Whatever it left running (its X server) still has the TMPDIR given here: stop it, and say so.
left=
for environ in /proc/[0-9]*/environ; do
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "TMPDIR=$here/tmp"; then
        process=${environ#/proc/}
        process=${process%%/*}
        left="$left $process ($(cat "/proc/$process/comm" 2>/dev/null))"
        kill "$process" 2>/dev/null || true
    fi
done
fail() {
    echo "display_lost_fails_fast: $*" >&2
    cat "$here/log" >&2
    exit 1
}
[ "$status" -eq 1 ] || fail "status $status, not 1"
grep -q "ended before its window showed" "$here/log" || fail "not the failure expected"
[ -z "$left" ] || fail "it left running:$left"
[ -z "$(ls -A "$here/tmp")" ] || fail "its work folder was left behind"
echo "display_lost fails at once when the program aborts at start"
