#pragma once
// A time carried through the render passes, held both as a frame at a frame
// rate and as seconds. Whichever of the two a caller gives is taken as exact:
// given seconds, the frame follows by the floor rule of VeSeconds2Frames;
// given a frame, the seconds are frame / fps.

#include <cstdint>
#include <type_traits>

extern "C" {
#include <libavutil/rational.h>
}

namespace ZKVideoEngine {
namespace Core {

class TimeUnit {
public:
    // 6000 fps: a default time is a fine clock (1/6000 s steps), not a video frame.
    TimeUnit();
    TimeUnit(int64_t frame, double fps);
    TimeUnit(double seconds, double fps);
    // Any other integer (an int literal, an unsigned count) is a frame too;
    // without this TimeUnit(5, 30.0) would not know which of the two to pick.
    template <typename Int, typename std::enable_if<std::is_integral<Int>::value, int>::type = 0>
    TimeUnit(Int frame, double fps) : TimeUnit(static_cast<int64_t>(frame), fps) {}

    void set(int64_t frame, double fps);
    // Keeps the frame rate and recomputes the frame from the new seconds.
    void setTime(double seconds);

    double fps() const { return mFps; }
    double seconds() const { return mSeconds; }
    // false: the stored frame; true: the first frame starting at or after the
    // time, computed afresh from the seconds.
    int64_t frame(bool roundUp) const;
    int64_t convertFrameByFps(double otherFps) const;
    // Looks at the frame and the rate only, never at the seconds.
    bool isZero() const;

    // The other operand contributes its seconds only; the result keeps this
    // value's frame rate.
    TimeUnit& operator+=(const TimeUnit& other);
    TimeUnit& operator-=(const TimeUnit& other);
    TimeUnit operator+(const TimeUnit& other) const;
    TimeUnit operator-(const TimeUnit& other) const;

    // num frames at den fps.
    TimeUnit& operator=(const AVRational& rational);
    // The low 32 bits of the frame over the frame rate truncated to an int.
    AVRational getAVRational() const;

private:
    int64_t mFrame;
    double mFps;
    double mSeconds;
};

} // namespace Core
} // namespace ZKVideoEngine
