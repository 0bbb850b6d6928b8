#pragma once
// "VE_EdgeChokerEffect": the layer's alpha eroded by an edge width (the least
// alpha on a circle of that radius, 64 samples) and cut to a clip region;
// set by code only. The width is in full-size pixels, scaled by the preview
// ratio; the clip margins are fractions of the texture.

#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class EdgeChokerEffect : public FullScreenEffect {
public:
    explicit EdgeChokerEffect(RenderLayer* layer);
    EdgeChokerEffect(const EdgeChokerEffect& other) = default;
    ~EdgeChokerEffect() override;

    std::string matchName() const override { return "VE_EdgeChokerEffect"; }
    void loadFromJson(const rapidjson::Value&, Config*) override {}
    bool hasAnimation() override { return true; }

    void setEdgeWidth(float width);
    // Margins at v = 0, at v = 1, at u = 0 and at u = 1.
    void setClip(float bottom, float top, float left, float right);
    float edgeWidth() const { return mEdgeWidth; }

    // Widest edge, in full-size pixels.
    static constexpr float kMaxEdgeWidth = 256;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    float mEdgeWidth = 0;
    float mClip[4] = {0, 0, 0, 0};
};

} // namespace Core
} // namespace ZKVideoEngine
