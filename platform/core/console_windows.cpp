#include <QString>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/console.h"

namespace platform {

namespace {

UINT previousOutputCodePage = 0;

void RestoreOutputCodePage() {
    SetConsoleOutputCP(previousOutputCodePage);
}

}  // namespace

void PrepareConsoleStreams() {
    // Text mode would turn every "\r\n" of a CSV export into "\r\r\n"; the messages, too,
    // are the same bytes as on every other system.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The console keeps its code page after the program ends: give the old one back.
    previousOutputCodePage = GetConsoleOutputCP();
    if (previousOutputCodePage != 0 && previousOutputCodePage != CP_UTF8 &&
        SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreOutputCodePage);
    }
}

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    // The narrow argv has passed through the ANSI code page, which turns Greek into "?".
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) {
            args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
        }
        return args;
    }
    for (int i = 1; i < count; ++i) {
        args.push_back(QString::fromWCharArray(wide[i]).toStdString());
    }
    LocalFree(wide);
    return args;
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

}  // namespace platform
