/*
 * Checks the arithmetic and geometry of the vector types, along with Range and the
 * cyclicDifference helper, against results worked out by hand. Much of it concerns edge cases:
 * zero vectors, inclusive or strict tolerances, division by zero, saturation and null arrays.
 * Exact results use the types' own ==, which for the float vectors already allows a small error,
 * while results of trigonometry go through the NEAR macros and kTol. Some tests change one vector
 * step by step, so the order of statements inside them matters.
 */
#include "core/Mat4.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/Range.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

using namespace ZKVideoEngine::Core;

namespace {

// Tolerance for results that go through sin/cos/atan2 in single precision.
const float kTol = 1e-5f;

// The do/while wrapper makes the macro a single statement that is followed by a semicolon. The
// argument v is evaluated once per component, so an expression passed here must give the same
// result each time.
#define EXPECT_VEC2_NEAR(v, ex, ey)  \
    do {                             \
        EXPECT_NEAR((v).x, ex, kTol); \
        EXPECT_NEAR((v).y, ey, kTol); \
    } while (0)

// Here v is evaluated three times, so a call that changes its object must be made on a separate
// line first.
#define EXPECT_VEC3_NEAR(v, ex, ey, ez) \
    do {                                \
        EXPECT_NEAR((v).x, ex, kTol);    \
        EXPECT_NEAR((v).y, ey, kTol);    \
        EXPECT_NEAR((v).z, ez, kTol);    \
    } while (0)

} // namespace

// The argument type picks the constructor: a bool selects the full or the empty form, while an int
// sets the start and leaves the end at 0.
TEST(Range, FullAndEmptyForms) {
    Range full(true);
    EXPECT_EQ(full.start, 0);
    EXPECT_EQ(full.end, INT_MAX);
    Range none(false);
    EXPECT_EQ(none.end, 0);
    Range from(7);
    EXPECT_EQ(from.start, 7);
    EXPECT_EQ(from.end, 0);
}

TEST(Vec2, EqualityToleranceIsInclusiveButEqualWithToleranceIsStrict) {
    EXPECT_TRUE(Vec2(1e-6f, 0) == Vec2(0, 0));
    EXPECT_FALSE(Vec2(2e-6f, 0) == Vec2(0, 0));
    EXPECT_TRUE(Vec2(2e-6f, 0) != Vec2(0, 0));
    // The difference equals the tolerance exactly and still passes, unlike in equalWithTolerance
    // below.
    EXPECT_TRUE(Vec2(0.5f, 0).equal(Vec2(0, 0), 0.5f));
    // Squared distance against tol², strictly below.
    EXPECT_FALSE(Vec2::equalWithTolerance(Vec2(0.5f, 0), Vec2(0, 0), 0.5f));
    // The squared distance is 0.09 + 0.09 = 0.18, below 0.5² = 0.25. With 0.4 it is 0.32 and
    // fails, although each component alone is within 0.5.
    EXPECT_TRUE(Vec2::equalWithTolerance(0.3f, 0.3f, 0, 0, 0.5f));
    EXPECT_FALSE(Vec2::equalWithTolerance(0.4f, 0.4f, 0, 0, 0.5f));
}

TEST(Vec2, NegligibleBoundsAreOpenAndIsDuplicateUsesQuarterUnit) {
    EXPECT_TRUE(Vec2(9e-7f, -9e-7f).negligible());
    // Vec2(1e-6f, 0) equals the zero vector under == but isn't negligible, because the first bound
    // is closed and this one is open.
    EXPECT_FALSE(Vec2(1e-6f, 0).negligible());
    EXPECT_TRUE(Vec2(1e-6f, 0).nonNegligible());
    // The quarter unit applies to each component separately: this pair is about 0.34 apart and
    // still counts as a duplicate.
    EXPECT_TRUE(Vec2::isDuplicate(Vec2(0, 0), Vec2(0.24f, -0.24f)));
    EXPECT_FALSE(Vec2::isDuplicate(Vec2(0, 0), Vec2(0.25f, 0)));
    EXPECT_FALSE(Vec2::isDuplicate(Vec2(0, 0), Vec2(0, -0.25f)));
}

