#include <unistd.h>

#include "platform/core/console.h"

namespace platform {

void PrepareConsoleStreams() {}

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // The bytes as the system gives them, which are the program's UTF-8. A name that is not
        // UTF-8 stays as it is, for the program to refuse: decoded, its bytes would become
        // replacement characters and name another file.
        args.emplace_back(argv[i]);
    }
    return args;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

}  // namespace platform
