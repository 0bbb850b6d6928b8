/*
 * Checks how paths are built, measured, split, reversed, copied and intersected, on small shapes
 * whose lengths and corners can be worked out by hand. The builders, split() and duplicate() hand
 * back raw pointers that the caller owns, so results go into a unique_ptr or are deleted at the
 * end of their block. Points are compared through expectPoint, and the joints between segments
 * through expectContinuous. Screen coordinates have y pointing down, which decides what counts as
 * clockwise.
 */
#include "shape/Bezier.h"
#include "shape/Line.h"
#include "shape/Path.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-4f;

// EXPECT rather than ASSERT lets both coordinates be reported and the calling test go on. A
// failure names a line in this helper, not in the caller, so loops add SCOPED_TRACE to tell their
// cases apart.
void expectPoint(const Vec2& p, float x, float y, float tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Every segment starts where the previous one ends.
void expectContinuous(const Path& path) {
    // Starting at 1 means a path with no segment or just one passes without a check. The joint
    // from the last segment back to the first is not compared either.
    for (size_t i = 1; i < path.segments.size(); i++) {
        Vec2 end = path.segments[i - 1]->lastPoint();
        Vec2 start = path.segments[i]->startPoint();
        EXPECT_TRUE(end == start) << "gap before segment " << i;
    }
}

// The path is 20 long and lies on the x axis, so a cut at fraction f lands at x = 20f and the
// joint sits at exactly 0.5. The caller owns the result.
Path* twoEqualLines() {
    Path* p = new Path();
    p->moveTo(Vec2(0, 0));
    p->lineTo(Vec2(10, 0));
    p->lineTo(Vec2(20, 0));
    return p;
}

} // namespace

TEST(Paths, RectBuilderLengthBoxAndClosing) {
    std::unique_ptr<Path> r(Path::rect(Rect(10, 20, 30, 40)));
    // All four sides are real segments and the last one ends on the first corner, so the closed
    // flag adds no length: 2 · (30 + 40) = 140.
    ASSERT_EQ(r->segments.size(), 4u);
    expectPoint(r->segments.back()->lastPoint(), 10, 20);
    EXPECT_TRUE(r->isClosed());
    EXPECT_NEAR(r->getLength(), 140, kTol);
    EXPECT_TRUE(r->getBbox() == Rect(10, 20, 30, 40));
    // Half of 140 is 70: 30 along the top to (40, 20), then 40 down the right side. This pins the
    // starting corner and the direction as well as the length.
    expectPoint(r->getPointAt(0.5f), 40, 60);
    expectContinuous(*r);
}

TEST(Paths, PenOperations) {
    Path p;
    EXPECT_FALSE(p.isDirty());
    p.moveTo(Vec2(1, 1));
    // A second move, or one after a segment, is ignored.
    p.moveTo(Vec2(5, 5));
    p.lineTo(Vec2(2, 1));
    p.moveTo(Vec2(9, 9));
    expectPoint(p.getFirstPoint(), 1, 1);
    p.quadTo(Vec2(3, 3), Vec2(4, 1));
    ASSERT_EQ(p.segments.size(), 2u);
    EXPECT_EQ(p.segments[1]->getOrder(), 3);
    // The quadratic is stored as the cubic of the same shape.
    Bezier quad(Vec2(2, 1), Vec2(3, 3), Vec2(4, 1));
    // An inner parameter is compared because the end points would agree even if the control points
    // had been converted wrongly.
    expectPoint(p.segments[1]->get(0.3f), quad.get(0.3f).x, quad.get(0.3f).y);
    expectPoint(p.getLastPoint(), 4, 1);

    std::unique_ptr<Path> strip(Path::lineStrip({{1, 2}, {3, 4}, {5, 6}}));
    expectPoint(strip->getFirstPoint(), 1, 2);
    expectPoint(strip->getLastPoint(), 5, 6);
    EXPECT_EQ(strip->segments.size(), 2u);
}

TEST(Paths, SegmentCircleClampsItsSides) {
    // Two sides are raised to three, so the step is 120 degrees, or 2.0943951 radians. The first
    // corner is the top of the circle and the next is (10 · sin 120°, -10 · cos 120°), about
    // (8.66, 5).
    std::unique_ptr<Path> tri(Path::segmentCircle(Vec2(0, 0), 10, 2));
    // Three sides: two segments and the chord implied by the closed flag.
    EXPECT_EQ(tri->segments.size(), 2u);
    expectPoint(tri->getFirstPoint(), 0, -10);
    expectPoint(tri->segments[0]->lastPoint(), 10 * std::sin(2.0943951f), -10 * std::cos(2.0943951f), 1e-3f);
    std::unique_ptr<Path> many(Path::segmentCircle(Vec2(0, 0), 10, 1000));
    EXPECT_GE(many->segments.size(), 99u);
    EXPECT_LE(many->segments.size(), 100u);
}

