#pragma once
// "ADBE Motion Blur": the layer smeared along one direction with jittered
// samples (at most 16 a side), growing the layer by half the smear on every
// side. A row is [direction degrees (0 blurs vertically, 90 across), length
// in full-size pixels (the whole smear)]; row i is frame i.

#include "core/Mat4.h"
#include "core/Vec2i.h"
#include "effects/basic/AreaProjection.h"
#include "effects/basic/EffectRows.h"
#include "engine/render/RenderEffect.h"

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination;

class DirectionalBlurEffect : public RenderEffect {
public:
    // The longest smear a row may ask for, in full-size pixels.
    static constexpr float kMaxLength = 4096;
    // From this smear on, in preview pixels, all 16 taps a side are in use,
    // a pixel or more apart, and each reads its nearest texel: averaged over
    // 33 taps that stays within the tolerance of the filtered reads.
    static constexpr float kNearestBlur = 16;

    explicit DirectionalBlurEffect(RenderLayer* layer);
    DirectionalBlurEffect(const DirectionalBlurEffect& other);
    ~DirectionalBlurEffect() override;

    std::string matchName() const override { return "ADBE Motion Blur"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    bool hasAnimation() override { return mRows.animated(); }
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    long parameterFrame(const TimeUnit& time) const override;

    // Takes the row of a frame of the layer's content as the current values.
    void pickRow(int64_t frame);
    float direction() const { return mDirection; }
    float length() const { return mLength; }

private:
    // The input premultiplied into a copy of `size`, for the smear to read;
    // bordered, the picture fills all but a transparent texel on every side
    // and the copy is read unfiltered.
    GLTexture premultiplied(GLTexture texture, const Vec2i& size, bool bordered);

    EffectRows mRows;
    float mDirection = 0;
    float mLength = 0;
    PassProgram mProgram;
    PassProgram mExact;
    PassProgram mPremultiply;
    PassProgram mBordered;
    PassQuad mCopyQuad{PassQuad::Fan};
    GLRenderDestination* mPremultiplied = nullptr;
    uint32_t mVertexBuffer = 0;
    AreaProjection mProjection;
    Vec2i mWarnedSize;
};

} // namespace Core
} // namespace ZKVideoEngine
