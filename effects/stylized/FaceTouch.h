#pragma once
// "VE_Face_Touch", the beauty filter: skin is smoothed with a bilateral
// blur where a pixel's hue is near the skin hue, then the picture is
// whitened, reddened and tinted pink by stages that are compiled in only
// while they are on (a value of at least 1). Parameters: 1 blur amount
// (kernel size, 0 .. 30), 2 skin colour range, 3 whiten, 4 redden, 5
// pinking (0 .. 100); code drives the same settings through the setters.
// The bilateral square is drawn in its separable form (SeparableBilateral.h):
// the picture copied, a pass across the copy, then the column down both in
// the main pass. The programs are rebuilt only when the kernel size or the
// set of stages changes.

#include "effects/basic/SeparableBilateral.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

#include <functional>

namespace ZKVideoEngine {
namespace Core {

class FaceTouch : public GeneralFullScreenEffect {
public:
    explicit FaceTouch(RenderLayer* layer);
    FaceTouch(const FaceTouch& other);
    ~FaceTouch() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    void setBlurAmount(float value);
    void setWhiten(float value);
    void setRedden(float value);
    void setPinking(float value);
    void setSkinColorRange(float value);
    void setSkinHue(float value);
    float getBlurAmount() const { return mBlurAmount; }
    float getSkinColorRange() const { return mSkinColorRange; }
    float getWhiten() const { return mWhiten; }
    float getRedden() const { return mRedden; }
    float getPinking() const { return mPinking; }
    float getSkinHue() const { return mSkinHue; }
    bool whitenOn() const { return mWhitenOn; }
    bool reddenOn() const { return mReddenOn; }
    bool pinkingOn() const { return mPinkingOn; }
    bool needsRebuild() const { return mRebuild; }

    static float normpdf(float x, float sigma);
    // The generated fragment text for the current settings.
    std::string generatedShader() const { return fragmentShader(); }

    static constexpr float kMaxBlurAmount = 30;
    // Of the spatial weights, in preview pixels.
    static constexpr float kSpatialSigma = 10;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;
    PassTextures extraTextures(GLTexture input, const TimeUnit& time) override;

private:
    void loadParams();
    void rebuild();
    // Switches a stage by its value; a change asks for a rebuild.
    void setStage(bool& on, float value);

    // The input's copy and the pass across it, at the size drawn.
    SeparableBilateral::Pictures mPictures;
    // Whether this draw bound the pictures' sampling, to undo after it.
    bool mBound = false;
    GeneralEffectParam1* mParams[5] = {};
    float mBlurAmount = 9;
    float mSkinColorRange = 10;
    float mWhiten = 30;
    float mRedden = 0;
    float mPinking = 0;
    float mSkinHue = 0.05f;
    bool mWhitenOn = true;
    bool mReddenOn = false;
    bool mPinkingOn = false;
    bool mRebuild = true;
};

} // namespace Core
} // namespace ZKVideoEngine
