/*
 * Checks polygon area, the inside test, the integer copy of the points, offsetting, the splitting
 * of self-crossing outlines and conversion to and from shapes. expandPolygon and
 * splitOverlapPolygon fill a vector with heap polygons that the caller must delete, which freeAll
 * does between calls on the same vector. Expected areas follow from a square with side 10.
 */
#include "shape/Path.h"
#include "shape/Polygon.h"
#include "shape/Shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

struct Box {
    float minX, minY, maxX, maxY;
};

Box boxOf(const Polygon& p) {
    // The box starts inside out so that the first point sets all four sides; a polygon without
    // points would return it unchanged.
    Box b = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& v : p.points()) {
        b.minX = std::min(b.minX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxX = std::max(b.maxX, v.x);
        b.maxY = std::max(b.maxY, v.y);
    }
    return b;
}

// Clearing after the deletes keeps dangling pointers out of the vector before it is passed on
// again.
void freeAll(std::vector<Polygon*>& v) {
    for (Polygon* p : v) delete p;
    v.clear();
}

const std::vector<Vec2> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

TEST(Polygons, AreaAndInsideTest) {
    Polygon unit({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The same square walked the other way: the area must not carry the sign of the direction.
    Polygon reversed({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_FLOAT_EQ(unit.getArea(), 1);
    EXPECT_FLOAT_EQ(reversed.getArea(), 1);
    EXPECT_FLOAT_EQ(Polygon({{0, 0}, {5, 5}}).getArea(), 0);
    EXPECT_FLOAT_EQ(Polygon().getArea(), 0);

    Polygon sq(kSquare);
    struct Case {
        Vec2 p;
        bool inside;
    };
    // (10, 5) lies exactly on the right edge and counts as inside.
    const Case kCases[] = {{{5, 5}, true}, {{15, 5}, false}, {{10, 5}, true}, {{5, -1}, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(sq.isPointInside(c.p), c.inside);
    }
    EXPECT_FALSE(Polygon().isPointInside(Vec2(0, 0)));
}

TEST(Polygons, ScaledPointsTruncateTowardZero) {
    Polygon p;
    // The integer copy holds hundredths. -1.239 becomes -123.9 and is cut to -123, where rounding
    // down would give -124; 0.005 becomes 0.5 and is cut to 0.
    p.addPoint(1.239f, -1.239f);
    p.addPoint(Vec2(0.005f, 2.5f));
    ASSERT_EQ(p.privateScaledPoints().size(), 2u);
    EXPECT_EQ(p.privateScaledPoints()[0].X, 123);
    EXPECT_EQ(p.privateScaledPoints()[0].Y, -123);
    EXPECT_EQ(p.privateScaledPoints()[1].X, 0);
    EXPECT_EQ(p.privateScaledPoints()[1].Y, 250);
    // Values no integer can hold are kept in range instead of overflowing.
    p.addPoint(std::numeric_limits<float>::infinity(), std::nanf(""));
    EXPECT_GT(p.privateScaledPoints()[2].X, 0);
    EXPECT_EQ(p.privateScaledPoints()[2].Y, 0);
    EXPECT_EQ(p.getPointCount(), 3);
    // clear() has to empty both the points and their scaled copy, or the two lists would no longer
    // match.
    p.clear();
    EXPECT_EQ(p.getPointCount(), 0);
    EXPECT_TRUE(p.privateScaledPoints().empty());
}

TEST(Polygons, Offsetting) {
    Polygon sq(kSquare);
    std::vector<Polygon*> out;
    sq.expandPolygon(out, 1);
    ASSERT_EQ(out.size(), 1u);
    Box b = boxOf(*out[0]);
    EXPECT_NEAR(b.minX, -1, 0.02f);
    EXPECT_NEAR(b.minY, -1, 0.02f);
    EXPECT_NEAR(b.maxX, 11, 0.02f);
    EXPECT_NEAR(b.maxY, 11, 0.02f);
    // Mitred corners keep it a square.
    EXPECT_EQ(out[0]->getPointCount(), 4);
    // Each side grows by 1 at both ends: 12 · 12 = 144. With -2 below, 6 · 6 = 36 remains.
    EXPECT_NEAR(out[0]->getArea(), 144, 0.5f);
    freeAll(out);

    sq.expandPolygon(out, -2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->getArea(), 36, 0.5f);
    freeAll(out);
    // Shrinking by 6 exceeds half the side, 5, so nothing is left and no polygon is returned.
    sq.expandPolygon(out, -6);
    EXPECT_TRUE(out.empty());
}

TEST(Polygons, FigureEightSplitsInTwo) {
    // The two diagonals cross at (5, 5), leaving two triangles with base 10 and height 5, so 25
    // each.
    Polygon eight({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    std::vector<Polygon*> out;
    eight.splitOverlapPolygon(out);
    ASSERT_EQ(out.size(), 2u);
    for (Polygon* p : out) {
        EXPECT_EQ(p->getPointCount(), 3);
        EXPECT_NEAR(p->getArea(), 25, 0.1f);
    }
    freeAll(out);

    Polygon simple(kSquare);
    simple.splitOverlapPolygon(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->getArea(), 100, 0.01f);
    freeAll(out);
    Polygon().splitOverlapPolygon(out);
    EXPECT_TRUE(out.empty());
}

TEST(Polygons, ShapeConversions) {
    std::unique_ptr<Shape> two(Shape::create());
    two->rect(0, 0, 10, 10);
    two->rect(20, 0, 10, 10);
    Polygon p;
    p.flatFromShape(two.get(), 0.25f);
    // Both contours end up in one point list, four corners each without a repeated closing point,
    // so index 4 is the second rectangle's first corner.
    ASSERT_EQ(p.getPointCount(), 8);
    EXPECT_EQ(p.points()[4].x, 20);

    Polygon arc;
    for (int i = 0; i <= 20; i++) {
        float a = i / 20.0f * 3.1415926f;
        arc.addPoint(50 * std::cos(a), 50 * std::sin(a));
    }
    std::unique_ptr<Shape> smooth(arc.smoothToShape(1));
    ASSERT_EQ(smooth->getPaths().size(), 1u);
    EXPECT_FALSE(smooth->getPaths().front()->isClosed());
    // The points trace half a circle of radius 50, whose length is 50π, about 157.
    EXPECT_NEAR(smooth->getLength(), 3.1415926f * 50, 1.0f);
}
