#!/usr/bin/env bash
# Re-makes the recorded files beside this script: orders.json into orders.zmr (zmr import --json),
# that exported by zmr as .xlsx and as CSV, and what Gnumeric (ssconvert) and LibreOffice
# (soffice --headless) write when they open each and save it again. Needs gnumeric and
# libreoffice-calc-nogui (Debian: apt-get install --no-install-recommends gnumeric
# libreoffice-calc-nogui) and, for the German reading of numbers and dates, the
# de_DE.UTF-8 locale. The recordings here came from Gnumeric 1.12.55 and LibreOffice 7.4.7
# (Debian 12).
#   make_recordings.sh ZMR [OUT_DIR]     (OUT_DIR: this script's folder unless given)
set -euo pipefail
zmr=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath "${2:-$here}")
for program in ssconvert soffice; do
    command -v "$program" >/dev/null || { echo "$program fehlt (gnumeric, libreoffice-calc-nogui)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$zmr" import --json "$here/orders.json" orders.zmr >/dev/null
"$zmr" export --xlsx orders.zmr orders.xlsx
"$zmr" export --csv orders.zmr >orders.csv
"$zmr" export --csv --delimiter ';' orders.zmr >orders_semicolon.csv

# Both as a German user runs them: they read and write numbers and dates by the locale.
german=C.UTF-8
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && german=de_DE.UTF-8
gnumeric() { LC_ALL=$german ssconvert "$@" >/dev/null 2>&1; }
gnumeric orders.xlsx gnumeric.xlsx
gnumeric orders.csv gnumeric_csv.xlsx
gnumeric --export-type=Gnumeric_stf:stf_csv orders.csv gnumeric_csv.csv

# LibreOffice with its own profile (so that a running instance does not take the job), reading
# the semicolon CSV as a German user's Calc does: delimiter ';', quote '"', UTF-8 (76), from
# line 1, language German (1031); a CSV it saves uses the same options.
libreoffice() {
    LANG=$german LC_ALL=$german HOME=$work \
        soffice -env:UserInstallation="file://$work/profile" --headless "$@" \
        >/dev/null 2>&1
}
mkdir lo lo_csv
libreoffice --convert-to xlsx --outdir lo orders.xlsx
libreoffice --infilter=CSV:59,34,76,1,,1031 --convert-to xlsx --outdir lo_csv orders_semicolon.csv
libreoffice --infilter=CSV:59,34,76,1,,1031 --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' \
    --outdir lo_csv orders_semicolon.csv

cp orders.zmr "$out/orders.zmr"
cp gnumeric.xlsx "$out/recorded_by_gnumeric.xlsx"
cp lo/orders.xlsx "$out/recorded_by_libreoffice.xlsx"
cp gnumeric_csv.xlsx "$out/csv_opened_by_gnumeric.xlsx"
cp gnumeric_csv.csv "$out/csv_opened_by_gnumeric.csv"
cp lo_csv/orders_semicolon.xlsx "$out/csv_opened_by_libreoffice.xlsx"
cp lo_csv/orders_semicolon.csv "$out/csv_opened_by_libreoffice.csv"
