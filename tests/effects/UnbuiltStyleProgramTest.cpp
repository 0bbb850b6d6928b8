// A layer style that writes every pixel draws into a destination the layer
// does not clear first; when its program does not build it draws nothing,
// and the frame must not show what an earlier frame left there.
// Read-back channels are compared exactly: the style writes one solid colour.
#include "TemplateScene.h"

#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "support/BreakableSolidProgram.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

constexpr int kSide = 16;
const char kKey[] = "test.solidStyle";

// Writes opaque red over its whole destination, as the overlay writes every
// pixel; its fragment text can be made one that does not compile.
class SolidStyle : public RenderLayerStyle {
public:
    explicit SolidStyle(RenderAVLayer* layer) : RenderLayerStyle(layer, 9) {}
    SolidStyle(const SolidStyle& other) : RenderLayerStyle(other) {}
    std::string matchName() const override { return kKey; }
    bool writesEveryPixel() const override { return true; }
    void drawSelf(GLTexture input, const TimeUnit&) override {
        drawFullScreen(mSolid.program, mSolid.quad, input, false, nullptr);
    }
    void setBroken(bool broken) { mSolid.setBroken(broken); }

private:
    zktest::BreakableSolidProgram mSolid;
};

RenderLayerStyle* makeSolid(RenderAVLayer* layer) { return new SolidStyle(layer); }
RenderLayerStyle* copySolid(RenderLayerStyle* style, RenderAVLayer* layer) {
    auto* copy = new SolidStyle(*static_cast<SolidStyle*>(style));
    copy->setParent(layer);
    return copy;
}

// The test's style is known only while the test runs.
class RegisteredSolidStyle {
public:
    RegisteredSolidStyle() { RenderLayerStyleManager::registerLayerStyle(kKey, makeSolid, copySolid); }
    ~RegisteredSolidStyle() {
        RenderLayerStyleManager::constructors().erase(kKey);
        RenderLayerStyleManager::copyConstructors().erase(kKey);
    }
};

class UnbuiltStyleProgramTest : public GLTest {};

// Pixels of the frame that are not transparent black.
int shown(const Pixels& p) {
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba8 c = p.at(x, y);
            count += c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0;
        }
    return count;
}

} // namespace

// Used to show what the frame before left in the reused destination (here
// the layer's picture) when the style's program then failed.
TEST_F(UnbuiltStyleProgramTest, AFailedProgramLeavesNothingOfTheFrameBefore) {
    RegisteredSolidStyle registered;
    Image picture(kSide, kSide);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            for (int c = 0; c < 4; ++c) picture.at(x, y)[c] = c == 2 || c == 3 ? 1.f : 0.f;
    TemplateScene scene;
    scene.addPicture("pic.png", picture);
    scene.load(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"pic","type":1,"name":"pic.png","size":[16,16]}],
  "comps":[{"name":"main","size":[16,16],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"pic","type":1,"source":"pic","range":[0,40],"layerStyles":[{"name":"test.solidStyle"}]}]}]})",
               kSide, kSide);
    SolidStyle* style = nullptr;
    for (RenderLayer* l : scene.context().layers())
        if (auto* av = dynamic_cast<RenderAVLayer*>(l))
            for (RenderLayerStyle* s : av->layerStyles()) style = dynamic_cast<SolidStyle*>(s);
    ASSERT_NE(style, nullptr);
    ASSERT_FALSE(scene.context().wholeFrameDrawing());

    Pixels p = scene.draw(0);
    EXPECT_EQ(p.at(0, 0).r, 255);
    EXPECT_EQ(p.at(kSide / 2, kSide / 2).r, 255);
    EXPECT_FALSE(style->programFailed());

    LogRecorder quiet;
    style->setBroken(true);
    // The failing frame (cleared after it drew nothing) and the one after
    // (cleared first, as the program fails again until rebuilt).
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        p = scene.draw(frame);
        EXPECT_TRUE(style->programFailed());
        EXPECT_EQ(shown(p), 0);
    }
    // Mended, the style draws again.
    style->setBroken(false);
    p = scene.draw(3);
    EXPECT_FALSE(style->programFailed());
    EXPECT_EQ(p.at(kSide / 2, kSide / 2).r, 255);
    EXPECT_EQ(shown(p), kSide * kSide);
}
