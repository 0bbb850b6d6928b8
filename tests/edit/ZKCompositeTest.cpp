// Composites: copies, records read back from hostile JSON, and where a
// nested composite's sound lies on the root timeline.

#include "EditScene.h"
#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace ZKEdit;
using namespace edittest;

namespace {

// Gives each test a fresh 320 x 240 edit of 90 frames, bound to the fixture's GL context. The
// scene files must exist before picture() is called, since it opens red.png.
class Composite : public zktest::GLTest {
protected:
    void SetUp() override {
        zktest::GLTest::SetUp();
        ASSERT_TRUE(makeScene());
        edit.reset(new ZKVEEditManager(ZKVEOptions(320, 240), false, 0, 0));
        edit->setGLContext(glContext()->context());
        edit->setDurationInFrame(90);
    }
    void TearDown() override {
        // The edit goes first, while the base fixture that supplied its GL context is still up.
        edit.reset();
        zktest::GLTest::TearDown();
    }
    // Adds a red.png track to the given composite and moves it to the given time. A failure is
    // recorded without stopping the test, because ASSERT_ macros cannot be used in a function that
    // returns a value; callers may therefore get null.
    ZKVEMediaTrack* picture(ZKVEComposite& where, double at) {
        ZKVEMediaTrack* t = where.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
        EXPECT_NE(t, nullptr);
        if (t) t->moveToTime(at);
        return t;
    }
    std::unique_ptr<ZKVEEditManager> edit;
};

} // namespace

TEST_F(Composite, CopyHoldsCopiesOfTheTracksInTheSameGroups) {
    ZKCompositeImpl* source = edit->internal()->createComposite(64, 48, 45, nullptr);
    ASSERT_NE(source, nullptr);
    ZKVETrackGroup* first = source->addGroupAtIndex(-1);
    ZKVETrackGroup* second = source->addGroupAtIndex(-1);
    ZKVETrack* a = picture(*source, 0);
    ZKVETrack* b = picture(*source, 1);
    ZKVETrack* c = picture(*source, 0.5);
    ZKVETrack* loose = picture(*source, 0);
    // The second argument is the track's time in the group. The track at 1 is added before the one
    // at 0 on purpose, so that the order of adding and the order in time differ.
    first->addTrack(b, 1);
    first->addTrack(a, 0);
    second->addTrack(c, 0.5);

    // Built directly from the source rather than through the manager's createComposite, and
    // deleted by the test itself while the edit is still alive.
    auto* copy = new ZKCompositeImpl(edit->internal(), source);
    EXPECT_NE(copy->uuid(), source->uuid());
    EXPECT_EQ(copy->width(), 64);
    EXPECT_EQ(copy->frames(), 45);
    // Three grouped tracks and the loose one: a track outside every group must be copied too.
    EXPECT_EQ(copy->tracks().size(), 4u);
    ASSERT_EQ(copy->groups().size(), 2u);
    const std::vector<ZKVETrack*> lane = copy->groups()[0]->tracks();
    ASSERT_EQ(lane.size(), 2u);
    // The copied lane keeps the order of adding, 1 then 0, and is not sorted by time.
    EXPECT_NEAR(lane[0]->trackDisplayTime(), 1, 1e-6);
    EXPECT_NEAR(lane[1]->trackDisplayTime(), 0, 1e-6);
    for (ZKVETrack* t : lane) {
        // Each copied track must point at the copy and at the copy's group, under an id that
        // neither source track has, so that nothing in the copy leads back into the source.
        EXPECT_EQ(t->composite(), copy);
        EXPECT_EQ(t->groupId(), copy->groups()[0]->uuid());
        EXPECT_NE(t->trackId(), a->trackId());
        EXPECT_NE(t->trackId(), b->trackId());
    }
    ASSERT_EQ(copy->groups()[1]->tracks().size(), 1u);
    EXPECT_NEAR(copy->groups()[1]->tracks()[0]->trackDisplayTime(), 0.5, 1e-6);
    EXPECT_EQ(loose->groupId(), "");
    delete copy;
}

