#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, skipping those that
# are already there, with apt's progress on standard error (python3-openpyxl: an
# independent reader of zmr's .xlsx in the tests; at-spi2-core, D-Bus and python3-pyatspi: a
# screen reader's side of the accessibility bus). Usage:
#   scripts/deps.sh [build|test|run|package|session|windows]
set -euo pipefail
what=${1:-test}

# zlib and Intel's deflate (ISA-L): zmr's .xlsx export and import (the Windows build's zlib from
# libz-mingw-w64-dev).
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          qt6-translations-l10n libx11-dev zlib1g-dev libisal-dev)
case $what in
    test)
        packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool clang libclang-rt-14-dev jq
                   libbenchmark-dev libsqlite3-dev appstream desktop-file-utils file dpkg-dev
                   qt6-gtk-platformtheme qt6-xdgdesktopportal-platformtheme qt6-wayland weston
                   python3-openpyxl at-spi2-core dbus-daemon dbus-bin python3-pyatspi)
        ;;
    run)
        packages+=(qt6-gtk-platformtheme)
        ;;
    windows)
        # scripts/windows.sh: the libraries the cross build links besides its own Qt (zlib;
        # ISA-L is built from its source, with nasm).
        packages+=(libz-mingw-w64-dev nasm)
        ;;
    session)
        # scripts/try-session.sh: a virtual display, typed input and its pictures.
        packages+=(xvfb xauth xdotool imagemagick fonts-dejavu-core)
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
echo "deps.sh: installing ${#missing[@]} packages and what they need: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >&2
# One line per download and per package set up, so a long install is seen to move.
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
echo "deps.sh: done" >&2
