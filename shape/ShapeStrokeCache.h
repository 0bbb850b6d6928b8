#pragma once

#include "shape/ShapeCache.h"

namespace ZKVideoEngine {
namespace Core {

// Stroke geometry: one triangle strip per run with joins (miter, bevel,
// round) and, for open runs, caps (butt, square, round).
class ShapeStrokeCache : public ShapeCache {
public:
    explicit ShapeStrokeCache(DrawableShape* drawable) : ShapeCache(drawable) {}

    bool cacheShape(bool force) override;

    int buttCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d, float fringe);
    int buttCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d, float fringe);
    int squareCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d, float fringe);
    int squareCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, float d, float fringe);
    int roundCapStartS(int index, PathFlattenPoint* p, float dx, float dy, float w, int ncap);
    int roundCapEndS(int index, PathFlattenPoint* p, float dx, float dy, float w, int ncap);
    int roundJoinS(int index, PathFlattenPoint* p0, PathFlattenPoint* p1, float lw, float rw, float lu, float ru,
                   int ncap);
    // Divisions of an arc of radius r so that it stays within tol of the circle.
    static int hvCurveDivsS(float r, float arc, float tol);
};

} // namespace Core
} // namespace ZKVideoEngine
