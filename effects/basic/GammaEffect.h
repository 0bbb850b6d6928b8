#pragma once
// "VE_Gamma": every colour channel raised to the power of the gamma (the
// exponent is the gamma itself). A row is one number; alpha is kept.

#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class GammaEffect : public FullScreenEffect {
public:
    explicit GammaEffect(RenderLayer* layer);
    GammaEffect(const GammaEffect& other) = default;
    ~GammaEffect() override;

    std::string matchName() const override { return "VE_Gamma"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    float gamma() const { return mGamma; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    float mGamma = 1;
};

} // namespace Core
} // namespace ZKVideoEngine
