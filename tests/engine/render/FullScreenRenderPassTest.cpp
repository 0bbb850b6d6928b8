// Full-screen and rotate passes. Read-back colours are compared within 2/255
// per channel. Textures are made bottom row first (GL's own order); a texture
// flagged flipped holds its picture the other way up.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RotateRenderPass.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"
#include "FloatTarget.h"
#include "RenderTestHost.h"


#include <vector>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

// Drivers may round blended and scaled 8-bit channels differently. A step or two passes, while the
// colours told apart below differ by far more.
const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kWhite{255, 255, 255, 255};
const Rgba8 kClear{0, 0, 0, 0};

// w x h texture with one colour per quadrant-corner pixel block: the corner
// colours are given as bottom-left, bottom-right, top-left, top-right.
uint32_t cornerTexture(int w, int h, Rgba8 bl, Rgba8 br, Rgba8 tl, Rgba8 tr) {
    std::vector<uint8_t> pixels(w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer halves: for 4 x 2, x 0 and 1 are left, 2 and 3 right, y 0 is bottom and y 1
            // top, so each quadrant is 2 x 1 pixels.
            bool right = x >= w / 2, top = y >= h / 2;
            Rgba8 c = top ? (right ? tr : tl) : (right ? br : bl);
            uint8_t* p = &pixels[(y * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return zktest::makeTexture(w, h, pixels.data());
}

// Texture bottom half red, top half blue (GL order).
uint32_t redBelowBlue(int w, int h) {
    return cornerTexture(w, h, kRed, kRed, kBlue, kBlue);
}

class FullScreenPass : public zktest::GLTest {
protected:
    FullScreenPass() : zktest::GLTest(8, 8) {}
};

} // namespace

// The picture stays upright exactly when the pass's flip flag equals the texture's; if they
// differ, the red ends up at the top. The four cases cover both values of both flags.
TEST_F(FullScreenPass, DrawsFlippedWhereTheTextureDiffersFromTheReferenceOrientation) {
    uint32_t texture = redBelowBlue(8, 8);
    struct Case {
        bool passFlip;
        bool textureFlipped;
        bool upright;  // red stays at the bottom
    };
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, true, true}, {true, false, false}};
    GLRenderDestination target(8, 8, -1, true, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pass flip " << c.passFlip << ", texture flipped " << c.textureFlipped);
        // No parent, output texture 0 and frame buffer -1 mean no custom output, so the pass draws
        // into the bound target.
        FullScreenRenderPass pass(nullptr, c.passFlip, 0, -1);
        pass.setJustCopy(true);
        target.bindDestination();
        // Built after the bind, because it takes the frame buffer and viewport of this moment as
        // those the pass must give back.
        zktest::GLStateContract contract;
        pass.draw(GLTexture(texture, c.textureFlipped), TimeUnit());
        EXPECT_TRUE(contract.holds());
        zktest::Pixels out = zktest::readFramebuffer(target.framebuffer(), 8, 8);
        // The colours meet between rows 3 and 4; rows 1 and 6 lie well inside the two halves.
        EXPECT_TRUE(zktest::rgbaNear(out.at(3, 1), c.upright ? kRed : kBlue, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(out.at(3, 6), c.upright ? kBlue : kRed, kTolerance));
    }
    zktest::deleteTexture(texture);
}

// One pass serves the three cases, so a background or copy flag set between draws has to take
// effect on the next one. Just copy writes the texture's transparent zeros over what was there;
// otherwise the texture is laid over the background colour.
TEST_F(FullScreenPass, BackgroundShowsUnderTransparencyUnlessJustCopying) {
    uint32_t clear = zktest::makeSolidTexture(8, 8, kClear);
    uint32_t halfGreen = zktest::makeSolidTexture(8, 8, Rgba8{0, 255, 0, 128});
    struct Case {
        const char* what;
        uint32_t texture;
        Color background;
        bool justCopy;
        Rgba8 expected;
    };
    // In the third row alpha 128 leaves 127/255 of the red, so green over red becomes 127, 128, 0,
    // and the opaque background makes the result opaque.
    const Case cases[] = {
        {"opaque background", clear, Color(1, 0, 0, 1), false, kRed},
        {"just copy", clear, Color(1, 0, 0, 1), true, kClear},
        {"half-transparent texture over red", halfGreen, Color(1, 0, 0, 1), false, Rgba8{127, 128, 0, 255}},
    };
    GLRenderDestination target(8, 8, -1, true, -1);
    FullScreenRenderPass pass(nullptr, false, 0, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pass.setBackgroundColor(c.background);
        pass.setJustCopy(c.justCopy);
        target.bindDestination();
        // Blue occurs in none of the expected colours, so a pass that drew nothing, or let the old
        // contents through, would fail.
        Driver::GL()->glClearColor(0, 0, 1, 1);
        Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
        // Zero again before the contract is built, as a clear colour left at blue is one of the
        // leaks it reports.
        Driver::GL()->glClearColor(0, 0, 0, 0);
        zktest::GLStateContract contract;
        pass.draw(GLTexture(c.texture), TimeUnit());
        EXPECT_TRUE(contract.holds());
        EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(target.framebuffer(), 8, 8).at(4, 4), c.expected, kTolerance));
    }

    // Both transparent used to divide 0 by 0 in the shader; a float target
    // keeps the NaN that an 8-bit one may round to 0.
    zktest::FloatTarget floatTarget(8, 8);
    ASSERT_TRUE(floatTarget.complete());
    // None of the four values is 0, so the zeros expected below can't be left over from before the
    // draw.
    floatTarget.bind(0.25f, 0.5f, 0.75f, 1);
    pass.setJustCopy(false);
    pass.setBackgroundColor(Color(1, 0, 0, 0));
    Driver::GL()->glClearColor(0, 0, 0, 0);
    zktest::GLStateContract floatContract;
    pass.draw(GLTexture(clear), TimeUnit());
    EXPECT_TRUE(floatContract.holds());
    // Compared exactly, without tolerance: a NaN equals nothing, 0 included, so it fails here in
    // whichever channel it turns up.
    for (float channel : floatTarget.at(4, 4)) EXPECT_EQ(channel, 0.0f);
    zktest::deleteTexture(clear);
    zktest::deleteTexture(halfGreen);
}

