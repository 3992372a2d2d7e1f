/*
 * Turns the words of a command line into an invocation, or into an error text, for status,
 * delete-done, add and check as well as for help and version. Version and help requests are
 * settled first; only then are the remaining arguments split into options and positionals and
 * checked against the command's own rules. One table of order fields drives the reading of
 * FELD=WERT operands and the labels used in messages. Operands are checked here but handed on as
 * text. An empty optional from the parser means that the command is none of these, which is
 * different from a result that carries an error.
 */
#include "tools/zmr/script_command_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "model/order_status.h"
#include "platform/core/number_text.h"
#include "tools/zmr/help_text.h"
#include "tools/zmr/text_forms.h"

namespace zmr {

namespace {

ParseResult Fail(std::string error) {
    return {std::nullopt, std::move(error), false};
}

// A field answers to its label and to its key alike. The two flags decide which kind of order
// accepts it; both are set for fields that the kinds share.
struct FieldName {
    AddField field;
    const char* label;  // as the entry dialogs have it
    const char* key;    // as show --json has it
    bool internal;      // belongs to an internal order
    bool external;      // belongs to an external order
};

constexpr std::array<FieldName, 7> kFields = {{
    {AddField::Id, "ID", "id", true, true},
    {AddField::Title, "Titel", "title", true, true},
    {AddField::CostCentre, "Kostenstelle", "costCentre", true, true},
    {AddField::Effort, "Aufwand", "effort", true, true},
    {AddField::EmployeeId, "Bearbeiter ID", "employeeId", true, false},
    {AddField::Cost, "Kosten", "cost", false, true},
    {AddField::Company, "Firmenname", "company", false, true},
}};

// Folds only A to Z, so "TITEL" equals "Titel", while bytes outside ASCII must match exactly. The
// sizes are compared first because std::equal is given no end for b and would otherwise read past
// it.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The pointer leads into the constant table and so stays valid; it is null for an unknown name.
const FieldName* FieldNamed(std::string_view name) {
    for (const FieldName& f : kFields) {
        if (SameIgnoringAsciiCase(name, f.label) || SameIgnoringAsciiCase(name, f.key)) {
            return &f;
        }
    }
    return nullptr;
}

// Arguments after the command: options until "--", the rest positional.
struct Split {
    std::vector<std::string> options;
    std::vector<std::string> positional;
};

// Starts at 1 because args[0] is the command. A lone "-" is too short for an option and stays
// positional. For add --intern f -- -x the options are {--intern} and the positionals {f, -x};
// without the "--", -x would count as an option.
Split SplitArguments(const std::vector<std::string>& args) {
    Split split;
    bool ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!ended && arg == "--") {
            ended = true;
        } else if (!ended && arg.size() >= 2 && arg[0] == '-') {
            split.options.push_back(arg);
        } else {
            split.positional.push_back(arg);
        }
    }
    return split;
}

// Stops at "--", so that a later "-h" remains an ordinary operand.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            return true;
        }
    }
    return false;
}

ParseResult Help(std::string topic) {
    Invocation inv;
    inv.command = Invocation::Command::Help;
    inv.topic = std::move(topic);
    return {inv, {}, false};
}

// A command that changes its file cannot take it from standard input.
std::optional<ParseResult> RefuseStandardInput(const std::string& command,
                                               const std::string& file) {
    if (file == "-") {
        return Fail(command +
                    " ändert die Datei und schreibt sie zurück; „-“ (die Standardeingabe) geht "
                    "hier nicht.");
    }
    if (file.empty()) {
        return ParseResult{std::nullopt, "Leerer Dateiname; zmr --help zeigt den Aufruf.", true};
    }
    // Empty means that the name may be used, not that something failed.
    return std::nullopt;
}

}  // namespace

const char* LabelOf(AddField field) {
    for (const FieldName& f : kFields) {
        if (f.field == field) {
            return f.label;
        }
    }
    return "";
}

// Returns the error text, empty on success. After an error, fields holds the operands read before
// the bad one. Values are not checked and absent fields are not reported.
std::string ParseAddFields(const std::vector<std::string>& operands, bool external,
                           std::vector<AddFieldValue>& fields) {
    fields.clear();
    for (const std::string& operand : operands) {
        // The first "=" divides, so Titel=a=b gives the value "a=b", and Titel= gives an empty
        // one.
        const std::size_t equals = operand.find('=');
        if (equals == std::string::npos) {
            return "Feld ohne „=“: „" + operand + "“ (FELD=WERT, z. B. Titel=Dach).";
        }
        const std::string name = operand.substr(0, equals);
        const FieldName* field = FieldNamed(name);
        if (field == nullptr) {
            return "Unbekanntes Feld „" + name +
                   "“ (ID, Titel, Kostenstelle, Aufwand, Bearbeiter ID, Kosten, Firmenname).";
        }
        // Kosten with external false is refused, since its internal flag is unset, and the message
        // points to --extern.
        if (external ? !field->external : !field->internal) {
            return std::string(field->label) + " gehört zu einem " +
                   (external ? "internen Auftrag (--intern)." : "externen Auftrag (--extern).");
        }
        // Compares the field rather than the name as typed, so Titel=a followed by title=b is a
        // duplicate too.
        if (std::any_of(fields.begin(), fields.end(),
                        [&](const AddFieldValue& f) { return f.field == field->field; })) {
            return std::string(field->label) + " steht doppelt da.";
        }
        fields.push_back({field->field, operand.substr(equals + 1)});
    }
    return {};
}

