#include "core/VeSeconds.h"

#include <cfloat>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

const float kVeSecondsEpsilon = 1e-6f;

namespace {

const double kEpsilon = kVeSecondsEpsilon;
const double kFrameSlack = 0.001;

// A plain cast of NaN or of a value past the int64 range is undefined, and on
// this hardware turns "endless" (the largest double) into the most negative frame.
int64_t saturateToInt64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (v <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

} // namespace

int64_t VeSeconds2Frames(const double& seconds, double fps, bool roundUp) {
    double product = seconds * fps;
    return saturateToInt64(roundUp ? std::ceil(product - kFrameSlack) : std::floor(product + kFrameSlack));
}

double VeSecondsFromFrames(int64_t frame, double fps) {
    return static_cast<double>(frame) / fps;
}

double VeSecondsFromMilli(int64_t milli) {
    return static_cast<double>(milli) / 1000.0;
}

int64_t VeSeconds2Milli(const double& seconds) {
    return saturateToInt64(std::round(seconds * 1000.0));
}

bool VeSecondsIsValid(const double& seconds) {
    return !std::isnan(seconds);
}

bool VeSecondsIsMax(const double& seconds) {
    return seconds == DBL_MAX;
}

bool VeSecondsIsMin(const double& seconds) {
    return seconds == -DBL_MAX;
}

bool VeSecondsIsZero(const double& seconds, bool tolerant) {
    return tolerant ? std::fabs(seconds) < kEpsilon : seconds == 0.0;
}

bool VeSecondsEqual(const double& a, const double& b, bool tolerant) {
    return tolerant ? std::fabs(a - b) < kEpsilon : a == b;
}

int VeSecondsCompare(const double& a, const double& b) {
    double d = a - b;
    if (std::fabs(d) < kEpsilon) {
        return 0;
    }
    return d > 0 ? 1 : -1;
}

bool VeSecondsGreaterThan(const double& a, const double& b, bool tolerant) {
    if (!tolerant) {
        return a > b;
    }
    double d = a - b;
    return std::fabs(d) >= kEpsilon && d > 0;
}

bool VeSecondsLessThan(const double& a, const double& b, bool tolerant) {
    if (!tolerant) {
        return a < b;
    }
    double d = a - b;
    return std::fabs(d) >= kEpsilon && d < 0;
}

bool VeSecondsGEqualThan(const double& a, const double& b, bool tolerant) {
    if (!tolerant) {
        return a >= b;
    }
    double d = a - b;
    return std::fabs(d) < kEpsilon || d > 0;
}

bool VeSecondsLEqualThan(const double& a, const double& b, bool tolerant) {
    if (!tolerant) {
        return a <= b;
    }
    double d = a - b;
    return std::fabs(d) < kEpsilon || d < 0;
}

double VeSecondsGetMax(const double& a, const double& b) {
    return a > b ? a : b;
}

double VeSecondsGetMin(const double& a, const double& b) {
    return a < b ? a : b;
}

double VeSecondsClamp(const double& value, const double& low, const double& high) {
    double m = value > low ? value : low;
    return high < m ? high : m;
}

double VeSecondsMod(const double& a, const double& b, bool wrap) {
    // A zero-length loop has only one place to be; fmod would answer NaN,
    // which then poisons every frame number computed from it.
    if (b == 0.0) {
        return 0.0;
    }
    double r = std::fmod(a, b);
    if (!wrap) {
        return r;
    }
    double c = std::fmod(b + r, b);
    if (std::fabs(c) < kEpsilon || std::fabs(c - b) < kEpsilon) {
        return 0.0;
    }
    return c;
}

} // namespace Core
} // namespace ZKVideoEngine
