/*
 * Turns a drawable's shape into runs of flattened points with directions, lengths and join flags,
 * and writes vertices for the geometry builders derived from it. The steps depend on each other:
 * prepareGeometry flattens and measures, calculateJoins reads the measured segments, and its bevel
 * counts let a builder size the range for allocRange before put fills it. Runs address one shared
 * point vector through first and count, while the vertices live in the drawable's buffer, where
 * mRange marks this cache's part.
 */
#include "shape/ShapeCache.h"

#include <algorithm>
#include <cmath>

#include "shape/DrawableShape.h"
#include "shape/Shape.h"
#include "shape/ShapeVertexBuffer.h"

namespace ZKVideoEngine {
namespace Core {

float ShapeCache::mInitFringeWidth = 1.0f;

namespace {

bool samePoint(const PathFlattenPoint& a, const PathFlattenPoint& b) {
    return Vec2::equalWithTolerance(a.x, a.y, b.x, b.y, 1e-6f);
}

} // namespace

ShapeCache::ShapeCache(DrawableShape* drawable)
    : mShape(nullptr), mDrawable(drawable), mFringeWidth(0), mStrokeWidth(0), mFlattener(new FlattenShape()),
      mRange(0, 0), mBounds(), mBoundsStarted(false) {}

ShapeCache::~ShapeCache() {
    // The range goes back to the drawable's vertex buffer, so that buffer must still exist when a
    // cache is destroyed.
    if (mDrawable != nullptr) mDrawable->getVertexBuffer()->removeShaderVertices(&mRange);
    delete mFlattener;
}

bool ShapeCache::cacheShape(bool) { return false; }

// Hands out the drawable's whole vertex vector, not just this cache's part, so indices into it
// have to start from mRange.start.
std::vector<ShapeBufferVertex>* ShapeCache::getCachedVertices() {
    return mDrawable->getVertexBuffer()->getVertices();
}

void ShapeCache::prepareGeometry(Shape* shape, float factor) {
    mFlattener->clear();
    if (shape != nullptr) mFlattener->flatten(shape, factor);
    calculateCachedPathLengths();
    mDrawable->getVertexBuffer()->removeShaderVertices(&mRange);
    mBoundsStarted = false;
    mBounds = Rect();
}

void ShapeCache::allocRange(int count) {
    // The second value serves as a length, as rangeEnd shows. The buffer receives the range by
    // pointer, so read mRange.start only after this call.
    mRange = Range(0, count);
    mDrawable->getVertexBuffer()->allocShaderVertices(&mRange);
}

// The index advances even when the vertex is rejected, which keeps offsets and counts derived from
// it consistent. Bounds start from the first accepted vertex, because including it in an empty
// rectangle could pull (0, 0) in.
int ShapeCache::put(int index, float x, float y, float u, float v) {
    std::vector<ShapeBufferVertex>* verts = getCachedVertices();
    if (index >= mRange.start && index < rangeEnd() && index < static_cast<int>(verts->size())) {
        SetVertex(&(*verts)[index], x, y, u, v);
        if (!mBoundsStarted) {
            mBounds = Rect(x, y, 0, 0);
            mBoundsStarted = true;
        } else {
            mBounds.include(Vec2(x, y));
        }
    }
    return index + 1;
}

// Each point stores the direction and length of the segment that leaves it. p0 starts at the last
// point, so the first step measures the closing segment, last to first, for open runs too.
void ShapeCache::calculateCachedPathLengths() {
    std::vector<PathFlattenPoint>& points = mFlattener->getPoints();
    for (PathCache& run : mFlattener->getPaths()) {
        if (run.count <= 0) continue;
        PathFlattenPoint* pts = &points[run.first];
        // A repeated end point would give a closing segment without length or direction. A square
        // given as 5 points thus becomes 4 and closed; the point itself stays in the vector, so
        // the first index of later runs remains valid.
        if (run.count > 1 && samePoint(pts[run.count - 1], pts[0])) {
            run.count--;
            run.closed = true;
        }
        PathFlattenPoint* p0 = &pts[run.count - 1];
        PathFlattenPoint* p1 = &pts[0];
        for (int i = 0; i < run.count; i++) {
            float dx = p1->x - p0->x;
            float dy = p1->y - p0->y;
            float len = std::sqrt(dx * dx + dy * dy);
            Vec2::normalize(&dx, &dy);
            p0->dx = dx;
            p0->dy = dy;
            p0->len = len;
            p0 = p1;
            p1 = &pts[(i + 1) % run.count];
        }
    }
}

// Needs the directions and lengths from calculateCachedPathLengths: at each join p0 carries the
// incoming segment and p1 the outgoing one.
void ShapeCache::calculateJoins(std::vector<PathCache>& paths, std::vector<PathFlattenPoint>& points, float w,
                                int lineJoin, float miterLimit) {
    float iw = w > 0 ? 1.0f / w : 0.0f;
    for (PathCache& run : paths) {
        run.nbevel = 0;
        if (run.count <= 0) {
            run.convex = false;
            continue;
        }
        PathFlattenPoint* pts = &points[run.first];
        PathFlattenPoint* p0 = &pts[run.count - 1];
        int nleft = 0;
        for (int i = 0; i < run.count; i++) {
            PathFlattenPoint* p1 = &pts[i];
            float dlx0 = p0->dy, dly0 = -p0->dx;
            float dlx1 = p1->dy, dly1 = -p1->dx;
            p1->dmx = (dlx0 + dlx1) * 0.5f;
            p1->dmy = (dly0 + dly1) * 0.5f;
            float dmr2 = p1->dmx * p1->dmx + p1->dmy * p1->dmy;
            // The mean of two unit normals has the length cos(half the turn); dividing it by its
            // square puts an offset of w along it at distance w from both segments. Going from
            // direction (1, 0) to (0, 1), the normals (0, -1) and (1, 0) average to (0.5, -0.5),
            // dmr2 is 0.5 and the result is (1, -1). The cap of 600 bounds the growth at near
            // reversals.
            if (dmr2 > 1e-6f) {
                float s = std::min(1.0f / dmr2, 600.0f);
                p1->dmx *= s;
                p1->dmy *= s;
            }
            // Only the corner mark survives, so classifying the same points again does not pile up
            // old join flags.
            p1->flags = (p1->flags & PathPointCorner) ? PathPointCorner : 0;
            float cross = p1->dx * p0->dy - p0->dx * p1->dy;
            if (cross > 0) {
                nleft++;
                p1->flags |= PathPointLeft;
            }
            // The inner miter point is given up when it would reach farther than the shorter
            // neighbouring segment. With w 2 and a shorter length of 4 the limit is 2, so turns
            // above 120 degrees get an inner bevel.
            float limit = std::max(1.01f, std::min(p0->len, p1->len) * iw);
            if (dmr2 * limit * limit < 1.0f) p1->flags |= PathPointInnerBevel;
            if ((p1->flags & PathPointCorner) && (lineJoin < 2 || dmr2 * miterLimit * miterLimit < 1.0f)) {
                p1->flags |= PathPointBevel;
            }
            if (p1->flags & (PathPointBevel | PathPointInnerBevel)) run.nbevel++;
            p0 = p1;
        }
        // One straight or right-turning point is enough to make the run non-convex.
        run.convex = nleft == run.count;
    }
}

// Without a bevel both output points coincide at the miter; with one they lie on the normals of
// the incoming and the outgoing segment. A negative w selects the opposite side.
void ShapeCache::chooseBevel(int bevel, PathFlattenPoint* p0, PathFlattenPoint* p1, float w, float* x0, float* y0,
                             float* x1, float* y1) {
    if (bevel) {
        *x0 = p1->x + p0->dy * w;
        *y0 = p1->y - p0->dx * w;
        *x1 = p1->x + p1->dy * w;
        *y1 = p1->y - p1->dx * w;
    } else {
        *x0 = p1->x + p1->dmx * w;
        *y0 = p1->y + p1->dmy * w;
        *x1 = p1->x + p1->dmx * w;
        *y1 = p1->y + p1->dmy * w;
    }
}

// Emits the strip vertices of one join, 8 with an outer bevel or 10 with a miter tip, and returns
// the next free index. Repeated vertices form triangles without area, which let the strip bend
// without a break. The first and last pairs run left then right, matching the pairs written for
// plain joins.
int ShapeCache::bevelJoins(int index, PathFlattenPoint* p0, PathFlattenPoint* p1, float lw, float rw, float lu,
                           float ru, float) {
    float dlx0 = p0->dy, dly0 = -p0->dx;
    float dlx1 = p1->dy, dly1 = -p1->dx;
    int i = index;
    if (p1->flags & PathPointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(p1->flags & PathPointInnerBevel, p0, p1, lw, &lx0, &ly0, &lx1, &ly1);
        i = put(i, lx0, ly0, lu, 1);
        i = put(i, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
        if (p1->flags & PathPointBevel) {
            i = put(i, lx0, ly0, lu, 1);
            i = put(i, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
            i = put(i, lx1, ly1, lu, 1);
            i = put(i, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
        } else {
            // Only the inner side is bevelled here, so the outer side is filled up to its miter
            // tip by triangles that meet at the point itself.
            float rx0 = p1->x - p1->dmx * rw;
            float ry0 = p1->y - p1->dmy * rw;
            i = put(i, p1->x, p1->y, 0.5f, 1);
            i = put(i, p1->x - dlx0 * rw, p1->y - dly0 * rw, ru, 1);
            i = put(i, rx0, ry0, ru, 1);
            i = put(i, rx0, ry0, ru, 1);
            i = put(i, p1->x, p1->y, 0.5f, 1);
            i = put(i, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
        }
        i = put(i, lx1, ly1, lu, 1);
        i = put(i, p1->x - dlx1 * rw, p1->y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(p1->flags & PathPointInnerBevel, p0, p1, -rw, &rx0, &ry0, &rx1, &ry1);
        i = put(i, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
        i = put(i, rx0, ry0, ru, 1);
        if (p1->flags & PathPointBevel) {
            i = put(i, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
            i = put(i, rx0, ry0, ru, 1);
            i = put(i, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
            i = put(i, rx1, ry1, ru, 1);
        } else {
            float lx0 = p1->x + p1->dmx * lw;
            float ly0 = p1->y + p1->dmy * lw;
            i = put(i, p1->x + dlx0 * lw, p1->y + dly0 * lw, lu, 1);
            i = put(i, p1->x, p1->y, 0.5f, 1);
            i = put(i, lx0, ly0, lu, 1);
            i = put(i, lx0, ly0, lu, 1);
            i = put(i, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
            i = put(i, p1->x, p1->y, 0.5f, 1);
        }
        i = put(i, p1->x + dlx1 * lw, p1->y + dly1 * lw, lu, 1);
        i = put(i, rx1, ry1, ru, 1);
    }
    return i;
}

} // namespace Core
} // namespace ZKVideoEngine
