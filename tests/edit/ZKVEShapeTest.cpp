/*
 * Checks the public path and shape types: how they are built and transformed, how they turn into
 * engine shapes and back, and how they are written to JSON and read again. A path keeps its points
 * with an incoming and an outgoing tangent for each, relative to the point, whereas the engine
 * keeps separate curves with absolute points; many of the tests turn on that translation. The
 * helpers compare either form number by number. Drawing calls need a moveTo first, and a refused
 * call leaves the path as it was.
 */
#include "core/Json.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEShape.h"
#include "shape/Bezier.h"
#include "shape/Line.h"
#include "shape/Path.h"
#include "shape/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ZKEdit;
namespace Core = ZKVideoEngine::Core;

namespace {

// Turning control points into tangents and back costs some rounding. Near 40, neighbouring floats
// lie about 4e-6 apart, so this leaves room for two such steps.
const float kTolerance = 1e-5f;

// Every curve of an engine shape as its order and points, path by path.
struct Curve {
    int order;
    std::vector<Core::Vec2> points;
};
// Points are copied, so the result may outlive the shape. When `closed` is given it gains one
// entry per path, in the same order as the returned list.
std::vector<std::vector<Curve>> curvesOf(const Core::Shape& shape, std::vector<bool>* closed = nullptr) {
    std::vector<std::vector<Curve>> out;
    for (Core::Path* path : shape.getPaths()) {
        out.emplace_back();
        for (Core::Line* line : path->segments) out.back().push_back({line->getOrder(), *line->getPoints()});
        if (closed) closed->push_back(path->isClosed());
    }
    return out;
}

// The size checks are ASSERTs because the loops index both sides with one counter. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void expectSameShape(const Core::Shape& a, const Core::Shape& b) {
    std::vector<bool> ca, cb;
    const auto x = curvesOf(a, &ca);
    const auto y = curvesOf(b, &cb);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_EQ(ca, cb);
    for (size_t p = 0; p < x.size(); ++p) {
        ASSERT_EQ(x[p].size(), y[p].size()) << "path " << p;
        for (size_t s = 0; s < x[p].size(); ++s) {
            ASSERT_EQ(x[p][s].order, y[p][s].order);
            ASSERT_EQ(x[p][s].points.size(), y[p][s].points.size());
            for (size_t i = 0; i < x[p][s].points.size(); ++i) {
                EXPECT_NEAR(x[p][s].points[i].x, y[p][s].points[i].x, kTolerance);
                EXPECT_NEAR(x[p][s].points[i].y, y[p][s].points[i].y, kTolerance);
            }
        }
    }
}

std::string pathJson(const ZKVESegmentPath& path) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    ZKUtilTools::ZKSegmentPathToJson(path, w);
    return buffer.GetString();
}

ZKVESegmentPath pathFromText(const std::string& text) {
    rapidjson::Document doc;
    Core::Json::parse(text, doc);
    return ZKUtilTools::CreatePathFromJson(doc);
}

// Relies on both tangent lists running parallel to the points, with an entry for each point even
// where the segment is straight.
void expectSamePath(const ZKVESegmentPath& a, const ZKVESegmentPath& b) {
    ASSERT_EQ(a.points().size(), b.points().size());
    EXPECT_EQ(a.isClosed(), b.isClosed());
    for (size_t i = 0; i < a.points().size(); ++i) {
        EXPECT_NEAR(a.points()[i].x, b.points()[i].x, kTolerance);
        EXPECT_NEAR(a.points()[i].y, b.points()[i].y, kTolerance);
        EXPECT_NEAR(a.inTangents()[i].x, b.inTangents()[i].x, kTolerance);
        EXPECT_NEAR(a.inTangents()[i].y, b.inTangents()[i].y, kTolerance);
        EXPECT_NEAR(a.outTangents()[i].x, b.outTangents()[i].x, kTolerance);
        EXPECT_NEAR(a.outTangents()[i].y, b.outTangents()[i].y, kTolerance);
    }
}

} // namespace

