#pragma once
// "VE_Hue_And_Saturation": the hue turned in the YIQ plane by an angle in
// degrees, then the saturation scaled about the luminance. A row is
// [hue, saturation]; alpha is kept.

#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class HueAndSaturationEffect : public FullScreenEffect {
public:
    explicit HueAndSaturationEffect(RenderLayer* layer);
    HueAndSaturationEffect(const HueAndSaturationEffect& other) = default;
    ~HueAndSaturationEffect() override;

    std::string matchName() const override { return "VE_Hue_And_Saturation"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    float hue() const { return mHue; }
    float saturation() const { return mSaturation; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    // Without data the hue stays where it is.
    float mHue = 0;
    float mSaturation = 1;
};

} // namespace Core
} // namespace ZKVideoEngine
