// The resolution-ratio conversions of matrices and shapes, which lean on the
// layer transform conventions and the vector shapes.

#include "core/RenderSettings.h"

#include "engine/render/TransformManager.h"
#include "shape/Shape.h"

namespace ZKVideoEngine {
namespace Core {

Mat4 RenderSettings::convertByResolutionRatio(const Mat4& m, float width, float height, bool is3D) const {
    const int r = mResolutionRatio;
    if (r == 100) {
        return m;
    }
    const float scale = static_cast<float>(r) / 100.0f;
    if (is3D) {
        Mat4 out = m;
        out[12] *= scale;
        out[13] *= scale;
        out[14] *= scale;
        return out;
    }
    Mat4 flat = TransformManager::ConvertCoordinateFrom3DTo2D(m, width, height);
    flat[12] *= scale;
    flat[13] *= scale;
    flat[14] *= scale;
    return TransformManager::ConvertCoordinateFrom2DTo3D(flat, r * width / 100, r * height / 100);
}

Shape* RenderSettings::convertByResolutionRatio(Shape* shape) const {
    if (shape != nullptr && mResolutionRatio != 100) {
        const float scale = static_cast<float>(mResolutionRatio) / 100.0f;
        shape->scale(scale, scale);
    }
    return shape;
}

} // namespace Core
} // namespace ZKVideoEngine
