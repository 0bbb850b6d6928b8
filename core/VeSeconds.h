#pragma once
// Times are double seconds throughout the engine. These are the one rounding
// rule that turns seconds into frames and the comparisons that treat two times
// closer than a microsecond as the same time.

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// 1e-6 as a float on purpose: every tolerant comparison uses this exact value
// (9.999999974752427e-7 once widened), and saved timings depend on it.
extern const float kVeSecondsEpsilon;

// floor(s * fps + 0.001), or ceil(s * fps - 0.001) when roundUp: a thousandth of
// a frame of slack absorbs the error of products such as 0.29 s at 100 fps.
// Results outside the int64 range saturate; NaN gives frame 0.
int64_t VeSeconds2Frames(const double& seconds, double fps, bool roundUp);
// Catches calls written with the flag before the frame rate: without this they
// would compile silently, with fps 0 and the rate taken as the flag.
int64_t VeSeconds2Frames(const double& seconds, bool roundUp, double fps) = delete;

double VeSecondsFromFrames(int64_t frame, double fps);
double VeSecondsFromMilli(int64_t milli);
// Rounded to the nearest millisecond, halves away from zero.
int64_t VeSeconds2Milli(const double& seconds);

bool VeSecondsIsValid(const double& seconds);
bool VeSecondsIsMax(const double& seconds);
bool VeSecondsIsMin(const double& seconds);

bool VeSecondsIsZero(const double& seconds, bool tolerant);
bool VeSecondsEqual(const double& a, const double& b, bool tolerant);
// Always tolerant: 0 within epsilon, else the sign of a - b.
int VeSecondsCompare(const double& a, const double& b);
bool VeSecondsGreaterThan(const double& a, const double& b, bool tolerant);
bool VeSecondsLessThan(const double& a, const double& b, bool tolerant);
bool VeSecondsGEqualThan(const double& a, const double& b, bool tolerant);
bool VeSecondsLEqualThan(const double& a, const double& b, bool tolerant);

double VeSecondsGetMax(const double& a, const double& b);
double VeSecondsGetMin(const double& a, const double& b);
// The lower bound first, then the upper: a range with low > high yields high.
double VeSecondsClamp(const double& value, const double& low, const double& high);
// fmod(a, b); with wrap the result is moved into [0, b) and snapped to 0 when
// within epsilon of 0 or of b. A zero modulus gives 0 rather than NaN.
double VeSecondsMod(const double& a, const double& b, bool wrap);

} // namespace Core
} // namespace ZKVideoEngine
