// Effects that write every pixel of their own destination draw into it
// without the clear before: the frame must not change, whatever the
// destination held. The rule itself is checked on an effect that draws only
// a quarter of its picture.
#include "EffectOutput.h"
#include "EffectScene.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

// A colour none of the effects below makes from the picture: the
// premultiplied-looking magenta with more colour than alpha.
constexpr float kFill[4] = {1, 0, 1, 0.2f};

// Fills the effect's own destination with a colour, as a frame before might
// have left it.
void fillDestination(RenderEffect* effect, const float rgba[4]) {
    GLRenderDestination* destination = effect->getDestination();
    ASSERT_NE(destination, nullptr);
    // Through a frame buffer of its own, as the read-back does.
    OpenGLSuite* gl = Driver::GL();
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               destination->grabTextureForRead(false), 0);
    gl->glViewport(0, 0, destination->width(), destination->height());
    gl->glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // llvmpipe keeps a clear pending until the frame buffer is flushed; the
    // read-back below goes through another one.
    gl->glFinish();
    gl->glClearColor(0, 0, 0, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDeleteFramebuffers(1, &framebuffer);
    const Pixels filled = readTexture(destination->grabTextureForRead(false), destination->width(), destination->height());
    const Rgba8 p = filled.at(0, 0);
    EXPECT_EQ(p.a, static_cast<uint8_t>(std::lround(rgba[3] * 255))) << "the fill did not land";
}

int differingPixels(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba8 p = a.at(x, y), q = b.at(x, y);
            differ += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
        }
    return differ;
}

// Draws only the top-left quarter of its destination; opting in to the
// skipped clear is the test's choice.
class QuarterEffect : public RenderEffect {
public:
    QuarterEffect(RenderLayer* layer, bool optIn) : RenderEffect(layer), mOptIn(optIn) {}
    std::string matchName() const override { return "test.quarter"; }
    bool writesEveryPixel() const override { return mOptIn; }
    void drawSelf(GLTexture, const TimeUnit&) override {
        OpenGLSuite* gl = Driver::GL();
        const int w = width(true), h = height(true);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(0, h - h / 2, w / 2, h / 2);
        gl->glClearColor(0, 1, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glClearColor(0, 0, 0, 0);
        gl->glDisable(GL_SCISSOR_TEST);
    }

private:
    bool mOptIn;
};

class UnclearedDestinationTest : public GLTest {};

} // namespace

// Each opted-in effect, on a picture with hard edges, soft alpha and noise,
// at ratios 100 and 50: the frame drawn into a destination filled with a
// colour is, pixel for pixel, the frame drawn into a cleared one; an input of
// texture 0 still gets the clear.
TEST_F(UnclearedDestinationTest, OptedInEffectsDrawTheSameFrameOverAnyDestination) {
    const char* const kRecords[] = {
        R"({"name":"VE_Gaussian_Blur","data":3})",
        R"({"name":"VE_Gaussian_Blur","data":12})", // half size
        R"({"name":"VE_Gaussian_Blur","data":50})", // quarter size
        R"({"name":"VE_Bilateral_Blur","data":6})",
        R"({"name":"VE_Bilateral_Blur","data":1})", // the copy of a one-pixel window
        R"({"name":"VE_Chroma_Key","data":[]})",
        R"({"name":"VE_Chroma_Key","data":[{"param_index":5,"type":5,"frames":1,"value":2},
            {"param_index":6,"type":5,"frames":1,"value":3}]})", // edge and feather passes
        R"({"name":"VE_Color_Channel_Adjustment","data":[0.5,0,-0.5,1]})",
        R"({"name":"VE_Contrast","data":[2,10]})",
        R"({"name":"VE_Gamma","data":2})",
        R"({"name":"VE_Hue_And_Saturation","data":[90,0.5]})",
        R"({"name":"VE_Level_Adjustment","data":[]})",
        R"({"name":"ADBE Tint","data":[1,0,0,1,0,0,1,1,0.5]})",
        R"({"name":"ADBE Tritone","data":[0,0,0,1, 0.2,0.6,0.4,1, 1,1,1,1, 0]})",
    };
    const int w = 64, h = 48;
    const Image picture = edgesAlphaNoisePicture(w, h, 0.05f);
    const float kClear[4] = {0, 0, 0, 0};
    for (const char* record : kRecords) {
        for (int ratio : {100, 50}) {
            SCOPED_TRACE(::testing::Message() << record << " at " << ratio);
            EffectScene scene(w, h, ratio);
            RenderAVLayer* layer = scene.layer(picture);
            RenderEffect* effect = scene.addEffect(layer, record);
            ASSERT_NE(effect, nullptr);
            drawEffect(scene, effect, 0); // makes the destination
            Pixels frames[2];
            for (int filled : {0, 1}) {
                fillDestination(effect, filled ? kFill : kClear);
                frames[filled] = drawEffect(scene, effect, 0);
            }
            ASSERT_GT(frames[0].width, 0);
            EXPECT_EQ(differingPixels(frames[0], frames[1]), 0);

            // Without an input nothing is drawn: the destination is cleared.
            fillDestination(effect, kFill);
            GLStateContract contract;
            effect->draw(GLTexture(), TimeUnit(int64_t(0), EffectScene::kFps));
            EXPECT_TRUE(contract.holdsWithFramebuffer(0));
            const Pixels empty = readTexture(effect->getOutputTexture().id, frames[0].width, frames[0].height);
            int lit = 0;
            for (int y = 0; y < empty.height; ++y)
                for (int x = 0; x < empty.width; ++x) lit += empty.at(x, y).a != 0;
            EXPECT_EQ(lit, 0);
        }
    }
}

// The clear is skipped only for an effect that opts in, and whole-frame
// drawing keeps it: outside the quarter the effect draws, the destination
// shows the fill only when the clear was skipped.
TEST_F(UnclearedDestinationTest, OnlyAnOptedInEffectSkipsTheClearAndNotInWholeFrameDrawing) {
    struct Case {
        const char* what;
        bool optIn;
        bool whole;
        bool fillKept;
    };
    const Case kCases[] = {
        {"not opted in", false, false, false},
        {"opted in", true, false, true},
        {"opted in, whole-frame drawing", true, true, false},
    };
    const int w = 32, h = 24;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(testPicture(w, h));
        auto* effect = new QuarterEffect(layer, c.optIn);
        layer->addEffect(effect);
        scene.renderer().setWholeFrameDrawing(c.whole);
        drawEffect(scene, effect, 0);
        fillDestination(effect, kFill);
        const Pixels out = drawEffect(scene, effect, 0);
        ASSERT_EQ(out.width, w);
        // Rows count from the bottom: the quarter is green, the bottom right
        // corner the fill or cleared.
        EXPECT_EQ(out.at(2, h - 3).g, 255);
        const Rgba8 corner = out.at(w - 2, 1);
        if (c.fillKept) {
            EXPECT_EQ(corner.r, 255);
            EXPECT_EQ(corner.b, 255);
            EXPECT_EQ(corner.a, 51);
        } else {
            EXPECT_EQ(corner.a, 0);
            EXPECT_EQ(corner.r, 0);
        }
    }
}
