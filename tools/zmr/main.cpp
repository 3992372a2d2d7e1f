// zmr: shows, exports, imports and re-saves Zelmora documents from the command line.
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "tools/zmr/command_line.h"
#include "tools/zmr/commands.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/zmr_services.h"

namespace {

// Qt's own warnings are written for developers, in English, and would come before zmr's own
// German line; zmr reports every failure itself, so they are dropped.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(DropQtMessage);
    platform::PrepareConsoleStreams();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    const zmr::ParseResult parsed = zmr::ParseCommandLine(args);
    if (!parsed.invocation) {
        // The error may quote an argument: its control characters are shown, not sent.
        std::string line = "zmr: " + zmr::MessageLine(parsed.error) + "\n";
        if (!parsed.errorOnly) {
            line += "\n" + std::string(zmr::kUsage);
        }
        platform::WriteText(stderr, line);
        return zmr::kExitUsage;
    }
    zmr::BufferedWriter out(stdout);
    return zmr::Run(*parsed.invocation, out, stderr);
}
