/*
 * Checks a 2D affine transform: how points map, which side each product acts on, when an inverse
 * exists and how the average scale is rounded. Matrices are built with chained calls, then judged
 * by the points they map or by their elements, mostly within a small tolerance. The set builders
 * overwrite a matrix while the appliers and products combine with what it holds, so the tests copy
 * a matrix or call sample() afresh before changing it.
 */
#include "core/Affine.h"
#include "core/Vec2.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-4f;

void expectPoint(const Vec2& p, float x, float y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

// Compares with kTol rather than ==, which must already tell 2e-6 apart: too fine for matrices
// that reach the same value through different float operations.
void expectAffine(const Affine& a, const Affine& b) {
    EXPECT_NEAR(a.m00, b.m00, kTol);
    EXPECT_NEAR(a.m01, b.m01, kTol);
    EXPECT_NEAR(a.m02, b.m02, kTol);
    EXPECT_NEAR(a.m10, b.m10, kTol);
    EXPECT_NEAR(a.m11, b.m11, kTol);
    EXPECT_NEAR(a.m12, b.m12, kTol);
}

// A transform with every element different, so that a swapped pair shows.
Affine sample() {
    Affine a(true);
    // The arguments are the anchor, the place it lands on, the scale and the rotation in degrees.
    a.set(Vec2(3, -2), Vec2(40, 25), Vec2(1.5f, 0.75f), 33);
    return a;
}

} // namespace