std::optional<ParseResult> ParseScriptingCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        return std::nullopt;
    }
    const std::string& command = args[0];
    if (command == "--version" || command == "-V") {
        if (args.size() > 1) {
            return Fail("--version steht allein.");
        }
        Invocation inv;
        inv.command = Invocation::Command::Version;
        return ParseResult{inv, {}, false};
    }
    if (command == "help" || command == "--help" || command == "-h") {
        if (args.size() == 1) {
            return Help({});
        }
        // Checked before the lookup of a topic, so "help status -h" explains help itself instead
        // of failing on the number of arguments.
        if (command == "help" && AsksForHelp(args)) {
            return Help("help");
        }
        if (args.size() == 2 && HelpOf(args[1]) != nullptr) {
            return Help(args[1]);
        }
        return Fail(args.size() == 2 ? "Unbekannter Befehl: " + args[1]
                                     : "help nennt höchstens einen Befehl.");
    }
    // Comes before any check of operands, so "status --help" works without a file or an ID.
    if (HelpOf(command) != nullptr && AsksForHelp(args)) {
        return Help(command);
    }

    Invocation inv;
    if (command == "status") {
        inv.command = Invocation::Command::Status;
    } else if (command == "delete-done") {
        inv.command = Invocation::Command::DeleteDone;
    } else if (command == "add") {
        inv.command = Invocation::Command::Add;
    } else if (command == "check") {
        inv.command = Invocation::Command::Check;
    } else {
        // Left before the options are looked at, so another command's options are never reported
        // as unknown here.
        return std::nullopt;
    }
    const Split split = SplitArguments(args);
    bool internal = false;
    for (const std::string& option : split.options) {
        if (inv.command == Invocation::Command::Add && option == "--intern") {
            internal = true;
        } else if (inv.command == Invocation::Command::Add && option == "--extern") {
            inv.external = true;
        } else {
            return Fail("Unbekannte Option für " + command + ": " + option);
        }
    }
    const std::vector<std::string>& positional = split.positional;
    switch (inv.command) {
        case Invocation::Command::Status:
            if (positional.size() != 3) {
                return Fail("status braucht eine Datei, eine Auftrags-ID und einen Status.");
            }
            inv.files = {positional[0]};
            inv.operands = {positional[1], positional[2]};
            // Only tests that the ID reads as a number; the operand keeps its text.
            if (!platform::WholeNumberOfText(positional[1])) {
                return Fail("Ungültige Auftrags-ID „" + positional[1] + "“.");
            }
            if (!StatusOfWord(positional[2])) {
                return Fail("Ungültiger Status „" + positional[2] + "“ (0 bis " +
                            std::to_string(kStatusCount - 1) + " oder " + StatusWords() + ").");
            }
            break;
        case Invocation::Command::Add: {
            // Equal when neither option or both were given. Repeating the same one changes
            // nothing.
            if (internal == inv.external) {
                return Fail("add braucht genau eine der Optionen --intern und --extern.");
            }
            if (positional.empty()) {
                return Fail("add braucht eine Datei.");
            }
            inv.files = {positional[0]};
            inv.operands.assign(positional.begin() + 1, positional.end());
            // Serves the check alone and is then dropped; the invocation carries the raw operands.
            std::vector<AddFieldValue> fields;
            if (std::string error = ParseAddFields(inv.operands, inv.external, fields);
                !error.empty()) {
                return Fail(std::move(error));
            }
            break;
        }
        // Reached by delete-done and check, which take one file and no further operands.
        default:
            if (positional.size() != 1) {
                return Fail(command + " braucht genau eine Datei.");
            }
            inv.files = positional;
            break;
    }
    // Each case above has stored one file, so files[0] exists. Unlike the other commands, check
    // lets "-" through and refuses only an empty name.
    if (inv.command == Invocation::Command::Check) {
        if (inv.files[0].empty()) {
            return ParseResult{std::nullopt, "Leerer Dateiname; zmr --help zeigt den Aufruf.",
                               true};
        }
    } else if (auto refused = RefuseStandardInput(command, inv.files[0])) {
        return refused;
    }
    return ParseResult{inv, {}, false};
}

}  // namespace zmr
