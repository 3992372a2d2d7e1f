/*
 * Turns the arguments after the program name into an Invocation or a German error message.
 * ParseScriptingCommand looks at them first; show, export, resave and import are parsed here. One
 * pass over the arguments gathers options and file names, and the rules that tie options to each
 * other run only after it, so the order of the options does not matter for them. The number of
 * files is checked after that, and the last tests on the names rely on it. Parsing stops at the
 * first error.
 */
#include "tools/zmr/command_line.h"

#include "platform/core/system_locale.h"
#include "tools/zmr/script_command_line.h"

namespace zmr {

// One string joined from adjacent literals, so each line needs its own \n. The parser does not
// read it: an option added or changed below has to be described here by hand. The extern
// declaration in the header gives this constant external linkage, which a const at namespace scope
// would otherwise lack.
const char* const kUsage =
    "Aufruf:\n"
    "  zmr show [--json] DATEI\n"
    "  zmr export --xlsx DATEI TABELLE.xlsx|-\n"
    "  zmr export --csv [--delimiter ZEICHEN] [--raw] [--bom] DATEI [-]\n"
    "  zmr import --xlsx [--keep-valid] [--as-stored] TABELLE.xlsx DATEI\n"
    "  zmr import --csv [--delimiter ZEICHEN] [--encoding KODIERUNG] [--raw] [--keep-valid]\n"
    "             [--as-stored] CSV DATEI\n"
    "  zmr import --json [--keep-valid] JSON DATEI\n"
    "  zmr resave EINGABE AUSGABE\n"
    "  zmr status DATEI ID STATUS\n"
    "  zmr delete-done DATEI\n"
    "  zmr add DATEI --intern|--extern FELD=WERT…\n"
    "  zmr check DATEI\n"
    "  zmr help [BEFEHL] | zmr BEFEHL --help | zmr --version\n"
    "\n"
    "  show          zeigt die Aufträge der Datei als Tabelle, nach ID aufsteigend\n"
    "                (Texte über 40 Spalten mit \"…\" gekürzt)\n"
    "  --json        gibt sie stattdessen als ein JSON-Objekt aus (UTF-8)\n"
    "  export --xlsx schreibt sie als Excel-Tabelle (.xlsx) für Tabellenkalkulationen:\n"
    "                Texte als Text, Zahlen als Zahlen, Status als Zahl, Kopfzeile fest,\n"
    "                mit Autofilter. Nichts wird dort umgedeutet; für Tabellenkalkulationen\n"
    "                ist das der empfohlene Weg, CSV für andere Programme.\n"
    "  export --csv  gibt sie als CSV aus (UTF-8, mit Kopfzeile, Status als Zahl).\n"
    "                Texte, die mit = + - @, Tabulator oder Wagenrücklauf beginnen,\n"
    "                bekommen im Feld ein Apostroph vorangestellt, damit keine\n"
    "                Tabellenkalkulation sie als Formel ausführt; ebenso Texte, die mit\n"
    "                einem Apostroph und einem dieser Zeichen oder einem zweiten\n"
    "                Apostroph beginnen. Zahlen bleiben Zahlen.\n"
    "  --raw         schreibt (export) bzw. liest (import) die Texte ohne dieses Apostroph\n"
    "  --bom         beginnt die CSV mit einer Byte-Order-Mark (für Excel unter Windows);\n"
    "                ohne --delimiter trennt dann unter Windows das Listentrennzeichen der\n"
    "                Ländereinstellung die Felder (\";\" in Deutschland)\n"
    "  --delimiter   Trennzeichen der CSV-Felder: \",\" (Vorgabe beim Export), \";\" für\n"
    "                deutsche Tabellenkalkulationen, \"\\t\" für den Tabulator; beim Import\n"
    "                ohne diese Option das der Kopfzeile (\",\", \";\" oder Tabulator)\n"
    "  --encoding    Kodierung der CSV beim Import: utf-8, utf-16, utf-16le, utf-16be oder\n"
    "                windows-1252. Ohne diese Option: nach der Byte-Order-Mark, sonst UTF-8,\n"
    "                wenn die ganze Datei es ist, sonst Windows-1252\n"
    "  import --csv  liest Aufträge aus einer CSV mit den Spalten des Exports (Kopfzeile,\n"
    "                Spalten in beliebiger Reihenfolge) in DATEI: gibt es DATEI schon,\n"
    "                kommen sie zu deren Aufträgen hinzu, sonst entsteht sie neu. Jede\n"
    "                Zeile muss die Prüfungen der Eingabedialoge und das Budget bestehen\n"
    "                (Zeilen mit ID in Dateireihenfolge, die ohne ID danach); eine Zeile\n"
    "                ohne ID bekommt die niedrigste freie. Leere Zeilen zählen nicht.\n"
    "                Abgelehnte Zeilen werden mit Zeilennummer und Grund gemeldet, und dann\n"
    "                wird nichts geschrieben; ebenso, wenn sich Datensätze von DATEI nicht\n"
    "                laden lassen (mit Auftrags-ID und Datensatz genannt).\n"
    "  import --xlsx liest die erste Tabelle einer .xlsx-Datei ebenso (Zeilennummern der\n"
    "                Tabelle)\n"
    "  import --json liest Aufträge so, wie show --json sie schreibt; Fehler nennen den\n"
    "                Index des Auftrags (orders[N])\n"
    "  --keep-valid  schreibt beim Import die übrigen Zeilen trotzdem, und DATEI ohne\n"
    "                ihre Datensätze, die sich nicht laden lassen\n"
    "  --as-stored   nimmt jeden Wert, den eine Auftragsdatei halten kann, statt der\n"
    "                Prüfungen der Eingabedialoge (leerer Titel, Aufwand 0, Bearbeiter ID 0,\n"
    "                Gutschriften); das Budget gilt weiter\n"
    "  resave        öffnet EINGABE und speichert sie als AUSGABE, wie Öffnen und\n"
    "                Speichern unter\n"
    "  status        setzt den Status eines Auftrags (0 bis 3 oder sein Wort)\n"
    "  delete-done   löscht die erledigten Aufträge und nennt, wie viele\n"
    "  add           legt einen Auftrag an: Felder wie in den Eingabedialogen\n"
    "                (Titel=… Kostenstelle=… Aufwand=…, \"Bearbeiter ID=…\" oder Kosten=…\n"
    "                Firmenname=…), die ID die niedrigste freie, außer ID=… ist angegeben\n"
    "  check         nennt die Datensätze, die das Öffnen ablehnen oder übergehen würde,\n"
    "                und die IDs, die ein späterer Datensatz ersetzt\n"
    "                status, delete-done und add prüfen und speichern wie das Fenster.\n"
    "\n"
    "\"-\" als gelesene Datei (Auftragsdatei bei show, export, check und resave, CSV oder\n"
    "JSON bei import) ist die Standardeingabe. zmr help BEFEHL zeigt die Hilfe zu einem Befehl.\n"
    "\n"
    "Auf einem Terminal erscheinen Steuerzeichen aus Dateien und Dateinamen als \\xHH oder\n"
    "\\uHHHH; in eine Datei oder Pipe geht die CSV unverändert.\n"
    "\n"
    "Exit-Status: 0 bei Erfolg, 1 wenn eine Datei nicht geöffnet oder geschrieben werden\n"
    "kann, der Import Zeilen ablehnt und nichts schreibt, status, delete-done oder add eine\n"
    "Änderung ablehnen (dann wird nichts geschrieben) oder check etwas findet, 2 bei\n"
    "falschem Aufruf.\n";

namespace {

// Fills ParseResult by position: no invocation, the message, and errorOnly false, so that the
// usage text may follow the message.
ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error), false};
}

