#pragma once
// "VE_Transition_Kit": a two-picture transition placed on one layer. The
// layer's own picture goes out and another layer's source picture comes in,
// each placed by its own move, scale and rotation with a shake drawn from a
// fixed noise table, through a lens distortion with chromatic aberration and
// a colour treatment, cross-faded by the progress, in one full-screen pass.
// The noise needs no state, so any frame can be drawn in any order.

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/stylized/GeneralEffectBase.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class TransitionKit : public GeneralEffectBase {
public:
    // 0: out and back; any other value: one way.
    typedef int ActionMode;

    explicit TransitionKit(RenderLayer* layer);
    TransitionKit(const TransitionKit& other);
    TransitionKit& operator=(const TransitionKit&) = delete;
    ~TransitionKit() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    // count noise values of step index, each within +-amplitude.
    static void GetDstValueForIndex(unsigned index, float* out, int count, float amplitude);
    // The noise at a time, blended between its two steps.
    static void GetResultForFrame(float seconds, float* out, int count, float amplitude, float frequency);
    static float ActionProgress(float x, ActionMode mode);
    // The noise table: the first 10,021 decimal digits of pi, from the 3 on.
    static const std::string& noiseTable();
    // The same as text (TransitionKitNoise.cpp).
    static const char kNoiseTable[];

    // which: +1 the outgoing picture, -1 the incoming one. out maps view
    // pixels to the picture's pixels.
    void makeTransform(const TimeUnit& time, float which, const Vec2& size, Affine& out);

    float progress() const { return mProgress; }
    int layerMode() const { return mLayerMode; }

    // Parameter indices read; 4, 14, 15, 21, 22, 26 and 27 are not.
    static constexpr int kMaxParam = 33;

private:
    void loadParams();
    ShaderSource shaderSource() const;
    Vec2 referenceSize() const;

    GeneralEffectParam1* mParams[kMaxParam + 1] = {};
    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Fan};

    std::string mLayerId;
    int mLayerMode = 0;
    int mProgramLayerMode = 0;
    float mProgress = 0;
    Vec2 mAnchor;            // pixels of the reference size
    Vec2 mAnchorNormalised;  // fraction of it
    Vec2 mMove;
    int mMoveMode = 0;
    Vec2 mScaleChange;
    int mScaleMode = 0;
    float mRotation = 0;
    int mRotationMode = 0;
    float mShakeMove = 0;     // pixels of the reference size
    float mShakeMoveNormalised = 0;
    float mShakeRotation = 0;
    float mShakeScale = 0;
    float mShakeFrequency = 0;
    bool mLinkedShake = false;
    float mLens = 0;
    float mChromatic = 0;
    int mLensMode = 0;
    Color mTintColor;
    float mTintAmount = 0;
    float mHue = 0;
    float mSaturation = 0;
    float mBrightness = 0;
    float mContrast = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
