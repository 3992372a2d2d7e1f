#include "tools/zmr/command_line.h"

namespace zmr {

const char* const kUsage =
    "Aufruf:\n"
    "  zmr show [--json] DATEI\n"
    "  zmr export --csv [--delimiter ZEICHEN] DATEI\n"
    "  zmr resave EINGABE AUSGABE\n"
    "\n"
    "  show         zeigt die Aufträge der Datei als Tabelle, nach ID aufsteigend\n"
    "  --json       gibt sie stattdessen als ein JSON-Objekt aus (UTF-8)\n"
    "  export --csv gibt sie als CSV aus (UTF-8, mit Kopfzeile, Status als Zahl)\n"
    "  --delimiter  Trennzeichen der CSV-Felder: \",\" (Vorgabe), \";\" für deutsche\n"
    "               Tabellenkalkulationen, \"\\t\" für den Tabulator\n"
    "  resave       öffnet EINGABE und speichert sie als AUSGABE, wie Öffnen und\n"
    "               Speichern unter\n"
    "\n"
    "Exit-Status: 0 bei Erfolg, 1 wenn eine Datei nicht geöffnet oder geschrieben werden\n"
    "kann, 2 bei falschem Aufruf.\n";

namespace {

ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

std::optional<char> DelimiterOf(const std::string& text) {
    if (text == "\\t" || text == "tab") {
        return '\t';
    }
    // One ASCII character; the quote and line breaks are part of the quoting itself.
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x80 || text[0] == '"' ||
        text[0] == '\n' || text[0] == '\r') {
        return std::nullopt;
    }
    return text[0];
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("Kein Befehl angegeben.");
    }
    Invocation inv;
    const std::string& command = args[0];
    if (command == "-h" || command == "--help" || command == "help") {
        return {inv, {}};
    }
    if (command == "show") {
        inv.command = Invocation::Command::Show;
    } else if (command == "export") {
        inv.command = Invocation::Command::Export;
    } else if (command == "resave") {
        inv.command = Invocation::Command::Resave;
    } else {
        return Fail("Unbekannter Befehl: " + command);
    }

    bool csv = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            inv.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json" && inv.command == Invocation::Command::Show) {
            inv.json = true;
        } else if (arg == "--csv" && inv.command == Invocation::Command::Export) {
            csv = true;
        } else if (inv.command == Invocation::Command::Export &&
                   (arg == "--delimiter" || arg.rfind("--delimiter=", 0) == 0)) {
            std::string value;
            if (arg == "--delimiter") {
                if (i + 1 == args.size()) {
                    return Fail("Nach --delimiter fehlt das Trennzeichen.");
                }
                value = args[++i];
            } else {
                value = arg.substr(12);
            }
            const auto delimiter = DelimiterOf(value);
            if (!delimiter) {
                return Fail("Ungültiges Trennzeichen: „" + value + "“");
            }
            inv.delimiter = *delimiter;
        } else {
            return Fail("Unbekannte Option für " + command + ": " + arg);
        }
    }

    if (inv.command == Invocation::Command::Export && !csv) {
        return Fail("export braucht --csv.");
    }
    const std::size_t wanted = inv.command == Invocation::Command::Resave ? 2 : 1;
    if (inv.files.size() != wanted) {
        return Fail(wanted == 2 ? "resave braucht eine Eingabe- und eine Ausgabedatei."
                                : command + " braucht genau eine Datei.");
    }
    return {inv, {}};
}

}  // namespace zmr
