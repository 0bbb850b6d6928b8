/*
 * Checks TimeUnit, a time held with a frame rate, and the VeSeconds functions that compare, wrap,
 * clamp and convert plain seconds. Two tolerances run through the expectations: a thousandth of a
 * frame when seconds become frames, and a single-precision epsilon of about 1e-6 when seconds are
 * compared. The conversion rows go through both TimeUnit and VeSeconds2Frames, which must agree.
 */
#include "core/TimeUnit.h"
#include "core/VeSeconds.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace ZKVideoEngine::Core;

TEST(TimeUnit, FrameRoundingAbsorbsProductError) {
    struct Case { double seconds, fps; int64_t floorFrame, ceilFrame; };
    // The tolerance is added before rounding down and subtracted before rounding up. At -5 frames
    // that gives floor(-4.999) and ceil(-5.001), both -5, so whole negative frames hold too.
    const Case kCases[] = {
        {0.29, 100.0, 29, 29},   // 0.29 * 100 is 28.999999999999996 in double
        {0.0999, 30.0, 2, 3},    // 2.997: floor(2.998), ceil(2.996)
        {1.0, 30.0, 30, 30},
        {1.0 / 30.0 * 0.9995, 30.0, 1, 1}, // a thousandth-of-a-frame short counts as the frame
        {-0.5, 10.0, -5, -5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        TimeUnit t(c.seconds, c.fps);
        EXPECT_EQ(t.frame(false), c.floorFrame);
        EXPECT_EQ(t.frame(true), c.ceilFrame);
        EXPECT_EQ(VeSeconds2Frames(c.seconds, c.fps, false), c.floorFrame);
        EXPECT_EQ(VeSeconds2Frames(c.seconds, c.fps, true), c.ceilFrame);
        // The seconds come back as given, not snapped to a frame: 0.0999 stays 0.0999 although its
        // frame is 2.
        EXPECT_DOUBLE_EQ(t.seconds(), c.seconds);
    }
}

TEST(TimeUnit, DefaultAndFrameConstructedValues) {
    TimeUnit d;
    EXPECT_EQ(d.fps(), 6000.0);
    EXPECT_EQ(d.frame(false), 0);
    EXPECT_EQ(d.seconds(), 0.0);
    EXPECT_TRUE(d.isZero());

    // An integer first argument is a frame and a double is a time in seconds, so this is 45 / 30 =
    // 1.5 s.
    TimeUnit f(45, 30.0);
    EXPECT_EQ(f.frame(false), 45);
    EXPECT_DOUBLE_EQ(f.seconds(), 1.5);
    EXPECT_FALSE(f.isZero());
    EXPECT_EQ(f.convertFrameByFps(60.0), 90);
    EXPECT_EQ(f.frame(false), 45); // converting leaves the value alone

    // A zero rate counts as zero whatever the frame; the seconds are not looked at.
    EXPECT_TRUE(TimeUnit(5, 0.0).isZero());
    // This is a hundredth of a frame, which counts as zero although it is far above the epsilon
    // for seconds.
    EXPECT_TRUE(TimeUnit(0.0001, 100.0).isZero());

    TimeUnit s(0, 25.0);
    // setTime keeps the rate, giving 2 * 25 = 50 frames, while set replaces both frame and rate.
    s.setTime(2.0);
    EXPECT_EQ(s.frame(false), 50);
    EXPECT_EQ(s.fps(), 25.0);
    s.set(10, 50.0);
    EXPECT_DOUBLE_EQ(s.seconds(), 0.2);
}

TEST(TimeUnit, ArithmeticKeepsTheLeftRate) {
    TimeUnit a(30, 30.0);
    TimeUnit b(15, 60.0);
    TimeUnit sum = a + b;
    EXPECT_DOUBLE_EQ(sum.seconds(), 1.25);
    EXPECT_EQ(sum.fps(), 30.0);
    // 1.25 s at 30 fps is 37.5 frames, rounded down.
    EXPECT_EQ(sum.frame(false), 37);

    TimeUnit diff = a - b;
    EXPECT_DOUBLE_EQ(diff.seconds(), 0.75);
    EXPECT_EQ(diff.frame(false), 22);

    a += b;
    EXPECT_EQ(a.fps(), 30.0);
    EXPECT_EQ(a.frame(false), 37);
    // The sum must keep its unrounded seconds. Had it been cut to frame 37, taking 0.25 s off
    // twice would leave about 0.733 s instead of 0.75.
    a -= b;
    a -= b;
    EXPECT_DOUBLE_EQ(a.seconds(), 0.75);
    EXPECT_EQ(a.frame(false), 22);
}

TEST(TimeUnit, RationalRoundTrip) {
    TimeUnit t;
    AVRational r;
    r.num = 1001;
    r.den = 30000;
    // The numerator is taken as the frame and the denominator as the rate; the assignment returns
    // the object itself.
    TimeUnit& same = (t = r);
    EXPECT_EQ(&same, &t);
    EXPECT_EQ(t.frame(false), 1001);
    EXPECT_EQ(t.fps(), 30000.0);
    EXPECT_NEAR(t.seconds(), 0.0333666, 1e-7);

    AVRational back = TimeUnit(2.5, 29.97).getAVRational();
    // 2.5 * 29.97 is 74.925, cut to frame 74, and the rate is cut to 29.
    EXPECT_EQ(back.num, 74);
    EXPECT_EQ(back.den, 29);

    // Only the low 32 bits of the frame fit the numerator.
    AVRational wide = TimeUnit(int64_t(0x100000005), 30.0).getAVRational();
    EXPECT_EQ(wide.num, 5);
}

TEST(VeSeconds, TolerantAndExactComparisons) {
    // The gaps to 1.0 are 5e-7 and 1e-5, one on each side of the epsilon. The last argument of the
    // comparisons turns the tolerance on.
    const double a = 1.0, near = 1.0000005, far = 1.00001;
    EXPECT_TRUE(VeSecondsEqual(a, near, true));
    EXPECT_FALSE(VeSecondsEqual(a, near, false));
    EXPECT_FALSE(VeSecondsEqual(a, far, true));

    // Within the epsilon two times count as equal, so neither is strictly greater, while the "or
    // equal" forms hold both ways.
    EXPECT_FALSE(VeSecondsGreaterThan(near, a, true));
    EXPECT_TRUE(VeSecondsGreaterThan(near, a, false));
    EXPECT_TRUE(VeSecondsGreaterThan(far, a, true));
    EXPECT_FALSE(VeSecondsLessThan(a, near, true));
    EXPECT_TRUE(VeSecondsLessThan(a, near, false));
    EXPECT_TRUE(VeSecondsLessThan(a, far, true));

    EXPECT_TRUE(VeSecondsGEqualThan(a, a, false));
    EXPECT_TRUE(VeSecondsLEqualThan(a, a, false));
    EXPECT_TRUE(VeSecondsGEqualThan(a, near, true));
    EXPECT_FALSE(VeSecondsGEqualThan(a, near, false));
    EXPECT_TRUE(VeSecondsLEqualThan(near, a, true));
    EXPECT_FALSE(VeSecondsLEqualThan(near, a, false));
    EXPECT_FALSE(VeSecondsLEqualThan(far, a, true));

    // Takes no flag and applies the tolerance.
    EXPECT_EQ(VeSecondsCompare(a, near), 0);
    EXPECT_EQ(VeSecondsCompare(far, a), 1);
    EXPECT_EQ(VeSecondsCompare(a, far), -1);

    EXPECT_TRUE(VeSecondsIsZero(5e-7, true));
    EXPECT_FALSE(VeSecondsIsZero(5e-7, false));
    EXPECT_TRUE(VeSecondsIsZero(-0.0, false));
}

TEST(VeSeconds, EpsilonIsTheSinglePrecisionValue) {
    EXPECT_EQ(static_cast<double>(kVeSecondsEpsilon), 9.999999974752427e-7);
    // Just inside the float epsilon, which is a touch below 1e-6 in double.
    const double inside = 9.9999999e-7;
    // Still below 1e-6, so an epsilon written as a double 1e-6 would accept it and fail the second
    // check.
    const double outside = 9.99999998e-7;
    EXPECT_TRUE(VeSecondsEqual(0.0, inside, true));
    EXPECT_FALSE(VeSecondsEqual(0.0, outside, true));
}

TEST(VeSeconds, ModClampAndLimits) {
    // With true the result wraps into the range from 0 up to the modulus; with false it keeps the
    // sign of the input.
    EXPECT_DOUBLE_EQ(VeSecondsMod(-0.5, 2.0, true), 1.5);
    EXPECT_EQ(VeSecondsMod(3.9999999, 2.0, true), 0.0); // within epsilon of the modulus
    EXPECT_DOUBLE_EQ(VeSecondsMod(-0.5, 2.0, false), -0.5);
    EXPECT_DOUBLE_EQ(VeSecondsMod(5.25, 2.0, true), 1.25);
    // A zero-length loop used to answer NaN, which then broke every frame derived from it.
    EXPECT_EQ(VeSecondsMod(1.5, 0.0, true), 0.0);
    EXPECT_EQ(VeSecondsMod(1.5, 0.0, false), 0.0);

    EXPECT_EQ(VeSecondsClamp(5, 0, 3), 3);
    EXPECT_EQ(VeSecondsClamp(-1, 0, 3), 0);
    // When the lower bound lies above the upper one, the upper one wins.
    EXPECT_EQ(VeSecondsClamp(1, 4, 3), 3);
    EXPECT_EQ(VeSecondsGetMax(1, 2), 2);
    EXPECT_EQ(VeSecondsGetMin(1, 2), 1);

    // Half a millisecond rounds away from zero on both sides.
    EXPECT_EQ(VeSeconds2Milli(0.0025), 3);
    EXPECT_EQ(VeSeconds2Milli(-0.0025), -3);
    EXPECT_DOUBLE_EQ(VeSecondsFromMilli(1500), 1.5);
    EXPECT_DOUBLE_EQ(VeSecondsFromFrames(45, 30.0), 1.5);

    EXPECT_TRUE(VeSecondsIsMax(DBL_MAX));
    EXPECT_TRUE(VeSecondsIsMin(-DBL_MAX));
    // Only the largest double is the marker; a merely huge time is not.
    EXPECT_FALSE(VeSecondsIsMax(1e308));
    EXPECT_FALSE(VeSecondsIsValid(std::nan("")));
    EXPECT_TRUE(VeSecondsIsValid(0.0));
}

TEST(VeSeconds, FramesOfEndlessOrInvalidTimesSaturate) {
    // The largest double marks an endless time; its frame used to come out as
    // the most negative int64, placing "forever" before the start.
    EXPECT_EQ(VeSeconds2Frames(DBL_MAX, 30.0, false), INT64_MAX);
    // The product leaves the int64 range, where a plain cast is undefined, so the result must be
    // limited first.
    EXPECT_EQ(VeSeconds2Frames(-DBL_MAX, 30.0, true), INT64_MIN);
    EXPECT_EQ(VeSeconds2Frames(std::nan(""), 30.0, false), 0);
    EXPECT_EQ(TimeUnit(DBL_MAX, 30.0).frame(false), INT64_MAX);
}
