#pragma once
// "VE_Gaussian_Blur": a separable Gaussian blur whose strength, sigma, is
// given in full-size pixels (one per frame in the rows, or fixed by code).
// Sigma is scaled by the preview ratio and rounded; its kernel is generated
// as GLSL and drawn in two passes, vertical into an intermediate destination
// and horizontal into the destination bound when it draws; large sigmas blur
// at a reduced size and are read back up. With a tint the
// output is the tint's colour over the blurred alpha. Besides template
// layers, layer styles and the edit model make it directly, also stand-alone.

#include "core/Color.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "effects/basic/EffectRows.h"
#include "engine/render/RenderEffect.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination;

class GaussianBlurEffect : public RenderEffect {
public:
    explicit GaussianBlurEffect(RenderLayer* layer);
    GaussianBlurEffect(RenderManager* renderer, bool useNewDestination);
    GaussianBlurEffect(const GaussianBlurEffect& other);
    GaussianBlurEffect& operator=(const GaussianBlurEffect&) = delete;
    ~GaussianBlurEffect() override;

    std::string matchName() const override { return "VE_Gaussian_Blur"; }
    // Its last pass covers the frame, blending off, at every size, once
    // there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    bool hasAnimation() override { return mRows.animated(); }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

    // One more per-frame sigma, in full-size pixels.
    void addAnimation(float size);
    // A fixed sigma in full-size pixels.
    void setBlurScale(float pixels);
    // Sets sigma (rounded, not scaled) and its radius; answers the distance
    // at which the kernel's outermost weight reaches 1/256 of the peak.
    float calculateSampleRadiusAndSigmaFromPixel(float pixels);
    // A colour that is not nil makes the output that colour over the blurred alpha.
    void setColor(const Color& color);

    std::string getVertexFunction() const;
    std::string getFragmentFunction() const;
    int64_t sampleRadius() const { return mSampleRadius; }
    // Whether the next draw generates the program anew.
    bool programStale() const { return mProgram.stale(); }
    float sigma() const { return mSigma; }

    // Preview sigmas from here up blur at half size: a 2 x 2 premultiplied
    // mean, the kernel halved, a bilinear read back up; from the second at
    // quarter size (a second 2 x 2 mean). Whole-frame drawing keeps the
    // full-size passes.
    static constexpr float kHalfSizeSigma = 8;
    static constexpr float kQuarterSizeSigma = 48;
    // The size the last draw blurred at: 1 full, 2 half, 4 quarter.
    int lastReduction() const { return mLastReduction; }

private:
    void update(float pixels);
    void drawReduced(GLTexture texture, float flip, const Vec2i& full, int factor);

    // The helper passes' programs, and the kernel built at a reduced size;
    // read whenever a program is (re)built.
    enum class Helper { Premultiply, Mean, Downsample, Upsample };
    static ShaderSource helperSource(Helper helper);
    ShaderSource reducedSource(int factor) const;

    PassProgram mProgram{[this] { return ShaderSource{getVertexFunction(), getFragmentFunction()}; }};
    PassProgram mPremultiply{[] { return helperSource(Helper::Premultiply); }};
    PassProgram mHalfProgram{[this] { return reducedSource(2); }};
    PassProgram mQuarterProgram{[this] { return reducedSource(4); }};
    PassProgram mMean{[] { return helperSource(Helper::Mean); }};
    PassProgram mDownsample{[] { return helperSource(Helper::Downsample); }};
    PassProgram mUpsample{[] { return helperSource(Helper::Upsample); }};
    // The half-size mean, later the finished half-size blur; the one-way blur.
    GLRenderDestination* mHalfDown = nullptr;
    GLRenderDestination* mHalfAcross = nullptr;
    GLRenderDestination* mQuarterDown = nullptr;
    GLRenderDestination* mQuarterAcross = nullptr;
    int mLastReduction = 1;
    PassQuad mQuad{PassQuad::Fan};
    EffectRows mRows;
    // The input premultiplied, then blurred one way.
    GLRenderDestination* mPremultiplied = nullptr;
    GLRenderDestination* mIntermediate = nullptr;
    Color mTint;
    // A new effect blurs with sigma 2 over 4 taps until a size is set.
    int64_t mSampleRadius = 4;
    float mSigma = 2;
    // The full-size sigma setBlurScale gave; negative when none was given.
    float mFixedSize = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
