#pragma once
// "ADBE Remove Color Matting": takes a matte colour out of pixels that were
// premultiplied against it. A row is [matte r, g, b, a]; alpha is kept.

#include "core/Color.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class RemoveColorMatteEffect : public FullScreenEffect {
public:
    explicit RemoveColorMatteEffect(RenderLayer* layer);
    RemoveColorMatteEffect(const RemoveColorMatteEffect& other) = default;
    ~RemoveColorMatteEffect() override;

    std::string matchName() const override { return "ADBE Remove Color Matting"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    Color mMatte{0, 0, 0, 1};
};

} // namespace Core
} // namespace ZKVideoEngine
