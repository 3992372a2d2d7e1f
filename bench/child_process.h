#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildResult {
    int exitCode = -1;     // -1 when the child could not be started or did not exit normally
    std::string output;    // what the child wrote to standard output
    double seconds = 0;    // wall time from fork to the child's exit
    long peakKb = -1;      // the child's peak resident memory, in kB
    double startedAt = 0;  // the steady clock's time when the child was started, seconds
};

// Runs program with args, capturing standard output, or sending it to /dev/null when
// discarded; extra environment entries ("NAME=value") are added to the child's environment.
// Watched, the child's peak resident memory is read from the system every millisecond while it
// runs (what it reports of itself at its end would include this process's peak).
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment = {},
                     bool discardOutput = false, bool watchPeak = false);

// Path of the running executable.
std::string SelfPath();

}  // namespace bench
