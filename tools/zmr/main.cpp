// zmr: shows, exports and re-saves Zelmora documents from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "tools/zmr/command_line.h"
#include "tools/zmr/commands.h"

int main(int argc, char* argv[]) {
    platform::PrepareConsoleStreams();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    const zmr::ParseResult parsed = zmr::ParseCommandLine(args);
    if (!parsed.invocation) {
        std::fprintf(stderr, "zmr: %s\n\n%s", parsed.error.c_str(), zmr::kUsage);
        return zmr::kExitUsage;
    }
    zmr::BufferedWriter out(stdout);
    return zmr::Run(*parsed.invocation, out, stderr);
}
