/*
 * Turns the drawable's flattened outline into triangle strips as wide as the stroke, and records
 * in each run where its strip lies. cacheShape drives it: it prepares the points and joins,
 * reserves an upper bound of vertices, then writes the start cap, joins and end cap of each run in
 * strip order. Each cap and join helper takes the next vertex index and returns the one after its
 * last vertex, so the calls must follow the path. Across the stroke u goes from 0 on one side to 1
 * on the other, with 0.5 on the centre line.
 */
#include "shape/ShapeStrokeCache.h"

#include <algorithm>
#include <cmath>

#include "shape/DrawableShape.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

namespace {
const float kPi = 3.14159265f;
} // namespace

// One step spans the angle at which a chord of radius r + tol just touches the circle of radius r.
// With r = 10, tol = 0.25 and arc = pi, da is about 0.443 and pi / da about 7.1, so the result is
// 8. It stays within 2 to 1024, and the round caps and joins rely on the 2 because they divide by
// one less than a point count.
int ShapeStrokeCache::hvCurveDivsS(float r, float arc, float tol) {
    float da = std::acos(r / (r + tol)) * 2.0f;
    float divs = std::ceil(arc / da);
    // A tolerance lost to rounding (a huge scale) would ask for endless
    // divisions; NaN falls to the minimum.
    if (!(divs >= 2)) return 2;
    // Clamped before the cast, since an infinite quotient (da rounded to 0) has no int value.
    return static_cast<int>(std::min(divs, 1024.0f));
}

bool ShapeStrokeCache::cacheShape(bool force) {
    if (!force && !getCachedVertices()->empty()) return false;
    const float invScale = mDrawable->getInverseScale();
    const bool aa = mDrawable->getAntiAlias();
    const float fringe = mInitFringeWidth * invScale;
    mFringeWidth = fringe;
    mStrokeWidth = std::min(std::max(mDrawable->getStrokeWidth(), 0.0f), 200.0f);
    // A stroke thinner than the fringe, even one of width 0, is drawn one fringe wide.
    if (mStrokeWidth < fringe) mStrokeWidth = fringe;
    mShape = mDrawable->getContentShape();
    if (mShape != nullptr) mShape->commitShape();

    prepareGeometry(mShape, invScale);
    std::vector<PathCache>& paths = getCachedPaths();
    std::vector<PathFlattenPoint>& points = getCachedPoints();

    // Half the width, plus half a fringe when anti-aliased: width 4 with fringe 1 gives 2.5.
    float w = mStrokeWidth * 0.5f + (aa ? fringe * 0.5f : 0.0f);
    int ncap = hvCurveDivsS(w, kPi, 0.25f * invScale);
    const int lineJoin = mDrawable->getLineJoin();
    const int lineCap = mDrawable->getLineCap();
    calculateJoins(paths, points, w, lineJoin, mDrawable->getMiterLimit());

    // The reservation must cover the largest output of the writers below. A plain join takes 2
    // vertices and a round one at most 2 * ncap + 4, within the 2 + 2 * q allowed here. The final
    // 2 close a loop. Two round caps take 4 * ncap + 4, two square ones 8 + 10 = 18, and butt caps
    // need only 8.
    int count = 0;
    const int q = lineJoin == DrawableShapeJoinRound ? ncap + 2 : 5;
    for (const PathCache& run : paths) {
        count += 2 * (run.count + run.nbevel * q) + 2;
        if (!run.closed) count += lineCap == DrawableShapeCapRound ? 4 * ncap + 4 : 18;
    }
    allocRange(count);

    int index = mRange.start;
    for (PathCache& run : paths) {
        run.fillOffset = 0;
        run.fillCount = 0;
        // Kept relative to the range, so it stays right when removing an earlier range moves
        // mRange.start down.
        run.strokeOffset = index - mRange.start;
        run.strokeCount = 0;
        // An open run needs two points for its cap directions; a skipped run keeps a strokeCount
        // of 0.
        if (run.count <= 0 || (!run.closed && run.count < 2)) continue;
        PathFlattenPoint* pts = &points[run.first];
        const int stripStart = index;
        PathFlattenPoint* p0;
        int s, e;
        // A closed run joins at every point, the first one against the last. An open run joins
        // only at its inner points, as the ends get caps; with two points the loop does nothing
        // and the strip between the two caps forms the whole body.
        if (run.closed) {
            p0 = &pts[run.count - 1];
            s = 0;
            e = run.count;
        } else {
            p0 = &pts[0];
            s = 1;
            e = run.count - 1;
            float dx = pts[1].x - pts[0].x, dy = pts[1].y - pts[0].y;
            Vec2::normalize(&dx, &dy);
            if (lineCap == DrawableShapeCapButt) {
                index = buttCapStartS(index, &pts[0], dx, dy, w, 0, fringe);
            } else if (lineCap == DrawableShapeCapSquare) {
                index = squareCapStartS(index, &pts[0], dx, dy, w, w, w);
            } else {
                index = roundCapStartS(index, &pts[0], dx, dy, w, ncap);
            }
        }
        for (int j = s; j < e; j++) {
            PathFlattenPoint* p1 = &pts[j];
            if (p1->flags & (PathPointBevel | PathPointInnerBevel)) {
                if (lineJoin == DrawableShapeJoinRound) {
                    index = roundJoinS(index, p0, p1, w, w, 0, 1, ncap);
                } else {
                    index = bevelJoins(index, p0, p1, w, w, 0, 1, fringe);
                }
            } else {
                index = put(index, p1->x + p1->dmx * w, p1->y + p1->dmy * w, 0, 1);
                index = put(index, p1->x - p1->dmx * w, p1->y - p1->dmy * w, 1, 1);
            }
            p0 = p1;
        }
        // Repeating the first pair of vertices joins the end of the strip to its beginning.
        if (run.closed) {
            std::vector<ShapeBufferVertex>& verts = *getCachedVertices();
            ShapeBufferVertex a = verts[stripStart];
            ShapeBufferVertex b = verts[stripStart + 1];
            index = put(index, a.x, a.y, 0, 1);
            index = put(index, b.x, b.y, 1, 1);
        } else {
            PathFlattenPoint* last = &pts[run.count - 1];
            PathFlattenPoint* prev = &pts[run.count - 2];
            float dx = last->x - prev->x, dy = last->y - prev->y;
            Vec2::normalize(&dx, &dy);
            if (lineCap == DrawableShapeCapButt) {
                index = buttCapEndS(index, last, dx, dy, w, 0, fringe);
            } else if (lineCap == DrawableShapeCapSquare) {
                index = squareCapEndS(index, last, dx, dy, w, w, w);
            } else {
                index = roundCapEndS(index, last, dx, dy, w, ncap);
            }
        }
        // Counts what was really written, which can be less than the space reserved.
        run.strokeCount = index - mRange.start - run.strokeOffset;
    }
    return true;
}

