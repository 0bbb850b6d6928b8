#pragma once
// "ADBE Venetian Blinds": hides the layer in parallel stripes. Completion
// (percent) hides that share of every stripe, the stripes run in a
// direction (degrees) with a width (full-size pixels); the feather is
// accepted and held. "data" is [completion, direction, width, feather], or
// a data file with a track per property ({"index", "value"}). The pass only
// scales the input's alpha; stripes narrower than a pixel are drawn one
// pixel wide.

#include "core/Vec2i.h"
#include "effects/basic/FullScreenEffect.h"
#include "effects/stylized/FrameTrack.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// Sets the two uniforms that anchor the stripes for a direction and a size:
// the start point and the two corners of the line the stripes mirror about.
void CalculateCorner(GLShader* shader, float angle, const Vec2i& size, const std::string& startPointName,
                     const std::string& cornerName);

class VenetianBlindsEffect : public FullScreenEffect {
public:
    explicit VenetianBlindsEffect(RenderLayer* layer);
    VenetianBlindsEffect(const VenetianBlindsEffect& other) = default;
    ~VenetianBlindsEffect() override;

    std::string matchName() const override { return "ADBE Venetian Blinds"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }

    float completion() const { return mCompletion; }
    float direction() const { return mDirection; }
    float stripeWidth() const { return mWidth; }
    float feather() const { return mFeather; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    enum Property { Completion, Direction, Width, Feather, PropertyCount };
    void setValue(int property, float value);

    bool mAnimated = false;
    FrameTrack mTracks[PropertyCount];
    float mCompletion = 0;
    float mDirection = 0;
    float mWidth = 0;
    float mFeather = 0;
    bool mLoggedWidth = false;
};

} // namespace Core
} // namespace ZKVideoEngine
