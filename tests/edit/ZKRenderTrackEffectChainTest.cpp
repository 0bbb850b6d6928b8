// The render track's effect chain, run with a stand-in list for every kind:
// the add refusals, the frame order, the picture the layer ends up showing,
// the animation hand-over and its undoing, and the size-change rebuild.
// Tolerance 2 of 255.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "engine/render/RenderComp.h"
#include "media/AVSource.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace tracktest;
using edittest::fixture;
using zktest::Rgba8;

namespace {

constexpr int kTol = 2;

class EffectChain : public zktest::GLTest {
protected:
    EffectChain() : zktest::GLTest(64, 48) {}
};

} // namespace

TEST(ZKRenderTrackEffects, AddsAreRefusedInTheirOrder) {
    NoKinds noKinds;
    TrackEdit e;
    PlainTrack picture(e.root());
    PlainTrack text(e.root(), ZKVE_TRACK_TEXT);
    const ZKVEResource filter(ZKVE_RESOURCE_FILTER, fixture("filter"));
    const ZKVEResource animation(ZKVE_RESOURCE_ANIMATION, fixture("animation"));
    const ZKVEResource trackAnimation(ZKVE_RESOURCE_TRACK_ANIMATION, fixture("trackanim"));
    const ZKVEResource missing(ZKVE_RESOURCE_FILTER, fixture("no-such-folder"));
    ASSERT_TRUE(filter.isValid());
    ASSERT_TRUE(animation.isValid());
    ASSERT_TRUE(trackAnimation.isValid());

    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // No kind registered: the list cannot be made.
    EXPECT_EQ(picture.addFilter(filter, 1, 0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_FAILED);
    EXPECT_EQ(picture.addTrackAnimation(trackAnimation, 1, 0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE);

    StandIns standIns;
    auto add = [&](ZKVETrackEffect* effect) -> std::pair<ZKVETrackEffect*, ZKVE_ERROR_CODE> {
        return {effect, code};
    };
    const std::pair<const char*, std::pair<ZKVETrackEffect*, ZKVE_ERROR_CODE>> kCases[] = {
        {"missing filter", add(picture.addFilter(missing, 1, 0, &code))},
        {"animation as filter", add(picture.addFilter(animation, 1, 0, &code))},
        {"filter on text", add(text.addFilter(filter, 1, 0, &code))},
        {"generic on text", add(text.addGenericEffect(ZKVE_GENERIC_GAUSSIAN_BLUR, 1, 0, &code))},
        {"filter as video effect", add(picture.addVideoEffect(filter, 1, 0, &code))},
    };
    const ZKVE_ERROR_CODE kCodes[] = {ZKVE_ERROR_INVALID_RESOURCE, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH,
                                      ZKVE_ERROR_EFFECT_TYPE_MISMATCH, ZKVE_ERROR_EFFECT_TYPE_MISMATCH,
                                      ZKVE_ERROR_RESOURCE_TYPE_MISMATCH};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(kCases[i].second.first, nullptr);
        EXPECT_EQ(kCases[i].second.second, kCodes[i]);
    }
    EXPECT_EQ(text.numFilters(), 0u);

    // Text tracks take track animations, and nothing else.
    EXPECT_NE(text.addTrackAnimation(trackAnimation, 1, 0, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);

    // Index 0 goes to the front, a negative one appends.
    ZKVEFilterEffect* a = picture.addFilter(filter, 1, -1, &code);
    ZKVEFilterEffect* b = picture.addFilter(filter, 1, 0, nullptr);
    ZKVEFilterEffect* c = picture.addFilter(filter, 1, 7, nullptr);
    ASSERT_TRUE(a && b && c);
    std::vector<ZKVEFilterEffect*> filters;
    picture.getFilters(filters);
    EXPECT_EQ(filters, (std::vector<ZKVEFilterEffect*>{b, a, c}));
    EXPECT_EQ(picture.getFilter(a->uuid()), a);
    const std::string aId = a->uuid();
    EXPECT_TRUE(picture.removeFilter(aId));
    EXPECT_FALSE(picture.removeFilter(aId));
    EXPECT_EQ(picture.numFilters(), 2u);
    EXPECT_NE(picture.addFilterByCopy(b, -1, &code), nullptr);
    EXPECT_EQ(picture.numFilters(), 3u);
    EXPECT_EQ(text.addFilterByCopy(b, -1, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_EFFECT_TYPE_MISMATCH);
    // Lists that were never made answer without being made.
    EXPECT_EQ(picture.getGenericEffect("x"), nullptr);
    EXPECT_EQ(picture.existingManager(ZKTrackEffectKind::Generic), nullptr);
    EXPECT_EQ(picture.numAnimations(), 0u);
}

TEST_F(EffectChain, StagesRunInOrderEachOnThePreviousResult) {
    TrackEdit e;
    StandIns standIns;
    const uint32_t red = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    const uint32_t green = zktest::makeSolidTexture(16, 16, {0, 255, 0, 255});
    const uint32_t blue = zktest::makeSolidTexture(16, 16, {0, 0, 255, 255});
    const uint32_t yellow = zktest::makeSolidTexture(16, 16, {255, 255, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(red, 16, 16, false), 1));
    ASSERT_TRUE(t->isValid());
    t->setTrackPosition(32, 24);

    // Without any list the track shows its own picture.
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));

    ASSERT_NE(t->addGenericEffect(ZKVE_GENERIC_COLOR_ADJUST, 1, 0, nullptr), nullptr);
    ASSERT_NE(t->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("filter")), 1, 0, nullptr), nullptr);
    ASSERT_NE(t->addVideoEffect(ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, edittest::fixture("videoeffect")), 1, 0,
                                nullptr),
              nullptr);
    ASSERT_NE(t->addAnimation(ZKVEResource(ZKVE_RESOURCE_ANIMATION, edittest::fixture("animation")), 1, 0, nullptr),
              nullptr);
    ASSERT_NE(t->addTrackAnimation(ZKVEResource(ZKVE_RESOURCE_TRACK_ANIMATION, edittest::fixture("trackanim")), 1,
                                   0, nullptr),
              nullptr);
    setups()[0].output = GLTexture(green);
    setups()[1].output = GLTexture(blue);
    setups()[2].output = GLTexture(yellow);
    chainLog().clear();
    p = e.draw(1.0 / 30);
    const std::vector<std::string> expected = {
        "trackanim", "generic:" + std::to_string(red), "filter:" + std::to_string(green),
        "video:" + std::to_string(blue), "animation:" + std::to_string(yellow)};
    EXPECT_EQ(chainLog(), expected);
    // The last stage's picture is what the layer shows.
    EXPECT_TRUE(e.near(p, 32, 24, {255, 255, 0, 255}, kTol));

    // An animation that takes the layer over shows its composition (empty
    // here) on that frame; the next frame hands the layer back first.
    ZKVideoEngine::Core::RenderManager* r = e.renderer();
    std::string comp = r->createPreComp(16, 16, 30, 30, "standin_anim");
    ASSERT_FALSE(comp.empty());
    setups()[3].compSource = r->createCompSource(r->comp(comp), "standin_anim_source", "");
    setups()[3].animate = true;
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 0, 0}, kTol));
    EXPECT_EQ(t->sourceID(), "standin_anim_source");
    setups()[3].animate = false;
    p = e.draw(3.0 / 30);
    EXPECT_EQ(setups()[3].cleared, 1);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 255, 0, 255}, kTol));

    for (uint32_t tex : {red, green, blue, yellow}) zktest::deleteTexture(tex);
}

