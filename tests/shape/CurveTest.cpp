#include "shape/Bezier.h"
#include "shape/BezierUtil.h"
#include "shape/Line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-4f;

void expectPoint(const Vec2& p, float x, float y, float tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void expectRect(const Rect& r, float x, float y, float w, float h, float tol = kTol) {
    EXPECT_NEAR(r.getLeft(), x, tol);
    EXPECT_NEAR(r.getTop(), y, tol);
    EXPECT_NEAR(r.getSize().x, w, tol);
    EXPECT_NEAR(r.getSize().y, h, tol);
}

// A straight segment, a quadratic or a cubic from a list of points.
Line* makeSegment(const std::vector<Vec2>& pts) {
    if (pts.size() == 2) return new Line(pts[0], pts[1]);
    std::vector<Vec2> copy = pts;
    return new Bezier(&copy);
}

} // namespace

// Evaluation, length and box of the three segment kinds.
TEST(CurveSegments, EvaluationLengthAndBox) {
    struct Case {
        const char* name;
        std::vector<Vec2> pts;
        float t;
        Vec2 at;
        float length;
        Rect box;
    };
    const Case kCases[] = {
        {"straight midpoint", {{0, 0}, {10, 5}}, 0.5f, {5, 2.5f}, std::sqrt(125.0f), {0, 0, 10, 5}},
        {"straight extrapolates", {{0, 0}, {10, 5}}, 2.0f, {20, 10}, std::sqrt(125.0f), {0, 0, 10, 5}},
        {"quadratic", {{0, 0}, {1, 2}, {2, 0}}, 0.5f, {1, 1}, 2.9578857f, {0, 0, 2, 1}},
        {"cubic arch", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.5f, {0.5f, 0.75f}, 2.0f, {0, 0, 1, 0.75f}},
        {"straight cubic", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.5f, {1.5f, 0}, 3.0f, {0, 0, 3, 0}},
        // Wholly negative: the box must not reach back to 0.
        {"negative cubic", {{-10, -10}, {-8, -12}, {-6, -12}, {-4, -10}}, 0.5f, {-7, -11.5f}, -1,
         {-10, -11.5f, 6, 1.5f}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Line> s(makeSegment(c.pts));
        expectPoint(s->get(c.t), c.at.x, c.at.y);
        // The end points come back exactly.
        EXPECT_EQ(s->get(0).x, c.pts.front().x);
        EXPECT_EQ(s->get(1).y, c.pts.back().y);
        if (c.length >= 0) {
            EXPECT_NEAR(s->length(), c.length, 1e-3f);
        }
        Rect b = s->getBbox();
        expectRect(b, c.box.getLeft(), c.box.getTop(), c.box.getSize().x, c.box.getSize().y);
    }
}

TEST(CurveSegments, TForXTable) {
    struct Case {
        std::vector<Vec2> pts;
        float x;
        float t;
    };
    const std::vector<Vec2> up = {{0, 0}, {10, 5}};
    const std::vector<Vec2> down = {{10, 5}, {0, 0}};
    const std::vector<Vec2> ease = {{0, 0}, {0.42f, 0}, {0.58f, 1}, {1, 1}};
    const Case kCases[] = {
        // A straight segment answers the smoothstep of the normalised x.
        {up, 0, 0}, {up, 10, 1}, {up, 5, 0.5f}, {up, 2.5f, 0.15625f}, {up, -0.001f, -1}, {up, 10.001f, 2},
        {down, 10, 0}, {down, 0, 1}, {down, 2.5f, 0.84375f}, {down, -1, -1}, {down, 11, 2},
        {ease, 0, 0}, {ease, 1, 1}, {ease, -0.1f, -1}, {ease, 1.1f, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "segment of " << c.pts.size() << " points, x " << c.x);
        std::unique_ptr<Line> s(makeSegment(c.pts));
        EXPECT_NEAR(s->getTForX(c.x, 200), c.t, 1e-4f);
    }
    // A vertical segment hit exactly yields no parameter at all.
    Line vertical(Vec2(3, 0), Vec2(3, 9));
    float t = vertical.getTForX(3, 200);
    EXPECT_FALSE(t >= 0 && t <= 1);
    EXPECT_FALSE(t < 0);
}

TEST(CurveSegments, SplitKeepsParameterRanges) {
    Line line(Vec2(0, 0), Vec2(8, 0));
    line.setT1(0.2f);
    line.setT2(0.6f);
    auto halves = line.split(0.25f);
    std::unique_ptr<Line> l(halves.first), r(halves.second);
    expectPoint(l->lastPoint(), 2, 0);
    EXPECT_NEAR(l->getT1(), 0.2f, 1e-6f);
    EXPECT_NEAR(l->getT2(), 0.3f, 1e-6f);
    EXPECT_NEAR(r->getT1(), 0.3f, 1e-6f);
    EXPECT_NEAR(r->getT2(), 0.6f, 1e-6f);

    Bezier quad(Vec2(0, 0), Vec2(1, 2), Vec2(2, 0));
    auto qh = quad.split(0.5f);
    std::unique_ptr<Line> ql(qh.first), qr(qh.second);
    ASSERT_TRUE(ql->isBezier());
    const Vec2 left[] = {{0, 0}, {0.5f, 1}, {1, 1}};
    const Vec2 right[] = {{1, 1}, {1.5f, 1}, {2, 0}};
    for (int i = 0; i < 3; i++) {
        expectPoint(ql->point(i), left[i].x, left[i].y);
        expectPoint(qr->point(i), right[i].x, right[i].y);
    }
    // subline of a curve is a curve covering the asked range.
    std::unique_ptr<Line> mid(quad.subline(0.25f, 0.75f));
    EXPECT_TRUE(mid->isBezier());
    expectPoint(mid->startPoint(), quad.get(0.25f).x, quad.get(0.25f).y);
    expectPoint(mid->lastPoint(), quad.get(0.75f).x, quad.get(0.75f).y);
}

TEST(CurveSegments, ProjectionAndOn) {
    Line line(Vec2(0, 0), Vec2(10, 0));
    float t = -5, d = -5;
    // Beyond the end the foot lies on the extended line.
    expectPoint(line.project(Vec2(12, 3), &t, &d), 12, 0);
    EXPECT_NEAR(t, 1.2f, kTol);
    EXPECT_NEAR(d, 3, kTol);
    // The straight test compares the detour with the square root of error.
    EXPECT_TRUE(line.on(Vec2(5, 2), &t, 4));   // detour 0.77 < 2
    EXPECT_FALSE(line.on(Vec2(5, 4), &t, 4));  // detour 2.81
    EXPECT_NEAR(t, 0.5385f, 1e-3f);

    Bezier arch(Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0));
    expectPoint(arch.project(Vec2(0.5f, 2), &t, &d), 0.5f, 0.75f, 2e-3f);
    EXPECT_NEAR(t, 0.5f, 2e-3f);
    EXPECT_NEAR(d, 1.25f, 2e-3f);

    Bezier flat(Vec2(0, 0), Vec2(10, 0), Vec2(20, 0));
    EXPECT_TRUE(flat.on(Vec2(10, 0.5f), nullptr, 1));
    EXPECT_FALSE(flat.on(Vec2(10, 0.5f), nullptr, 0.25f));
}