TEST(Vec2, ZeroVectorNormalisesToUnitX) {
    EXPECT_EQ(Vec2(0, 0).normalize(), Vec2(1, 0));
    // The length is applied to the normalised vector, so the zero vector takes the unit x
    // direction and becomes (5, 0).
    EXPECT_EQ(Vec2(0, 0).setLength(5), Vec2(5, 0));
    EXPECT_VEC2_NEAR(Vec2(3, 4).normalize(), 0.6f, 0.8f);
    EXPECT_VEC2_NEAR(Vec2(3, 4).setLength(10), 6, 8);

    float x = 3, y = 4;
    // The pointer form works in place and treats short input differently from the member: it
    // doesn't substitute unit x.
    Vec2::normalize(&x, &y);
    EXPECT_NEAR(x, 0.6f, kTol);
    float tx = 1e-7f, ty = 0;
    Vec2::normalize(&tx, &ty);
    EXPECT_EQ(tx, 1e-7f);  // too short to normalise: left alone
}

// The row with two negative zeros matters because a bare atan2(-0, -0) returns -pi, which would
// come out as -180 instead of 0.
TEST(Vec2, AnglesInDegrees) {
    struct Case { Vec2 v; float degrees; };
    const Case kCases[] = {
        {Vec2(1, 0), 0}, {Vec2(0, 1), 90}, {Vec2(-1, 0), 180}, {Vec2(0, -2), -90},
        {Vec2(0, 0), 0}, {Vec2(-0.f, -0.f), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y);
        EXPECT_NEAR(c.v.getAngle(), c.degrees, kTol);
    }
    // The angle is signed and runs from this vector to the argument: clockwise is negative,
    // counter-clockwise positive.
    EXPECT_NEAR(Vec2(1, 0).angleBetween(Vec2(0, -1)), -90, kTol);
    EXPECT_NEAR(Vec2(1, 0).angleBetween(Vec2(0, 3)), 90, kTol);

    Vec2 v(2, 0);
    // Only the direction changes; the length of 2 is kept.
    v.setAngle(90);
    EXPECT_VEC2_NEAR(v, 0, 2);
}

TEST(Vec2, RotationsKeepZeroAngleExactAndTurnCounterClockwise) {
    Vec2 v(1, 0);
    v.rotate(90);
    EXPECT_VEC2_NEAR(v, 0, 1);

    Vec2 odd(0.1f, 1.0f / 3);
    Vec2 same = odd;
    same.rotate(0);
    // Bytes are compared because == has a tolerance and would hide a last-digit change from
    // multiplying by a computed sine and cosine.
    EXPECT_EQ(std::memcmp(&odd, &same, sizeof(Vec2)), 0);
    Vec2 copy = odd.rotateRound(0, Vec2(5, 5));
    EXPECT_EQ(std::memcmp(&odd, &copy, sizeof(Vec2)), 0);

    Vec2 p(2, 1);
    // The offset from the pivot is (1, 0). A quarter turn makes it (0, 1), and adding the pivot
    // back gives (1, 2).
    Vec2 r = p.rotateRound(90, Vec2(1, 1));
    EXPECT_VEC2_NEAR(r, 1, 2);
    EXPECT_EQ(p, Vec2(2, 1));  // const form leaves the original
    // Unlike rotateRound, this changes p itself, so it has to come after the check that p is still
    // (2, 1).
    p.rotateAround(180, Vec2(1, 1));
    EXPECT_VEC2_NEAR(p, 0, 1);
}

