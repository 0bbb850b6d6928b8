#pragma once
// "VIDEOCOPILOT VCReflect": a floor reflection. The layer's picture is
// mirrored across a floor line, fades with its distance from the floor, can
// be tinted, made transparent, sheared along the floor and blurred more the
// further it lies from the floor; the picture itself is drawn over it in one
// of three blend styles. The layer grows to hold picture and reflection.
// "data" is 16 numbers (floor x, y, angle, distance %, falloff, skew, r, g,
// b, a, alpha %, blur type, blur amount, blur offset %, blur falloff, blend
// style) or the name of a data file of per-frame tables keyed by
// "floor_pos", "angle", "distance", "falloff", "skew", "color", "alpha",
// "blur_type", "blur_amount", "blur_offset", "blur_falloff", "blend_style".

#include "core/Color.h"
#include "core/Mat4.h"
#include "core/Rect.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "effects/basic/AreaProjection.h"
#include "effects/basic/KeyedTrack.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "engine/render/RenderEffect.h"

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class GLRenderDestination;

class Reflect : public RenderEffect {
public:
    enum class BlurType { One = 1, Two = 2 };
    enum class BlendStyle { OwnSide = 1, Over = 2, ReflectionOnly = 3 };

    // The largest side the layer may be grown to.
    static constexpr float kMaxAreaSide = 16384;
    // Smears of kReducedFrom preview pixels and more blur at half size,
    // twice as long at quarter size, over kReducedLevels sizes. With the
    // second pass, which smears along the floor as far and so averages away
    // what a reduced size drops across, from kReducedFromTwoPasses on and
    // over kReducedLevelsTwoPasses sizes (down to a 32nd).
    static constexpr int kReducedLevels = 2;
    static constexpr float kReducedFrom = 80;
    static constexpr int kReducedLevelsTwoPasses = 5;
    static constexpr float kReducedFromTwoPasses = 24;
    // How much nearer the floor, preview pixels, the half size is drawn
    // than it is shown (twice that for the quarter size).
    static constexpr float kReducedMargin = 8;

    explicit Reflect(RenderLayer* layer);
    Reflect(const Reflect& other);
    ~Reflect() override;

    std::string matchName() const override { return "VIDEOCOPILOT VCReflect"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    // With the blur on, the draw clears its own destination to the blur's
    // transparent white itself before drawing into it.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0 && parent() && mHasQuad && blurOn(); }

    void setFloorPosition(const Vec2& p) { mFloor = p; }
    void setAngle(float v) { mAngle = v; }
    void setDistance(float v) { mDistance = v; }
    void setFalloff(float v) { mFalloff = v; }
    void setSkew(float v) { mSkew = v; }
    void setTintColor(const Color& c) { mTint = c; }
    void setAlpha(float v) { mAlpha = v; }
    void setBlurType(BlurType t) { mBlurType = static_cast<int>(t); }
    void setBlurAmount(float v) { mBlurAmount = v; }
    void setBlurOffset(float v) { mBlurOffset = v; }
    void setBlurFalloff(float v) { mBlurFalloff = v; }
    void setBlendStyle(BlendStyle s) { mBlendStyle = static_cast<int>(s); }

    // The area of picture and reflection, content pixels.
    const Rect& bounds() const { return mBounds; }
    float maxDistance() const { return mMaxDistance; }

private:
    void computeVertex(const LayerSizeExtendData& data);
    bool blurOn() const { return mBlurAmount > 0.01f && mBlurFalloff < 0.99f; }
    // The blur's own destination, as large as the effect's, made or resized and pushed.
    GLRenderDestination* pushOwnSized(GLFrameBufferManager* buffers, GLRenderDestination*& destination);
    static GLRenderDestination* pushSized(GLFrameBufferManager* buffers, GLRenderDestination*& destination,
                                          const Vec2i& size);
    // How much longer the smear is a preview pixel further from the floor;
    // the distance from the floor where it reaches `length`.
    float smearSlope(float maxDist) const;
    float distanceOfLength(float length, float maxDist) const;

    bool mAnimated = false;
    bool mDirty = true;
    Vec2 mFloor;
    float mAngle = 0;
    float mDistance = 100;
    float mFalloff = 0.5f;
    float mSkew = 0;
    Color mTint{1, 1, 1, 1};
    float mAlpha = 100;
    int mBlurType = 1;
    float mBlurAmount = 0;
    float mBlurOffset = 0;
    float mBlurFalloff = 0;
    int mBlendStyle = 1;

    KeyedTrack<Vec2> mFloorTrack;
    KeyedTrack<float> mAngleTrack, mDistanceTrack, mFalloffTrack, mSkewTrack, mAlphaTrack;
    KeyedTrack<Color> mColorTrack;
    KeyedTrack<int> mBlurTypeTrack, mBlendStyleTrack;
    KeyedTrack<float> mBlurAmountTrack, mBlurOffsetTrack, mBlurFalloffTrack;

    float mMaxDistance = 0;
    float mSourceQuad[16] = {};
    float mReflectedQuad[16] = {};
    bool mHasQuad = false;
    Rect mBounds;
    Rect mInputLayout;
    Vec2i mContentSize;
    float mBuiltRatio = 0;
    AreaProjection mProjection;

    // Read whenever a program is (re)built.
    enum class Program { Reflection, Blur, FastBlur, Show, Source, FastReflection, FastSource, SourceCopy };
    static ShaderSource programSource(Program program);

    PassProgram mReflection{[] { return programSource(Program::Reflection); }};
    PassProgram mBlur{[] { return programSource(Program::Blur); }};
    PassProgram mFastBlur{[] { return programSource(Program::FastBlur); }};
    PassProgram mShow{[] { return programSource(Program::Show); }};
    PassProgram mSource{[] { return programSource(Program::Source); }};
    PassProgram mFastReflection{[] { return programSource(Program::FastReflection); }};
    PassProgram mFastSource{[] { return programSource(Program::FastSource); }};
    PassProgram mSourceCopy{[] { return programSource(Program::SourceCopy); }};
    uint32_t mQuadBuffer = 0;
    PassQuad mFullScreen{PassQuad::Fan};
    GLRenderDestination* mBlurA = nullptr;
    GLRenderDestination* mBlurB = nullptr;
    GLRenderDestination* mReducedFirst[kReducedLevelsTwoPasses] = {};
    GLRenderDestination* mReducedSecond[kReducedLevelsTwoPasses] = {};
    GLRenderDestination* mReducedReflection = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
