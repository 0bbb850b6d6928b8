// The render track: timing, transform, hit test and keyframes. Drawing tests
// read the root composition back; tolerance 2 of 255.

#include "TrackTestKit.h"

#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVESegmentPath.h"
#include "edit/ZKVEVariant.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tracktest;

namespace {

constexpr int kTol = 2;

// Position and scale keyframes take this two-component kind; opacity and rotation take a plain
// float, so using it for opacity below is a deliberate mismatch.
ZKVEVariant vec2(float x, float y) { return ZKVEVariant(ZKVEVec2{x, y}); }

} // namespace

TEST(ZKRenderTrack, TimingFollowsTheAverageSpeed) {
    TrackEdit e;
    // Each row lists the inputs, then the expected results. In the last one, speed 0.5 with offset
    // 2 moved to 4 gives a start of 4 - 2 = 2.
    struct Case {
        double speed;
        double offset;  // setOffsetTime before the move
        double moveTo;
        double inPoint, start, storedOffset;
    };
    // With v = 2 and a raw offset of 1 s (offset 0.5 on the timeline), moving
    // to 10 puts the start at 9.5.
    const Case kCases[] = {{1, 1, 10, 10, 9, 1}, {2, 0.5, 10, 10, 9.5, 0.5}, {0.5, 2, 4, 4, 2, 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.speed);
        PlainTrack t(e.root(), ZKVE_TRACK_STICKER, c.speed);
        t.setStartTime(0);
        t.setOffsetTime(c.offset);
        t.setDuration(3);
        // The move places the in point, not the start: the start lands one offset earlier, and
        // neither the offset nor the duration changes.
        t.moveToTime(c.moveTo);
        EXPECT_NEAR(t.trackDisplayTime(), c.inPoint, 1e-6);
        EXPECT_NEAR(t.trackStartTime(), c.start, 1e-6);
        EXPECT_NEAR(t.trackOffsetTime(), c.storedOffset, 1e-6);
        EXPECT_NEAR(t.trackDuration(), 3, 1e-6);
        // The visible range includes its first instant and excludes its end. For an in point of 10
        // and a duration of 3, 12.9 is visible and 13.0 is not.
        EXPECT_TRUE(t.visibleAtTime(c.inPoint));
        EXPECT_TRUE(t.visibleAtTime(c.inPoint + 2.9));
        EXPECT_FALSE(t.visibleAtTime(c.inPoint + 3.0));
        EXPECT_FALSE(t.visibleAtTime(c.inPoint - 0.01));
    }
}

TEST(ZKRenderTrack, TransformSettersIgnoreTinyChangesAndSplitAnAffine) {
    TrackEdit e(1080, 1920);
    PlainTrack t(e.root());
    // A new track sits at the centre of its composition: 1080 / 2 and 1920 / 2.
    EXPECT_FLOAT_EQ(t.trackPosition().x, 540);
    EXPECT_FLOAT_EQ(t.trackPosition().y, 960);
    // Creating the track may leave the transform dirty. Passing it to the layer clears the flag,
    // so the checks below see only what the setters do.
    t.updateTrackTransformToLayer();
    ASSERT_FALSE(t.transformDirty());
    // These four calls change their values by less than 0.001 and must not mark the transform
    // dirty.
    t.setTrackPosition(540.0005f, 960.0005f);
    t.setTrackScale(1.0005f, 0.9995f);
    t.setTrackOpacity(0.9995f);
    t.setTrackRotation(0.0009f);
    EXPECT_FALSE(t.transformDirty());
    // A real change in y alone is enough, even though x still differs only by the ignored amount.
    t.setTrackPosition(540.0005f, 961);
    EXPECT_TRUE(t.transformDirty());

    // Position 100,50, rotation 30°, scale 2 x 0.5 in, the same out.
    t.setTrackPosition(100, 50);
    t.setTrackRotation(30);
    t.setTrackScale(2, 0.5f);
    // The matrix scales first, then rotates: the first column is the x axis times 2, about (1.732,
    // 1), and the second the y axis times 0.5, about (-0.25, 0.433).
    ZKVEAffine a = t.trackTransform();
    const float c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    EXPECT_NEAR(a.m00, c * 2, 1e-5);
    EXPECT_NEAR(a.m10, s * 2, 1e-5);
    EXPECT_NEAR(a.m01, -s * 0.5, 1e-5);
    EXPECT_NEAR(a.m11, c * 0.5, 1e-5);
    EXPECT_FLOAT_EQ(a.m02, 100);
    EXPECT_FLOAT_EQ(a.m12, 50);
    PlainTrack u(e.root());
    // The split can recover the parts because the first column has length 2 and angle 30°, and the
    // second has length 0.5.
    u.setTrackTransform(a);
    EXPECT_NEAR(u.trackRotation(), 30, 1e-3);
    EXPECT_NEAR(u.trackScale().x, 2, 1e-4);
    EXPECT_NEAR(u.trackScale().y, 0.5, 1e-4);
    EXPECT_NEAR(u.trackPosition().x, 100, 1e-4);
    EXPECT_NEAR(u.trackPosition().y, 50, 1e-4);

    // 1920 x 1080 into 1080 x 1920.
    t.setSize(1920, 1080);
    // The two ratios are 1080 / 1920 = 0.5625 across and 1920 / 1080 = 1.7778 down. With true the
    // larger one is used, so the picture covers the composition; with false the smaller one, so
    // all of it fits.
    t.fitToComposite(true, 0);
    EXPECT_NEAR(t.trackScale().x, 1.7777778, 1e-5);
    // The track was still rotated by 30° from above, so fitting has to reset the rotation as well.
    EXPECT_FLOAT_EQ(t.trackRotation(), 0);
    t.fitToComposite(false, 0);
    EXPECT_NEAR(t.trackScale().y, 0.5625, 1e-6);
    // Fitting also brings the track back to the centre from x = 100.
    EXPECT_FLOAT_EQ(t.trackPosition().x, 540);
}

TEST(ZKRenderTrack, HitTestFollowsTheRotatedQuadAndVisibility) {
    TrackEdit e;
    PlainTrack* t = e.show(new PlainTrack(e.root()));
    t->setSize(40, 10);
    // The upright quad spans x 12 to 52 and y 19 to 29, so (50, 24) is inside and (32, 10) is
    // above it.
    t->setTrackPosition(32, 24);
    t->setDuration(1);
    // The hit test depends on the current time, so the clock has to stand inside the track's 1 s.
    e.setTime(0.5);
    EXPECT_TRUE(t->trackHitTest(50, 24));
    EXPECT_FALSE(t->trackHitTest(32, 10));
    t->setTrackRotation(90);
    // Turned upright: 10 wide, 40 high about (32, 24).
    EXPECT_FALSE(t->trackHitTest(50, 24));
    EXPECT_TRUE(t->trackHitTest(32, 10));
    EXPECT_TRUE(t->trackHitTest(35, 42));
    // The turned quad ends at x = 32 + 5 = 37, one pixel before this point.
    EXPECT_FALSE(t->trackHitTest(38, 24));
    e.setTime(1.5);
    // Even the centre misses once the time is past the track's end.
    EXPECT_FALSE(t->trackHitTest(32, 24));
}

TEST(ZKRenderTrack, KeyframesAreKeyedOnContentTimeAndRefusedByKind) {
    TrackEdit e;
    PlainTrack t(e.root(), ZKVE_TRACK_STICKER, 2.0);
    // Wrong kinds, the path easing through the easing form and type 4 are
    // refused before any store is made.
    EXPECT_FALSE(t.addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, vec2(1, 1), ZKVE_INTERPOLATOR_LINEAR));
    EXPECT_FALSE(t.addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, ZKVEVariant(1.0f), ZKVE_INTERPOLATOR_LINEAR));
    EXPECT_FALSE(t.addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, ZKVEVariant(1.0f), ZKVE_INTERPOLATOR_PATH));
    EXPECT_FALSE(t.addKeyframeData(static_cast<ZKVEKeyframeType>(4), 0, ZKVEVariant(1.0f), ZKVE_INTERPOLATOR_LINEAR));
    // The value has the right kind, but there is no rotation keyframe to change, and setting must
    // not create one.
    EXPECT_FALSE(t.setKeyframeData(ZKVE_KEYFRAME_ROTATION, 0, ZKVEVariant(1.0f)));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.keyframeSize(static_cast<ZKVEKeyframeType>(k)), 0u);

    // At speed 2, 500 ms of track time is key 1000.
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_OPACITY, 500, ZKVEVariant(0.25f), ZKVE_INTERPOLATOR_LINEAR));
    auto keys = t.keyframes(ZKVE_KEYFRAME_OPACITY);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.begin()->first, 1000);
    // This call takes the content key, 1000, whereas adding and removing take track time, 500 for
    // the same keyframe.
    EXPECT_TRUE(t.setKeyframeInterpolator(ZKVE_KEYFRAME_OPACITY, 1000, ZKVE_INTERPOLATOR_HOLD));
    // The scale has no keyframes, so there is nothing at this key to change.
    EXPECT_FALSE(t.setKeyframeInterpolator(ZKVE_KEYFRAME_SCALE, 1000, ZKVE_INTERPOLATOR_HOLD));

    // Removing a key that is not there leaves the only keyframe; removing it
    // drops the store and keeps its value as the static one.
    t.removeKeyframeData(ZKVE_KEYFRAME_OPACITY, 100);
    EXPECT_EQ(t.keyframeSize(ZKVE_KEYFRAME_OPACITY), 1u);
    // Track time 500 is doubled to key 1000 again, so this matches the stored keyframe.
    t.removeKeyframeData(ZKVE_KEYFRAME_OPACITY, 500);
    EXPECT_EQ(t.keyframeSize(ZKVE_KEYFRAME_OPACITY), 0u);
    EXPECT_FLOAT_EQ(t.trackOpacity(), 0.25f);

    // Times at the ends of the 64-bit range saturate instead of overflowing
    // the conversion to a key.
    const long kMax = std::numeric_limits<long>::max();
    const long kMin = std::numeric_limits<long>::min();
    // At speed 2 this time would double past the range of long; the key stays at the maximum
    // instead.
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_ROTATION, kMax, ZKVEVariant(90.0f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_ROTATION, kMin, ZKVEVariant(-90.0f), ZKVE_INTERPOLATOR_LINEAR));
    keys = t.keyframes(ZKVE_KEYFRAME_ROTATION);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.begin()->first, kMin);
    EXPECT_EQ(keys.rbegin()->first, kMax);
    t.updateKeyframeData(0);
    // Key 0 lies halfway between the two extreme keys, so the linear value is halfway between -90
    // and 90.
    EXPECT_NEAR(t.trackRotation(), 0, 1e-3);
    t.clearKeyFrames(ZKVE_KEYFRAME_ROTATION);
    // Clearing keeps the value of the earliest key as the static one, not the 0 that was evaluated
    // last.
    EXPECT_FLOAT_EQ(t.trackRotation(), -90);
}

TEST(ZKRenderTrack, EachFrameTakesTheKeyframedValues) {
    TrackEdit e;
    PlainTrack t(e.root());
    t.setDuration(2);
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, ZKVEVariant(0.0f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_OPACITY, 1000, ZKVEVariant(1.0f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, vec2(0, 0), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_POSITION, 1000, vec2(40, 20), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_SCALE, 0, vec2(1, 1), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_SCALE, 1000, vec2(3, 2), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_ROTATION, 0, ZKVEVariant(0.0f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t.addKeyframeData(ZKVE_KEYFRAME_ROTATION, 1000, ZKVEVariant(90.0f), ZKVE_INTERPOLATOR_LINEAR));
    // Halfway between the keys at 0 and 1000, each linear channel must give the mean of its two
    // values, such as (1 + 3) / 2 = 2 for scale x.
    t.updateKeyframeData(500);
    EXPECT_NEAR(t.trackOpacity(), 0.5f, 1e-4);
    EXPECT_NEAR(t.trackPosition().x, 20, 1e-3);
    EXPECT_NEAR(t.trackPosition().y, 10, 1e-3);
    EXPECT_NEAR(t.trackScale().x, 2, 1e-4);
    EXPECT_NEAR(t.trackScale().y, 1.5, 1e-4);
    EXPECT_NEAR(t.trackRotation(), 45, 1e-3);
    // Evaluating the keyframes changes only the track's values; this step carries them to the
    // layer, which the next three checks read. The track's rotation becomes the layer's z
    // rotation.
    t.updateTrackTransformToLayer();
    EXPECT_NEAR(t.getAlpha(0), 0.5f, 1e-4);
    EXPECT_NEAR(t.getPosition(0).x, 20, 1e-3);
    EXPECT_NEAR(t.getRotation(0).z, 45, 1e-3);

    // The copy has its own id, no group, and the same keyframes.
    t.addToGroup("g");
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<ZKRenderTrackImpl> copy(t.clone());
    EXPECT_NE(copy->trackId(), t.trackId());
    // rfind with position 0 matches only at the start of the string, so this checks the prefix.
    EXPECT_EQ(copy->trackId().rfind("track_", 0), 0u);
    EXPECT_TRUE(copy->groupId().empty());
    for (int k = 0; k < 4; ++k) {
        auto type = static_cast<ZKVEKeyframeType>(k);
        EXPECT_EQ(copy->keyframes(type).size(), 2u);
    }
    // The copy evaluates its own keyframes: it reaches 90 at the last key.
    copy->updateKeyframeData(1000);
    EXPECT_NEAR(copy->trackRotation(), 90, 1e-3);
}
