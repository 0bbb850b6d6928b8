// The project document: an edit saved, loaded (at its own size and at
// another) and saved again; the track and media records; hostile texts.
// Frames are drawn for real on llvmpipe; colours within 2/255.

#include "EditFixtures.h"
#include "EditScene.h"

#include "core/Json.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVESegmentPath.h"
#include "edit/ZKVEShape.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/ZKVEVariant.h"
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "edit/effects/ZKVETrackEffect.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace ZKEdit;
using namespace edittest;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

const int kTolerance = 2;
const int kW = 320;
const int kH = 240;

zktest::Rgba8 rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

ZKVEResource media(const std::string& name) { return ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene(name)); }

::testing::AssertionResult near(zktest::Rgba8 got, zktest::Rgba8 want) {
    if (std::abs(got.r - want.r) <= kTolerance && std::abs(got.g - want.g) <= kTolerance &&
        std::abs(got.b - want.b) <= kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

// Every id of the edit: composites, groups and tracks, each with its owner.
std::set<std::string> idsOf(ZKEditManagerInternal& edit) {
    std::set<std::string> ids;
    auto visit = [&](ZKCompositeImpl& c, const std::string& owner) {
        ids.insert("composite " + owner);
        for (ZKVETrackGroup* g : c.groups()) ids.insert(owner + " group " + g->uuid());
        for (auto& t : c.tracks()) ids.insert(owner + " track " + t.first + " in " + t.second->groupId());
    };
    visit(edit, edit.uuid());
    for (auto& c : edit.composites()) visit(*c.second, c.first);
    return ids;
}

class ProjectDocument : public zktest::GLTest {
protected:
    ProjectDocument() : zktest::GLTest(kW, kH) {}
    void SetUp() override {
        zktest::GLTest::SetUp();
        ASSERT_TRUE(makeScene());
    }
    std::unique_ptr<ZKEditManagerInternal> fresh(int w = kW, int h = kH) {
        std::unique_ptr<ZKEditManagerInternal> edit(new ZKEditManagerInternal(ZKVEOptions(w, h, 30), false, 0, 0));
        edit->setGLContext(glContext()->context());
        return edit;
    }
    std::unique_ptr<ZKEditManagerInternal> load(const std::string& json, int w = kW, int h = kH) {
        std::unique_ptr<ZKEditManagerInternal> edit(
            new ZKEditManagerInternal(ZKVEOptions(w, h, 30), json, false, 0, 0));
        edit->setGLContext(glContext()->context());
        return edit;
    }
    zktest::Pixels frame(ZKEditManagerInternal& edit, long index) {
        edit.setCurrentFrame(index);
        edit.draw();
        return readFrame(edit.width(), edit.height());
    }
    ZKMediaTrackImpl* track(ZKCompositeImpl& where, const std::string& name, double duration, ZKVETrackGroup* group) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        auto* t = dynamic_cast<ZKMediaTrackImpl*>(where.createMediaTrack(media(name), duration, &code));
        EXPECT_NE(t, nullptr) << name << " " << code;
        if (t && group) {
            EXPECT_TRUE(group->addTrack(t, t->trackDisplayTime()));
        }
        return t;
    }

    // A 2 s edit: bars moving from (100, 80) to (220, 160) over the first
    // second; the clip at half speed on the right (its left half red for
    // 0.5 s of source, then blue); a nested composite showing green in the
    // lower left; an audio track; effects of every kind the edit has.
    std::unique_ptr<ZKEditManagerInternal> richEdit() {
        auto edit = fresh();
        edit->setDurationInFrame(60);
        ZKVETrackGroup* lower = edit->addGroupAtIndex(-1);
        ZKVETrackGroup* upper = edit->addGroupAtIndex(-1);

        ZKMediaTrackImpl* bars = track(*edit, "bars.png", 2.0, lower);
        bars->addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, ZKVEVariant(ZKVEVec2{100, 80}), ZKVE_INTERPOLATOR_LINEAR);
        bars->addKeyframeData(ZKVE_KEYFRAME_POSITION, 1000, ZKVEVariant(ZKVEVec2{220, 160}),
                              ZKVE_INTERPOLATOR_LINEAR);
        bars->addKeyframeData(ZKVE_KEYFRAME_SCALE, 0, ZKVEVariant(ZKVEVec2{1, 1}), ZKVE_INTERPOLATOR_LINEAR);
        bars->setTrackHorizontalFlip(true);

        // The effects sit on a track of their own, away from the points the
        // drawing tests look at (the fixture packages draw nothing of their own).
        ZKMediaTrackImpl* effects = track(*edit, "red.png", 2.0, lower);
        effects->setTrackPosition(170, 215);
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        EXPECT_NE(effects->addGenericEffect(ZKVE_GENERIC_COLOR_ADJUST, 2.0, -1, &code), nullptr) << code;
        EXPECT_NE(effects->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, fixture("filter")), 2.0, -1, &code), nullptr)
            << code;
        EXPECT_NE(effects->addVideoEffect(ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, fixture("videoeffect")), 2.0, -1,
                                          &code),
                  nullptr)
            << code;

        ZKMediaTrackImpl* clip = track(*edit, "pattern.mp4", 0, upper);
        EXPECT_TRUE(clip->setSpeed(0.5));
        clip->setTrackPosition(270, 60);
        clip->setTrackScale(1.5f, 1.5f);
        clip->setTrackRotation(90);
        EXPECT_TRUE(clip->setTransition(ZKVEResource(ZKVE_RESOURCE_TRANSITION, fixture("transition")), 0.5, &code))
            << code;

        ZKCompositeImpl* nested = edit->createComposite(80, 60, 60, nullptr);
        EXPECT_NE(nested, nullptr);
        track(*nested, "green.png", 2.0, nested->addGroupAtIndex(-1));
        auto* shows = dynamic_cast<ZKMediaTrackImpl*>(edit->createMediaTrack(ZKVEResource(nested), 2.0, &code));
        EXPECT_NE(shows, nullptr) << code;
        EXPECT_TRUE(upper->addTrack(shows, 0));
        shows->setTrackPosition(60, 190);

        ZKVEAudioTrack* sound = edit->createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, scene("tone.wav")),
                                                       &code);
        EXPECT_NE(sound, nullptr) << code;
        if (sound) {
            sound->setStartTime(0.25);
            sound->setVolume(0.5f);
            EXPECT_TRUE(lower->addTrack(sound, sound->trackDisplayTime()));
        }
        return edit;
    }
};

} // namespace

