// The compositing pass: coverage of the composition, track mattes, stencil,
// resampling and the anti-aliased edge band. Read-back colours are compared
// within 2/255 per channel.
#include "core/Mat4.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"
#include "engine/render/BlendModeReference.h"
#include "engine/render/CompositeRenderPass.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"
#include "RenderTestHost.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

// Draws a red layer over a blue picture and tells from the read-back pixels which of the two won,
// or in what mix. The CompositePass fixture owns the shared scene: makePass hands out a configured
// pass, a test changes the one setting it is about, and drawn clears, draws and reads back.
// Expected values come from CPU models kept apart from the shaders: over for mattes, resampled for
// the filters, and a distance formula for the edge band. The last two have scenes of their own
// size, so they build their own composition, layer and target.
const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kWhite{255, 255, 255, 255};
const Rgba8 kBlack{0, 0, 0, 255};

// Makes one unit equal one pixel with the origin in the centre: for 16 by 16 the bounds are -8 and
// 8. The offsets passed to translation can therefore be read as pixels.
Mat4 orthoFor(int w, int h) {
    Mat4 m;
    m.setOrtho(-w / 2.0f, w / 2.0f, h / 2.0f, -h / 2.0f, -1, 100);
    return m;
}

Mat4 translation(float x, float y) {
    Mat4 m;
    m.setTranslate(x, y, 0);
    return m;
}

// Coverage scales the layer's alpha before the reference mixes the two, which is how a matte is
// expected to act. Red over blue at coverage 0.5 gives 0.5 in red and in blue at alpha 1, or about
// (128, 0, 128, 255).
Rgba8 over(Rgba8 previous, Rgba8 layer, float coverage) {
    const float p[4] = {previous.r / 255.f, previous.g / 255.f, previous.b / 255.f, previous.a / 255.f};
    const float s[4] = {layer.r / 255.f, layer.g / 255.f, layer.b / 255.f, layer.a / 255.f * coverage};
    float out[4];
    BlendModeReference::composite(BlendModeNormal, p, s, out);
    // No clamp is needed: Normal mode mixes two colours that already lie between 0 and 1.
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
    return Rgba8{q(out[0]), q(out[1]), q(out[2]), q(out[3])};
}

// A composition of kSide x kSide with one layer in it, a destination bound
// for the pass to draw into, a red layer picture and a blue picture beneath.
class CompositePass : public zktest::GLTest {
protected:
    static const int kSide = 16;
    CompositePass() : zktest::GLTest(kSide, kSide) {}
    void SetUp() override {
        // The base fixture goes first because the target and the textures below need its GL
        // set-up; TearDown releases them before it calls the base for the same reason.
        zktest::GLTest::SetUp();
        comp.reset(new zktest::HostComposition(kSide, kSide));
        layer.reset(new zktest::HostLayer(comp.get(), kSide, kSide));
        target.reset(new GLRenderDestination(kSide, kSide, -1, true, -1));
        red = zktest::makeSolidTexture(kSide, kSide, kRed);
        blue = zktest::makeSolidTexture(kSide, kSide, kBlue);
    }
    void TearDown() override {
        zktest::deleteTexture(red);
        zktest::deleteTexture(blue);
        target.reset();
        // The layer was built with a raw pointer to the composition, so it goes first.
        layer.reset();
        comp.reset();
        zktest::GLTest::TearDown();
    }
    // The caller owns the pass, but the pass is given a raw pointer to the fixture's layer, so it
    // must not outlive the test body. The transform is left at its default, which places the layer
    // squarely on the composition.
    std::unique_ptr<CompositeRenderPass> makePass(TrackMatteType matte = TrackMatteNone) {
        std::unique_ptr<CompositeRenderPass> pass(
            new CompositeRenderPass(layer.get(), BlendModeNormal, matte, 0, 0, false));
        pass->setProjection(orthoFor(kSide, kSide));
        pass->setSourceTexture(GLTexture(red));
        return pass;
    }
    // Clears to transparent black, so a pixel that nothing touched reads back as (0, 0, 0, 0) and
    // cannot be taken for red or blue. Only the colour buffer is cleared: the stencil test fills
    // its mask before calling this and needs it intact.
    zktest::Pixels drawn(CompositeRenderPass& pass, GLTexture previous) {
        target->bindDestination();
        Driver::GL()->glClearColor(0, 0, 0, 0);
        Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
        // Starts after the helper's own bind and clear, so that it judges the pass alone.
        zktest::GLStateContract contract;
        pass.draw(previous, TimeUnit());
        EXPECT_TRUE(contract.holds());
        return zktest::readFramebuffer(target->framebuffer(), kSide, kSide);
    }

