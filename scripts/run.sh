#!/usr/bin/env bash
# Builds the program and its command-line companion (build-run/bin/zelmora, build-run/bin/zmr)
# and starts the window; arguments go to the program (a .zmr file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build-run -j "$(nproc 2>/dev/null || echo 2)" --target zelmora zmr
exec build-run/bin/zelmora "$@"
