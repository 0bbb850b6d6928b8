#pragma once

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

} // namespace Core
} // namespace ZKVideoEngine