TEST_F(Composite, RecordsOfHostileShapesAreRefused) {
    zktest::LogRecorder log;
    ZKEditManagerInternal* manager = edit->internal();
    // Compared after the loop, to show that a refused record leaves no half-made composite
    // registered.
    const size_t before = manager->composites().size();
    // Apart from the bare array, each record spoils one field of an otherwise acceptable one: a
    // size that is zero, too large, negative or a string, or a rate that is a string, zero or
    // huge. The last has good numbers throughout, so only its name can be the reason for refusal.
    const char* kBad[] = {
        "[]",
        R"({"name": "a", "width": 0, "height": 10, "fps": 30, "dur_f": 10})",
        R"({"name": "a", "width": 100000, "height": 10, "fps": 30, "dur_f": 10})",
        R"({"name": "a", "width": 10, "height": -3, "fps": 30, "dur_f": 10})",
        R"({"name": "a", "width": "10", "height": 10, "fps": 30, "dur_f": 10})",
        R"({"name": "a", "width": 10, "height": 10, "fps": "30", "dur_f": 10})",
        R"({"name": "a", "width": 10, "height": 10, "fps": 0, "dur_f": 10})",
        R"({"name": "a", "width": 10, "height": 10, "fps": 1e300, "dur_f": 10})",
        R"({"name": "zk_edit_manager_2111", "width": 10, "height": 10, "fps": 30, "dur_f": 10})",
    };
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        rapidjson::Document doc;
        // Every text is well-formed JSON, so the refusal has to come from createCompositeFromJson
        // and not from the parser.
        ASSERT_TRUE(ZKVideoEngine::Core::Json::parse(text, doc));
        // Starts as no error, so the code checked below must have been written by the call.
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        EXPECT_EQ(manager->createCompositeFromJson(doc, &code), nullptr);
        EXPECT_EQ(code, ZKVE_ERROR_FAILED);
    }
    EXPECT_EQ(manager->composites().size(), before);
    EXPECT_TRUE(log.contains("refused"));

    rapidjson::Document doc;
    // Damage outside the size, rate and name is tolerated: a duration of -4 becomes 0 frames, and
    // tracks that is a number is passed over. All three entries of groups yield a group, even the
    // bare 5, and the unknown track ids leave g1 empty.
    ASSERT_TRUE(ZKVideoEngine::Core::Json::parse(
        R"({"name": "sub", "width": 32, "height": 16, "dur_f": -4, "fps": 25, "tracks": 7,
            "groups": [{"id": "g1", "tracks": ["nope", 3]}, 5, {"tracks": "x"}]})",
        doc));
    ZKCompositeImpl* sub = manager->createCompositeFromJson(doc, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->uuid(), "sub");
    EXPECT_EQ(sub->fps(), 25);
    EXPECT_EQ(sub->frames(), 0);
    ASSERT_EQ(sub->groups().size(), 3u);
    EXPECT_EQ(sub->groups()[0]->uuid(), "g1");
    EXPECT_TRUE(sub->groups()[0]->tracks().empty());
    // The same id again is refused.
    EXPECT_EQ(manager->createCompositeFromJson(doc, nullptr), nullptr);

    // A following composite takes the edit's size whatever it records.
    ASSERT_TRUE(ZKVideoEngine::Core::Json::parse(R"({"name": "f", "follow": true, "width": -1, "dur_f": 5})", doc));
    ZKCompositeImpl* follows = manager->createCompositeFromJson(doc, nullptr);
    ASSERT_NE(follows, nullptr);
    EXPECT_EQ(follows->width(), 320);
    EXPECT_TRUE(follows->needRescale());
    EXPECT_FALSE(sub->needRescale());
}

// An empty "name" used to become the composite's id, which the record's
// second reading could neither find again nor free.
TEST_F(Composite, AnEmptyNameGivesTheCompositeAnIdOfItsOwn) {
    ZKEditManagerInternal* manager = edit->internal();
    const size_t before = manager->composites().size();
    rapidjson::Document doc;
    ASSERT_TRUE(ZKVideoEngine::Core::Json::parse(
        R"({"name": "", "width": 32, "height": 32, "dur_f": 90, "fps": 30,
            "tracks": [], "groups": [{"id": "g1", "tracks": ["track_s1"]}]})",
        doc));
    // The same document is read twice; the second round succeeds only if the first composite no
    // longer stands in its way.
    for (int round = 0; round < 2; ++round) {
        ZKCompositeImpl* sub = manager->createCompositeFromJson(doc, nullptr);
        ASSERT_NE(sub, nullptr);
        // The id is held in a string of its own because it is still needed for the deletion, after
        // which sub must not be used.
        const std::string id = sub->uuid();
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(manager->composite(id), sub);
        EXPECT_TRUE(manager->deleteComposite(id));
        // Queued tasks are run before counting, so that the count describes a finished deletion.
        manager->forceClearContextSafeTasks();
        EXPECT_EQ(manager->composites().size(), before);
    }
}

