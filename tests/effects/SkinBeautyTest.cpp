// "VE_Face_Touch": the setters' clamps and rebuild requests, the identity
// settings, and skin smoothed by the bilateral blur (its separable form, which
// ApproximateBlurTest holds near the square) and whitened against a CPU reference while a pixel of another hue is only whitened. GL on
// llvmpipe; pixels compare within 2/255.

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/stylized/FaceTouch.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 24;

// Skin-coloured squares of two brightnesses on the left, blue on the right.
Image skinPicture() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const float k = ((x / 3 + y / 3) % 2) ? 1.0f : 0.9f;
            if (x < 16) {
                p[0] = 0.8f * k;
                p[1] = 0.5f * k;
                p[2] = 0.3f * k;
            } else {
                p[0] = 0.2f;
                p[1] = 0.3f;
                p[2] = 0.9f;
            }
            p[3] = 1;
        }
    }
    return img;
}

float hue(const float* c) {
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]}), d = mx - mn;
    if (d <= 0) return 0;
    float h = mx == c[0] ? (c[1] - c[2]) / d : mx == c[1] ? 2 + (c[2] - c[0]) / d : 4 + (c[0] - c[1]) / d;
    h /= 6;
    return h < 0 ? h + 1 : h;
}

Image beautyReference(const Image& in, int blur, float whiten, float range, float skinHue) {
    const Image blurred = blur > 0 ? reference::bilateralSeparable(in, 2 * ((blur - 1) / 2) + 1, 10) : in;
    return reference::perPixel(in, [&](const float* c, float* o) {
        const size_t i = static_cast<size_t>(c - in.rgba.data());
        // The distance between two hues is the shorter way round the circle.
        const float apart = std::fabs(hue(c) - skinHue);
        const float d = std::min(apart, 1 - apart);
        const float skin = 1 - smoothstep(range - 0.01f, range, d / 0.5f);
        const float* src = skin > 0 ? &blurred.rgba[i] : c;
        const float L = 0.299f * src[0] + 0.587f * src[1] + 0.114f * src[2];
        for (int k = 0; k < 3; ++k) {
            const float w = 1 - (1 - src[k]) * (1 - src[k]);
            o[k] = whiten >= 1 ? std::min(std::max(src[k] + (w - src[k]) * whiten / 100 * L, 0.f), 1.f) : src[k];
        }
        o[3] = c[3];
    });
}

class SkinBeautyTest : public GLTest {};

TEST_F(SkinBeautyTest, SettersClampAndAskForRebuildsOnlyWhenTheProgramChanges) {
    EffectScene scene(8, 8);
    RenderAVLayer* layer = scene.layer(skinPicture());
    auto* beauty = dynamic_cast<FaceTouch*>(scene.addEffect(layer, params::record("VE_Face_Touch", {})));
    ASSERT_NE(beauty, nullptr);
    drawChecked(scene, 0);
    EXPECT_FALSE(beauty->needsRebuild());
    beauty->setBlurAmount(9.5f);
    EXPECT_FALSE(beauty->needsRebuild());
    beauty->setBlurAmount(40);
    EXPECT_EQ(beauty->getBlurAmount(), 30.f);
    EXPECT_TRUE(beauty->needsRebuild());
    drawChecked(scene, 0);
    beauty->setWhiten(0.5f);
    EXPECT_FALSE(beauty->whitenOn());
    EXPECT_TRUE(beauty->needsRebuild());
    beauty->setWhiten(50);
    EXPECT_TRUE(beauty->whitenOn());
    beauty->setRedden(-4);
    EXPECT_EQ(beauty->getRedden(), 0.f);
    beauty->setPinking(300);
    EXPECT_EQ(beauty->getPinking(), 100.f);
    EXPECT_TRUE(beauty->pinkingOn());
    beauty->setSkinHue(2);
    EXPECT_EQ(beauty->getSkinHue(), 1.f);
    // Only the stages that are on are in the program.
    beauty->setPinking(0);
    EXPECT_EQ(beauty->generatedShader().find("0.7640001"), std::string::npos);
}

TEST_F(SkinBeautyTest, NoBlurAndNoStagesGiveTheInputBack) {
    EffectScene scene(kSize, kSize);
    const Image picture = skinPicture();
    RenderAVLayer* layer = scene.layer(picture);
    ASSERT_NE(scene.addEffect(layer, params::record("VE_Face_Touch", {params::oneD(1, 0), params::oneD(3, 0)})),
              nullptr);
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, kTolerance));
}

TEST_F(SkinBeautyTest, SkinIsSmoothedAndEverythingWhitened) {
    const Image picture = skinPicture();
    struct Case {
        float blur, whiten;
    };
    for (const Case& c : {Case{9, 30}, Case{5, 0}, Case{0, 60}}) {
        SCOPED_TRACE(std::to_string(c.blur) + " / " + std::to_string(c.whiten));
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("VE_Face_Touch", {params::oneD(1, c.blur),
                                                                          params::oneD(3, c.whiten)})),
                  nullptr);
        const Image want = beautyReference(picture, int(c.blur), c.whiten, 0.1f, 0.05f);
        Pixels out = drawChecked(scene, 0);
        EXPECT_TRUE(imageNear(out, want, kTolerance));
        // The blue side is never blurred.
        if (c.whiten < 1) { EXPECT_TRUE(rgbaNear(out.at(20, 12), Rgba8{51, 77, 230, 255}, kTolerance)); }
    }
}

// Skin hue 0.02: a hue of 0.99 is 0.03 away round the circle, as near as
// 0.05 is the other way, and both are smoothed. Used to go wrong: hues just
// below 1 were taken as far away and left sharp.
TEST_F(SkinBeautyTest, HuesAreNearRoundTheCircle) {
    Image picture(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float* p = picture.at(x, y);
            const float k = ((x / 3 + y / 3) % 2) ? 1.0f : 0.9f;
            // Hue 0.99 on the left, 0.05 on the right.
            const float rgb[2][3] = {{0.8f, 0.3f, 0.33f}, {0.8f, 0.45f, 0.3f}};
            for (int c = 0; c < 3; ++c) p[c] = rgb[x < kSize / 2 ? 0 : 1][c] * k;
            p[3] = 1;
        }
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = scene.layer(picture);
    auto* beauty = dynamic_cast<FaceTouch*>(
        scene.addEffect(layer, params::record("VE_Face_Touch", {params::oneD(1, 9), params::oneD(3, 0)})));
    ASSERT_NE(beauty, nullptr);
    beauty->setSkinHue(0.02f);
    Pixels out = drawChecked(scene, 0);
    EXPECT_TRUE(imageNear(out, beautyReference(picture, 9, 0, 0.1f, 0.02f), kTolerance));
    // Smoothed on both sides: the checks' brightness steps are evened out.
    for (int x : {4, 20}) {
        SCOPED_TRACE(x);
        EXPECT_LT(std::abs(out.at(x, 4).r - out.at(x + 3, 4).r), 15);
    }
}

} // namespace
} // namespace zktest
