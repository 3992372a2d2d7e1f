#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sets up the standard streams of a command-line program: output and errors in binary mode, so
// the bytes written are the bytes that arrive (no CR put before each LF). Nothing to do on
// POSIX.
void PrepareConsoleStreams();

// Writes UTF-8 text to the stream. A Windows console gets it as UTF-16 through the console's
// own call, whatever its code page, so that no character arrives split into bytes; anywhere
// else (a file, a pipe, a POSIX terminal) the exact bytes go. Whole characters only: the text
// must not end inside a UTF-8 sequence. False when the write fails.
bool WriteText(std::FILE* stream, std::string_view text);

// The program's arguments after its name, in UTF-8, as the system's own (wide, on Windows)
// command line has them: a file name outside the narrow code page arrives intact. On POSIX the
// bytes as given, so that a name that is not UTF-8 can be told and refused.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// Whether the stream goes to a terminal (a console window on Windows), where control
// characters would act instead of being shown.
bool IsTerminal(std::FILE* stream);

}  // namespace platform