std::optional<char> DelimiterOf(const std::string& text) {
    if (text == "\\t" || text == "tab") {
        // Accepts a backslash followed by the letter t, as typed in a shell that does not expand
        // it, or the word tab. A real tab character passes through the single-character case
        // below.
        return '\t';
    }
    // One ASCII character; the quote and line breaks are part of the quoting itself.
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x80 || text[0] == '"' ||
        text[0] == '\n' || text[0] == '\r') {
        // Refuses an empty text, several characters such as ";;", and characters outside ASCII,
        // which take more than one byte in UTF-8. The cast to unsigned matters where char is
        // signed: there a byte from 0x80 up would be negative and slip past the comparison.
        return std::nullopt;
    }
    return text[0];
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("Kein Befehl angegeben.");
    }
    // A filled result is final, whether it holds an invocation or an error. An empty one lets the
    // commands below have their turn.
    if (auto scripting = ParseScriptingCommand(args)) {
        return *scripting;
    }
    Invocation inv;
    const std::string& command = args[0];
    if (command == "show") {
        inv.command = Invocation::Command::Show;
    } else if (command == "export") {
        inv.command = Invocation::Command::Export;
    } else if (command == "resave") {
        inv.command = Invocation::Command::Resave;
    } else if (command == "import") {
        inv.command = Invocation::Command::Import;
    } else {
        return Fail("Unbekannter Befehl: " + command);
    }

    // --csv, --xlsx, --raw and --delimiter are open to both commands, while --bom, --keep-valid,
    // --as-stored and --encoding each test for a single one.
    const bool csvCommand =
        inv.command == Invocation::Command::Export || inv.command == Invocation::Command::Import;
    // Kept locally because Invocation stores only xlsx; both flags are needed to tell "neither
    // given" from "both given" after the loop.
    bool csv = false;
    std::string csvOnly;  // an option that only CSV knows, for the error with --xlsx
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are shorter than two characters and count as file
        // names; the empty one is refused further down. After "--" even "-x.zmr" or a second "--"
        // is a file name.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            inv.files.push_back(arg);
            continue;
        }
        // Each branch but this one tests the command along with the option, so an option that
        // belongs to another command falls through to the last branch: "resave --raw" is reported
        // as an unknown option for resave.
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json" && (inv.command == Invocation::Command::Show ||
                                       inv.command == Invocation::Command::Import)) {
            inv.json = true;
        } else if (arg == "--csv" && csvCommand) {
            csv = true;
        } else if (arg == "--xlsx" && csvCommand) {
            inv.xlsx = true;
        } else if (arg == "--raw" && csvCommand) {
            inv.raw = true;
            // Each CSV option overwrites csvOnly, so the later error names the last one given:
            // with --xlsx, "--bom --raw" complains about --raw.
            csvOnly = arg;
        } else if (arg == "--bom" && inv.command == Invocation::Command::Export) {
            inv.bom = true;
            csvOnly = arg;
        } else if (arg == "--keep-valid" && inv.command == Invocation::Command::Import) {
            inv.keepValid = true;
        } else if (arg == "--as-stored" && inv.command == Invocation::Command::Import) {
            inv.asStored = true;
        } else if (inv.command == Invocation::Command::Import &&
                   (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0)) {
            // Both spellings arrive here, the value as the next argument or after "=". rfind with
            // position 0 only tests whether the argument starts with the prefix.
            std::string value;
            if (arg == "--encoding") {
                if (i + 1 == args.size()) {
                    return Fail("Nach --encoding fehlt die Kodierung.");
                }
                // Moves i past the value, so that the loop does not take it for a file or an
                // option. The value is used even if it starts with "-": "--encoding --raw" looks
                // up "--raw" as an encoding.
                value = args[++i];
            } else {
                // 11 is the length of "--encoding=", so "--encoding=utf-8" leaves "utf-8".
                value = arg.substr(11);
            }
            const auto encoding = TextEncodingOf(value);
            if (!encoding) {
                return Fail("Unbekannte Kodierung: „" + value +
                            "“ (utf-8, utf-16, utf-16le, utf-16be, windows-1252)");
            }
            inv.encoding = *encoding;
            // The bare name is stored, not arg, so that the error does not repeat an attached
            // value.
            csvOnly = "--encoding";
        } else if (csvCommand && (arg == "--delimiter" || arg.rfind("--delimiter=", 0) == 0)) {
            std::string value;
            if (arg == "--delimiter") {
                if (i + 1 == args.size()) {
                    return Fail("Nach --delimiter fehlt das Trennzeichen.");
                }
                // As with --encoding, the next argument is consumed whatever it looks like, so
                // "--delimiter -" chooses the hyphen.
                value = args[++i];
            } else {
                // 12 is the length of "--delimiter=". With nothing after the "=", the value is
                // empty and DelimiterOf refuses it.
                value = arg.substr(12);
            }
            const auto delimiter = DelimiterOf(value);
            if (!delimiter) {
                return Fail("Ungültiges Trennzeichen: „" + value + "“");
            }
            inv.delimiter = *delimiter;
            // The character alone cannot show that it was chosen, because "," is also the default.
            // With "--bom --delimiter ," this flag keeps the comma from being replaced by the list
            // separator.
            inv.delimiterGiven = true;
            csvOnly = "--delimiter";
        } else {
            return Fail("Unbekannte Option für " + command + ": " + arg);
        }
    }

    // A CSV for Excel is split by the list separator Excel reads with.
    if (inv.bom && !inv.delimiterGiven) {
        // Waits until the loop is over, since --delimiter may come after --bom.
        inv.delimiter = platform::ListSeparator();
    }
    // Has to come before the next test, which demands --csv or --xlsx, because a JSON import takes
    // neither. --keep-valid is the one import option that may go with --json.
    if (inv.command == Invocation::Command::Import && inv.json) {
        // JSON has neither delimiters nor a formula guard, nor an encoding to choose.
        if (csv || inv.xlsx || inv.raw || inv.delimiterGiven || !csvOnly.empty() || inv.asStored) {
            // csvOnly is what catches --encoding here, which has no flag of its own.
            return Fail(
                "import --json verträgt sich nicht mit --csv, --xlsx, --raw, --delimiter, "
                "--encoding und --as-stored.");
        }
    } else if (csvCommand && csv == inv.xlsx) {
        // The two flags are equal when both or neither are set, and csv then tells which: true
        // means both were given, false means none was.
        return Fail(csv ? command + " nimmt entweder --csv oder --xlsx."
                        : command + " braucht --csv oder --xlsx.");
    }
    // For example, "export --xlsx --bom" passes the test above and is stopped here with --bom
    // named.
    if (inv.xlsx && !csvOnly.empty()) {
        return Fail(csvOnly + " gilt nur für --csv.");
    }
    // "-" after the document names standard output, where export --csv writes anyway.
    if (inv.command == Invocation::Command::Export && !inv.xlsx && inv.files.size() == 2 &&
        inv.files[1] == "-") {
        // Leaves one name, so that "export --csv a.zmr -" passes the count below. With --xlsx the
        // "-" stays, as the second file that form requires.
        inv.files.pop_back();
    }
    // show and export --csv are left with a single file.
    const bool two = inv.command == Invocation::Command::Resave ||
                     inv.command == Invocation::Command::Import ||
                     (inv.command == Invocation::Command::Export && inv.xlsx);
    if (inv.files.size() != (two ? 2u : 1u)) {
        // The order of the cases matters: once import and export --xlsx are ruled out, two can
        // only mean resave, and the last text serves show and export --csv.
        return Fail(
            inv.command == Invocation::Command::Import
                ? (inv.xlsx   ? std::string("import braucht eine .xlsx- und eine Auftragsdatei.")
                   : inv.json ? std::string("import braucht eine JSON- und eine Auftragsdatei.")
                              : std::string("import braucht eine CSV- und eine Auftragsdatei."))
            : inv.command == Invocation::Command::Export && inv.xlsx
                ? std::string("export --xlsx braucht eine Auftragsdatei und eine .xlsx-Datei.")
            : two ? "resave braucht eine Eingabe- und eine Ausgabedatei."
                  : command + " braucht genau eine Datei.");
    }
    // Nothing would be opened or saved under an empty name; the framework would ask for a
    // name, which a command line cannot answer.
    for (const std::string& file : inv.files) {
        if (file.empty()) {
            // errorOnly is set because the message itself points to --help, so no usage text
            // follows.
            return {std::nullopt, "Leerer Dateiname; zmr --help zeigt den Aufruf.", true};
        }
    }
    // files[1] exists here, since the count check above lets an import through only with two
    // files. As the first file, "-" remains allowed.
    if (inv.command == Invocation::Command::Import && inv.files[1] == "-") {
        return Fail("import schreibt DATEI; „-“ (die Standardeingabe) geht dort nicht.");
    }
    // Options that were not given keep the defaults of Invocation, and the empty error goes with a
    // filled invocation.
    return {inv, {}, false};
}

}  // namespace zmr
