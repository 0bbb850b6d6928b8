/*
 * Offsets each polygon corner both ways along its bisector and joins the two outlines into one
 * closed triangle strip. Inputs are borrowed pointers, read anew by each build(), which leaves the
 * result empty when they do not fit together.
 */
#include "engine/render/PolygonEdgeBuilder.h"

namespace ZKVideoEngine {
namespace Core {

void PolygonEdgeBuilder::setTextureCoordsBuffer3(std::vector<Vec3>* coords) {
    mTextureCoordsBuffer = coords;
    mInnerCoords.clear();
    mOuterCoords.clear();
}

void PolygonEdgeBuilder::clear() {
    mInnerVertices.clear();
    mOuterVertices.clear();
    mInnerCoords.clear();
    mOuterCoords.clear();
    mResult.clear();
}

void PolygonEdgeBuilder::build() {
    clear();
    // Written as a negated comparison so that a NaN width is refused too.
    if (!(mEdgeWidth > 2e-6f)) return;
    if (!mVertexBuffer || !mTextureCoordsBuffer) return;
    const std::vector<Vec2>& polygon = *mVertexBuffer;
    const std::vector<Vec3>& coords = *mTextureCoordsBuffer;
    const size_t n = polygon.size();
    if (coords.empty() || n != coords.size() || n < 3) return;

    mInnerVertices.reserve(n);
    mOuterVertices.reserve(n);
    mInnerCoords.reserve(n);
    mOuterCoords.reserve(n);
    const float half = mEdgeWidth * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& current = polygon[i];
        // The neighbours wrap around, so the polygon must not repeat its first point at the end.
        const Vec2& previous = polygon[i == 0 ? n - 1 : i - 1];
        const Vec2& next = polygon[i + 1 == n ? 0 : i + 1];
        Vec2 d1 = current - previous;
        Vec2 d2 = next - current;
        d1.normalize();
        d2.normalize();
        Vec2 nrm1(-d1.y, d1.x);
        Vec2 nrm2(-d2.y, d2.x);
        // Moving along the bisector by half / cos keeps the band equally wide
        // along both edges of the corner.
        Vec2 m = nrm1 + nrm2;
        m.normalize();
        float t = m.dot(nrm2);
        // At the corner (0, 0) between (0, 10) and (10, 0), the normals are (1, 0) and (0, 1) and
        // t is about 0.707. With half = 1 the offset is (1, 1), one unit from either edge.
        Vec2 offset = m * (half / t);
        mInnerVertices.push_back(current + offset);
        mOuterVertices.push_back(current - offset);
        mInnerCoords.push_back(Vec4(coords[i], 1.0f));
        mOuterCoords.push_back(Vec4(coords[i], 0.0f));
    }

    mResult.reserve((n + 1) * 2 * 6);
    // One step more than there are corners: the last repeats the first pair and closes the band. A
    // square gives 10 vertices.
    for (size_t k = 0; k <= n; ++k) {
        size_t i = k == n ? 0 : k;
        const Vec2& o = mOuterVertices[i];
        const Vec4& oc = mOuterCoords[i];
        const Vec2& in = mInnerVertices[i];
        const Vec4& ic = mInnerCoords[i];
        mResult.insert(mResult.end(), {o.x, o.y, oc.x, oc.y, oc.z, oc.w});
        mResult.insert(mResult.end(), {in.x, in.y, ic.x, ic.y, ic.z, ic.w});
    }
}

} // namespace Core
} // namespace ZKVideoEngine
