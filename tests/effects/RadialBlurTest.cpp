// "CC Radial Blur": zoom and rotation blurs against a CPU walk along the
// same paths, amount 0 and unknown types giving the input back, and the
// quality held to its range. GL on llvmpipe; pixels compare within 3/255
// (hundreds of bilinear reads summed).

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/stylized/CCRadialBlur.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 3;
const int kSize = 32;

Image radialReference(const Image& in, int type, float amount, float quality, float cx, float cy) {
    return reference::radial(in, type, amount, quality, cx, cy, CCRadialBlur::kMaxSamples);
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

// The passes draw only where their picture stays near the walk's
// (ApproximateBlurTest): dense paths, no fading turn, zooms short of the centre.
TEST_F(RadialBlurTest, ThePassesDrawOnlyDensePathsTheyKeepNear) {
    const Image picture = testPicture(kSize, kSize);
    struct Case {
        double type, amount, quality;
        bool passes;
    };
    const Case kCases[] = {{1, 50, 100, true},  {2, 50, 100, true},  {3, 50, 100, true},
                           {5, 50, 100, true},  {6, 50, 75, true},   {7, 50, 100, false},
                           {5, 50, 74, false},  {1, 0, 100, false},  {1, 180, 100, true},
                           {1, 190, 100, false}, {4, 50, 100, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", amount " << c.amount << ", quality " << c.quality);
        EffectScene scene(kSize, kSize);
        auto* blur = dynamic_cast<CCRadialBlur*>(scene.addEffect(
            scene.layer(picture), params::record("CC Radial Blur", blurParams(c.type, c.amount, c.quality, 16, 16))));
        ASSERT_NE(blur, nullptr);
        drawChecked(scene, 0);
        const auto taps = blur->passTaps();
        EXPECT_EQ(!taps.empty(), c.passes);
        if (taps.empty()) continue;
        ASSERT_EQ(taps.size(), size_t(CCRadialBlur::kPasses));
        // The composed taps spread evenly: the weights of each pass are
        // positive and every tap is a turn (a^2 + b^2 = 1) or a zoom (b = 0).
        for (size_t p = 0; p < taps.size(); ++p) {
            const auto& pass = taps[p];
            ASSERT_EQ(pass.size(), size_t(3 * CCRadialBlur::passTapCount(int(c.type), int(p))));
            for (size_t i = 0; i < pass.size(); i += 3) {
                EXPECT_GT(pass[i + 2], 0);
                if (c.type >= 5) { EXPECT_NEAR(pass[i] * pass[i] + pass[i + 1] * pass[i + 1], 1, 1e-5); }
                else EXPECT_EQ(pass[i + 1], 0);
            }
        }
    }
}

// A turn about a centre far off the layer would read a plane past any
// picture: the walk draws it (the passes' regions used to be cast from it).
TEST_F(RadialBlurTest, TurnsAboutAFarCentreKeepTheWalk) {
    const Image picture = testPicture(kSize, kSize);
    for (double far : {1e6, 1e30, -1e30}) {
        SCOPED_TRACE(far);
        EffectScene scene(kSize, kSize);
        auto* blur = dynamic_cast<CCRadialBlur*>(scene.addEffect(
            scene.layer(picture), params::record("CC Radial Blur", blurParams(5, 50, 100, far, far))));
        ASSERT_NE(blur, nullptr);
        drawChecked(scene, 0);
        EXPECT_TRUE(blur->passTaps().size() == size_t(CCRadialBlur::kPasses));
        EXPECT_FALSE(blur->drewByPasses());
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