// The on-curve parameter of a table hit is its index over the 150 steps; it
// used to divide by 151, so the end point read as t = 0.993.
TEST(CurveSegments, OnReportsTableParameterOverItsSteps) {
    Bezier flat(Vec2(0, 0), Vec2(50, 0), Vec2(100, 0), Vec2(150, 0));
    float t = -1;
    ASSERT_TRUE(flat.on(Vec2(150, 0), &t, 0.5f));
    EXPECT_NEAR(t, 1.0f, 1e-6f);
    ASSERT_TRUE(flat.on(Vec2(75, 0), &t, 0.5f));
    EXPECT_NEAR(t, 0.5f, 1e-6f);
}

TEST(CurveSegments, NoOpChangesKeepTheCacheClean) {
    Line line(Vec2(0, 0), Vec2(3, 4));
    EXPECT_TRUE(line.isDirty());
    line.length();
    line.offset(Vec2(0, 0));
    line.rotate(Vec2(1, 1), 0);
    line.scale(1);
    EXPECT_FALSE(line.isDirty());
    line.scale(2);
    EXPECT_TRUE(line.isDirty());
    EXPECT_NEAR(line.length(), 10, kTol);

    Bezier curve(Vec2(0, 0), Vec2(1, 2), Vec2(2, 0));
    float before = curve.length();
    curve.offset(Vec2(0, 0));
    curve.scale(1);
    EXPECT_FALSE(curve.isDirty());
    // A real change rebuilds at once and the curve stays clean.
    curve.scale(2);
    EXPECT_FALSE(curve.isDirty());
    EXPECT_NEAR(curve.length(), 2 * before, 1e-3f);
    curve.rotate(Vec2(0, 0), 90);
    expectPoint(curve.lastPoint(), 0, 4);
    expectRect(curve.getBbox(), -2, 0, 2, 4);
}

