/*
 * Checks the vertices that the fill and stroke caches of a DrawableShape produce, without drawing
 * them. Each test sets a content shape and style, calls cacheShape(true), and then reads the
 * cached points, the per-path runs and the vertices. Both caches write into one shared vertex
 * buffer, where a Range gives a cache's start and, in its end field, the number of vertices it
 * holds. Offsets in a run count from the start of the cache's range, so they must be added to it
 * before indexing the buffer.
 */
#include "shape/DrawableShape.h"
#include "shape/Shape.h"
#include "shape/ShapeFillCache.h"
#include "shape/ShapeStrokeCache.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-4f;

Brush* const kSomeBrush = reinterpret_cast<Brush*>(0x10);  // never dereferenced here

// Needs at least one point, since pts[0] is read unconditionally. Closing goes through
// closePath(), so callers don't repeat the first point.
std::unique_ptr<Shape> polygon(const std::vector<Vec2>& pts, bool closed) {
    std::unique_ptr<Shape> s(Shape::create());
    s->moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); i++) s->lineTo(pts[i]);
    if (closed) s->closePath();
    return s;
}

// The range start is read on every call because rebuilding either cache can move it. The returned
// reference points into the buffer's vector, so don't keep it across a rebuild.
const ShapeBufferVertex& vertexAt(DrawableShape& d, ShapeCache* c, int offset) {
    return (*d.getVertexBuffer()->getVertices())[c->getRange()->start + offset];
}

} // namespace

TEST(ShapeGeometry, AntiAliasedConvexFill) {
    // An equilateral triangle: its 60-degree corners give 0.25 · 5.76 = 1.44 in the miter test for
    // fills, above 1, so none is bevelled.
    std::unique_ptr<Shape> tri = polygon({{0, 0}, {10, 0}, {5, 8.660254f}}, true);
    DrawableShape d;
    d.setContentShape(tri.get());
    d.setAntiAlias(true);
    ShapeFillCache* fill = d.getFillCache();
    ASSERT_TRUE(fill->cacheShape(true));
    // 17 vertices are 3 for the fill, 8 for the fringe and 6 for the cover quad. The fringe takes
    // a pair per corner and one more pair to close the strip: 3 · 2 + 2 = 8.
    EXPECT_EQ(fill->getRange()->end, 17);
    ASSERT_EQ(fill->getCachedPaths().size(), 1u);
    const PathCache& run = fill->getCachedPaths()[0];
    EXPECT_TRUE(run.convex);
    EXPECT_EQ(run.nbevel, 0);
    EXPECT_EQ(run.fillOffset, 0);
    EXPECT_EQ(run.fillCount, 3);
    EXPECT_EQ(run.strokeOffset, 3);
    EXPECT_EQ(run.strokeCount, 8);
    for (const PathFlattenPoint& p : fill->getCachedPoints()) {
        EXPECT_EQ(p.flags & (PathPointBevel | PathPointInnerBevel), 0);
    }
    // A convex fringe starts inside the edge at half coverage.
    EXPECT_FLOAT_EQ(vertexAt(d, fill, 3).u, 0.5f);
    EXPECT_FLOAT_EQ(vertexAt(d, fill, 4).u, 1.0f);
    // Fill vertices sit half a fringe outside the corners.
    Rect b = fill->getBounds();
    EXPECT_LT(b.getLeft(), 0);
    EXPECT_GT(b.getLeft(), -1.5f);
    // The cover quad: six vertices over the bounds grown by one.
    const ShapeBufferVertex& c0 = vertexAt(d, fill, 11);
    EXPECT_NEAR(c0.x, b.getLeft() - 1, kTol);
    EXPECT_NEAR(c0.y, b.getBottom() + 1, kTol);
    const ShapeBufferVertex& c5 = vertexAt(d, fill, 16);
    EXPECT_NEAR(c5.x, b.getLeft() - 1, kTol);
    EXPECT_NEAR(c5.y, b.getTop() - 1, kTol);
    EXPECT_FLOAT_EQ(c5.u, 0.5f);
    EXPECT_FLOAT_EQ(c5.z, 0);
    EXPECT_FLOAT_EQ(c5.w, 1);
}

