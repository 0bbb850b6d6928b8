#pragma once

#include <vector>

#include "core/Vec2.h"
#include "shape/PathCache.h"
#include "shape/PathFlattenPoint.h"

namespace ZKVideoEngine {
namespace Core {

class Shape;

// Turns a shape into polylines: one run per path, curves subdivided until
// flat within the precision, runs oriented to their path's winding role.
class FlattenShape {
public:
    FlattenShape();
    virtual ~FlattenShape();

    void setFlattenPercision(float precision) { mPrecision = precision; }
    float getFlattenPercision() const { return mPrecision; }
    // Appends the shape's runs; a larger factor flattens more coarsely.
    void flatten(Shape* shape, float factor);
    void flattenPath(Shape* shape, float factor);
    void clear();

    std::vector<PathFlattenPoint>& getPoints() { return mPoints; }
    std::vector<PathCache>& getPaths() { return mPaths; }

    void addPath();
    void addPoint(Vec2 p, int flags);
    void tesselateBezierS(Vec2 p1, Vec2 p2, Vec2 p3, int depth, int flags, float factor);
    void tesselateBezierS(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4, int depth, int flags, float factor);
    float polyAreaS(int first, int count) const;
    void polyReverseS(int first, int count);
    void pathWinding(int winding);
    void closePath();

private:
    float mPrecision;
    std::vector<PathFlattenPoint> mPoints;
    std::vector<PathCache> mPaths;
};

} // namespace Core
} // namespace ZKVideoEngine
