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

// The median of several runs of a figure, in seconds, with the fastest and the slowest run:
// on a shared machine the range tells how far one run can be trusted.
struct Range {
    double median = -1;
    double low = -1;
    double high = -1;
    bool Known() const { return median >= 0; }
};

inline Range RangeOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// `reps` runs of run(). setup() runs before each, outside the clock, and teardown() after
// each, also outside it.
template <typename Setup, typename Run, typename Teardown>
Range Runs(int reps, Setup setup, Run run, Teardown teardown) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        setup();
        const auto start = Clock::now();
        run();
        times.push_back(SecondsSince(start));
        teardown();
    }
    return RangeOf(times);
}

template <typename Run>
Range Runs(int reps, Run run) {
    return Runs(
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