TEST(ShapeGeometry, SharpCornersAreBevelled) {
    // Corners of 90, 45 and 45 degrees: only the 45-degree ones pass the
    // miter limit 2.4 of fills (dmr2 0.146 · 5.76 < 1).
    std::unique_ptr<Shape> tri = polygon({{0, 0}, {0, 10}, {10, 10}}, true);
    DrawableShape d;
    d.setContentShape(tri.get());
    d.setAntiAlias(true);
    ShapeFillCache* fill = d.getFillCache();
    fill->cacheShape(true);
    int bevelled = 0;
    for (const PathFlattenPoint& p : fill->getCachedPoints()) {
        // The right-angle corner is recognised by its position, so the check doesn't depend on the
        // order of the cached points. Its coordinates are whole numbers, so exact comparison
        // works.
        bool square = (p.x == 0 && p.y == 10);
        EXPECT_EQ((p.flags & PathPointBevel) != 0, !square);
        bevelled += (p.flags & PathPointBevel) != 0;
    }
    EXPECT_EQ(bevelled, 2);
    const PathCache& run = fill->getCachedPaths()[0];
    EXPECT_EQ(run.nbevel, 2);
    // Bevels add vertices, so the reserved count must still cover fill, fringe and the six cover
    // vertices. It may be larger than what is used.
    EXPECT_LE(run.fillOffset + run.fillCount + run.strokeCount + 6, fill->getRange()->end);
}

TEST(ShapeGeometry, PlainFillWritesThePoints) {
    std::unique_ptr<Shape> sq(Shape::createRect(0, 0, 10, 10));
    DrawableShape d;
    d.setContentShape(sq.get());
    ShapeFillCache* fill = d.getFillCache();
    fill->cacheShape(true);
    // Without anti-aliasing there is no fringe: four corners plus the six cover vertices, and the
    // bounds stay exactly on the shape.
    EXPECT_EQ(fill->getRange()->end, 4 + 6);
    const PathCache& run = fill->getCachedPaths()[0];
    EXPECT_EQ(run.fillCount, 4);
    EXPECT_EQ(run.strokeOffset, 0);
    EXPECT_EQ(run.strokeCount, 0);
    const std::vector<PathFlattenPoint>& pts = fill->getCachedPoints();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(vertexAt(d, fill, i).x, pts[i].x);
        EXPECT_EQ(vertexAt(d, fill, i).y, pts[i].y);
        EXPECT_EQ(vertexAt(d, fill, i).u, 0.5f);
    }
    EXPECT_TRUE(fill->getBounds() == Rect(0, 0, 10, 10));
    // Only a forced rebuild, or an empty buffer, rebuilds.
    EXPECT_FALSE(fill->cacheShape(false));
}

TEST(ShapeGeometry, StrokeWidthLimits) {
    std::unique_ptr<Shape> line(Shape::createLine(0, 0, 10, 0));
    struct Case {
        float width;
        float used;
    };
    // Widths are held between 1 and 200, so 0.3 and -2 both become 1 and 500 becomes 200.
    const Case kCases[] = {{0.3f, 1}, {500, 200}, {4, 4}, {-2, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.width);
        DrawableShape d;
        d.setContentShape(line.get());
        d.setStrokeWidth(c.width);
        d.getStrokeCache()->cacheShape(true);
        EXPECT_FLOAT_EQ(d.getStrokeCache()->getStrokeWidth(), c.used);
        Rect b = d.getStrokeCache()->getBounds();
        // For a horizontal line the height of the bounds is the full stroke width, which shows
        // that the limited width also reached the vertices.
        EXPECT_NEAR(b.getSize().y, c.used, 1e-3f);
    }
}