TEST(Paths, YForX) {
    std::unique_ptr<Path> diag(Path::line(Vec2(0, 0), Vec2(10, 10)));
    struct Case {
        float x;
        bool found;
        float y;
    };
    // The case x = 2.5 expects 1.5625, which equals 10 · (3t² - 2t³) at t = 0.25; the same
    // expression gives 5 at t = 0.5, and 0 and 10 at the ends. 11 lies beyond the path's x range.
    const Case kCases[] = {{5, true, 5}, {2.5f, true, 1.5625f}, {0, true, 0}, {10, true, 10}, {11, false, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.x);
        // A marker no case can produce: when no point is found, the output must keep the caller's
        // value.
        float y = -99;
        EXPECT_EQ(diag->getYForX(c.x, &y, 200), c.found);
        if (c.found) {
            EXPECT_NEAR(y, c.y, kTol);
        } else {
            EXPECT_EQ(y, -99);
        }
    }
    std::unique_ptr<Path> ease(Path::bezier(Vec2(0, 0), Vec2(0.42f, 0), Vec2(0.58f, 1), Vec2(1, 1)));
    float y = -1;
    ASSERT_TRUE(ease->getYForX(0, &y, 200));
    EXPECT_NEAR(y, 0, 1e-5f);
    ASSERT_TRUE(ease->getYForX(1, &y, 200));
    EXPECT_NEAR(y, 1, 1e-5f);
    // The control points are symmetric about (0.5, 0.5), so the curve passes through that point.
    ASSERT_TRUE(ease->getYForX(0.5f, &y, 200));
    EXPECT_NEAR(y, 0.5f, 1e-2f);
}

TEST(Paths, SplitByLengthFraction) {
    std::unique_ptr<Path> p(twoEqualLines());
    // A cut at the very start still returns two paths: an empty one and the whole line.
    auto atStart = p->split(0);
    EXPECT_TRUE(atStart.first->segments.empty());
    EXPECT_EQ(atStart.second->segments.size(), 2u);
    delete atStart.first;
    delete atStart.second;

    // The cut falls on the joint, so each half gets one whole segment and no zero-length piece
    // appears.
    auto half = p->split(0.5f);
    ASSERT_EQ(half.first->segments.size(), 1u);
    ASSERT_EQ(half.second->segments.size(), 1u);
    expectPoint(half.first->getLastPoint(), 10, 0);
    expectPoint(half.second->getFirstPoint(), 10, 0);
    expectPoint(half.second->getLastPoint(), 20, 0);
    delete half.first;
    delete half.second;

    // A quarter of 20 is 5, inside the first line. That line is divided, leaving one segment
    // before the cut and two after it, of lengths 5 + 10 = 15.
    auto quarter = p->split(0.25f);
    ASSERT_EQ(quarter.first->segments.size(), 1u);
    ASSERT_EQ(quarter.second->segments.size(), 2u);
    expectPoint(quarter.first->getLastPoint(), 5, 0);
    expectPoint(quarter.second->getFirstPoint(), 5, 0);
    EXPECT_NEAR(quarter.second->getLength(), 15, kTol);
    delete quarter.first;
    delete quarter.second;

    // The two-argument form returns only the part between the fractions, here x = 5 to x = 15.
    // Equal fractions give an empty path, not null.
    std::unique_ptr<Path> middle(p->split(0.25f, 0.75f));
    EXPECT_NEAR(middle->getLength(), 10, kTol);
    expectPoint(middle->getFirstPoint(), 5, 0);
    std::unique_ptr<Path> empty(p->split(0.3f, 0.3f));
    EXPECT_TRUE(empty->segments.empty());
}

TEST(Paths, WindingDirection) {
    struct Case {
        const char* name;
        std::vector<Vec2> pts;
        Path2Direction expected;
    };
    const Case kCases[] = {
        // Clockwise on screen with y downward.
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, Path2DirectionHole},
        {"counter-clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, Path2DirectionOuter},
        // An open path counts its closing chord: −100.
        {"open corner", {{0, 0}, {10, 0}, {10, 10}}, Path2DirectionHole},
        {"no area", {{0, 0}, {10, 0}}, Path2DirectionHole},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Path> p(Path::lineStrip(c.pts));
        // The direction is first set to the opposite of the expected one, so a setDirection() that
        // computed nothing would fail.
        p->setDirection(Path2DirectionOuter);
        if (c.expected == Path2DirectionOuter) p->setDirection(Path2DirectionHole);
        p->setDirection();
        EXPECT_EQ(p->direction, c.expected);
    }
    // With no segments there is nothing to measure, and the direction set earlier stays.
    Path none;
    none.setDirection(Path2DirectionHole);
    none.setDirection();
    EXPECT_EQ(none.direction, Path2DirectionHole);
}

