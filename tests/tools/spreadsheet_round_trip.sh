#!/usr/bin/env bash
# Orders exported by zmr, opened and saved again by Gnumeric and by LibreOffice, and imported
# into a new file: what comes back. The workbook route must give back every order exactly; a
# CSV through a spreadsheet loses what the tables below name, and the formula guard comes back
# as they say.
#   spreadsheet_round_trip.sh ZMR recorded   the files recorded beside orders.json (recorded/)
#   spreadsheet_round_trip.sh ZMR live       the spreadsheets installed here, made afresh
#                                            (status 77, skipped, when they are not installed)
# Live, the CSV tables are checked only for the texts the guard concerns: what a spreadsheet
# makes of dates and numbers depends on today's date and its version.
set -euo pipefail
zmr=$(realpath "$1")
mode=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v jq >/dev/null || { echo "jq fehlt (scripts/deps.sh test)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $mode in
recorded) files=$here/recorded ;;
live)
    for program in ssconvert soffice; do
        command -v "$program" >/dev/null ||
            { echo "$program is not installed (gnumeric, libreoffice-calc-nogui)"; exit 77; }
    done
    files=$work/made
    mkdir "$files"
    "$here/recorded/make_recordings.sh" "$zmr" "$files"
    ;;
*) echo "mode: recorded or live"; exit 2 ;;
esac
cd "$work"
# The recordings were made from this document; a changed orders.json needs new recordings.
"$zmr" import --json "$here/recorded/orders.json" source.zmr >/dev/null
cmp source.zmr "$files/orders.zmr"
"$zmr" show --json source.zmr >source.json

# "ID FIELD VALUE" for every field of an imported order that differs from the source's.
changes() {
    "$zmr" show --json "$1" | jq -r --slurpfile source source.json '
        ($source[0].orders | map({key: (.id | tostring), value: .}) | from_entries) as $by_id
        | if (.orders | length) != ($source[0].orders | length) then "orders: \(.orders | length)"
          else .orders[] | . as $order | $by_id[.id | tostring] as $was
          | if $was == null then "\(.id) new"
            else keys_unsorted[] | select($order[.] != $was[.]) | "\($order.id) \(.) \($order[.])"
            end
          end'
}
# The fields whose source text begins with a character the guard is about.
guarded() {
    jq -r '.orders[] | . as $order | ("title", "costCentre", "company")
           | select($order[.] | test("^[=+\\-@'\'']")) | "\($order.id) \(.)"' source.json
}

failures=0
# expect WORKBOOK_OR_CSV IMPORT_OPTIONS < table of the changes
expect() {
    local file=$1 options=$2 name
    name="$(basename "$file") ${options:-(default)}"
    rm -f new.zmr
    # shellcheck disable=SC2086 # the options are words
    if ! "$zmr" import $options "$file" new.zmr >import.txt 2>&1; then
        echo "FAIL $name: import refused"; cat import.txt; failures=$((failures + 1)); return
    fi
    changes new.zmr | sort >actual.txt
    sort >expected.txt
    if [ "$mode" = live ]; then
        guarded | sort >guarded.txt
        for list in actual expected; do
            awk 'NR == FNR { keep[$1 " " $2]; next } ($1 " " $2) in keep' guarded.txt \
                $list.txt >$list.guarded.txt
            mv $list.guarded.txt $list.txt
        done
    fi
    if diff -u expected.txt actual.txt >diff.txt; then
        echo "ok   $name"
    else
        echo "FAIL $name (- expected, + came back):"; tail -n +3 diff.txt
        failures=$((failures + 1))
    fi
}

# Workbooks saved again by each program: every order exactly.
expect "$files/recorded_by_gnumeric.xlsx" --xlsx </dev/null
expect "$files/recorded_by_libreoffice.xlsx" --xlsx </dev/null
# Our CSV opened and saved as a workbook. Numbers and dates are cells of their own now, and the
# import takes a date as its serial number (45363 is 12.03.2024). Gnumeric has taken the
# guard's apostrophe off and kept the text a text, and with it the apostrophe before any text
# ("'Apostroph GmbH"); LibreOffice keeps the guard's apostrophe in the cell.
expect "$files/csv_opened_by_gnumeric.xlsx" --xlsx <<'EOF'
0 costCentre 815
0 title 45363
1 costCentre 7
10 title 123
13 costCentre 45363
13 title 46054
2 costCentre 1000
3 costCentre 100000
4 costCentre 46054
6 company Apostroph GmbH
7 costCentre 0.5
9 costCentre 1.5
EOF
expect "$files/csv_opened_by_libreoffice.xlsx" --xlsx <<'EOF'
0 costCentre 815
0 title 45363
1 costCentre 7
1 title '=SUMME(A1:A3)
10 costCentre 46145
10 title 123
12 company '+Plus AG
12 costCentre '-0815
13 company '@Firma
13 costCentre 45363
2 costCentre 1000
2 title ''=schon
3 costCentre 100000
3 title '+49 30 1234567
4 title '-5
5 company '=WENN(1;2;3)
5 costCentre 1.23456789012346E+019
5 title '@home
7 costCentre 0.5
9 costCentre 1.5
EOF

# Our CSV opened and saved as CSV. Gnumeric writes the texts without the guard, so the default
# import takes off a user's own apostrophe before =, + - @ ("'=schon") and --raw gives those
# back; the one before other text is gone either way. LibreOffice writes the guard back, so the
# default import is exact there and --raw keeps the apostrophes.
expect "$files/csv_opened_by_gnumeric.csv" --csv <<'EOF'
0 costCentre 815
0 title 2024/03/12
1 costCentre 7
10 title 123
13 costCentre 2024/03/12
13 title 2026/02/01
2 costCentre 1000
2 title =schon
3 costCentre 100000
4 costCentre 2026/02/01
6 company Apostroph GmbH
EOF
expect "$files/csv_opened_by_gnumeric.csv" "--csv --raw" <<'EOF'
0 costCentre 815
0 title 2024/03/12
1 costCentre 7
10 title 123
13 costCentre 2024/03/12
13 title 2026/02/01
2 costCentre 1000
3 costCentre 100000
4 costCentre 2026/02/01
6 company Apostroph GmbH
EOF
expect "$files/csv_opened_by_libreoffice.csv" --csv <<'EOF'
0 costCentre 815
0 title 12.03.24
1 costCentre 7
10 costCentre 03.05.26
10 title 123
13 costCentre 12.03.24
2 costCentre 1000
3 costCentre 1,00E+05
5 costCentre 1,23456789012346E+019
EOF
expect "$files/csv_opened_by_libreoffice.csv" "--csv --raw" <<'EOF'
0 costCentre 815
0 title 12.03.24
1 costCentre 7
1 title '=SUMME(A1:A3)
10 costCentre 03.05.26
10 title 123
12 company '+Plus AG
12 costCentre '-0815
13 company '@Firma
13 costCentre 12.03.24
2 costCentre 1000
2 title ''=schon
3 costCentre 1,00E+05
3 title '+49 30 1234567
4 title '-5
5 company '=WENN(1;2;3)
5 costCentre 1,23456789012346E+019
5 title '@home
EOF

if [ "$failures" -ne 0 ]; then
    echo "$failures route(s) did not come back as they should"
    exit 1
fi
echo "spreadsheet round trips ($mode): ok"
