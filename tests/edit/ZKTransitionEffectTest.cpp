// Transitions between neighbouring media tracks of a group: a cross-fade
// package drawn by the edit at points of its range against the package's own
// fade, the refusals, the record, removal and hostile packages.
// Tolerance 2 of 255.

#include "EditFixtures.h"
#include "EditScene.h"

#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ZKEdit;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

constexpr int kTol = 2;
constexpr int kW = 64;
constexpr int kH = 48;
// The package's composition: 31 frames at 30 fps, the outgoing picture over
// the incoming one, its opacity falling from 1 at frame 0 to 0 at frame 30
// (one transform per frame, in a data file).
constexpr int kFrames = 31;

class TransitionDraw : public zktest::GLTest {
protected:
    TransitionDraw() : zktest::GLTest(kW, kH) {}
    ZKVideoEngine::Core::GLContext* context() const { return glContext()->context(); }
};

struct CrossFade {
    explicit CrossFade(bool second = true, const std::string& fps = "30") {
        std::string fade;
        for (int k = 0; k < kFrames; ++k) {
            fade += (k ? "," : "") + std::string("{\"t\":") + std::to_string(1.0 - k / double(kFrames - 1)) + "}";
        }
        const std::string secondAsset = second ? R"(,{"key":"second","type":1,"name":"second.png","size":[16,16]})" : "";
        const std::string secondLayer =
            second ? R"({"uuid":"second","type":1,"source":"second","range":[0,31]},)" : "";
        folder.writePlain("config.json", R"({"type":1,"mod_type":1,"version":"2.1.0","main":"main","fps":)" + fps +
                                             R"(,"duration":31,"size":[16,16],
          "transition":{"first":"first","second":"second"},
          "assets":[{"key":"first","type":1,"name":"first.png","size":[16,16]})" + secondAsset + R"(],
          "comps":[{"name":"main","size":[16,16],"duration":31,"bg":"#00000000","layers":[)" + secondLayer +
                                             R"({"uuid":"first","type":1,"source":"first","range":[0,31],
             "transform":"fade.json"}]}]})");
        folder.writePlain("datas/fade.json", "[" + fade + "]");
        for (const char* name : {"first.png", "second.png"}) {
            zktest::ScratchTemplate::writePng(folder.folder() + "assets/" + name, 16, 16, {9, 9, 9, 255},
                                              {9, 9, 9, 255});
        }
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_TRANSITION, folder.folder()); }
    zktest::ScratchTemplate folder;
};

// The package's own fade at composition time s: its frame's opacity.
zktest::Rgba8 fadeAt(double s, zktest::Rgba8 from, zktest::Rgba8 to) {
    const int frame = std::min(static_cast<int>(std::floor(s * 30 + 1e-6)), kFrames - 1);
    const double a = 1.0 - frame / double(kFrames - 1);
    auto mix = [a](uint8_t f, uint8_t t) { return uint8_t(std::lround(f * a + t * (1 - a))); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), 255};
}

struct Edit {
    explicit Edit(ZKVideoEngine::Core::GLContext* context) : edit(ZKVEOptions(kW, kH), false, 0, 0) {
        edit.setGLContext(context);
        edit.setDurationInFrame(120);
        red = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
        blue = zktest::makeSolidTexture(16, 16, {0, 0, 255, 255});
    }
    ~Edit() {
        zktest::deleteTexture(red);
        zktest::deleteTexture(blue);
    }
    // A red track of `first` s handing over to a blue one of `second` s.
    ZKMediaTrackImpl* pair(double first, double second) {
        ZKVETrackGroup* group = edit.addGroupAtIndex(-1);
        from = dynamic_cast<ZKMediaTrackImpl*>(edit.createMediaTrack(ZKVEResource(red, 16, 16, false), first, nullptr));
        to = dynamic_cast<ZKMediaTrackImpl*>(edit.createMediaTrack(ZKVEResource(blue, 16, 16, false), second, nullptr));
        EXPECT_TRUE(from && to);
        from->setTrackPosition(kW / 2, kH / 2);
        to->setTrackPosition(kW / 2, kH / 2);
        group->addTrack(from, 0);
        group->addTrack(to, first);
        this->group = group;
        return from;
    }
    zktest::Rgba8 centreAt(long frame) {
        edit.setCurrentFrame(frame);
        edit.draw();
        zktest::Pixels p = edittest::readFrame(kW, kH);
        return p.at(kW / 2, kH / 2);
    }
    ZKVEEditManager edit;
    uint32_t red = 0;
    uint32_t blue = 0;
    ZKMediaTrackImpl* from = nullptr;
    ZKMediaTrackImpl* to = nullptr;
    ZKVETrackGroup* group = nullptr;
};

} // namespace

