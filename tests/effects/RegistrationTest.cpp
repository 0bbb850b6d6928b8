// The start-up registrations: every name registered creates its class, a
// clone keeps the class and belongs to the new layer, names that are not
// registered create nothing, and a template naming one is logged once and
// still draws its layer.

#include "EffectReference.h"

#include "effects/basic/BilateralBlurEffect.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/ColorChannelAdjustment.h"
#include "effects/basic/ContrastEffect.h"
#include "effects/basic/EdgeChokerEffect.h"
#include "effects/basic/GammaEffect.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/HueAndSaturationEffect.h"
#include "effects/basic/LevelAdjustment.h"
#include "effects/basic/LookUpImageEffect.h"
#include "effects/basic/RemoveColorMatteEffect.h"
#include "effects/basic/TintEffect.h"
#include "effects/basic/TritoneEffect.h"
#include "effects/basic/VignetteEffect.h"
#include "engine/config/Config.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderContext.h"
#include "support/LogRecorder.h"

#include <functional>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Takes registered effects beyond creation: they are loaded through a layer, drawn into a target
// and cloned, and two further tests follow a cloned animation and a whole template. is<T>() wraps
// a dynamic_cast in a plain function, so a table row can carry its class check as a pointer. In
// the table test the loaded effects are detached from their layer and owned by the test; in the
// others they stay where they were loaded. Each LogRecorder is scoped so that its count covers
// just the calls of interest.
template <class T>
bool is(RenderEffect* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

// The unnamed namespace keeps this apart from the struct of the same name in
// RegistrationTableTest.cpp. The isClass check also accepts a class derived from the expected one,
// which a comparison of names would not, and gives false for a null effect.
struct Row {
    const char* name;
    bool (*isClass)(RenderEffect*);
    // The name a clone is found under.
    const char* matchName;
};

// The match name is written out even where it equals the registered name, as for VE_Chroma_Key,
// because the test compares it without a fallback.
const Row kRows[] = {
    {"VE_Gaussian_Blur", is<GaussianBlurEffect>, "VE_Gaussian_Blur"},
    {"ADBE Fast Blur", is<GaussianBlurEffect>, "VE_Gaussian_Blur"},
    {"ADBE Box Blur2", is<GaussianBlurEffect>, "VE_Gaussian_Blur"},
    {"ADBE Gaussian Blur 2", is<GaussianBlurEffect>, "VE_Gaussian_Blur"},
    {"ADBE Gaussian Blur", is<GaussianBlurEffect>, "VE_Gaussian_Blur"},
    {"VE_Contrast", is<ContrastEffect>, "VE_Contrast"},
    {"VE_Gamma", is<GammaEffect>, "VE_Gamma"},
    {"VE_Hue_And_Saturation", is<HueAndSaturationEffect>, "VE_Hue_And_Saturation"},
    {"VE_Look_Up_Image", is<LookUpImageEffect>, "VE_Look_Up_Image"},
    {"VE_Color_Channel_Adjustment", is<ColorChannelAdjustment>, "VE_Color_Channel_Adjustment"},
    {"VE_Level_Adjustment", is<LevelAdjustment>, "VE_Level_Adjustment"},
    {"VE_Chroma_Key", is<ChromaKeyEffect>, "VE_Chroma_Key"},
    {"ADBE Remove Color Matting", is<RemoveColorMatteEffect>, "ADBE Remove Color Matting"},
    {"VE_Vignette", is<VignetteEffect>, "VE_Vignette"},
    {"VE_EdgeChokerEffect", is<EdgeChokerEffect>, "VE_EdgeChokerEffect"},
    {"VE_Bilateral_Blur", is<BilateralBlurEffect>, "VE_Bilateral_Blur"},
    {"ADBE Tint", is<TintEffect>, "ADBE Tint"},
    {"ADBE Tritone", is<TritoneEffect>, "ADBE Tritone"},
};

class RegistrationTest : public GLTest {};

// The order within a round matters: the effect is loaded, detached, drawn between a push and a pop
// of the target, and cloned last, so the clone comes from an effect that has already drawn.
TEST_F(RegistrationTest, EveryNameCreatesItsClassAndClonesGoToTheNewLayer) {
    EffectScene scene(16, 16);
    RenderAVLayer* first = scene.layer(testPicture(16, 16));
    RenderAVLayer* second = scene.addPictureLayer("picture", 0, 0);
    // Sizes the layers' pictures for the effects drawn below.
    scene.drawFrame(0);
    GLRenderDestination target(16, 16, -1, true, -1);
    // One input texture serves all the rows, so it is deleted only after the loop.
    GLTexture input(makeSolidTexture(16, 16, Rgba8{40, 200, 90, 255}));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A parameterised effect takes its match name from its record.
        std::unique_ptr<RenderEffect> effect(
            scene.addEffect(first, std::string("{\"name\":\"") + row.name + "\",\"data\":[]}"));
        ASSERT_NE(effect, nullptr);
        // The unique_ptr frees the effect at the end of the round, so the layer must let go of it
        // first. Passing false keeps the object alive for the checks, the draw and the clone that
        // follow.
        first->removeEffect(effect.get(), false);
        EXPECT_TRUE(row.isClass(effect.get()));
        EXPECT_EQ(effect->matchName(), row.matchName);
        // Detaching must not clear the parent: it is still the layer the effect was loaded on.
        EXPECT_EQ(effect->parent(), first);
        // Every effect leaves the state every pass may assume.
        RenderPass::setContractState();
        // Set anew for each row, so a state left behind by one effect is not charged to the next.
        scene.renderer().frameBufferManager()->pushDestination(&target);
        {
            // The inner block ends this object before the destination is popped, so the check
            // spans the effect's draw alone.
            GLStateContract contract;
            effect->draw(input, TimeUnit(int64_t(0), 25.0));
            EXPECT_TRUE(contract.holds());
        }
        // Balances the push above; without it the destinations would pile up from row to row.
        scene.renderer().frameBufferManager()->popDestination(false);
        std::unique_ptr<RenderEffect> clone(RenderEffectManager::cloneEffect(effect.get(), second));
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(row.isClass(clone.get()));
        EXPECT_EQ(clone->parent(), second);
        EXPECT_EQ(clone->manager(), effect->manager());
    }
    // Made by code only: not creatable by name.
    for (const char* name : {"VE_TrackMatte", "VE_MULTIPLE_COLOR_KEY", "ve_contrast", "VE_Contrast "}) {
        // A fresh recorder for each name keeps the expected count at 1 instead of a running total.
        LogRecorder log;
        // The lower-case spelling and the one with a trailing space show that the lookup is exact,
        // with no case folding or trimming.
        EXPECT_EQ(RenderEffectManager::createEffect(name, first), nullptr) << name;
        EXPECT_EQ(log.count("Can not find effect named"), 1u);
    }
    deleteTexture(input.id);
    // A chroma key made in code has no match name, so nothing clones it.
    ChromaKeyEffect coded(first);
    // The chroma key of the table could be cloned because its record had given it a match name;
    // this one never loaded a record. The null result leaves nothing to free.
    EXPECT_EQ(RenderEffectManager::cloneEffect(&coded, second), nullptr);
}

