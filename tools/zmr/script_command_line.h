#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/zmr/command_line.h"

// The parts of the command line that scripts rely on: help for one command, the version, the
// window's edits (status, delete-done, add) and the check of a file.
namespace zmr {

// The answer for these; nothing when the arguments are another command's (without --help),
// which ParseCommandLine then parses itself.
std::optional<ParseResult> ParseScriptingCommand(const std::vector<std::string>& args);

// The fields of add, named as the entry dialogs label them (or as show --json names them).
enum class AddField { Id, Title, CostCentre, Effort, EmployeeId, Cost, Company };

struct AddFieldValue {
    AddField field;
    std::string value;
};

// The FIELD=VALUE operands of add for an order of that kind; an error text (German, one line)
// for an unknown field, one of the other kind, or one given twice.
std::string ParseAddFields(const std::vector<std::string>& operands, bool external,
                           std::vector<AddFieldValue>& fields);

// The dialog's label of a field ("Bearbeiter ID").
const char* LabelOf(AddField field);

}  // namespace zmr
