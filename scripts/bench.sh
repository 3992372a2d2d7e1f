#!/usr/bin/env bash
# Builds an optimised tree with the benchmarks and runs them: documents of 1 000, 100 000 and
# 1 000 000 orders, ending with one line of ratios. Run from anywhere; extra arguments go to
# the benchmark (e.g. --sizes 1000,100000). --cores LIST first runs it on those cores only
# (taskset -c LIST), e.g. scripts/bench.sh --cores 0,1 --sizes 100000,1000000,10000000.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=""
if [[ "${1:-}" == "--cores" ]]; then
    cores="${2:?--cores needs a list of cores, e.g. 0,1}"
    shift 2
fi
scripts/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMORA_BUILD_BENCH=ON \
    -DZELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target zelmora_bench
# The machine, and how busy it is: figures from a shared machine vary from run to run.
echo "$(nproc --all) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)${cores:+, on cores $cores}"
run=(build-bench/bin/zelmora_bench "$@")
if [[ -n "$cores" ]]; then
    run=(taskset -c "$cores" "${run[@]}")
fi
# The figures are taken offscreen; the window with a file and the start-up are also taken on a
# virtual X server, to the moment its screen shows them.
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
else
    QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
# The memory of zmr import (its own process, peak resident size), at the same sizes.
build-bench/bin/zmr_import_bench "$@"
