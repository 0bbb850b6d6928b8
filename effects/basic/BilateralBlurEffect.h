#pragma once
// "VE_Bilateral_Blur": an edge-keeping blur. Each pixel becomes the mean of
// a square window of neighbours, weighted by a spatial Gaussian (sigma 10
// px) of the offset times a Gaussian (sigma 0.1) of the colour distance to
// the centre. The window is one number per frame, in full-size pixels; the
// window and the spatial sigma are scaled by the preview ratio. The window is
// drawn as its separable approximation (see SeparableBilateral.h): the input
// copied, a row of taps across the copy into an intermediate picture, then a
// column down both.

#include "effects/basic/EffectRows.h"
#include "core/Vec2.h"
#include "effects/basic/FullScreenEffect.h"
#include "effects/basic/SeparableBilateral.h"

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
    // Its last pass (or the copy of a one-pixel window) covers the frame,
    // blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }

    void setBlurScale(float value);
    float blurScale() const { return mBlurScale; }
    // The window drawn now, in preview pixels, within the fixed maximum.
    int windowSize() const;
    // Taps on each side of the centre the window draws: (window - 1) / 2,
    // rounded down to an odd window.
    static int halfWindow(int windowSize);

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

    // Largest window, in preview pixels: the pass reads the square of it
    // for every pixel.
    static constexpr int kMaxWindow = 15;
    static constexpr float kSpatialSigma = 10;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    // The input's size in preview pixels: the taps are one of its pixels apart.
    Vec2 viewSize() const;

    // The input's copy and the pass across it, at the size drawn.
    SeparableBilateral::Pictures mPictures;
    EffectRows mRows;
    float mBlurScale = 0;
    // What the program was generated for.
    int mBuiltWindow = -1;
    float mBuiltSigma = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
