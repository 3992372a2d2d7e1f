// zmr: shows, exports and re-saves Zelmora documents from the command line.
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/zmr/command_line.h"
#include "tools/zmr/commands.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // File names as the system gives them, in the program's UTF-8.
        args.push_back(QFile::decodeName(argv[i]).toStdString());
    }
    const zmr::ParseResult parsed = zmr::ParseCommandLine(args);
    if (!parsed.invocation) {
        std::fprintf(stderr, "zmr: %s\n\n%s", parsed.error.c_str(), zmr::kUsage);
        return zmr::kExitUsage;
    }
    zmr::BufferedWriter out(stdout);
    return zmr::Run(*parsed.invocation, out, stderr);
}