// A clone of a template's chroma key keeps animating from its own copy of
// the parameters.
TEST_F(RegistrationTest, AClonedChromaKeyKeepsItsParameters) {
    EffectScene scene(16, 16);
    RenderAVLayer* layer = scene.layer(testPicture(16, 16));
    RenderEffect* effect = scene.addEffect(layer, R"({"name":"VE_Chroma_Key","data":[
        {"param_index":2,"type":5,"frames":3,"value":[100,200,300]}]})");
    ASSERT_NE(effect, nullptr);
    // The clone goes to the same layer, as only its parameters matter here. The test owns the
    // clone, while the source stays with the layer.
    std::unique_ptr<RenderEffect> clone(RenderEffectManager::cloneEffect(effect, layer));
    auto* key = dynamic_cast<ChromaKeyEffect*>(clone.get());
    ASSERT_NE(key, nullptr);
    for (int64_t frame : {0, 1, 2, 9}) {
        key->prepareForFrame(TimeUnit(frame, 25.0));
        // The three values belong to frames 0, 1 and 2, giving 100, 200 and 300; frame 9 lies past
        // the end and must hold the last value, 300.
        EXPECT_EQ(key->similarity(), frame < 2 ? 100.f + 100 * frame : 300.f) << frame;
    }
}

TEST_F(RegistrationTest, AnUnknownEffectIsLoggedOnceAndTheLayerStillDraws) {
    ScratchTemplate folder;
    folder.writeConfig(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
      "assets":[{"key":"grey","type":4,"name":"#FF808080","size":[16,16]}],
      "comps":[{"name":"main","size":[16,16],"duration":10,"bg":"#00000000","layers":[
        {"uuid":"solid","type":1,"source":"grey","range":[0,10],"effects":[
          {"name":"VE_No_Such_Effect","data":[1]},
          {"name":"VE_Contrast","data":[1,10]}]}]}]})");
    // Must exist before the config and the context are built, because the unknown name is reported
    // while they load, ahead of the first draw.
    LogRecorder log;
    std::unique_ptr<Config> config(new Config(folder.folder()));
    std::unique_ptr<RenderContext> context(new RenderContext(config.get(), false, 0u, -1));
    ASSERT_TRUE(context->isValid());
    EXPECT_EQ(log.count("Can not find effect named VE_No_Such_Effect"), 1u);
    for (int64_t frame : {0, 1, 5}) {
        context->setCurrentCompTime(TimeUnit(frame, 25.0));
        context->draw(GLTexture());
        Pixels out = readTexture(context->getOutputTexture().id, 16, 16);
        // 128 + 10 % of 255 brightness.
        EXPECT_TRUE(rgbaNear(out.at(8, 8), Rgba8{154, 154, 154, 255}, 2));
    }
    // Still one after three frames: drawing must not look the unknown name up again.
    EXPECT_EQ(log.count("Can not find effect named"), 1u);
    // The context was built on a raw pointer to the config, so it goes first, while the config is
    // still alive.
    context.reset();
}

} // namespace
} // namespace zktest
