#pragma once
// "VE_Vignette": the layer blended toward a colour with the distance from a
// centre, between a start and an end distance (percent of the texture).
// A row is [centre x, y in content pixels, colour r, g, b, a, start, end]
// and optionally [..., centre u, v as fractions of the content], which then
// decide the centre; a row without them keeps the fractions of the row
// before. The centre stays on the same point of the content when effects
// before it grow the layer.

#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class VignetteEffect : public FullScreenEffect {
public:
    explicit VignetteEffect(RenderLayer* layer);
    VignetteEffect(const VignetteEffect& other) = default;
    ~VignetteEffect() override;

    std::string matchName() const override { return "VE_Vignette"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    const Vec2& centre() const { return mCentre; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    Vec2 mCentre;
    Vec2 mPixelCentre;
    Color mColor;
    // Without data the fall-off runs from half the texture to all of it.
    float mStart = 50;
    float mEnd = 100;
};

} // namespace Core
} // namespace ZKVideoEngine
