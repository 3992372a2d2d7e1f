#!/usr/bin/env bash
# Builds the Debian package and checks it the way a user's machine meets it: the desktop entry
# and the AppStream file validate, the package installs with apt, `zelmora` and `zmr` are on
# the PATH and start, and the package comes off again together with whatever its install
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

missing=()
command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
command -v appstreamcli >/dev/null || missing+=(appstream)
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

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

dpkg-deb -x "$deb" "$work/root"
expected=(usr/bin/zelmora usr/bin/zmr "$desktop" "$metainfo"
          usr/share/man/man1/zmr.1.gz usr/share/doc/zelmora/copyright)
for size in 16 32 48 64 128 256; do
    expected+=(usr/share/icons/hicolor/${size}x${size}/apps/zelmora.png)
done
for f in "${expected[@]}"; do
    [ -f "$work/root/$f" ] || fail "missing from the package: /$f"
done
for size in 16 32 48 64 128 256; do
    file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/zelmora.png" |
        grep -q "PNG image data, $size x $size," || fail "icon at $size pixels has the wrong size"
done
if grep -q '^MimeType' "$work/root/$desktop"; then
    fail "the desktop entry registers a file type"
fi

# --- Install ------------------------------------------------------------------------------
before=$(installed_packages)
$sudo apt-get install -y -qq "$deb" >/dev/null
after=$(installed_packages)
added=$(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')
echo "Installed: $added"

desktop-file-validate "/$desktop"
appstreamcli validate --no-net "/$metainfo" >/dev/null || appstreamcli validate --no-net "/$metainfo"

for program in zelmora zmr; do
    command -v "$program" >/dev/null || fail "$program is not on the PATH"
done
if command -v man >/dev/null; then
    man -w zmr >/dev/null || fail "man cannot find the page of zmr"
fi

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
