// The Gaussian blur: its kernel rule and weights, when it rebuilds its
// program, the radius at large sigmas, and a single white pixel blurred on
// llvmpipe, which must show the kernel's weights. Pixels compare within 2/255.

#include "EffectScene.h"

#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/GaussianKernel.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

TEST(GaussianKernel, RadiusRuleAndWeights) {
    struct Case {
        float sigma;
        int64_t radius;
    };
    const Case kCases[] = {{0, 0}, {0.4f, 0}, {1, 4}, {2, 6}, {3, 8}, {5, 12}, {10, 22}, {20, 36}, {64, 62}};
    for (const Case& c : kCases) EXPECT_EQ(GaussianKernel::sampleRadius(c.sigma), c.radius) << c.sigma;

    // The state a new blur starts in: sigma 2 over 4 taps.
    const GaussianKernel kernel(4, 2);
    EXPECT_NEAR(kernel.centreWeight(), 0.204164f, 1e-6f);
    ASSERT_EQ(kernel.pairWeights().size(), 2u);
    EXPECT_NEAR(kernel.pairOffsets()[0], 1.40733f, 1e-5f);
    EXPECT_NEAR(kernel.pairOffsets()[1], 3.29421f, 1e-5f);
    EXPECT_NEAR(kernel.pairWeights()[0], 0.304005f, 1e-6f);
    EXPECT_NEAR(kernel.pairWeights()[1], 0.0939128f, 1e-6f);
    EXPECT_NE(kernel.vertexShader(true).find("blurCoordinates[5]"), std::string::npos);
    // Sigma 20: 18 pairs, 7 through varyings and 11 read in the fragment stage.
    const GaussianKernel wide(36, 20);
    EXPECT_EQ(wide.pairWeights().size(), 18u);
    EXPECT_NE(wide.vertexShader(true).find("blurCoordinates[15]"), std::string::npos);
    const std::string fragment = wide.colourFragment(false);
    EXPECT_EQ(std::count(fragment.begin(), fragment.end(), '\n') > 0, true);
    size_t dependent = 0;
    for (size_t at = fragment.find("centre + texel"); at != std::string::npos; at = fragment.find("centre + texel", at + 1))
        ++dependent;
    EXPECT_EQ(dependent, 11u);
}

class GaussianBlurTest : public GLTest {};

TEST_F(GaussianBlurTest, SizesAtTheLimitsAndWhenTheProgramIsRebuilt) {
    EffectScene scene(16, 16);
    GaussianBlurEffect blur(&scene.renderer(), true);
    EXPECT_EQ(blur.sampleRadius(), 4);
    blur.setBlurScale(2);
    blur.setBlurScale(2.4f);
    EXPECT_EQ(blur.sampleRadius(), 4);
    blur.setBlurScale(3);
    EXPECT_EQ(blur.sigma(), 3.f);
    EXPECT_EQ(blur.sampleRadius(), 8);
    blur.setBlurScale(0.4f);
    EXPECT_EQ(blur.sampleRadius(), 0);
    // Sigmas of 103 and more used to give no blur at all.
    for (float pixels : {103.f, 150.f, 1e6f}) {
        blur.setBlurScale(pixels);
        EXPECT_EQ(blur.sampleRadius(), 62) << pixels;
    }
    GaussianBlurEffect copied(blur);
    EXPECT_EQ(copied.sampleRadius(), 62);

    // At 50 % the blur compared the full-size value with the preview sigma,
    // so it rebuilt its program at every frame.
    EffectScene half(16, 16, 50);
    GaussianBlurEffect halfBlur(&half.renderer(), true);
    halfBlur.setBlurScale(6);
    EXPECT_EQ(halfBlur.sigma(), 3.f);
    halfBlur.getVertexFunction();
    GLTexture input(makeSolidTexture(8, 8, Rgba8{255, 0, 0, 255}));
    halfBlur.setWidth(16);
    halfBlur.setHeight(16);
    halfBlur.draw(input, TimeUnit(int64_t(0), 25.0));
    EXPECT_FALSE(halfBlur.programStale());
    halfBlur.setBlurScale(6);
    EXPECT_FALSE(halfBlur.programStale());
    halfBlur.setBlurScale(8);
    EXPECT_TRUE(halfBlur.programStale());
    EXPECT_EQ(halfBlur.sigma(), 4.f);
    deleteTexture(input.id);
}

