#pragma once

#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

#include <cstddef>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Turns a closed convex polygon with per-vertex texture coordinates into a
// thin band along its outline: the polygon pulled in by half the edge width,
// and a triangle strip from the outer to the inner outline whose fourth
// texture component runs from 0 (outside) to 1 (inside). Drawn with that
// component as coverage, the band anti-aliases the polygon's edges.
//
// For a polygon listed clockwise on a y-down screen the inner outline lies
// inside. Non-convex polygons and corners that turn back on themselves are
// not handled specially.
class PolygonEdgeBuilder {
public:
    PolygonEdgeBuilder() = default;

    // The stored width is a hair wider than asked so neighbouring bands meet.
    void setEdgeWidth(float width) { mEdgeWidth = width * 1.01f; }
    float edgeWidth() const { return mEdgeWidth; }

    // Neither buffer is owned; both must outlive the next build().
    void setVertexBuffer(std::vector<Vec2>* vertices) { mVertexBuffer = vertices; }
    void setTextureCoordsBuffer3(std::vector<Vec3>* coords);
    size_t textureCoordSize() const { return mTextureCoordsBuffer ? mTextureCoordsBuffer->size() : 0; }

    void build();
    void clear();

    // Strip of 2 (n + 1) vertices of 6 floats: x, y, u, v, w, coverage.
    const std::vector<float>& result() const { return mResult; }
    const std::vector<Vec2>& innerVertices() const { return mInnerVertices; }
    const std::vector<Vec2>& outerVertices() const { return mOuterVertices; }

private:
    std::vector<Vec2>* mVertexBuffer = nullptr;
    std::vector<Vec3>* mTextureCoordsBuffer = nullptr;
    std::vector<Vec2> mInnerVertices;
    std::vector<Vec2> mOuterVertices;
    std::vector<Vec4> mInnerCoords;
    std::vector<Vec4> mOuterCoords;
    std::vector<float> mResult;
    float mEdgeWidth = 1.0f;
};

} // namespace Core
} // namespace ZKVideoEngine
