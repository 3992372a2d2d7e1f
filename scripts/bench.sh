#!/usr/bin/env bash
# Builds an optimised tree with the benchmarks and runs them: documents of 1 000, 100 000 and
# 1 000 000 orders, ending with one line of ratios. Run from anywhere; extra
# arguments go to the benchmark (e.g. --sizes 1000,100000).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMORA_BUILD_BENCH=ON \
    -DZELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$jobs" --target zelmora_bench
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
# The figures are taken offscreen; the start-up is also compared on a virtual X server.
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    QT_QPA_PLATFORM=offscreen xvfb-run -a -s "-screen 0 1920x1080x24" \
        build-bench/bin/zelmora_bench "$@"
else
    QT_QPA_PLATFORM=offscreen build-bench/bin/zelmora_bench "$@"
fi
# The memory of zmr import (its own process, peak resident size), at the same sizes.
build-bench/bin/zmr_import_bench "$@"
