/*
 * Checks the 4×4 matrix class by reaching the same result along separate routes: constructors
 * against each other, rotation builders against quaternions, in-place appliers against written-out
 * products, and compose against decompose. Elements are stored column by column and vectors stand
 * on the right, so translation sits in m[12] to m[14] and the rightmost factor of a product acts
 * first. The helpers compare with an absolute tolerance that a caller can widen, while operator==
 * applies its own, much tighter one.
 */
#include "core/Affine.h"
#include "core/Mat4.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace {

const float kPi = 3.14159265f;
const float kTol = 1e-4f;

void expectVec(const Vec3& v, float x, float y, float z, float tol = kTol) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void expectMat(const Mat4& a, const Mat4& b, float tol = kTol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Goes through set rather than the axis-angle constructor because set normalises the axis, so
// callers may pass axes of any non-zero length and still get a unit quaternion.
Quaternion unitQuat(float ax, float ay, float az, float angle) {
    Quaternion q;
    q.set(Vec3(ax, ay, az), angle);
    return q;
}

// A general matrix: every element different, none of the rows or columns
// simple, with a projective row.
Mat4 general() {
    // The false flag reads the arguments row by row: 3, 1, −1 become the translation in m[12] to
    // m[14], and the last row lands in m[3], m[7], m[11] and m[15].
    return Mat4(2, -1, 0.5f, 3,
                0.25f, 4, -2, 1,
                1, 0.5f, 3, -1,
                0.1f, -0.2f, 0.3f, 1.5f, false);
}

} // namespace

TEST(Mat4, ConstructionOrders) {
    // Read as rows into column storage, the second argument goes to m[4], the fifth to m[1] and
    // the fourth to m[12]. With true the arguments fill m in the order given.
    const Mat4 rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, false);
    EXPECT_EQ(rows.m[4], 2);
    EXPECT_EQ(rows.m[1], 5);
    EXPECT_EQ(rows.m[12], 4);
    const Mat4 cols(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, true);
    EXPECT_EQ(cols.m[1], 2);
    EXPECT_EQ(cols[15], 16);

    const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(Mat4(a, false) == rows);
    EXPECT_TRUE(Mat4(a, true) == cols);
    // A null array gives the identity instead of being read; the cast gives the null a float
    // pointer type so that the array constructor is chosen.
    EXPECT_TRUE(Mat4(static_cast<const float*>(nullptr), false) == Mat4(true));
    Mat4 set(false);
    set.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(set == rows);

    // The Vec4 form has the opposite sense of its flag.
    const Vec4 r0(1, 2, 3, 4), r1(5, 6, 7, 8), r2(9, 10, 11, 12), r3(13, 14, 15, 16);
    const Mat4 byRows(r0, r1, r2, r3, true);
    EXPECT_TRUE(byRows == rows);
    EXPECT_EQ(byRows.m[0], 1);
    EXPECT_EQ(byRows.m[4], 2);
    EXPECT_EQ(byRows.m[8], 3);
    EXPECT_EQ(byRows.m[12], 4);
    EXPECT_TRUE(Mat4(r0, r1, r2, r3, false) == cols);

    EXPECT_TRUE(rows.getRow(1) == r1);
    EXPECT_TRUE(cols.getColumn(2) == r2);
    Mat4 t;
    rows.transpose(t);
    EXPECT_TRUE(t == cols);
    Mat4 u = rows;
    u.setTranspose();
    EXPECT_TRUE(u == cols);

    EXPECT_TRUE(Mat4(false) == Mat4(true).setZero());
    EXPECT_TRUE(Mat4::identity() == Mat4(false).setIdentity());
    // Equality allows for rounding. m[7] holds 14, where neighbouring floats are about 9.5e-7
    // apart, so adding 5e-7 moves it one step and the matrices still match. The second addition
    // brings the difference to about 5.7e-6, which must count as unequal.
    Mat4 near = rows;
    near.m[7] += 5e-7f;
    EXPECT_TRUE(near == rows);
    near.m[7] += 5e-6f;
    EXPECT_FALSE(near == rows);
}

