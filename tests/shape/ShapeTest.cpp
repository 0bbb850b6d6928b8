/*
 * Checks shape geometry through the public builders: open lines, arcs, rounded corners, splitting
 * by length, copying and mask paths read from JSON. The tests build a Shape, then compare its
 * paths, segment end points, lengths and bounding boxes with values worked out by hand. Raw Shape
 * pointers from the factories, split and duplicate belong to the caller, so they are wrapped in
 * unique_ptr or deleted, while a Path pointer taken from a shape is only borrowed. The closing
 * chord of a closed path is implied and counts neither as a segment nor towards the length, which
 * many of the expected numbers rely on.
 */
#include "shape/Line.h"
#include "shape/Path.h"
#include "shape/Shape.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <iterator>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace {

// Absolute tolerance for results that differ from the exact value by float rounding alone; several
// arc checks pass a wider one.
const float kTol = 1e-4f;
const float kPi = 3.1415926f;

// A mismatch is reported at the lines in here and not at the caller's, so the loops over cases add
// a SCOPED_TRACE to tell which case failed. Both checks are non-fatal.
void expectPoint(const Vec2& p, float x, float y, float tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Steps an iterator forward, so the container needs no index operator. The index must be below the
// number of paths, since the end iterator must not be dereferenced; several tests assert the path
// count first for that reason.
Path* pathAt(const Shape& s, size_t i) {
    auto it = s.getPaths().begin();
    std::advance(it, i);
    return *it;
}

// The JSON document dies when this returns while the shape lives on, so the shape must hold its
// own copy of the points and flags.
std::unique_ptr<Shape> fromJson(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    std::unique_ptr<Shape> s(Shape::create());
    s->addPathFromJson(doc);
    return s;
}

} // namespace

// With no moveTo before them, the builder calls have no point to start from and must leave the
// shape empty instead of starting a path at some default point.
TEST(Shapes, BuildersNeedACurrentPath) {
    std::unique_ptr<Shape> s(Shape::create());
    s->lineTo(1, 1);
    s->bezierTo(1, 1, 2, 2, 3, 3);
    s->quadTo(1, 1, 2, 2);
    s->arcTo(1, 1, 2, 2, 5);
    s->closePath();
    EXPECT_TRUE(s->getPaths().empty());

    zktest::LogRecorder rec;
    // A null path must be reported in the log and must not end up as an entry in the list.
    s->appendPath(nullptr);
    EXPECT_TRUE(rec.contains("path is nullptr"));
    EXPECT_TRUE(s->getPaths().empty());

    // A line stays open and current.
    std::unique_ptr<Shape> line(Shape::createLine(0, 0, 3, 4));
    // The first line runs from (0, 0) to (3, 4) and measures 5; this one goes on from (3, 4) to
    // (3, 0) and adds 4, which gives the 9 below. A new path here would make the count 2.
    line->lineTo(3, 0);
    ASSERT_EQ(line->getPaths().size(), 1u);
    EXPECT_FALSE(pathAt(*line, 0)->isClosed());
    EXPECT_NEAR(line->getLength(), 9, kTol);
}

// Direction 2 sweeps towards growing angles and direction 1 towards falling ones, whatever the
// order of the two angles. The sweep is cut into pieces of at most a quarter turn.
TEST(Shapes, ArcSweeps) {
    struct Case {
        const char* name;
        float a0, a1;
        int dir;
        size_t segments;
        float sweep;  // signed, radians
    };
    // From 0 to -pi/2 in direction 2 the sweep is 2 pi - pi/2 = 3 pi/2, hence three quarter
    // pieces. An end angle of 7 lies beyond 2 pi (about 6.283), so it is held to one full turn of
    // four pieces.
    const Case kCases[] = {
        {"dir 2 from 0 to -pi/2 goes the long way", 0, -kPi / 2, 2, 3, 3 * kPi / 2},
        {"dir 1 from 0 to -pi/2", 0, -kPi / 2, 1, 1, -kPi / 2},
        {"full circle, positive", 0, 7, 2, 4, 2 * kPi},
        {"full circle, negative", 0, 7, 1, 4, -2 * kPi},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Shape> s(Shape::createArc(0, 0, 10, c.a0, c.a1, c.dir));
        ASSERT_EQ(s->getPaths().size(), 1u);
        Path* p = pathAt(*s, 0);
        ASSERT_EQ(p->segments.size(), c.segments);
        expectPoint(p->getFirstPoint(), 10 * std::cos(c.a0), 10 * std::sin(c.a0), 1e-3f);
        float end = c.a0 + c.sweep;
        expectPoint(p->getLastPoint(), 10 * std::cos(end), 10 * std::sin(end), 1e-3f);
        // The sweep's sign shows in the first step: y grows for a positive one.
        Vec2 early = p->segments[0]->get(0.1f);
        EXPECT_EQ(early.y > 0, c.sweep > 0);
        // The middle of a piece must lie on the circle too. End points alone would not show a flat
        // piece: the middle of a quarter's chord is only about 7.07 from the centre.
        EXPECT_NEAR(p->segments[0]->get(0.5f).length(), 10, 0.01f);
    }
}

