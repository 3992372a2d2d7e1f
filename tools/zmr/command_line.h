#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/zmr/csv_decoding.h"

namespace zmr {

struct Invocation {
    enum class Command {
        Help,
        Show,
        Export,
        Resave,
        Import,
        // The window's edits, the check of a file and the version (edit_command_line.cpp).
        Status,
        DeleteDone,
        Add,
        Check,
        Version
    };
    Command command = Command::Help;
    bool json = false;                             // show --json; import --json: JSON in
    char delimiter = ',';                          // export/import --csv --delimiter
    bool delimiterGiven = false;                   // import: otherwise taken from the header row
    bool xlsx = false;                             // export/import --xlsx instead of --csv
    TextEncoding encoding = TextEncoding::Detect;  // import --csv --encoding
    bool asStored = false;                         // import --as-stored
    bool raw = false;        // export/import --raw: texts without the formula guard
    bool bom = false;        // export --bom
    bool keepValid = false;  // import --keep-valid
    std::vector<std::string> files;
    // help CMD, CMD --help: the command asked about; empty for the whole usage.
    std::string topic;
    bool external = false;              // add --extern
    std::vector<std::string> operands;  // status: ID and STATE; add: FIELD=VALUE
};

struct ParseResult {
    std::optional<Invocation> invocation;
    std::string error;  // German, one line; set when invocation is empty
    // The error alone is the answer, without the usage text after it.
    bool errorOnly = false;
};

// The arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace zmr
