// Animations: a package's composition drawn in the track's place with the
// track's picture in its placeholder, the one animation drawn of several,
// the package time by follow and extend type at several track speeds, the
// manager's composition across a track size change, the record and hostile
// packages. Tolerance 2 of 255.

#include "edit/EditFixtures.h"
#include "edit/TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/VeAnimationComp.h"
#include "edit/effects/ZKAnimationEffectImpl.h"
#include "edit/effects/ZKAnimationManager.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tracktest;
using zktest::Rgba8;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

constexpr int kTol = 2;

class AnimationDraw : public zktest::GLTest {
protected:
    AnimationDraw() : zktest::GLTest(64, 48) {}
};

// A package of 1 s at 30 fps (unless told): a solid of `under` with the
// track's picture at half opacity over it, through the placeholder "pic"
// (none when keys names no asset). Asset keys are the renderer's source
// ids, so each package has its own.
struct AnimPackage {
    explicit AnimPackage(const std::string& under, const std::string& keys = R"("videoanim":{"asset":"pic"},)",
                         const std::string& fps = "30") {
        static int counter = 0;
        const std::string solid = "under_" + std::to_string(++counter);
        folder.writePlain("config.json", R"({"type":1,"mod_type":4,"version":"2.1.0","main":"main","fps":)" + fps +
                                             R"(,"duration":30,"size":[16,16],)" + keys + R"(
          "assets":[{"key":")" + solid + R"(","type":4,"name":")" + under + R"(","size":[16,16]},
                    {"key":"pic","type":1,"name":"pic.png","size":[16,16]}],
          "comps":[{"name":"main","size":[16,16],"duration":30,"bg":"#00000000","layers":[
            {"uuid":"under","type":1,"source":")" + solid + R"(","range":[0,30]},
            {"uuid":"pic","type":1,"source":"pic","range":[0,30],"transform":{"t":0.5}}]}]})");
        zktest::ScratchTemplate::writePng(folder.folder() + "assets/pic.png", 16, 16, {9, 9, 9, 255}, {9, 9, 9, 255});
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_ANIMATION, folder.folder()); }
    zktest::ScratchTemplate folder;
};

ZKAnimationManager* animationsOf(ZKRenderTrackImpl* t) { return dynamic_cast<ZKAnimationManager*>(t->animationManager()); }

} // namespace

TEST_F(AnimationDraw, TheCompositionShowsTheTrackPictureAndOnlyTheLastInRange) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    AnimPackage blue("#FF0000FF");
    AnimPackage green("#FF00FF00");
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEAnimationEffect* a = t->addAnimation(blue.resource(), 2, -1, &code);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    // The track's red at half over the package's blue, only where the track is.
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));

    // Of two in range only the later one is drawn; with it out of range the
    // earlier one is.
    ZKVEAnimationEffect* b = t->addAnimation(green.resource(), 2, -1, nullptr);
    ASSERT_NE(b, nullptr);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 128, 0, 255}, kTol));
    b->setStartTime(1);
    b->setDuration(0.5);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    p = e.draw(1.2);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 128, 0, 255}, kTol));
    // None in range (an animation of length 0 never is): the plain picture.
    a->setDuration(0);
    p = e.draw(1.6);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));

    // A new package shows from the next frame on; a package without a
    // placeholder plays without the track's picture: its own grey image at
    // half over blue.
    AnimPackage bare("#FF0000FF", "");
    ASSERT_TRUE(b->setResource(bare.resource(), &code));
    p = e.draw(1.1);
    EXPECT_TRUE(e.near(p, 32, 24, {4, 4, 132, 255}, kTol));
    // Removed: gone from the next frame, the track's own picture back.
    EXPECT_TRUE(t->removeAnimation(b->uuid()));
    e.root()->forceClearContextSafeTasks();
    p = e.draw(1.2);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));

    // Removed just after it was drawn, and its track deleted before the
    // queued deletion runs: the animation used to take its layer out of the
    // manager's composition, deleted with the track by then.
    auto* u = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    ZKVEAnimationEffect* c = u->addAnimation(green.resource(), 2, -1, nullptr);
    ASSERT_NE(c, nullptr);
    e.draw(0);
    EXPECT_TRUE(u->removeAnimation(c->uuid()));
    e.forget(u);
    delete u;
    e.root()->forceClearContextSafeTasks();
    zktest::deleteTexture(tex);
}