TEST(Shapes, ZeroSweepArcIsItsStartPoint) {
    // Equal angles used to give NaN control points, a NaN length and a failed split.
    for (int dir : {1, 2}) {
        SCOPED_TRACE(dir);
        std::unique_ptr<Shape> s(Shape::createArc(5, 5, 10, 1, 1, dir));
        ASSERT_EQ(s->getPaths().size(), 1u);
        Path* p = pathAt(*s, 0);
        EXPECT_TRUE(p->segments.empty());
        expectPoint(p->getFirstPoint(), 5 + 10 * std::cos(1.f), 5 + 10 * std::sin(1.f));
        // Exact comparison, because a path without segments has nothing to add up. NaN would fail
        // it as well.
        EXPECT_EQ(s->getLength(), 0.f);
        // With a total length of 0 a fraction of the length says nothing about position, yet both
        // halves must come back as real shapes with a usable length.
        auto parts = s->split(0.5f);
        std::unique_ptr<Shape> first(parts.first), second(parts.second);
        EXPECT_FALSE(std::isnan(first->getLength()));
        EXPECT_FALSE(std::isnan(second->getLength()));

        // On a current path it joins the start point with a line.
        std::unique_ptr<Shape> joined(Shape::createLine(0, 0, 5, 0));
        // The line ends at (5, 0) and the arc's start point is (10, 0), so the joining line adds 5
        // to the first 5.
        joined->arc(0, 0, 10, 0, 0, dir);
        ASSERT_EQ(joined->getPaths().size(), 1u);
        EXPECT_NEAR(joined->getLength(), 10, kTol);
        expectPoint(pathAt(*joined, 0)->getLastPoint(), 10, 0);
    }
}

// A NaN angle adds no path at all, unlike equal angles, which leave a path holding just its start
// point.
TEST(Shapes, ArcWithoutNumbersDrawsNothing) {
    std::unique_ptr<Shape> s(Shape::createArc(0, 0, 10, 0, std::nanf(""), 2));
    EXPECT_TRUE(s->getPaths().empty());
}

TEST(Shapes, TangentArc) {
    std::unique_ptr<Shape> s(Shape::create());
    s->moveTo(0, 0);
    // Three points on one line: a straight line to the corner.
    s->arcTo(5, 0, 10, 0, 2);
    Path* p = pathAt(*s, 0);
    ASSERT_EQ(p->segments.size(), 1u);
    expectPoint(p->getLastPoint(), 5, 0);

    // A right-angle corner: the arc leaves the first line at its tangent
    // point and ends on the second line at the other one.
    std::unique_ptr<Shape> corner(Shape::create());
    corner->moveTo(0, 0);
    // At a right angle the tangent points lie one radius from the corner: (10 - 3, 0) = (7, 0) and
    // (10, 3). The centre is then (7, 3), which the check on the arc's middle point uses.
    corner->arcTo(10, 0, 10, 10, 3);
    Path* c = pathAt(*corner, 0);
    ASSERT_GE(c->segments.size(), 2u);
    expectPoint(c->segments[0]->lastPoint(), 7, 0, 1e-3f);
    expectPoint(c->getLastPoint(), 10, 3, 1e-3f);
    Vec2 mid = c->segments[1]->get(0.5f);
    EXPECT_NEAR(mid.distance(Vec2(7, 3)), 3, 0.01f);
    // Turning the other way puts the centre on the other side.
    std::unique_ptr<Shape> other(Shape::create());
    other->moveTo(0, 0);
    other->arcTo(10, 0, 10, -10, 3);
    expectPoint(pathAt(*other, 0)->getLastPoint(), 10, -3, 1e-3f);
}

