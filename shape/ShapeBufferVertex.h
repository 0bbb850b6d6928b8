#pragma once

namespace ZKVideoEngine {
namespace Core {

// One vertex of the shape geometry: position (x, y, 0) and texture
// coordinate (u, v, 1). u carries the across-the-edge coverage, v the
// along-the-edge coverage of butt caps.
struct ShapeBufferVertex {
    float x;
    float y;
    float z;
    float u;
    float v;
    float w;
};

inline void SetVertex(ShapeBufferVertex* vtx, float x, float y, float u, float v) {
    vtx->x = x;
    vtx->y = y;
    vtx->z = 0;
    vtx->u = u;
    vtx->v = v;
    vtx->w = 1;
}

} // namespace Core
} // namespace ZKVideoEngine