// With zero on the positive side, the origin falls in quadrant 1, (-0.5, 0) in 2 and (0, -1) in 4,
// so points on an axis have a definite quadrant too.
TEST(Vec2, QuadrantsCountZeroAsPositive) {
    EXPECT_EQ(Vec2(0, 0).getQuadrant(), 1);
    EXPECT_EQ(Vec2(-0.5f, 0).getQuadrant(), 2);
    EXPECT_EQ(Vec2(-1, -1).getQuadrant(), 3);
    EXPECT_EQ(Vec2(0, -1).getQuadrant(), 4);
}

TEST(Vec2, ProjectionsAndDistances) {
    // Projecting onto a zero vector would divide by its squared length of 0, so the result is
    // fixed at zero.
    EXPECT_EQ(Vec2(3, 4).project(Vec2(0, 0)), Vec2(0, 0));
    // The factor is (3·2 + 4·0) / 2² = 1.5, and 1.5 times (2, 0) is (3, 0).
    EXPECT_VEC2_NEAR(Vec2(3, 4).project(Vec2(2, 0)), 3, 0);
    EXPECT_NEAR(Vec2(3, 4).distanceToLine(Vec2(0, 0), Vec2(10, 0)), 4, kTol);
    // The foot point (-2, 0) lies behind a; the length is still positive.
    EXPECT_NEAR(Vec2(-2, 5).lineProjectionLength(Vec2(0, 0), Vec2(10, 0)), 2, kTol);
    EXPECT_EQ(Vec2::distanceSquared(Vec2(1, 1), Vec2(4, 5)), 25);
    EXPECT_EQ(Vec2(2, 3).dotProduction(Vec2(4, 5)), Vec2(8, 15));
    // Vectors pointing in opposite directions count as collinear: 2·(-2) - 4·(-1) = 0.
    EXPECT_TRUE(Vec2(2, 4).isCollinear(Vec2(-1, -2)));
    EXPECT_FALSE(Vec2(2, 4).isCollinear(Vec2(1, 0)));
    EXPECT_TRUE(Vec2(2e6f, 0).isOrthogonal(Vec2(0, 3e-3f)));
    EXPECT_FALSE(Vec2(1, 1).isOrthogonal(Vec2(1, 0)));
    // The remainder takes the sign of the left operand, so -7.5 gives -1.5 and not 0.5.
    EXPECT_VEC2_NEAR(Vec2(7.5f, -7.5f) % Vec2(2, 2), 1.5f, -1.5f);
}

TEST(Vec2, InPlaceComponentHelpers) {
    Vec2 v(5, -5);
    v.clamp(Vec2(0, 0), Vec2(1, 1));
    EXPECT_EQ(v, Vec2(1, 0));
    Vec2 m(1, 5);
    // Despite the name, getMin writes the smaller value of each component into the vector itself,
    // and getMax does the same with the larger.
    m.getMin(Vec2(3, 2));
    EXPECT_EQ(m, Vec2(1, 2));
    m.getMax(Vec2(3, 0));
    EXPECT_EQ(m, Vec2(3, 2));

    // A zero on the reference counts as not positive.
    Vec2 f(2, 3);
    f.followSigns(Vec2(-1, 0));
    EXPECT_EQ(f, Vec2(-2, -3));
    Vec2 g(-2, 0);
    g.followSigns(Vec2(-1, 5));
    // The zero component stays zero, as there is no sign to change.
    EXPECT_EQ(g, Vec2(-2, 0));

    Vec2 p(1, 2);
    // This turns the vector a quarter counter-clockwise in place, while perpindicularRight returns
    // the clockwise one.
    p.prepen();
    EXPECT_EQ(p, Vec2(-2, 1));
    EXPECT_EQ(Vec2(1, 2).perpindicularRight(), Vec2(2, -1));

    float arr[] = {9, 8, 7};
    Vec2 a(1, 1);
    a.fromArray(nullptr, 0);
    EXPECT_EQ(a, Vec2(1, 1));
    // The second argument is an index into the array, so the values come from elements 1 and 2.
    a.fromArray(arr, 1);
    EXPECT_EQ(a, Vec2(8, 7));
}

