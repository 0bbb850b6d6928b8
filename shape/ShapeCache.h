#pragma once

#include <vector>

#include "core/Range.h"
#include "core/Rect.h"
#include "shape/FlattenShape.h"
#include "shape/ShapeBufferVertex.h"

namespace ZKVideoEngine {
namespace Core {

class DrawableShape;
class Shape;

// What the fill and stroke geometry share: the flattening of the drawable's
// shape, segment directions, join classification and bevel vertices, and the
// cache's range in the drawable's vertex buffer.
class ShapeCache {
public:
    // The fringe width in pixels; scaled by the drawable's inverse scale.
    static float mInitFringeWidth;

    explicit ShapeCache(DrawableShape* drawable);
    virtual ~ShapeCache();

    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // Rebuilds the geometry; the base builds nothing.
    virtual bool cacheShape(bool force);

    std::vector<PathFlattenPoint>& getCachedPoints() { return mFlattener->getPoints(); }
    std::vector<PathCache>& getCachedPaths() { return mFlattener->getPaths(); }
    std::vector<ShapeBufferVertex>* getCachedVertices();
    Range* getRange() { return &mRange; }
    const Rect& getBounds() const { return mBounds; }
    void setBounds(const Rect& r) { mBounds = r; }
    float getFringeWidth() const { return mFringeWidth; }
    float getStrokeWidth() const { return mStrokeWidth; }

    void calculateCachedPathLengths();
    void calculateJoins(std::vector<PathCache>& paths, std::vector<PathFlattenPoint>& points, float w, int lineJoin,
                        float miterLimit);
    void chooseBevel(int bevel, PathFlattenPoint* p0, PathFlattenPoint* p1, float w, float* x0, float* y0,
                     float* x1, float* y1);
    int bevelJoins(int index, PathFlattenPoint* p0, PathFlattenPoint* p1, float lw, float rw, float lu, float ru,
                   float fringe);

protected:
    // Flattens the drawable's shape afresh and gives back the old range.
    void prepareGeometry(Shape* shape, float factor);
    void allocRange(int count);
    // Writes one vertex at index (inside the range only) and grows the bounds.
    int put(int index, float x, float y, float u, float v);
    int rangeEnd() const { return mRange.start + mRange.end; }

    Shape* mShape;
    DrawableShape* mDrawable;
    float mFringeWidth;
    float mStrokeWidth;
    FlattenShape* mFlattener;
    Range mRange;
    Rect mBounds;
    bool mBoundsStarted;
};

} // namespace Core
} // namespace ZKVideoEngine
