#pragma once
// "VE_Super_Mosaic": the layer as a mosaic of square or triangular blocks,
// each filled with the colour at its centre; larger blocks may appear at
// random, and blocks may vanish at random (dissolve) or along a wipe
// (linear, radial in, radial out) with an optional noisy feather. "data" is
// 13 values inline (shape, size, ratio, size randomness %, size level, size
// seed, dissolve %, dissolve seed, transition, progress %, feather,
// direction degrees, use alpha) or a data file of per-frame tables.

#include "core/Vec2i.h"
#include "effects/basic/KeyedTrack.h"
#include "effects/stylized/MosaicShaderManager.h"
#include "engine/render/PassQuad.h"
#include "engine/render/RenderEffect.h"

#include <cstdint>
#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// The wipe's start corner and measuring diagonal for an angle in degrees,
// wrapped into [0, 360); a non-finite angle sets neither uniform.
void CalculateLineTransitionCorner(GLShader* shader, float angleDegrees, const Vec2i& size,
                                   const std::string& startName, const std::string& cornerName);
// An angle in degrees moved into [0, 360); non-finite angles stay as they are.
float wrapDegrees(float degrees);
// The quadrant rule itself: false for an angle outside [0, 360).
bool lineTransitionCorner(float angleDegrees, const Vec2i& size, float start[2], float corner[4]);

class SuperMosaic : public RenderEffect {
public:
    // Limits on what a template may ask for.
    static constexpr int kMaxBlockSize = 4096;
    static constexpr int kMaxSizeLevel = 5;
    static constexpr int kMaxFeather = 4096;

    explicit SuperMosaic(RenderLayer* layer);
    SuperMosaic(const SuperMosaic& other);
    ~SuperMosaic() override;

    std::string matchName() const override { return "VE_Super_Mosaic"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }

    const MosaicRenderParam& key() const { return mKey; }
    size_t programCount() const { return mShaders.size(); }
    int size() const { return mSize; }
    float ratio() const { return mRatio; }
    int sizeLevel() const { return mSizeLevel; }

private:
    void sanitise();

    int mShapeType = 1;
    int mTransitionType = 1;
    int mUseAlpha = 1;
    int mSize = 10;
    float mRatio = 1;
    float mSizeRandom = 0;
    int mSizeLevel = 1;
    int mSizeSeed = 0;
    float mDissolve = 0;
    int mDissolveSeed = 0;
    float mProgress = 0;
    int mFeather = 0;
    float mDirection = 0;

    std::map<int64_t, int> mShapeMap, mTransitionMap, mUseAlphaMap;
    KeyedTrack<int> mSizeTrack, mSizeLevelTrack, mSizeSeedTrack, mDissolveSeedTrack, mFeatherTrack;
    KeyedTrack<float> mRatioTrack, mSizeRandomTrack, mDissolveTrack, mProgressTrack, mDirectionTrack;

    MosaicRenderParam mKey;
    MosaicShaderManager mShaders;
    PassQuad mQuad{PassQuad::Fan};
    bool mAnimated = false;
};

} // namespace Core
} // namespace ZKVideoEngine