TEST(Mat4, ProductsAndElementwise) {
    Mat4 t;
    t.setTranslate(1, 2, 3);
    expectVec(t.mult(Vec3(0, 0, 0)), 1, 2, 3);

    // a × b applies b first: scale, then move.
    Mat4 s;
    s.setScale(2, 2, 2);
    // (1, 1, 1) is scaled to (2, 2, 2) and then moved to (3, 4, 5); the opposite order would give
    // (4, 6, 8).
    expectVec((t * s).mult(Vec3(1, 1, 1)), 3, 4, 5);
    Mat4 ts = t;
    ts.mult(s);
    EXPECT_TRUE(ts == t * s);

    // The static product may write over either operand.
    const Mat4 a = general();
    Mat4 b;
    b.setRotation(0.7f, 1, 2, 3).translate(4, -1, 2);
    const Mat4 ab = a * b;
    Mat4 outA = a, outB = b;
    // Each element of a product needs a whole row and a whole column of the inputs, so these calls
    // go wrong if results are stored before the operands have been read in full. The last one
    // aliases both operands and the output at once.
    Mat4::mult(outA, b, outA);
    Mat4::mult(a, outB, outB);
    EXPECT_TRUE(outA == ab);
    EXPECT_TRUE(outB == ab);
    Mat4 sq = a;
    Mat4::mult(sq, sq, sq);
    EXPECT_TRUE(sq == a * a);

    // Vec4 product: row 1 of general() dotted with v.
    const Vec4 v(1, -2, 0.5f, 2);
    const Vec4 av = a * v;
    EXPECT_NEAR(av.y, 0.25f - 8 - 1 + 2, kTol);
    EXPECT_TRUE(a.mult(v) == av);
    const Vec3 p(1, -2, 0.5f);
    const Vec4 ap = a * Vec4(p, 1);
    // The plain product with a Vec3 takes w as 1 and drops the resulting w, while multAndProject
    // divides by it. Here that w is 0.1 + 0.4 + 0.15 + 1.5 = 2.15, so mixing up the two cannot go
    // unnoticed.
    expectVec(a * p, ap.x, ap.y, ap.z);
    expectVec(a.multAndProject(p), ap.x / ap.w, ap.y / ap.w, ap.z / ap.w);
    // A w of 0 cancels the translation column, which is what multWithoutTranslate has to match.
    const Vec4 dir = a * Vec4(p, 0);
    expectVec(a.multWithoutTranslate(p), dir.x, dir.y, dir.z);

    Mat4 in = a;
    in.subtract(b);
    Mat4 out;
    Mat4::subtract(a, b, out);
    EXPECT_TRUE(in == out);
    EXPECT_TRUE(a - b == out);
    Mat4 sum = a;
    sum.add(b);
    Mat4::add(a, b, out);
    EXPECT_TRUE(sum == out);
    EXPECT_TRUE(a + b == out);
    EXPECT_TRUE(a * 2.f == a + a);
}

