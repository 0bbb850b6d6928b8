// The stylised effects' registrations: every name creates its class, which
// draws a record without parameters (its defaults) leaving the GL state
// contract, and a clone keeps the class, the settings and belongs to the
// new layer.

#include "StylizedParams.h"

#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/DisplacementMap.h"
#include "effects/stylized/FaceTouch.h"
#include "effects/stylized/HalfTone.h"
#include "effects/stylized/Lego.h"
#include "effects/stylized/MoneyFilter.h"
#include "effects/stylized/MultiColorAdjustEffect.h"
#include "effects/stylized/ShapeEcho.h"
#include "effects/stylized/SuperGlitch.h"
#include "effects/stylized/VEFill.h"
#include "effects/stylized/VenetianBlindsEffect.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Wraps the cast in a plain function, so that its address can stand in a table for each class. A
// null pointer gives false, and an object of a class derived from T passes as well.
template <class T>
bool is(RenderEffect* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

struct Row {
    const char* name;
    bool (*isClass)(RenderEffect*);
};

// Each name is paired with the check for its own class. The loop below takes its cases from here,
// so a further registration needs only a further row.
const Row kRows[] = {
    {"VE_Super_Glitch", is<SuperGlitch>},       {"ADBE Venetian Blinds", is<VenetianBlindsEffect>},
    {"CC Radial Blur", is<CCRadialBlur>},       {"VE_Face_Touch", is<FaceTouch>},
    {"VE_Shape_Echo", is<ShapeEcho>},           {"VE_Half_Tone", is<HalfTone>},
    {"VE_Lego", is<Lego>},                      {"VE_Money_Filter", is<MoneyFilter>},
    {"VE_Multi_Color_Adjust", is<MultiColorAdjustEffect>}, {"VE_Fill", is<VEFill>},
    {"VE_Displacement_Map", is<DisplacementMap>},
};

class StylizedRegistrationTest : public GLTest {};

TEST_F(StylizedRegistrationTest, EveryNameCreatesItsClassWhichDrawsAndClones) {
    EffectScene scene(16, 16);
    RenderAVLayer* first = scene.layer(testPicture(16, 16));
    RenderAVLayer* second = scene.addPictureLayer("picture", 0, 0);
    scene.drawFrame(0);
    GLRenderDestination target(16, 16, -1, true, -1);
    GLTexture input(makeSolidTexture(16, 16, Rgba8{40, 200, 90, 255}));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The layer still holds the effect that this pointer now owns too, so it has to be taken
        // out of the layer before the pointer's scope ends, or it would have two owners. The false
        // passed to removeEffect must leave it alive, since it is drawn and cloned afterwards.
        std::unique_ptr<RenderEffect> effect(scene.addEffect(first, std::string("{\"name\":\"") + row.name + "\",\"data\":[]}"));
        ASSERT_NE(effect, nullptr);
        first->removeEffect(effect.get(), false);
        EXPECT_TRUE(row.isClass(effect.get()));
        EXPECT_EQ(effect->matchName(), row.name);
        RenderPass::setContractState();
        // The push comes before the contract is created and the pop after its block has closed, so
        // the change of destination does not fall between the contract's start and its check. What
        // is checked is the effect's own draw.
        scene.renderer().frameBufferManager()->pushDestination(&target);
        {
            GLStateContract contract;
            effect->draw(input, TimeUnit(int64_t(0), 25.0));
            EXPECT_TRUE(contract.holds());
            EXPECT_EQ(glError(), 0u);
        }
        scene.renderer().frameBufferManager()->popDestination(false);
        // The clone is made for the other layer than the one the effect was created on, so a
        // parent merely carried over from the source would show in the last check.
        std::unique_ptr<RenderEffect> clone(RenderEffectManager::cloneEffect(effect.get(), second));
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(row.isClass(clone.get()));
        EXPECT_EQ(clone->parent(), second);
    }
    deleteTexture(input.id);
}

// A clone reads its own copy of the parameters and keeps the settings.
TEST_F(StylizedRegistrationTest, ClonesKeepTheirSettings) {
    EffectScene scene(16, 16);
    RenderAVLayer* layer = scene.layer(testPicture(16, 16));
    // This effect stays with its layer; only the clone is owned here.
    RenderEffect* effect = scene.addEffect(
        layer, params::record("CC Radial Blur", {params::oneDFrames(2, 0, {10, 20, 30}), params::oneD(1, 5)}));
    ASSERT_NE(effect, nullptr);
    std::unique_ptr<RenderEffect> clone(RenderEffectManager::cloneEffect(effect, layer));
    auto* blur = dynamic_cast<CCRadialBlur*>(clone.get());
    ASSERT_NE(blur, nullptr);
    for (int64_t frame : {0, 1, 5}) {
        blur->prepareForFrame(TimeUnit(frame, 25.0));
        // Frames 0 and 1 read their own baked values, 10 + 10 * 0 = 10 and 10 + 10 * 1 = 20. Frame
        // 5 lies past the three baked values and holds the last, 30.
        EXPECT_EQ(blur->amount(), frame < 2 ? 10.f + 10 * frame : 30.f) << frame;
        EXPECT_EQ(blur->type(), 5);
    }
    auto* adjust = new MultiColorAdjustEffect(layer);
    adjust->setValueForSetting(MultiColorAdjustEffect::Exposure, 0.5f);
    layer->addEffect(adjust);
    std::unique_ptr<RenderEffect> adjustClone(RenderEffectManager::cloneEffect(adjust, layer));
    auto* copy = dynamic_cast<MultiColorAdjustEffect*>(adjustClone.get());
    ASSERT_NE(copy, nullptr);
    // 0.5 has an exact float form, so the copied setting can be compared without a tolerance.
    EXPECT_EQ(copy->getValueForSetting(MultiColorAdjustEffect::Exposure), 0.5f);
}

} // namespace
} // namespace zktest
