// Hit tests and timing set from a host thread while the edit draws its
// frames through the composites: each frame takes the tracks out of their
// composition and puts them back, so the layer's link to it is the frame's.
// Run under ThreadSanitizer.

#include "../EditScene.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ZKEdit;
using namespace edittest;

namespace {

class EditHitTestThreads : public SceneTest {
protected:
    EditHitTestThreads() : SceneTest(160, 120) {}
};

} // namespace

// The hit test and the timing setters used to read the layer's link to its
// composition, which the frame cuts and restores. One track ends shown from
// 0 s, the other from 0.5 s (not at frame 0); each went through the other's.
TEST_F(EditHitTestThreads, HitTestsAndTimingFromAHostThreadWhileTheEditDraws) {
    ZKVEEditManager edit(ZKVEOptions(160, 120), false, 0, 0);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    ZKVETrackGroup* group = edit.addGroupAtIndex(-1);
    ZKVEMediaTrack* shown = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
    ZKVEMediaTrack* later = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
    ASSERT_TRUE(shown && later);
    ASSERT_TRUE(group->addTrack(shown, 0) && group->addTrack(later, 1));
    shown->setTrackPosition(40, 60);
    later->setTrackPosition(120, 60);
    edit.setCurrentFrame(0);
    edit.draw();

    std::atomic<bool> done{false};
    std::thread host([&]() {
        for (int i = 0; i < 200; ++i) {
            const bool last = i % 2 == 1;
            shown->moveToTime(last ? 0 : 0.5);
            later->moveToTime(last ? 0.5 : 0);
            edit.hitTest(40, 60);
            edit.hitTestEx(120, 60);
            std::this_thread::yield();
        }
        done = true;
    });
    long frame = 0;
    while (!done) {
        edit.setCurrentFrame(frame++ % 10);
        edit.draw();
    }
    host.join();
    edit.setCurrentFrame(0);
    edit.draw();
    edit.draw();
    EXPECT_EQ(edit.hitTest(40, 60), shown);
    EXPECT_EQ(edit.hitTest(120, 60), nullptr);
    zktest::Pixels p = readFrame(160, 120);
    EXPECT_TRUE(zktest::rgbaNear(p.at(40, 60), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(zktest::rgbaNear(p.at(120, 60), {0, 0, 0, 255}, 2));
}