// The package time a frame shows, against a reference computed here from
// the track's speed, the follow type's range and the extend type.
TEST_F(AnimationDraw, PackageTimeByFollowAndExtendTypeAtTrackSpeeds) {
    struct Case {
        double speed;   // the track's average speed
        int follow;
        int extend;
        float effectSpeed;
        double t;       // timeline seconds into the track
    };
    // The track covers 4 s of timeline from content offset 0; every effect
    // starts 0.5 s in and lasts 1.5 s (timeline).
    const Case kCases[] = {
        {1, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_LOOP, 1, 1.7},
        {1, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_STRETCH, 1, 1.2},
        {1, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_UNCHANGED, 1, 1.7},
        {1, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED, 2, 1.2},
        {2, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_LOOP, 1, 1.2},
        // The stretch used to spread the package over the public duration,
        // so at speed 2 it ended halfway through the range.
        {2, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_STRETCH, 1, 1.2},
        {2, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED, 2, 0.9},
        {0.5, ZKVE_EFFECT_FOLLOW_TRACK_START, ZKVE_EFFECT_EXTEND_STRETCH, 1, 1.7},
        {0.5, ZKVE_EFFECT_FOLLOW_ABSOLUTE, ZKVE_EFFECT_EXTEND_UNCHANGED, 1, 1.3},
        {1, ZKVE_EFFECT_FOLLOW_ABSOLUTE, ZKVE_EFFECT_EXTEND_LOOP, 1, 0.3},
        {1, ZKVE_EFFECT_FOLLOW_TRACK_END, ZKVE_EFFECT_EXTEND_STRETCH, 1, 2.9},
        {2, ZKVE_EFFECT_FOLLOW_TRACK_END, ZKVE_EFFECT_EXTEND_LOOP, 1, 2.9},
        {1, ZKVE_EFFECT_FOLLOW_TRACK_END, ZKVE_EFFECT_EXTEND_LOOP, 1, 1.2},
        {1, ZKVE_EFFECT_FOLLOW_WHOLE_TRACK, ZKVE_EFFECT_EXTEND_STRETCH, 1, 3.0},
        {2, ZKVE_EFFECT_FOLLOW_WHOLE_TRACK, ZKVE_EFFECT_EXTEND_UNCHANGED, 1, 0.3},
    };
    const double C = 1.0;  // the package's composition: 30 frames at 30 fps
    AnimPackage blue("#FF0000FF");
    TrackEdit e;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " follow " << c.follow << " extend " << c.extend
                                        << " t " << c.t);
        auto* t = e.show(new PlainTrack(e.root(), ZKVE_TRACK_STICKER, c.speed));
        t->setSize(16, 16);
        t->setDuration(4);
        ZKAnimationManager* m = animationsOf(t);
        ASSERT_NE(m, nullptr);
        ZKAnimationEffectImpl* a = m->addAnimation(blue.resource(), -1);
        ASSERT_NE(a, nullptr);
        a->setEffectFollowType(static_cast<ZKVEEffectTimeFollowType>(c.follow));
        a->setEffectExtendType(static_cast<ZKVEEffectTimeExtendType>(c.extend));
        a->setSpeed(c.effectSpeed);
        a->setStartTime(0.5);
        a->setDuration(1.5);

        // The reference, in content seconds.
        const double T = c.t * c.speed;
        double start = 0.5 * c.speed;
        double length = 1.5 * c.speed;
        if (c.follow == ZKVE_EFFECT_FOLLOW_TRACK_END) start = 4 * c.speed - start - length;
        if (c.follow == ZKVE_EFFECT_FOLLOW_WHOLE_TRACK) {
            start = 0;
            length = 4 * c.speed;
        }
        const bool inRange = T >= start && T < start + length;
        const double s = T - start;
        double want = 0;
        switch (c.extend) {
        case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED: want = std::fmod(s * c.effectSpeed, C); break;
        case ZKVE_EFFECT_EXTEND_LOOP: want = std::fmod(s, C); break;
        case ZKVE_EFFECT_EXTEND_STRETCH: want = s * C / length; break;
        default: want = s; break;
        }
        // A time past the end holds the last frame.
        want = std::min(want, C - 1.0 / 30);

        e.draw(c.t);
        EXPECT_EQ(t->sourceID() == m->compSourceId(), inRange);
        if (inRange) {
            ZKVideoEngine::Core::RenderComp* comp = a->getCurrentRender();
            ASSERT_NE(comp, nullptr);
            EXPECT_NEAR(comp->currentLocalTime().seconds(), want, 1.0 / 30 + 1e-6);
        }
        e.forget(t);
        delete t;
    }
}

