#pragma once
// Paths of the files made by make-fixtures.sh and measurements of tones.

#include "../media/MediaFixtures.h"

#include <algorithm>
#include <cmath>

namespace audiotest {

// The fixture folder is each test program's own (ZK_TEST_FIXTURE_DIR).
using mediatest::fixture;
using mediatest::fixtureCount;

// Frequency from the first to the last rising zero crossing, each placed
// between its two samples; 0 when fewer than two crossings.
inline double measureFrequency(const float* samples, int count, double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = 1; i < count; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double t = (i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

inline double peak(const float* samples, int count) {
    double p = 0;
    for (int i = 0; i < count; ++i) p = std::max(p, double(std::fabs(samples[i])));
    return p;
}

// Root mean square over a window: steady for a tone, so it tracks gain.
inline double rms(const float* samples, int count) {
    double s = 0;
    for (int i = 0; i < count; ++i) s += double(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(s / count) : 0.0;
}

// lavfi's sine source: amplitude 1/8.
constexpr double kSineAmplitude = 0.125;

} // namespace audiotest
