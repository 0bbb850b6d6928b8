#pragma once

#include "core/Mat4.h"
#include "engine/render/RenderNullLayer.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

// A null layer with a perspective projection. Its GL world transforms are
// camera views; the composition uses the inverse of one as the view of its
// 3D layers. The film follows the composition's size.
class RenderCameraLayer : public RenderNullLayer {
public:
    explicit RenderCameraLayer(RenderComp* comp);
    RenderCameraLayer(const RenderCameraLayer& other);
    ~RenderCameraLayer() override;

    void prepareForFrame(const TimeUnit& time) override;
    // The layer keys, then "focal": a number, or a data file holding one
    // focal length per composition frame.
    void loadFromJson(const rapidjson::Value& value, Config* config) override;

    void setFilmSize(int width, int height, bool update);
    int getFilmWidth() const { return mFilmWidth; }
    int getFilmHeight() const { return mFilmHeight; }
    float getAspect() const { return mAspect; }
    float getFov() const { return mFov; }
    float getNear() const { return mNear; }
    float getFar() const { return mFar; }
    const Mat4& getProjectionMatrix() const { return mProjection; }
    const std::vector<float>& focalLengths() const { return mFocalLengths; }
    // How often the projection was rebuilt: the per-frame path rebuilds only
    // when the film or the focal length changes.
    unsigned long projectionBuilds() const { return mProjectionBuilds; }

    void setFov(float degrees, bool update);
    void setAspect(float aspect, bool update);
    void setNearFar(float nearPlane, float farPlane, bool update);
    void setFocalLength(float focalLength, bool update);
    float getFocalLength() const;
    void updateProjectionMatrix();

private:
    void setAspectFromFilm();

    Mat4 mProjection;
    float mFov = 45.0f;
    float mNear = 1.0f;
    float mFar = 200000.0f;
    float mAspect = 1.7777778f;
    int mFilmWidth = 1920;
    int mFilmHeight = 1080;
    std::vector<float> mFocalLengths;
    float mCurrentFocalLength = 0;
    unsigned long mProjectionBuilds = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