TEST_F(AnimationDraw, ManagerCompositionFollowsTheTrackSize) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    ZKAnimationManager* m = animationsOf(t);
    ASSERT_NE(m, nullptr);
    // Name and source id: the prefix and two different counter values.
    const std::string firstName = m->animationComp()->name();
    const std::string firstId = m->compSourceId();
    EXPECT_EQ(firstName.rfind("a_man_", 0), 0u);
    EXPECT_EQ(firstId.rfind("a_man_", 0), 0u);
    EXPECT_NE(firstName, firstId);
    EXPECT_EQ(e.renderer()->comp(firstName), m->animationComp());

    AnimPackage blue("#FF0000FF");
    ZKAnimationEffectImpl* a = m->addAnimation(blue.resource(), -1);
    ASSERT_NE(a, nullptr);
    a->setDuration(2);
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    ASSERT_EQ(t->sourceID(), firstId);

    // The track becomes 32 x 32: at the next frame a new composition under
    // the other prefix holds the layer, laid out for the new size; the old
    // composition and source are deleted after that frame (the track's
    // layer used to keep the old source and give it up, freed).
    ZKVideoEngine::Core::RenderLayer* layer = a->getRenderLayer();
    ASSERT_NE(layer, nullptr);
    // The picture cropped to 32 x 32 at twice its size.
    t->setCropData(32, 32, ZKVEAffine{2, 0, 0, 2, 0, 0});
    EXPECT_EQ(m->animationComp()->name(), firstName);
    p = e.draw(1.0 / 30);
    EXPECT_EQ(m->animationComp()->name().rfind("anim_manager_", 0), 0u);
    EXPECT_EQ(m->compSourceId().rfind("anim_manager_", 0), 0u);
    EXPECT_NE(m->animationComp()->name(), m->compSourceId());
    EXPECT_EQ(layer->parentComp(), m->animationComp());
    auto* data = layer->transformManager()->createDataAtTime(0);
    EXPECT_FLOAT_EQ(data->anchor().x, 8.f);
    EXPECT_FLOAT_EQ(data->position().x, 16.f);
    EXPECT_FLOAT_EQ(data->position().y, 16.f);
    EXPECT_FLOAT_EQ(data->scale().x, 2.f);
    EXPECT_FLOAT_EQ(data->scale().y, 2.f);
    EXPECT_EQ(e.renderer()->comp(firstName), nullptr);
    EXPECT_EQ(e.renderer()->source(firstId), nullptr);
    EXPECT_EQ(t->sourceID(), m->compSourceId());
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    zktest::deleteTexture(tex);
}