TEST(ZKVESegmentPath, BuildingRules) {
    ZKVESegmentPath p;
    p.lineTo(1, 1);
    p.bezierTo(1, 1, 2, 2);
    EXPECT_TRUE(p.empty());  // nothing before moveTo
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.bezierTo(12, 0, 20, 8, 20, 10);
    ASSERT_EQ(p.points().size(), 3u);
    EXPECT_FALSE(p.isBezierCurve(0));
    EXPECT_TRUE(p.isBezierCurve(1));
    EXPECT_FALSE(p.isBezierCurve(2));  // not a segment
    // Tangents are offsets from their own point: 12 - 10 = 2 leaving point 1, and 8 - 10 = -2
    // arriving at point 2. The control point getters add the point back, which gives 12 and 8
    // again.
    EXPECT_FLOAT_EQ(p.outTangents()[1].x, 2);
    EXPECT_FLOAT_EQ(p.inTangents()[2].y, -2);
    EXPECT_FLOAT_EQ(p.controlPoint1(1).x, 12);
    EXPECT_FLOAT_EQ(p.controlPoint2(1).x, 20);
    EXPECT_FLOAT_EQ(p.controlPoint2(1).y, 8);
    // An index past the end gives zero instead of reading outside the list.
    EXPECT_FLOAT_EQ(p.controlPoint1(7).x, 0);

    // A cubic whose control points sit on its ends within 1e-6 is straight.
    ZKVESegmentPath s;
    s.moveTo(0, 0);
    s.bezierTo(0.0000005f, 0, 5, 0.0000005f, 5, 0);
    EXPECT_FALSE(s.isBezierCurve(0));

    // Quadratic: control points two thirds of the way towards q.
    ZKVESegmentPath q;
    q.moveTo(0, 0);
    q.bezierTo(3, 3, 6, 0);
    // From the start, 0 + 2/3 * 3 = 2 on both axes; from the end, x is 6 + 2/3 * (3 - 6) = 4 and y
    // is 2/3 * 3 = 2.
    EXPECT_NEAR(q.controlPoint1(0).x, 2, 1e-5);
    EXPECT_NEAR(q.controlPoint1(0).y, 2, 1e-5);
    EXPECT_NEAR(q.controlPoint2(0).x, 4, 1e-5);
    EXPECT_NEAR(q.controlPoint2(0).y, 2, 1e-5);

    p.moveTo(5, 5);  // starts again
    EXPECT_EQ(p.points().size(), 1u);
}

TEST(ZKVESegmentPath, Transforms) {
    ZKVESegmentPath p;
    p.moveTo(1, 1);
    // The first control point gives an outgoing tangent of (2 - 1, 1 - 1) = (1, 0), which the
    // scale by 2 turns into (2, 0).
    p.bezierTo(2, 1, 3, 3, 3, 4);
    p.scale(2, 2);
    EXPECT_FLOAT_EQ(p.points()[0].x, 2);
    EXPECT_FLOAT_EQ(p.points()[0].y, 2);
    EXPECT_FLOAT_EQ(p.outTangents()[0].x, 2);
    EXPECT_FLOAT_EQ(p.outTangents()[0].y, 0);
    p.translate(10, 0);
    EXPECT_FLOAT_EQ(p.points()[0].x, 12);
    EXPECT_FLOAT_EQ(p.outTangents()[0].x, 2);  // tangents do not move
    EXPECT_FLOAT_EQ(p.inTangents()[0].x, 0);   // zero tangents stay zero
    p.rotate(90);
    // Degrees, about the origin, taking (x, y) to (-y, x): the point (12, 2) becomes (-2, 12) and
    // the tangent (2, 0) becomes (0, 2).
    EXPECT_NEAR(p.points()[0].x, -2, 1e-4);
    EXPECT_NEAR(p.points()[0].y, 12, 1e-4);
    EXPECT_NEAR(p.outTangents()[0].x, 0, 1e-4);
    EXPECT_NEAR(p.outTangents()[0].y, 2, 1e-4);
}

