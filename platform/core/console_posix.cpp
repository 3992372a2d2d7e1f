#include <QFile>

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
        // File names as the system gives them, in the program's UTF-8.
        args.push_back(QFile::decodeName(argv[i]).toStdString());
    }
    return args;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

}  // namespace platform