TEST(ShapeGeometry, MiterLimitDecidesTheCorner) {
    std::unique_ptr<Shape> corner = polygon({{0, 0}, {10, 0}, {10, 10}}, false);
    struct Case {
        float limit;
        bool bevel;
    };
    // A right angle gives 0.5 in the miter test. With limit 10, 0.5 · 100 = 50 keeps the miter;
    // with 1.2, 0.5 · 1.44 = 0.72 falls below 1 and the corner is bevelled.
    const Case kCases[] = {{10, false}, {1.2f, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.limit);
        DrawableShape d;
        d.setContentShape(corner.get());
        d.setMiterLimit(c.limit);
        d.setStrokeWidth(2);
        ShapeStrokeCache* stroke = d.getStrokeCache();
        stroke->cacheShape(true);
        const PathFlattenPoint& mid = stroke->getCachedPoints()[1];
        EXPECT_EQ((mid.flags & PathPointBevel) != 0, c.bevel);
        const PathCache& run = stroke->getCachedPaths()[0];
        // Four vertices for each butt end, with two at a mitred corner or eight at a bevelled one:
        // 10 or 16 in all.
        EXPECT_EQ(run.strokeCount, 4 + (c.bevel ? 8 : 2) + 4);
        // The miter reaches the outer corner (11, -1); the bevel cuts it off.
        Rect b = stroke->getBounds();
        EXPECT_NEAR(b.getRight(), 11, 1e-3f);
        EXPECT_NEAR(b.getTop(), -1, 1e-3f);
        // The bounds are the same in both cases, because the bevel's points (10, -1) and (11, 0)
        // reach as far right and up as the miter. Only a vertex near (11, -1) itself tells them
        // apart, and cornerX stays 0 if there is none.
        float cornerX = 0;
        for (int i = 0; i < run.strokeCount; i++) {
            const ShapeBufferVertex& v = vertexAt(d, stroke, run.strokeOffset + i);
            if (v.y < -0.5f && v.x > 10.5f) cornerX = v.x;
        }
        EXPECT_EQ(cornerX > 0, !c.bevel);
    }
}

TEST(ShapeGeometry, CapsOfAnOpenLine) {
    std::unique_ptr<Shape> line(Shape::createLine(0, 0, 10, 0));
    struct Case {
        DrawableShapeCapStyle cap;
        int vertices;
        float left, right;
    };
    DrawableShape probe;
    probe.setStrokeWidth(4);
    // Gives 4 divisions for a half width of 2, so the fan has steps at 0, 60, 120 and 180 degrees.
    // None falls on 90, so the reach is 2 · sin 60°, about 1.73, instead of 2, and the round case
    // expects 2 · (2 · 4 + 2) = 20 vertices.
    const int ncap = ShapeStrokeCache::hvCurveDivsS(2, 3.1415926f, 0.25f);
    // The round cap's fan reaches as far along the line as its nearest step
    // to a quarter turn.
    float reach = 0;
    for (int i = 0; i < ncap; i++) reach = std::max(reach, 2 * std::sin(i / float(ncap - 1) * 3.1415926f));
    const Case kCases[] = {
        {DrawableShapeCapButt, 8, -1, 11},  // the fringe fades beyond each end
        {DrawableShapeCapSquare, 18, -2, 12},
        {DrawableShapeCapRound, 2 * (2 * ncap + 2), -reach, 10 + reach},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cap);
        DrawableShape d;
        d.setContentShape(line.get());
        d.setStrokeWidth(4);
        d.setLineCap(c.cap);
        ShapeStrokeCache* stroke = d.getStrokeCache();
        stroke->cacheShape(true);
        const PathCache& run = stroke->getCachedPaths()[0];
        EXPECT_EQ(run.strokeCount, c.vertices);
        // The reservation is made before the caps are written, so it has to be at least as large
        // as what they use.
        EXPECT_LE(run.strokeCount, stroke->getRange()->end);
        Rect b = stroke->getBounds();
        EXPECT_NEAR(b.getLeft(), c.left, 1e-3f);
        EXPECT_NEAR(b.getRight(), c.right, 1e-3f);
        EXPECT_NEAR(b.getTop(), -2, 1e-3f);
    }
    // Butt ends fade along the line: the outer pair has v = 0.
    DrawableShape d;
    d.setContentShape(line.get());
    d.getStrokeCache()->cacheShape(true);
    EXPECT_FLOAT_EQ(vertexAt(d, d.getStrokeCache(), 0).v, 0);
    EXPECT_FLOAT_EQ(vertexAt(d, d.getStrokeCache(), 2).v, 1);
}

