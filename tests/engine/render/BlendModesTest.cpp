// Blend modes: the scalar reference against hand-worked values, then every
// mode on the GPU through each pass that blends, against the reference.
// GPU results are compared within 2/255 per channel.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/AEBlendPass2.h"
#include "engine/render/BlendModeReference.h"
#include "engine/render/BlendModes.h"
#include "engine/render/CompositeRenderPass.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"
#include "FloatTarget.h"
#include "RenderTestHost.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

// Trust is built in steps: literal numbers check the CPU code in BlendModeReference, and that code
// then supplies the expected pixels for the GPU passes. tableTexture lays colours and alphas out
// so that one draw covers every pairing; the same byte arrays are uploaded as textures and, after
// read-back, fed pixel by pixel to composite. toRgba8 quantises the reference result before the
// comparison. The last test skips the reference and reads a float target against literals, because
// its subject is a NaN that bytes can hide.
const int kTolerance = 2;

// Colours only, without alpha: these rows go to blend, the bare mode formula, while composite adds
// the alpha weighting and has a test of its own.
struct ReferenceCase {
    BlendMode mode;
    float base[3];
    float blend[3];
    // The order of base and blend matters. Overlay and Hard Light get the same 0.2 and 0.8, yet
    // Overlay picks its branch by the base, 2 * 0.2 * 0.8 = 0.32, and Hard Light by the blend, 1 -
    // 2 * 0.8 * 0.2 = 0.68, so swapped arguments show up.
    float expected[3];
};

// Worked by hand from the mode formulas, so a slip in the reference cannot
// hide behind the shader making the same one.
const ReferenceCase kReferenceCases[] = {
    {BlendModeScreen, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}},
    {BlendModeSubtract, {0.8f, 0.8f, 0.8f}, {0.6f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}},
    {BlendModeOverlay, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.32f, 0.32f, 0.32f}},
    {BlendModeHardLight, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.68f, 0.68f, 0.68f}},
    {BlendModeSoftLight, {0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f}, {0.375f, 0.375f, 0.375f}},
    {BlendModeColorDodge, {0.3f, 0.3f, 0.3f}, {1, 1, 1}, {1, 1, 1}},
    {BlendModeColorBurn, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, {0, 0, 0}},
    {BlendModeNegation, {0.7f, 0.7f, 0.7f}, {0.6f, 0.6f, 0.6f}, {0.7f, 0.7f, 0.7f}},
    {BlendModeReflect, {0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.6f}, {0.625f, 0.625f, 0.625f}},
    {BlendModeGlow, {0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.6f}, {0.72f, 0.72f, 0.72f}},
    {BlendModePhoenix, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f}},
    {BlendModePinLight, {0.9f, 0.9f, 0.9f}, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}},
    {BlendModeLinearLight, {0.5f, 0.5f, 0.5f}, {0.75f, 0.25f, 0.5f}, {1, 0, 0.5f}},
    {BlendModeVividLight, {0.5f, 0.5f, 0.5f}, {0.25f, 0.75f, 0.5f}, {0, 1, 0.5f}},
    {BlendModeHardMix, {0.5f, 0.5f, 0.5f}, {0.2f, 0.8f, 0.9f}, {0, 1, 1}},
    // A grey base has no saturation to lend; a grey blend no hue.
    {BlendModeHue, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0.5f, 0.5f, 0.5f}},
    {BlendModeHue, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    {BlendModeHue, {0.75f, 0.25f, 0.25f}, {0, 0, 1}, {0.25f, 0.25f, 0.75f}},
    {BlendModeSaturation, {0.75f, 0.25f, 0.25f}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f}},
    {BlendModeColor, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {1, 0, 0}},
    {BlendModeLuminosity, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}},
};

} // namespace

TEST(BlendModes, NamesByModeAndNothingPastTheLast) {
    EXPECT_EQ(BlendModes::GetBlendName(BlendModeNormal), "BlendNormal");
    EXPECT_EQ(BlendModes::GetBlendDisplayName(BlendModeSoftLight), "Soft Light");
    EXPECT_EQ(BlendModes::GetBlendName(BlendModeLuminosity), "BlendLuminosity");
    EXPECT_EQ(BlendModes::GetBlendDisplayName(BlendModeLuminosity), "Luminosity");
    // The 29 is a literal, not kBlendModeCount, so giving a mode that value makes this loop fail
    // until the list is changed. The -1 covers lookups below the range.
    for (int mode : {29, 100, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(BlendModes::GetBlendName(static_cast<BlendMode>(mode)), "");
        EXPECT_EQ(BlendModes::GetBlendDisplayName(static_cast<BlendMode>(mode)), "");
        EXPECT_EQ(BlendModes::GetBlendDefineStr(static_cast<BlendMode>(mode)), "");
    }
    // Each definition declares the function it is named by.
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        std::string name = BlendModes::GetBlendName(static_cast<BlendMode>(mode));
        // The opening parenthesis ends the match, so a function whose longer name merely starts
        // with this one does not count as the declaration.
        EXPECT_NE(BlendModes::GetBlendDefineStr(static_cast<BlendMode>(mode)).find("vec3 " + name + "("),
                  std::string::npos)
            << name;
    }
}