// The outer pair lies one fringe behind the end with v = 0, the inner pair on the end with v = 1.
// For p = (10, 0), direction (1, 0), w = 2, d = 0 and fringe = 1 the vertices are (9, -2), (9, 2),
// (10, -2), (10, 2).
int ShapeStrokeCache::buttCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d,
                                    float fringe) {
    float px = p->x - dx * d, py = p->y - dy * d;
    float dlx = dy, dly = -dx;
    int i = index;
    i = put(i, px + dlx * w - dx * fringe, py + dly * w - dy * fringe, 0, 0);
    i = put(i, px - dlx * w - dx * fringe, py - dly * w - dy * fringe, 1, 0);
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    return i;
}

// Mirrors the start cap with the inner pair first, because that pair also finishes the last
// segment of the body.
int ShapeStrokeCache::buttCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d,
                                  float fringe) {
    float px = p->x + dx * d, py = p->y + dy * d;
    float dlx = dy, dly = -dx;
    int i = index;
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    i = put(i, px + dlx * w + dx * fringe, py + dly * w + dy * fringe, 0, 0);
    i = put(i, px - dlx * w + dx * fringe, py - dly * w + dy * fringe, 1, 0);
    return i;
}

// Fans around p by repeating the centre between rim points; d is how far the cap reaches beyond p.
// The last two vertices are the side pair from which the body continues.
int ShapeStrokeCache::squareCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d,
                                      float) {
    float px = p->x, py = p->y;
    float dlx = dy, dly = -dx;
    int i = index;
    i = put(i, px - dlx * w, py - dly * w, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px - dlx * w - dx * d, py - dly * w - dy * d, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px + dlx * w - dx * d, py + dly * w - dy * d, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    return i;
}

int ShapeStrokeCache::squareCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d, float) {
    float px = p->x, py = p->y;
    float dlx = dy, dly = -dx;
    int i = index;
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    i = put(i, px, py, 0.5f, 1);
    // Same position as the vertex two before, but with u = 0: the rim of the fan is 0 all round,
    // while this side of the body is 1.
    i = put(i, px - dlx * w, py - dly * w, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px - dlx * w + dx * d, py - dly * w + dy * d, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px + dlx * w + dx * d, py + dly * w + dy * d, 0, 1);
    i = put(i, px, py, 0.5f, 1);
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    return i;
}

