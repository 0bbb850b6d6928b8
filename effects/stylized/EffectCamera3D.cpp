/*
 * Builds the matrices that place effect geometry in perspective, through a private camera whose
 * film size and focal length can change without touching the composition's camera. viewProjection
 * supplies projection times view and model places the shape; both need the same ratio, which
 * ratioOf gives, or shape and lens disagree in scale.
 */
#include "effects/stylized/EffectCamera3D.h"

#include "core/Euler.h"
#include "core/Quaternion.h"
#include "core/RenderSettings.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

EffectCamera3D::EffectCamera3D(RenderComp* comp) : mCamera(new RenderCameraLayer(comp)) {
    mCamera->setNearFar(1, 200000, false);
}

EffectCamera3D::~EffectCamera3D() {
    delete mCamera;
}

float EffectCamera3D::ratioOf(const RenderEffect& effect) {
    RenderManager* manager = effect.manager();
    return manager ? manager->getSettings()->convertByResolutionRatio(1.0f) : 1.0f;
}

Mat4 EffectCamera3D::viewProjection(RenderComp* comp, int filmWidth, int filmHeight, float ratio) {
    RenderCameraLayer* camera = comp ? comp->cameraLayer() : nullptr;
    mCamera->setFilmSize(filmWidth, filmHeight, false);
    // Without a composition camera the private camera keeps the focal length it had before.
    if (camera) mCamera->setFocalLength(camera->getFocalLength() * ratio, false);
    mCamera->updateProjectionMatrix();
    Mat4 view;
    // No camera, or a world transform that cannot be inverted, gives an identity view.
    if (!camera || !camera->getCurrentWorldTransform(true).getInverse(view)) view = Mat4::identity();
    Mat4 out;
    Mat4::mult(mCamera->getProjectionMatrix(), view, out);
    return out;
}

Mat4 EffectCamera3D::model(const Vec3& position, const Vec3& degrees, const Vec3& scale, float ratio) {
    const float k = 0.017453292f;
    Quaternion q;
    q.setWithEuler(Euler(degrees.x * k, degrees.y * k, degrees.z * k, Euler::XYZ));
    Mat4 m;
    // At ratio 0.5 a position of 200 becomes 100 and a scale of 1 becomes 0.5.
    m.compose(Vec3(position.x * ratio, position.y * ratio, position.z * ratio), q,
              Vec3(scale.x * ratio, scale.y * ratio, scale.z * ratio));
    return m;
}

} // namespace Core
} // namespace ZKVideoEngine