TEST(ShapeGeometry, ClosedStrokeWithRoundJoins) {
    std::unique_ptr<Shape> sq(Shape::createRect(0, 0, 10, 10));
    DrawableShape d;
    d.setContentShape(sq.get());
    d.setStrokeWidth(2);
    d.setLineJoin(DrawableShapeJoinRound);
    ShapeStrokeCache* stroke = d.getStrokeCache();
    stroke->cacheShape(true);
    const PathCache& run = stroke->getCachedPaths()[0];
    EXPECT_TRUE(run.closed);
    // Round joins go through the bevel count too, so all four corners are included although a
    // square's corners could be mitred.
    EXPECT_EQ(run.nbevel, 4);
    EXPECT_LE(run.strokeCount, stroke->getRange()->end);
    // Round outer corners keep within the stroke's half width.
    const std::vector<ShapeBufferVertex>& v = *d.getVertexBuffer()->getVertices();
    for (int i = 0; i < run.strokeCount; i++) {
        const ShapeBufferVertex& p = v[stroke->getRange()->start + run.strokeOffset + i];
        // dx and dy measure how far a vertex lies outside the square and are 0 within it, so inner
        // vertices pass at once. A mitred corner at (-1, -1) would be √2, about 1.41, away and
        // fail the limit of 1.
        float dx = std::max(0.0f, std::max(-p.x, p.x - 10));
        float dy = std::max(0.0f, std::max(-p.y, p.y - 10));
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 1 + 1e-3f);
    }
    // The strip closes on its first two positions.
    const ShapeBufferVertex& first = v[stroke->getRange()->start + run.strokeOffset];
    const ShapeBufferVertex& again = v[stroke->getRange()->start + run.strokeOffset + run.strokeCount - 2];
    EXPECT_EQ(first.x, again.x);
    EXPECT_EQ(first.y, again.y);
}

TEST(ShapeGeometry, VertexBufferRanges) {
    ShapeVertexBuffer buf;
    // The second number is a length: after both allocations a covers vertices 0 to 4 and b covers
    // 5 to 7, eight in total.
    Range a(0, 5), b(0, 3), stray(0, 2);
    buf.allocShaderVertices(&a);
    buf.allocShaderVertices(&b);
    EXPECT_EQ(b.start, 5);
    // Written to b's first vertex, so that after a is removed the marker shows whether the data
    // moved together with b's start.
    ShapeBufferVertex marker = {7, 8, 0, 0.5f, 1, 1};
    buf.fillShaderVertices(5, &marker, 1);
    // This range was never allocated, so removing it must leave the buffer as it is, even though
    // its numbers overlap a's.
    buf.removeShaderVertices(&stray);
    EXPECT_EQ(buf.getVertices()->size(), 8u);
    buf.removeShaderVertices(&a);
    EXPECT_EQ(b.start, 0);
    ASSERT_EQ(buf.getVertices()->size(), 3u);
    EXPECT_EQ((*buf.getVertices())[0].x, 7);
    // Counted in values, not vertices: three vertices of six fields each.
    EXPECT_EQ(buf.getShaderVertexBufferOffset(), 18);
    // A count past the end is cut to what the vector holds.
    ShapeBufferVertex many[10] = {};
    // Only one vertex is left from index 2, so one of the ten is written and the vector doesn't
    // grow.
    buf.fillShaderVertices(2, many, 10);
    EXPECT_EQ(buf.getVertices()->size(), 3u);
    zktest::LogRecorder rec;
    // Index 3 is one past the last vertex: the result is null and the error is logged, which is
    // why the recorder is created first.
    EXPECT_EQ(buf.getShaderVertex(3), nullptr);
    EXPECT_TRUE(rec.contains("mShaderVerts out of range"));
}

