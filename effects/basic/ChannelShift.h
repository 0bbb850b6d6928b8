#pragma once
// "VE_Channel_Shift": red, green and blue each read through a transform of
// their own (a displacement along an angle, whose sign per channel the
// order picks, and a scale about the layer centre) and pushed toward white
// or black; alpha unshifted; displaced channels wrap around the edges.
// "data" is [order, angle, distance, red, green, blue scale %, red, green,
// blue lightness %], or the name of a data file of keyed tracks
// {"order", "angle", "distance", "scale", "lightness"}, each track
// {"index": first frame, "value": [...]}.

#include "core/Affine.h"
#include "core/Vec2i.h"
#include "core/Vec3.h"
#include "effects/basic/KeyedTrack.h"
#include "effects/basic/FullScreenEffect.h"

#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class ChannelShift : public FullScreenEffect {
public:
    explicit ChannelShift(RenderLayer* layer);
    ChannelShift(const ChannelShift& other);
    ~ChannelShift() override;

    std::string matchName() const override { return "VE_Channel_Shift"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }

    // The three channel transforms for a view of that size, in preview pixels.
    void composeTransform(const Vec2i& viewSize);
    const Affine& redTransform() const { return mRed; }
    const Affine& greenTransform() const { return mGreen; }
    const Affine& blueTransform() const { return mBlue; }
    int order() const { return mOrder; }
    float angle() const { return mAngle; }
    float distance() const { return mDistance; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void loadTracks(const rapidjson::Value& root);

    bool mAnimated = false;
    int mOrder = 1;
    float mAngle = 0;
    float mDistance = 0;
    Vec3 mChannelScale{1, 1, 1};
    Vec3 mLightness{0, 0, 0};
    KeyedTrack<float> mAngleTrack;
    KeyedTrack<float> mDistanceTrack;
    KeyedTrack<Vec3> mScaleTrack;
    KeyedTrack<Vec3> mLightnessTrack;
    Affine mRed, mGreen, mBlue;
};

} // namespace Core
} // namespace ZKVideoEngine
