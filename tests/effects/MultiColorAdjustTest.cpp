// "VE_Multi_Color_Adjust": the value table and its clamps, programs holding
// only the adjustments present, each adjustment and a pair of them against
// a CPU reference, and the levels step at the end of its range. GL on
// llvmpipe; pixels compare within 2/255.

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/stylized/MultiColorAdjustEffect.h"

#include <cmath>
#include <functional>

using namespace ZKVideoEngine::Core;
using MCA = ZKVideoEngine::Core::MultiColorAdjustEffect;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 16;

void temperatureColour(float T, float out[3]) {
    const bool warm = T <= 6500;
    const double m0[3] = {warm ? 0 : 1745.0425298314172, warm ? -2902.1955373783176 : 1216.6168361476490,
                          -8257.7997278925690};
    const double m1[3] = {warm ? 0 : -2666.3474220535695, warm ? 1669.5803561666639 : -2173.1012343082230,
                          2575.2827530017594};
    const double m2[3] = {warm ? 1 : 0.55995389139931482, warm ? 1.3302673723350029 : 0.70381203140554553,
                          1.8993753891711275};
    const float t = std::min(std::max(T, 1000.f), 40000.f);
    for (int k = 0; k < 3; ++k) {
        const float c = std::min(std::max(float(m0[k] / (t + m1[k]) + m2[k]), 0.f), 1.f);
        out[k] = c + (1 - c) * (1 - smoothstep(0, 1000, T));
    }
}

// One adjustment of a pixel, from the formulas; n holds the left, right,
// top and bottom neighbours for sharpness.
void adjust(MCA::Settings s, float v, float* c, const float* n[4]) {
    switch (s) {
    case MCA::Brightness:
        for (int k = 0; k < 3; ++k) c[k] += v;
        break;
    case MCA::Contrast:
        for (int k = 0; k < 3; ++k) c[k] = (c[k] - 0.5f) * (1 + v) + 0.5f;
        break;
    case MCA::Saturation: {
        const float g = reference::luminance(c);
        for (int k = 0; k < 3; ++k) c[k] = g + (c[k] - g) * (1 + v);
        break;
    }
    case MCA::Sharpness:
        for (int k = 0; k < 3; ++k)
            c[k] = c[k] * (1 + 6 * v) - (n[0][k] + n[1][k] + n[2][k] + n[3][k]) * 1.5f * v;
        break;
    case MCA::Highlights:
    case MCA::Shadows: {
        const float h = s == MCA::Highlights ? 1 - v : 1, sh = s == MCA::Shadows ? v : 0;
        for (int k = 0; k < 3; ++k) c[k] = std::min(std::max(c[k] + sh, 0.f) / std::max(h + sh, 1 / 255.f), 1.f);
        break;
    }
    case MCA::Exposure:
        for (int k = 0; k < 3; ++k) c[k] *= std::pow(2.f, 2 * v);
        break;
    case MCA::Hue: {
        const float Y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        float I = 0.595716f * c[0] - 0.274453f * c[1] - 0.321263f * c[2];
        float Q = 0.211456f * c[0] - 0.522591f * c[1] + 0.31135f * c[2];
        const float hue = std::atan2(Q, I) - v * 360 * 0.017453292f, chroma = std::hypot(I, Q);
        I = chroma * std::cos(hue);
        Q = chroma * std::sin(hue);
        c[0] = Y + 0.9563f * I + 0.6210f * Q;
        c[1] = Y - 0.2721f * I - 0.6474f * Q;
        c[2] = Y - 1.1070f * I + 1.7046f * Q;
        break;
    }
    case MCA::ColorTemperature: {
        float tint[3];
        temperatureColour((1 - v) * 6550, tint);
        const float L[3] = {0.2126f, 0.7152f, 0.0722f};
        float t[3], lin = 0, lout = 0;
        for (int k = 0; k < 3; ++k) {
            t[k] = c[k] * tint[k];
            lin += c[k] * L[k];
            lout += t[k] * L[k];
        }
        for (int k = 0; k < 3; ++k) c[k] = t[k] * lin / std::max(lout, 1e-5f);
        break;
    }
    default: {
        const int k = s == MCA::RedChannel ? 0 : s == MCA::GreenChannel ? 1 : 2;
        c[k] += ((v >= 0 ? 1.f : 0.f) - c[k]) * std::fabs(v);
        break;
    }
    }
}

Image adjustReference(const Image& in, MCA::Settings s, float v) {
    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float* n[4] = {in.clamped(x - 1, y), in.clamped(x + 1, y), in.clamped(x, y - 1), in.clamped(x, y + 1)};
            adjust(s, v, out.at(x, y), n);
        }
    }
    return out;
}

// A picture with partial alpha in its lower half.
Image picture() {
    Image img = testPicture(kSize, kSize);
    for (int y = kSize / 2; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) img.at(x, y)[3] = 0.6f;
    return img;
}

class MultiColorAdjustTest : public GLTest {};