TEST_F(ProjectDocument, SavedLoadedAndSavedAgainGivesTheSameTextAndIds) {
    auto original = richEdit();
    frame(*original, 0);  // a drawn frame fixes the transform the record holds
    const std::string first = original->projectJson();
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(first, doc));
    // Every kind of record the edit holds is in the text.
    for (const char* key : {"\"g_eff\"", "\"f_eff\"", "\"v_eff\"", "\"tran\"", "\"speed\":0.5", "\"type\":3",
                            "\"keyframe\":[null,{", "\"comp\""}) {
        EXPECT_NE(first.find(key), std::string::npos) << key;
    }
    auto loaded = load(first);
    EXPECT_EQ(idsOf(*loaded), idsOf(*original));
    frame(*loaded, 0);
    EXPECT_EQ(loaded->projectJson(), first);
}

TEST_F(ProjectDocument, LoadedAtAnotherSizeRescalesAndDrawsTheSameFrames) {
    auto original = richEdit();
    const zktest::Pixels big0 = frame(*original, 0);
    const zktest::Pixels big30 = frame(*original, 30);
    // "mat" holds the values of the last drawn frame: frame 0 again, as the
    // loaded copies are saved after it.
    frame(*original, 0);
    const std::string first = original->projectJson();

    auto half = load(first, kW / 2, kH / 2);
    EXPECT_EQ(half->width(), kW / 2);
    EXPECT_EQ(idsOf(*half), idsOf(*original));
    ZKVETrack* clipTrack = nullptr;
    for (auto& t : half->tracks()) {
        if (auto* m = dynamic_cast<ZKMediaTrackImpl*>(t.second)) {
            if (m->speed() == 0.5) clipTrack = m;
        }
    }
    auto* clip = dynamic_cast<ZKMediaTrackImpl*>(clipTrack);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->trackPosition().x, 135, 1e-3);
    EXPECT_NEAR(clip->trackPosition().y, 30, 1e-3);
    EXPECT_NEAR(clip->trackScale().x, 0.75, 1e-5);
    EXPECT_NEAR(clip->trackScale().y, 0.75, 1e-5);

    const zktest::Pixels small0 = frame(*half, 0);
    const zktest::Pixels small30 = frame(*half, 30);
    // Points inside the pictures, away from their edges: the bars (flipped,
    // so white on the left), the clip's two halves (turned a quarter), the
    // nested green, and the background.
    struct Point {
        int x, y;
        const char* what;
    };
    const Point at0[] = {{52, 80, "white bar"}, {148, 80, "red bar"}, {270, 40, "clip red half"},
                         {270, 80, "clip green half"}, {60, 190, "nested green"}, {300, 220, "background"}};
    const Point at30[] = {{172, 160, "white bar, moved"}, {268, 160, "red bar, moved"},
                          {270, 40, "clip blue half"}, {60, 190, "nested green"}};
    const zktest::Rgba8 want0[] = {rgb(255, 255, 255), rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0),
                                   rgb(0, 255, 0), rgb(0, 0, 0)};
    const zktest::Rgba8 want30[] = {rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 255, 0)};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(std::string("frame 0: ") + at0[i].what);
        const Point& p = at0[i];
        EXPECT_TRUE(near(big0.at(p.x, p.y), want0[i]));
        EXPECT_TRUE(near(small0.at(p.x / 2, p.y / 2), big0.at(p.x, p.y)));
    }
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::string("frame 30: ") + at30[i].what);
        const Point& p = at30[i];
        EXPECT_TRUE(near(big30.at(p.x, p.y), want30[i]));
        EXPECT_TRUE(near(small30.at(p.x / 2, p.y / 2), big30.at(p.x, p.y)));
    }

    // Back at the first size the text is the first one: every rescaled
    // number came back.
    const std::string second = half->projectJson();
    EXPECT_NE(second, first);
    auto again = load(second, kW, kH);
    frame(*again, 0);
    EXPECT_EQ(again->projectJson(), first);
}
