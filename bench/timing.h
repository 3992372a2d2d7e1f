#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of `reps` runs of run(): on a shared machine the fastest run is the one least disturbed
// by others. setup() runs before each, outside the clock, and teardown() after each, also
// outside it.
template <typename Setup, typename Run, typename Teardown>
double Best(int reps, Setup setup, Run run, Teardown teardown) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        setup();
        const auto start = Clock::now();
        run();
        times.push_back(SecondsSince(start));
        teardown();
    }
    return *std::min_element(times.begin(), times.end());
}

template <typename Run>
double Best(int reps, Run run) {
    return Best(
        reps, [] {}, run, [] {});
}

// Resident set size of this process in bytes, from /proc/self/status (VmRSS, in kB).
inline std::int64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::int64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

}  // namespace bench
