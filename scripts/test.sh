#!/usr/bin/env bash
# Builds everything and runs every test: the normal build with g++, then the same tests built
# with clang++ under the address and undefined-behaviour sanitizers (so both compilers see the
# code), the threaded reading and writing under the thread sanitizer, then a bounded fuzzing run
# of the file reader. Every build treats a warning as an
# error. Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DZELMORA_BUILD_BENCH=ON -DZELMORA_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300 --output-junit ctest-results.xml)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DZELMORA_SANITIZE=ON -DZELMORA_BUILD_BENCH=ON -DZELMORA_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    ctest --output-on-failure -j "$jobs" --timeout 600 --output-junit ctest-results.xml)

# The code that reads and writes documents on threads of its own (the window's early read, the
# save's writer), built with clang's thread sanitizer: a data race fails the run even where the
# result happened to come out right.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DZELMORA_WERROR=ON
cmake --build build-tsan -j "$jobs" --target document_tests platform_core_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/document_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/platform_core_tests

scripts/fuzz.sh 120

# A test that cannot run here (not root, no mount rights, no second user) skips itself and
# says why; name them all at the end, so a green run does not hide what it did not try.
skipped=$( (scripts/skipped-tests.sh "g++ build" build/ctest-results.xml
            scripts/skipped-tests.sh "clang sanitizer build" build-asan/ctest-results.xml) )
if [ -n "$skipped" ]; then
    echo "$skipped"
    echo "All tests passed that could run here; the skipped ones are named above."
else
    echo "All tests passed (none skipped)."
fi