TEST(Vec2, CentreAndTopLeftCoordinatesRoundTrip) {
    Vec2 size(100, 50);
    // The origin moves by half the size and y is flipped: x = 10 + 50 = 60 and y = 25 - 5 = 20.
    Vec2 topLeft = Vec2::centerToTopLefetPoint(Vec2(10, 5), size);
    EXPECT_EQ(topLeft, Vec2(60, 20));
    EXPECT_EQ(Vec2::topLeftToCenterPoint(topLeft, size), Vec2(10, 5));
}

TEST(Vec2, SideTestsAndSignedArea) {
    // The area is positive for counter-clockwise points and negative for clockwise ones.
    EXPECT_GT(Vec2::signedArea(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)), 0);
    EXPECT_LT(Vec2::signedArea(Vec2(0, 0), Vec2(0, 1), Vec2(1, 0)), 0);

    Vec2 a(0, 0), b(1, 0);
    EXPECT_TRUE(Vec2::intersecting(a, b, Vec2(0, 1), Vec2(0, -1)));
    EXPECT_FALSE(Vec2::intersecting(a, b, Vec2(0, 1), Vec2(5, 2)));
    // A point on the line sides with the non-positive half.
    EXPECT_FALSE(Vec2::intersecting(a, b, Vec2(3, 0), Vec2(0, -1)));
    // The point (3, 0) lies beyond b and the result is still true, so a and b stand for a whole
    // line here, not for a bounded segment.
    EXPECT_TRUE(Vec2::intersecting(a, b, Vec2(3, 0), Vec2(0, 1)));

    struct Case { Vec2 a, b; bool opposite; };
    const Case kCases[] = {
        {Vec2(1, 0), Vec2(-1, 0), true},   {Vec2(1, 1), Vec2(-1, -1), true},
        {Vec2(1, 1), Vec2(-1, 1), false},  {Vec2(0, 2), Vec2(0, -3), true},
        {Vec2(2, 0), Vec2(2, -1), false},  {Vec2(1, 1), Vec2(1, 1), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y);
        // Opposite vectors along an axis count too: (1, 0) and (-1, 0) are in quadrants 1 and 2 by
        // getQuadrant, yet true is expected.
        EXPECT_EQ(Vec2::oppositeQuadrant(c.a, c.b), c.opposite);
    }

    Vec2 v(1, 0);
    EXPECT_TRUE(Vec2::anchorOutwardD(v, Vec2(2, 0), Vec2(0, 0)));
    // v points from (0, 0) towards (2, 0), which is already outward, so it is kept and the call
    // returns false. Passing true asks for the reverse: v becomes (-1, 0) and the call returns
    // true.
    EXPECT_FALSE(Vec2::anchorOutward(v, Vec2(2, 0), Vec2(0, 0), false));
    EXPECT_EQ(v, Vec2(1, 0));
    EXPECT_TRUE(Vec2::anchorOutward(v, Vec2(2, 0), Vec2(0, 0), true));
    EXPECT_EQ(v, Vec2(-1, 0));
    Vec2::anchorInward(v, Vec2(2, 0), Vec2(0, 0));  // now pointing inward: kept
    EXPECT_EQ(v, Vec2(-1, 0));
    // With the two points swapped, (-1, 0) leads away from (2, 0), so it is turned round.
    Vec2::anchorInward(v, Vec2(0, 0), Vec2(2, 0));
    EXPECT_EQ(v, Vec2(1, 0));
}