TEST(CurveSegments, BoxesThatOnlyTouchDoNotOverlap) {
    Line a(Vec2(0, 0), Vec2(1, 1));
    Line b(Vec2(1, 0), Vec2(2, 1));
    Line c(Vec2(0.5f, 0), Vec2(2, 1));
    EXPECT_FALSE(a.overlaps(&b));
    EXPECT_TRUE(a.overlaps(&c));
}

TEST(CurveSegments, CurveConstructionsAndHull) {
    Bezier quad(Vec2(0, 0), Vec2(3, 3), Vec2(6, 0));
    std::unique_ptr<Bezier> raised(quad.raise());
    const Vec2 expected[] = {{0, 0}, {2, 2}, {4, 2}, {6, 0}};
    ASSERT_EQ(raised->getOrder(), 3);
    for (int i = 0; i < 4; i++) expectPoint(raised->point(i), expected[i].x, expected[i].y);
    for (float t : {0.2f, 0.5f, 0.9f}) expectPoint(raised->get(t), quad.get(t).x, quad.get(t).y);

    std::vector<Vec2> hull;
    quad.hull(0.5f, &hull);
    EXPECT_EQ(hull.size(), 6u);
    hull.clear();
    raised->hull(0.5f, &hull);
    EXPECT_EQ(hull.size(), 10u);

    // Curves built through a point pass through it at the given parameter.
    std::unique_ptr<Bezier> q(Bezier::quadraticFromPoints(Vec2(0, 0), Vec2(5, 4), Vec2(10, 0), 0.5f));
    expectPoint(q->get(0.5f), 5, 4);
    std::unique_ptr<Bezier> c(Bezier::cubicFromPoints(Vec2(0, 0), Vec2(4, 3), Vec2(10, 0), 0.4f));
    expectPoint(c->get(0.4f), 4, 3, 1e-3f);
    expectPoint(c->lastPoint(), 10, 0);
}

TEST(CurveSegments, SimpleAndInflections) {
    Bezier shallow(Vec2(0, 0), Vec2(3, 1), Vec2(7, 1), Vec2(10, 0));
    Bezier s(Vec2(0, 0), Vec2(3, 4), Vec2(7, -4), Vec2(10, 0));
    EXPECT_TRUE(shallow.simple());
    EXPECT_FALSE(s.simple());

    std::vector<float> inf;
    shallow.inflections(&inf);
    EXPECT_TRUE(inf.empty());
    Bezier quad(Vec2(0, 0), Vec2(1, 1), Vec2(2, 0));
    inf.push_back(7);
    quad.inflections(&inf);
    EXPECT_TRUE(inf.empty());
}

