#!/usr/bin/env bash
# Builds the Debian package and checks it the way Debian and a user's machine meet it: lintian
# (pedantic) reports no error or warning, the programs carry the hardening of Debian's own
# builds, the man pages format cleanly, the desktop entry and the AppStream file validate, the
# package installs with apt, `zelmora` and `zmr` and their man pages (English and German) are
# found, both programs start, and the package comes off again together with whatever its install
# pulled in, so the machine is left as it was found. Runs headless; as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

fail() {
    echo "check-package: $*" >&2
    exit 1
}

installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

scripts/deps.sh package

if dpkg-query -W -f='${Status}' zelmora 2>/dev/null | grep -q "install ok installed"; then
    fail "zelmora is installed already; remove it first (apt-get remove zelmora) so that this \
check can leave the machine as it found it"
fi

deb=$(scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "no package built"
echo "Package: $deb"

work=$(mktemp -d)
added=""
cleanup() {
    local status=$?
    if [ -n "$added" ]; then
        # shellcheck disable=SC2086 # one package name per word
        $sudo apt-get remove --purge -y -qq $added >/dev/null || status=1
        installed_packages | grep -qx zelmora && { echo "check-package: zelmora still installed" >&2; status=1; }
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

app_id=de.zelmora.Zelmora
desktop=usr/share/applications/$app_id.desktop
metainfo=usr/share/metainfo/$app_id.metainfo.xml

# --- The package's contents, before anything is installed ----------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = zelmora ] || fail "package name is not zelmora"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0.1 ] || fail "package version is not 1.0.0.1"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || fail "no dependencies worked out (dpkg-shlibdeps)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no dependencies worked out (dpkg-shlibdeps)"
dpkg-deb -f "$deb" Depends | grep -qw 'qt6-translations-l10n' ||
    fail "does not depend on qt6-translations-l10n (Qt's dialogs would speak English)"

# Debian's checker, with its pedantic tags: anything it reports as an error or a warning fails.
# The informational tags it prints with --pedantic are shown; they do not fail the check.
set +e
lintian_report=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1)
lintian_status=$?
set -e
lintian_report=$(echo "$lintian_report" | grep -v '^running with root privileges' || true)
[ -z "$lintian_report" ] || echo "$lintian_report"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (above)"

dpkg-deb -x "$deb" "$work/root"
expected=(usr/bin/zelmora usr/bin/zmr "$desktop" "$metainfo"
          usr/share/man/man1/zmr.1.gz usr/share/man/man1/zelmora.1.gz
          usr/share/man/de/man1/zmr.1.gz usr/share/man/de/man1/zelmora.1.gz
          usr/share/doc/zelmora/copyright usr/share/doc/zelmora/changelog.gz
          usr/share/icons/hicolor/scalable/apps/zelmora.svg)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=(usr/share/icons/hicolor/${size}x${size}/apps/zelmora.png)
done
for f in "${expected[@]}"; do
    [ -f "$work/root/$f" ] || fail "missing from the package: /$f"
done
for size in "${icon_sizes[@]}"; do
    file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/zelmora.png" |
        grep -q "PNG image data, $size x $size," || fail "icon at $size pixels has the wrong size"
done
if grep -q '^MimeType' "$work/root/$desktop"; then
    fail "the desktop entry registers a file type"
fi
file "$work/root/usr/share/icons/hicolor/scalable/apps/zelmora.svg" | grep -q 'SVG' ||
    fail "the scalable icon is not an SVG document"

# Fortified functions, stack protector, RELRO, BIND_NOW, PIE: what dpkg-buildflags gives.
# Control-flow protection is left out: Debian 12's compiler flags do not turn it on.
# hardening-check judges fortification by the fortified calls it finds in a program; a program
# whose every memcpy and strlen has a size the compiler cannot know has none, although it was
# built fortified. For such a program the flags it was built with decide.
status=0
hardening=$(hardening-check --nocfprotection "$work/root/usr/bin/zelmora" \
    "$work/root/usr/bin/zmr" 2>&1) || status=$?
echo "$hardening"
if [ "$status" -ne 0 ]; then
    hardening-check --nocfprotection --nofortify "$work/root/usr/bin/zelmora" \
        "$work/root/usr/bin/zmr" >/dev/null ||
        fail "the programs lack hardening (above)"
    echo "$hardening" | grep "Fortify Source functions: no" |
        grep -qv "only unprotected functions found" &&
        fail "the programs lack fortified functions (above)"
    grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE=[23]' build-package/CMakeCache.txt ||
        fail "the programs were not built with _FORTIFY_SOURCE (above)"
    echo "check-package: built with _FORTIFY_SOURCE; a program above has no call whose size" \
         "the compiler knows, so none could be fortified"
fi

# The man pages format without a warning, English and German.
for page in "$work"/root/usr/share/man/man1/*.1.gz "$work"/root/usr/share/man/de/man1/*.1.gz; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man page ${page#"$work/root"}: $out"
done

# --- Install ------------------------------------------------------------------------------
before=$(installed_packages)
$sudo apt-get install -y -qq "$deb" >/dev/null
after=$(installed_packages)
added=$(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')
echo "Installed: $added"

desktop-file-validate "/$desktop"
appstreamcli validate --pedantic --no-net "/$metainfo" >/dev/null ||
    { appstreamcli validate --pedantic --no-net "/$metainfo"; fail "appstreamcli validate --pedantic"; }

for program in zelmora zmr; do
    command -v "$program" >/dev/null || fail "$program is not on the PATH"
done
for page in zmr zelmora; do
    man -w "$page" >/dev/null || fail "man cannot find the page of $page"
    # -L de: the German page is found without a German locale generated on the machine.
    LANG=de_DE.UTF-8 LC_ALL='' LANGUAGE='' man -w -L de "$page" 2>/dev/null | grep -q '/de/man1/' ||
        fail "man cannot find the German page of $page"
done

# Started without arguments, zmr explains its usage and ends with status 2.
set +e
zmr >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "zmr without arguments ended with $status, not 2"

# The window program must stay up until it is told to end. Its settings go to a scratch home.
mkdir -m 700 "$work/home" "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen zelmora >"$work/zelmora.log" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    set +e
    wait "$pid"
    status=$?
    set -e
    cat "$work/zelmora.log" >&2
    fail "zelmora ended by itself within two seconds (status $status)"
fi
kill -TERM "$pid"
set +e
wait "$pid"
status=$?
set -e
# 143 is the end by our SIGTERM; 0 if the program catches it and closes cleanly.
if [ "$status" -ne 143 ] && [ "$status" -ne 0 ]; then
    cat "$work/zelmora.log" >&2
    fail "zelmora ended with status $status after SIGTERM"
fi

echo "Package check passed in $(($(date +%s) - started)) s."
