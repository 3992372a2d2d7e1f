#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, skipping those that
# are already there (python3-openpyxl: an independent reader of zmr's .xlsx in the tests).
# Usage: scripts/deps.sh [build|test|run|package]
set -euo pipefail
what=${1:-test}

# libxlsxwriter and minizip: zmr's .xlsx export and import.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          qt6-translations-l10n libx11-dev libxlsxwriter-dev libminizip-dev)
case $what in
    test)
        packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool clang libclang-rt-14-dev
                   libbenchmark-dev libsqlite3-dev appstream desktop-file-utils file dpkg-dev
                   python3-openpyxl)
        ;;
    run)
        packages+=(qt6-gtk-platformtheme)
        ;;
    package)
        # Building the .deb (dpkg-shlibdeps, dpkg-buildflags, file) and checking it the way
        # Debian checks its own packages (lintian, hardening-check from devscripts).
        packages+=(dpkg-dev file lintian devscripts desktop-file-utils appstream man-db)
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
