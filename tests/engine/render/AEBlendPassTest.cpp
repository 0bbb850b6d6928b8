// Blend-pass specifics beyond the mode formulas: placement, opacity, the
// output alpha of the matrix pass and the picture-beneath bookkeeping.
// Read-back colours are compared within 2/255 per channel.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/AEBlendPass2.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"

#include <vector>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kClear{0, 0, 0, 0};

class BlendPass : public zktest::GLTest {
protected:
    BlendPass() : zktest::GLTest(16, 16) {}
    void SetUp() override {
        zktest::GLTest::SetUp();
        target = new GLRenderDestination(16, 16, -1, true, -1);
    }
    void TearDown() override {
        delete target;
        zktest::GLTest::TearDown();
    }
    zktest::Pixels drawn(RenderPass& pass, GLTexture texture) {
        target->bindDestination();
        Driver::GL()->glClearColor(0, 0, 0, 0);
        Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
        zktest::GLStateContract contract;
        pass.draw(texture, TimeUnit());
        EXPECT_TRUE(contract.holds());
        return zktest::readFramebuffer(target->framebuffer(), 16, 16);
    }
    GLRenderDestination* target = nullptr;
};

} // namespace

TEST_F(BlendPass, AffinePlacesTheLayerInCompositionPixels) {
    uint32_t green = zktest::makeSolidTexture(8, 8, kGreen);
    AEBlendPass pass(nullptr);
    pass.setViewSize(16, 16);
    pass.setSourceTextureSize(8, 8);
    pass.setTransForm(Affine(1, 0, 0, 1, 4, 2));  // 4 right, 2 down
    zktest::Pixels out = drawn(pass, GLTexture(green));
    // Composition rows run downward; read-back rows upward (row 15 is the top).
    EXPECT_TRUE(zktest::rgbaNear(out.at(4, 15 - 2), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(11, 15 - 9), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(3, 15 - 2), kClear, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(4, 15 - 1), kClear, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(12, 15 - 9), kClear, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(11, 15 - 10), kClear, kTolerance));
    zktest::deleteTexture(green);
}

TEST_F(BlendPass, OpacityAndOutputAlpha) {
    uint32_t previous = zktest::makeSolidTexture(16, 16, kBlue);
    uint32_t source = zktest::makeSolidTexture(16, 16, kRed);
    AEBlendPass pass(nullptr);
    pass.setViewSize(16, 16);
    pass.setSourceTextureSize(16, 16);
    pass.setPreviousTexture(GLTexture(previous));
    pass.setAlpha(0.5f);
    // Normal at half opacity over an opaque picture: an even mix, opaque.
    EXPECT_TRUE(zktest::rgbaNear(drawn(pass, GLTexture(source)).at(8, 8), Rgba8{128, 0, 128, 255}, kTolerance));

    AEBlendPass2 pass2(nullptr);
    pass2.setPreviousTexture(GLTexture(previous));
    struct Case {
        bool alphaToOutput;
        Rgba8 expected;
    };
    const Case cases[] = {{true, Rgba8{128, 0, 128, 128}}, {false, Rgba8{128, 0, 128, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alphaToOutput);
        pass2.setAlpha(0.5f, c.alphaToOutput);
        EXPECT_TRUE(zktest::rgbaNear(drawn(pass2, GLTexture(source)).at(8, 8), c.expected, kTolerance));
    }
    zktest::deleteTexture(previous);
    zktest::deleteTexture(source);
}

TEST_F(BlendPass, PictureBeneathKeepsItsIdAndFlipFlag) {
    // Bottom half red, top half blue, as stored; a transparent layer lets it
    // show through exactly as it is read.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &pixels[(y * 16 + x) * 4];
            p[0] = y < 8 ? 255 : 0;
            p[2] = y < 8 ? 0 : 255;
            p[3] = 255;
        }
    uint32_t previous = zktest::makeTexture(16, 16, pixels.data());
    uint32_t clear = zktest::makeSolidTexture(16, 16, kClear);
    AEBlendPass pass(nullptr);
    pass.setViewSize(16, 16);
    pass.setSourceTextureSize(16, 16);

    pass.setPreviousTexture(GLTexture(previous, false));
    EXPECT_TRUE(zktest::rgbaNear(drawn(pass, GLTexture(clear)).at(8, 2), kRed, kTolerance));
    // The same texture name flagged flipped must be read the other way up;
    // the flag used to be dropped when only it changed.
    pass.setPreviousTexture(GLTexture(previous, true));
    EXPECT_TRUE(pass.previousTexture().flipped);
    EXPECT_TRUE(zktest::rgbaNear(drawn(pass, GLTexture(clear)).at(8, 2), kBlue, kTolerance));

    AEBlendPass2 pass2(nullptr);
    pass2.setPreviousTexture(GLTexture(previous, false));
    pass2.setPreviousTexture(GLTexture(previous, true));
    EXPECT_TRUE(pass2.previousTexture().flipped);

    // Another picture beneath needs no new program; losing it does.
    EXPECT_FALSE(pass.shaderStale());
    pass.setPreviousTexture(GLTexture(clear));
    EXPECT_FALSE(pass.shaderStale());
    pass.setPreviousTexture(GLTexture());
    EXPECT_TRUE(pass.shaderStale());
    zktest::deleteTexture(previous);
    zktest::deleteTexture(clear);
}
