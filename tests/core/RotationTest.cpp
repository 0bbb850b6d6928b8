#include "core/Euler.h"
#include "core/Mat4.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ZKVideoEngine::Core;

namespace {

const float kPi = 3.14159265f;
const float kTol = 1e-5f;

void expectQuat(const Quaternion& q, float x, float y, float z, float w, float tol = kTol) {
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

// q and −q are the same rotation.
void expectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::fabs(a.dot(b)), 1.f, kTol) << "(" << a.x << ", " << a.y << ", " << a.z << ", "
                                                << a.w << ") vs (" << b.x << ", " << b.y << ", "
                                                << b.z << ", " << b.w << ")";
}

void expectVec(const Vec3& v, float x, float y, float z, float tol = kTol) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void expectMat(const Mat4& a, const Mat4& b, float tol = kTol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// The rotation of an order written out as the product of the axis rotations.
Mat4 orderProduct(int order, float x, float y, float z) {
    Mat4 rx, ry, rz;
    rx.setXRotation(x);
    ry.setYRotation(y);
    rz.setZRotation(z);
    switch (order) {
    case 1: return rx * ry * rz;
    case 2: return ry * rz * rx;
    case 3: return rz * rx * ry;
    case 4: return rx * rz * ry;
    case 5: return ry * rx * rz;
    default: return rz * ry * rx;
    }
}

Mat4 rotationOf(const Quaternion& q) {
    Mat4 m;
    m.setWithQuaternion(q);
    return m;
}

} // namespace

TEST(Euler, OrderDefaultsAndKeeping) {
    Euler e;
    EXPECT_EQ(e.order, Euler::XYZ);

    e = Euler(0, 0, 0, Euler::ZYX);
    e.set(1, 2, 3, 0);
    EXPECT_EQ(e.order, Euler::ZYX);
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.z, 3);

    // An unknown order is stored and the angles stay.
    Euler f(0.1f, 0.2f, 0.3f, 1);
    f.setWithMat4(rotationOf(Quaternion(Vec3(0, 0, 1), 1.f)), 7);
    EXPECT_EQ(f.order, 7);
    EXPECT_EQ(f.x, 0.1f);
    EXPECT_EQ(f.y, 0.2f);
    EXPECT_EQ(f.z, 0.3f);

    EXPECT_TRUE(Euler(0.1f, 0.2f, 0.3f, 1) == Euler(0.1f + 5e-7f, 0.2f, 0.3f, 1));
    EXPECT_FALSE(Euler(0.1f, 0.2f, 0.3f, 1) == Euler(0.1f, 0.2f, 0.3f, 2));
    EXPECT_FALSE(Euler(0.1f, 0.2f, 0.3f, 1) == Euler(0.1f + 1e-5f, 0.2f, 0.3f, 1));
}

// Every order, composed to a quaternion and read back through the matrix: the
// quaternion must be the order's product of axis rotations, and the angles
// must come back as they went in (orders 4 to 6 used to come back with signs
// flipped, i.e. as a different rotation).
TEST(Euler, RoundTripThroughQuaternionForEveryOrder) {
    // All below a quarter turn, so each rotation has just one set of angles.
    struct Angles { float x, y, z; };
    const Angles kAngles[] = {
        {0.3f, -0.5f, 1.1f},
        {-1.2f, 0.9f, -0.4f},
        {1.4f, 0.2f, -1.5f},
        {-0.7f, -1.4f, 0.6f},
        {0, 0, 0},
    };
    for (int order = 1; order <= 6; ++order) {
        for (const Angles& a : kAngles) {
            SCOPED_TRACE(testing::Message() << "order " << order << " angles " << a.x << ", " << a.y
                                            << ", " << a.z);
            Quaternion q;
            q.setWithEuler(Euler(a.x, a.y, a.z, order));
            EXPECT_NEAR(q.length(), 1.f, kTol);
            expectMat(rotationOf(q), orderProduct(order, a.x, a.y, a.z));

            Euler back(9, 9, 9, order);
            back.setWithQuaternion(q, 0);
            EXPECT_EQ(back.order, order);
            expectVec(Vec3(back.x, back.y, back.z), a.x, a.y, a.z, 1e-4f);
        }
    }
}

TEST(Euler, GimbalLockFixesTheLastAngle) {
    // A quarter turn about y in order XYZ: x and z turn about the same axis,
    // so z is 0 and x carries their sum.
    Quaternion q;
    q.setWithEuler(Euler(0.3f, kPi / 2, 0.2f, Euler::XYZ));
    Euler e;
    e.setWithQuaternion(q, 0);
    EXPECT_EQ(e.z, 0);
    EXPECT_NEAR(e.y, kPi / 2, 1e-3f);
    EXPECT_NEAR(e.x, 0.5f, 1e-3f);
    expectMat(orderProduct(1, e.x, e.y, e.z), rotationOf(q), 1e-3f);

    // The same degenerate case in every other order still gives back a
    // rotation equal to the one put in.
    const float kMiddle[7][3] = {{}, {}, {0.3f, 0.2f, kPi / 2}, {kPi / 2, 0.3f, 0.2f},
                                 {0.3f, 0.2f, -kPi / 2}, {-kPi / 2, 0.3f, 0.2f}, {0.3f, -kPi / 2, 0.2f}};
    for (int order = 2; order <= 6; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        Quaternion r;
        r.setWithEuler(Euler(kMiddle[order][0], kMiddle[order][1], kMiddle[order][2], order));
        Euler back(0, 0, 0, order);
        back.setWithQuaternion(r, order);
        expectMat(orderProduct(order, back.x, back.y, back.z), rotationOf(r), 1e-3f);
    }
}

