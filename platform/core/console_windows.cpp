#include <QString>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/console.h"

namespace platform {

namespace {

// The console behind the stream, or nullptr for a file, a pipe or the NUL device (which the C
// library's isatty counts as a terminal, being a character device).
HANDLE ConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

}  // namespace

void PrepareConsoleStreams() {
    // Text mode would turn every "\r\n" of a CSV export into "\r\r\n"; the messages, too,
    // are the same bytes as on every other system.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    // Whatever the C library still holds goes first, so the order stays.
    std::fflush(stream);
    const std::wstring wide =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
    // The console takes a limited amount per call.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(kPiece, wide.size() - at);
        // A surrogate pair stays together.
        if (count < wide.size() - at && IS_HIGH_SURROGATE(wide[at + count - 1])) {
            --count;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written,
                           nullptr) ||
            written == 0) {
            return false;
        }
        at += written;
    }
    return true;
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
    return ConsoleOf(stream) != nullptr;
}

}  // namespace platform