// A symmetric S curve has no square term in its inflection condition; its
// one inflection, at t = 0.5, used to be dropped with that term.
TEST(CurveSegments, InflectionOfSymmetricSCurve) {
    Bezier s(Vec2(0, 0), Vec2(1, 1), Vec2(2, -1), Vec2(3, 0));
    std::vector<float> inf;
    s.inflections(&inf);
    ASSERT_EQ(inf.size(), 1u);
    EXPECT_NEAR(inf[0], 0.5f, 1e-5f);
}

TEST(CurveSegments, StraightSegmentIntersections) {
    struct Case {
        const char* name;
        Vec2 a0, a1, b0, b1;
        size_t count;
        Vec2 at;
    };
    const Case kCases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
        {"meeting at an end", {0, 0}, {2, 2}, {2, 2}, {4, 0}, 1, {2, 2}},
        {"parallel", {0, 0}, {2, 2}, {1, 0}, {3, 2}, 0, {}},
        {"apart", {0, 0}, {1, 1}, {3, 0}, {2, 1}, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Line a(c.a0, c.a1), b(c.b0, c.b1);
        std::vector<Vec2> out;
        a.intersects(&b, &out);
        ASSERT_EQ(out.size(), c.count);
        if (c.count) expectPoint(out[0], c.at.x, c.at.y);
        Vec2 p;
        EXPECT_EQ(BezierUtil::lli4(c.a0, c.a1, c.b0, c.b1, &p), c.count == 1);
    }
    // Results accumulate: the caller's list is never cleared.
    Line a(Vec2(0, 0), Vec2(2, 2)), b(Vec2(0, 2), Vec2(2, 0));
    std::vector<Vec2> out;
    a.intersects(&b, &out);
    a.intersects(&b, &out);
    EXPECT_EQ(out.size(), 2u);

    Vec2 p;
    EXPECT_FALSE(BezierUtil::lli8(0, 0, 1, 1, 0, 1, 1, 2, &p));
    ASSERT_TRUE(BezierUtil::lli8(0, 0, 1, 1, 0, 2, 1, 1, &p));
    expectPoint(p, 1, 1);
    EXPECT_FALSE(BezierUtil::lli(Vec2(1, 1), Vec2(1, 1), &p));
}