TEST_F(TransitionDraw, CrossFadeAcrossTheLastSeconds) {
    CrossFade fade;
    Edit e(context());
    ZKMediaTrackImpl* from = e.pair(2, 2);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ASSERT_TRUE(from->setTransition(fade.resource(), 1, &code));
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_TRUE(from->hasTransition());
    EXPECT_DOUBLE_EQ(from->transitionDuration(), 1);
    e.group->arrangeTracks(true);
    EXPECT_DOUBLE_EQ(e.to->trackDisplayTime(), 1);

    const zktest::Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const double dc = kFrames / 30.0;
    // Edit frame -> the composition time 1 - (out - t) / D of its length.
    for (long frame : {15L, 30L, 45L, 57L, 65L}) {
        SCOPED_TRACE(frame);
        const double t = frame / 30.0;
        zktest::Rgba8 want = t < 1 ? red : t >= 2 ? blue : fadeAt((1 - (2 - t) / 1.0) * dc, red, blue);
        EXPECT_TRUE(zktest::rgbaNear(e.centreAt(frame), want, kTol));
    }
    // Midway the two pictures are mixed evenly.
    EXPECT_TRUE(zktest::rgbaNear(e.centreAt(45), {128, 0, 128, 255}, kTol));

    // A length of 0 is refused (it used to leave later source times divided
    // by 0); removing the package stops the transition and frees its render.
    zktest::LogRecorder log;
    from->setTransitionDuration(0);
    from->setTransitionDuration(-1);
    EXPECT_EQ(log.count("transition duration"), 2u);
    EXPECT_DOUBLE_EQ(from->transitionDuration(), 1);
    ZKTransitionEffectImpl* effect = from->transitionEffect();
    ASSERT_NE(effect->getCurrentRender(), nullptr);
    const std::string comp = effect->getCurrentRender()->name();
    ZKVideoEngine::Core::RenderManager* r = e.edit.internal()->render();
    ASSERT_NE(r->comp(comp), nullptr);
    from->removeTransition();
    EXPECT_FALSE(from->hasTransition());
    EXPECT_EQ(from->transitionDuration(), 0);
    EXPECT_EQ(from->transitionResource(), nullptr);
    EXPECT_EQ(effect->getCurrentRender(), nullptr);
    std::map<std::string, std::vector<double>> times;
    effect->generateSourceTime(ZKVideoEngine::Core::TimeUnit(1.5, 30.0), times);
    EXPECT_TRUE(times.empty());
    e.group->arrangeTracks(true);
    EXPECT_DOUBLE_EQ(e.to->trackDisplayTime(), 2);
    EXPECT_TRUE(zktest::rgbaNear(e.centreAt(45), red, kTol));
    EXPECT_TRUE(zktest::rgbaNear(e.centreAt(65), blue, kTol));
    EXPECT_EQ(r->comp(comp), nullptr);
}

TEST_F(TransitionDraw, ALengthPastTheTracksIsClampedInTheLayout) {
    CrossFade fade;
    Edit e(context());
    ZKMediaTrackImpl* from = e.pair(2, 2);
    ASSERT_TRUE(from->setTransition(fade.resource(), 3, nullptr));
    e.group->arrangeTracks(true);
    // The tracks overlap by the shorter track, and the fade is a third in
    // when the outgoing track starts.
    EXPECT_DOUBLE_EQ(e.to->trackDisplayTime(), 0);
    const double dc = kFrames / 30.0;
    const zktest::Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (long frame : {0L, 30L, 59L}) {
        SCOPED_TRACE(frame);
        const double t = frame / 30.0;
        EXPECT_TRUE(zktest::rgbaNear(e.centreAt(frame), fadeAt((1 - (2 - t) / 3.0) * dc, red, blue), kTol));
    }
}