TEST(Mat4, DeterminantAndInverse) {
    EXPECT_NEAR(Mat4().setScale(2, 3, 4).determinant(), 24.f, kTol);
    EXPECT_NEAR(Mat4().setRotation(1.1f, 1, -1, 2).determinant(), 1.f, kTol);
    // Block diagonal: 1 · (2·3 − 5·1).
    EXPECT_NEAR(Mat4(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 2, 5, 0, 0, 1, 3, false).determinant(), 1.f, kTol);

    Mat4 perspective;
    perspective.setPerspective(0.9f, 1.5f, 0.5f, 200);
    Mat4 affine;
    affine.compose(Vec3(2, 3, 4), Vec3(100, -20, 5), unitQuat(1, 1, 0, 0.6f), Vec3(2, 0.5f, 3));
    // The scale of 1e-20 has a determinant of 1e-20, so a threshold test for singularity would
    // reject it, although the inverse element 1e20 still fits in a float.
    const Mat4 kInvertible[] = {general(), perspective, affine, Mat4().setScale(1e-20f, 1, 1),
                                Mat4::getAEToGLConversionMatrix(1920, 1080)};
    for (const Mat4& m : kInvertible) {
        // Starts from the zero matrix, so an inverse that reports success without writing its
        // output fails the product checks.
        Mat4 inv(false);
        ASSERT_TRUE(m.getInverse(inv));
        expectMat(m * inv, Mat4(true), 1e-3f);
        expectMat(inv * m, Mat4(true), 1e-3f);
    }

    // Only an exactly zero determinant counts as singular.
    Mat4 out = general();
    EXPECT_FALSE(Mat4().setScale(0, 1, 1).getInverse(out));
    // On failure the output is overwritten with the identity, so none of the general() values it
    // held before remain.
    EXPECT_TRUE(out == Mat4(true));
    EXPECT_FALSE(Mat4(false).getInverse(out));

    // The inverse may be written over the matrix itself.
    Mat4 self = general();
    ASSERT_TRUE(self.getInverse(self));
    expectMat(general() * self, Mat4(true), 1e-3f);
}

TEST(Mat4, RotationBuildersAgree) {
    struct Case { Vec3 axis; float angle; };
    const Case kCases[] = {
        {Vec3(1, 0, 0), 0.8f},
        {Vec3(0, 1, 0), -1.3f},
        {Vec3(0, 0, 1), 2.9f},
        {Vec3(0, 0, 5), 0.4f},  // not yet normalised
        {Vec3(1, -2, 0.5f), 1.7f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << ", " << c.axis.y << ", " << c.axis.z);
        Mat4 byAxis, byQuat;
        byAxis.setRotation(c.angle, c.axis);
        // unitQuat normalises its axis, so agreement on (0, 0, 5) and (1, −2, 0.5) also shows that
        // setRotation does the same.
        byQuat.setWithQuaternion(unitQuat(c.axis.x, c.axis.y, c.axis.z, c.angle));
        expectMat(byAxis, byQuat);
    }

    Mat4 rx, ry, rz;
    rx.setXRotation(0.8f);
    ry.setYRotation(0.8f);
    rz.setZRotation(0.8f);
    expectMat(rx, Mat4().setRotation(0.8f, 1, 0, 0));
    expectMat(ry, Mat4().setRotation(0.8f, 0, 1, 0));
    expectMat(rz, Mat4().setRotation(0.8f, 0, 0, 1));
    // Right-handed: a quarter turn about z takes x to y.
    expectVec(Mat4().setZRotation(kPi / 2).mult(Vec3(1, 0, 0)), 0, 1, 0);
    expectVec(Mat4().setXRotation(kPi / 2).mult(Vec3(0, 1, 0)), 0, 0, 1);
    expectVec(Mat4().setYRotation(kPi / 2).mult(Vec3(0, 0, 1)), 1, 0, 0);
    // A zero axis turns about x.
    expectMat(Mat4().setRotation(0.8f, 0, 0, 0), rx);
}

