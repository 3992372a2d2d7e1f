#!/usr/bin/env bash
# Names every test that a ctest run skipped, with the reason the test gave, from the JUnit file
# that `ctest --output-junit` wrote. Prints nothing when none was skipped; exits 0 either way.
#   scripts/skipped-tests.sh LABEL JUNIT_FILE
set -euo pipefail
label=$1
junit=$2
[ -f "$junit" ] || { echo "skipped-tests: no $junit" >&2; exit 2; }

# A skipped case is <testcase name="…" … status="notrun">; GoogleTest's reason is the line after
# "FILE:LINE: Skipped", a script's (exit status 77) the last line it printed.
awk -v label="$label" '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\x27", s)
    gsub(/&amp;/, "\\&", s)
    return s
}
function flush() {
    if (name != "" && skipped) {
        reason = gtest_reason != "" ? gtest_reason : last_line
        if (reason == "") reason = "(no reason given)"
        lines[++count] = sprintf("  %s: %s", name, unescape(reason))
    }
    name = ""; skipped = 0; gtest_reason = ""; last_line = ""; after_skip = 0
}
/<testcase / {
    flush()
    if (match($0, /name="[^"]*"/)) name = substr($0, RSTART + 6, RLENGTH - 7)
    skipped = ($0 ~ /status="notrun"/)
    next
}
/<\/testcase>/ { flush(); next }
name != "" {
    line = $0
    sub(/^[ \t]*<system-out>/, "", line)
    sub(/<\/system-out>$/, "", line)
    if (after_skip && gtest_reason == "") { gtest_reason = line; after_skip = 0 }
    if (line ~ /: Skipped$/) after_skip = 1
    if (line != "" && line !~ /^[ \t]*<skipped / && line !~ /^\[/) last_line = line
}
END {
    flush()
    if (count > 0) {
        printf "%s: %d test%s skipped:\n", label, count, count == 1 ? "" : "s"
        for (i = 1; i <= count; ++i) print lines[i]
    }
}' "$junit"