// An Euler of order 0 used to give the zero quaternion, which scaled every
// layer it rotated to nothing; it now means the default order XYZ.
TEST(Euler, OrderZeroMeansTheDefaultOrder) {
    Quaternion zero, one;
    zero.setWithEuler(Euler(0.1f, 0.2f, 0.3f, 0));
    one.setWithEuler(Euler(0.1f, 0.2f, 0.3f, Euler::XYZ));
    EXPECT_EQ(zero, one);
    EXPECT_NEAR(zero.length(), 1.f, kTol);

    // Reading angles back into such an Euler fills them in the default order
    // rather than leaving stale angles behind.
    Euler e(5, 5, 5, 0);
    e.setWithQuaternion(one, 0);
    EXPECT_EQ(e.order, Euler::XYZ);
    expectVec(Vec3(e.x, e.y, e.z), 0.1f, 0.2f, 0.3f);

    // Orders beyond the table leave the quaternion as it was.
    Quaternion kept(0.1f, 0.2f, 0.3f, 0.4f);
    kept.setWithEuler(Euler(1, 1, 1, 9));
    EXPECT_EQ(kept, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    kept.setWithEuler(Euler(1, 1, 1, -1));
    EXPECT_EQ(kept, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(Quaternion, ConstructionAndAxisAngle) {
    expectQuat(Quaternion(), 0, 0, 0, 1);
    expectQuat(Quaternion(1, 2, 3), 1, 2, 3, 1);

    const Quaternion half(Vec3(0, 0, 1), kPi);
    expectQuat(half, 0, 0, 1, 0);
    EXPECT_NEAR(half.getRotationAngle(), 180.f, 1e-3f);
    expectVec(half.getRotationAxis(), 0, 0, 1);

    // The constructor takes the axis as it is; set normalises it.
    expectQuat(Quaternion(Vec3(0, 2, 0), kPi), 0, 2, 0, 0);
    Quaternion q;
    q.set(Vec3(0, 2, 0), kPi);
    expectQuat(q, 0, 1, 0, 0);
    q.set(Vec3(0, 0, 0), kPi);
    expectQuat(q, 1, 0, 0, 0);

    Quaternion turn;
    turn.set(Vec3(1, 1, 0), 1.2f);
    expectVec(turn.getRotationAxis(), std::sqrt(0.5f), std::sqrt(0.5f), 0);
    EXPECT_NEAR(turn.getRotationAngle(), 1.2f * 57.29578f, 1e-3f);
    // The identity has no axis of its own: z is answered.
    expectVec(Quaternion().getRotationAxis(), 0, 0, 1);
}

// A normalised quaternion can hold w a rounding step above 1; its angle used
// to come out NaN instead of 0.
TEST(Quaternion, RotationAngleOfWAboveOne) {
    const Quaternion q(0, 0, 0, std::nextafter(1.f, 2.f));
    EXPECT_EQ(q.getRotationAngle(), 0.f);
    EXPECT_NEAR(Quaternion(0, 0, 0, std::nextafter(-1.f, -2.f)).getRotationAngle(), 360.f, 1e-3f);
}

TEST(Quaternion, SetWithDirection) {
    struct Case { Vec3 from, to; };
    const Case kCases[] = {
        {Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 1), Vec3(0, 0.6f, 0.8f)},
        {Vec3(0, 1, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 1), Vec3(0, 0, -1)},   // opposite, |x| ≤ |z|
        {Vec3(0.6f, 0.8f, 0), Vec3(-0.6f, -0.8f, 0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << ", " << c.from.y << ", " << c.from.z);
        const Quaternion q(c.from, c.to);
        EXPECT_NEAR(q.length(), 1.f, kTol);
        const Vec3 turned = Quaternion::quaternionMulVec3(q, c.from);
        expectVec(turned, c.to.x, c.to.y, c.to.z);
    }

    // The opposite x axis turns half way round y.
    Quaternion q;
    q.setWithDirection(Vec3(1, 0, 0), Vec3(-1, 0, 0));
    expectQuat(q, 0, 1, 0, 0);
}

// Matrices whose quaternion falls to each branch of the conversion: a
// positive trace, then the largest of the three diagonal elements.
TEST(Quaternion, SetWithMat4ThroughEveryBranch) {
    const Quaternion kRotations[] = {
        Quaternion(Vec3(0.2f, 0.5f, 0.8f), 0.7f),
        Quaternion(Vec3(1, 0, 0), 3.0f),
        Quaternion(Vec3(0, 1, 0), 3.0f),
        Quaternion(Vec3(0, 0, 1), 3.0f),
        Quaternion(Vec3(0.6f, 0.8f, 0), kPi),
        Quaternion(Vec3(1, 1, 1), 2.5f),
    };
    for (Quaternion q : kRotations) {
        q.normalize();
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y << ", " << q.z << ", " << q.w);
        Quaternion back(7, 7, 7, 7);
        back.setWithMat4(rotationOf(q));
        expectSameRotation(back, q);
    }
}

TEST(Quaternion, ProductsApplyTheRightFactorFirst) {
    const Quaternion aboutZ(Vec3(0, 0, 1), kPi / 2);
    const Quaternion aboutX(Vec3(1, 0, 0), kPi / 2);
    const Vec3 p(1, 0, 0);

    // x then z: (1,0,0) stays under x, then goes to (0,1,0).
    Quaternion a = aboutZ;
    a.multiply(aboutX);
    expectVec(Quaternion::quaternionMulVec3(a, p), 0, 1, 0);

    // z then x: (0,1,0), then x takes it to (0,0,1).
    Quaternion b = aboutZ;
    b.premultiply(aboutX);
    expectVec(Quaternion::quaternionMulVec3(b, p), 0, 0, 1);

    Quaternion c;
    c.multiplyQuaternions(aboutZ, aboutX);
    EXPECT_EQ(c, a);
    // The operands may be the object itself.
    Quaternion d = aboutZ;
    d.multiplyQuaternions(d, d);
    expectSameRotation(d, Quaternion(Vec3(0, 0, 1), kPi));

    // The matrix of a product is the product of the matrices.
    expectMat(rotationOf(a), rotationOf(aboutZ) * rotationOf(aboutX));

    // The vector rotation agrees with Vec3's own.
    const Quaternion r = Quaternion(Vec3(0.3f, -0.4f, 0.5f), 1.3f).normalize();
    Vec3 v(0.7f, -2, 3);
    const Vec3 viaQuat = Quaternion::quaternionMulVec3(r, v);
    v.applyQuaternion(r);
    expectVec(viaQuat, v.x, v.y, v.z);
}

TEST(Quaternion, NormaliseConjugateInverse) {
    Quaternion zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_EQ(zero, Quaternion());

    Quaternion q(1, 2, 3, 4);
    q.normalize();
    EXPECT_NEAR(q.length(), 1.f, kTol);

    Quaternion c(1, 2, 3, 4);
    c.conjugate();
    EXPECT_EQ(c, Quaternion(-1, -2, -3, 4));

    Quaternion inv(0, 0, 0, 2);
    inv.setInverse();
    expectQuat(inv, 0, 0, 0, 1);
    Quaternion zeroInv(0, 0, 0, 0);
    zeroInv.setInverse();
    EXPECT_EQ(zeroInv, Quaternion());

    Quaternion r = q;
    r.setInverse().multiply(q);
    expectQuat(r, 0, 0, 0, 1);

    float a[6] = {9, 0.1f, 0.2f, 0.3f, 0.4f, 9};
    Quaternion s;
    s.setWithArray(a, 1);
    EXPECT_EQ(s, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    float out[5] = {};
    s.toArray(out, 1);
    EXPECT_EQ(0, std::memcmp(out + 1, a + 1, 4 * sizeof(float)));
    s.setWithArray(nullptr, 0);  // ignored
    EXPECT_EQ(s, Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(Quaternion, SlerpAndLerp) {
    const Quaternion id;
    const Quaternion quarter(Vec3(0, 0, 1), kPi / 2);

    Quaternion mid = id;
    mid.slerp(quarter, 0.5f);
    expectQuat(mid, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
    EXPECT_NEAR(mid.getRotationAngle(), 45.f, 1e-3f);

    Quaternion atZero = id;
    atZero.slerp(quarter, 0);
    EXPECT_EQ(atZero, id);
    Quaternion atOne = id;
    atOne.slerp(quarter, 1);
    EXPECT_EQ(atOne, quarter);

    // −quarter is the same rotation: slerp takes the short way to it.
    Quaternion shortWay = id;
    shortWay.slerp(Quaternion(-quarter.x, -quarter.y, -quarter.z, -quarter.w), 0.5f);
    expectQuat(shortWay, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));

    // Nearly equal rotations are averaged.
    const Quaternion tiny(Vec3(0, 0, 1), 1e-3f);
    Quaternion near = id;
    near.slerp(tiny, 0.25f);
    expectQuat(near, tiny.x / 2, tiny.y / 2, tiny.z / 2, (1 + tiny.w) / 2);

    const Quaternion odd(0.1f, 0.2f, 0.3f, 0.9f);
    const Quaternion same = Quaternion::lerp(odd, odd, 0.3f);
    EXPECT_EQ(0, std::memcmp(&same, &odd, sizeof(Quaternion)));
    // lerp is spherical too.
    expectQuat(Quaternion::lerp(id, quarter, 0.5f), mid.x, mid.y, mid.z, mid.w);
}
