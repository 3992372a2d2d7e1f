#!/usr/bin/env bash
# under_themes.sh TEST_PROGRAM[=GTEST_FILTER]...
# Runs GoogleTest programs of the dialogs on a virtual X display once per desktop theme and
# style that Qt may load: no theme, the GTK 3 theme (what GNOME gets), the desktop-portal
# theme, and the Fusion and Windows styles. Themes decide which keys press a focused button,
# so the keyboard tests must hold under each of them.
# Exit 0 when every run passed, 1 when one failed, 77 when Xvfb or xdotool is missing. A theme
# whose plugin is not installed is skipped with a line saying so (scripts/deps.sh test
# installs them).
set -euo pipefail

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
display_server=
trap '[ -z "$display_server" ] || kill "$display_server" 2>/dev/null
      wait 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/virtual_display.sh
. "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display "$work" || exit 1

plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
          echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
status=0
# theme style: an empty field leaves Qt's own choice.
for variant in ":" "gtk3:" "xdgdesktopportal:" ":Fusion" ":Windows" "gtk3:Windows"; do
    theme=${variant%%:*}
    style=${variant#*:}
    library=
    if [ -n "$theme" ]; then
        library=libq$theme.so
        if [ ! -e "$plugins/platformthemes/$library" ]; then
            echo "skipped: the platform theme $theme is not installed"
            continue
        fi
    fi
    for run in "$@"; do
        program=${run%%=*}
        filter=*
        [ "$run" = "$program" ] || filter=${run#*=}
        echo "== $(basename "$program"), theme ${theme:-none}, style ${style:-default}"
        if ! env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u XDG_CURRENT_DESKTOP \
            QT_QPA_PLATFORM=xcb LANG=C.UTF-8 ${theme:+QT_QPA_PLATFORMTHEME=$theme} \
            ${style:+QT_STYLE_OVERRIDE=$style} ${library:+ZELMORA_THEME_LIBRARY=$library} \
            XDG_RUNTIME_DIR="$work" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
            "$program" --gtest_filter="$filter" --gtest_brief=1 >"$work/out" 2>&1; then
            cat "$work/out"
            status=1
        fi
    done
done
exit "$status"
