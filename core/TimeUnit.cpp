/*
 * Keeps a frame, a rate and seconds in step: set() derives the seconds from the frame, setTime()
 * the frame from the seconds. Arithmetic works on the seconds and then derives the frame again at
 * the left operand's rate.
 */
#include "core/TimeUnit.h"

#include "core/VeSeconds.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const double kDefaultFps = 6000.0;

} // namespace

TimeUnit::TimeUnit() : mFrame(0), mFps(kDefaultFps), mSeconds(0.0) {}

TimeUnit::TimeUnit(int64_t frame, double fps) : mFrame(0), mFps(kDefaultFps), mSeconds(0.0) {
    set(frame, fps);
}

TimeUnit::TimeUnit(double seconds, double fps)
    : mFrame(VeSeconds2Frames(seconds, fps, false)), mFps(fps), mSeconds(seconds) {}

void TimeUnit::set(int64_t frame, double fps) {
    mFrame = frame;
    mFps = fps;
    mSeconds = VeSecondsFromFrames(frame, fps);
}

void TimeUnit::setTime(double seconds) {
    mSeconds = seconds;
    mFrame = VeSeconds2Frames(seconds, mFps, false);
}

int64_t TimeUnit::frame(bool roundUp) const {
    // At 30 fps, 0.05 s is 1.5 frames: the stored frame is 1, the rounded-up one 2.
    return roundUp ? VeSeconds2Frames(mSeconds, mFps, true) : mFrame;
}

int64_t TimeUnit::convertFrameByFps(double otherFps) const {
    return VeSeconds2Frames(mSeconds, otherFps, false);
}

bool TimeUnit::isZero() const {
    return mFrame == 0 || mFps == 0.0;
}

TimeUnit& TimeUnit::operator+=(const TimeUnit& other) {
    // Adding seconds lets the rates differ: 15 frames at 30 fps plus 12 at 24 fps make 1 s, frame
    // 30.
    setTime(mSeconds + other.mSeconds);
    return *this;
}

TimeUnit& TimeUnit::operator-=(const TimeUnit& other) {
    setTime(mSeconds - other.mSeconds);
    return *this;
}

TimeUnit TimeUnit::operator+(const TimeUnit& other) const {
    return TimeUnit(mSeconds + other.mSeconds, mFps);
}

TimeUnit TimeUnit::operator-(const TimeUnit& other) const {
    return TimeUnit(mSeconds - other.mSeconds, mFps);
}

TimeUnit& TimeUnit::operator=(const AVRational& rational) {
    set(static_cast<int64_t>(rational.num), static_cast<double>(rational.den));
    return *this;
}

AVRational TimeUnit::getAVRational() const {
    AVRational r;
    r.num = static_cast<int>(static_cast<uint32_t>(mFrame));
    // A rate beyond the int range would make the cast undefined; keep it in range.
    double den = std::trunc(mFps);
    // NaN compares false with both limits and would otherwise reach the cast.
    if (std::isnan(den)) {
        den = 0.0;
    } else if (den > 2147483647.0) {
        den = 2147483647.0;
    } else if (den < -2147483648.0) {
        den = -2147483648.0;
    }
    // A fractional rate loses its fraction: 29.97 becomes 29.
    r.den = static_cast<int>(den);
    return r;
}

} // namespace Core
} // namespace ZKVideoEngine