TEST(Shapes, RoundedRectangles) {
    // A radius this small counts as none: the corners become square and the path holds straight
    // segments of order 1 only.
    std::unique_ptr<Shape> plain(Shape::createRoundRect(0, 0, 10, 20, 0.05f, RoundRectAll));
    Path* p = pathAt(*plain, 0);
    ASSERT_EQ(p->segments.size(), 3u);  // the fourth side is the closing chord
    for (Line* l : p->segments) EXPECT_EQ(l->getOrder(), 1);

    // r above half the width: the horizontal radius is half the width.
    std::unique_ptr<Shape> pill(Shape::createRoundRect(0, 0, 10, 40, 8, RoundRectAll));
    Path* q = pathAt(*pill, 0);
    expectPoint(q->getFirstPoint(), 5, 0);
    expectPoint(q->segments[0]->lastPoint(), 0, 8);
    EXPECT_TRUE(q->isClosed());
    EXPECT_TRUE(pill->getBbox() == Rect(0, 0, 10, 40));

    // A negative width mirrors the corner offsets.
    std::unique_ptr<Shape> mirrored(Shape::createRoundRect(0, 0, -10, 20, 2, RoundRectTopLeft));
    expectPoint(pathAt(*mirrored, 0)->getFirstPoint(), -2, 0);
    EXPECT_TRUE(mirrored->getBbox() == Rect(-10, 0, 10, 20));
}

TEST(Shapes, CircleLengthAndTransforms) {
    std::unique_ptr<Shape> c(Shape::createCircle(50, 50, 10));
    EXPECT_NEAR(c->getLength(), 2 * kPi * 10, 0.02f);
    EXPECT_TRUE(c->getBbox() == Rect(40, 40, 20, 20));
    // The order matters, as scaling works about the origin: left goes 40 + 5 = 45, then 90, and
    // top goes 40 - 5 = 35, then 70. Scaling first would give 85 and 75.
    c->translate(5, -5);
    c->scale(2, 2);
    Rect b = c->getBbox();
    EXPECT_NEAR(b.getLeft(), 90, 1e-3f);
    EXPECT_NEAR(b.getTop(), 70, 1e-3f);
    EXPECT_NEAR(b.getSize().x, 40, 1e-3f);
}

TEST(Shapes, SplitByLength) {
    std::unique_ptr<Shape> two(Shape::create());
    two->rect(0, 0, 10, 10);
    two->rect(20, 0, 10, 10);
    // Both rectangles measure 30, so half of 60 falls exactly between them. Each side must get one
    // whole path, with no empty or zero-length leftover.
    auto half = two->split(0.5f);
    ASSERT_EQ(half.first->getPaths().size(), 1u);
    ASSERT_EQ(half.second->getPaths().size(), 1u);
    EXPECT_NEAR(half.first->getBbox().getLeft(), 0, kTol);
    EXPECT_NEAR(half.second->getBbox().getLeft(), 20, kTol);
    delete half.first;
    delete half.second;

    // A split at 0 still returns two shapes, the first one empty, and both have to be deleted.
    auto start = two->split(0);
    EXPECT_TRUE(start.first->getPaths().empty());
    EXPECT_EQ(start.second->getPaths().size(), 2u);
    delete start.first;
    delete start.second;

    std::unique_ptr<Shape> none(two->split(0.4f, 0.4f));
    EXPECT_TRUE(none->getPaths().empty());
    // 0.125 to 0.375 of 60 is the stretch from 7.5 to 22.5, which is 15 long.
    std::unique_ptr<Shape> quarter(two->split(0.125f, 0.375f));
    // The closing chords are implied, so each rectangle measures 30.
    EXPECT_NEAR(quarter->getLength(), 15, 1e-3f);
}

TEST(Shapes, DirectionsAndCopies) {
    std::unique_ptr<Shape> s(Shape::create());
    EXPECT_EQ(s->getBackPathDirection(), Path2DirectionOuter);
    s->rect(0, 0, 10, 10);
    s->rect(2, 2, 4, 4);
    // Measuring clears the dirty flag that building the paths raised, so the checks below see only
    // what setPathDirection does.
    s->getLength();
    // With two paths the valid indices are 0 and 1; index 2 must change nothing and must not mark
    // the shape dirty.
    s->setPathDirection(Path2DirectionHole, 2);
    EXPECT_FALSE(s->isDirty());
    s->setPathDirection(Path2DirectionHole, 1);
    EXPECT_TRUE(s->isDirty());
    EXPECT_EQ(s->getBackPathDirection(), Path2DirectionHole);

    Shape copy(*s);
    EXPECT_EQ(pathAt(copy, 1)->direction, Path2DirectionHole);
    // Moving the copy must not move the source, which shows that the two share no path.
    copy.translate(100, 0);
    EXPECT_NEAR(s->getBbox().getLeft(), 0, kTol);

    std::unique_ptr<Shape> dup(s->duplicate());
    EXPECT_EQ(dup->getPaths().size(), 2u);

    // Copying a shape onto itself used to delete the paths it was about to
    // copy; it now leaves the shape as it is.
    s->copy(s.get());
    ASSERT_EQ(s->getPaths().size(), 2u);
    // Three sides of 10 and three of 4 make 30 + 12 = 42.
    EXPECT_NEAR(s->getLength(), 42, kTol);

    Shape target;
    target.copy(&copy);
    EXPECT_NEAR(target.getBbox().getLeft(), 100, kTol);
    target.clear();
    EXPECT_TRUE(target.getPaths().empty());
}

