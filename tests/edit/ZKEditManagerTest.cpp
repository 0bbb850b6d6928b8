/*
 * Drives the edit manager through its public calls and checks the outcome both there and behind
 * internal(), which leads to the renderer, the task queue and the seek predictor. The tests set no
 * GL context and draw no frame; work put off until the next frame is run by hand with
 * forceClearContextSafeTasks(). Managers are local to their test, so nothing carries over between
 * tests. Composites and groups are looked up again by uuid after a resize, because the objects
 * behind the ids may have been rebuilt.
 */
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKTimeSeekPredictor.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVETrackGroup.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZKEdit;

TEST(ZKEditManager, CurrentFrameClampsAndStepsStopAtTheEnd) {
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    edit.setDurationInFrame(30);
    struct Case { long frame; bool ok; long stored; };
    // With 30 frames the valid range is 0..29. A frame outside it is refused with false, yet the
    // position still moves to the nearest end: -5 stores 0 and 1000 stores 29.
    const Case kCases[] = {{-5, false, 0}, {0, true, 0}, {29, true, 29}, {30, false, 29}, {1000, false, 29}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(edit.setCurrentFrame(c.frame), c.ok);
        EXPECT_EQ(edit.currentFrame(), c.stored);
    }
    // 0.5 s at the edit's 30 fps is frame 15.
    EXPECT_TRUE(edit.setCurrentTime(0.5));
    EXPECT_EQ(edit.currentFrame(), 15);
    edit.setCurrentFrame(28);
    EXPECT_TRUE(edit.stepForward());
    // The first step went from 28 to 29, the last frame; this one has nowhere to go and leaves the
    // position there.
    EXPECT_FALSE(edit.stepForward());
    EXPECT_EQ(edit.currentFrame(), 29);

    // With a single frame left, 0 is the only valid position, so asking for 5 stores 0.
    edit.setDurationInFrame(1);
    EXPECT_FALSE(edit.setCurrentFrame(5));
    EXPECT_EQ(edit.currentFrame(), 0);
    EXPECT_EQ(edit.uuid(), "zk_edit_manager_2111");
    EXPECT_EQ(edit.editManager(), &edit);
}

TEST(ZKEditManager, FrameCacheSizeIsNotCutToAnInt) {
    ZKVEOptions options(64, 48);
    options.setEnableSourceManager(true);
    // 4096 MB used to be multiplied in an int and come out as 0 bytes.
    options.setSourceManagerCacheSize(4096);
    ZKVEEditManager edit(options, false, 0, 0);
    auto* renderer = edit.internal()->render();
    ASSERT_NE(renderer, nullptr);
    // 4096 * 1048576 is 2 to the power of 32, one more than 32 bits can hold. The LL factors keep
    // the expected value itself from overflowing.
    EXPECT_EQ(renderer->getSettings()->sourceCacheSize, 4096LL * 1048576LL);
    EXPECT_NE(renderer->sourceManager(), nullptr);
}

TEST(ZKEditManager, CompositeSizesAreCheckedBeforeAnythingIsMade) {
    zktest::LogRecorder log;
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    const size_t compsBefore = edit.internal()->render()->allComps().size();
    struct Case { int w, h; };
    // 16385 x 16385 used to be accepted.
    const Case kBad[] = {{0, 10}, {10, 0}, {-4, 10}, {16385, 16385}, {8193, 10}};
    for (const Case& c : kBad) {
        SCOPED_TRACE(c.w);
        // Starts as NONE, so FAILED can only come from the call.
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        EXPECT_EQ(edit.createComposite(c.w, c.h, 30, &code), nullptr);
        EXPECT_EQ(code, ZKVE_ERROR_FAILED);
    }
    // The renderer's own list shows that a refused size leaves nothing behind there.
    EXPECT_EQ(edit.internal()->render()->allComps().size(), compsBefore);
    EXPECT_TRUE(log.contains("createComposite"));

    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    ZKVEComposite* sub = edit.createComposite(32, 16, 10, &code);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_EQ(sub->width(), 32);
    EXPECT_EQ(sub->frames(), 10);
    // createComposite() takes no frame rate; the new composite has the edit's.
    EXPECT_EQ(sub->fps(), 30);
    EXPECT_EQ(edit.composite(sub->uuid()), sub);
    // The lookup covers the composites made in the edit, not the edit itself.
    EXPECT_EQ(edit.composite(edit.uuid()), nullptr);

    // An edit of an invalid size makes no following composites at all: they
    // used to be made and never freed.
    for (const Case& c : kBad) {
        SCOPED_TRACE(c.w);
        ZKVEEditManager bad(ZKVEOptions(c.w, c.h), false, 0, 0);
        ZKVE_ERROR_CODE badCode = ZKVE_ERROR_NONE;
        // This overload takes no size and uses the edit's, which is invalid here.
        EXPECT_EQ(bad.createComposite(30, &badCode), nullptr);
        EXPECT_EQ(badCode, ZKVE_ERROR_FAILED);
        // 16 x 16 would do on its own, but an edit of an invalid size refuses it as well.
        EXPECT_EQ(bad.createComposite(16, 16, 30, &badCode), nullptr);
    }
}

