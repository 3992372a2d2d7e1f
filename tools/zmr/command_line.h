#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/zmr/csv_decoding.h"

namespace zmr {

struct Invocation {
    enum class Command { Help, Show, Export, Resave, Import };
    Command command = Command::Help;
    bool json = false;                             // show --json
    char delimiter = ',';                          // export/import --csv --delimiter
    bool delimiterGiven = false;                   // import: otherwise taken from the header row
    bool xlsx = false;                             // export/import --xlsx instead of --csv
    TextEncoding encoding = TextEncoding::Detect;  // import --csv --encoding
    bool asStored = false;                         // import --as-stored
    bool raw = false;        // export/import --raw: texts without the formula guard
    bool bom = false;        // export --bom
    bool keepValid = false;  // import --keep-valid
    std::vector<std::string> files;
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