TEST(ShapeGeometry, DrawableSettings) {
    DrawableShape d;
    EXPECT_FLOAT_EQ(d.getStrokeWidth(), 3);
    EXPECT_FLOAT_EQ(d.getMiterLimit(), 10);
    EXPECT_EQ(d.getLineCap(), DrawableShapeCapButt);
    EXPECT_EQ(d.getLineJoin(), DrawableShapeJoinMiter);
    EXPECT_FLOAT_EQ(d.getInverseScale(), 1);
    EXPECT_FALSE(d.getAntiAlias());

    // Dirtiness is cleared so that the next checks see only what the setters do. Setting the
    // current width again, or a scale within a tiny distance of the current one, must not force a
    // rebuild; a change to 1.01 must.
    d.setDirty(false);
    d.setStrokeWidth(3);
    d.setInverseScale(1.0000005f);
    EXPECT_FALSE(d.isDirty());
    d.setInverseScale(1.01f);
    EXPECT_TRUE(d.isDirty());

    std::unique_ptr<Shape> sq(Shape::createRect(5, 5, 10, 10));
    d.setContentShape(sq.get());
    // Without a brush nothing would be painted, so the box stays empty despite the content shape.
    // The brush only needs to be non-null here.
    EXPECT_TRUE(d.getBoundingBox() == Rect());
    d.setFillBrush(kSomeBrush);
    EXPECT_TRUE(d.getBoundingBox() == Rect(5, 5, 10, 10));

    // Both caches share the buffer; rebuilding one moves the other's range.
    d.setInverseScale(1);
    d.getFillCache()->cacheShape(true);
    d.getStrokeCache()->cacheShape(true);
    int strokeCount = d.getStrokeCache()->getRange()->end;
    // The fill was first in the buffer. Rebuilding it frees its old range, so the stroke slides
    // down to 0 and the fill is added again behind it.
    d.getFillCache()->cacheShape(true);
    EXPECT_EQ(d.getStrokeCache()->getRange()->start, 0);
    EXPECT_EQ(d.getFillCache()->getRange()->start, strokeCount);
    // The total equals the two ranges together, so the rebuild left no old fill vertices behind.
    EXPECT_EQ(static_cast<int>(d.getVertexBuffer()->getVertices()->size()),
              strokeCount + d.getFillCache()->getRange()->end);
}

// With a tolerance lost to rounding (a shape scaled up enormously) the cap
// divisions used to come out infinite, an undefined conversion and an
// endless vertex reservation; they are now bounded.
TEST(ShapeGeometry, CapDivisionsStayBounded) {
    // An ordinary case first, the same one the round caps above rely on. In the second, 100 + 1e-9
    // is still 100 as a float, so the tolerance vanishes and the upper bound of 1024 applies; a
    // zero radius gives the lower bound, 2.
    EXPECT_EQ(ShapeStrokeCache::hvCurveDivsS(2, 3.1415926f, 0.25f), 4);
    EXPECT_EQ(ShapeStrokeCache::hvCurveDivsS(100, 3.1415926f, 1e-9f), 1024);
    EXPECT_EQ(ShapeStrokeCache::hvCurveDivsS(0, 3.1415926f, 0), 2);
}