TEST_F(AnimationDraw, RefusalsBrokenPackagesAndHostileRecordsLeaveTheTrackDrawing) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    ZKAnimationManager* m = animationsOf(t);
    ASSERT_NE(m, nullptr);

    // Folders of another module type, without or with a broken config.json.
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    for (const char* name : {"filter", "noconfig", "brokenconfig", "no-such", "escape"}) {
        EXPECT_EQ(t->addAnimation(ZKVEResource(ZKVE_RESOURCE_ANIMATION, edittest::fixture(name)), 2, -1, &code),
                  nullptr)
            << name;
        EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE) << name;
    }
    EXPECT_EQ(t->addAnimation(ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("filter")), 2, -1, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    EXPECT_EQ(m->numAnimations(), 0u);

    // A template that cannot be built stays installed, logged, drawing nothing;
    // a placeholder of the wrong kind is no placeholder.
    zktest::LogRecorder log;
    AnimPackage badRate("#FF0000FF", R"("videoanim":{"asset":"pic"},)", "-5");
    ZKAnimationEffectImpl* broken = m->addAnimation(badRate.resource(), -1);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(log.count("animation template error"), 1u);
    broken->setDuration(2);
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    AnimPackage oddKey("#FF0000FF", R"("videoanim":{"asset":5},)");
    ZKAnimationEffectImpl* odd = m->addAnimation(oddKey.resource(), -1);
    ASSERT_NE(odd, nullptr);
    odd->setDuration(2);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {4, 4, 132, 255}, kTol));
    // Durations and speeds that are no number or 0 are kept out, logged; a
    // negative duration is an empty range.
    odd->setDuration(std::numeric_limits<double>::quiet_NaN());
    odd->setSpeed(0);
    odd->setSpeed(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(odd->duration(), 2);
    EXPECT_EQ(odd->speed(), 1.f);
    EXPECT_GE(log.count("effect duration"), 1u);
    odd->setDuration(-1);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    odd->setDuration(2);

    // The record, read back on another track in list order; an animation
    // without package is dropped on load.
    std::vector<ZKAnimationEffectImpl*> list = {nullptr};
    m->getAnimations(list);
    ASSERT_EQ(list, (std::vector<ZKAnimationEffectImpl*>{broken, odd}));
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    m->toJson(writer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    ASSERT_TRUE(doc["anims"][0]["anim"].HasMember("pack"));
    auto* u = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    ZKAnimationManager* n = animationsOf(u);
    n->loadFromJson(doc);
    std::vector<ZKAnimationEffectImpl*> loaded;
    n->getAnimations(loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->uuid(), broken->uuid());
    EXPECT_EQ(loaded[1]->uuid(), odd->uuid());
    EXPECT_EQ(loaded[1]->duration(), 2);
    const char* kHostile = R"({"anims":[{"anim":{}},{"anim":{"pack":3}},{"anim":[]},3,{"base":{}},
        {"base":{"type":5,"dur":"x"},"anim":{"pack":{"type":11,"path":"/no/such/folder"}}},
        {"anim":{"pack":{"type":1,"tex":0,"w":-4,"h":1e300}}}]})";
    rapidjson::Document bad;
    ASSERT_TRUE(Json::parse(std::string(kHostile), bad));
    auto* w = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    w->setTrackPosition(32, 24);
    animationsOf(w)->loadFromJson(bad);
    EXPECT_EQ(animationsOf(w)->numAnimations(), 0u);
    rapidjson::Document notAnArray;
    ASSERT_TRUE(Json::parse(std::string(R"({"anims":{"0":{}}})"), notAnArray));
    animationsOf(w)->loadFromJson(notAnArray);
    EXPECT_EQ(animationsOf(w)->numAnimations(), 0u);

    // A cloned track copies the list, each animation with a new id.
    ZKRenderTrackImpl* clone = t->clone();
    std::vector<ZKVEAnimationEffect*> copies;
    clone->getAnimations(copies);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[1]->uuid(), odd->uuid());
    EXPECT_EQ(copies[1]->duration(), 2);
    delete clone;
    EXPECT_FALSE(m->removeAnimation("effect_none"));
    zktest::deleteTexture(tex);
}