TEST(ZKEditManager, TasksRunOnTheNextFrameAndMayQueueMore) {
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    ZKEditManagerInternal* internal = edit.internal();
    std::vector<int> ran;
    internal->addContextSafeTask([&]() {
        ran.push_back(1);
        // Queuing from a task used to deadlock on the queue's mutex.
        internal->addContextSafeTask([&]() { ran.push_back(3); });
    });
    internal->addContextSafeTask([&]() { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    // Runs the tasks queued up to now, in order. Task 3 is queued while task 1 runs, so it waits
    // for the next pass: first 1, 2 and then 3.
    internal->forceClearContextSafeTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    internal->forceClearContextSafeTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(ZKEditManager, DeletedCompositeIsGoneAtOnceAndFreedBeforeTheNextFrame) {
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    ZKVEComposite* sub = edit.createComposite(16, 16, 10, nullptr);
    ASSERT_NE(sub, nullptr);
    // A copy, since the composite it came from is deleted below.
    const std::string id = sub->uuid();
    auto* renderer = edit.internal()->render();
    EXPECT_NE(renderer->comp(id), nullptr);
    EXPECT_TRUE(edit.deleteComposite(id));
    EXPECT_EQ(edit.composite(id), nullptr);
    // The edit forgets the composite at once, while the renderer keeps its part until the queued
    // task runs, so a frame in progress does not lose it.
    EXPECT_NE(renderer->comp(id), nullptr);
    edit.internal()->forceClearContextSafeTasks();
    EXPECT_EQ(renderer->comp(id), nullptr);
    EXPECT_FALSE(edit.deleteComposite(id));
}

TEST(ZKEditManager, PredictorOnlyWithTheFrameCache) {
    ZKVEOptions options(64, 48);
    ZKVEEditManager plain(options, false, 0, 0);
    plain.setDurationInFrame(30);
    plain.internal()->setEditorCurrentFrame(3);
    // The predictor exists without the cache too, but setting the frame gives it no sample.
    EXPECT_EQ(plain.internal()->seekPredictor()->sampleCount(), 0u);

    options.setEnableSourceManager(true);
    ZKVEEditManager cached(options, false, 0, 0);
    cached.setDurationInFrame(30);
    cached.internal()->setEditorCurrentFrame(3);
    EXPECT_EQ(cached.internal()->seekPredictor()->sampleCount(), 1u);
    EXPECT_EQ(cached.internal()->seekPredictor()->duration(), 30u);
}

TEST(ZKEditManager, ResetEditSizeRebuildsAndFollowingCompositesFollow) {
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    edit.setDurationInFrame(30);
    ZKVEComposite* follows = edit.createComposite(10, nullptr);
    ZKVEComposite* fixed = edit.createComposite(20, 10, 10, nullptr);
    ASSERT_NE(follows, nullptr);
    ASSERT_NE(fixed, nullptr);
    // The ids are copied because a resize may replace the objects that follows and fixed point to.
    const std::string followId = follows->uuid();
    const std::string fixedId = fixed->uuid();
    ZKVETrackGroup* group = edit.addGroupAtIndex(-1);
    const std::string groupId = group->uuid();

    // The same size without the last argument set does nothing and returns false; the composite is
    // still the same object.
    EXPECT_FALSE(edit.resetEditSize(64, 48, false));
    EXPECT_EQ(edit.composite(followId), follows);
    // An invalid size is refused even with the last argument true, and the old size stays.
    EXPECT_FALSE(edit.resetEditSize(0, 48, true));
    EXPECT_EQ(edit.width(), 64);

    EXPECT_TRUE(edit.resetEditSize(96, 32, false));
    EXPECT_EQ(edit.width(), 96);
    EXPECT_EQ(edit.height(), 32);
    EXPECT_EQ(edit.frames(), 30);
    ZKVEComposite* followed = edit.composite(followId);
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(followed->width(), 96);
    EXPECT_EQ(followed->height(), 32);
    EXPECT_EQ(followed->frames(), 10);
    ZKVEComposite* kept = edit.composite(fixedId);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width(), 20);
    ASSERT_NE(edit.group(groupId), nullptr);
    // The document width stays at the size the edit was made with, while width() is now 96.
    EXPECT_EQ(edit.internal()->documentWidth(), 64);

    // Here the last argument makes the call go through although the size is unchanged.
    EXPECT_TRUE(edit.resetEditSize(96, 32, true));
    EXPECT_NE(edit.composite(followId), nullptr);
}

TEST(ZKEditManager, ProjectTextThatDoesNotParseGivesAnEmptyEdit) {
    zktest::LogRecorder log;
    // The last two are valid JSON but not objects, and they are turned down with the same log line
    // as broken text.
    const char* kTexts[] = {"", "{", "[1,2]", "\"text\""};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        // Without this the line logged for the first text would satisfy the check for the others.
        log.clear();
        ZKEditManagerInternal edit(ZKVEOptions(64, 48), text, false, 0, 0);
        EXPECT_TRUE(log.contains("ZKVEEditManager:parse json failed!"));
        EXPECT_EQ(edit.width(), 64);
        EXPECT_TRUE(edit.groups().empty());
    }
}

TEST(ZKEditManager, GroupsInsertMoveAndDelete) {
    ZKVEEditManager edit(ZKVEOptions(64, 48), false, 0, 0);
    ZKVETrackGroup* a = edit.addGroupAtIndex(0);
    ZKVETrackGroup* b = edit.addGroupAtIndex(-1);
    ZKVETrackGroup* c = edit.addGroupAtIndex(2);
    ZKVETrackGroup* d = edit.addGroupAtIndex(0);
    // a goes into an empty list, b is appended by -1, c goes in at 2, which is the end, and d at 0
    // pushes the rest back.
    EXPECT_EQ(edit.groups(), (std::vector<ZKVETrackGroup*>{d, a, b, c}));
    EXPECT_EQ(edit.groupAtIndex(3), c);
    EXPECT_EQ(edit.groupAtIndex(4), nullptr);
    EXPECT_EQ(edit.groupAtIndex(-1), nullptr);
    // Unlike groupAtIndex(), a move accepts an index out of range: a negative one means the front
    // and one past the end means the back.
    edit.moveGroupTo(c->uuid(), -3);
    EXPECT_EQ(edit.groups(), (std::vector<ZKVETrackGroup*>{c, d, a, b}));
    edit.moveGroupTo(c->uuid(), 99);
    EXPECT_EQ(edit.groups(), (std::vector<ZKVETrackGroup*>{d, a, b, c}));
    edit.moveGroupTo(b->uuid(), 1);
    EXPECT_EQ(edit.groups(), (std::vector<ZKVETrackGroup*>{d, b, a, c}));
    // An unknown uuid changes nothing, as the order checked below shows.
    edit.moveGroupTo("nope", 0);
    edit.deleteGroup(a->uuid());
    EXPECT_EQ(edit.groups(), (std::vector<ZKVETrackGroup*>{d, b, c}));
    EXPECT_EQ(edit.group(b->uuid()), b);
    EXPECT_EQ(edit.group("nope"), nullptr);
    EXPECT_EQ(edit.contentMaxTime(true), 0);
}
