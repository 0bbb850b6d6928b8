#pragma once
// The perspective camera of the 3D-shape effects (drum, box): a camera of
// its own with the composition camera's focal length and view, over a film
// of the size the effect draws at. Geometry is given at full size; the
// model is scaled by the preview ratio and so is the focal length, so a
// preview draws the full-size picture scaled.

#include "core/Mat4.h"
#include "core/Vec3.h"

namespace ZKVideoEngine {
namespace Core {

class RenderCameraLayer;
class RenderComp;
class RenderEffect;

class EffectCamera3D {
public:
    explicit EffectCamera3D(RenderComp* comp);
    ~EffectCamera3D();
    EffectCamera3D(const EffectCamera3D&) = delete;
    EffectCamera3D& operator=(const EffectCamera3D&) = delete;

    // Projection x view for a film of filmWidth x filmHeight preview pixels;
    // ratio is the preview ratio the film was scaled by.
    Mat4 viewProjection(RenderComp* comp, int filmWidth, int filmHeight, float ratio);
    // compose(position, rotation in degrees XYZ, scale), all scaled by ratio.
    static Mat4 model(const Vec3& position, const Vec3& degrees, const Vec3& scale, float ratio);
    // The preview ratio of the effect's renderer, 1 without one.
    static float ratioOf(const RenderEffect& effect);

private:
    RenderCameraLayer* mCamera;
};

} // namespace Core
} // namespace ZKVideoEngine