    std::unique_ptr<zktest::HostComposition> comp;
    std::unique_ptr<zktest::HostLayer> layer;
    std::unique_ptr<GLRenderDestination> target;
    uint32_t red = 0;
    uint32_t blue = 0;
};

} // namespace

TEST_F(CompositePass, CoverageOfTheCompositionDecidesTheCopyOfThePictureBeneath) {
    struct Case {
        const char* what;
        Mat4 transform;
        // Whether the layer counts as filling the composition. The cases pin the tolerance between
        // 0.2 and 0.3 of a pixel: the smaller shift still counts as full cover, the larger does
        // not.
        bool covers;
    };
    Mat4 half;
    half.setScale(0.5f, 0.5f, 1);
    const Case cases[] = {
        {"placed on it", Mat4(), true},
        {"a fifth of a pixel off", translation(0.2f, 0), true},
        {"a third of a pixel off", translation(0.3f, 0), false},
        {"half outside", translation(kSide / 2.0f, 0), false},
        {"half size", half, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pass = makePass();
        pass->setTransform(c.transform);
        // Asked without drawing anything, so the answer has to come from the transform and the
        // sizes alone.
        EXPECT_EQ(pass->checkFullScreenDraw(), c.covers);
    }

    // Half outside: the left half keeps the picture beneath, the right shows the layer.
    auto pass = makePass();
    // A shift of 8 pixels puts the layer on columns 8 to 15. The samples at 2 and 13 stay well
    // clear of the seam.
    pass->setTransform(translation(kSide / 2.0f, 0));
    zktest::Pixels out = drawn(*pass, GLTexture(blue));
    EXPECT_TRUE(zktest::rgbaNear(out.at(2, 8), kBlue, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(13, 8), kRed, kTolerance));
    // The state is looked at after the draw: the pass must not leave blending or depth testing
    // switched on for whoever draws next.
    EXPECT_FALSE(Driver::GL()->glIsEnabled(GL_BLEND));
    EXPECT_FALSE(Driver::GL()->glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(zktest::glError(), 0u);
}

TEST_F(CompositePass, ProgramThatFailsToBuildLeavesOnlyThePictureBeneath) {
    zktest::LogRecorder log;
    auto pass = makePass();
    pass->setBlendMode(static_cast<BlendMode>(40));  // no such mode: no blend function in the text
    // Moved half out so that the pass has to copy the picture beneath. Column 13, where the layer
    // would be red, must then show blue: the copy goes ahead although the layer's program is
    // unusable.
    pass->setTransform(translation(kSide / 2.0f, 0));
    // The helper also checks the GL state contract, so the failing path has to restore state just
    // as the normal one does.
    zktest::Pixels out = drawn(*pass, GLTexture(blue));
    EXPECT_TRUE(log.contains("Shader frag error"));
    EXPECT_TRUE(zktest::rgbaNear(out.at(2, 8), kBlue, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(13, 8), kBlue, kTolerance));
}

TEST_F(CompositePass, TrackMattesScaleTheLayerAlpha) {
    // Four matte bands along x: white, black, white at alpha 128, transparent.
    const Rgba8 bands[4] = {kWhite, kBlack, Rgba8{255, 255, 255, 128}, Rgba8{0, 0, 0, 0}};
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // With 16 columns and four bands, each band is 4 pixels wide. A different kSide would
            // need another divisor here and in the sampling below.
            const Rgba8& b = bands[x / 4];
            uint8_t* p = &pixels[(y * kSide + x) * 4];
            p[0] = b.r;
            p[1] = b.g;
            p[2] = b.b;
            p[3] = b.a;
        }
    uint32_t matte = zktest::makeTexture(kSide, kSide, pixels.data());
    // Slightly above one half, about 0.502, because the matte stores alpha as the byte 128.
    const float half = 128 / 255.f;
    struct Case {
        const char* what;
        TrackMatteType type;
        float matteAlpha;
        // The factor expected on the layer's alpha, one per band. Luma is weighted by the matte's
        // own alpha, so white at alpha 128 counts as half and the transparent band as 0; the
        // inverted types take one minus that. Matte opacity multiplies the result: 0.502 * 0.5 is
        // about 0.251.
        float coverage[4];
    };
    const Case cases[] = {
        {"alpha", TrackMatteAlpha, 1, {1, 1, half, 0}},
        {"alpha inverted", TrackMatteAlphaInverted, 1, {0, 0, 1 - half, 1}},
        {"luma", TrackMatteLuma, 1, {1, 0, half, 0}},
        {"luma inverted", TrackMatteLumaInverted, 1, {0, 1, 1 - half, 1}},
        {"alpha at half matte opacity", TrackMatteAlpha, 0.5f, {0.5f, 0.5f, half / 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pass = makePass(c.type);
        pass->setMatteTexture(GLTexture(matte));
        pass->setMatteTransform(Mat4());
        pass->setMatteSize(Vec2(kSide, kSide));
        pass->setMatteAlpha(c.matteAlpha);
        zktest::Pixels out = drawn(*pass, GLTexture(blue));
        for (int band = 0; band < 4; ++band) {
            // Reads columns 1, 5, 9 and 13, which lie inside their bands, so that filtering across
            // a border cannot blur the result.
            EXPECT_TRUE(zktest::rgbaNear(out.at(band * 4 + 1, 5), over(kBlue, kRed, c.coverage[band]), kTolerance))
                << "band " << band;
        }
    }
    zktest::deleteTexture(matte);
}

TEST_F(CompositePass, DegenerateOrMissedMatteReadsAsTransparent) {
    uint32_t matte = zktest::makeSolidTexture(kSide, kSide, kWhite);
    Mat4 flat;
    // An x scale of 0 squashes the matte to a line. Such a matrix has no inverse, so there is no
    // way back from a composition pixel to a place in the matte.
    flat.setScale(0, 1, 1);
    struct Case {
        const char* what;
        TrackMatteType type;
        Mat4 matteTransform;
        Rgba8 left, right;
    };
    const Case cases[] = {
        {"flat matte hides through an alpha matte", TrackMatteAlpha, flat, kBlue, kBlue},
        {"flat matte shows through an inverted one", TrackMatteAlphaInverted, flat, kRed, kRed},
        // The matte layer sits on the right half; the left half reads outside it.
        {"matte off to one side", TrackMatteAlpha, translation(kSide / 2.0f, 0), kBlue, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pass = makePass(c.type);
        pass->setMatteTexture(GLTexture(matte));
        pass->setMatteTransform(c.matteTransform);
        // Matte opacity is not set here, so the cases that expect pure red also rely on its
        // default being full.
        pass->setMatteSize(Vec2(kSide, kSide));
        // Only the two flat rows should report this; the shifted matte is still invertible and
        // merely misses half of the layer.
        EXPECT_EQ(pass->matteDegenerate(), c.matteTransform == flat);
        zktest::Pixels out = drawn(*pass, GLTexture(blue));
        EXPECT_TRUE(zktest::rgbaNear(out.at(2, 8), c.left, kTolerance)) << "left";
        EXPECT_TRUE(zktest::rgbaNear(out.at(13, 8), c.right, kTolerance)) << "right";
    }
    zktest::deleteTexture(matte);
}

TEST_F(CompositePass, StencilKeepsTheLayerWhereTheMaskIsZero) {
    // Borrowed from the composition's pool, and handed back at the end of the test.
    StencilBuffer* stencil = comp->frameBuffers.getStencilBuffer(kSide, kSide);
    target->bindDestination();
    target->setAttachment(GL_STENCIL_ATTACHMENT, stencil->renderbuffer, false);
    OpenGLSuite* gl = Driver::GL();
    // The mask is painted with clears alone. The first sets the whole buffer to 0; glClear obeys
    // the scissor box, so the second writes 1 into columns 0 to 7 only. The layer should then
    // appear on the right half, where the mask is 0.
    gl->glClearStencil(0);
    gl->glClear(GL_STENCIL_BUFFER_BIT);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 0, kSide / 2, kSide);
    gl->glClearStencil(1);
    gl->glClear(GL_STENCIL_BUFFER_BIT);
    // Must be off again before drawn is called, or its clear and the pass itself would be confined
    // to the left half.
    gl->glDisable(GL_SCISSOR_TEST);

    auto pass = makePass();
    pass->setEnableStencil(true);
    zktest::Pixels out = drawn(*pass, GLTexture(blue));
    EXPECT_TRUE(zktest::rgbaNear(out.at(2, 8), kBlue, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(13, 8), kRed, kTolerance));
    // The pass switches the stencil test on for itself and has to switch it off again.
    EXPECT_FALSE(gl->glIsEnabled(GL_STENCIL_TEST));

    // Detached before it returns to the pool, since the target lives until TearDown and would
    // otherwise still refer to a buffer that others may be using.
    target->removeAttachment(GL_STENCIL_ATTACHMENT);
    comp->frameBuffers.releaseStencilBuffer(stencil);
}

namespace {

// What ReadTexture computes for a picture whose rows are all alike, sampled
// at the centre of each pixel of a same-sized destination (fraction 0.5).
float triangular(float f) { return f / 2 < 0 ? f / 2 + 1 : 1 - f / 2; }
float bell(float x) {
    float f = 0.75f * x;
    if (f > -1.5f && f < -0.5f) return 0.5f * (f + 1.5f) * (f + 1.5f);
    if (f > -0.5f && f < 0.5f) return 0.75f - f * f;
    if (f > 0.5f && f < 1.5f) return 0.5f * (f - 1.5f) * (f - 1.5f);
    return 0;
}

// One row is enough, because with identical rows the vertical weights cancel out once the sum is
// divided by the total weight.
float resampled(LayerResampleMode mode, const std::vector<float>& row, int i) {
    const int n = static_cast<int>(row.size());
    // Indices past either end repeat the edge pixel, so the first and last columns have an
    // expected value too.
    auto at = [&](int k) { return row[std::min(std::max(k, 0), n - 1)]; };
    const float a = 0.5f;
    switch (mode) {
    case LayerResamplePlain: return row[i];
    // At a fraction of 0.5 this averages a pixel with its right-hand neighbour, so bytes of 0 and
    // 60 give 30.
    case LayerResampleBilinear: return at(i) * (1 - a) + at(i + 1) * a;
    default: {
        float sum = 0, weights = 0;
        for (int m = -1; m <= 2; ++m) {
            float w = mode == LayerResampleBicubicTriangular ? triangular(m - a) : bell(m - a);
            sum += w * at(i + m);
            weights += w;
        }
        // The division is needed because the four weights do not add up to 1. The triangular ones
        // are 0.25, 0.75, 0.75 and 0.25, a total of 2. For column 0 of the test row, in bytes,
        // that is (0 + 0 + 45 + 50) / 2 = 47.5. The bell weights total about 1.36.
        return sum / weights;
    }
    }
}

} // namespace

TEST_F(CompositePass, ResamplingModesAndTheirFallBack) {
    const std::vector<float> row = {0, 60 / 255.f, 200 / 255.f, 1, 1, 30 / 255.f, 0, 90 / 255.f};
    const int n = static_cast<int>(row.size());
    std::vector<uint8_t> pixels(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t v = static_cast<uint8_t>(std::lround(row[x] * 255));
            uint8_t* p = &pixels[(y * n + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    uint32_t picture = zktest::makeTexture(n, n, pixels.data());
    zktest::HostComposition smallComp(n, n);
    zktest::HostLayer smallLayer(&smallComp, n, n);
    GLRenderDestination smallTarget(n, n, -1, true, -1);

    struct Case {
        LayerResampleMode requested;
        bool rendererAllows;
        // The mode that should really take effect. When the renderer does not allow resampling,
        // bilinear and bell requests must both drop to plain.
        LayerResampleMode used;
    };
    const Case cases[] = {
        {LayerResamplePlain, true, LayerResamplePlain},
        {LayerResampleBilinear, true, LayerResampleBilinear},
        {LayerResampleBicubicTriangular, true, LayerResampleBicubicTriangular},
        {LayerResampleBicubicBell, true, LayerResampleBicubicBell},
        {LayerResampleBilinear, false, LayerResamplePlain},
        {LayerResampleBicubicBell, false, LayerResamplePlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.requested << (c.rendererAllows ? "" : ", not allowed"));
        // Set in every case, as the flag lives in the shared composition's renderer and would
        // otherwise carry over from the case before. It is in place before the pass is asked for
        // its mode.
        smallComp.renderer.setEnableAdvanceResample(c.rendererAllows);
        CompositeRenderPass pass(&smallLayer, BlendModeNormal, TrackMatteNone, 0, 0, false);
        pass.setProjection(orthoFor(n, n));
        pass.setSourceTexture(GLTexture(picture));
        pass.setResampleMode(c.requested);
        EXPECT_EQ(pass.resampleMode(), c.used);
        smallTarget.bindDestination();
        zktest::GLStateContract contract;
        pass.draw(GLTexture(), TimeUnit());
        EXPECT_TRUE(contract.holds());
        zktest::Pixels out = zktest::readFramebuffer(smallTarget.framebuffer(), n, n);
        for (int x = 0; x < n; ++x) {
            // Computed from the mode expected to be used, not the one requested, so a fallback is
            // proved by the pixels as well as by the getter.
            uint8_t v = static_cast<uint8_t>(std::lround(resampled(c.used, row, x) * 255));
            EXPECT_TRUE(zktest::rgbaNear(out.at(x, 3), Rgba8{v, v, v, 255}, kTolerance)) << "x " << x;
        }
    }
    zktest::deleteTexture(picture);
}

TEST_F(CompositePass, EdgeBandOfARotatedQuadFadesOnlyTheOutline) {
    const int side = 64, quad = 32;
    zktest::HostComposition bigComp(side, side);
    zktest::HostLayer bigLayer(&bigComp, quad, quad);
    GLRenderDestination bigTarget(side, side, -1, true, -1);
    uint32_t white = zktest::makeSolidTexture(quad, quad, kWhite);
    uint32_t black = zktest::makeSolidTexture(side, side, kBlack);

    struct Case {
        const char* what;
        float degrees;
        bool drawEdge;
        bool softEdge;
    };
    const Case cases[] = {
        {"rotated with the band", 30, true, true},
        {"rotated without the band", 30, false, false},
        {"unrotated: no band is drawn", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float radians = c.degrees * 0.017453292f;
        // Centre the quad on the composition, then turn it about the centre.
        Mat4 transform;
        transform.setZRotation(radians);
        transform.translate(quad / 2.0f, -quad / 2.0f, 0);
        CompositeRenderPass pass(&bigLayer, BlendModeNormal, TrackMatteNone, 0, 0, false);
        pass.setProjection(orthoFor(side, side));
        pass.setTransform(transform);
        pass.setSourceTexture(GLTexture(white));
        pass.setDrawEdge(c.drawEdge);
        bigTarget.bindDestination();
        zktest::GLStateContract contract;
        pass.draw(GLTexture(black), TimeUnit());
        EXPECT_TRUE(contract.holds());
        zktest::Pixels out = zktest::readFramebuffer(bigTarget.framebuffer(), side, side);

        // soft counts blended pixels close to the outline; the other two count pixels that have
        // the wrong pure colour well away from it.
        int soft = 0, wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Distance of the pixel centre from the square's outline, in pixels.
                float cx = x + 0.5f - side / 2.0f, cy = y + 0.5f - side / 2.0f;
                // Turns the pixel's offset back into the quad's own axes, where the outline is an
                // upright square and the larger of the two distances decides.
                float qx = cx * std::cos(radians) + cy * std::sin(radians);
                float qy = -cx * std::sin(radians) + cy * std::cos(radians);
                // Negative inside, positive outside. Unrotated, the pixel at (32, 32) has offsets
                // of 0.5 and so a distance of 0.5 - 16 = -15.5.
                float d = std::max(std::fabs(qx), std::fabs(qy)) - quad / 2.0f;
                int v = out.at(x, y).r;
                // The 1.5 pixel margin leaves room for the band itself; beyond it, the fade must
                // have touched nothing.
                if (d < -1.5f && v != 255) ++wrongInside;
                if (d > 1.5f && v != 0) ++wrongOutside;
                if (std::fabs(d) < 1.0f && v > 10 && v < 245) ++soft;
                // The picture beneath is opaque, so the fade may show in the colour but never as a
                // hole in the alpha.
                EXPECT_EQ(out.at(x, y).a, 255);
            }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
        // The outline is 4 * 32 = 128 pixels long, and the band must soften more than half that
        // number, 64. Without a band not one in-between value is allowed, which also holds for the
        // unrotated quad that asked for it.
        if (c.softEdge) { EXPECT_GT(soft, 4 * quad / 2); }
        else EXPECT_EQ(soft, 0);
    }
    zktest::deleteTexture(white);
    zktest::deleteTexture(black);
}

TEST_F(CompositePass, DepthPeelingDrawsOnlyInFrontOfTheLastPeel) {
    // The last peel's depth is read from the red channel; 0 means nothing
    // was there, and every fragment is discarded.
    uint32_t nothing = zktest::makeSolidTexture(kSide, kSide, kBlack);
    // White puts 1 in the red channel, the far plane, so the whole layer lies in front of it and
    // is kept.
    uint32_t farthest = zktest::makeSolidTexture(kSide, kSide, kWhite);
    struct Case {
        const char* what;
        uint32_t lastDepth;
        Rgba8 expected;
    };
    const Case cases[] = {
        {"last depth 0", nothing, Rgba8{0, 0, 0, 0}},
        {"last depth at the far plane", farthest, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pass = makePass();
        pass->setOITLastDepthTexture(c.lastDepth);
        // No picture beneath is passed, so discarded fragments leave the transparent black from
        // the helper's clear, which is what the first case expects.
        EXPECT_TRUE(zktest::rgbaNear(drawn(*pass, GLTexture()).at(8, 8), c.expected, kTolerance));
        EXPECT_FALSE(Driver::GL()->glIsEnabled(GL_DEPTH_TEST));
    }
    zktest::deleteTexture(nothing);
    zktest::deleteTexture(farthest);
}
