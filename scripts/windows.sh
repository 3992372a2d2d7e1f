#!/usr/bin/env bash
# Builds Zelmora for 64-bit Windows on Debian 12 and tries it under Wine:
#   1. installs mingw-w64 (posix threads), Wine, NSIS and the Qt 6 source from Debian's archive;
#   2. cross-builds a minimal Qt once into a cache folder outside the checkout (reused when the
#      Qt and mingw package versions and the options are unchanged), and GoogleTest and ISA-L
#      beside it;
#   3. builds zelmora.exe, zmr.exe and the tests with cmake/mingw-w64-x86_64.cmake;
#   4. lays out a runnable folder as Qt's Windows deployment does (build-windows/deploy);
#   5. runs every test program under Wine on a virtual display, then a window smoke test;
#   6. builds the NSIS installer and installs, starts and uninstalls it under Wine.
# Ends with the installer's path and the test summary. Run from anywhere; needs root or sudo
# for the packages. ZELMORA_QT_CACHE overrides the cache folder; ZELMORA_JOBS sets the number of
# parallel build and test jobs (all cores by default).
#   scripts/windows.sh --qt-cached   exits 0 when the Qt for Windows of the current packages and
#                                    options is in the cache (nothing is installed or built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ZELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
triplet=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
build=$root/build-windows
deploy=$build/deploy
started=$(date +%s)

say() { printf '\n== %s (%ds)\n' "$*" $(($(date +%s) - started)) >&2; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# apt-get, waiting while another process holds the package database.
apt_retry() {
    local i
    for i in $(seq 1 60); do
        if DEBIAN_FRONTEND=noninteractive $sudo apt-get "$@"; then
            return 0
        fi
        echo "apt-get $1 failed (lock held?); retrying in 10 s" >&2
        sleep 10
    done
    return 1
}

# Core, Gui, Widgets, PrintSupport and Test with the windows platform plugin and the vista
# style; the third-party libraries Qt bundles, so nothing else has to be cross-built.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON
    -DFEATURE_printsupport=ON -DFEATURE_style_windowsvista=ON
    # Debian's source leaves out the Wintab headers that tablet input needs.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
# The cache key: the Qt and mingw package versions, the options and the toolchain file.
qt_key() {
    local qt mingw
    qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || return 1
    mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null) || return 1
    [ -n "$qt" ] && [ -n "$mingw" ] || return 1
    echo "$qt $mingw $(printf '%s\n' "$qt" "$mingw" "${qt_options[@]}" "$(cat "$toolchain")" |
                       sha256sum | cut -c1-16)"
}

if [ "${1:-}" = --qt-cached ]; then
    read -r _ _ key <<<"$(qt_key)" || exit 1
    [ -n "$key" ] || exit 1
    if [ -n "${ZELMORA_QT_CACHE:-}" ]; then
        caches=("$ZELMORA_QT_CACHE")
    else
        caches=(/var/cache/zelmora-qt-mingw "$HOME/.cache/zelmora-qt-mingw")
    fi
    for cache_root in "${caches[@]}"; do
        [ -f "$cache_root/qt-$key/.complete" ] && exit 0
    done
    exit 1
fi

