#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zmr {

struct Invocation {
    enum class Command { Help, Show, Export, Resave };
    Command command = Command::Help;
    bool json = false;     // show --json
    char delimiter = ',';  // export --csv --delimiter
    std::vector<std::string> files;
};

struct ParseResult {
    std::optional<Invocation> invocation;
    std::string error;  // German, one line; set when invocation is empty
};

// The arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace zmr
