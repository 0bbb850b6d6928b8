#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Degree/radian factors in single precision, shared by every 2D angle.
const float kDegToRad = 0.017453292f;
const float kRadToDeg = 57.29578f;

// The difference a - b brought into (-period/2, period/2] the short way
// round the cycle; exactly half a period is kept as it is.
inline float cyclicDifference(float a, float b, float period) {
    float d = a - b;
    float half = period / 2;
    if (d > half) return d - period;
    if (d < -half) return d + period;
    return d;
}

// a mod b taken non-negative; a period of 0 or less holds 0.
inline int64_t wrapNonNegative(int64_t a, int64_t b) {
    if (b <= 0) return 0;
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace Core
} // namespace ZKVideoEngine
