#!/usr/bin/env bash
# What a script does with zmr: add orders, change a state, take the JSON through jq and back in,
# delete the completed orders. Usage: zmr_jq_round_trip.sh ZMR
set -euo pipefail
zmr=$1
command -v jq >/dev/null || { echo "jq fehlt (scripts/deps.sh test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

"$zmr" add a.zmr --intern Titel=Dach Kostenstelle=K1 Aufwand=3 "Bearbeiter ID=42" >/dev/null
"$zmr" add a.zmr --extern Titel=Tor Kostenstelle=K2 Aufwand=2 Kosten=1000 Firmenname=Metall \
    >/dev/null
"$zmr" add a.zmr --intern Titel=Keller Kostenstelle=K1 Aufwand=1 "Bearbeiter ID=7" >/dev/null
"$zmr" status a.zmr 1 erledigt >/dev/null

# Unchanged through jq: the same file.
"$zmr" show --json a.zmr | jq . | "$zmr" import --json - same.zmr >/dev/null
cmp a.zmr same.zmr

# Every internal order done, every title in capitals, into a new file.
"$zmr" show --json a.zmr |
    jq '.orders |= map(if .kind == "internal" then .status = 3 else . end | .title |= ascii_upcase)' |
    "$zmr" import --json - b.zmr >/dev/null
[ "$("$zmr" show --json b.zmr | jq -c '[.orders[] | [.id, .title, .status]]')" = \
  '[[0,"DACH",3],[1,"TOR",3],[2,"KELLER",3]]' ]

# Orders without IDs are added to an existing file under the lowest free ones.
"$zmr" delete-done a.zmr >/dev/null
"$zmr" show --json b.zmr | jq '{orders: [.orders[] | select(.kind == "internal") | del(.id)]}' |
    "$zmr" import --json - a.zmr >/dev/null
[ "$("$zmr" show --json a.zmr | jq -c '[.orders[] | [.id, .title]]')" = \
  '[[0,"Dach"],[1,"DACH"],[2,"Keller"],[3,"KELLER"]]' ]

# A key the import does not know refuses the whole input and writes nothing.
cp a.zmr before.zmr
if "$zmr" show --json a.zmr | jq '.orders[0].colour = "rot"' |
    "$zmr" import --json - a.zmr 2>err.txt; then
    echo "an unknown key was taken"; exit 1
fi
grep -q '^orders\[0\]: Unbekannter Schlüssel „colour“.$' err.txt
cmp a.zmr before.zmr
echo "jq round trip: ok"
