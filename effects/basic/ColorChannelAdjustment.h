#pragma once
// "VE_Color_Channel_Adjustment": each colour channel pushed toward 1 (a
// positive push) or toward 0 (a negative one) by a fraction, then the
// saturation scaled about the luminance. A row is [push r, g, b, saturation];
// alpha is kept.

#include "core/Vec3.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class ColorChannelAdjustment : public FullScreenEffect {
public:
    explicit ColorChannelAdjustment(RenderLayer* layer);
    ColorChannelAdjustment(const ColorChannelAdjustment& other) = default;
    ~ColorChannelAdjustment() override;

    std::string matchName() const override { return "VE_Color_Channel_Adjustment"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    void setSaturation(float saturation) { mSaturation = saturation; }
    void setChannel(const Vec3& push) { mChannel = push; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    Vec3 mChannel;
    float mSaturation = 1;
};

} // namespace Core
} // namespace ZKVideoEngine