TEST(Affine, ConstructionTakesColumnsAndStoresRows) {
    const Affine a(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(a.m00, 1);
    EXPECT_EQ(a.m10, 2);
    EXPECT_EQ(a.m01, 3);
    EXPECT_EQ(a.m11, 4);
    EXPECT_EQ(a.m02, 5);
    EXPECT_EQ(a.m12, 6);
    // Columns (1,2), (3,4) and offset (5,6) give x = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 = 12; a
    // row-wise reading would give other numbers.
    expectPoint(a.getTransform(Vec2(1, 1)), 9, 12);

    Affine b(true);
    b.set(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(a == b);
    // Near 6 a float step is about 4.8e-7, so this adds some four steps and is not lost in
    // rounding.
    b.m12 += 2e-6f;
    EXPECT_FALSE(a == b);

    // The flag picks identity (true) or all zeros (false); the default constructor gives identity.
    const Affine zero(false);
    EXPECT_TRUE(zero == Affine(0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(Affine() == Affine(1, 0, 0, 1, 0, 0));

    // Every form of transform gives the same point.
    float x = 2, y = -1, ox = 0, oy = 0;
    a.transform(2, -1, &ox, &oy);
    // This form overwrites x and y, so the new x must not feed the sum for y. All three forms give
    // (4, 6).
    a.transform(x, y);
    Vec2 p(2, -1);
    a.transform(p);
    expectPoint(Vec2(ox, oy), 1 * 2 + 3 * -1 + 5, 2 * 2 + 4 * -1 + 6);
    expectPoint(Vec2(x, y), ox, oy);
    expectPoint(p, ox, oy);
}

TEST(Affine, LayerTransformPlacesTheAnchor) {
    Affine a(true);
    a.set(Vec2(50, 50), Vec2(100, 100), Vec2(2, 2), 90);
    expectPoint(a.getTransform(Vec2(50, 50)), 100, 100);
    // Scaled by 2, then a quarter turn clockwise on screen (y down).
    expectPoint(a.getTransform(Vec2(60, 50)), 100, 120);
    // The offset (0, 10) doubles to (0, 20), and the quarter turn takes it to (-20, 0), hence 80 =
    // 100 - 20.
    expectPoint(a.getTransform(Vec2(50, 60)), 80, 100);
}

TEST(Affine, BuildersMapPoints) {
    struct Case { const char* name; Affine a; Vec2 in, out; };
    // Each input is chosen so that a wrong sign or axis shows: skewX by 45 degrees adds tan 45 = 1
    // times y to x, so (0, 1) goes to (1, 1).
    const Case kCases[] = {
        {"translate", Affine(true).setTranslate(3, -4), Vec2(1, 1), Vec2(4, -3)},
        {"scale", Affine(true).setScale(2, 3), Vec2(1, 1), Vec2(2, 3)},
        {"rotate", Affine(true).setRotate(90), Vec2(1, 0), Vec2(0, 1)},
        {"skewX", Affine(true).setSkewX(45), Vec2(0, 1), Vec2(1, 1)},
        {"skewY", Affine(true).setSkewY(45), Vec2(1, 0), Vec2(1, 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectPoint(c.a.getTransform(c.in), c.out.x, c.out.y);
    }
    // A builder starts from scratch.
    expectAffine(sample().setTranslate(3, -4), Affine(1, 0, 0, 1, 3, -4));
}

// Each applier is this · X, i.e. premultiply by the matching builder.
TEST(Affine, AppliersActFirstInLocalCoordinates) {
    // Both matrices are held by value, and each row starts from a new sample(), so no applier
    // builds on the one before.
    struct Case { const char* name; Affine applied; Affine built; };
    const Case kCases[] = {
        {"translate", sample().translate(7, -3), Affine(true).setTranslate(7, -3)},
        {"scale", sample().scale(2, -0.5f), Affine(true).setScale(2, -0.5f)},
        {"rotate", sample().rotate(-70), Affine(true).setRotate(-70)},
        {"skewX", sample().skewX(20), Affine(true).setSkewX(20)},
        {"skewY", sample().skewY(-35), Affine(true).setSkewY(-35)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectAffine(c.applied, sample().premultiply(c.built));
    }
}

TEST(Affine, MultiplyAndPremultiplySides) {
    const Affine a = sample();
    // Appliers act first on the point, so the chain reads backwards: p = (4, -7) is scaled to (4,
    // -21), moved to (9, -12) and rotated last.
    const Affine b = Affine(true).setRotate(20).translate(5, 9).scale(1, 3);
    const Vec2 p(4, -7);

    // multiply(b) means this first, then b; premultiply(b) below means b first, then this. The
    // copies keep a unchanged for the expected side.
    expectPoint(Affine(a).multiply(b).getTransform(p), b.getTransform(a.getTransform(p)).x,
                b.getTransform(a.getTransform(p)).y);
    expectPoint(Affine(a).premultiply(b).getTransform(p), a.getTransform(b.getTransform(p)).x,
                a.getTransform(b.getTransform(p)).y);

    // A transform combined with itself.
    Affine self = a;
    // The argument is the object being written, so the product must not read elements it has
    // already replaced.
    self.multiply(self);
    expectPoint(self.getTransform(p), a.getTransform(a.getTransform(p)).x,
                a.getTransform(a.getTransform(p)).y);
}

TEST(Affine, InverseRoundTripsAndSingular) {
    // The last entry and the last singular one below bracket the cutoff: a determinant of 2e-6
    // must invert and 2.5e-7 must not.
    const Affine kInvertible[] = {
        sample(),
        Affine(true).setSkewX(30).translate(-8, 2),
        Affine(0.001f, 0, 0, 0.002f, 0.005f, 0.01f),  // small but |det| = 2e-6
    };
    for (const Affine& a : kInvertible) {
        Affine inv(false);
        ASSERT_TRUE(a.inverse(inv));
        expectAffine(Affine(a).multiply(inv), Affine(true));
        expectAffine(Affine(a).premultiply(inv), Affine(true));
        expectAffine(a.getInverse(), inv);
    }

    const Affine kSingular[] = {
        Affine(true).setScale(0, 1),
        Affine(1, 2, 2, 4, 3, 3),              // parallel columns
        Affine(0.0005f, 0, 0, 0.0005f, 1, 1),  // |det| = 2.5e-7
    };
    for (const Affine& a : kSingular) {
        // Recognisable values show that a failed inverse() leaves its output alone, whereas
        // getInverse() falls back to identity.
        Affine out(1, 2, 3, 4, 5, 6);
        EXPECT_FALSE(a.inverse(out));
        EXPECT_TRUE(out == Affine(1, 2, 3, 4, 5, 6));
        EXPECT_TRUE(a.getInverse() == Affine(true));
    }

    // The inverse may be written over the transform itself.
    Affine a = sample();
    ASSERT_TRUE(a.inverse(a));
    expectAffine(a, sample().getInverse());
}

TEST(Affine, AverageScale) {
    struct Case { Affine a; float expected; };
    // The result is the mean of the two axis lengths, rounded to four decimals: (2 + 3) / 2 = 2.5,
    // a mirrored axis of -2 counts as 2, and 1.00004 drops to 1 while 1.00006 rises to 1.0001.
    const Case kCases[] = {
        {Affine(true).setScale(2, 3), 2.5f},
        {Affine(true).setRotate(30).scale(1.23456f, 1.23456f), 1.2346f},
        {Affine(true).setScale(-2, 2), 2.f},
        {Affine(false), 0.f},
        {Affine(true).setScale(1.00004f, 1.00004f), 1.f},
        {Affine(true).setScale(1.00006f, 1.00006f), 1.0001f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expected);
        EXPECT_FLOAT_EQ(c.a.averageScale(), c.expected);
    }
}
