#pragma once
// The projection of an effect that places vertices in the pixels of its
// drawing area (y down, the origin at the area's centre): an orthographic
// matrix over the area, made again only when the area's size changes.

#include "core/Mat4.h"
#include "core/Vec2i.h"

namespace ZKVideoEngine {
namespace Core {

class AreaProjection {
public:
    const Mat4& of(const Vec2i& size) {
        if (size != mSize) {
            const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
            mMatrix.setOrtho(-w / 2, w / 2, h / 2, -h / 2, -1, 100);
            mSize = size;
        }
        return mMatrix;
    }
    // The next use makes the matrix anew.
    void forget() { mSize = Vec2i(); }

private:
    Mat4 mMatrix;
    Vec2i mSize;
};

} // namespace Core
} // namespace ZKVideoEngine
