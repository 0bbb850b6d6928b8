#pragma once
// "VE_Contrast": contrast about mid-grey, then a brightness shift. A row is
// [contrast, brightness in percent]; alpha is kept.

#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class ContrastEffect : public FullScreenEffect {
public:
    explicit ContrastEffect(RenderLayer* layer);
    ContrastEffect(const ContrastEffect& other) = default;
    ~ContrastEffect() override;

    std::string matchName() const override { return "VE_Contrast"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    float contrast() const { return mContrast; }
    float brightness() const { return mBrightness; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    float mContrast = 1;
    // Without data the picture stays as it is: no brightness shift.
    float mBrightness = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