// Code 1 means the crossing lies within both segments, 3 outside the first, 4 outside the second
// and 5 outside both. Parallel lines give 0 and coincident ones 2. In the code 4 row the second
// segment runs from y = 1 to y = 3 and the lines meet at y = 0, so ub = (0 - 1) / 2 = -0.5.
TEST(Vec2, IntersectResultCodes) {
    struct Case { Vec2 p1, p2, p3, p4; int code; Vec2 out; double ua, ub; };
    const Case kCases[] = {
        {Vec2(0, 0), Vec2(2, 0), Vec2(1, -1), Vec2(1, 1), 1, Vec2(1, 0), 0.5, 0.5},
        {Vec2(0, 0), Vec2(1, 0), Vec2(3, -1), Vec2(3, 1), 3, Vec2(3, 0), 3, 0.5},
        {Vec2(0, 0), Vec2(2, 0), Vec2(1, 1), Vec2(1, 3), 4, Vec2(1, 0), 0.5, -0.5},
        {Vec2(0, 0), Vec2(1, 0), Vec2(3, 1), Vec2(3, 3), 5, Vec2(3, 0), 3, -0.5},
        {Vec2(0, 0), Vec2(2, 0), Vec2(0, 1), Vec2(2, 1), 0, Vec2(0, 0), -7, -7},
        {Vec2(0, 0), Vec2(2, 0), Vec2(1, 0), Vec2(4, 0), 2, Vec2(1, 0), -7, -7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "expected code " << c.code);
        // The start values differ from what a crossing would give: (9, 9) shows that out is
        // written even for parallel lines, and -7 shows when ua and ub are not.
        Vec2 out(9, 9);
        double ua = -7, ub = -7;
        EXPECT_EQ(Vec2::intersect(c.p1, c.p2, c.p3, c.p4, out, &ua, &ub), c.code);
        EXPECT_VEC2_NEAR(out, c.out.x, c.out.y);
        // Parallel and coincident lines leave the parameters unwritten.
        EXPECT_NEAR(ua, c.ua, 1e-9);
        EXPECT_NEAR(ub, c.ub, 1e-9);
    }
    Vec2 out;
    // Callers that don't need the parameters may pass null for both.
    EXPECT_EQ(Vec2::intersect(Vec2(0, 0), Vec2(2, 0), Vec2(1, -1), Vec2(1, 1), out, nullptr, nullptr), 1);
}

TEST(Vec2i, IntegerDivisionScalingAndRemainderNeverTrap) {
    // A zero divisor gives 0 for that component only; the other is divided as usual, cutting -3.5
    // to -3.
    EXPECT_EQ(Vec2i(7, -7) / Vec2i(0, 2), Vec2i(0, -3));
    // A remainder by zero returns the left value unchanged, here 7.
    EXPECT_EQ(Vec2i(7, 7) % Vec2i(0, 2), Vec2i(7, 1));
    EXPECT_EQ(Vec2i(3, -3) * 0.5f, Vec2i(1, -1));
    EXPECT_EQ(Vec2i(9, 4) / 0, Vec2i(0, 0));
    Vec2i s(10, 10);
    s *= 0.25f;
    EXPECT_EQ(s, Vec2i(2, 2));
    Vec2i d(9, 9);
    d /= Vec2i(2, 0);
    EXPECT_EQ(d, Vec2i(4, 0));

    // INT_MIN / -1 and INT_MIN % -1 used to raise a division trap.
    EXPECT_EQ(Vec2i(INT_MIN, 4) / Vec2i(-1, -1), Vec2i(INT_MIN, -4));
    EXPECT_EQ(Vec2i(INT_MIN, 5) % Vec2i(-1, -1), Vec2i(0, 0));
}