TEST_F(EffectChain, SharedObjectsAreRebuiltOnlyWhenTheSizeChanges) {
    TrackEdit e;
    PlainTrack* t = e.show(new PlainTrack(e.root()));
    t->setSize(20, 10);
    t->setDuration(1);
    zktest::LogRecorder log;
    t->markTrackContentChanged();
    t->markTrackContentChanged();
    // The next frame acts on the changes: once.
    EXPECT_EQ(log.count("Track size changed!"), 0u);

    // A drawn frame leaves the layer showing the chain's texture source.
    e.draw(0);
    EXPECT_EQ(log.count("Track size changed!"), 1u);
    t->markTrackContentChanged();
    e.draw(0);
    EXPECT_EQ(log.count("Track size changed!"), 1u);
    ZKVideoEngine::Core::RenderComp* comp = t->getEffectComp();
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->width(false), 20);
    EXPECT_EQ(t->getEffectComp(), comp);
    const std::string name = comp->name();
    EXPECT_EQ(name.rfind("track_effect_", 0), 0u);
    GLTexture spare = t->getEffectTempTexture();
    EXPECT_NE(spare.id, 0u);
    ZKVideoEngine::Core::AVSource* shown = t->getTextureSource();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(t->sourceID(), shown->key());
    EXPECT_EQ(shown->key().rfind("t_texture_source_", 0), 0u);
    ZKVideoEngine::Core::AVSource* animation = t->getEffectCompSource();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->key().rfind("anim_comp_source_", 0), 0u);

    // The finished picture leaves the composition for the track.
    const uint32_t finished = zktest::makeSolidTexture(20, 10, {1, 2, 3, 255});
    const uint32_t other = zktest::makeSolidTexture(20, 10, {1, 2, 3, 255});
    comp->setDistTextures(finished, other);
    t->swapEffectTempTexture();
    EXPECT_EQ(t->getEffectTempTexture().id, finished);
    EXPECT_EQ(comp->readTexture(), spare.id);
    EXPECT_EQ(comp->writeTexture(), other);

    const std::string shownKey = shown->key();
    t->setSize(30, 10);
    t->markTrackContentChanged();
    EXPECT_EQ(log.count("Track size changed!"), 1u);
    EXPECT_EQ(t->getEffectComp(), comp);
    // The frame releases them and builds anew; the old ones go on the GL
    // thread's next turn (the test's frame ends with it).
    e.draw(1.0 / 30);
    EXPECT_EQ(log.count("Track size changed!"), 2u);
    EXPECT_EQ(e.renderer()->comp(name), nullptr);
    EXPECT_EQ(e.renderer()->source(shownKey), nullptr);
    // The layer let go of the deleted source (it used to keep a dangling one).
    EXPECT_EQ(t->sourceID().rfind("t_texture_source_", 0), 0u);
    EXPECT_NE(t->sourceID(), shownKey);
    ZKVideoEngine::Core::RenderComp* again = t->getEffectComp();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width(false), 30);
}