// Two points make a straight segment and four a cubic one; other counts are skipped. A path is
// closed unless "open" is true, and is a hole only for a JSON boolean true, so the number 1 does
// not count. A path left without a usable segment is dropped.
TEST(Shapes, MaskPathJson) {
    std::unique_ptr<Shape> s = fromJson(
        R"([{"hole": false, "open": false,
             "lines": [[[0, 0], [100, 0]], [[100, 0], [100, 50], [50, 100], [0, 100]]]}])");
    ASSERT_EQ(s->getPaths().size(), 1u);
    Path* p = pathAt(*s, 0);
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->direction, Path2DirectionOuter);
    ASSERT_EQ(p->segments.size(), 2u);
    EXPECT_EQ(p->segments[0]->getOrder(), 1);
    ASSERT_EQ(p->segments[1]->getOrder(), 3);
    const Vec2 ctrl[] = {{100, 0}, {100, 50}, {50, 100}, {0, 100}};
    for (int i = 0; i < 4; i++) expectPoint(p->segments[1]->point(i), ctrl[i].x, ctrl[i].y);
    expectPoint(p->getFirstPoint(), 0, 0);

    struct Case {
        const char* name;
        const char* json;
        size_t paths;
        bool closed;
        Path2Direction direction;
        size_t segments;
    };
    const Case kCases[] = {
        {"open", R"([{"open": true, "lines": [[[0, 0], [1, 0]], [[1, 0], [1, 1]]]}])", 1, false, Path2DirectionOuter,
         2},
        {"hole", R"([{"hole": true, "lines": [[[0, 0], [1, 0]], [[1, 0], [1, 1]]]}])", 1, true, Path2DirectionHole, 2},
        {"hole given as a number", R"([{"hole": 1, "lines": [[[0, 0], [1, 0]]]}])", 1, true, Path2DirectionOuter, 1},
        {"three-point segment skipped",
         R"([{"lines": [[[0, 0], [1, 0], [2, 0]], [[5, 5], [6, 5]], [[6, 5], [6, 6]]]}])", 1, true,
         Path2DirectionOuter, 2},
        {"malformed points skipped", R"([{"lines": [[[0, "a"], [1, 0]], 7, [[2, 2], [3, 3.5]]]}])", 1, true,
         Path2DirectionOuter, 1},
        {"no usable segment", R"([{"hole": true, "lines": [[[0, 0]]]}, {"lines": []}, {"lines": 3}, 5])", 0,
         false, Path2DirectionOuter, 0},
        {"not an array", R"({"lines": [[[0, 0], [1, 0]]]})", 0, false, Path2DirectionOuter, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Shape> t = fromJson(c.json);
        ASSERT_EQ(t->getPaths().size(), c.paths);
        // There is no path to look at here, and pathAt would dereference the end iterator.
        if (c.paths == 0) continue;
        Path* q = pathAt(*t, 0);
        EXPECT_EQ(q->isClosed(), c.closed);
        EXPECT_EQ(q->direction, c.direction);
        EXPECT_EQ(q->segments.size(), c.segments);
    }
    // The start point of a used segment comes from its first point; later
    // segments join at the previous end whatever their own point 0 says.
    std::unique_ptr<Shape> joined = fromJson(R"([{"lines": [[[5, 5], [6, 5]], [[9, 9], [6, 6]]]}])");
    expectPoint(pathAt(*joined, 0)->segments[1]->startPoint(), 6, 5);
    expectPoint(pathAt(*joined, 0)->getFirstPoint(), 5, 5);
}

// The result is the squared distance: 3 * 3 = 9 above the middle. Beyond an end the nearest point
// is that end, so (-3, 4) gives 9 + 16 = 25. A segment of zero length is treated as a point,
// without dividing by its length.
TEST(Shapes, DistanceToSegment) {
    EXPECT_NEAR(DeDistPtSegS(5, 3, 0, 0, 10, 0), 9, kTol);
    EXPECT_NEAR(DeDistPtSegS(-3, 4, 0, 0, 10, 0), 25, kTol);
    EXPECT_NEAR(DeDistPtSegS(3, 4, 0, 0, 0, 0), 25, kTol);
}