TEST_F(TransitionDraw, RefusalsRecordAndHostilePackages) {
    Edit e(context());
    ZKMediaTrackImpl* from = e.pair(2, 2);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // Without a transition: nothing to remove, no length.
    from->removeTransition();
    EXPECT_EQ(from->transitionDuration(), 0);
    struct Case {
        const char* what;
        ZKVEResource resource;
        ZKVE_ERROR_CODE code;
    };
    const Case kCases[] = {
        {"a filter", ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("filter")), ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
        {"gone", ZKVEResource(ZKVE_RESOURCE_TRANSITION, edittest::fixture("no-such")), ZKVE_ERROR_INVALID_RESOURCE},
        {"filter folder as transition", ZKVEResource(ZKVE_RESOURCE_TRANSITION, edittest::fixture("filter")),
         ZKVE_ERROR_INVALID_RESOURCE},
        {"broken config", ZKVEResource(ZKVE_RESOURCE_TRANSITION, edittest::fixture("brokenconfig")),
         ZKVE_ERROR_INVALID_RESOURCE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(from->setTransition(c.resource, 1, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(from->hasTransition());
    }

    // A template that cannot be built still installs, logged; it is kept
    // and saved but hands over at once, so no frame is left empty.
    zktest::LogRecorder log;
    CrossFade badRate(true, "-5");
    ASSERT_TRUE(from->setTransition(badRate.resource(), 1, &code));
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_EQ(log.count("transition template error"), 1u);
    EXPECT_TRUE(from->hasTransition());
    e.group->arrangeTracks(true);
    EXPECT_DOUBLE_EQ(e.to->trackDisplayTime(), 2);
    EXPECT_TRUE(zktest::rgbaNear(e.centreAt(45), {255, 0, 0, 255}, kTol));

    // Only the outgoing picture: the fade runs over nothing beneath.
    CrossFade firstOnly(false);
    ASSERT_TRUE(from->setTransition(firstOnly.resource(), 1, &code));
    e.group->arrangeTracks(true);
    const zktest::Rgba8 half = e.centreAt(45);
    EXPECT_NEAR(half.r, 128, kTol) << int(half.r) << " " << int(half.g) << " " << int(half.b) << " " << int(half.a);
    EXPECT_LE(half.b, kTol);

    // The record: "base" and "tran" holding "pack"; loaded back on another track.
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    from->transitionEffect()->toJson(writer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    ASSERT_NE(Json::member(doc, "base"), nullptr);
    ASSERT_NE(Json::member(*Json::member(doc, "tran"), "pack"), nullptr);
    ZKMediaTrackImpl* other = e.pair(2, 2);
    EXPECT_TRUE(other->setTransitionFromJson(doc));
    EXPECT_EQ(other->transitionEffect()->uuid(), from->transitionEffect()->uuid());
    EXPECT_EQ(other->transitionEffect()->followType(), ZKVE_EFFECT_FOLLOW_TRACK_END);
    EXPECT_DOUBLE_EQ(other->transitionDuration(), 1);
    for (const char* text : {R"({"tran":{}})", R"({"tran":{"pack":7}})", R"({"tran":[]})", R"([])"}) {
        SCOPED_TRACE(text);
        rapidjson::Document bad;
        ASSERT_TRUE(Json::parse(std::string(text), bad));
        ZKMediaTrackImpl* fresh = e.pair(1, 1);
        EXPECT_FALSE(fresh->setTransitionFromJson(bad));
        EXPECT_FALSE(fresh->hasTransition());
    }
    // A clone carries a transition of its own.
    std::unique_ptr<ZKRenderTrackImpl> clone(from->clone());
    auto* cloned = dynamic_cast<ZKMediaTrackImpl*>(clone.get());
    ASSERT_TRUE(cloned->hasTransition());
    EXPECT_NE(cloned->transitionEffect(), from->transitionEffect());
    EXPECT_NE(cloned->transitionEffect()->uuid(), from->transitionEffect()->uuid());
}
