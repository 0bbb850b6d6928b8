#include "core/Barycentric.h"
#include "core/Box3.h"
#include "core/Rect.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-5f;

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.getLeft(), x);
    EXPECT_FLOAT_EQ(r.getTop(), y);
    EXPECT_FLOAT_EQ(r.getSize().x, w);
    EXPECT_FLOAT_EQ(r.getSize().y, h);
}

void expectWeights(const Barycentric& b, float u, float v, float w) {
    EXPECT_NEAR(b.u, u, kTol);
    EXPECT_NEAR(b.v, v, kTol);
    EXPECT_NEAR(b.w, w, kTol);
}

} // namespace

TEST(Rect, EdgesAndCentre) {
    Rect r(Vec2(2, 3), Vec2(10, 4));
    EXPECT_EQ(r.getRight(), 12);
    EXPECT_EQ(r.getBottom(), 7);
    EXPECT_EQ(r.getCenter(), Vec2(7, 5));
    EXPECT_EQ(r.getBottomRight(), Vec2(12, 7));
    EXPECT_EQ(r.getTopRight(), Vec2(12, 3));
    EXPECT_EQ(r.getArea(), 40);

    r.setRight(20);  // origin stays, width follows
    expectRect(r, 2, 3, 18, 4);
    r.setCenter(Vec2(0, 0));  // size stays, origin moves
    expectRect(r, -9, -2, 18, 4);

    EXPECT_TRUE(Rect() == Rect(0, 0, 0, 0));
    EXPECT_TRUE(Rect(0, 0, 1, 1) == Rect(1e-6f, 0, 1, 1));
    EXPECT_TRUE(Rect(0, 0, 1, 1) != Rect(0, 0, 1, 1.001f));
}

TEST(Rect, SharedEdgeTouchesButDoesNotIntersect) {
    Rect a(0, 0, 10, 10), b(10, 0, 5, 5);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_TRUE(a.touches(b));
    Rect i = a.intersect(b);
    EXPECT_EQ(i.getSize().x, 0);
    EXPECT_TRUE(i.isEmpty());

    Rect far(20, 20, 1, 1);
    EXPECT_FALSE(a.touches(far));
    EXPECT_LT(a.intersect(far).getSize().x, 0);
    EXPECT_TRUE(a.intersects(Rect(9, 9, 5, 5)));
    expectRect(a.intersect(Rect(5, -5, 10, 10)), 5, 0, 5, 5);
}

TEST(Rect, ContainmentIsInclusive) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
    EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    EXPECT_TRUE(r.containsRect(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.containsRect(Rect(1, 1, 10, 1)));
}

TEST(Rect, GrowingForms) {
    Rect r(5, 5, 1, 1);
    Rect grown = r.getInclude(Vec2(0, 20));
    expectRect(grown, 0, 5, 6, 15);
    expectRect(r, 5, 5, 1, 1);
    r.include(Vec2(0, 20));
    expectRect(r, 0, 5, 6, 15);

    expectRect(Rect(0, 0, 10, 4).expand(2), -2, -2, 14, 8);
    expectRect(Rect(0, 0, 10, 4).expand(Vec2(-1, 0.5f)), 1, -0.5f, 8, 5);
    // An empty input still takes part in a union.
    expectRect(Rect(0, 0, 0, 0).unite(Rect(5, 5, 2, 2)), 0, 0, 7, 7);
    // Scaling keeps the centre.
    Rect s = Rect(0, 0, 10, 4).scale(2, 0.5f);
    expectRect(s, -5, 1, 20, 2);
}

TEST(Box3, EmptyBoxAndExpansion) {
    Box3 b;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(b.min.x, FLT_MAX);
    EXPECT_EQ(b.max.z, -FLT_MAX);
    b.expandByPoint(Vec3(-1, -2, -3));
    EXPECT_EQ(b.min, Vec3(-1, -2, -3));
    EXPECT_EQ(b.max, Vec3(-1, -2, -3));
    EXPECT_FALSE(b.isEmpty());

    EXPECT_TRUE(Box3(Vec3(0, 0, 0), Vec3(0, 0, 0)).isEmpty());
    EXPECT_FALSE(Box3(Vec3(1, 1, 1), Vec3(1, 1, 1)).isEmpty());
    EXPECT_TRUE(Box3(Vec3(0, 0, 0), Vec3(1, -1, 1)).isEmpty());

    Box3 s;
    s.setFromCenterAndSize(Vec3(1, 1, 1), Vec3(2, 4, 6));
    EXPECT_EQ(s.min, Vec3(0, -1, -2));
    EXPECT_EQ(s.getSize(), Vec3(2, 4, 6));
    EXPECT_EQ(s.getCenter(), Vec3(1, 1, 1));
    s.expandByScalar(1).translate(Vec3(1, 0, 0));
    EXPECT_EQ(s.min, Vec3(0, -2, -3));
    EXPECT_EQ(s.max, Vec3(4, 4, 5));
}

