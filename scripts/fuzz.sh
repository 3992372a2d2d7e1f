#!/usr/bin/env bash
# Builds the libFuzzer targets (the reader; zmr's workbook import) with clang in build-fuzz/ and
# runs them for a bounded time (the workbook import half as long)
# over a copy of the seed corpus. Any crash, leak, time-out or oversized allocation fails.
# Usage: scripts/fuzz.sh [SECONDS]   (default 120)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DZELMORA_BUILD_FUZZ=ON -DZELMORA_BUILD_GUI=OFF \
    -DZELMORA_BUILD_TESTS=OFF -DZELMORA_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_open_document fuzz_xlsx_import

# fuzz TARGET CORPUS SECONDS WHAT: runs one target over a copy of its seeds.
fuzz() {
    local target=$1 corpus=$2 time=$3 what=$4
    local work=build-fuzz/run-$target
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$corpus"/* "$work/corpus/"
    local log="$work/fuzz.log" status=0
    # A few bytes may legitimately build the largest table the reader accepts (16 777 216
    # slots, 128 MB); ASan's default 256 MB quarantine of freed blocks would then count against
    # the 512 MB limit as well, so it is kept small.
    ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/bin/$target" "$work/corpus" \
        -max_total_time="$time" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=1 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?
    local execs rate findings
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    echo "Fuzzing $what for ${time} s: ${execs:-?} executions, ${rate:-?} per second."
    findings=$(find "$work/artifacts" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "The fuzzer found a fault (exit $status); inputs in $work/artifacts/." >&2
        exit 1
    fi
}

fuzz fuzz_open_document fuzz/corpus "$seconds" "the reader"
# zmr's workbook import (zip, unpacking, XML, rows), for half the time.
fuzz fuzz_xlsx_import fuzz/corpus-xlsx $(((seconds + 1) / 2)) "the workbook import"
echo "The fuzzer found nothing."