// Follows one output texture through three draws: written by the pass, skipped on a zero input,
// and bypassed for the bound destination. It keeps red at the bottom throughout, so a stray clear
// or green would show at (2, 1).
TEST_F(FullScreenPass, CustomOutputTextureReceivesThePictureAndTheBindingIsRestored) {
    zktest::HostComposition comp(8, 8);
    zktest::HostLayer layer(&comp, 8, 8);
    uint32_t input = redBelowBlue(8, 8);
    uint32_t output = zktest::makeTexture(8, 8, nullptr);
    GLRenderDestination outer(8, 8, -1, true, -1);
    outer.bindDestination();

    FullScreenRenderPass pass(&layer, false, output, -1);
    EXPECT_TRUE(pass.useCustomOutputDestination());
    zktest::GLStateContract contract;
    pass.draw(GLTexture(input), TimeUnit());
    EXPECT_TRUE(contract.holds());
    GLint bound = 0;
    Driver::GL()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), outer.framebuffer());
    EXPECT_EQ(pass.getOutputTexture().id, output);
    EXPECT_FALSE(pass.getOutputTexture().flipped);
    zktest::Pixels pixels = zktest::readTexture(output, 8, 8);
    EXPECT_TRUE(zktest::rgbaNear(pixels.at(2, 1), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(pixels.at(2, 6), kBlue, kTolerance));

    // A zero input draws nothing and leaves the custom output untouched.
    FullScreenRenderPass idle(&layer, false, output, -1);
    idle.draw(GLTexture(), TimeUnit());
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(output, 8, 8).at(2, 1), kRed, kTolerance));

    // Drawing into the bound destination instead leaves the custom output alone.
    uint32_t green = zktest::makeSolidTexture(8, 8, kGreen);
    pass.drawToBoundDestination = true;
    outer.bindDestination();
    pass.draw(GLTexture(green), TimeUnit());
    EXPECT_TRUE(contract.holds());
    EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(outer.framebuffer(), 8, 8).at(2, 1), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(output, 8, 8).at(2, 1), kRed, kTolerance));

    // Goes before the deletes, so that the pass lets go of its destination while the output
    // texture still exists.
    pass.unprepare();
    zktest::deleteTexture(input);
    zktest::deleteTexture(output);
    zktest::deleteTexture(green);
}