TEST(Box3, FromArrayAndPoints) {
    const float triples[] = {-1, -1, -1, -3, 0, -2, 99};
    Box3 b;
    b.setFromArray(triples, 6);
    EXPECT_EQ(b.min, Vec3(-3, -1, -2));
    EXPECT_EQ(b.max, Vec3(-1, 0, -1));
    // A count that is not a multiple of 3 used to read past the array; the
    // partial triple is now left out.
    b.setFromArray(triples, 4);
    EXPECT_EQ(b.min, Vec3(-1, -1, -1));
    EXPECT_EQ(b.max, Vec3(-1, -1, -1));
    b.setFromArray(nullptr, 3);
    EXPECT_TRUE(b.isEmpty());

    const Vec3 points[] = {Vec3(1, 5, 0), Vec3(-2, 0, 3)};
    b.setFromPoints(points, 2);
    EXPECT_EQ(b.min, Vec3(-2, 0, 0));
    EXPECT_EQ(b.max, Vec3(1, 5, 3));
    b.setFromPoints(nullptr, 2);
    EXPECT_EQ(b, Box3());
    b.setFromPoints(points, 0);
    EXPECT_EQ(b, Box3());
}

TEST(Box3, QueriesAndSetOperations) {
    Box3 a(Vec3(0, 0, 0), Vec3(2, 2, 2));
    Box3 face(Vec3(2, 0, 0), Vec3(4, 2, 2));
    EXPECT_TRUE(a.intersectsBox(face));
    EXPECT_FALSE(a.intersectsBox(Box3(Vec3(2.1f, 0, 0), Vec3(4, 2, 2))));

    Box3 flat = a;
    flat.intersects(face);
    EXPECT_FALSE(flat.isEmpty());
    EXPECT_EQ(flat.min, Vec3(2, 0, 0));
    EXPECT_EQ(flat.max, Vec3(2, 2, 2));

    Box3 none = a;
    none.intersects(Box3(Vec3(5, 5, 5), Vec3(6, 6, 6)));
    EXPECT_EQ(none, Box3());

    Box3 u = a;
    u.unionBox(Box3(Vec3(-1, 1, 1), Vec3(1, 5, 1)));
    EXPECT_EQ(u.min, Vec3(-1, 0, 0));
    EXPECT_EQ(u.max, Vec3(2, 5, 2));

    EXPECT_TRUE(a.containsPoint(Vec3(2, 2, 2)));
    EXPECT_FALSE(a.containsPoint(Vec3(2, 2, 2.01f)));
    EXPECT_TRUE(a.containsBox(Box3(Vec3(0, 1, 1), Vec3(2, 2, 2))));
    EXPECT_FALSE(a.containsBox(face));
    EXPECT_EQ(a.getParameter(Vec3(1, 0.5f, 2)), Vec3(0.5f, 0.25f, 1));
    EXPECT_EQ(a.clampPoint(Vec3(-1, 1, 5)), Vec3(0, 1, 2));
    EXPECT_FLOAT_EQ(a.distanceToPoint(Vec3(1, 1, 1)), 0);
    EXPECT_FLOAT_EQ(a.distanceToPoint(Vec3(5, 6, 1)), 5);
}

TEST(Barycentric, CornersCentroidAndOutside) {
    Vec2 a(0, 0), b(4, 0), c(0, 4);
    struct Case { Vec2 p; float u, v, w; bool inside; };
    const Case kCases[] = {
        {a, 1, 0, 0, true},
        {b, 0, 1, 0, true},
        {c, 0, 0, 1, true},
        {Vec2(4.f / 3, 4.f / 3), 1.f / 3, 1.f / 3, 1.f / 3, true},
        {Vec2(3, 3), -0.5f, 0.75f, 0.75f, false},
        {Vec2(1, -1), 1, 0.25f, -0.25f, false},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message() << k.p.x << "," << k.p.y);
        Barycentric bc(a, b, c, k.p);
        expectWeights(bc, k.u, k.v, k.w);
        EXPECT_EQ(bc.isInside(), k.inside);
        Vec2 back = bc.interpolate(a, b, c);
        EXPECT_NEAR(back.x, k.p.x, kTol);
        EXPECT_NEAR(back.y, k.p.y, kTol);
    }
}

TEST(Barycentric, HigherDimensionsAndColours) {
    // A point above the triangle's plane gets the weights of its projection.
    Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    expectWeights(Barycentric(a, b, c, Vec3(0.25f, 0.25f, 7)), 0.5f, 0.25f, 0.25f);

    Vec4 a4(1, 0, 0, 0), b4(0, 1, 0, 0), c4(0, 0, 1, 0);
    Barycentric w4(a4, b4, c4, Vec4(0.2f, 0.3f, 0.5f, 0));
    expectWeights(w4, 0.2f, 0.3f, 0.5f);
    Vec4 back = w4.interpolate(a4, b4, c4);
    EXPECT_NEAR(back.z, 0.5f, kTol);

    Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    Barycentric wc(red, green, blue, Color(0.5f, 0.25f, 0.25f, 1));
    expectWeights(wc, 0.5f, 0.25f, 0.25f);
    Color mixed = Barycentric(0.5f, 0.5f, 0).interpolate(red, green, blue);
    EXPECT_NEAR(mixed.r(), 0.5f, kTol);
    EXPECT_NEAR(mixed.g(), 0.5f, kTol);
    EXPECT_NEAR(mixed.a(), 1, kTol);
    Vec3 mid = Barycentric(0, 0.5f, 0.5f).interpolate(a, b, c);
    EXPECT_EQ(mid, Vec3(0.5f, 0.5f, 0));
}