// Sweeps the rim from the u = 1 side, round behind p, to the other side, with the centre after
// each rim point. For ncap = 3, p = (0, 0), direction (1, 0) and w = 2 the rim is (0, 2), (-2, 0),
// (0, -2). ncap must be at least 2.
int ShapeStrokeCache::roundCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, int ncap) {
    float px = p->x, py = p->y;
    float dlx = dy, dly = -dx;
    int i = index;
    for (int k = 0; k < ncap; k++) {
        float a = k / static_cast<float>(ncap - 1) * kPi;
        float ax = std::cos(a) * w, ay = std::sin(a) * w;
        i = put(i, px - dlx * ax - dx * ay, py - dly * ax - dy * ay, 0, 1);
        i = put(i, px, py, 0.5f, 1);
    }
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    return i;
}

int ShapeStrokeCache::roundCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, int ncap) {
    float px = p->x, py = p->y;
    float dlx = dy, dly = -dx;
    int i = index;
    i = put(i, px + dlx * w, py + dly * w, 0, 1);
    i = put(i, px - dlx * w, py - dly * w, 1, 1);
    // Here the centre comes before each rim point and the half circle bulges forward, along the
    // direction.
    for (int k = 0; k < ncap; k++) {
        float a = k / static_cast<float>(ncap - 1) * kPi;
        float ax = std::cos(a) * w, ay = std::sin(a) * w;
        i = put(i, px, py, 0.5f, 1);
        i = put(i, px - dlx * ax + dx * ay, py - dly * ax + dy * ay, 0, 1);
    }
    return i;
}

// Rounds the outside of the turn with a fan around p1, while chooseBevel supplies the two points
// of the opposite side. Both branches write the lu side before the ru side, which keeps the
// strip's alternation intact.
int ShapeStrokeCache::roundJoinS(int index, PathFlattenPoint* p0, PathFlattenPoint* p1, float lw, float rw, float lu,
                                 float ru, int ncap) {
    float dlx0 = p0->dy, dly0 = -p0->dx;
    float dlx1 = p1->dy, dly1 = -p1->dx;
    int i = index;
    if (p1->flags & PathPointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(p1->flags & PathPointInnerBevel, p0, p1, lw, &lx0, &ly0, &lx1, &ly1);
        float a0 = std::atan2(-dly0, -dlx0);
        float a1 = std::atan2(-dly1, -dlx1);
        // Makes the sweep run downwards across the atan2 seam: from -3 to 3 radians, a1 becomes
        // about -3.28 and the arc 0.28 instead of 6.
        if (a1 > a0) a1 -= kPi * 2;
        i = put(i, lx0, ly0, lu, 1);
        i = put(i, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
        int n = static_cast<int>(std::ceil((a0 - a1) / kPi * ncap));
        // A 60 degree turn with ncap = 8 gives 3 points. The lower limit keeps n - 1 above zero,
        // the upper one keeps the join within the space reserved by cacheShape.
        n = std::min(std::max(n, 2), ncap);
        for (int k = 0; k < n; k++) {
            float u = k / static_cast<float>(n - 1);
            float a = a0 + u * (a1 - a0);
            i = put(i, p1->x, p1->y, 0.5f, 1);
            i = put(i, p1->x + std::cos(a) * rw, p1->y + std::sin(a) * rw, ru, 1);
        }
        i = put(i, lx1, ly1, lu, 1);
        i = put(i, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(p1->flags & PathPointInnerBevel, p0, p1, -rw, &rx0, &ry0, &rx1, &ry1);
        float a0 = std::atan2(dly0, dlx0);
        float a1 = std::atan2(dly1, dlx1);
        // The arc is on the other side here and its angles increase, so the seam is corrected
        // upwards.
        if (a1 < a0) a1 += kPi * 2;
        i = put(i, p1->x + dlx0 * rw, p1->y + dly0 * rw, lu, 1);
        i = put(i, rx0, ry0, ru, 1);
        int n = static_cast<int>(std::ceil((a1 - a0) / kPi * ncap));
        n = std::min(std::max(n, 2), ncap);
        for (int k = 0; k < n; k++) {
            float u = k / static_cast<float>(n - 1);
            float a = a0 + u * (a1 - a0);
            i = put(i, p1->x + std::cos(a) * lw, p1->y + std::sin(a) * lw, lu, 1);
            i = put(i, p1->x, p1->y, 0.5f, 1);
        }
        i = put(i, p1->x + dlx1 * rw, p1->y + dly1 * rw, lu, 1);
        i = put(i, rx1, ry1, ru, 1);
    }
    return i;
}

} // namespace Core
} // namespace ZKVideoEngine
