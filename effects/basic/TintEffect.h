#pragma once
// "ADBE Tint": the luminance mapped onto a ramp from a black colour to a
// white colour, mixed with the input by an amount (1 = the full tint). A row
// is [black r, g, b, a, white r, g, b, a, amount]; alpha is kept.

#include "core/Color.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class TintEffect : public FullScreenEffect {
public:
    explicit TintEffect(RenderLayer* layer);
    TintEffect(const TintEffect& other) = default;
    ~TintEffect() override;

    std::string matchName() const override { return "ADBE Tint"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    Color mBlack{0, 0, 0, 1};
    Color mWhite{1, 1, 1, 1};
    float mAmount = 1;
};

} // namespace Core
} // namespace ZKVideoEngine
