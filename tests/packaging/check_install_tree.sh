#!/usr/bin/env bash
# Installs the build into a scratch folder and checks what a system would receive.
# Usage: check_install_tree.sh BUILD_DIR SOURCE_DIR VERSION [PROGRAM...]
set -euo pipefail
build=$1 source=$2 version=$3
shift 3
programs=("$@")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
desktop=$usr/share/applications/de.zelmora.Zelmora.desktop
metainfo=$usr/share/metainfo/de.zelmora.Zelmora.metainfo.xml

for program in "${programs[@]}"; do
    [ -x "$usr/bin/$program" ] || fail "bin/$program not installed"
done
for f in "$desktop" "$metainfo" "$usr/share/doc/zelmora/copyright" \
         "$usr/share/man/man1/zmr.1"* "$usr/share/man/man1/zelmora.1"* \
         "$usr/share/man/de/man1/zmr.1"* "$usr/share/man/de/man1/zelmora.1"* \
         "$usr/share/doc/zelmora/changelog"*; do
    [ -f "$f" ] || fail "not installed: ${f#"$root"}"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x${size}/apps/zelmora.png
    [ -f "$icon" ] || fail "no icon at $size pixels"
    # PNG header: the width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
    [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "icon $size is $dims"
done
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$usr/share/icons/hicolor/scalable/apps/zelmora.svg" ||
    fail "no scalable icon"

# The desktop entry: what the menu shows, and no file type claimed.
grep -qx 'Name=Zelmora' "$desktop" || fail "desktop entry: Name"
grep -qx 'Icon=zelmora' "$desktop" || fail "desktop entry: Icon"
grep -q '^Exec=zelmora' "$desktop" || fail "desktop entry: Exec"
grep -q '^Categories=.*Office;' "$desktop" || fail "desktop entry: Categories"
grep -q '^Comment=..' "$desktop" || fail "desktop entry: Comment"
! grep -q '^MimeType' "$desktop" || fail "desktop entry registers a file type"

# The release the AppStream file announces is the version being built.
grep -q "<release version=\"$version\" date=\"2026-12-22\"" "$metainfo" ||
    fail "metainfo does not announce release $version"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: skipped" >&2
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$root" >/dev/null ||
        { appstreamcli validate-tree --no-net "$root"; fail "appstreamcli validate-tree"; }
else
    echo "appstreamcli not installed: skipped" >&2
fi
if command -v groff >/dev/null; then
    for page in zmr zelmora de/zmr de/zelmora; do
        out=$(preconv -e UTF-8 "$source/packaging/man/$page.1" | groff -man -ww -z 2>&1)
        [ -z "$out" ] || fail "man page $page: $out"
    done
    # Where the terminal has no ellipsis (LANG=C), the one in zmr(1) shows as three dots.
    for page in zmr de/zmr; do
        preconv -e UTF-8 "$source/packaging/man/$page.1" | groff -man -Tascii 2>/dev/null |
            tr -s ' \n' ' ' | grep -q '"\.\.\."' || fail "man page $page: the ellipsis is lost in ASCII"
    done
fi
# The AppStream texts: English where no language is given, German marked as German, so that
# software centres offer each in its language.
for tag in summary p li; do
    plain=$(grep -c "<$tag>" "$metainfo" || true)
    german=$(grep -c "<$tag xml:lang=\"de\">" "$metainfo" || true)
    [ "$plain" -gt 0 ] && [ "$plain" = "$german" ] ||
        fail "metainfo: $plain <$tag> without a language, $german in German"
done
# No Windows build runs here; at least make sure the version resource compiles.
rc=$(command -v llvm-rc || ls /usr/bin/llvm-rc-* 2>/dev/null | head -n 1 || true)
if [ -n "$rc" ]; then
    # llvm-rc reads an argument starting with "/" as a Windows switch, so an absolute path
    # under /c... or /d... would be taken for /C or /D: name the input relative to its folder.
    (cd "$source/packaging/windows" && "$rc" -no-preprocess -fo "$root/zelmora.res" zelmora.rc) ||
        fail "the version resource does not compile"
fi
echo "install tree ok"