TEST(BlendModeReference, MatchesHandWorkedValues) {
    for (const ReferenceCase& c : kReferenceCases) {
        // The trace carries only the mode name, so the three Hue rows look alike in a failure
        // message; the expected value tells them apart.
        SCOPED_TRACE(BlendModes::GetBlendDisplayName(c.mode));
        float out[3];
        BlendModeReference::blend(c.mode, c.base, c.blend, out);
        // Values such as 0.8 and 0.6 have no exact binary form, so the results are compared with a
        // small margin instead of for equality.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5) << "channel " << i;
    }
}

TEST(BlendModeReference, CompositeOverPreviousPicture) {
    float out[4];
    // Half-transparent layer over an opaque picture: an even mix, opaque.
    const float previous[4] = {0.2f, 0.4f, 0.6f, 1};
    const float source[4] = {1, 0, 0, 0.5f};
    // With an opaque picture and a layer alpha of 0.5, red is 0.2 * 0.5 + 1 * 0.5 = 0.6, while
    // green and blue are just halved, to 0.2 and 0.3.
    BlendModeReference::composite(BlendModeNormal, previous, source, out);
    EXPECT_NEAR(out[0], 0.6f, 1e-6);
    EXPECT_NEAR(out[1], 0.2f, 1e-6);
    EXPECT_NEAR(out[2], 0.3f, 1e-6);
    EXPECT_NEAR(out[3], 1.0f, 1e-6);
    // Over a transparent picture every mode shows the layer as it is.
    const float clear[4] = {0.3f, 0.3f, 0.3f, 0};
    const float layer[4] = {0.1f, 0.7f, 0.9f, 0.6f};
    // Multiply is a telling choice here: the mode alone would turn red into 0.3 * 0.1 = 0.03.
    // Expecting 0.1 shows that a previous alpha of 0 takes the mode's result out altogether.
    BlendModeReference::composite(BlendModeMultiply, clear, layer, out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], layer[i], 1e-6);
    // Both transparent: transparent black, not 0 / 0.
    const float none[4] = {0.5f, 0.5f, 0.5f, 0};
    BlendModeReference::composite(BlendModeScreen, none, none, out);
    // The comparison is exact, and a NaN is unequal to every number, so an undivided-by-zero
    // result is the only way through.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 0.0f);
}

namespace {

// Every pair of base and blend colour, each at several alphas (fully
// transparent included), one pixel per pair: base varies along x, blend
// along y. The colours keep clear of the modes' thresholds at 0.5.
const uint8_t kBaseColours[][3] = {{255, 0, 0}, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {30, 200, 90}, {220, 160, 40}};
const uint8_t kBlendColours[][3] = {{0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {100, 100, 100}, {200, 60, 150}, {64, 180, 230}};
const uint8_t kBaseAlphas[] = {255, 100, 0};
const uint8_t kBlendAlphas[] = {255, 128, 0};
// Six colours times three alphas gives 18 rows and columns, or 324 pairs. Both colour tables must
// keep six entries and both alpha tables three, since the indexing in tableTexture relies on it;
// adding a colour means changing this product too.
const int kSide = 6 * 3;

// Fills a kSide square with RGBA bytes that vary along one axis only. Calling it once with alongX
// true and once with false makes the two textures cross, which is what puts each pair at a pixel
// of its own.
std::vector<uint8_t> tableTexture(const uint8_t colours[][3], const uint8_t alphas[3], bool alongX) {
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Alpha runs fastest: index 7 gives colour 7 / 3 = 2 and alpha 7 % 3 = 1, which in the
            // base tables is white at alpha 100.
            int index = alongX ? x : y;
            uint8_t* p = &pixels[(y * kSide + x) * 4];
            p[0] = colours[index / 3][0];
            p[1] = colours[index / 3][1];
            p[2] = colours[index / 3][2];
            p[3] = alphas[index % 3];
        }
    }
    return pixels;
}

zktest::Rgba8 toRgba8(const float c[4]) {
    // Clamping comes before the cast because a float outside the range of uint8_t has no defined
    // conversion. Rounding is to the nearest, so 0.5 becomes 127.5 and then 128. A NaN would come
    // out as 0, since fmax returns its other argument.
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    zktest::Rgba8 p;
    p.r = q(c[0]);
    p.g = q(c[1]);
    p.b = q(c[2]);
    p.a = q(c[3]);
    return p;
}

