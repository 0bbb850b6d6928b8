#pragma once
// Seconds to a sample count without an undefined conversion: times come
// from templates and projects, so a value past anything a mix can reach
// saturates, and NaN counts as 0.

#include <cstdint>

namespace ZKVideoEngine {
namespace Audio {

// About 6,000 years at 48 kHz: far past any mix, far inside int64.
constexpr int64_t kMaxSampleCount = int64_t(1) << 53;

inline int64_t samplesFromSeconds(double rate, double seconds) {
    const double samples = rate * seconds;
    if (!(samples == samples)) return 0;
    if (samples >= double(kMaxSampleCount)) return kMaxSampleCount;
    if (samples <= -double(kMaxSampleCount)) return -kMaxSampleCount;
    return int64_t(samples);
}

} // namespace Audio
} // namespace ZKVideoEngine