TEST(Vec2i, ScalingSaturates) {
    // An out-of-range product used to be converted to int unchecked (undefined).
    struct Case { Vec2i v; float f; Vec2i expected; };
    // Products are clamped to the int range and NaN becomes 0. The INT_MAX row matters even with a
    // factor of 1: as a float INT_MAX rounds up to 2^31, which no longer fits an int. The last row
    // stays just inside the range and must not be clamped.
    const Case kCases[] = {
        {Vec2i(1000000000, -1000000000), 10.f, Vec2i(INT_MAX, INT_MIN)},
        {Vec2i(1, -1), INFINITY, Vec2i(INT_MAX, INT_MIN)},
        {Vec2i(3, -3), NAN, Vec2i(0, 0)},
        {Vec2i(0, 5), INFINITY, Vec2i(0, INT_MAX)},  // 0 * inf is NaN
        {Vec2i(INT_MIN, INT_MAX), 1.f, Vec2i(INT_MIN, INT_MAX)},
        {Vec2i(1 << 30, -(1 << 30)), 1.99f, Vec2i(2136746240, -2136746240)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(c.v * c.f, c.expected);
        // The in-place operator is run on a copy of the same input so that both forms are held to
        // the same limits.
        Vec2i in(c.v);
        in *= c.f;
        EXPECT_EQ(in, c.expected);
    }
}

TEST(Vec2i, LengthsAndConversion) {
    EXPECT_EQ(Vec2i(3, 4).lengthSquare(), 25);
    EXPECT_FLOAT_EQ(Vec2i(3, 4).length(), 5);
    EXPECT_FLOAT_EQ(Vec2i(1, 1).distance(Vec2i(4, 5)), 5);
    Vec2 f = Vec2i(-3, 7).toVec2();
    EXPECT_EQ(f, Vec2(-3, 7));
    int arr[] = {1, 2, 3};
    Vec2i v(5, 5);
    v.fromArray(nullptr, 0);
    EXPECT_EQ(v, Vec2i(5, 5));
    v.fromArray(arr, 1);
    EXPECT_EQ(v, Vec2i(2, 3));
}

// A difference beyond half the period is moved by one period: 350 - 10 = 340 becomes -20, and -170
// - 170 = -340 becomes 20. Exactly half a turn is left alone, so both 180 and -180 can be
// returned.
TEST(CyclicDifference, TakesTheShortWayRound) {
    struct Case { float a, b, expected; };
    const Case kCases[] = {
        {350, 10, -20}, {10, 350, 20}, {180, 0, 180}, {0, 180, -180}, {30, 10, 20}, {-170, 170, 20},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        EXPECT_FLOAT_EQ(cyclicDifference(c.a, c.b, 360), c.expected);
    }
}

TEST(Vec3, ToleranceIndexingAndLargestComponent) {
    EXPECT_TRUE(Vec3(1e-6f, 0, -1e-6f) == Vec3(0, 0, 0));
    EXPECT_FALSE(Vec3(0, 0, 2e-6f) == Vec3(0, 0, 0));
    EXPECT_TRUE(Vec3(1, 2, 3).equal(Vec3(1.1f, 2, 3), 0.2f));

    Vec3 v;
    // set takes an index and a value and can be chained. Indices 7 and, below, -1 are not rejected
    // but write to z.
    v.set(0, 1).set(1, 2).set(7, 3);
    EXPECT_EQ(v, Vec3(1, 2, 3));
    v.set(-1, 4);
    EXPECT_EQ(v.z, 4);

    struct Case { Vec3 v; int index; };
    const Case kCases[] = {
        {Vec3(-5, 1, 2), 0}, {Vec3(1, -5, 2), 1}, {Vec3(1, 2, -5), 2},
        {Vec3(3, -3, 1), 1}, {Vec3(3, 1, 3), 2}, {Vec3(0, 0, 0), 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        // On a tie the later component wins: (3, -3, 1) gives 1, (3, 1, 3) gives 2 and the zero
        // vector gives 2.
        EXPECT_EQ(c.v.largestAbsComponent(), c.index);
    }
}

TEST(Vec3, ProductsLengthsAndDegenerateForms) {
    EXPECT_EQ(Vec3(1, 0, 0).cross(Vec3(0, 1, 0)), Vec3(0, 0, 1));
    // This angle is in radians, unlike the degrees used by Vec2.
    EXPECT_NEAR(Vec3(1, 0, 0).angleBetween(Vec3(0, 0, 3)), 1.5707964f, kTol);
    // A zero vector has no direction, and the result is NaN rather than 0, so callers must expect
    // it.
    EXPECT_TRUE(std::isnan(Vec3().angleBetween(Vec3(1, 0, 0))));
    EXPECT_EQ(Vec3(0, 0, 0).normalize(), Vec3(1, 0, 0));
    EXPECT_EQ(Vec3().setLength(4), Vec3(4, 0, 0));
    EXPECT_VEC3_NEAR(Vec3(0, 3, 4).setLength(10), 0, 6, 8);
    EXPECT_EQ(Vec3(1, 2, 2).distanceSquare(Vec3(0, 0, 0)), 9);
    EXPECT_EQ(Vec3(2, 4, -8).invert(), Vec3(0.5f, 0.25f, -0.125f));
    // Floor goes down, not towards zero, so -1.5 becomes -2.
    EXPECT_EQ(Vec3(1.5f, -1.5f, 2).floor(), Vec3(1, -2, 2));
    // The factor isn't limited to 0..1: 1.5 continues past the second point to (3, 6, 9).
    EXPECT_EQ(Vec3::lerp(Vec3(0, 0, 0), Vec3(2, 4, 6), 1.5f), Vec3(3, 6, 9));
    EXPECT_EQ(Vec3(5, -5, 0.5f).clamp(Vec3(0.f), Vec3(1.f)), Vec3(1, 0, 0.5f));
    EXPECT_EQ(Vec3(Vec2(1, 2), 3).getVec2(), Vec2(1, 2));
}

// ortho overwrites the vector with the normalised cross product of its argument and a helper axis.
// The old value matters only for choosing that axis, so the same argument can give different
// results.
TEST(Vec3, OrthoPicksItsHelperAxisFromThePreviousValue) {
    // y was largest, so the helper axis is x: (0,0,1) × (1,0,0) = (0,1,0).
    Vec3 a(0, 5, 1);
    a.ortho(Vec3(0, 0, 1));
    EXPECT_VEC3_NEAR(a, 0, 1, 0);

    // x largest → helper z; v parallel to it gives the zero cross, then unit x.
    Vec3 b(9, 0, 0);
    b.ortho(Vec3(0, 0, 2));
    EXPECT_VEC3_NEAR(b, 1, 0, 0);

    Vec3 c(0, 0, 1);  // z largest → helper y
    c.ortho(Vec3(3, 0, 0));
    // (3, 0, 0) × (0, 1, 0) = (0, 0, 3), which is normalised to unit z.
    EXPECT_VEC3_NEAR(c, 0, 0, 1);
}

TEST(Vec3, QuaternionAndMatrixAppliers) {
    const float h = std::sqrt(0.5f);
    Vec3 v(1, 0, 0);
    // The components are x, y, z, w and hold half the angle: sine and cosine of 45 degrees are
    // both sqrt(0.5).
    v.applyQuaternion(Quaternion(0, 0, h, h));  // 90 degrees about z
    EXPECT_VEC3_NEAR(v, 0, 1, 0);

    // Row by row: a translation (1, 2, 3), a scale of 2 on x, w = z + 1.
    float rows[16] = {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 1, 1};
    Mat4 m(false);
    // Mat4 stores its elements column by column, so the readable row layout above is transposed
    // while copying.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[4 * c + r] = rows[4 * r + c];

    Vec3 p(1, 1, 1);
    // x = 2·1 + 1 = 3, y = 1 + 2 = 3 and z = 1 + 3 = 4. The w row is not applied.
    p.applyMatrix4(m);
    EXPECT_VEC3_NEAR(p, 3, 3, 4);
    Vec3 q(1, 1, 1);
    // The same sums are divided by w = 1 + 1 = 2, giving (1.5, 1.5, 2).
    q.applyProjection(m);
    EXPECT_VEC3_NEAR(q, 1.5f, 1.5f, 2);
    Vec3 d(1, 0, 0);
    // Translation is left out and the result is normalised, so the scaled (2, 0, 0) comes back as
    // (1, 0, 0).
    d.transformDirection(m);
    EXPECT_VEC3_NEAR(d, 1, 0, 0);

    Vec3 pos;
    pos.setFromMatrixPosition(m);
    EXPECT_VEC3_NEAR(pos, 1, 2, 3);
    Vec3 col;
    col.setFromMatrixColumn(m, 2);
    EXPECT_VEC3_NEAR(col, 0, 0, 1);

    float arr[5] = {0, 0, 0, 0, 0};
    // The offset of 1 fills elements 1 to 3 of the array, and fromArray below reads the same three
    // back.
    Vec3(7, 8, 9).toArray(arr, 1);
    EXPECT_EQ(arr[1], 7);
    EXPECT_EQ(arr[3], 9);
    EXPECT_EQ(Vec3().fromArray(arr, 1), Vec3(7, 8, 9));
}

TEST(Vec4, EqualityUsesDistanceBelowTolerance) {
    EXPECT_TRUE(Vec4(0.5e-6f, 0, 0, 0) == Vec4());
    EXPECT_FALSE(Vec4(2e-6f, 0, 0, 0) == Vec4());
    // Per-component 0.8e-6 is within 1e-6 for Vec2, but the 4D distance is not.
    EXPECT_FALSE(Vec4(0.8e-6f, 0.8e-6f, 0, 0) == Vec4());
    EXPECT_TRUE(Vec4(1, 1, 1, 1).equal(Vec4(1.1f, 1, 1, 1), 0.2f));
    EXPECT_FALSE(Vec4(1, 1, 1, 1).equal(Vec4(1.3f, 1, 1, 1), 0.2f));
}

TEST(Vec4, LengthsAndZeroVector) {
    EXPECT_EQ(Vec4(1, -2, 3, -4).lengthManhattan(), 10);
    EXPECT_EQ(Vec4().normalize(), Vec4(1, 0, 0, 0));
    EXPECT_EQ(Vec4().setLength(3), Vec4(3, 0, 0, 0));
    EXPECT_EQ(Vec4(2, 4, -8, 1).invert(), Vec4(0.5f, 0.25f, -0.125f, 1));
    EXPECT_EQ(Vec4(Vec3(1, 2, 3), 4).getVec3(), Vec3(1, 2, 3));
}

TEST(Vec4, LerpIsNormalisedAndTakesTheShortArc) {
    Vec4 a(2, 0, 0, 0), b(0, 3, 0, 0);
    // The end points come back untouched, not normalised.
    EXPECT_EQ(Vec4::lerp(a, b, 0), a);
    // Factors 0 and 1 need their own path, because in between the inputs are normalised and the
    // lengths 2 and 3 would be lost.
    EXPECT_EQ(Vec4::lerp(a, b, 1), b);

    const float h = std::sqrt(0.5f);
    Vec4 mid = Vec4::lerp(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), 0.5f);
    EXPECT_NEAR(mid.x, h, kTol);
    EXPECT_NEAR(mid.y, h, kTol);
    Vec4 third = Vec4::lerp(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), 1.0f / 3);
    // This tells a blend by angle from a linear one: cos(30°) is about 0.866, whereas normalising
    // (2/3, 1/3) would give about 0.894.
    EXPECT_NEAR(third.x, std::cos(3.14159265f / 6), kTol);  // 30 of the 90 degrees

    // b = -a: the negated b equals a, so the result is a normalised.
    Vec4 q(0, 0, 0, 2);
    // Without the negation the two inputs would cancel out half-way and leave no direction to
    // normalise.
    Vec4 same = Vec4::lerp(q, q.negate(), 0.5f);
    EXPECT_TRUE(same.equal(Vec4(0, 0, 0, 1), kTol));

    // Nearly parallel inputs use linear weights.
    Vec4 n = Vec4::lerp(Vec4(1, 0, 0, 0), Vec4(1, 0.01f, 0, 0), 0.5f);
    EXPECT_NEAR(n.length(), 1, kTol);
    EXPECT_NEAR(n.y, 0.005f, 1e-4f);
}
