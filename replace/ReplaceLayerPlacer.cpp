/*
 * Turns a point of the composition into a pose in the space of the layer's parent and writes it as
 * the layer's whole transform.
 */
#include "replace/ReplaceLayerPlacer.h"

#include "core/Euler.h"
#include "core/Mat4.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/TransformManager.h"

namespace ZKVideoEngine {
namespace Core {

void ReplaceLayerPlacer::placeAt(RenderLayer* layer, const Vec2& point) {
    if (!layer) return;
    // Stays the identity for a layer without a parent, so the point is used as it is.
    Mat4 parent(true);
    if (RenderLayer* linked = layer->linkedLayer()) {
        const long frame = static_cast<long>(layer->layerInPoint().frame(false));
        parent = linked->is3D() && !layer->is3D() ? linked->getWorldAETransformNoCollapse2d(frame, false)
                                                   : linked->getWorldAETransformNoCollapse(frame, false);
    }
    Mat4 inverse(true);
    // A parent squashed to nothing has no inverse: place in its space as is.
    if (!parent.getInverse(inverse)) inverse = Mat4(true);
    Mat4 translation(true);
    translation.setTranslate(point.x, point.y, 0);
    // With a parent moved by (100, 50) and scaled by 2, the point (300, 250) gives position (100,
    // 100) and scale 0.5, which cancels the parent's scale.
    const Mat4 pose = inverse * translation;

    Vec3 position;
    Vec3 scale;
    Quaternion rotation;
    pose.decompose(position, rotation, scale);
    Euler angles;
    angles.setWithQuaternion(rotation, 0);
    // Layer rotations are in degrees; the decomposition gives radians.
    const Vec3 degrees(angles.x * kRadToDeg, angles.y * kRadToDeg, angles.z * kRadToDeg);

    // Old keyframes must go first, or they would still move the layer at other times.
    layer->transformManager()->clear();
    layer->setTransformAtTime(Vec3(0, 0, 0), position, degrees, scale, 0);
}

} // namespace Core
} // namespace ZKVideoEngine
