/*
 * Turns each non-empty path of a shape into a run of points, the runs being ranges over one shared
 * point list. flattenPath opens a run, feeds it line ends and subdivided curves through addPoint,
 * then records winding and closure on that newest run. A second pass drops a repeated closing
 * point and reverses runs whose signed area disagrees with their winding. Results accumulate over
 * calls until clear.
 */
#include "shape/FlattenShape.h"

#include <algorithm>
#include <cmath>

#include "shape/Line.h"
#include "shape/Path.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kPointTolerance = 1e-6f;

bool samePoint(float x1, float y1, float x2, float y2) {
    return Vec2::equalWithTolerance(x1, y1, x2, y2, kPointTolerance);
}

} // namespace

FlattenShape::FlattenShape() : mPrecision(0.25f) {}

FlattenShape::~FlattenShape() {}

void FlattenShape::flatten(Shape* shape, float factor) { flattenPath(shape, factor); }

void FlattenShape::clear() {
    mPoints.clear();
    mPaths.clear();
}

void FlattenShape::addPath() {
    PathCache run = {};
    // Runs are index ranges, so a run's points must all be added before the next run is opened.
    run.first = static_cast<int>(mPoints.size());
    run.winding = Path2DirectionOuter;
    mPaths.push_back(run);
}

void FlattenShape::addPoint(Vec2 p, int flags) {
    if (mPaths.empty()) return;
    PathCache& run = mPaths.back();
    // Only a repeat within the current run merges: the first point of a run
    // that starts where the previous one ended belongs to the new run.
    if (run.count > 0 && !mPoints.empty()) {
        PathFlattenPoint& last = mPoints.back();
        if (samePoint(last.x, last.y, p.x, p.y)) {
            // The merged point keeps the flags of both, so a corner landing on a smooth curve
            // point stays a corner.
            last.flags |= flags;
            return;
        }
    }
    PathFlattenPoint pt = {};
    pt.x = p.x;
    pt.y = p.y;
    pt.flags = flags;
    mPoints.push_back(pt);
    run.count++;
}

void FlattenShape::pathWinding(int winding) {
    if (!mPaths.empty()) mPaths.back().winding = winding;
}

void FlattenShape::closePath() {
    if (!mPaths.empty()) mPaths.back().closed = true;
}

void FlattenShape::flattenPath(Shape* shape, float factor) {
    if (shape == nullptr || shape->getPaths().empty()) return;
    // Runs from earlier calls were trimmed and oriented then; the second pass starts after them.
    const size_t firstNewRun = mPaths.size();
    for (Path* path : shape->getPaths()) {
        if (path->segments.empty()) continue;
        addPath();
        addPoint(path->segments.front()->startPoint(), PathPointCorner);
        for (Line* seg : path->segments) {
            std::vector<Vec2>& p = *seg->getPoints();
            switch (seg->getOrder()) {
            case 1:
                addPoint(seg->lastPoint(), PathPointCorner);
                break;
            case 2:
                tesselateBezierS(p[0], p[1], p[2], 0, PathPointCorner, factor);
                break;
            default:
                tesselateBezierS(p[0], p[1], p[2], p[3], 0, PathPointCorner, factor);
                break;
            }
        }
        pathWinding(path->direction);
        if (path->isClosed()) closePath();
    }
    for (size_t i = firstNewRun; i < mPaths.size(); i++) {
        PathCache& run = mPaths[i];
        if (run.count > 1) {
            const PathFlattenPoint& p0 = mPoints[run.first + run.count - 1];
            const PathFlattenPoint& p1 = mPoints[run.first];
            if (samePoint(p0.x, p0.y, p1.x, p1.y)) {
                // The repeated point stays in the list but outside the run, so the first index of
                // later runs remains right. A square that returns to its start has five points and
                // keeps a count of 4.
                run.count--;
                run.closed = true;
            }
        }
        // Fewer than three points have no orientation. The test ignores closed, so open runs are
        // turned too.
        if (run.count > 2) {
            float area = polyAreaS(run.first, run.count);
            if ((run.winding == Path2DirectionOuter && area < 0) || (run.winding == Path2DirectionHole && area > 0)) {
                polyReverseS(run.first, run.count);
            }
        }
    }
}

void FlattenShape::tesselateBezierS(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4, int depth, int flags, float factor) {
    if (depth > 10) return;
    float dx = p4.x - p1.x, dy = p4.y - p1.y;
    float d2 = std::fabs((p2.x - p4.x) * dy - (p2.y - p4.y) * dx);
    float d3 = std::fabs((p3.x - p4.x) * dy - (p3.y - p4.y) * dx);
    // d2 and d3 are the control points' distances from the chord, times its length; comparing
    // squares avoids a root and a division. With precision 0.25 and factor 1 the two distances
    // must sum to less than 0.5. The strict comparison makes a curve whose ends coincide split
    // rather than count as flat.
    if ((d2 + d3) * (d2 + d3) < mPrecision * factor * (dx * dx + dy * dy)) {
        addPoint(p4, flags);
        return;
    }
    Vec2 p12 = (p1 + p2) * 0.5f;
    Vec2 p23 = (p2 + p3) * 0.5f;
    Vec2 p34 = (p3 + p4) * 0.5f;
    Vec2 p123 = (p12 + p23) * 0.5f;
    Vec2 p234 = (p23 + p34) * 0.5f;
    Vec2 p1234 = (p123 + p234) * 0.5f;
    // This half ends inside the curve, so its end gets no flags; the caller's flags follow the
    // second half to the real end.
    tesselateBezierS(p1, p12, p123, p1234, depth + 1, 0, factor);
    tesselateBezierS(p1234, p234, p34, p4, depth + 1, flags, factor);
}

void FlattenShape::tesselateBezierS(Vec2 p1, Vec2 p2, Vec2 p3, int depth, int flags, float factor) {
    if (depth > 10) return;
    float dx = p3.x - p1.x, dy = p3.y - p1.y;
    float e = (p2.x - p3.x) * dy - dx * (p2.y - p3.y);
    if (e * e < mPrecision * factor * (dx * dx + dy * dy)) {
        addPoint(p3, flags);
        return;
    }
    Vec2 p12 = (p1 + p2) * 0.5f;
    Vec2 p23 = (p2 + p3) * 0.5f;
    Vec2 m = (p12 + p23) * 0.5f;
    tesselateBezierS(p1, p12, m, depth + 1, 0, factor);
    tesselateBezierS(m, p23, p3, depth + 1, flags, factor);
}

float FlattenShape::polyAreaS(int first, int count) const {
    if (count < 3) return 0;
    const PathFlattenPoint& a = mPoints[first];
    float area = 0;
    for (int i = 2; i < count; i++) {
        const PathFlattenPoint& b = mPoints[first + i - 1];
        const PathFlattenPoint& c = mPoints[first + i];
        // Twice the signed area of one triangle in a fan around the first point. For (0,0), (1,0),
        // (1,1) the area is -0.5, so flattenPath reverses such an outer run.
        area += (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
    }
    return area * 0.5f;
}

void FlattenShape::polyReverseS(int first, int count) {
    for (int i = 0, j = count - 1; i < j; i++, j--) std::swap(mPoints[first + i], mPoints[first + j]);
}

} // namespace Core
} // namespace ZKVideoEngine
