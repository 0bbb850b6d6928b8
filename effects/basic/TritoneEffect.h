#pragma once
// "ADBE Tritone": the luminance mapped onto shadows, midtones and highlights
// colours, blended with the input (the blend is the input's share: 1 keeps
// the input). A row is [shadows r, g, b, a, midtones ..., highlights ...,
// blend]; alpha is kept.

#include "core/Color.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class TritoneEffect : public FullScreenEffect {
public:
    explicit TritoneEffect(RenderLayer* layer);
    TritoneEffect(const TritoneEffect& other) = default;
    ~TritoneEffect() override;

    std::string matchName() const override { return "ADBE Tritone"; }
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
    Color mShadows{0, 0, 0, 1};
    Color mMidtones{0.5f, 0.5f, 0.5f, 1};
    Color mHighlights{1, 1, 1, 1};
    float mBlend = 1;
};

} // namespace Core
} // namespace ZKVideoEngine
