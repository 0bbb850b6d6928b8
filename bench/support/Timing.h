#pragma once
// Wall-clock helpers shared by the benchmarks: GL work is timed up to the
// moment the GL has finished it, and spreads are read by nearest rank.

#include "engine/gl/Driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace zkbench {

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Nearest rank: the smallest value with at least fraction of all at or below it.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// Nanoseconds from calling draw until the GL has finished what it issued.
template <typename Draw>
double finishedNanos(Draw&& draw) {
    const Clock::time_point start = Clock::now();
    draw();
    ZKVideoEngine::Core::Driver::GL()->glFinish();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

} // namespace zkbench
