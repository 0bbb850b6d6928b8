/*
 * Writes fill vertices into the drawable's shared buffer in one pass, after the base class has
 * flattened the shape and classified its joins. An upper bound of the vertex count is reserved
 * first; then each run gets its fan followed by its strip, and the cover quad comes last because
 * it depends on the final bounds. Offsets stored in the runs are relative to the range's start, so
 * a reader has to add that start. An unforced call leaves existing vertices alone and returns
 * false.
 */
#include "shape/ShapeFillCache.h"

#include "shape/DrawableShape.h"
#include "shape/Shape.h"
#include "shape/ShapeVertexBuffer.h"

namespace ZKVideoEngine {
namespace Core {

bool ShapeFillCache::cacheShape(bool force) {
    if (!force && !getCachedVertices()->empty()) return false;
    mShape = mDrawable->getContentShape();
    if (mShape != nullptr) mShape->commitShape();
    const float invScale = mDrawable->getInverseScale();
    // Multiplying by the inverse scale keeps the fringe constant on screen: at an inverse scale of
    // 0.5 a width of 1 pixel becomes 0.5 shape units.
    const float fringe = mInitFringeWidth * invScale;
    const bool aa = mDrawable->getAntiAlias();
    mFringeWidth = fringe;

    prepareGeometry(mShape, invScale);
    std::vector<PathCache>& paths = getCachedPaths();
    std::vector<PathFlattenPoint>& points = getCachedPoints();
    // Join 2 avoids bevelling every corner; with the limit 2.4 a corner is bevelled only when it
    // turns by more than about 131 degrees.
    calculateJoins(paths, points, aa ? fringe : 0.0f, 2, 2.4f);

    int count = 6;
    // An upper bound per run: a plain point takes 1 fan and 2 strip vertices, a bevelled one at
    // most 2 and 10, and closing the strip takes 2. An anti-aliased square without bevels needs 4
    // + 8 + 2, plus 6 for the quad, so 20.
    for (const PathCache& run : paths) count += aa ? 3 * run.count + 12 * run.nbevel + 2 : run.count;
    allocRange(count);

    const bool convex = paths.size() == 1 && paths[0].convex;
    const float woff = fringe * 0.5f;
    int index = mRange.start;
    for (PathCache& run : paths) {
        PathFlattenPoint* pts = run.count > 0 ? &points[run.first] : nullptr;
        run.fillOffset = index - mRange.start;
        if (!aa) {
            for (int i = 0; i < run.count; i++) index = put(index, pts[i].x, pts[i].y, 0.5f, 1);
        } else if (run.count > 0) {
            PathFlattenPoint* p0 = &pts[run.count - 1];
            for (int i = 0; i < run.count; i++) {
                PathFlattenPoint* p1 = &pts[i];
                if (p1->flags & PathPointBevel) {
                    // On a left turn the fan lies on the inner side, where one miter point
                    // suffices; on other turns the bevel needs a point on each segment's normal.
                    if (p1->flags & PathPointLeft) {
                        index = put(index, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                    } else {
                        index = put(index, p1->x + p0->dy * woff, p1->y - p0->dx * woff, 0.5f, 1);
                        index = put(index, p1->x + p1->dy * woff, p1->y - p1->dx * woff, 0.5f, 1);
                    }
                } else {
                    index = put(index, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                }
                p0 = p1;
            }
        }
        run.fillCount = index - mRange.start - run.fillOffset;

        if (aa && run.count > 0) {
            // The strip must meet the fan, which is shifted by woff, at u 0.5. With a fringe of 1
            // it runs from 1.5 on the left (u 0) to 0.5 on the right (u 1), which gives 0.5 at the
            // fan's edge. A convex fill starts right at that edge, so lw shrinks to 0.5 and lu
            // rises to 0.5.
            float lw = woff + fringe, rw = fringe - woff, lu = 0, ru = 1;
            if (convex) {
                lw = woff;
                lu = 0.5f;
            }
            run.strokeOffset = index - mRange.start;
            const int stripStart = index;
            PathFlattenPoint* p0 = &pts[run.count - 1];
            for (int i = 0; i < run.count; i++) {
                PathFlattenPoint* p1 = &pts[i];
                if (p1->flags & (PathPointBevel | PathPointInnerBevel)) {
                    index = bevelJoins(index, p0, p1, lw, rw, lu, ru, fringe);
                } else {
                    index = put(index, p1->x + p1->dmx * lw, p1->y + p1->dmy * lw, lu, 1);
                    index = put(index, p1->x - p1->dmx * rw, p1->y - p1->dmy * rw, ru, 1);
                }
                p0 = p1;
            }
            std::vector<ShapeBufferVertex>& verts = *getCachedVertices();
            // Repeating the first left and right vertices closes the strip around the contour.
            ShapeBufferVertex a = verts[stripStart];
            ShapeBufferVertex b = verts[stripStart + 1];
            index = put(index, a.x, a.y, lu, 1);
            index = put(index, b.x, b.y, ru, 1);
            run.strokeCount = index - mRange.start - run.strokeOffset;
        } else {
            run.strokeOffset = 0;
            run.strokeCount = 0;
        }
    }

    // The cover quad over the bounds, grown by one unit on every side; it is
    // not part of the bounds itself.
    Rect b = mBounds;
    bool started = mBoundsStarted;
    float x = b.getLeft(), y = b.getTop(), w = b.getSize().x, h = b.getSize().y;
    // The quad has to follow the last run directly, since the painter derives its offset from that
    // run's end. Bounds from (10, 10) to (30, 20) give a quad from (9, 9) to (31, 21).
    index = put(index, x - 1, y + h + 1, 0.5f, 1);
    index = put(index, x + w + 1, y + h + 1, 0.5f, 1);
    index = put(index, x + w + 1, y - 1, 0.5f, 1);
    index = put(index, x - 1, y + h + 1, 0.5f, 1);
    index = put(index, x + w + 1, y - 1, 0.5f, 1);
    index = put(index, x - 1, y - 1, 0.5f, 1);
    // put has widened the bounds by the quad's margin, so the saved values are restored.
    mBounds = b;
    mBoundsStarted = started;
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine
