// A media track's mask edited from a host thread while the GL thread draws:
// the frame only tries the mask lock, so no edit blocks a frame and the mask
// the last edit left is the one drawn. Run under ThreadSanitizer.

#include "../EditScene.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "edit/ZKVETrackGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ZKEdit;
using namespace edittest;

namespace {

class MaskThreads : public SceneTest {
protected:
    MaskThreads() : SceneTest(160, 120) {}
};

} // namespace

TEST_F(MaskThreads, MaskEditsFromAHostThreadNeverBlockAFrame) {
    ZKVEEditManager edit(ZKVEOptions(160, 120), false, 0, 0);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    ZKVEMediaTrack* t = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(edit.addGroupAtIndex(-1)->addTrack(t, 0));
    t->setTrackPosition(80, 60);
    const int w = t->trackWidth();
    const int h = t->trackHeight();
    ASSERT_GT(w, 8);

    std::atomic<bool> done{false};
    std::thread host([&]() {
        for (int i = 0; i < 200; ++i) {
            ZKVEShape shape;
            shape.ellipse(w * 0.5f, h * 0.5f, w * 0.25f + (i % 5), h * 0.25f);
            t->setMaskShape(shape);
            if (i % 3 == 0) t->removeMaskShape();
        }
        // The last edit: a small ellipse in the middle.
        ZKVEShape last;
        last.ellipse(w * 0.5f, h * 0.5f, w * 0.25f, h * 0.25f);
        t->setMaskShape(last);
        done = true;
    });
    long frame = 0;
    while (!done) {
        edit.setCurrentFrame(frame++ % 30);
        edit.draw();
    }
    host.join();
    // A frame or two later every edit is drawn.
    for (int i = 0; i < 2; ++i) {
        edit.setCurrentFrame(0);
        edit.draw();
    }
    zktest::Pixels p = readFrame(160, 120);
    EXPECT_TRUE(zktest::rgbaNear(p.at(80, 60), {255, 0, 0, 255}, 2));
    // The corner of the track lies outside the ellipse: the background shows.
    EXPECT_TRUE(zktest::rgbaNear(p.at(80 - w / 2 + 1, 60 - h / 2 + 1), {0, 0, 0, 255}, 2));
    EXPECT_TRUE(t->hasMask());
}

// Keyframes added, removed and cleared from a host thread while frames draw:
// the frame's evaluation and the edits take the track's keyframe lock in turn.
TEST_F(MaskThreads, KeyframeEditsFromAHostThreadWhileFramesDraw) {
    ZKVEEditManager edit(ZKVEOptions(160, 120), false, 0, 0);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    ZKVEMediaTrack* t = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(edit.addGroupAtIndex(-1)->addTrack(t, 0));

    std::atomic<bool> done{false};
    std::thread host([&]() {
        for (int i = 0; i < 300; ++i) {
            const auto type = static_cast<ZKVEKeyframeType>(i % 4);
            const bool number = type == ZKVE_KEYFRAME_OPACITY || type == ZKVE_KEYFRAME_ROTATION;
            const ZKVEVariant v = number ? ZKVEVariant(1.0f) : ZKVEVariant(ZKVEVec2{80, 60});
            t->addKeyframeData(type, i % 7 * 100, v, ZKVE_INTERPOLATOR_LINEAR);
            if (i % 5 == 0) t->removeKeyframeData(type, i % 7 * 100);
            if (i % 11 == 0) t->clearKeyFrames(type);
        }
        for (int k = 0; k < 4; ++k) t->clearKeyFrames(static_cast<ZKVEKeyframeType>(k));
        done = true;
    });
    long frame = 0;
    while (!done) {
        edit.setCurrentFrame(frame++ % 30);
        edit.draw();
    }
    host.join();
    // The static transform is the GL thread's: fully opaque in the middle,
    // unturned, at scale 1.
    t->setTrackOpacity(1);
    t->setTrackRotation(0);
    t->setTrackScale(1, 1);
    t->setTrackPosition(80, 60);
    edit.setCurrentFrame(0);
    edit.draw();
    zktest::Pixels p = readFrame(160, 120);
    EXPECT_TRUE(zktest::rgbaNear(p.at(80, 60), {255, 0, 0, 255}, 2));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t->keyframeSize(static_cast<ZKVEKeyframeType>(k)), 0u);
}

// The transform setters, the mask transform and mask reads from host threads
// while frames draw: each takes the lock the frame reads under (they used to
// write unlocked, and the mask shape handed out could be freed by the next edit).
TEST_F(MaskThreads, TransformAndMaskSettersFromHostThreadsWhileFramesDraw) {
    ZKVEEditManager edit(ZKVEOptions(160, 120), false, 0, 0);
    edit.setGLContext(glContext()->context());
    edit.setDurationInFrame(30);
    ZKVEMediaTrack* t = edit.createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, scene("red.png")), 1.0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(edit.addGroupAtIndex(-1)->addTrack(t, 0));
    t->setTrackPosition(80, 60);
    const int w = t->trackWidth();
    const int h = t->trackHeight();
    ASSERT_GT(w, 16);

    std::atomic<bool> masksDone{false};
    std::atomic<bool> settersDone{false};
    std::atomic<long> framesDrawn{0};
    // The mask thread: shapes, their transform and reads of the shape.
    std::thread masks([&]() {
        for (int i = 0; i < 200; ++i) {
            ZKVEShape shape;
            shape.ellipse(w * 0.5f, h * 0.5f, w * 0.25f + (i % 5), h * 0.25f);
            t->setMaskShape(shape);
            ZKVEAffine m;
            m.m02 = static_cast<float>(i % 7);
            t->setMaskTransform(m);
            const ZKVEShape held = t->maskShape();
            for (ZKVESegmentPath* path : held.segments()) EXPECT_FALSE(path->points().empty());
            if (i % 3 == 0) t->removeMaskShape();
        }
        ZKVEShape last;
        last.ellipse(w * 0.5f, h * 0.5f, w * 0.25f, h * 0.25f);
        t->setMaskShape(last);
        ZKVEAffine shift;
        shift.m02 = w * 0.25f;
        t->setMaskTransform(shift);
        masksDone = true;
    });
    // The transform thread takes no other lock, so only the setters' own
    // locking orders its writes before the frame's reads.
    std::thread setters([&]() {
        for (int i = 0; i < 300 || framesDrawn < 10; ++i) {
            t->setTrackOpacity(0.5f + (i % 5) * 0.1f);
            t->setTrackRotation(static_cast<float>(i % 90));
            t->setTrackPosition(60.f + i % 40, 50.f + i % 20);
            t->setTrackScale(0.5f + (i % 4) * 0.25f, 1.f);
        }
        t->setTrackOpacity(1);
        t->setTrackRotation(0);
        t->setTrackPosition(80, 60);
        t->setTrackScale(1, 1);
        settersDone = true;
    });
    long frame = 0;
    while (!masksDone || !settersDone) {
        edit.setCurrentFrame(frame++ % 30);
        edit.draw();
        ++framesDrawn;
    }
    masks.join();
    setters.join();
    for (int i = 0; i < 2; ++i) {
        edit.setCurrentFrame(0);
        edit.draw();
    }
    zktest::Pixels p = readFrame(160, 120);
    // The ellipse, moved a quarter of the track to the right, now covers
    // 80 .. 80 + w/2: red to the right of the middle, the background left of it.
    EXPECT_TRUE(zktest::rgbaNear(p.at(80 + w / 4, 60), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(zktest::rgbaNear(p.at(80 - w / 8, 60), {0, 0, 0, 255}, 2));
    EXPECT_FLOAT_EQ(t->trackOpacity(), 1.f);
    EXPECT_FLOAT_EQ(t->maskTransform().m02, w * 0.25f);
}
