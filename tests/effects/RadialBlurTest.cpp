// "CC Radial Blur": zoom and rotation blurs against a CPU walk along the
// same paths, amount 0 and unknown types giving the input back, and the
// quality held to its range. GL on llvmpipe; pixels compare within 3/255
// (hundreds of bilinear reads summed).

#include "StylizedParams.h"

#include "effects/stylized/CCRadialBlur.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 3;
const int kSize = 32;

// The texel at y-down pixel position p, transparent outside the picture.
void readAt(const Image& in, float px, float py, float out[4]) {
    const float u = px / in.width, v = 1 - py / in.height;
    if (u < 0 || u >= 1 || v < 0 || v >= 1) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    in.sample(u, v, out);
}

Image radialReference(const Image& in, int type, float amount, float quality, float cx, float cy) {
    Image out(in.width, in.height);
    const float blur = -amount;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float c0[4];
            readAt(in, px, py, c0);
            float colour[3] = {c0[0] * c0[3], c0[1] * c0[3], c0[2] * c0[3]};
            float alpha = c0[3], samples = c0[3], samplesA = 1;
            auto add = [&](float sx, float sy, float w) {
                float s[4];
                readAt(in, sx, sy, s);
                for (int k = 0; k < 3; ++k) colour[k] += s[k] * s[3] * w;
                alpha += s[3] * w;
                samples += s[3] * w;
                samplesA += w;
            };
            float step = 1 / std::pow(quality / 100, 1.5f);
            if (type == 1) {
                const float strength = std::fabs(blur) / 200, dx = px - cx, dy = py - cy;
                const float len = std::hypot(dx, dy) * strength;
                step = std::max(std::min(step, len), len / CCRadialBlur::kMaxSamples);
                for (float i = 1; i <= len; i += step) add(px - i / len * dx * strength, py - i / len * dy * strength, 1);
            } else if (type == 5) {
                const float radial = blur * 0.017453292519943f;
                const float curve = std::fabs(std::hypot(px - cx, py - cy) * radial);
                step = std::max(std::min(step, curve), curve / CCRadialBlur::kMaxSamples);
                for (float i = 1; i < curve; i += step) {
                    const float a = radial * i / curve, vx = px - cx, vy = py - cy;
                    add(cx + vx * std::cos(a) - vy * std::sin(a), cy + vx * std::sin(a) + vy * std::cos(a), 1);
                }
            }
            float* o = out.at(x, y);
            for (int k = 0; k < 3; ++k) o[k] = samples > 0 ? colour[k] / samples : 0;
            o[3] = alpha / samplesA;
        }
    }
    return out;
}

std::vector<std::string> blurParams(double type, double amount, double quality, double cx, double cy) {
    using namespace params;
    return {oneD(1, type), oneD(2, amount), oneD(3, quality), twoD(4, cx, cy)};
}

class RadialBlurTest : public GLTest {};

TEST_F(RadialBlurTest, ZoomAndRotationFollowTheirPaths) {
    const Image picture = testPicture(kSize, kSize);
    struct Case {
        const char* what;
        int type;
        float amount, quality, cx, cy;
    };
    const Case kCases[] = {
        {"zoom", 1, 40, 100, 12, 20},
        {"zoom at low quality", 1, 60, 30, 16, 16},
        {"rotation", 5, 30, 100, 16, 10},
        {"rotation turning the other way", 5, -30, 80, 20, 16},
        // Paths far longer than the picture: the samples of a pixel are
        // capped and spread along the path.
        {"zoom far past the picture", 1, 100000, 100, 16, 16},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("CC Radial Blur", blurParams(c.type, c.amount, c.quality, c.cx, c.cy))),
                  nullptr);
        const Image want = radialReference(picture, c.type, c.amount, c.quality, c.cx, c.cy);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), want, kTolerance));
    }
}

TEST_F(RadialBlurTest, NoAmountAndUnknownTypesGiveTheInputBack) {
    const Image picture = testPicture(kSize, kSize);
    for (double type : {1.0, 2.0, 3.0, 5.0, 6.0, 7.0}) {
        SCOPED_TRACE(type);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("CC Radial Blur", blurParams(type, 0, 100, 16, 16))), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, kTolerance));
    }
    for (double type : {4.0, 0.0, 12.0, -3.0}) {
        SCOPED_TRACE(type);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("CC Radial Blur", blurParams(type, 50, 100, 16, 16))), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, kTolerance));
    }
}

// A quality of 10000 used to make the step 1 / 1000 pixel, a million reads
// a pixel; it is clamped to 100 (and 0 to 1), logged once.
TEST_F(RadialBlurTest, QualityIsClampedAndLogged) {
    const Image picture = testPicture(kSize, kSize);
    for (double quality : {10000.0, 0.0}) {
        SCOPED_TRACE(quality);
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        auto* blur = dynamic_cast<CCRadialBlur*>(
            scene.addEffect(layer, params::record("CC Radial Blur", blurParams(1, 40, quality, 12, 20))));
        ASSERT_NE(blur, nullptr);
        Pixels out = drawChecked(scene, 0);
        drawChecked(scene, 1);
        EXPECT_EQ(log.count("quality"), 1u);
        const float clamped = quality > 100 ? 100.f : 1.f;
        EXPECT_EQ(blur->quality(), clamped);
        EXPECT_TRUE(imageNear(out, radialReference(picture, 1, 40, clamped, 12, 20), kTolerance));
    }
}

TEST_F(RadialBlurTest, ATypeChangeRebuildsOnlyAtTheChange) {
    EffectScene scene(kSize, kSize);
    const Image picture = testPicture(kSize, kSize);
    RenderAVLayer* layer = scene.layer(picture);
    auto* blur = dynamic_cast<CCRadialBlur*>(scene.addEffect(
        layer, params::record("CC Radial Blur", {params::oneDFrames(1, 0, {1, 1, 5, 5}), params::oneD(2, 30),
                                                 params::oneD(3, 100), params::twoD(4, 16, 16)})));
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(imageNear(drawChecked(scene, 1), radialReference(picture, 1, 30, 100, 16, 16), kTolerance));
    EXPECT_TRUE(imageNear(drawChecked(scene, 3), radialReference(picture, 5, 30, 100, 16, 16), kTolerance));
    EXPECT_EQ(blur->type(), 5);
}

} // namespace
} // namespace zktest
