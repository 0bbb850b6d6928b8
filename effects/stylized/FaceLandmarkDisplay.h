#pragma once
// "VE_Face_Landmark_Display": the picture as it is, with the 68 landmarks
// of one face drawn on it as black points, to check the landmarks the host
// supplies. Landmarks are in pixels of the picture at preview size, origin
// at the top left.

#include "core/Mat4.h"
#include "core/Vec2i.h"
#include "effects/basic/AreaProjection.h"
#include "engine/render/RenderEffect.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FullScreenRenderPass;

class FaceLandmarkDisplay : public RenderEffect {
public:
    static constexpr size_t kPoints = 68;

    explicit FaceLandmarkDisplay(RenderLayer* layer);
    FaceLandmarkDisplay(const FaceLandmarkDisplay& other);
    FaceLandmarkDisplay& operator=(const FaceLandmarkDisplay&) = delete;
    ~FaceLandmarkDisplay() override;

    std::string matchName() const override { return "VE_Face_Landmark_Display"; }
    void loadFromJson(const rapidjson::Value&, Config*) override {}
    bool hasAnimation() override { return false; }
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

    void updateLandmark(const float* points, unsigned long count);
    void setPointSize(float size) { mPointSize = size; }
    float pointSize() const { return mPointSize; }
    // The points drawn: the face's 68, fewer when fewer were given.
    size_t pointCount() const;

private:
    ShaderSource pointSource() const;

    std::vector<float> mLandmarks;
    float mPointSize = 5;
    FullScreenRenderPass* mCopy;
    PassProgram mPoints{[this] { return pointSource(); }};
    uint32_t mBuffer = 0;
    AreaProjection mProjection;
};

} // namespace Core
} // namespace ZKVideoEngine