// Reversing used to keep each segment's own point order, leaving a path whose
// segments no longer joined; now every segment runs backwards too.
TEST(Paths, ReversalRunsTheWholePathBackwards) {
    Path p;
    p.moveTo(Vec2(0, 0));
    p.lineTo(Vec2(10, 0));
    p.bezierTo(Vec2(15, 0), Vec2(20, 5), Vec2(20, 10));
    p.lineTo(Vec2(0, 10));
    float length = p.getLength();
    // Sampled before reversePath(), which changes the path in place. The curve is the middle of
    // three segments, so it keeps index 1.
    Vec2 onCurve = p.segments[1]->get(0.25f);
    p.reversePath();
    ASSERT_EQ(p.segments.size(), 3u);
    expectContinuous(p);
    expectPoint(p.segments.front()->startPoint(), 0, 10);
    expectPoint(p.segments.back()->lastPoint(), 0, 0);
    expectPoint(p.getFirstPoint(), 0, 10);
    expectPoint(p.getLastPoint(), 0, 0);
    EXPECT_TRUE(p.segments[1]->isDirty());
    // Running a curve backwards maps t to 1 - t, so the point once at 0.25 is now at 0.75.
    expectPoint(p.segments[1]->get(0.75f), onCurve.x, onCurve.y);
    EXPECT_NEAR(p.getLength(), length, 1e-3f);
    // The reversed curve's tangent now points along the new direction.
    Vec2 n = p.segments[1]->normal(0);
    expectPoint(n, 1, 0, 1e-4f);
}

TEST(Paths, CopiesAreDeep) {
    std::unique_ptr<Path> r(Path::rect(Rect(0, 0, 4, 4)));
    r->setDirection(Path2DirectionHole);
    Path copy(*r);
    EXPECT_TRUE(copy.isDirty());
    EXPECT_EQ(copy.direction, Path2DirectionHole);
    EXPECT_TRUE(copy.isClosed());
    // Moving the original after the copy was made would drag the copy along if they shared
    // segments.
    r->offset(Vec2(100, 0));
    expectPoint(copy.segments[0]->startPoint(), 0, 0);
    EXPECT_NEAR(copy.getLength(), 16, kTol);

    std::unique_ptr<Path> dup(r->duplicate());
    EXPECT_NEAR(dup->getLength(), 16, kTol);
    EXPECT_NEAR(dup->getBbox().getLeft(), 100, kTol);

    // Self-assignment must not drop the segments it is about to copy from.
    copy = copy;
    EXPECT_EQ(copy.segments.size(), 4u);
    copy = *dup;
    expectPoint(copy.getFirstPoint(), 100, 0);
}

TEST(Paths, SmoothLineStripFitsPolylines) {
    // The recorder has to exist before the call whose log line is checked below. The logged 0.6
    // agrees with ten input points against the four control points of one cubic: 1 - 4/10.
    zktest::LogRecorder rec;
    std::vector<Vec2> line;
    for (int i = 0; i <= 9; i++) line.push_back(Vec2(i * 10.0f, i * 5.0f));
    std::unique_ptr<Path> fitted(Path::smoothLineStrip(line, false, 1));
    ASSERT_EQ(fitted->segments.size(), 1u);
    EXPECT_EQ(fitted->segments[0]->getOrder(), 3);
    expectPoint(fitted->getFirstPoint(), 0, 0);
    expectPoint(fitted->segments[0]->lastPoint(), 90, 45);
    EXPECT_TRUE(rec.contains("C++ CODE: smoothLineStrip优化比例:0.600000"));

    // A closed strip starts at the wrapped first point, the old last one.
    std::vector<Vec2> square = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    std::unique_ptr<Path> ring(Path::smoothLineStrip(square, true, 1));
    ASSERT_FALSE(ring->segments.empty());
    EXPECT_TRUE(ring->isClosed());
    expectPoint(ring->getFirstPoint(), 0, 50);
    expectPoint(ring->segments[0]->startPoint(), 0, 50);
    expectContinuous(*ring);

    // Points near a curve stay near the fitted chain.
    std::vector<Vec2> arc;
    for (int i = 0; i <= 30; i++) {
        float a = i / 30.0f * 3.1415926f;
        arc.push_back(Vec2(100 * std::cos(a), 100 * std::sin(a)));
    }
    std::unique_ptr<Path> arcFit(Path::smoothLineStrip(arc, false, 1));
    ASSERT_FALSE(arcFit->segments.empty());
    for (int i = 0; i <= 20; i++) {
        Vec2 p = arcFit->getPointAt(i / 20.0f);
        EXPECT_NEAR(p.length(), 100, 1.5f);
    }

    // No points give null, while points that all coincide give a path without segments, so callers
    // have to handle both.
    EXPECT_EQ(Path::smoothLineStrip({}, false, 1), nullptr);
    std::unique_ptr<Path> single(Path::smoothLineStrip({{3, 3}, {3, 3}}, true, 1));
    EXPECT_TRUE(single->segments.empty());
}

TEST(Paths, IntersectionsOfTwoContours) {
    std::unique_ptr<Path> square(Path::rect(Rect(0, 0, 10, 10)));
    std::unique_ptr<Path> cut(Path::line(Vec2(-5, 5), Vec2(15, 5)));
    std::vector<Vec2> out;
    square->intersects(cut.get(), &out);
    ASSERT_EQ(out.size(), 2u);
    // Hits come in the order of the square's own sides, the right one before the left, not in the
    // order met along the cutting line.
    expectPoint(out[0], 10, 5);
    expectPoint(out[1], 0, 5);
}
