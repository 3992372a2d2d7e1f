/*
 * Looks up the German help text of a command by its name. The texts are string literals paired
 * with their command names in kHelps, which HelpOf searches from front to back, so the returned
 * pointer stays valid for the whole run and must not be freed. Nothing ties the wording to the
 * commands' code: whoever changes an option, a limit or a key has to change the text by hand.
 */
#include "tools/zmr/help_text.h"

#include <array>
#include <utility>

namespace zmr {

namespace {

// The four JSON names listed here are also the only top-level keys the JSON import accepts, so
// renaming one means changing both places.
constexpr const char* kShow =
    "Aufruf: zmr show [--json] DATEI\n"
    "\n"
    "Zeigt die Aufträge der Datei als Tabelle, nach ID aufsteigend (Texte über 40 Spalten\n"
    "mit \"…\" gekürzt), mit --json als ein JSON-Objekt (UTF-8): orders, remainingBudget,\n"
    "budgetMessages und refused. DATEI \"-\" liest die Auftragsdatei von der Standardeingabe.\n";

// Adjacent literals join without a line break, so the piece ending in "von der " and the next one
// print as one line. The doubled backslash prints \t as two characters, the way the user types it,
// not as a tab.
constexpr const char* kExport =
    "Aufruf: zmr export --xlsx DATEI TABELLE.xlsx|-\n"
    "       zmr export --csv [--delimiter ZEICHEN] [--raw] [--bom] DATEI [-]\n"
    "\n"
    "--xlsx schreibt die Aufträge als Excel-Tabelle: Texte als Text, Zahlen als Zahlen, Status\n"
    "als Zahl, die Kopfzeile fest und mit Autofilter; für Tabellenkalkulationen der empfohlene\n"
    "Weg. --csv gibt sie als CSV auf die Standardausgabe (UTF-8, Kopfzeile, Status als Zahl).\n"
    "Texte, die mit = + - @, Tabulator oder Wagenrücklauf beginnen, bekommen ein Apostroph\n"
    "vorangestellt (--raw nicht); --bom beginnt mit einer Byte-Order-Mark; --delimiter\n"
    "wählt \",\", \";\" oder \"\\t\". DATEI \"-\" liest die Auftragsdatei von der "
    "Standardeingabe;\n"
    "\"-\" dahinter schreibt auf die Standardausgabe.\n";

// N in orders[N] counts from 0, as the import's index does: the third order in the list is
// orders[2].
constexpr const char* kImport =
    "Aufruf: zmr import --csv [--delimiter ZEICHEN] [--encoding KODIERUNG] [--raw]\n"
    "                  [--keep-valid] [--as-stored] CSV DATEI\n"
    "       zmr import --xlsx [--keep-valid] [--as-stored] TABELLE.xlsx DATEI\n"
    "       zmr import --json [--keep-valid] JSON DATEI\n"
    "\n"
    "Liest Aufträge in DATEI: gibt es sie schon, kommen sie zu deren Aufträgen hinzu, sonst\n"
    "entsteht sie neu. --csv nimmt eine CSV mit den Spalten des Exports (Kodierung und\n"
    "Trennzeichen nach der Datei, sofern nicht angegeben), --xlsx die erste Tabelle einer\n"
    "Arbeitsmappe ebenso, --json genau das,\n"
    "was show --json schreibt (unbekannte Schlüssel werden abgelehnt, \"refused\" und die\n"
    "Budgetangaben übergangen). Jeder Auftrag muss die Prüfungen der Eingabedialoge und das\n"
    "Budget bestehen (--as-stored: jeder Wert, den eine Auftragsdatei halten kann, das Budget\n"
    "gilt weiter); ohne ID bekommt er die niedrigste freie. Abgelehnte werden mit Zeile\n"
    "(CSV, Tabelle) oder Index (JSON, orders[N]) und Grund gemeldet, und dann wird nichts\n"
    "geschrieben, außer mit --keep-valid. Eine Eingabe \"-\" liest von der Standardeingabe.\n";

constexpr const char* kResave =
    "Aufruf: zmr resave EINGABE AUSGABE\n"
    "\n"
    "Öffnet EINGABE und speichert sie als AUSGABE, wie Öffnen und Speichern unter. EINGABE\n"
    "\"-\" liest von der Standardeingabe; AUSGABE muss eine gewöhnliche Datei sein (nicht \"-\",\n"
    "keine Pipe, kein Gerät).\n";

// The quotes around "in Arbeit" matter to the user: RunStatus reads the status from a single
// operand, so the shell must not split the word at its space.
constexpr const char* kStatus =
    "Aufruf: zmr status DATEI ID STATUS\n"
    "\n"
    "Setzt den Status des Auftrags ID, wie \"Status ändern\" im Fenster, und speichert die\n"
    "Datei. STATUS ist 0 bis 3 oder sein Wort: vergeben, \"in Arbeit\", abgenommen, erledigt.\n";

constexpr const char* kDeleteDone =
    "Aufruf: zmr delete-done DATEI\n"
    "\n"
    "Löscht alle Aufträge im Status \"erledigt\", wie \"Erledigte Aufträge löschen\" im\n"
    "Fenster, speichert die Datei und nennt, wie viele es waren.\n";

// Promises a new file because RunAdd alone among the three edits passes create as true; status and
// delete-done need a file that opens.
constexpr const char* kAdd =
    "Aufruf: zmr add DATEI --intern|--extern FELD=WERT…\n"
    "\n"
    "Legt einen Auftrag an, wie \"Neuen Auftrag anlegen\" im Fenster, und speichert die Datei\n"
    "(gibt es sie nicht, entsteht sie). Felder wie in den Eingabedialogen: Titel,\n"
    "Kostenstelle, Aufwand, dazu intern \"Bearbeiter ID\", extern Kosten und Firmenname\n"
    "(auch mit den Namen aus show --json: title, costCentre, effort, employeeId, cost,\n"
    "company). Es gelten die Prüfungen der Dialoge und das Budget. Die ID ist die, die das\n"
    "Fenster vorschlägt (die niedrigste freie), außer ID=N nennt eine freie.\n";

// The refusal in EditDocument sends the user to this command for the names of the lost records, so
// the two texts have to agree.
constexpr const char* kCheck =
    "Aufruf: zmr check DATEI\n"
    "\n"
    "Nennt jeden Datensatz, den das Öffnen ablehnen oder übergehen würde (Nummer, ID, Grund),\n"
    "jede ID, die ein späterer Datensatz ersetzt, jeden Status außerhalb von 0 bis 3 und Bytes\n"
    "nach dem letzten Datensatz: was ein Speichern nicht mehr schriebe.\n"
    "Exit-Status 1, wenn es etwas zu nennen gibt. DATEI \"-\" liest von der Standardeingabe.\n";

// The --version switch is described here because it is no command and has no entry in kHelps.
constexpr const char* kHelp =
    "Aufruf: zmr help [BEFEHL]\n"
    "       zmr BEFEHL --help\n"
    "       zmr --version\n"
    "\n"
    "Zeigt den Aufruf aller Befehle oder die Hilfe zu einem, bzw. die Version.\n";

// A new command needs its entry and a higher count: a tenth entry with the 9 unchanged does not
// compile, while a count set too high leaves entries with an empty name and a null text.
constexpr std::array<std::pair<std::string_view, const char*>, 9> kHelps = {{
    {"show", kShow},
    {"export", kExport},
    {"import", kImport},
    {"resave", kResave},
    {"status", kStatus},
    {"delete-done", kDeleteDone},
    {"add", kAdd},
    {"check", kCheck},
    {"help", kHelp},
}};

}  // namespace

const char* HelpOf(std::string_view command) {
    for (const auto& [name, text] : kHelps) {
        // The comparison is exact and case-sensitive: "add" matches at the seventh entry, "Add" at
        // none.
        if (name == command) {
            return text;
        }
    }
    // Callers must test for null before printing.
    return nullptr;
}

}  // namespace zmr
