/*
 * Holds the level values as five vectors with one component per channel, the form in which the
 * pass takes them. Values last from one setter call to the next, and neither effect data nor time
 * changes them.
 */
#pragma once
// "VE_Level_Adjustment": levels per channel (input range, middle as the
// gamma, output range), set by code only; alpha is kept.

#include "core/Vec3.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class LevelAdjustment : public FullScreenEffect {
public:
    explicit LevelAdjustment(RenderLayer* layer);
    LevelAdjustment(const LevelAdjustment& other) = default;
    ~LevelAdjustment() override;

    std::string matchName() const override { return "VE_Level_Adjustment"; }
    // One full-screen pass, blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    // Ignores the effect data, so a load leaves whatever the setters stored.
    void loadFromJson(const rapidjson::Value&, Config*) override {}
    bool hasAnimation() override { return false; }

    void setRed(float inMin, float middle, float inMax, float outMin, float outMax);
    void setGreen(float inMin, float middle, float inMax, float outMin, float outMax);
    void setBlue(float inMin, float middle, float inMax, float outMin, float outMax);
    // The three-argument forms also put the output range back to 0 to 1, overwriting an earlier
    // one.
    void setRed(float inMin, float middle, float inMax) { setRed(inMin, middle, inMax, 0, 1); }
    void setGreen(float inMin, float middle, float inMax) { setGreen(inMin, middle, inMax, 0, 1); }
    void setBlue(float inMin, float middle, float inMax) { setBlue(inMin, middle, inMax, 0, 1); }
    void set(float inMin, float middle, float inMax, float outMin, float outMax);
    void set(float inMin, float middle, float inMax) { set(inMin, middle, inMax, 0, 1); }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void setChannel(int channel, float inMin, float middle, float inMax, float outMin, float outMax);

    // The defaults change nothing within 0 to 1: the range maps to itself and the exponent is 1 /
    // 1.
    Vec3 mMinimum{0, 0, 0};
    Vec3 mMiddle{1, 1, 1};
    Vec3 mMaximum{1, 1, 1};
    Vec3 mMinOutput{0, 0, 0};
    Vec3 mMaxOutput{1, 1, 1};
};

} // namespace Core
} // namespace ZKVideoEngine