TEST_F(Composite, GroupRecordsWithEmptyOrTakenIdsKeepIdsOfTheirOwn) {
    zktest::LogRecorder log;
    rapidjson::Document doc;
    ASSERT_TRUE(ZKVideoEngine::Core::Json::parse(
        R"({"name": "dup", "width": 32, "height": 16, "dur_f": 30, "fps": 30,
            "groups": [{"id": "g"}, {"id": "g"}, {"id": ""}]})",
        doc));
    ZKCompositeImpl* sub = edit->internal()->createCompositeFromJson(doc, nullptr);
    ASSERT_NE(sub, nullptr);
    const std::vector<ZKVETrackGroup*> groups = sub->groups();
    // A clash of ids costs a record its id but not its group: three records still give three
    // groups, and the first to claim "g" keeps it.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->uuid(), "g");
    EXPECT_NE(groups[1]->uuid(), "g");
    EXPECT_FALSE(groups[2]->uuid().empty());
    EXPECT_TRUE(log.contains("the id is taken"));
    // A track of the second group used to be looked for in the first one on
    // deletion, and stayed in the second group's list once freed.
    for (ZKVETrackGroup* group : {groups[1], groups[2]}) {
        ZKVEMediaTrack* t = picture(*sub, 0);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(group->addTrack(t, 0));
        // The track must not be touched after this call, so the check looks at the group's list
        // instead.
        sub->deleteTrack(t->trackId());
        EXPECT_TRUE(group->tracks().empty());
    }
}

TEST_F(Composite, NestedSoundIsPlacedOnTheRootTimelineAtEveryLevel) {
    ZKEditManagerInternal* root = edit->internal();
    ZKCompositeImpl* outer = root->createComposite(64, 48, 90, nullptr);
    ZKCompositeImpl* inner = root->createComposite(32, 24, 90, nullptr);
    ASSERT_TRUE(outer && inner);
    // Two levels of nesting: the root shows outer through one track, and outer shows inner through
    // another.
    ZKVEMediaTrack* showsOuter = root->createMediaTrack(ZKVEResource(outer), 1.0, nullptr);
    ZKVEMediaTrack* showsInner = outer->createMediaTrack(ZKVEResource(inner), 1.0, nullptr);
    ASSERT_TRUE(showsOuter && showsInner);
    showsOuter->moveToTime(2);
    root->addGroupAtIndex(-1)->addTrack(showsOuter, 2);
    outer->addGroupAtIndex(-1)->addTrack(showsInner, 0);

    ZKCompositeImpl::ZKAudioExtraData placed;
    placed.offset = 10;
    placed.clipStart = 0;
    placed.clipEnd = 100;
    placed.speed = 2;
    // Set on the root alone; the values reach outer and then inner through the tracks that show
    // them.
    root->setAudioExtraData(placed);
    const auto& o = outer->audioExtraData();
    // The track starts at 2 on the root, which at speed 2 is 2 / 2 = 1 of output time, so 10 + 1 =
    // 11. The end lies one second of root time later: 11 + 1 / 2 = 11.5, well inside the root's
    // limit of 100.
    EXPECT_NEAR(o.offset, 11, 1e-9);
    EXPECT_NEAR(o.clipStart, 11, 1e-9);
    EXPECT_NEAR(o.clipEnd, 11.5, 1e-9);
    EXPECT_FLOAT_EQ(o.speed, 2);
    EXPECT_TRUE(o.enabled);
    const auto& i = inner->audioExtraData();
    // Inner starts at 0 within outer, so it adds no shift and has the same placement and speed.
    EXPECT_NEAR(i.offset, 11, 1e-9);
    EXPECT_NEAR(i.clipStart, 11, 1e-9);
    EXPECT_NEAR(i.clipEnd, 11.5, 1e-9);
    EXPECT_FLOAT_EQ(i.speed, 2);

    // Only the outer track is disabled, yet inner must go silent with it, as it is heard only
    // through outer. The placement is set again so that the new state is passed down.
    showsOuter->setEnable(false);
    placed.offset = 20;
    root->setAudioExtraData(placed);
    EXPECT_FALSE(outer->audioExtraData().enabled);
    EXPECT_FALSE(inner->audioExtraData().enabled);

    // A new duration sets the end of the clip.
    inner->setDurationInFrame(45);
    // 45 frames at 30 fps are 1.5 seconds; the end is counted from zero, without the offset placed
    // earlier.
    EXPECT_NEAR(inner->audioExtraData().clipEnd, 1.5, 1e-9);
}
