// The pass frame: sizes, output textures and the pass's own destination.
// Read-back colours are compared within 2/255 per channel.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderPass.h"
#include "support/GLTestEnv.h"
#include "RenderTestHost.h"

using namespace ZKVideoEngine::Core;

namespace {

const int kTolerance = 2;

// Paints its colour, inside a scissor box when one is given, and notes what
// it saw while drawing.
class PaintPass : public RenderPass {
public:
    PaintPass(RenderLayer* parent, bool ownDestination, zktest::Rgba8 colour)
        : RenderPass(parent, ownDestination, 0, 0), colour(colour) {}
    // The painter's own fields are copied as they are; what becomes of the destination is left to
    // the base's copy constructor, which CopiedPassDrawsIntoADestinationOfItsOwn checks.
    PaintPass(const PaintPass& other) = default;

    void drawSelf(GLTexture, const TimeUnit&) override {
        // Taken here because the answer may differ once draw has returned: without a destination
        // of its own the pass reports its input only while drawing.
        seenOutput = getOutputTexture();
        OpenGLSuite* gl = Driver::GL();
        GLint framebuffer = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        seenFramebuffer = static_cast<uint32_t>(framebuffer);
        if (scissor) {
            gl->glEnable(GL_SCISSOR_TEST);
            // glClear keeps to the scissor box, so only the 2 x 2 pixels at the bottom left take
            // the colour.
            gl->glScissor(0, 0, 2, 2);
        }
        gl->glClearColor(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, colour.a / 255.f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // Off again even if never enabled, so the box can't limit a later clear or draw.
        gl->glDisable(GL_SCISSOR_TEST);
        // Changes the flag between the push and the pop of the pass's own destination.
        if (dropDestinationWhileDrawing) setUseNewDestination(false);
    }

    zktest::Rgba8 colour;
    bool scissor = false;
    bool dropDestinationWhileDrawing = false;
    GLTexture seenOutput;
    uint32_t seenFramebuffer = 0;
};

const zktest::Rgba8 kRed{255, 0, 0, 255};
const zktest::Rgba8 kGreen{0, 255, 0, 255};
const zktest::Rgba8 kClear{0, 0, 0, 0};

class RenderPassGL : public zktest::GLTest {};

} // namespace

// Width and height fall back separately: 120 x 0 under the 300 x 200 layer gives 120 x 200. The
// layer and its composition differ in size, so the result shows which of them answered.
TEST(RenderPass, SizeComesFromTheFieldOrTheParentLayer) {
    zktest::HostComposition comp(640, 360);
    zktest::HostLayer layer(&comp, 300, 200);
    struct Case {
        const char* what;
        RenderLayer* parent;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"no parent, size 0", nullptr, 0, 0, 0, 0},
        {"no parent, own size", nullptr, 50, 40, 50, 40},
        {"size 0 under a layer", &layer, 0, 0, 300, 200},
        {"own size under a layer", &layer, 120, 0, 120, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderPass pass(c.parent, false, c.width, c.height);
        EXPECT_EQ(pass.width(false), c.expectedWidth);
        EXPECT_EQ(pass.width(true), c.expectedWidth);
        EXPECT_EQ(pass.height(false), c.expectedHeight);
        EXPECT_EQ(pass.height(true), c.expectedHeight);
    }
    // A layer of size 0 is as large as its composition.
    zktest::HostLayer fullLayer(&comp, 0, 0);
    EXPECT_EQ(RenderPass(&fullLayer, false, 0, 0).width(true), 640);
}

TEST_F(RenderPassGL, WithoutOwnDestinationTheOutputIsTheInputWhileDrawing) {
    PaintPass pass(nullptr, false, kRed);
    EXPECT_EQ(pass.getOutputTexture().id, 0u);
    // 77 names no texture made here; nothing samples it, and only the id and the flipped flag are
    // followed.
    pass.draw(GLTexture(77, true), TimeUnit());
    EXPECT_EQ(pass.seenOutput.id, 77u);
    EXPECT_TRUE(pass.seenOutput.flipped);
    EXPECT_EQ(pass.getOutputTexture().id, 0u);
    EXPECT_EQ(pass.getSourceTexture().id, 0u);
    EXPECT_FALSE(pass.getSourceTexture().flipped);
}

TEST_F(RenderPassGL, OwnDestinationIsReusedClearedAndLeavesTheStackAsItWas) {
    zktest::HostComposition comp(8, 8);
    zktest::HostLayer layer(&comp, 8, 8);
    GLRenderDestination outer(8, 8, -1, true, -1);
    // The stack starts with one entry, so a depth of 1 after drawing means that the pass took off
    // exactly what it put on.
    comp.frameBuffers.pushDestination(&outer);

    PaintPass pass(&layer, true, kRed);
    EXPECT_EQ(pass.getOutputTexture().id, 0u);
    pass.draw(GLTexture(1), TimeUnit());
    // Kept to compare with the second frame: the same pointer means the destination was reused.
    GLRenderDestination* first = pass.getDestination();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pass.seenFramebuffer, first->framebuffer());
    EXPECT_EQ(comp.frameBuffers.stackDepth(), 1u);
    EXPECT_EQ(comp.frameBuffers.currentDestination(), &outer);
    GLint bound = 0;
    Driver::GL()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), outer.framebuffer());

    // The second frame paints only a corner: the rest must have been cleared.
    pass.colour = kGreen;
    // (0, 0) lies in the 2 x 2 box and turns green. (5, 5) lies outside and would still be red
    // from the first frame without the clear.
    pass.scissor = true;
    pass.draw(GLTexture(1), TimeUnit());
    EXPECT_EQ(pass.getDestination(), first);
    EXPECT_EQ(comp.frameBuffers.stackDepth(), 1u);
    GLTexture output = pass.getOutputTexture();
    EXPECT_NE(output.id, 0u);
    EXPECT_FALSE(output.flipped);
    zktest::Pixels pixels = zktest::readTexture(output.id, 8, 8);
    EXPECT_TRUE(zktest::rgbaNear(pixels.at(0, 0), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(pixels.at(5, 5), kClear, kTolerance));

    // Drops the destination and with it the output texture; the next draw has to make them anew.
    pass.unprepare();
    EXPECT_EQ(pass.getDestination(), nullptr);
    EXPECT_EQ(pass.getOutputTexture().id, 0u);
    pass.scissor = false;
    pass.draw(GLTexture(1), TimeUnit());
    ASSERT_NE(pass.getDestination(), nullptr);
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(pass.getOutputTexture().id, 8, 8).at(5, 5), kGreen, kTolerance));

    // outer is destroyed before comp, being declared later, so it has to leave the stack first.
    comp.frameBuffers.popDestination(false);
}