class BlendModesOnGpu : public zktest::GLTest {};

} // namespace

TEST_F(BlendModesOnGpu, EveryModeOfEveryBlendingPassEqualsTheReference) {
    std::vector<uint8_t> basePixels = tableTexture(kBaseColours, kBaseAlphas, true);
    std::vector<uint8_t> blendPixels = tableTexture(kBlendColours, kBlendAlphas, false);
    uint32_t previous = zktest::makeTexture(kSide, kSide, basePixels.data());
    uint32_t source = zktest::makeTexture(kSide, kSide, blendPixels.data());

    zktest::HostComposition comp(kSide, kSide);
    zktest::HostLayer layer(&comp, kSide, kSide);
    Mat4 ortho;
    // The bounds reach half a side from zero, -9 to 9 for 18 pixels, so one unit is one pixel and
    // the origin is the centre of the target.
    ortho.setOrtho(-kSide / 2.0f, kSide / 2.0f, kSide / 2.0f, -kSide / 2.0f, -1, 100);

    // How each pass draws the blend texture over the base texture, and what
    // it makes of the reference's over step.
    struct Pass {
        const char* name;
        std::function<void(BlendMode)> draw;
        bool alphaIsSource;  // output alpha is the layer's, and a transparent layer pixel passes through
    };
    // The inputs are wired in opposite ways. The two AE passes hold the picture beneath through
    // setPreviousTexture and receive the layer in draw; CompositeRenderPass holds the layer
    // through setSourceTexture and receives the picture beneath in draw. The lambdas below hide
    // that difference. Each pass object is reused for all modes, so switching modes on a live pass
    // is exercised as well.
    AEBlendPass blendPass(nullptr);
    blendPass.setViewSize(kSide, kSide);
    blendPass.setSourceTextureSize(kSide, kSide);
    blendPass.setPreviousTexture(GLTexture(previous));
    AEBlendPass2 blendPass2(nullptr);
    blendPass2.setPreviousTexture(GLTexture(previous));
    CompositeRenderPass composite(&layer, BlendModeNormal, TrackMatteNone, 0, 0, false);
    composite.setProjection(ortho);
    composite.setSourceTexture(GLTexture(source));
    const Pass passes[] = {
        {"AEBlendPass", [&](BlendMode m) { blendPass.setBlendMode(m); blendPass.draw(GLTexture(source), TimeUnit()); }, false},
        {"AEBlendPass2", [&](BlendMode m) { blendPass2.setBlendMode(m); blendPass2.draw(GLTexture(source), TimeUnit()); }, true},
        {"CompositeRenderPass", [&](BlendMode m) { composite.setBlendMode(m); composite.draw(GLTexture(previous), TimeUnit()); }, false},
    };

    GLRenderDestination target(kSide, kSide, -1, true, -1);
    // One recorder spans all the draws and is read once after the loops, so a message from any
    // mode reaches the final check.
    zktest::LogRecorder log;
    for (const Pass& pass : passes) {
        for (int m = 0; m < kBlendModeCount; ++m) {
            BlendMode mode = static_cast<BlendMode>(m);
            SCOPED_TRACE(std::string(pass.name) + " " + BlendModes::GetBlendDisplayName(mode));
            target.bindDestination();
            // The target is shared by all passes and modes. Without this clear, a draw that did
            // nothing would leave the previous mode's pixels to be judged.
            Driver::GL()->glClearColor(0, 0, 0, 0);
            Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
            // Created after the bind and the clear, so that only what the pass does to the GL
            // state lies between it and holds().
            zktest::GLStateContract contract;
            pass.draw(mode);
            EXPECT_TRUE(contract.holds());
            zktest::Pixels out = zktest::readFramebuffer(target.framebuffer(), kSide, kSide);

            // Both loop conditions test this count, so a broken mode reports three pixels and the
            // run moves on to the next mode instead of printing up to 324 failures.
            int failures = 0;
            for (int y = 0; y < kSide && failures < 3; ++y) {
                for (int x = 0; x < kSide && failures < 3; ++x) {
                    const uint8_t* b = &basePixels[(y * kSide + x) * 4];
                    const uint8_t* s = &blendPixels[(y * kSide + x) * 4];
                    const float prev[4] = {b[0] / 255.f, b[1] / 255.f, b[2] / 255.f, b[3] / 255.f};
                    const float src[4] = {s[0] / 255.f, s[1] / 255.f, s[2] / 255.f, s[3] / 255.f};
                    float expected[4];
                    BlendModeReference::composite(mode, prev, src, expected);
                    if (pass.alphaIsSource) {
                        // The test for exactly 0 works because a byte of 0 divided by 255 is
                        // exactly 0. The colour is expected to survive too: a layer pixel of (0,
                        // 0, 255, 0) must come out as just that, whatever lies beneath.
                        if (src[3] == 0.0f) {
                            for (int i = 0; i < 4; ++i) expected[i] = src[i];
                        } else {
                            // Only the alpha is replaced; the colour still comes from the
                            // reference. Over an opaque base, a layer alpha of 128 gives a
                            // reference alpha of 255, but this pass is expected to write 128.
                            expected[3] = src[3];
                        }
                    }
                    ::testing::AssertionResult near = zktest::rgbaNear(out.at(x, y), toRgba8(expected), kTolerance);
                    if (!near) {
                        ++failures;
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") base (" << int(b[0]) << ", " << int(b[1])
                                      << ", " << int(b[2]) << ", " << int(b[3]) << ") blend (" << int(s[0]) << ", "
                                      << int(s[1]) << ", " << int(s[2]) << ", " << int(s[3]) << "): " << near.message();
                    }
                }
            }
        }
    }
    EXPECT_FALSE(log.contains("error")) << "a blend shader failed to build";
    EXPECT_EQ(zktest::glError(), 0u);
    zktest::deleteTexture(previous);
    zktest::deleteTexture(source);
}