# --- 1. Packages and the Qt source ------------------------------------------------------------
say "Packages"
scripts/deps.sh windows
# Source packages come from the same mirror and suites as the binary ones. A source entry of
# our own is added once, only when apt knows no source of Qt yet.
src_list=/etc/apt/sources.list.d/zelmora-deb-src.sources
if ! apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then
    if [ ! -f "$src_list" ]; then
        codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
        uris=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources \
               2>/dev/null | head -n 1)
        uris=${uris:-http://deb.debian.org/debian}
        printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n%s\n' \
            "$uris" "$codename" "$codename" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
            $sudo tee "$src_list" >/dev/null
    fi
    apt_retry update -qq
fi
need=(g++-mingw-w64-x86-64-posix wine wine64 nsis dpkg-dev googletest xvfb xauth xdotool
      qt6-translations-l10n imagemagick fonts-wine locales)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt_retry update -qq
    apt_retry install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The build machine's Qt (same version) supplies moc, rcc and uic for the cross build.
qt_host=(-DQT_HOST_PATH=/usr
         -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake")
read -r qt_version mingw_version key <<<"$(qt_key)"
[ -n "${key:-}" ] || { echo "windows.sh: qt6-base-dev or the mingw compiler is missing" >&2; exit 1; }

# --- 2. Qt for Windows, cached ----------------------------------------------------------------
cache_root=${ZELMORA_QT_CACHE:-/var/cache/zelmora-qt-mingw}
if ! $sudo mkdir -p "$cache_root" 2>/dev/null || ! $sudo test -w "$cache_root"; then
    cache_root=$HOME/.cache/zelmora-qt-mingw
fi
[ -n "$sudo" ] && $sudo chown "$(id -u):$(id -g)" "$cache_root"
# One build at a time per cache; a half-built Qt (no .complete) is built again.
exec 9>"$cache_root/.lock"
flock 9
qt_prefix=$cache_root/qt-$key
gtest_prefix=$cache_root/gtest-$key

if [ -f "$qt_prefix/.complete" ]; then
    say "Qt for Windows: reusing $qt_prefix"
else
    say "Qt for Windows: building into $qt_prefix (Qt $qt_version, mingw $mingw_version)"
    # An interrupted build of the same key goes on where it stopped; other keys' are stale.
    work=$cache_root/work-$key
    find "$cache_root" -mindepth 1 -maxdepth 1 -name 'work-*' ! -name "work-$key" \
        -exec rm -rf {} +
    rm -rf "$qt_prefix"
    mkdir -p "$work"
    qt_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    if [ -z "$qt_src" ]; then
        (cd "$work" && apt-get source -qq qt6-base="$qt_version" >/dev/null 2>&1 ||
                       apt-get source -qq qt6-base >/dev/null)
        qt_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    fi
    qt_begin=$(date +%s)
    cmake -S "$qt_src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        "${qt_host[@]}" -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" \
        >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
    cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
        { grep -m 20 -B 5 -E 'error|FAILED' "$work/build.log"; exit 1; }
    cmake --install "$work/build" >/dev/null
    echo "Qt built in $(($(date +%s) - qt_begin)) s, $(du -sh "$qt_prefix" | cut -f1)" |
        tee "$qt_prefix/.build-figures" >&2
    touch "$qt_prefix/.complete"
    rm -rf "$work"
fi
cat "$qt_prefix/.build-figures" >&2

# GoogleTest for Windows from Debian's source of it, cached beside Qt.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest_key=$(printf '%s\n' "$gtest_version" "$mingw_version" "$(cat "$toolchain")" |
            sha256sum | cut -c1-16)
gtest_prefix=$cache_root/gtest-$gtest_key
if [ ! -f "$gtest_prefix/.complete" ]; then
    say "GoogleTest for Windows: building into $gtest_prefix"
    rm -rf "$gtest_prefix" "$cache_root/gtest-build"
    cmake -S /usr/src/googletest -B "$cache_root/gtest-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=ON >/dev/null
    cmake --build "$cache_root/gtest-build" -j "$jobs" >/dev/null
    cmake --install "$cache_root/gtest-build" >/dev/null
    rm -rf "$cache_root/gtest-build"
    touch "$gtest_prefix/.complete"
fi

# Intel's deflate (ISA-L) for Windows from Debian's source of it (libisal), cached beside Qt:
# zmr.exe packs its workbooks with it as the Linux zmr does. A static library, so nothing is
# deployed for it.
isal_version=$(dpkg-query -W -f='${Version}' libisal-dev)
isal_key=$(printf '%s\n' "$isal_version" "$mingw_version" | sha256sum | cut -c1-16)
isal_prefix=$cache_root/isal-$isal_key
if [ ! -f "$isal_prefix/.complete" ]; then
    say "ISA-L for Windows: building into $isal_prefix"
    rm -rf "$isal_prefix" "$cache_root/isal-build"
    mkdir -p "$cache_root/isal-build" "$isal_prefix/include/isa-l" "$isal_prefix/lib"
    (cd "$cache_root/isal-build" && apt-get source -qq libisal="$isal_version" >/dev/null 2>&1 ||
                                    apt-get source -qq libisal >/dev/null)
    isal_src=$(find "$cache_root/isal-build" -mindepth 1 -maxdepth 1 -type d -name 'libisal-*' |
               head -n 1)
    make -C "$isal_src" -f Makefile.unx arch=mingw AS=nasm DEBUG= DEBUG_nasm= -j "$jobs" \
        lib_name=isa-l.a lib >/dev/null
    cp "$isal_src"/include/*.h "$isal_prefix/include/isa-l/"
    cp "$isal_src/isa-l.a" "$isal_prefix/lib/libisal.a"
    rm -rf "$cache_root/isal-build"
    touch "$isal_prefix/.complete"
fi
flock -u 9

# --- 3. Wine and a display ----------------------------------------------------------------
# Wine gets a prefix of its own inside the build folder: the tests' settings land in its
# registry, never in a user's. No Mono or Gecko: nothing here needs them, and their install
# prompts would wait for a click.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# A German Windows: Wine takes its regional settings (list separator ";", code pages 1252 and
# 850) from the locale it starts in, which must exist on the build machine.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
export LC_ALL=de_DE.UTF-8
mkdir -p "$build"
display_server=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "$display_server" ] || kill "$display_server" 2>/dev/null || true
}
trap cleanup EXIT
# Stopped from outside (a time limit): Wine and the display go too.
trap 'exit 143' TERM INT
. "$root/tests/support/virtual_display.sh"
start_virtual_display "$build"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "Wine prefix"
    wine wineboot --init >/dev/null 2>&1 || true
    wineserver -w
fi
# Wine draws the caption buttons with its Marlett font, which a fresh prefix does not have:
# without it they show as the letters "0 1 r".
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi
# No window manager runs on the virtual display: Wine places and activates its windows itself
# (unmanaged) instead of waiting, two seconds a window, for a manager that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# --- 4. Zelmora for Windows -----------------------------------------------------------------
say "Zelmora for Windows"
# -O2 as in the Linux build: GCC 12 at -O3 warns falsely about std::string (-Wrestrict).
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZELMORA_WERROR=ON "${qt_host[@]}" \
    -DCMAKE_FIND_ROOT_PATH="$qt_prefix;$gtest_prefix;$isal_prefix" \
    -DCMAKE_PREFIX_PATH="$qt_prefix;$gtest_prefix;$isal_prefix" >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$deploy"
cmake --install "$build" --prefix "$deploy" >/dev/null
# Stripped: the symbols would more than double what the installer copies (libstdc++ alone).
find "$deploy/bin" -type f \( -name '*.exe' -o -name '*.dll' \) \
    -exec "$triplet-strip" --strip-unneeded {} +
for tool in zelmora.exe zmr.exe; do
    x86_64-w64-mingw32-objdump -p "$deploy/bin/$tool" | sed -n "s/^Subsystem[[:space:]]*/$tool: /p"
done

# --- 5. Tests and the window under Wine -------------------------------------------------------
say "Tests under Wine (one Wine process per test program)"
# The tests keep their settings in INI files of their own: the registry must stay untouched.
settings_key='HKCU\Software\Local AppWizard-Generated Applications'
wine reg delete "$settings_key" /f >/dev/null 2>&1 || true
test_status=0
(cd "$build" && ctest -j "$jobs" --timeout 900 --output-on-failure) >"$build/ctest.log" 2>&1 ||
    test_status=$?
grep -E '^ *[0-9]+/[0-9]+ Test' "$build/ctest.log" >&2 || true
summary=$(grep -E 'tests passed|tests failed' "$build/ctest.log" | tail -n 1)
if [ "$test_status" -ne 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$build/ctest.log" >&2
    tail -n 60 "$build/ctest.log" >&2
    echo "Wine tests: $summary" >&2
    exit 1
fi

if wine reg query "$settings_key" >/dev/null 2>&1; then
    echo "The tests wrote to the registry ($settings_key)" >&2
    exit 1
fi

say "Window smoke under Wine"
# The Linux zmr, to compare the Windows one with.
cmake -S . -B "$build/linux-zmr" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELMORA_BUILD_GUI=OFF \
    -DZELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/linux-zmr" -j "$jobs" --target zmr >/dev/null
scripts/windows_smoke.sh window "$deploy/bin" "$build/linux-zmr/bin/zmr" \
    "$build/screenshots" "$build/smoke"

# --- 6. The installer -----------------------------------------------------------------------
say "Installer"
version=$(sed -n 's/^project(Zelmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$build/Zelmora-$version-setup.exe
# The installer names each file it installs, and its uninstaller removes exactly those.
files=$build/installed-files.nsh
scripts/windows_files.sh "$deploy/bin" "$files"
size_kb=$(find "$deploy/bin" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", (s + 1023) / 1024 }')
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$deploy/bin" \
    -DICON="$build/packaging/icons/zelmora.ico" -DFILES="$files" -DSIZE_KB="$size_kb" \
    -DOUTFILE="$installer" packaging/windows/zelmora.nsi
echo "Installed size: $((size_kb / 1024)) MB ($size_kb KB), installer $(($(stat -c %s "$installer") / 1024 / 1024)) MB"
scripts/windows_smoke.sh installer "$installer" "$deploy/bin"

say "Done"
echo "Wine $(wine --version 2>/dev/null); screenshots in $build/screenshots"
echo "Wine tests: $summary"
echo "Installer: $installer"