TEST(ZKVEShape, Builders) {
    ZKVEShape shape;
    shape.lineTo(1, 1);
    EXPECT_TRUE(shape.segments().empty());
    shape.moveTo(0, 0);
    shape.closePath();
    EXPECT_FALSE(shape.segments()[0]->isClosed());  // one point stays open

    // The corner order counts, because the conversion test compares shapes curve by curve. The
    // first corner is not repeated at the end; the closed flag stands for the last side.
    const ZKVESegmentPath* r = shape.rect(0, 0, 10, 20);
    ASSERT_EQ(r->points().size(), 4u);
    const float kRect[4][2] = {{0, 0}, {0, 20}, {10, 20}, {10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r->points()[i].x, kRect[i][0]);
        EXPECT_FLOAT_EQ(r->points()[i].y, kRect[i][1]);
        EXPECT_FALSE(r->isBezierCurve(i));
    }
    EXPECT_TRUE(r->isClosed());

    // A radius this small is dropped and the result is a plain rectangle of four points.
    EXPECT_EQ(shape.roundRect(0, 0, 10, 20, 0.05f)->points().size(), 4u);
    // The radius is limited on each axis by itself: 50 comes down to 10 / 2 = 5 across and 20 / 2
    // = 10 down.
    const ZKVESegmentPath* rr = shape.roundRect(0, 0, 10, 20, 50);
    EXPECT_FLOAT_EQ(rr->points()[0].x, 5);  // the radius is at most half the width
    EXPECT_FLOAT_EQ(rr->points()[1].y, 10);

    const ZKVESegmentPath* e = shape.ellipse(10, 10, 4, 2);
    // Four cubics need five points: unlike the rectangle, the ellipse repeats its start, at 10 - 4
    // = 6, as its end.
    ASSERT_EQ(e->points().size(), 5u);
    EXPECT_FLOAT_EQ(e->points().front().x, 6);
    EXPECT_FLOAT_EQ(e->points().back().x, 6);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(e->isBezierCurve(i));

    ZKVEShape copy(shape);
    ASSERT_EQ(copy.segments().size(), shape.segments().size());
    // The paths are held by pointer, so a copy must make new ones; with shared paths the lineTo
    // below would lengthen the original too.
    EXPECT_NE(copy.segments()[0], shape.segments()[0]);
    copy.lineTo(99, 99);  // goes on the copy's last path
    EXPECT_EQ(copy.segments().back()->points().size(), 6u);
    EXPECT_EQ(shape.segments().back()->points().size(), 5u);
    ZKVEShape assigned;
    assigned.circle(0, 0, 1);
    assigned = shape;
    EXPECT_EQ(assigned.segments().size(), shape.segments().size());
    assigned.clear();
    EXPECT_TRUE(assigned.segments().empty());
    // Clearing also forgets the current path, so drawing needs a new moveTo.
    assigned.lineTo(1, 1);
    EXPECT_TRUE(assigned.segments().empty());
}