// Every applier is this · X with X the matching builder.
TEST(Mat4, AppliersMultiplyOnTheRight) {
    // A base with no symmetry makes left and right products differ, so an applier that multiplies
    // on the wrong side is caught. The Vec4 cases pass w = 9, which must have no effect: the
    // matching builders receive just x, y and z.
    const Mat4 base = general();
    struct Case { const char* name; Mat4 applied; Mat4 built; };
    const Case kCases[] = {
        {"translate", Mat4(base).translate(3, -2, 5), Mat4().setTranslate(3, -2, 5)},
        {"translate Vec4", Mat4(base).translate(Vec4(3, -2, 5, 9)), Mat4().setTranslate(Vec3(3, -2, 5))},
        {"scale", Mat4(base).scale(2, -1, 0.5f), Mat4().setScale(2, -1, 0.5f)},
        {"scale Vec4", Mat4(base).scale(Vec4(2, -1, 0.5f, 9)), Mat4().setScale(Vec3(2, -1, 0.5f))},
        {"rotate", Mat4(base).rotate(0.6f, Vec3(1, 1, 0)), Mat4().setRotation(0.6f, 1, 1, 0)},
        {"rotate Vec4", Mat4(base).rotate(0.6f, Vec4(1, 1, 0, 9)), Mat4().setRotation(0.6f, 1, 1, 0)},
        {"rotateX", Mat4(base).rotateX(-0.3f), Mat4().setXRotation(-0.3f)},
        {"rotateY", Mat4(base).rotateY(1.2f), Mat4().setYRotation(1.2f)},
        {"rotateZ", Mat4(base).rotateZ(2.2f), Mat4().setZRotation(2.2f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectMat(c.applied, base * c.built);
    }
}

TEST(Mat4, AffineLayoutAndMaxScale) {
    Affine a(true);
    a.set(Vec2(3, 4), Vec2(50, -20), Vec2(2, 0.5f), 40);
    Mat4 m;
    // The 2D transform fills the x and y parts of the matrix, with m01 in m[4] and the y
    // translation m12 in m[13]. z keeps a scale of 1, so a point with z = 0 stays in the plane.
    m.setWithAffine(a);
    EXPECT_TRUE(m.getAffine() == a);
    EXPECT_EQ(m.m[4], a.m01);
    EXPECT_EQ(m.m[13], a.m12);
    EXPECT_EQ(m.m[10], 1);
    const Vec2 p(7, -3);
    const Vec2 q = a.getTransform(p);
    expectVec(m.mult(Vec3(p.x, p.y, 0)), q.x, q.y, 0);

    Mat4 pos = general();
    // position overwrites the translation instead of multiplying, so m[12] becomes exactly 7
    // whatever the rest of the matrix holds, and the 1.5 in m[15] stays.
    pos.position(Vec3(7, 8, 9));
    EXPECT_EQ(pos.m[12], 7);
    EXPECT_EQ(pos.m[14], 9);
    EXPECT_EQ(pos.m[15], general().m[15]);

    // Scale is measured as a length, so −5 counts as 5 and beats 3. The second check shows that a
    // rotation leaves the result alone.
    EXPECT_NEAR(Mat4().setScale(2, -5, 3).getMaxScaleOnAxis(), 5.f, kTol);
    EXPECT_NEAR(Mat4().compose(Vec3(1, 2, 3), unitQuat(1, 2, 3, 0.4f), Vec3(1, 2, 7)).getMaxScaleOnAxis(),
                7.f, kTol);
}

// compose then decompose, with and without an anchor, over rotations that hit
// every branch of the quaternion conversion and scales of both signs.
TEST(Mat4, ComposeDecomposeRoundTrips) {
    struct Case { Vec3 anchor, position; Quaternion q; Vec3 scale; };
    // A turn of 3 radians has a matrix trace of 1 + 2·cos 3 ≈ −0.98. Being negative, it sends the
    // conversion to the largest diagonal element, which is x, y or z according to the axis of the
    // case.
    const Case kCases[] = {
        {Vec3(0, 0, 0), Vec3(1, 2, 3), Quaternion(), Vec3(1, 1, 1)},
        {Vec3(10, 0, 0), Vec3(100, 0, 0), Quaternion(), Vec3(2, 2, 2)},
        {Vec3(5, -3, 1), Vec3(-40, 12, 7), unitQuat(0.3f, 0.5f, 0.8f, 0.9f), Vec3(1.5f, 0.5f, 2)},
        {Vec3(0, 0, 0), Vec3(0, 0, 0), unitQuat(1, 0, 0, 3.0f), Vec3(3, 3, 3)},
        {Vec3(2, 2, 2), Vec3(9, 9, 9), unitQuat(0, 1, 0, 3.0f), Vec3(0.25f, 4, 1)},
        {Vec3(-1, 4, 0), Vec3(3, -3, 3), unitQuat(0, 0, 1, 3.0f), Vec3(1, 1, 0.1f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position.x << ", scale " << c.scale.x
                                        << ", " << c.scale.y << ", " << c.scale.z);
        Mat4 m;
        m.compose(c.anchor, c.position, c.q, c.scale);
        // The anchor itself must land on the position. In the second case, scale 2 sends anchor x
        // = 10 to 20, so the matrix has to carry a translation of 80 to reach 100.
        expectVec(m.mult(c.anchor), c.position.x, c.position.y, c.position.z);
        // The anchor's neighbourhood is scaled, then rotated.
        const Vec3 step = Quaternion::quaternionMulVec3(c.q, Vec3(c.scale.x, 0, 0));
        expectVec(m.mult(c.anchor + Vec3(1, 0, 0)), c.position.x + step.x, c.position.y + step.y,
                  c.position.z + step.z);

        Vec3 position, scale;
        // Filled with values no rotation has, so that a decompose which leaves q unwritten fails
        // the dot check.
        Quaternion q(5, 5, 5, 5);
        // The anchor must be the one given to compose: the matrix does not store it, and another
        // anchor would yield another position.
        m.decompose(c.anchor, position, q, scale);
        expectVec(position, c.position.x, c.position.y, c.position.z, 1e-3f);
        expectVec(scale, c.scale.x, c.scale.y, c.scale.z);
        // q and −q are the same rotation and decompose may return either, hence the absolute
        // value.
        EXPECT_NEAR(std::fabs(q.dot(c.q)), 1.f, kTol);

        // The anchor-free forms agree: compose(p, q, s) is compose with a zero anchor.
        Mat4 plain;
        plain.compose(c.position, c.q, c.scale);
        Vec3 plainPosition, plainScale;
        plain.decompose(plainPosition, q, plainScale);
        expectVec(plainPosition, c.position.x, c.position.y, c.position.z);
        expectVec(plainScale, c.scale.x, c.scale.y, c.scale.z);
        EXPECT_NEAR(std::fabs(q.dot(c.q)), 1.f, kTol);
    }

    // A mirror comes back as a negative x scale.
    Mat4 mirror;
    // A matrix does not reveal which axis was mirrored, since a mirror on one axis equals a mirror
    // on x followed by a turn. The case mirrors x so that the input comes back unchanged.
    mirror.compose(Vec3(1, 2, 3), unitQuat(0, 0, 1, 0.5f), Vec3(-1, 1, 1));
    Vec3 position, scale;
    Quaternion q;
    mirror.decompose(position, q, scale);
    expectVec(scale, -1, 1, 1);
    EXPECT_NEAR(std::fabs(q.dot(unitQuat(0, 0, 1, 0.5f))), 1.f, kTol);

    // A flattened matrix decomposes without dividing by zero.
    Mat4(false).decompose(position, q, scale);
    // Each zero scale is raised to 1e-6 before it is divided by; the tolerance of 0 demands
    // exactly that value.
    expectVec(scale, 1e-6f, 1e-6f, 1e-6f, 0);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
}

TEST(Mat4, CompositionToGLConversion) {
    // Moves the origin from the top left corner to the centre and flips y and z: for 100 × 50, (x,
    // y, z) becomes (x − 50, 25 − y, −z).
    const Mat4 c = Mat4::getAEToGLConversionMatrix(100, 50);
    expectVec(c.mult(Vec3(0, 0, 0)), -50, 25, 0);
    expectVec(c.mult(Vec3(100, 50, 10)), 50, -25, -10);

    // A composition-space move by (10, 10) is a GL move by (10, −10).
    Mat4 cInv;
    ASSERT_TRUE(c.getInverse(cInv));
    Mat4 move;
    move.setTranslate(10, 10, 0);
    // Read from the right: the GL origin becomes (50, 25) in the composition, moves to (60, 35),
    // and converts back to (10, −10).
    expectVec((c * move * cInv).mult(Vec3(0, 0, 0)), 10, -10, 0);
}

TEST(Mat4, Projections) {
    Mat4 ortho;
    // setOrtho takes top before bottom, so y = 25 maps to +1, whereas setFrustum further down
    // takes bottom first.
    ortho.setOrtho(-50, 50, 25, -25, -1, 100);
    expectVec(ortho.mult(Vec3(50, 25, 0)), 1, 1, ortho.m[14]);
    expectVec(ortho.mult(Vec3(-50, -25, 0)), -1, -1, ortho.m[14]);
    // Eye depths −near and −far land on −1 and +1.
    EXPECT_NEAR(ortho.mult(Vec3(0, 0, 1)).z, -1, kTol);
    EXPECT_NEAR(ortho.mult(Vec3(0, 0, -100)).z, 1, kTol);

    Mat4 persp;
    // The aspect of 2 makes the view twice as wide as it is high, so at depth 4 the right edge is
    // at x = 8.
    persp.setPerspective(kPi / 2, 2, 1, 10);
    expectVec(persp.multAndProject(Vec3(0, 0, -1)), 0, 0, -1);
    expectVec(persp.multAndProject(Vec3(0, 0, -10)), 0, 0, 1);
    // With a 90° view the top edge at depth d is at height d.
    expectVec(persp.multAndProject(Vec3(8, 4, -4)), 1, 1, persp.multAndProject(Vec3(0, 0, -4)).z);

    // The camera builds its frustum from near·tan(fov/2): the same projection.
    const float e = 1 * std::tan(kPi / 4);
    Mat4 frustum;
    frustum.setFrustum(-e * 2, e * 2, -e, e, 1, 10);
    expectMat(frustum, persp);
    // An off-centre frustum maps its corners to the clip corners.
    frustum.setFrustum(-1, 3, -2, 1, 2, 20);
    expectVec(frustum.multAndProject(Vec3(3, 1, -2)), 1, 1, -1);
    // The corner at the near distance 2 is (−1, −2). At the far distance 20 it is ten times as far
    // out, at (−10, −20).
    expectVec(frustum.multAndProject(Vec3(-10, -20, -20)), -1, -1, 1);
}

TEST(Mat4, LookAt) {
    Mat4 m;
    m.setTranslate(4, 5, 6);
    m.setLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0));
    // Looking down −z with y up needs no turn, so the rotation is the identity. The eye position
    // is not written into the matrix; the translation set beforehand survives.
    expectMat(m, Mat4().setTranslate(4, 5, 6));

    Mat4 tilted;
    tilted.setLookAt(Vec3(3, 4, 5), Vec3(-1, 0, 2), Vec3(0, 1, 0));
    // The z column points from the target back to the eye: (3, 4, 5) − (−1, 0, 2) = (4, 4, 3),
    // then normalised.
    Vec3 z(4, 4, 3);
    z.normalize();
    expectVec(Vec3(tilted.m[8], tilted.m[9], tilted.m[10]), z.x, z.y, z.z);
    // The three columns are orthonormal and right-handed.
    const Vec3 cx(tilted.m[0], tilted.m[1], tilted.m[2]);
    const Vec3 cy(tilted.m[4], tilted.m[5], tilted.m[6]);
    EXPECT_NEAR(cx.length(), 1, kTol);
    EXPECT_NEAR(cy.length(), 1, kTol);
    EXPECT_NEAR(cx.dot(cy), 0, kTol);
    EXPECT_NEAR(cx.dot(z), 0, kTol);
    EXPECT_NEAR(cx.y, 0, kTol);  // x stays level under a y-up
    expectVec(cx.cross(cy), z.x, z.y, z.z);
    expectMat(Mat4().setLookAt(3, 4, 5, -1, 0, 2, 0, 1, 0), tilted);

    // Eye on the target: z falls back to the x axis; the translation stays.
    Mat4 same;
    same.setTranslate(1, 2, 3);
    same.setLookAt(Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(0, 1, 0));
    expectVec(Vec3(same.m[8], same.m[9], same.m[10]), 1, 0, 0);
    expectVec(same.mult(Vec3(0, 0, 0)), 1, 2, 3);
}
