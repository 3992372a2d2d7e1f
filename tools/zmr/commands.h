#pragma once

#include <cstdio>

#include "tools/zmr/command_line.h"
#include "tools/zmr/output.h"

namespace zmr {

constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

// Runs a parsed command: results to out, messages (one German line each) to errors.
int Run(const Invocation& invocation, BufferedWriter& out, std::FILE* errors);

}  // namespace zmr