TEST(ZKVEShape, ConversionsMatchTheEngineShapes) {
    // Each row draws one figure twice, through the public type and through the engine, so the
    // engine's own builders serve as the expected result.
    struct Case {
        const char* name;
        std::function<void(ZKVEShape&)> ours;
        std::function<void(Core::Shape&)> engine;
    };
    const Case kCases[] = {
        {"rect", [](ZKVEShape& s) { s.rect(1, 2, 30, 40); }, [](Core::Shape& s) { s.rect(1, 2, 30, 40); }},
        {"roundRect", [](ZKVEShape& s) { s.roundRect(1, 2, 30, 40, 6); },
         [](Core::Shape& s) { s.roundRect(1, 2, 30, 40, 6, Core::RoundRectAll); }},
        {"roundRect negative", [](ZKVEShape& s) { s.roundRect(50, 50, -30, -40, 100); },
         [](Core::Shape& s) { s.roundRect(50, 50, -30, -40, 100, Core::RoundRectAll); }},
        {"ellipse", [](ZKVEShape& s) { s.ellipse(10, 20, 5, 8); }, [](Core::Shape& s) { s.ellipse(10, 20, 5, 8); }},
        {"circle and open path",
         [](ZKVEShape& s) {
             s.circle(0, 0, 3);
             s.moveTo(1, 1);
             s.lineTo(5, 1);
             s.bezierTo(6, 1, 7, 2, 7, 5);
         },
         [](Core::Shape& s) {
             s.circle(0, 0, 3);
             s.moveTo(1, 1);
             s.lineTo(5, 1);
             s.bezierTo(6, 1, 7, 2, 7, 5);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ZKVEShape ours;
        c.ours(ours);
        // The converter returns a raw pointer that the caller has to free.
        std::unique_ptr<Core::Shape> converted(ZKUtilTools::ConvertZKShapeToVeShape(ours));
        std::unique_ptr<Core::Shape> engine(Core::Shape::create());
        c.engine(*engine);
        ASSERT_TRUE(converted);
        expectSameShape(*converted, *engine);
        // And back: the engine shape read into a public shape draws the same.
        const ZKVEShape back = ZKUtilTools::ConvertVeShapeToZKShape(*engine);
        std::unique_ptr<Core::Shape> again(ZKUtilTools::ConvertZKShapeToVeShape(back));
        expectSameShape(*again, *engine);
        // Paths one by one.
        for (const ZKVESegmentPath* path : ours.segments()) {
            std::unique_ptr<Core::Path> vePath(ZKUtilTools::ConvertZKPathToVePath(*path));
            expectSamePath(ZKUtilTools::ConvertVePathToZKPath(*vePath), *path);
        }
    }
    // Two kinds of empty: a shape without paths converts to null, while a shape whose only path
    // has no points converts to a real shape without paths. Callers have to check for null.
    EXPECT_EQ(ZKUtilTools::ConvertZKShapeToVeShape(ZKVEShape()), nullptr);
    ZKVEShape emptyPath;
    emptyPath.moveTo(0, 0);
    emptyPath.segments()[0]->clear();
    std::unique_ptr<Core::Shape> none(ZKUtilTools::ConvertZKShapeToVeShape(emptyPath));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->getPaths().empty());
    std::unique_ptr<Core::Path> emptyVe(ZKUtilTools::ConvertZKPathToVePath(ZKVESegmentPath()));
    EXPECT_TRUE(emptyVe->segments.empty());

    // Quadratic curves of the engine are left out.
    Core::Path quad;
    quad.moveTo(Core::Vec2(0, 0));
    quad.lineTo(Core::Vec2(1, 0));
    quad.segments.push_back(new Core::Bezier(Core::Vec2(1, 0), Core::Vec2(2, 1), Core::Vec2(3, 0)));
    quad.segments.push_back(new Core::Line(Core::Vec2(3, 0), Core::Vec2(4, 0)));
    ASSERT_EQ(quad.segments[1]->getOrder(), 2);
    // With the quadratic left out, its end (3, 0) is lost as well: the points are (0, 0), (1, 0)
    // and (4, 0), so the last line now starts at (1, 0).
    const ZKVESegmentPath fromQuad = ZKUtilTools::ConvertVePathToZKPath(quad);
    ASSERT_EQ(fromQuad.points().size(), 3u);
    EXPECT_FLOAT_EQ(fromQuad.points()[2].x, 4);
}

TEST(ZKVESegmentPath, RecordRoundTrip) {
    ZKVESegmentPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.bezierTo(12, 0, 20, 8, 20, 10);
    p.closePath(true);
    const std::string text = pathJson(p);
    // A point reached by a straight line is written as x and y. One reached by a curve has six
    // numbers: the previous point's outgoing tangent (2, 0), its own incoming tangent (0, -2),
    // then the point (20, 10).
    EXPECT_EQ(text, R"({"close":true,"points":[[0.0,0.0],[10.0,0.0],[2.0,0.0,0.0,-2.0,20.0,10.0]]})");
    expectSamePath(pathFromText(text), p);

    ZKVEShape shape;
    shape.rect(0, 0, 4, 4);
    shape.moveTo(1, 1);  // a one-point open path is kept
    shape.ellipse(5, 5, 2, 2);
    // The empty path goes into a copy, so that `shape` keeps just the three paths expected back.
    ZKVEShape withEmpty = shape;
    withEmpty.moveTo(0, 0);
    withEmpty.segments().back()->clear();  // empty paths are left out
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    ZKUtilTools::ZKShapeToJson(withEmpty, w);
    rapidjson::Document doc;
    ASSERT_TRUE(Core::Json::parse(buffer.GetString(), doc));
    const ZKVEShape back = ZKUtilTools::CreateShapeFromJson(doc);
    ASSERT_EQ(back.segments().size(), 3u);
    for (size_t i = 0; i < 3; ++i) expectSamePath(*back.segments()[i], *shape.segments()[i]);
}

TEST(ZKVESegmentPath, MalformedRecords) {
    struct Case { const char* text; size_t points; bool closed; };
    // The first entry has to be a good point or the path stays empty: after ["a","b"] or 5, the
    // valid [1,2] is lost too. Later bad entries are skipped one by one: in the long row wrong
    // counts, wrong types and 1e39, too large for a float, drop out, and [1,2] and [3,4] remain.
    // Closing takes a JSON true and at least two points.
    const Case kCases[] = {
        {"null", 0, false},
        {"[]", 0, false},
        {R"({"close":true})", 0, false},
        {R"({"points":"x"})", 0, false},
        {R"({"points":[]})", 0, false},
        {R"({"points":[[1]]})", 0, false},
        {R"({"points":[["a","b"],[1,2]]})", 0, false},
        {R"({"points":[5,[1,2]]})", 0, false},
        {R"({"close":true,"points":[[1,2]]})", 1, false},  // too short to close
        {R"({"close":1,"points":[[1,2],[3,4]]})", 2, false},
        {R"({"close":true,"points":[[1,2],[3,4,5],{},null,[1,2,3,4,5,"x"],[1e39,0],[3,4]]})", 2, true},
        {R"({"points":[[0,0],[1,2,3,4,5,6],[7,8]]})", 3, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const ZKVESegmentPath p = pathFromText(c.text);
        EXPECT_EQ(p.points().size(), c.points);
        EXPECT_EQ(p.isClosed(), c.closed);
    }
    rapidjson::Document doc;
    // Entries that give no path are skipped, so the closed triangle moves up from index 3 to index
    // 1.
    Core::Json::parse(R"([{"points":[[0,0],[1,1]]}, 3, "x", {"close":true,"points":[[0,0],[2,0],[2,2]]}])", doc);
    const ZKVEShape shape = ZKUtilTools::CreateShapeFromJson(doc);
    ASSERT_EQ(shape.segments().size(), 2u);
    EXPECT_TRUE(shape.segments()[1]->isClosed());
    Core::Json::parse(R"({"points":[[0,0]]})", doc);
    EXPECT_TRUE(ZKUtilTools::CreateShapeFromJson(doc).segments().empty());
}

// A NaN or infinite point used to be written as no number ("[,5.0]"), which
// made the whole project unreadable: such points are refused as they come in.
TEST(ZKVESegmentPath, NonFinitePointsAreRefused) {
    const float kNan = std::nanf("");
    const float kInf = std::numeric_limits<float>::infinity();
    ZKVESegmentPath p;
    p.moveTo(kNan, 1);
    EXPECT_TRUE(p.empty());
    p.moveTo(1, 2);
    p.lineTo(kInf, 0);
    p.bezierTo(kNan, 0, 3, 3);
    p.bezierTo(0, 0, 1, -kInf, 3, 3);
    // Finite, but a tangent between them would not be.
    p.bezierTo(0, 0, 3e38f, 0, -3e38f, 0);
    // Only (1, 2) is left. The last curve fails on its incoming tangent: 3e38 - (-3e38) = 6e38 is
    // past the float limit of about 3.4e38.
    EXPECT_EQ(p.points().size(), 1u);
    p.lineTo(5, 6);
    p.bezierTo(6, 7, 8, 9, 10, 11);
    // A transform is applied as a whole or not at all. Scaled by 1e38 the x of 1 would still fit
    // but the 5 would not, so a change made point by point would differ from this snapshot.
    const ZKVESegmentPath kept = p;
    ZKVEAffine bad;
    bad.m02 = kNan;
    p.applyTransform(bad);
    // Finite scales that would carry the points out of the float range.
    p.scale(1e38f, 1e38f);
    expectSamePath(p, kept);

    ZKVEShape shape;
    shape.moveTo(kInf, 0);
    shape.lineTo(1, 1);
    shape.ellipse(kNan, 0, 4, 4);
    for (const ZKVESegmentPath* s : shape.segments()) {
        for (const ZKVEVec2& v : s->points()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    rapidjson::Document doc;
    // A number that is not finite would make the text unparsable, so parsing it and reading the
    // same path back shows that the refusals held.
    EXPECT_TRUE(Core::Json::parse(pathJson(p), doc)) << pathJson(p);
    expectSamePath(pathFromText(pathJson(p)), kept);
}