TEST(CurveIntersections, LineAgainstQuadratic) {
    Bezier quad(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0));
    struct Case {
        const char* name;
        Vec2 p1, p2;
        std::vector<Vec2> pairs;
    };
    const float a = 0.5f - std::sqrt(2.0f) / 4, b = 0.5f + std::sqrt(2.0f) / 4;
    const Case kCases[] = {
        {"crossing twice", {0, 2.5f}, {10, 2.5f}, {{a, a}, {b, b}}},
        {"touching the top", {0, 5}, {10, 5}, {{0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"short of the curve's span", {20, 2.5f}, {30, 2.5f}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Line line(c.p1, c.p2);
        std::vector<Vec2> out;
        line.intersects(&quad, &out);
        ASSERT_EQ(out.size(), c.pairs.size());
        for (size_t i = 0; i < out.size(); i++) expectPoint(out[i], c.pairs[i].x, c.pairs[i].y, 1e-3f);
        // The curve's own entry point gives the same answer.
        std::vector<Vec2> direct;
        quad.intersects(&line, &direct);
        EXPECT_EQ(direct.size(), c.pairs.size());
    }
}

// A quadratic raised to a cubic has no cubic term once aligned; its crossings
// with a line used to be lost to a division by that zero term.
TEST(CurveIntersections, RaisedQuadraticStillCrossesTheLine) {
    Bezier quad(Vec2(0, 0), Vec2(5, 10), Vec2(10, 0));
    std::unique_ptr<Bezier> cubic(quad.raise());
    Line line(Vec2(0, 2.5f), Vec2(10, 2.5f));
    std::vector<Vec2> out;
    cubic->lineCurveIntersects(line.startPoint(), line.lastPoint(), &out);
    ASSERT_EQ(out.size(), 2u);
    expectPoint(out[0], 0.5f - std::sqrt(2.0f) / 4, 0.5f - std::sqrt(2.0f) / 4, 1e-3f);
    expectPoint(out[1], 0.5f + std::sqrt(2.0f) / 4, 0.5f + std::sqrt(2.0f) / 4, 1e-3f);
    // A straight cubic across the line: one crossing, through the linear case.
    std::unique_ptr<Bezier> straight(BezierUtil::makeline(Vec2(2, 0), Vec2(2, 10)));
    out.clear();
    straight->lineCurveIntersects(line.startPoint(), line.lastPoint(), &out);
    ASSERT_EQ(out.size(), 1u);
    expectPoint(out[0], 0.25f, 0.2f, 1e-3f);
}

TEST(CurveIntersections, CurveAgainstCurveAndItself) {
    Bezier a(Vec2(0, 0), Vec2(2, 6), Vec2(8, 4), Vec2(10, 10));
    Bezier b(Vec2(0, 8), Vec2(3, 7), Vec2(7, 7), Vec2(10, 6));
    std::vector<Vec2> out;
    a.intersects(&b, &out);
    ASSERT_FALSE(out.empty());
    for (const Vec2& tu : out) {
        // Each pair names one crossing, to within the half-unit stop size.
        EXPECT_LT(a.get(tu.x).distance(b.get(tu.y)), 0.5f);
    }

    // A looping cubic crosses itself once.
    Bezier loop(Vec2(0, 0), Vec2(20, 10), Vec2(-10, 10), Vec2(10, 0));
    out.clear();
    loop.intersects(nullptr, &out);
    ASSERT_FALSE(out.empty());
    for (const Vec2& tu : out) {
        EXPECT_GT(std::fabs(tu.x - tu.y), 0.1f);
        EXPECT_LT(loop.get(tu.x).distance(loop.get(tu.y)), 0.5f);
    }

    Bezier arch(Vec2(0, 0), Vec2(5, 2), Vec2(10, 5));
    out.clear();
    arch.selfIntersects(&out);
    EXPECT_TRUE(out.empty());
}

TEST(CurveIntersections, ReductionGivesSimpleCoveringPieces) {
    std::vector<Bezier*> parts;
    Bezier shallow(Vec2(0, 0), Vec2(5, 2), Vec2(10, 5));
    shallow.reduce(&parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_FLOAT_EQ(parts[0]->getT1(), 0);
    EXPECT_FLOAT_EQ(parts[0]->getT2(), 1);
    for (Bezier* p : parts) delete p;

    Bezier s(Vec2(0, 0), Vec2(3, 10), Vec2(7, -10), Vec2(10, 0));
    s.reduce(&parts);
    ASSERT_GT(parts.size(), 1u);
    float expectStart = 0;
    for (Bezier* p : parts) {
        EXPECT_TRUE(p->simple());
        EXPECT_NEAR(p->getT1(), expectStart, 1e-4f);
        // Each piece lies on the reduced curve over its own range.
        expectPoint(p->startPoint(), s.get(p->getT1()).x, s.get(p->getT1()).y, 1e-2f);
        expectStart = p->getT2();
    }
    EXPECT_NEAR(expectStart, 1, 1e-4f);
    for (Bezier* p : parts) delete p;

    std::vector<Bezier*> none;
    expectRect(BezierUtil::find_bbox(&none), 1e8f, 1e8f, -1e8f, -1e8f, 1);
}

// On a nearly straight curve the cosine of the two end normals can round past
// 1; its arccosine then was NaN, every piece looked not simple and the
// reduction stopped with nothing, so crossings with such curves were lost.
TEST(CurveIntersections, ReductionOfANearlyStraightCurve) {
    Bezier b(Vec2(0, 8), Vec2(3, 7), Vec2(7, 7), Vec2(10, 6));
    std::vector<Bezier*> parts;
    b.reduce(&parts);
    ASSERT_FALSE(parts.empty());
    EXPECT_FLOAT_EQ(parts.front()->getT1(), 0);
    EXPECT_NEAR(parts.back()->getT2(), 1, 1e-4f);
    for (Bezier* p : parts) delete p;
}