// The host's frame buffer used to come back with the custom output's
// viewport left in place; both are the host's and come back as they were.
TEST_F(FullScreenPass, CustomOutputGivesBackTheHostsFramebufferAndViewport) {
    zktest::HostComposition comp(8, 8);
    zktest::HostLayer layer(&comp, 4, 4);
    uint32_t input = zktest::makeSolidTexture(4, 4, kGreen);
    uint32_t output = zktest::makeTexture(4, 4, nullptr);
    struct Case {
        const char* name;
        unsigned texture;
        int framebuffer;
    };
    // Either argument alone asks for a custom output: a texture with frame buffer -1, or frame
    // buffer 0 with texture 0. As 0 is a real frame buffer here, -1 has to stand for none.
    const Case kCases[] = {{"custom texture", output, -1}, {"custom frame buffer 0", 0u, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GLRenderDestination host(8, 8, -1, true, -1);
        host.bindDestination();
        OpenGLSuite* gl = Driver::GL();
        // An off-origin 5 x 3 box matches neither the full 8 x 8 target nor the 4 x 4 output, so
        // only a true restore passes. It is set after the bind, which could otherwise replace it.
        gl->glViewport(1, 2, 5, 3);
        FullScreenRenderPass pass(&layer, false, c.texture, c.framebuffer);
        zktest::GLStateContract contract;
        pass.draw(GLTexture(input), TimeUnit());
        EXPECT_TRUE(contract.holds());
        ASSERT_NE(pass.getDestination(), nullptr);
        EXPECT_EQ(pass.getDestination()->width(), 4);
        GLint bound = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<uint32_t>(bound), host.framebuffer());
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 1);
        EXPECT_EQ(viewport[1], 2);
        EXPECT_EQ(viewport[2], 5);
        EXPECT_EQ(viewport[3], 3);
        pass.unprepare();
    }
    // Only the first case writes this texture; the green must have survived the second, which drew
    // to frame buffer 0.
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(output, 4, 4).at(1, 1), kGreen, kTolerance));
    zktest::deleteTexture(input);
    zktest::deleteTexture(output);
}