TEST_F(BlendModesOnGpu, BothAlphasZeroGiveTransparentBlack) {
    // The mix divides by the combined alpha, which used to be 0 / 0 here. The
    // float target keeps a NaN that an 8-bit read-back may show as 0.
    const int side = 4;
    uint32_t previous = zktest::makeSolidTexture(side, side, zktest::Rgba8{128, 128, 128, 0});
    uint32_t source = zktest::makeSolidTexture(side, side, zktest::Rgba8{80, 160, 240, 0});
    zktest::FloatTarget target(side, side);
    // Asserted, not just expected, because values read from an incomplete framebuffer would tell
    // nothing about the shaders.
    ASSERT_TRUE(target.complete());
    zktest::HostComposition comp(side, side);
    zktest::HostLayer layer(&comp, side, side);
    Mat4 ortho;
    ortho.setOrtho(-side / 2.0f, side / 2.0f, side / 2.0f, -side / 2.0f, -1, 100);

    for (BlendMode mode : {BlendModeNormal, BlendModeScreen, BlendModeHue}) {
        SCOPED_TRACE(BlendModes::GetBlendDisplayName(mode));
        AEBlendPass blendPass(nullptr);
        blendPass.setViewSize(side, side);
        blendPass.setSourceTextureSize(side, side);
        blendPass.setPreviousTexture(GLTexture(previous));
        blendPass.setBlendMode(mode);
        // The clear colour is non-zero in all four channels, so a pass that draws nothing fails
        // the checks for 0 that follow. It is repeated before each of the three passes for the
        // same reason.
        target.bind(0.25f, 0.5f, 0.75f, 1);
        blendPass.draw(GLTexture(source), TimeUnit());
        // Exact equality also rejects NaN. One pixel is enough, as both textures are a single
        // solid colour.
        for (float channel : target.at(1, 1)) EXPECT_EQ(channel, 0.0f) << "AEBlendPass";

        CompositeRenderPass composite(&layer, mode, TrackMatteNone, 0, 0, false);
        composite.setProjection(ortho);
        composite.setSourceTexture(GLTexture(source));
        target.bind(0.25f, 0.5f, 0.75f, 1);
        composite.draw(GLTexture(previous), TimeUnit());
        for (float channel : target.at(1, 1)) EXPECT_EQ(channel, 0.0f) << "CompositeRenderPass";

        // The matrix pass lets a transparent layer pixel through as it is.
        AEBlendPass2 blendPass2(nullptr);
        blendPass2.setPreviousTexture(GLTexture(previous));
        blendPass2.setBlendMode(mode);
        target.bind(0.25f, 0.5f, 0.75f, 1);
        blendPass2.draw(GLTexture(source), TimeUnit());
        std::array<float, 4> p = target.at(1, 1);
        // The margin of 0.001 is about a quarter of one 8-bit step, 1/255 or 0.0039, so the
        // layer's 80 and 240 must arrive unmixed with the 128 beneath.
        EXPECT_NEAR(p[0], 80 / 255.f, 1e-3) << "AEBlendPass2";
        EXPECT_NEAR(p[2], 240 / 255.f, 1e-3) << "AEBlendPass2";
        EXPECT_EQ(p[3], 0.0f) << "AEBlendPass2";
    }
    zktest::deleteTexture(previous);
    zktest::deleteTexture(source);
}