TEST(MultiColorAdjust, ValuesAreClampedAndPresenceDecidesTheProgram) {
    MCA effect(static_cast<RenderLayer*>(nullptr));
    EXPECT_EQ(MCA::GetValueRangeForSetting(MCA::Contrast), Vec2(-1, 1));
    EXPECT_EQ(MCA::GetValueRangeForSetting(static_cast<MCA::Settings>(3)), Vec2(0, 0));
    EXPECT_FALSE(effect.isValid());
    effect.setValueForSetting(MCA::Brightness, 5);
    EXPECT_EQ(effect.getValueForSetting(MCA::Brightness), 1.f);
    effect.setValueForSetting(MCA::Exposure, 0);
    EXPECT_EQ(effect.generatedSettings(), MCA::Brightness);
    // A value too small to count is compiled in but does not make the effect valid.
    effect.setValueForSetting(MCA::Brightness, 0);
    effect.setValueForSetting(MCA::Hue, 1e-7f);
    EXPECT_EQ(effect.generatedSettings(), MCA::Hue);
    EXPECT_EQ(effect.validSettings(), MCA::None);
    EXPECT_FALSE(effect.isValid());
    effect.setValueForSetting(static_cast<MCA::Settings>(4096), 1);
    effect.setValueForSetting(static_cast<MCA::Settings>(3), 1);
    EXPECT_EQ(effect.generatedSettings(), MCA::Hue);
    // Only highlights present: both uniforms of the levels step.
    effect.setValueForSetting(MCA::Highlights, 0.3f);
    EXPECT_EQ(effect.generatedSettings(), MCA::Hue | MCA::Highlights | MCA::Shadows);
    const std::string fragment = effect.generatedFragment();
    EXPECT_NE(fragment.find("hueAdjust"), std::string::npos);
    EXPECT_NE(fragment.find("uniform float shadows"), std::string::npos);
    for (const char* absent : {"brightness", "contrast", "saturation", "exposure", "cct", "channel", "leftCoords"})
        EXPECT_EQ(fragment.find(absent), std::string::npos) << absent;
    MCA copy(effect);
    EXPECT_EQ(copy.getValueForSetting(MCA::Highlights), 0.3f);
}

TEST_F(MultiColorAdjustTest, EachAdjustmentMatchesItsReference) {
    const Image in = picture();
    struct Case {
        MCA::Settings setting;
        float value;
    };
    const Case kCases[] = {
        {MCA::Brightness, 0.2f},     {MCA::Contrast, 0.5f},      {MCA::Contrast, -0.6f},
        {MCA::Saturation, -0.8f},    {MCA::Saturation, 0.7f},    {MCA::Sharpness, 0.4f},
        {MCA::Highlights, 0.3f},     {MCA::Shadows, 0.25f},      {MCA::Exposure, 1.0f},
        {MCA::Exposure, -0.5f},      {MCA::Hue, 0.5f},           {MCA::Hue, 0.2f},
        {MCA::ColorTemperature, -1}, {MCA::ColorTemperature, 0.6f},
        // 0 kelvin: the fade to white below 1000 K, once written with its
        // edges reversed (undefined in GLSL ES), now with them in order.
        {MCA::ColorTemperature, 1}, {MCA::RedChannel, 0.5f},
        {MCA::GreenChannel, -0.7f},  {MCA::BlueChannel, 1.0f},
        // Highlights at the end of their range with no shadows: the levels
        // range is empty and used to divide by zero; now a threshold.
        {MCA::Highlights, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.setting) + " = " + std::to_string(c.value));
        EffectScene scene(kSize, kSize);
        auto* effect = dynamic_cast<MCA*>(scene.addEffect(scene.layer(in), R"({"name":"VE_Multi_Color_Adjust"})"));
        ASSERT_NE(effect, nullptr);
        effect->setValueForSetting(c.setting, c.value);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), adjustReference(in, c.setting, c.value), kTolerance));
    }
}

TEST_F(MultiColorAdjustTest, AdjustmentsRunInTheirOrderAndValueChangesNeedNoRebuild) {
    const Image in = picture();
    EffectScene scene(kSize, kSize);
    auto* effect = dynamic_cast<MCA*>(scene.addEffect(scene.layer(in), R"({"name":"VE_Multi_Color_Adjust"})"));
    ASSERT_NE(effect, nullptr);
    // Nothing set: the layer skips the effect and shows the picture.
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), in, kTolerance));
    // Contrast runs after brightness whatever order they were set in.
    effect->setValueForSetting(MCA::Contrast, 0.5f);
    effect->setValueForSetting(MCA::Brightness, 0.1f);
    EXPECT_TRUE(imageNear(drawChecked(scene, 0),
                          adjustReference(adjustReference(in, MCA::Brightness, 0.1f), MCA::Contrast, 0.5f), kTolerance));
    effect->setValueForSetting(MCA::Brightness, 0.3f);
    EXPECT_TRUE(imageNear(drawChecked(scene, 1),
                          adjustReference(adjustReference(in, MCA::Brightness, 0.3f), MCA::Contrast, 0.5f), kTolerance));
}

} // namespace
} // namespace zktest
