// The bounds on grown areas: one template number that grows a layer past
// any sane size, an area past the context's texture limit, and a scene
// whose grown areas together pass its budget. Each is clamped, logged, and
// the frame draws on. GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"
#include "EffectScene.h"
#include "StylizedParams.h"

#include "engine/gl/GLRenderDestination.h"
#include "engine/render/GrownAreaBudget.h"
#include "support/LogRecorder.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

int64_t area(RenderEffect* effect) {
    GLRenderDestination* d = effect->getDestination();
    return d ? int64_t(d->width()) * d->height() : 0;
}

class GrownAreaTest : public GLTest {};

// Used to go wrong: a corner pin row of 1e30 took 1 GiB and seconds a frame,
// a reflection of distance 1e30 and skew 89.999 degrees 2.9 GiB.
TEST_F(GrownAreaTest, AHugeGrowthIsBoundedAndLogged) {
    const char* kRecords[] = {
        R"({"name":"VE_Corner_Pin","data":[0,0,1e30,0,0,1e30,1e30,1e30]})",
        R"({"name":"VIDEOCOPILOT VCReflect","data":[32,64,30,1e30,0,89.999,1,1,1,1,1,0,0,0,0,0]})",
    };
    for (const char* record : kRecords) {
        SCOPED_TRACE(record);
        EffectScene scene(64, 64);
        RenderAVLayer* layer = scene.layer(solidPicture(64, 64, 1, 0, 0));
        RenderEffect* effect = scene.addEffect(layer, record);
        ASSERT_NE(effect, nullptr);
        LogRecorder log;
        for (int64_t frame : {0, 1}) drawEffect(scene, effect, frame);
        EXPECT_GT(area(effect), 0);
        EXPECT_LE(area(effect), GrownAreaBudget::kLayerPixels);
        // Logged once, not once a frame.
        EXPECT_EQ(log.count("beyond the bound of one grown area"), 1u);
    }
}

// A layer pinned to twice its size on a context that takes textures of 64
// pixels a side: its area is drawn at 64 x 64 and shown at 128 x 128.
TEST_F(GrownAreaTest, AnAreaPastTheTextureLimitIsDrawnSmallerInPlace) {
    EffectScene scene(160, 160);
    scene.renderer().grownAreas().setMaxTextureSide(64);
    RenderAVLayer* layer = scene.layer(solidPicture(64, 64, 1, 0, 0));
    RenderEffect* pin = scene.addEffect(layer, R"({"name":"VE_Corner_Pin","data":[0,0,128,0,0,128,128,128]})");
    ASSERT_NE(pin, nullptr);
    LogRecorder log;
    const Pixels out = scene.drawFrame(0);
    ASSERT_NE(pin->getDestination(), nullptr);
    EXPECT_EQ(pin->getDestination()->width(), 64);
    EXPECT_EQ(pin->getDestination()->height(), 64);
    EXPECT_EQ(log.count("beyond the texture limit"), 1u);
    EXPECT_TRUE(rgbaNear(topDown(out, 100, 100), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_TRUE(rgbaNear(topDown(out, 20, 110), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_EQ(topDown(out, 145, 145).a, 0);
}

// Four layers grown to 64 x 64 under a budget of three such areas: three
// keep their size, one is drawn at a pixel, every frame alike.
TEST_F(GrownAreaTest, TheScenesGrownAreasShareOneBudget) {
    EffectScene scene(200, 200);
    const int64_t one = 64 * 64;
    scene.renderer().grownAreas().setLimits(one, 3 * one);
    std::vector<RenderEffect*> pins;
    for (int i = 0; i < 4; ++i) {
        const std::string id = "square" + std::to_string(i);
        scene.addPictureSource(id, solidPicture(32, 32, 0, 1, 0));
        RenderAVLayer* layer = scene.addPictureLayer(id, float(i * 48), 0);
        pins.push_back(scene.addEffect(layer, R"({"name":"VE_Corner_Pin","data":[0,0,64,0,0,64,64,64]})"));
        ASSERT_NE(pins.back(), nullptr);
    }
    LogRecorder log;
    for (int64_t frame : {0, 1, 2}) {
        SCOPED_TRACE(frame);
        scene.drawFrame(frame);
        int whole = 0, clamped = 0;
        for (RenderEffect* pin : pins) {
            whole += area(pin) == one;
            clamped += area(pin) == 1;
        }
        EXPECT_EQ(whole, 3);
        EXPECT_EQ(clamped, 1);
        EXPECT_LE(scene.renderer().grownAreas().used(), 3 * one + 1);
    }
    EXPECT_EQ(log.count("beyond the scene's budget for grown areas"), 1u);
}

} // namespace
} // namespace zktest