// One white pixel on opaque black: each output pixel is the product of the
// two one-dimensional weights at its offsets.
TEST_F(GaussianBlurTest, AWhitePixelBlursIntoTheKernelsWeights) {
    const int size = 21, centre = 10;
    Image picture(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) picture.at(x, y)[3] = 1;
    for (int c = 0; c < 3; ++c) picture.at(centre, centre)[c] = 1;
    for (float sigma : {1.f, 2.f, 3.f}) {
        SCOPED_TRACE(sigma);
        EffectScene scene(size, size);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, "{\"name\":\"VE_Gaussian_Blur\",\"data\":" + std::to_string(sigma) + "}"),
                  nullptr);
        Pixels out = scene.drawFrame(0);
        // The weights from the Gaussian itself, normalised over the taps.
        const int r = static_cast<int>(GaussianKernel::sampleRadius(sigma));
        std::vector<double> w(r + 1);
        double sum = 0;
        for (int i = 0; i <= r; ++i) {
            w[i] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
            sum += i ? 2 * w[i] : w[i];
        }
        for (double& v : w) v /= sum;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int dx = std::abs(x - centre), dy = std::abs(y - centre);
                const double expected = dx <= r && dy <= r ? w[dx] * w[dy] : 0;
                const int want = int(std::lround(expected * 255));
                const Rgba8 got = out.at(x, size - 1 - y);
                EXPECT_TRUE(rgbaNear(got, Rgba8{uint8_t(want), uint8_t(want), uint8_t(want), 255}, kTolerance))
                    << x << "," << y;
            }
        }
    }
}

TEST_F(GaussianBlurTest, ATintKeepsTheBlurredAlphaOnly) {
    const int size = 16;
    Image picture(size, size);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) picture.at(x, y)[0] = picture.at(x, y)[3] = 1;
    EffectScene scene(size, size);
    RenderAVLayer* layer = scene.layer(picture);
    auto* blur = dynamic_cast<GaussianBlurEffect*>(scene.addEffect(layer, R"({"name":"VE_Gaussian_Blur","data":2})"));
    ASSERT_NE(blur, nullptr);
    blur->setColor(Color(0, 0, 1, 0.3f));
    Pixels out = scene.drawFrame(0);
    // The tint's colour everywhere; the alpha nearly whole inside the square
    // and falling off just outside it.
    const Rgba8 inside = out.at(8, 8);
    EXPECT_TRUE(rgbaNear(Rgba8{inside.r, inside.g, inside.b, 0}, Rgba8{0, 0, 255, 0}, kTolerance));
    EXPECT_GT(inside.a, 230);
    const Rgba8 edge = out.at(3, 8);
    EXPECT_GT(edge.a, 10);
    EXPECT_LT(edge.a, 200);
    EXPECT_EQ(edge.b, 255);
    EXPECT_EQ(edge.r, 0);
}

// Used to go wrong: a sigma set by setBlurScale stayed at the preview ratio
// of that moment, and the cap on sigma and the radius were in preview
// pixels, so a half preview of a large blur was not the full one scaled.
TEST_F(GaussianBlurTest, TheSigmaFollowsThePreviewRatioAndIsCappedAtFullSize) {
    EffectScene scene(16, 16);
    GaussianBlurEffect blur(&scene.renderer(), true);
    blur.setWidth(16);
    blur.setHeight(16);
    GLTexture input(makeSolidTexture(16, 16, Rgba8{255, 0, 0, 255}));
    // A preview's radius is the full-size one scaled, so its kernel is cut
    // off where the full one is.
    struct Case {
        float pixels;
        int ratio;
        float sigma;
        int64_t radius;
    };
    const Case kCases[] = {{6, 100, 6, 14}, {6, 50, 3, 7}, {200, 100, 64, 62}, {200, 50, 32, 31}, {200, 25, 16, 16}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.pixels << " at " << c.ratio);
        scene.renderer().getSettings()->setResolutionRatio(100);
        blur.setBlurScale(c.pixels);
        scene.renderer().getSettings()->setResolutionRatio(c.ratio);
        blur.draw(input, TimeUnit(int64_t(0), 25.0));
        EXPECT_EQ(blur.sigma(), c.sigma);
        EXPECT_EQ(blur.sampleRadius(), c.radius);
    }
    blur.unprepare();
    deleteTexture(input.id);
}

} // namespace
} // namespace zktest
