#!/usr/bin/env bash
# Writes the installer's list of files for the NSIS script:
#   windows_files.sh FOLDER OUT
# OUT gets, for each folder under FOLDER, a SetOutPath and a File line per file in it; OUT.un
# the uninstaller's Delete line per file and an RMDir per subfolder, deepest first (RMDir
# without /r removes a folder only when it is empty, so whatever a user put there stays).
set -euo pipefail
folder=$1
out=$2
cd "$folder"
# Names go into NSIS strings unescaped: only plain ones.
if find . -name '*["$`\\]*' | grep -q .; then
    echo "windows_files.sh: a file name that NSIS would misread" >&2
    exit 1
fi
win() { local p=${1#./}; p=${p#.}; printf '%s' "${p//\//\\}"; }
{
    find . -type d | LC_ALL=C sort | while IFS= read -r dir; do
        sub=$(win "$dir")
        printf 'SetOutPath "$INSTDIR%s"\n' "${sub:+\\$sub}"
        find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r file; do
            printf 'File "${SOURCE}/%s"\n' "${file#./}"
        done
    done
    printf 'SetOutPath "$INSTDIR"\n'
} >"$out"
{
    find . -type f | LC_ALL=C sort | while IFS= read -r file; do
        printf 'Delete "$INSTDIR\\%s"\n' "$(win "$file")"
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while IFS= read -r dir; do
        printf 'RMDir "$INSTDIR\\%s"\n' "$(win "$dir")"
    done
} >"$out.un"
