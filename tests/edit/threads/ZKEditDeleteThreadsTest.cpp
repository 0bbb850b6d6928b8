// Tracks and composites deleted from a host thread while the GL thread
// draws: each is gone from the next frame and freed on the GL thread
// (through the context-safe task queue). Run under ThreadSanitizer.

#include "../EditScene.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "engine/render/RenderManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ZKEdit;
using namespace edittest;

namespace {

// Builds a 160 x 120 scene of eight picture tracks and one track showing a nested composite, then
// deletes them all by id from a second thread while the test's own thread keeps drawing. An atomic
// flag set after the last deletion ends the draw loop, and a join and one more draw come before
// the checks. The result is read from the pixels as well as from the edit's track lists and
// composite lookups.
class EditDeleteThreads : public SceneTest {
protected:
    EditDeleteThreads() : SceneTest(160, 120) {}
};

} // namespace

TEST_F(EditDeleteThreads, DeletedWhileDrawingIsGoneFromTheNextFrame) {
    ZKVEEditManager edit(ZKVEOptions(160, 120), false, 0, 0);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    ZKVETrackGroup* group = edit.addGroupAtIndex(-1);

    // Eight red squares along the top row, a nested composite below them.
    std::vector<std::string> ids;
    for (int i = 0; i < 8; ++i) {
        ZKVEMediaTrack* t = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
        ASSERT_NE(t, nullptr);
        t->setTrackScale(0.5f, 0.5f);
        t->setTrackPosition(10 + 20 * i, 10);
        ASSERT_TRUE(group->addTrack(t, 0));
        ids.push_back(t->trackId());
    }
    ZKVEComposite* nested = edit.createComposite(40, 30, 30, nullptr);
    ASSERT_NE(nested, nullptr);
    ZKVEMediaTrack* yellow = nested->createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("yellow.png")), 1.0, nullptr);
    ASSERT_NE(yellow, nullptr);
    nested->addGroupAtIndex(-1)->addTrack(yellow, 0);
    ZKVEMediaTrack* shows = edit.createMediaTrack(ZKVEResource(nested), 1.0, nullptr);
    ASSERT_NE(shows, nullptr);
    shows->setTrackPosition(80, 80);
    group->addTrack(shows, 0);
    // Copied as strings while the objects still exist: the host thread and the checks after the
    // deletions work from ids, not from pointers to deleted objects.
    const std::string nestedId = nested->uuid();
    const std::string showsId = shows->trackId();

    // Baseline: both kinds of track must be visible first, or black pixels at the end would prove
    // nothing.
    edit.setCurrentFrame(0);
    edit.draw();
    zktest::Pixels before = readFrame(160, 120);
    ASSERT_TRUE(zktest::rgbaNear(before.at(10, 10), {255, 0, 0, 255}, 2));
    ASSERT_TRUE(zktest::rgbaNear(before.at(80, 80), {255, 255, 0, 255}, 2));

    std::atomic<bool> done{false};
    std::atomic<int> tasksRun{0};
    std::thread host([&]() {
        for (const std::string& id : ids) {
            edit.deleteTrack(id);
            // One counting task per square, queued right behind its deletion, so eight in all.
            edit.internal()->addContextSafeTask([&tasksRun]() { tasksRun++; });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The track showing the composite goes first, then the composite it draws from.
        edit.deleteTrack(showsId);
        EXPECT_TRUE(edit.deleteComposite(nestedId));
        done = true;
    });
    long frame = 0;
    while (!done) {
        edit.setCurrentFrame(frame++ % 30);
        edit.draw();
    }
    host.join();

    edit.setCurrentFrame(0);
    // Tasks queued after the loop's last frame still need a draw to run, so the count of 8 is
    // checked only after this one.
    edit.draw();
    zktest::Pixels after = readFrame(160, 120);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(zktest::rgbaNear(after.at(10 + 20 * i, 10), {0, 0, 0, 255}, 2)) << i;
    EXPECT_TRUE(zktest::rgbaNear(after.at(80, 80), {0, 0, 0, 255}, 2));
    EXPECT_EQ(tasksRun.load(), 8);
    EXPECT_TRUE(edit.tracks().empty());
    EXPECT_TRUE(group->tracks().empty());
    EXPECT_EQ(edit.composite(nestedId), nullptr);
    EXPECT_EQ(edit.internal()->render()->comp(nestedId), nullptr);
}
