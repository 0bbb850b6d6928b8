#pragma once
// "VE_Bilateral_Blur": an edge-keeping blur. Each pixel becomes the mean of
// a square window of neighbours, weighted by a spatial Gaussian (sigma 10
// px) of the offset times a Gaussian (sigma 0.1) of the colour distance to
// the centre. The window is one number per frame, in full-size pixels; the
// window and the spatial sigma are scaled by the preview ratio, and the
// program is generated for each window with the spatial kernel baked in.

#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

// 0.39894 exp(-x^2 / (2 sigma^2)) / sigma.
float normpdf(float x, float sigma);

class BilateralBlurEffect : public FullScreenEffect {
public:
    explicit BilateralBlurEffect(RenderLayer* layer);
    BilateralBlurEffect(const BilateralBlurEffect& other);
    ~BilateralBlurEffect() override;

    std::string matchName() const override { return "VE_Bilateral_Blur"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    void setBlurScale(float value);
    float blurScale() const { return mBlurScale; }
    // The fragment text of a window of kernelSize pixels (made odd, 2k + 1)
    // with that spatial sigma; 0 copies the input.
    static std::string fragmentFor(int kernelSize, float sigma);
    // The window drawn now, in preview pixels, within the fixed maximum.
    int windowSize() const;

    // Largest window, in preview pixels: the pass reads the square of it
    // for every pixel.
    static constexpr int kMaxWindow = 15;
    static constexpr float kSpatialSigma = 10;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    float mBlurScale = 0;
    // What the program was generated for.
    int mBuiltWindow = -1;
    float mBuiltSigma = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
