#include "shape/Bezier.h"
#include "shape/FlattenShape.h"
#include "shape/Shape.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace ZKVideoEngine::Core;

TEST(Flattening, RectangleRunAndItsOrientation) {
    std::unique_ptr<Shape> s(Shape::createRect(0, 0, 10, 20));
    FlattenShape f;
    f.flatten(s.get(), 1);
    ASSERT_EQ(f.getPaths().size(), 1u);
    const PathCache& run = f.getPaths()[0];
    EXPECT_EQ(run.count, 4);
    EXPECT_TRUE(run.closed);
    EXPECT_NEAR(f.polyAreaS(run.first, run.count), 200, 1e-3f);
    // Down the left side first, as the rectangle builder draws it.
    EXPECT_EQ(f.getPoints()[1].y, 20);
    for (const PathFlattenPoint& p : f.getPoints()) EXPECT_EQ(p.flags, PathPointCorner);

    // As a hole the same run is reversed to wind the other way.
    s->setBackPathDirection(Path2DirectionHole);
    f.clear();
    f.flatten(s.get(), 1);
    const PathCache& hole = f.getPaths()[0];
    EXPECT_EQ(hole.winding, Path2DirectionHole);
    EXPECT_NEAR(f.polyAreaS(hole.first, hole.count), -200, 1e-3f);
    EXPECT_EQ(f.getPoints()[1].x, 10);
}

TEST(Flattening, CurvesStayWithinTheTolerance) {
    std::unique_ptr<Shape> circle(Shape::createCircle(0, 0, 50));
    FlattenShape f;
    f.flatten(circle.get(), 1);
    ASSERT_EQ(f.getPaths().size(), 1u);
    const PathCache& run = f.getPaths()[0];
    EXPECT_TRUE(run.closed);
    EXPECT_GT(run.count, 16);
    for (int i = 0; i < run.count; i++) {
        const PathFlattenPoint& p = f.getPoints()[run.first + i];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 50, 0.05f);
    }
    // Chord midpoints stay within the flattening tolerance of the circle.
    for (int i = 0; i < run.count; i++) {
        const PathFlattenPoint& a = f.getPoints()[run.first + i];
        const PathFlattenPoint& b = f.getPoints()[run.first + (i + 1) % run.count];
        float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        EXPECT_LT(50 - std::sqrt(mx * mx + my * my), 0.5f);
    }
    EXPECT_GT(f.polyAreaS(run.first, run.count), 0.99f * 3.1415926f * 2500);

    // A coarser factor gives fewer points.
    FlattenShape coarse;
    coarse.flatten(circle.get(), 16);
    EXPECT_LT(coarse.getPaths()[0].count, run.count);
}

TEST(Flattening, DegenerateSegments) {
    std::unique_ptr<Shape> s(Shape::create());
    s->moveTo(0, 0);
    s->lineTo(10, 0);
    s->lineTo(10, 0);  // zero length: merges into the previous point
    s->bezierTo(13, 0, 16, 0, 20, 0);  // control points on the chord
    s->quadTo(25, 0, 30, 0);
    FlattenShape f;
    f.flatten(s.get(), 1);
    ASSERT_EQ(f.getPaths().size(), 1u);
    EXPECT_EQ(f.getPaths()[0].count, 4);
    EXPECT_EQ(f.getPoints()[2].x, 20);
    EXPECT_FALSE(f.getPaths()[0].closed);

    // Subdivision points carry no corner flag; curve ends do.
    std::unique_ptr<Shape> arch(Shape::create());
    arch->moveTo(0, 0);
    arch->bezierTo(0, 100, 100, 100, 100, 0);
    FlattenShape g;
    g.flatten(arch.get(), 1);
    const std::vector<PathFlattenPoint>& pts = g.getPoints();
    ASSERT_GT(pts.size(), 3u);
    EXPECT_EQ(pts.front().flags, PathPointCorner);
    EXPECT_EQ(pts.back().flags, PathPointCorner);
    EXPECT_EQ(pts[1].flags, 0);

    std::unique_ptr<Shape> empty(Shape::create());
    empty->moveTo(4, 4);
    g.clear();
    g.flatten(empty.get(), 1);
    EXPECT_TRUE(g.getPaths().empty());
}

// A path starting where the previous one ended used to give its first point
// to the previous run; each run now keeps its own points.
TEST(Flattening, TouchingRunKeepsItsFirstPoint) {
    std::unique_ptr<Shape> s(Shape::create());
    s->moveTo(0, 0);
    s->lineTo(10, 0);
    s->lineTo(10, 10);
    s->moveTo(10, 10);
    s->lineTo(10, 20);
    s->lineTo(20, 20);
    FlattenShape f;
    f.flatten(s.get(), 1);
    ASSERT_EQ(f.getPaths().size(), 2u);
    EXPECT_EQ(f.getPaths()[0].count, 3);
    const PathCache& second = f.getPaths()[1];
    ASSERT_EQ(second.count, 3);
    EXPECT_EQ(second.first, 3);
    EXPECT_EQ(f.getPoints()[second.first].x, 10);
    EXPECT_EQ(f.getPoints()[second.first].y, 10);
    EXPECT_EQ(f.getPoints().size(), 6u);
}

// The mask outline of a template: one straight and one curved side, closed.
TEST(Flattening, MaskOutlineFromJson) {
    const char* kMask =
        R"([{"hole": %s, "open": false, "lines": [[[0, 0], [100, 0]], [[100, 0], [100, 50], [50, 100], [0, 100]]]}])";
    Bezier side(Vec2(100, 0), Vec2(100, 50), Vec2(50, 100), Vec2(0, 100));
    for (bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "hole" : "outer");
        char text[256];
        std::snprintf(text, sizeof(text), kMask, hole ? "true" : "false");
        rapidjson::Document doc;
        doc.Parse(text);
        std::unique_ptr<Shape> s(Shape::create());
        s->addPathFromJson(doc);
        FlattenShape f;
        f.flatten(s.get(), 1);
        ASSERT_EQ(f.getPaths().size(), 1u);
        const PathCache& run = f.getPaths()[0];
        EXPECT_TRUE(run.closed);
        float area = f.polyAreaS(run.first, run.count);
        // A hole winds the other way round.
        if (hole) {
            EXPECT_LT(area, -5000);
        } else {
            EXPECT_GT(area, 5000);
        }
        // Every point of the curved side lies on the curve (within the
        // flattening tolerance of its parameter search).
        for (int i = 0; i < run.count; i++) {
            const PathFlattenPoint& p = f.getPoints()[run.first + i];
            if (p.y == 0) continue;  // the straight side
            float d = -1;
            side.project(Vec2(p.x, p.y), nullptr, &d);
            EXPECT_LT(d, 0.1f);
        }
    }
}
