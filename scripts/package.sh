#!/usr/bin/env bash
# Builds the Debian package (Release, no tests) into build-package/. Run from anywhere.
# Prints the path of the .deb as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build

# dpkg-shlibdeps works out the package's dependencies; CPack finds the ELF files with `file`.
missing=()
for p in dpkg-dev file; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's hardening, as its own packages are built: fortified string and memory functions,
# stack protector, read-only relocations bound at start-up (RELRO, BIND_NOW) and a
# position-independent executable. CMake does not read CPPFLAGS, so they go with the C++ flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMORA_BUILD_TESTS=OFF \
    -DZELMORA_BUILD_BENCH=OFF -DZELMORA_BUILD_FUZZ=OFF -DZELMORA_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build build-package -j "$jobs"
rm -f build-package/zelmora_*.deb
(cd build-package && cpack -G DEB >/dev/null)

debs=(build-package/zelmora_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package.sh: no package was built" >&2
    exit 1
fi
echo "$(pwd)/${debs[0]}"