TEST_F(RenderPassGL, CopiedPassDrawsIntoADestinationOfItsOwn) {
    zktest::HostComposition comp(4, 4);
    zktest::HostLayer layer(&comp, 4, 4);
    PaintPass original(&layer, true, kRed);
    // Draws before the copy is made, so that there is a destination the copy could wrongly take
    // over.
    original.draw(GLTexture(1), TimeUnit());

    PaintPass copy(original);
    // The parent and the flag come along but the destination doesn't: if it were shared, the
    // copy's green would overwrite the red that the original still has to show.
    EXPECT_EQ(copy.getDestination(), nullptr);
    EXPECT_EQ(copy.parent(), &layer);
    EXPECT_TRUE(copy.useNewDestination());
    copy.colour = kGreen;
    copy.draw(GLTexture(1), TimeUnit());
    ASSERT_NE(copy.getDestination(), nullptr);
    EXPECT_NE(copy.getDestination(), original.getDestination());
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(original.getOutputTexture().id, 4, 4).at(1, 1), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(copy.getOutputTexture().id, 4, 4).at(1, 1), kGreen, kTolerance));
}

TEST_F(RenderPassGL, StackStaysBalancedWhenDrawingChangesTheFlag) {
    zktest::HostComposition comp(4, 4);
    zktest::HostLayer layer(&comp, 4, 4);
    GLRenderDestination outer(4, 4, -1, true, -1);
    comp.frameBuffers.pushDestination(&outer);
    // The flag used to be read again after drawing, leaving the pass's own
    // destination on the stack for every later step to draw into.
    PaintPass pass(&layer, true, kRed);
    // By the end of drawing the flag is false although a destination was pushed; the pop has to go
    // by what was pushed, not by the flag.
    pass.dropDestinationWhileDrawing = true;
    pass.draw(GLTexture(1), TimeUnit());
    EXPECT_EQ(comp.frameBuffers.stackDepth(), 1u);
    EXPECT_EQ(comp.frameBuffers.currentDestination(), &outer);
    comp.frameBuffers.popDestination(false);

    // Without a parent there is no stack to push onto: the pass draws into
    // whatever is bound instead of failing.
    GLRenderDestination bound(4, 4, -1, true, -1);
    bound.bindDestination();
    PaintPass orphan(nullptr, true, kGreen);
    orphan.draw(GLTexture(1), TimeUnit());
    EXPECT_EQ(orphan.seenFramebuffer, bound.framebuffer());
}