// The bound 8 x 8 target must be passed over for frame buffer 0. The picture fills only the
// layer's 4 x 4 from the bottom-left corner: (1, 1) is green while (6, 6) stays untouched.
TEST_F(FullScreenPass, CustomFramebufferZeroDrawsToTheSurfaceAtTheParentSize) {
    zktest::HostComposition comp(8, 8);
    zktest::HostLayer layer(&comp, 4, 4);
    uint32_t input = zktest::makeSolidTexture(4, 4, kGreen);
    GLRenderDestination outer(8, 8, -1, true, -1);
    outer.bindDestination();

    FullScreenRenderPass pass(&layer, false, 0, 0);
    pass.draw(GLTexture(input), TimeUnit());
    ASSERT_NE(pass.getDestination(), nullptr);
    EXPECT_EQ(pass.getDestination()->width(), 4);
    zktest::Pixels surface = zktest::readFramebuffer(0, 8, 8);
    EXPECT_TRUE(zktest::rgbaNear(surface.at(1, 1), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(surface.at(6, 6), kClear, kTolerance));
    zktest::deleteTexture(input);
}

// Runs without the GL fixture, as the pass is only built and asked for its turn and size. Angles
// count modulo a full circle: -90 and -450 are both 270, and 720 is 0.
TEST(RotatePass, DegreesPickTheNearestQuarterTurn) {
    struct Case {
        int degrees;
        RotationType type;
        int width, height;
    };
    // A tie at 45 or 135 goes to the smaller turn, so 135 is a quarter while 136 is already a
    // half. 316 is nearest to 360, hence none. Quarter and three-quarter turns swap the sides,
    // 1920 x 1080 to 1080 x 1920.
    const Case cases[] = {
        {90, RotationQuarter, 1080, 1920},      {-90, RotationThreeQuarters, 1080, 1920},
        {45, RotationNone, 1920, 1080},         {316, RotationNone, 1920, 1080},
        {135, RotationQuarter, 1080, 1920},     {136, RotationHalf, 1920, 1080},
        {180, RotationHalf, 1920, 1080},        {270, RotationThreeQuarters, 1080, 1920},
        {-450, RotationThreeQuarters, 1080, 1920}, {720, RotationNone, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        RotateRenderPass pass(1920, 1080, c.degrees);
        EXPECT_EQ(pass.rotationType(), c.type);
        EXPECT_EQ(pass.width(false), c.width);
        EXPECT_EQ(pass.height(false), c.height);
    }
    // A type outside 0..3 is no turn rather than a read past the corner table.
    EXPECT_EQ(RotateRenderPass(4, 2, static_cast<RotationType>(7)).rotationType(), RotationNone);
}

class RotatePassGL : public zktest::GLTest {};

TEST_F(RotatePassGL, CornersLandWhereTheTurnPutsThem) {
    // 4 x 2 frame, corners bottom-left red, bottom-right green, top-left blue,
    // top-right white. Expected corner colours of the output, in the same order.
    uint32_t frame = cornerTexture(4, 2, kRed, kGreen, kBlue, kWhite);
    struct Case {
        int degrees;
        int width, height;
        Rgba8 bl, br, tl, tr;
    };
    // The turn is clockwise. At 90 the bottom-left red goes to the top-left, blue to the
    // top-right, white to the bottom-right and green to the bottom-left; the 4 x 2 frame becomes 2
    // x 4.
    const Case cases[] = {
        {0, 4, 2, kRed, kGreen, kBlue, kWhite},
        {90, 2, 4, kGreen, kWhite, kRed, kBlue},
        {180, 4, 2, kWhite, kBlue, kGreen, kRed},
        {270, 2, 4, kBlue, kRed, kWhite, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        RotateRenderPass pass(4, 2, c.degrees);
        zktest::GLStateContract contract;
        pass.draw(GLTexture(frame), TimeUnit());
        // The rotate pass stands outside the destination stack and leaves
        // frame buffer 0 bound.
        EXPECT_TRUE(contract.holdsWithFramebuffer(0));
        // Starts at -1 so that a query that wrote nothing can't pass for frame buffer 0.
        GLint bound = -1;
        Driver::GL()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        GLTexture rotated = pass.getRotatedTexture();
        ASSERT_NE(rotated.id, 0u);
        EXPECT_FALSE(rotated.flipped);
        zktest::Pixels out = zktest::readTexture(rotated.id, c.width, c.height);
        EXPECT_TRUE(zktest::rgbaNear(out.at(0, 0), c.bl, kTolerance)) << "bottom left";
        EXPECT_TRUE(zktest::rgbaNear(out.at(c.width - 1, 0), c.br, kTolerance)) << "bottom right";
        EXPECT_TRUE(zktest::rgbaNear(out.at(0, c.height - 1), c.tl, kTolerance)) << "top left";
        EXPECT_TRUE(zktest::rgbaNear(out.at(c.width - 1, c.height - 1), c.tr, kTolerance)) << "top right";
    }

    // A flipped frame is turned upright as it is rotated: a half turn of the
    // flipped frame mirrors it left to right.
    RotateRenderPass half(4, 2, 180);
    half.draw(GLTexture(frame, true), TimeUnit());
    zktest::Pixels out = zktest::readTexture(half.getRotatedTexture().id, 4, 2);
    // Read as flipped, the picture has blue and white at the bottom, red and green at the top. A
    // half turn brings its top-right green to (0, 0) and its bottom-left blue to (3, 1).
    EXPECT_TRUE(zktest::rgbaNear(out.at(0, 0), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(out.at(3, 1), kBlue, kTolerance));
    zktest::deleteTexture(frame);
}
